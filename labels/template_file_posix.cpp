/*
 * Reads, inspects and replaces label template files on POSIX without following a symbolic link at
 * the template's path or blocking on a FIFO or device. InspectTemplateFile classifies a path with
 * lstat. ReadTemplateFile opens with no-follow and non-blocking flags, checks the open
 * descriptor's type and size, then reads in 64 KiB chunks up to kMaxTemplateBytes.
 * WriteTemplateFile inspects the path first and then hands the bytes to config::TReplaceFile. Each
 * function sets its error argument to the system error code, or 0, and TemplateFileFaultText turns
 * a fault and that code into the operator's message.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "config/replace_file.h"
#include "labels/template_file.h"

namespace labels {

namespace {

// Closes the descriptor on every way out.
class Fd {
  public:
    // Takes ownership of the descriptor. A negative value from a failed open is kept so the caller
    // can test get(), and it is never closed. Copying is deleted, so the descriptor is closed
    // exactly once.
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// In ReadTemplateFile the descriptor was opened with O_NOFOLLOW, so there this yields only None or
// NotRegular. Symlink comes from the lstat in InspectTemplateFile.
TemplateFileFault FaultOfMode(mode_t mode) {
    if (S_ISLNK(mode)) {
        return TemplateFileFault::Symlink;
    }
    return S_ISREG(mode) ? TemplateFileFault::None : TemplateFileFault::NotRegular;
}

}  // namespace

TemplateFileFault InspectTemplateFile(const std::string& path, int& error) {
    error = 0;
    struct stat st {};
    // lstat describes the name itself, so a link reports Symlink rather than its target's type.
    // Any failure other than ENOENT, such as a permission error, becomes Io with errno kept.
    if (::lstat(path.c_str(), &st) != 0) {
        error = errno;
        return errno == ENOENT ? TemplateFileFault::Missing : TemplateFileFault::Io;
    }
    return FaultOfMode(st.st_mode);
}

TemplateFileFault ReadTemplateFile(const std::string& path, std::string& bytes, int& error) {
    error = 0;
    // O_NONBLOCK: a FIFO under a template's name would otherwise wait for a
    // writer for ever; O_NOFOLLOW: a link is refused, not followed.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        error = errno;
        if (errno == ENOENT) {
            return TemplateFileFault::Missing;
        }
        // With O_NOFOLLOW, Linux fails with ELOOP when the last path component is a symbolic link,
        // so that error is reported as Symlink.
        if (errno == ELOOP) {
            return TemplateFileFault::Symlink;
        }
        return TemplateFileFault::Io;
    }
    struct stat st {};
    // The type is judged on the open descriptor rather than the name, so what was opened is what
    // is checked. A folder or FIFO opened non-blocking ends here as NotRegular, before any read.
    if (::fstat(fd.get(), &st) != 0) {
        error = errno;
        return TemplateFileFault::Io;
    }
    if (const TemplateFileFault fault = FaultOfMode(st.st_mode); fault != TemplateFileFault::None) {
        return fault;
    }
    // An oversized file is refused before a byte is read. On this return and every earlier one,
    // bytes is left as the caller passed it.
    if (static_cast<unsigned long long>(st.st_size) > kMaxTemplateBytes) {
        return TemplateFileFault::TooLarge;
    }
    // bytes is cleared only once the file is accepted. On a later Io or TooLarge return, it holds
    // the part read so far.
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            return TemplateFileFault::Io;
        }
        if (n == 0) {
            return TemplateFileFault::None;
        }
        // The size is checked again on every chunk because the file can grow after fstat. Example:
        // with 100 bytes short of the limit already in, a 65536-byte chunk returns TooLarge.
        if (bytes.size() + static_cast<size_t>(n) > kMaxTemplateBytes) {
            return TemplateFileFault::TooLarge;  // grew while being read
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

TemplateFileFault WriteTemplateFile(const std::string& path, std::string_view bytes, int& error) {
    // Missing passes through so that a new file can be created. A link, a non-regular file or a
    // stat error is returned as it is, with the inspection's error code kept.
    const TemplateFileFault there = InspectTemplateFile(path, error);
    if (there != TemplateFileFault::None && there != TemplateFileFault::Missing) {
        return there;
    }
    // The rename replaces whatever name stands there and never writes
    // through it, so a link put in meanwhile is replaced, not followed.
    config::TReplaceFile file(path);
    // With empty bytes the Write is skipped and Commit still runs, giving an empty file. On any
    // failed step, the error code comes from the replace file's LastError.
    if (!file.IsOpen() || (!bytes.empty() && !file.Write(bytes.data(), bytes.size())) ||
        !file.Commit()) {
        error = static_cast<int>(file.LastError());
        return TemplateFileFault::Io;
    }
    error = 0;
    return TemplateFileFault::None;
}

std::string TemplateFileFaultText(TemplateFileFault fault, const std::string& path, int error) {
    switch (fault) {
        case TemplateFileFault::None:
            return {};
        case TemplateFileFault::Missing:
            return "Файл не найден: " + path;
        case TemplateFileFault::Symlink:
            return "Файл является символической ссылкой и не открывается: " + path;
        case TemplateFileFault::NotRegular:
            return "Это не обычный файл (канал, устройство или папка): " + path;
        case TemplateFileFault::TooLarge:
            return "Файл слишком большой для шаблона этикетки: " + path;
        case TemplateFileFault::Io:
            return "Ошибка файла " + path + ": " + std::strerror(error);
    }
    // Reached only for a value outside the enumerators.
    return {};
}

}  // namespace labels

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/cp1251.h"
#include "base/text_helpers.h"
#include "config/file.h"
#include "config/line_cut.h"

namespace config {
namespace {

// Files the station creates are for its user and group only: the settings
// hold passwords, the logs and archives production records (the umask may
// take away more).
constexpr mode_t kCreateMode = 0660;

// Takes the lock, retrying every 20 ms for up to wait_ms while another opener
// holds it (an archive held for a moment by a spreadsheet or a copy).
bool TakeLock(int fd, int lock, uint32_t wait_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    while (::flock(fd, lock | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int LockFor(FileAccess access, FileShare share) {
    if (share == FileShare::ReadWrite) {
        return 0;
    }
    if (access == FileAccess::Read && share == FileShare::Read) {
        return LOCK_SH;
    }
    return LOCK_EX;
}

}  // namespace

TFile::TFile(const std::string& path, FileAccess access, FileCreation creation, FileShare share,
             FileAttributes attributes) {
    Open(path, access, creation, share, attributes);
}

TFile::~TFile() {
    Close();
}

bool TFile::Record(bool ok, int error) {
    failed_ = !ok;
    last_error_ = ok ? 0 : static_cast<uint32_t>(error);
    return ok;
}

void TFile::Adopt(int handle) {
    Close();
    handle_ = handle;
    Record(true, 0);
}

bool TFile::Open(const std::string& path, FileAccess access, FileCreation creation, FileShare share,
                 FileAttributes attributes) {
    if (IsOpen()) {
        return false;
    }
    // A symbolic link under the name of a file the program writes or creates
    // is refused (ELOOP), never followed: whoever can write the data folder
    // could otherwise make the program write over any file it may write
    // elsewhere. Reading an existing file may follow one (an imported file).
    int flags = O_CLOEXEC;
    if (access != FileAccess::Read || creation != FileCreation::OpenExisting) {
        flags |= O_NOFOLLOW;
    }
    switch (access) {
        case FileAccess::Read:
            flags |= O_RDONLY;
            break;
        case FileAccess::Write:
            flags |= O_WRONLY;
            break;
        case FileAccess::ReadWrite:
            flags |= O_RDWR;
            break;
    }
    switch (creation) {
        case FileCreation::CreateNew:
            flags |= O_CREAT | O_EXCL;
            break;
        // Emptied only after the lock is held, so a file that another opener
        // keeps to itself is never truncated under it.
        case FileCreation::CreateAlways:
            flags |= O_CREAT;
            break;
        case FileCreation::OpenExisting:
            break;
        case FileCreation::OpenAlways:
            flags |= O_CREAT;
            break;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, kCreateMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return Record(false, errno);
    }
    const int lock = LockFor(access, share);
    if (lock != 0 && !TakeLock(fd, lock, lock_wait_ms_)) {
        const int error = errno;
        ::close(fd);
        return Record(false, error);
    }
    if (creation == FileCreation::CreateAlways && access != FileAccess::Read &&
        ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return Record(false, error);
    }
    if (attributes == FileAttributes::SequentialScan) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    handle_ = fd;
    return Record(true, 0);
}

bool TFile::Close() {
    if (!IsOpen()) {
        return false;
    }
    const int rc = ::close(handle_);  // also releases the lock
    handle_ = -1;
    return Record(rc == 0, errno);
}

bool TFile::WriteAll(const char* data, size_t count) {
    transferred_ = 0;
    if (!IsOpen() || data == nullptr || count == 0) {
        return Record(false, IsOpen() ? EINVAL : EBADF);
    }
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle_, data + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            transferred_ = static_cast<uint32_t>(done);
            return Record(false, errno);
        }
        done += static_cast<size_t>(n);
    }
    transferred_ = static_cast<uint32_t>(done);
    return Record(true, 0);
}

bool TFile::Write(const void* data, size_t count) {
    return WriteAll(static_cast<const char*>(data), count);
}

bool TFile::Read(void* buffer, size_t count) {
    transferred_ = 0;
    if (!IsOpen() || buffer == nullptr) {
        return Record(false, IsOpen() ? EINVAL : EBADF);
    }
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(handle_, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            transferred_ = static_cast<uint32_t>(done);
            return Record(false, errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    transferred_ = static_cast<uint32_t>(done);
    // End of file before count bytes is a failure without an OS error.
    return Record(done == count, 0);
}

bool TFile::Seek(int64_t offset, SeekOrigin origin) {
    if (!IsOpen()) {
        return Record(false, EBADF);
    }
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    return Record(::lseek(handle_, static_cast<off_t>(offset), whence) >= 0, errno);
}

bool TFile::Sync() {
    if (!IsOpen()) {
        return Record(false, EBADF);
    }
    return Record(::fdatasync(handle_) == 0, errno);
}

bool TFile::Size(uint64_t& size) {
    struct stat st {};
    if (!IsOpen()) {
        return Record(false, EBADF);
    }
    if (::fstat(handle_, &st) != 0) {
        return Record(false, errno);
    }
    size = static_cast<uint64_t>(st.st_size);
    return Record(true, 0);
}

bool TFile::SetSize(uint64_t size) {
    if (!IsOpen()) {
        return Record(false, EBADF);
    }
    if (::ftruncate(handle_, static_cast<off_t>(size)) != 0) {
        return Record(false, errno);
    }
    return Record(::lseek(handle_, static_cast<off_t>(size), SEEK_SET) >= 0, errno);
}

TFile& TFile::WriteText(std::string_view text) {
    const std::string bytes = base::Utf8ToCp1251(text);
    WriteAll(bytes.data(), bytes.size());
    return *this;
}

bool TFile::WriteLine(std::string_view text) {
    // One write for text and terminator, so a line is never left half-written
    // by a crash between two calls.
    std::string bytes = base::Utf8ToCp1251(text);
    bytes += "\r\n";
    return WriteAll(bytes.data(), bytes.size());
}

bool TFile::ReadLine(std::string& line, size_t size) {
    line.clear();
    if (!IsOpen()) {
        return Record(false, EBADF);
    }
    int error = 0;
    const auto next = [&]() -> int {
        unsigned char c;
        while (true) {
            const ssize_t n = ::read(handle_, &c, 1);
            if (n == 1) {
                return c;
            }
            if (n == 0) {
                return kNoMoreBytes;
            }
            if (errno != EINTR) {
                error = errno;
                return kByteError;
            }
        }
    };
    std::string bytes;
    const LineCut cut = CutLine(next, bytes, size == 0 ? 0 : size - 1);
    line = base::Cp1251ToUtf8(bytes);
    return cut.error ? Record(false, error) : Record(cut.any, 0);
}

bool TFile::WriteHexDump(std::string_view prefix, const uint8_t* bytes, size_t count) {
    if (bytes == nullptr || count >= 200) {
        return Record(false, EINVAL);
    }
    std::string text(prefix);
    text += "  ";
    text += base::BytesToHex(bytes, count);
    text += "  ";
    for (size_t i = 0; i < count; ++i) {
        text += (bytes[i] < 0x20 || bytes[i] >= 0x80) ? '.' : static_cast<char>(bytes[i]);
    }
    return WriteLine(text);
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsOwnRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace config

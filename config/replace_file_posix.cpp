#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/replace_file.h"

namespace config {
namespace {

std::atomic<TReplaceFile::Hook> g_before_rename{nullptr};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The umask without changing it (other threads may create files meanwhile).
mode_t ProcessUmask() {
    TFile status("/proc/self/status", FileAccess::Read, FileCreation::OpenExisting,
                 FileShare::ReadWrite);
    std::string line;
    while (status.ReadLine(line, 256)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
        }
    }
    return 022;
}

}  // namespace

void TReplaceFile::SetBeforeRenameHook(Hook hook) {
    g_before_rename = hook;
}

TReplaceFile::TReplaceFile(std::string target) : target_(std::move(target)) {
    // A symbolic link under the target's name is refused, not replaced or
    // followed: what it points to is none of this program's business.
    struct stat link {};
    if (::lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        Record(false, ELOOP);
        return;
    }
    std::string pattern = target_ + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        Record(false, errno);
        return;
    }
    temp_path_ = name.data();
    // The permissions of the file being replaced, or those of a new file
    // (owner and group, less the umask), never readable by others: the
    // settings hold passwords (mkostemp makes 0600).
    struct stat old {};
    const mode_t mode =
        ::lstat(target_.c_str(), &old) == 0 ? (old.st_mode & 07770) : (0660 & ~ProcessUmask());
    ::fchmod(fd, mode);
    Adopt(fd);
}

bool TReplaceFile::KeepCopy(const std::string& path, const std::string& copy, int& error) {
    error = 0;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        error = errno;
        return errno == ENOENT;
    }
    if (S_ISLNK(st.st_mode)) {
        error = ELOOP;  // the file it points to is not a station file
        return false;
    }
    // Always a copy of its own, made as a new station file (owner and group,
    // less the umask): a second name for the same file would keep the
    // original's permissions (a settings file readable by all, with its
    // passwords) and change with it. The old copy goes first, so the new one
    // does not take its permissions over either.
    struct stat link {};
    if (::lstat(copy.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        error = ELOOP;
        return false;
    }
    if (::unlink(copy.c_str()) != 0 && errno != ENOENT) {
        error = errno;
        return false;
    }
    TFile from(path, FileAccess::Read, FileCreation::OpenExisting, FileShare::ReadWrite);
    TReplaceFile to(copy);
    std::string bytes;
    char chunk[16384];
    bool full = from.IsOpen();
    while (full) {
        full = from.Read(chunk, sizeof chunk);
        bytes.append(chunk, from.Transferred());
    }
    if (!from.IsOpen() || from.LastError() != 0) {
        error = static_cast<int>(from.LastError());
        return false;
    }
    if ((!bytes.empty() && !to.Write(bytes.data(), bytes.size())) || !to.Commit()) {
        error = static_cast<int>(to.LastError());
        return false;
    }
    return true;
}

TReplaceFile::~TReplaceFile() {
    if (!committed_ && !temp_path_.empty()) {
        Close();
        ::unlink(temp_path_.c_str());
    }
}

bool TReplaceFile::Commit() {
    if (!IsOpen() || committed_) {
        return Record(false, EBADF);
    }
    if (::fsync(Handle()) != 0) {
        return Record(false, errno);
    }
    if (!Close()) {
        return false;
    }
    if (Hook hook = g_before_rename.load()) {
        hook();
    }
    if (::rename(temp_path_.c_str(), target_.c_str()) != 0) {
        return Record(false, errno);
    }
    committed_ = true;
    // The rename itself is durable only once the folder is synced.
    const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Record(true, 0);
}

}  // namespace config

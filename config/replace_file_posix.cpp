#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

}  // namespace

void TReplaceFile::SetBeforeRenameHook(Hook hook) {
    g_before_rename = hook;
}

TReplaceFile::TReplaceFile(std::string target) : target_(std::move(target)) {
    std::string pattern = target_ + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        Record(false, errno);
        return;
    }
    temp_path_ = name.data();
    // Keep the permissions of the file being replaced (mkostemp makes 0600).
    struct stat old {};
    ::fchmod(fd, ::stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    Adopt(fd);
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

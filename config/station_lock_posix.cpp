#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "config/station_lock.h"

namespace config {

StationLock::~StationLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing drops the lock
    }
}

bool StationLock::Acquire(const std::string& folder) {
    if (fd_ >= 0) {
        return true;
    }
    busy_ = false;
    problem_.clear();
    const std::string path = folder + kFileName;
    // Read access is enough for flock: an operator of the station's group
    // may lack write permission on a file another operator created.
    // Never through a symbolic link: it would create or lock a file elsewhere.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0660);
    if (fd < 0) {
        problem_ = path + ": " + ::strerror(errno);
        return false;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        busy_ = error == EWOULDBLOCK;
        problem_ = path + ": " + ::strerror(error);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace config

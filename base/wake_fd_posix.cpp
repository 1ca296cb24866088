/*
 * Backs WakeFd with a nonblocking Linux eventfd counter: Raise adds one and makes the descriptor
 * readable to poll(), and Take reads the whole count back to zero.
 */
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "base/wake_fd.h"

namespace base {

WakeFd::WakeFd() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeFd::~WakeFd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void WakeFd::Raise() {
    const uint64_t one = 1;
    if (::write(fd_, &one, sizeof one) < 0) {
        // Full counter: it is raised anyway.
    }
}

bool WakeFd::Take() {
    uint64_t value = 0;
    return ::read(fd_, &value, sizeof value) == static_cast<ssize_t>(sizeof value) && value > 0;
}

}  // namespace base

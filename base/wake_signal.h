#pragma once

#include <condition_variable>
#include <mutex>

#include "base/wake_fd.h"

namespace base {

// Wakes a thread that waits (see Clock::Wait and WaitUnlessStopped): raised by
// whoever hands it work or asks it to stop, taken by the waiter. Its Fd()
// lets a poll() on a port or socket wake on it too.
class WakeSignal {
  public:
    void Raise() {
        {
            std::lock_guard lock(mutex_);
            raised_ = true;
        }
        fd_.Raise();
        cv_.notify_all();
    }
    bool Raised() {
        std::lock_guard lock(mutex_);
        return raised_;
    }
    // Clears the signal; true when it was raised.
    bool Take() {
        std::lock_guard lock(mutex_);
        const bool was = raised_;
        raised_ = false;
        fd_.Take();
        return was;
    }
    // Readable while raised.
    int Fd() const { return fd_.Fd(); }

  private:
    friend class SteadyClock;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool raised_ = false;
    WakeFd fd_;
};

}  // namespace base

#pragma once

#include <condition_variable>
#include <mutex>

namespace base {

// Wakes a thread that waits for work (see Clock::Wait): raised by whoever
// hands it work, taken by the waiter.
class WakeSignal {
  public:
    void Raise() {
        {
            std::lock_guard lock(mutex_);
            raised_ = true;
        }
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
        return was;
    }

  private:
    friend class SteadyClock;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool raised_ = false;
};

}  // namespace base

#pragma once

#include <atomic>

#include "base/wake_signal.h"

namespace base {

// A flag shared between threads whose setting also raises a wake signal, so
// a thread waiting in WaitUnlessStopped (or on a port) sees it at once
// instead of looking every millisecond: the test worker's abort flag.
class SignalledFlag {
  public:
    explicit SignalledFlag(WakeSignal& wake) : wake_(wake) {}
    SignalledFlag(const SignalledFlag&) = delete;
    SignalledFlag& operator=(const SignalledFlag&) = delete;

    SignalledFlag& operator=(bool on) {
        store(on);
        return *this;
    }
    void store(bool on) {
        flag_.store(on);
        if (on) {
            wake_.Raise();
        }
    }
    bool load() const { return flag_.load(); }
    operator bool() const { return load(); }

  private:
    std::atomic<bool> flag_{false};
    WakeSignal& wake_;
};

}  // namespace base

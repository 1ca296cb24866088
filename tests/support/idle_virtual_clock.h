#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "base/clock.h"
#include "base/virtual_clock.h"
#include "base/wake_signal.h"

namespace testing_support {

// Virtual time for a worker beside a real event loop: sleeps and timed waits
// cost no real time, but an idle wait (a wait for work with no condition of
// its own) waits in real time and lets no virtual time pass, so the world
// stands still between the window's jobs instead of racing ahead.
class IdleVirtualClock final : public base::Clock {
  public:
    explicit IdleVirtualClock(uint32_t start) : inner_(start) {}
    uint32_t Tick() override { return inner_.Tick(); }
    void Sleep(uint32_t ms) override {
        inner_.Sleep(ms);
        // A held worker waits in real time, so a test can act while a
        // given wait is under way.
        while (Held()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Wait(base::WakeSignal& signal, uint32_t ms,
              const std::function<bool()>& done = {}) override {
        if (done) {
            base::Clock::Wait(signal, ms, done);  // a timed wait of a step: virtual time
            return;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!signal.Raised() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Sleeps wait in real time while held() says so (checked on the sleeper's thread).
    void HoldWhile(std::function<bool()> held) {
        std::lock_guard lock(mutex_);
        held_ = std::move(held);
    }

  private:
    bool Held() {
        std::lock_guard lock(mutex_);
        return held_ && held_();
    }

    base::VirtualClock inner_;
    std::mutex mutex_;
    std::function<bool()> held_;
};

}  // namespace testing_support

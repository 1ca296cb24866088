#pragma once

#include <functional>
#include <mutex>

#include "base/virtual_clock.h"

namespace testing_support {

// A virtual clock that can run an action once its time has come (checked
// after every sleep), so a test can raise a stop inside a given wait.
class TriggerClock : public base::Clock {
  public:
    explicit TriggerClock(uint32_t start) : inner_(start) {}
    uint32_t Tick() override { return inner_.Tick(); }
    void Sleep(uint32_t ms) override {
        inner_.Sleep(ms);
        std::function<void()> due;
        {
            std::lock_guard lock(mutex_);
            if (action_ && base::Elapsed(at_, inner_.Tick()) < 0x80000000u) {
                due.swap(action_);
            }
        }
        if (due) {
            due();
        }
    }
    // Runs action at the first sleep that ends at or after tick.
    void At(uint32_t tick, std::function<void()> action) {
        std::lock_guard lock(mutex_);
        at_ = tick;
        action_ = std::move(action);
    }

  private:
    base::VirtualClock inner_;
    std::mutex mutex_;
    uint32_t at_ = 0;
    std::function<void()> action_;
};

}  // namespace testing_support

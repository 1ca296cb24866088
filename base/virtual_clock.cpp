/*
 * Test clock whose time is an atomic counter. Automatic mode adds each Sleep to it at once, and
 * manual mode parks the sleeper on a condition variable until Advance moves the counter far
 * enough.
 */
#include "base/virtual_clock.h"

#include <thread>

namespace base {

VirtualClock::VirtualClock(uint32_t start, Mode mode) : mode_(mode), now_(start) {}

uint32_t VirtualClock::Tick() {
    return now_.load();
}

void VirtualClock::Sleep(uint32_t ms) {
    slept_ += ms;
    if (mode_ == Mode::Automatic) {
        now_ += ms;
        // Lets a thread that waits for this one's condition make progress.
        std::this_thread::yield();
        return;
    }
    std::unique_lock lock(mutex_);
    const uint32_t start = now_.load();
    ++sleepers_;
    moved_.notify_all();
    moved_.wait(lock, [&] { return Elapsed(start, now_.load()) >= ms; });
    --sleepers_;
}

void VirtualClock::Advance(uint32_t ms) {
    {
        std::lock_guard lock(mutex_);
        // Changed under the mutex, so a sleeper between its predicate check and its wait cannot
        // miss the notify.
        now_ += ms;
    }
    moved_.notify_all();
}

int VirtualClock::Sleepers() {
    std::lock_guard lock(mutex_);
    return sleepers_;
}

}  // namespace base

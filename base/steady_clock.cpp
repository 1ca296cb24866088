/*
 * Implements the production clock on std::chrono::steady_clock, together with the shared waiting
 * helpers. Clock::Wait polls once per millisecond for test clocks. SteadyClock::Wait blocks on the
 * WakeSignal's condition variable. WaitUnlessStopped loops over either one until the time is up or
 * stop() holds.
 */
#include "base/steady_clock.h"

#include <chrono>
#include <thread>

#include "base/wake_signal.h"

namespace base {

uint32_t SteadyClock::Tick() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SteadyClock::Sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SteadyClock::Wait(WakeSignal& signal, uint32_t ms, const std::function<bool()>& done) {
    std::unique_lock lock(signal.mutex_);
    // The predicate is checked before blocking, so a Raise that came earlier ends the wait at once
    // and leaves raised_ set for the next Take.
    signal.cv_.wait_for(lock, std::chrono::milliseconds(ms),
                        [&] { return signal.raised_ || (done && done()); });
}

void Clock::Wait(WakeSignal& signal, uint32_t ms, const std::function<bool()>& done) {
    for (uint32_t k = 0; k < ms && !signal.Raised() && !(done && done()); ++k) {
        Sleep(1);
    }
}

bool WaitUnlessStopped(Clock& clock, uint32_t start, uint32_t ms, WakeSignal& signal,
                       const std::function<bool()>& stop) {
    while (true) {
        // Taken before stop() is looked at: a request raised after the look
        // leaves the signal raised and ends the wait below at once.
        signal.Take();
        if (stop()) {
            return false;
        }
        const uint32_t spent = Elapsed(start, clock.Tick());
        if (spent >= ms) {
            return true;
        }
        // Waits only for the remainder: for example start 1000, ms 500 and now 1300 wait at most
        // 200 before the loop looks again.
        clock.Wait(signal, ms - spent, stop);
    }
}

Clock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace base

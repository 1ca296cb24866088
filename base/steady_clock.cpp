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

void SteadyClock::Wait(WakeSignal& signal, uint32_t ms) {
    std::unique_lock lock(signal.mutex_);
    signal.cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return signal.raised_; });
}

void Clock::Wait(WakeSignal& signal, uint32_t ms) {
    for (uint32_t k = 0; k < ms && !signal.Raised(); ++k) {
        Sleep(1);
    }
}

Clock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace base

#include "base/scaled_clock.h"

#include <thread>

namespace base {

ScaledClock::ScaledClock(uint32_t factor, uint32_t start)
    : factor_(factor == 0 ? 1 : factor), start_(start), origin_(std::chrono::steady_clock::now()) {}

uint32_t ScaledClock::Tick() {
    const auto real = std::chrono::steady_clock::now() - origin_;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(real).count();
    // Scaled microseconds to milliseconds; the cut to 32 bits is the wrap.
    return start_ + static_cast<uint32_t>(static_cast<uint64_t>(us) * factor_ / 1000);
}

void ScaledClock::Sleep(uint32_t ms) {
    // Sleep until the scaled time has really moved by ms, so the
    // "at least ms" promise holds despite rounding.
    const uint32_t begin = Tick();
    const auto step = std::chrono::microseconds(static_cast<uint64_t>(ms) * 1000 / factor_);
    std::this_thread::sleep_for(step);
    while (Elapsed(begin, Tick()) < ms) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

}  // namespace base

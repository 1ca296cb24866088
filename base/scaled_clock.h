#pragma once

#include <chrono>
#include <cstdint>

#include "base/clock.h"

namespace base {

// A clock for tests that runs `factor` times faster than real time: with a
// factor of 1000 a 60-second wait lasts 60 ms, while other threads (a broker,
// a simulator) keep running in real time beside it.
class ScaledClock final : public Clock {
  public:
    explicit ScaledClock(uint32_t factor, uint32_t start = 0);

    uint32_t Tick() override;
    void Sleep(uint32_t ms) override;

  private:
    const uint32_t factor_;
    const uint32_t start_;
    const std::chrono::steady_clock::time_point origin_;
};

}  // namespace base

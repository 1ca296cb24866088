#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "base/clock.h"

namespace base {

// A clock for tests whose time moves only when asked.
//
// Automatic mode: Sleep(ms) advances the time by ms at once (and yields), so a
// 60-second polling wait costs a fraction of a millisecond of real time.
// Manual mode: Sleep blocks until another thread calls Advance past the
// sleeper's wake-up time, so a test decides exactly when a worker's time runs.
class VirtualClock final : public Clock {
  public:
    enum class Mode { Automatic, Manual };

    explicit VirtualClock(uint32_t start = 0, Mode mode = Mode::Automatic);

    uint32_t Tick() override;
    void Sleep(uint32_t ms) override;

    // Moves the time forward and wakes the sleepers that are due.
    void Advance(uint32_t ms);

    // Number of threads blocked in Sleep (manual mode).
    int Sleepers();

    // Total milliseconds slept through this clock, by all threads.
    uint64_t SleptMs() const { return slept_.load(); }

  private:
    const Mode mode_;
    std::atomic<uint32_t> now_;
    std::atomic<uint64_t> slept_{0};
    std::mutex mutex_;
    std::condition_variable moved_;
    int sleepers_ = 0;
};

}  // namespace base

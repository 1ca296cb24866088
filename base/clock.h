#pragma once

#include <cstdint>

namespace base {

// A 32-bit millisecond tick that wraps after about 49.7 days. Ticks are only
// ever compared by unsigned difference, so a wait that spans the wrap works.
class Clock {
  public:
    virtual ~Clock() = default;

    // Current tick in milliseconds.
    virtual uint32_t Tick() = 0;

    // Waits at least ms milliseconds of this clock's time.
    virtual void Sleep(uint32_t ms) = 0;
};

// Milliseconds from start to now, correct across the wrap.
inline uint32_t Elapsed(uint32_t start, uint32_t now) {
    return now - start;
}

// Whether timeout milliseconds have passed since start.
inline bool TimedOut(uint32_t start, uint32_t now, uint32_t timeout) {
    return Elapsed(start, now) >= timeout;
}

// The process-wide steady clock used in production.
Clock& SystemClock();

}  // namespace base

#pragma once

#include <cstdint>

namespace base {

class WakeSignal;

// A 32-bit millisecond tick that wraps after about 49.7 days. Ticks are only
// ever compared by unsigned difference, so a wait that spans the wrap works.
class Clock {
  public:
    virtual ~Clock() = default;

    // Current tick in milliseconds.
    virtual uint32_t Tick() = 0;

    // Waits at least ms milliseconds of this clock's time.
    virtual void Sleep(uint32_t ms) = 0;

    // Waits until the signal is raised or ms have passed, whichever comes
    // first; idle threads wait here instead of waking every millisecond.
    // This base version polls the signal every millisecond of this clock.
    virtual void Wait(WakeSignal& signal, uint32_t ms);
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

#pragma once

#include <cstdint>
#include <functional>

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

    // Waits until the signal is raised, done() is true, or ms have passed,
    // whichever comes first; idle threads wait here instead of waking every
    // millisecond. This base version looks every millisecond of this clock;
    // the steady clock sleeps until the signal is raised (done() is looked at
    // then), so whatever makes done() true must also raise the signal.
    virtual void Wait(WakeSignal& signal, uint32_t ms, const std::function<bool()>& done = {});

    // True for the system's steady clock: a thread may then wait for ms of
    // this clock in poll() on a socket. Test clocks answer false; waits on
    // them step their time with Sleep instead.
    virtual bool RealTime() const { return false; }
};

// Milliseconds from start to now, correct across the wrap.
inline uint32_t Elapsed(uint32_t start, uint32_t now) {
    return now - start;
}

// Whether timeout milliseconds have passed since start.
inline bool TimedOut(uint32_t start, uint32_t now, uint32_t timeout) {
    return Elapsed(start, now) >= timeout;
}

// Waits until ms have passed since start on the clock; false as soon as
// stop() is true. The one place where a thread waits for time to pass while
// staying ready to stop: signal must be raised with every stop request (it
// is taken here, so it must not also carry other work the caller waits for).
bool WaitUnlessStopped(Clock& clock, uint32_t start, uint32_t ms, WakeSignal& signal,
                       const std::function<bool()>& stop);
// The same, counted from now.
inline bool WaitUnlessStopped(Clock& clock, uint32_t ms, WakeSignal& signal,
                              const std::function<bool()>& stop) {
    return WaitUnlessStopped(clock, clock.Tick(), ms, signal, stop);
}

// The process-wide steady clock used in production.
Clock& SystemClock();

}  // namespace base

#pragma once

#include "base/clock.h"

namespace base {

// Production clock: the monotonic clock of the system, cut to 32 bits.
class SteadyClock final : public Clock {
  public:
    uint32_t Tick() override;
    void Sleep(uint32_t ms) override;
    void Wait(WakeSignal& signal, uint32_t ms, const std::function<bool()>& done) override;
    bool RealTime() const override { return true; }
};

}  // namespace base

#pragma once

#include <string>

#include "base/clock.h"
#include "link/com.h"
#include "sim/bench_model.h"

namespace sim {

// A serial port wired to the bench model in-process, driven by the given
// clock: reads wait on that clock (a virtual clock makes them instant and
// deterministic). Behaves like the real port towards the link code.
class SimCom final : public tulink::COM {
  public:
    SimCom(BenchModel& model, base::Clock& clock);
    ~SimCom() override;

    bool IsOpen() const override { return open_; }
    bool Open() override;
    bool Close() override;
    bool Write(const uint8_t* data, size_t count) override;
    bool ReadByte(uint8_t& byte) override;
    bool Read(uint8_t* buffer, size_t count) override;
    int BytesAvailable() override;
    // One millisecond of the port's clock at a time.
    void WaitInput(size_t count, uint32_t ms, base::WakeSignal& stop) override;
    bool Escape(uint32_t function) override;
    bool Purge(uint32_t flags) override;
    uint32_t ModemStatus() override { return 0; }
    void UpdateStatus() override {}
    std::string PortName() const override { return "bench"; }
    std::string ErrorText() const override;

    // Opening fails with this error (0: opens).
    void FailOpenWith(uint32_t error) { open_error_ = error; }
    // Bytes that went out and came in, for figures.
    uint64_t BytesOut() const { return bytes_out_; }
    uint64_t BytesIn() const { return bytes_in_; }

  private:
    // The clock's millisecond tick as the model's microseconds, across the
    // tick's wrap.
    BenchModel::Micros Now();

    BenchModel& model_;
    base::Clock& clock_;
    bool open_ = false;
    uint32_t open_error_ = 0;
    uint64_t bytes_out_ = 0;
    uint64_t bytes_in_ = 0;
    bool started_ = false;
    uint32_t last_tick_ = 0;
    BenchModel::Micros now_us_ = 0;
};

}  // namespace sim

#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "link/bus_frames.h"
#include "link/bus_records.h"
#include "sim/bench_faults.h"

namespace sim {

// What the device in the test unit is.
struct DeviceProfile {
    uint32_t sn = 0;  // 0: a new device
    uint8_t type = 6;
    uint8_t version_major = 3;
    uint8_t version_minor = 10;
    bool philips = false;  // dimming interface in the configuration
    uint8_t stand = 7;     // the test unit's stand number
    uint8_t tu_minor = 5;  // the test unit's software version
    uint8_t tu_major = 2;
};

// The test unit: from a request's last byte in to its answer's first byte
// out (its own handling).
inline constexpr uint32_t kTestUnitLatencyMs = 2;
// The device: from a BUS request's last byte at the test unit to the answer
// waiting there (the answer-waiting bit): the frame passed on over DALI,
// handled by the device and its answer passed back, as one flat time
// whatever the frame's length.
inline constexpr uint32_t kDeviceAnswerLatencyMs = 10;

// Timings of the model, in ms.
struct BenchTimings {
    uint32_t tu_latency = kTestUnitLatencyMs;
    uint32_t dali_latency = kDeviceAnswerLatencyMs;
    uint32_t boot = 300;          // device: power on to first answer
    uint32_t join = 3000;         // device: boot or restart to joined
    uint32_t accel_ready = 1000;  // device: boot to accelerometer data
    uint32_t gps_fix = 8000;      // device: boot to GPS fix
    uint32_t cover_delay = 1000;  // operator: the light-level read to the cover on
    uint32_t press_length = 500;  // push button held this long
};

// The test unit with a BUS device in it, byte-exact to the frame tables.
// Time is the caller's clock in microseconds (never going back): every call
// says what time it is, so answers are timed to the microsecond.
// Answers become readable at the times a real line would deliver them (with
// the wire delay on: 11 bits a byte at 9600 baud). Thread-safe.
class BenchModel {
  public:
    using Micros = int64_t;
    static constexpr Micros kByteTimeUs = 1146;  // 11 bits at 9600 baud

    explicit BenchModel(DeviceProfile profile = {}, bool wire_delay = false,
                        BenchTimings timings = {});

    // Bytes the PC sent, arriving from now on.
    void FromPc(const uint8_t* data, size_t count, Micros now);
    // Answer bytes that have reached the PC by now.
    size_t ReadyCount(Micros now);
    size_t TakeReady(Micros now, uint8_t* out, size_t max);
    // The PC flushed its input queue: bytes already arrived are gone.
    void PurgeReady(Micros now);
    // Microseconds until the next answer byte arrives; -1 when none is due.
    Micros UntilNextByte(Micros now);

    // The operator and the bench's control commands.
    void Press(Micros now);
    void Cover(bool covered);
    // The operator covers the sensor a little after the device was asked
    // for its light level with the cover off, and uncovers it when the
    // device is unpowered.
    void SetOperator(bool on);
    // The button is pressed every period ms (0: never).
    void SetButtonEvery(uint32_t period_ms, Micros now);
    // Fault switches.
    void SetFault(Fault fault, bool on);
    // By name (command line, console); false for a name that is no fault.
    bool SetFault(std::string_view name, bool on);
    void ClearFaults();

    // Called when the device transmits ("n" while joined): its S/N.
    void SetTransmitHandler(std::function<void(uint32_t sn, int rssi, double snr)> handler);

    // Inspection, for tests and the console.
    bool RelayOn();
    uint8_t RedLed();
    uint8_t GreenLed();
    bool Covered();
    tulink::BusConfig Config();
    void SetConfig(const tulink::BusConfig& config);
    // The operator puts in a new device between runs: serial number 0 and an
    // empty schedule; the rest of the configuration stays (the test restores it).
    void PutInNewDevice();
    std::array<uint8_t, tulink::kDays * tulink::kDayRecordSize> Schedule();
    uint32_t ScheduleChecksum();
    int FinishCount();
    int TransmitCount();
    // BUS commands of this letter the device has answered.
    int CommandCount(uint8_t letter);

    // CRC-32 (IEEE) of the schedule memory: the device's "u" answer.
    static uint32_t Crc32(const uint8_t* data, size_t count);

  private:
    using Clock64 = Micros;  // on the model's own timeline, from its first call

    Clock64 Now(Micros now);
    bool Has(Fault fault) const { return faults_.test(static_cast<size_t>(fault)); }
    void Process(const std::vector<uint8_t>& frame, Clock64 at);
    void Answer(std::vector<uint8_t> frame, Clock64 at, bool identify);
    void HandleBus(const std::vector<uint8_t>& frame, Clock64 at);
    std::vector<uint8_t> BusAnswer(const std::vector<uint8_t>& frame, Clock64 at);
    void SetPower(bool on, Clock64 at);
    bool Booted(Clock64 at) const;
    bool Joined(Clock64 at) const;
    bool HasAccel() const;
    bool HasGps() const;
    bool ButtonDown(Clock64 at) const;
    bool CoveredAt(Clock64 at) const;
    uint16_t U10(Clock64 at) const;
    uint8_t Light(Clock64 at) const;
    uint16_t Current() const;

    std::mutex mutex_;
    DeviceProfile profile_;
    const bool wire_delay_;
    const BenchTimings t_;
    std::bitset<kFaultCount> faults_;
    std::function<void(uint32_t, int, double)> on_transmit_;

    bool started_ = false;
    Micros origin_ = 0;
    Clock64 now_us_ = 0;

    // Line: PC to test unit.
    std::vector<uint8_t> in_frame_;
    Clock64 in_free_ = 0;  // when the line from the PC is free again
    Clock64 last_in_ = 0;  // arrival of the last byte
    // Line: test unit to PC.
    std::deque<std::pair<Clock64, uint8_t>> out_;
    Clock64 out_free_ = 0;

    // Test unit.
    bool relay_ = false;
    uint8_t red_ = 0;
    uint8_t green_ = 0;
    Clock64 press_until_ = -1;
    uint32_t button_every_ms_ = 0;
    Clock64 button_origin_ = 0;
    bool has_bus_answer_ = false;
    Clock64 bus_answer_at_ = 0;
    std::vector<uint8_t> bus_answer_;

    // Device.
    Clock64 power_on_at_ = 0;
    Clock64 restart_at_ = 0;
    uint8_t mode_ = tulink::kModeSchedule;
    uint8_t dimm_ = 0;
    std::array<uint8_t, tulink::kConfigSize> config_{};
    std::array<uint8_t, tulink::kDays * tulink::kDayRecordSize> schedule_{};
    uint16_t packets_ = 0;
    int finishes_ = 0;
    std::array<int, 256> commands_{};
    int transmits_ = 0;

    // Operator.
    bool operator_ = false;
    bool covered_ = false;
    Clock64 cover_at_ = -1;
    int reads_since_power_ = 0;
};

}  // namespace sim

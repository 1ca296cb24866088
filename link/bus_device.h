#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/bus_frames.h"
#include "link/bus_records.h"
#include "link/test_unit_link.h"

namespace tulink {

// The commands of the BUS device, carried through the test unit: send the
// request with "D", wait for the answer-waiting bit, fetch it with "A",
// check it and keep it in its record. Each command has a one-attempt form and
// a retrying form (Retry: up to 10 attempts, 200 ms apart).
class BusDevice {
  public:
    static constexpr int kAttempts = 10;
    static constexpr uint32_t kPause = 200;
    static constexpr uint32_t kPollInterval = 50;

    explicit BusDevice(TestUnitLink& tu);

    bool BusGetState(uint32_t wait);
    bool BusGetConfig(uint32_t wait);
    bool BusWriteConfig(uint32_t wait);
    bool BusSetMode(uint32_t wait, uint8_t mode, uint8_t dimm);
    bool BusGetLoraStats(uint32_t wait);
    bool BusRestart(uint32_t wait);
    bool BusSendLoraMessage(uint32_t wait);
    bool BusReadDay(uint32_t wait, uint16_t day);
    bool BusWriteDay(uint32_t wait, uint16_t day);
    bool BusReadDays8(uint32_t wait, uint16_t day);
    bool BusWriteDays8(uint32_t wait, uint16_t day);
    bool BusFinishSchedule(uint32_t wait);
    bool BusScheduleChecksum(uint32_t wait);
    bool BusGetPosition(uint32_t wait);

    // The retrying form of any command above:
    //   bus.Retry(&BusDevice::BusSetMode, 2000, kModeManual, 0)
    template <typename... P, typename... A>
    bool Retry(bool (BusDevice::*op)(P...), A... args) {
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            if (tu_.Host().StopRequested()) {
                return false;
            }
            if ((this->*op)(static_cast<P>(args)...)) {
                return true;
            }
            if (!Pause()) {
                return false;
            }
        }
        return false;
    }

    // Records, as the device last answered.
    std::array<uint8_t, 20> state_record{};
    std::array<uint8_t, kConfigSize> config_record{};
    std::array<uint8_t, 8> lora_record{};
    std::array<uint8_t, 20> day_answer{};  // bytes 4..18 are the day buffer
    std::array<uint8_t, kGroupSize> group_buffer{};
    std::array<uint8_t, 19> position_record{};
    uint32_t schedule_checksum = 0;
    // The whole-year table, the source of "y" (days 0..365).
    std::array<uint8_t, kDays * kDayRecordSize> schedule_table{};

    uint8_t* DayBuffer() { return day_answer.data() + 4; }
    BusStateInfo State() const { return BusStateInfo::Decode(state_record.data()); }
    BusConfig Config() const { return BusConfig::Decode(config_record.data()); }
    BusLoraStats LoraStats() const { return BusLoraStats::Decode(lora_record.data()); }
    BusPosition Position() const { return BusPosition::Decode(position_record.data()); }

    TestUnitLink& Tu() { return tu_; }

  private:
    // Send, wait for the answer-waiting bit, fetch; true with the answer
    // frame checked (and its day echo, when echo_day >= 0).
    bool Attempt(const std::vector<uint8_t>& request, uint32_t wait, int echo_day = -1);
    bool Pause();

    TestUnitLink& tu_;
};

}  // namespace tulink

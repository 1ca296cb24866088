#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tab_logic/sched_slot.h"

namespace tab_logic {

// What the Manual tab sends to the device, from the texts of its fields. A
// frame is the data of the test unit's "D" job; an empty frame: nothing is
// sent. Numbers are read as leading digits and cut to the field's size
// without a range check, as the technician typed them.

// The configuration fields; mode -1 when nothing is selected.
struct ConfigTexts {
    std::string sn;
    bool philips = false;
    int mode = -1;
    std::string dimm;
    std::string level_on;
    std::string level_off;
    std::string time_zone;
};
// The 19-byte configuration write: bytes 10-14 0xFF, byte 15 0x5A.
std::vector<uint8_t> ConfigWriteFrame(const ConfigTexts& texts);

// The mode write; nothing when the DIMM text is empty or no mode is selected.
std::vector<uint8_t> ModeWriteFrame(int mode, const std::string& dimm_text);

// Why a request of the Manual tab was not sent.
inline constexpr const char* kManualRefusedTesting =
    "Идёт тестирование: команды ручного режима недоступны до его окончания";
inline constexpr const char* kDayNumberOutOfRange = "Номер дня должен быть от 1 до 366";

// The day index (0-365) of the day number text (1-366); nothing outside.
std::optional<uint16_t> DayIndex(const std::string& day_text);

// One row of the day fields: time and DIMM texts.
struct DayRowTexts {
    std::string time;
    std::string dimm;
};
// The 15 day bytes of five rows: a row with an empty time or DIMM ends the
// slots (it and every later one stay empty); a time that does not read gives
// an empty slot and later rows are still read.
std::array<uint8_t, kSlotsPerDay * kSlotSize> DayRecord(const std::array<DayRowTexts, 5>& rows);
// The 20-byte day write.
std::vector<uint8_t> DayWriteFrame(uint16_t index, const std::array<DayRowTexts, 5>& rows);
// The day read.
std::vector<uint8_t> DayReadFrame(uint16_t index);

}  // namespace tab_logic

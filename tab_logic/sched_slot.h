#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tab_logic {

// One switching point of a schedule day: time (u16, 2-second units since
// midnight; 43200 and above is an empty slot) and DIMM.
inline constexpr size_t kSlotSize = 3;
inline constexpr size_t kSlotsPerDay = 5;
inline constexpr uint16_t kSlotUnitsPerDay = 43200;
using SchedSlot = std::array<uint8_t, kSlotSize>;
inline constexpr SchedSlot kEmptySlot = {0xFF, 0xFF, 0xFF};

// A time text in seconds since midnight: "6:00", "06:00:00", "6:0:30".
// Trimmed, at most 31 characters count, a ':' is required; each number is
// read as leading digits (none gives 0). No range check: that is the
// slot's business. Empty or without ':' gives nothing.
std::optional<int64_t> ParseSchedTime(std::string_view text);

// The slot of a time text and a DIMM text; empty when the time does not read
// or lies outside the day. The DIMM is cut to a byte without a check.
SchedSlot MakeSchedSlot(std::string_view time_text, std::string_view dimm_text);

// The texts the operator sees for a slot: "06:45:00" and "100"; both empty
// for an empty slot.
std::string SlotTimeText(const uint8_t* slot);
std::string SlotDimmText(const uint8_t* slot);

// A day of five slots is valid when at least two are filled and the filled
// ones, in slot order, have strictly increasing times.
bool SchedRowValid(const uint8_t* record15);

// The text without leading and trailing blanks and control characters.
std::string_view Trimmed(std::string_view text);

}  // namespace tab_logic

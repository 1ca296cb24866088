/*
 * Converts between a schedule day's three-byte slots and the operator's time and DIMM texts.
 * ParseSchedTime reads a loose time text into seconds. MakeSchedSlot turns those seconds into
 * 2-second units and adds a DIMM byte. SlotTimeText and SlotDimmText show a slot back as text, and
 * SchedRowValid judges a whole 15-byte day.
 */
#include "tab_logic/sched_slot.h"

#include <cstdio>

#include "base/text_helpers.h"
#include "link/wire.h"

namespace tab_logic {

namespace {

constexpr size_t kTimeChars = 31;

// The first count UTF-8 characters of the text.
std::string_view FirstChars(std::string_view text, size_t count) {
    size_t at = 0;
    for (size_t chars = 0; at < text.size() && chars < count; ++chars) {
        ++at;
        // Characters are counted, not bytes, so the cut never splits a UTF-8 sequence. With count
        // 1, "Вx" gives the two bytes of В.
        while (at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) {
            ++at;  // continuation bytes belong to the character
        }
    }
    return text.substr(0, at);
}

}  // namespace

std::string_view Trimmed(std::string_view text) {
    // Every byte up to and including space counts as blank, so tabs, CR and other control
    // characters are trimmed, while bytes above 127 are kept.
    while (!text.empty() && static_cast<uint8_t>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<uint8_t>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<int64_t> ParseSchedTime(std::string_view text) {
    text = FirstChars(Trimmed(text), kTimeChars);
    const size_t first = text.find(':');
    if (text.empty() || first == std::string_view::npos) {
        return std::nullopt;
    }
    // 64 bits: hours of up to ten digits times 3600 must not overflow.
    const int64_t hours = base::TextToInt(text.substr(0, first));
    const std::string_view rest = text.substr(first + 1);
    // Minutes are read from everything after the first ':', and seconds from what follows the last
    // one. "6:05:30" gives minutes 5 and seconds 30, while "6:05" has no second ':' and gets
    // seconds 0.
    const int64_t minutes = base::TextToInt(rest);
    const size_t last = rest.rfind(':');
    const int64_t seconds =
        last == std::string_view::npos ? 0 : base::TextToInt(rest.substr(last + 1));
    return hours * 3600 + minutes * 60 + seconds;
}

SchedSlot MakeSchedSlot(std::string_view time_text, std::string_view dimm_text) {
    const std::optional<int64_t> seconds = ParseSchedTime(time_text);
    // The bound is 86400 seconds. An odd second rounds down to the unit before it: 22531 s gives
    // unit 11265, which shows as 06:15:30.
    if (!seconds || *seconds < 0 || *seconds >= 2 * kSlotUnitsPerDay) {
        return kEmptySlot;
    }
    SchedSlot slot{};
    tulink::PutU16(slot.data(), static_cast<uint16_t>(*seconds / 2));
    slot[2] = static_cast<uint8_t>(base::TextToInt(dimm_text));
    return slot;
}

// Shows two-digit hours and always an even whole second, because the slot keeps 2-second units.
std::string SlotTimeText(const uint8_t* slot) {
    const uint16_t units = tulink::GetU16(slot);
    if (units >= kSlotUnitsPerDay) {
        return "";
    }
    const int seconds = units * 2;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::string SlotDimmText(const uint8_t* slot) {
    return tulink::GetU16(slot) >= kSlotUnitsPerDay ? "" : std::to_string(slot[2]);
}

bool SchedRowValid(const uint8_t* record15) {
    int filled = 0;
    int last = -1;
    for (size_t k = 0; k < kSlotsPerDay; ++k) {
        const uint16_t units = tulink::GetU16(record15 + k * kSlotSize);
        if (units >= kSlotUnitsPerDay) {
            continue;
        }
        // Equal times fail as well. Empty slots between filled ones are skipped, so only the order
        // of the filled slots matters.
        if (static_cast<int>(units) <= last) {
            return false;
        }
        last = units;
        ++filled;
    }
    return filled >= 2;
}

}  // namespace tab_logic

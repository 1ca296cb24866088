/*
 * Builds the Manual tab's request frames from field texts through the tulink encoders, converting
 * each number with TextToInt and a narrowing cast.
 */
#include "tab_logic/manual_requests.h"

#include "base/text_helpers.h"
#include "link/bus_frames.h"
#include "link/bus_records.h"

namespace tab_logic {

std::vector<uint8_t> ConfigWriteFrame(const ConfigTexts& texts) {
    tulink::BusConfig config;  // bytes 10-15 as a record built from scratch
    config.sn = static_cast<uint32_t>(base::TextToInt(texts.sn));
    config.flags = texts.philips ? tulink::kConfigPhilips : 0;
    // No selection (-1) is sent as 0xFF.
    config.mode = texts.mode < 0 ? 0xFF : static_cast<uint8_t>(texts.mode);
    // The narrowing cast keeps the low byte: "300" becomes 44.
    config.dimm = static_cast<uint8_t>(base::TextToInt(texts.dimm));
    config.level_on = static_cast<uint8_t>(base::TextToInt(texts.level_on));
    config.level_off = static_cast<uint8_t>(base::TextToInt(texts.level_off));
    config.time_zone = static_cast<int8_t>(base::TextToInt(texts.time_zone));
    uint8_t record[tulink::kConfigSize];
    config.Encode(record);
    return tulink::BusWriteConfigRequest(record);
}

std::vector<uint8_t> ModeWriteFrame(int mode, const std::string& dimm_text) {
    // A DIMM text of only spaces is not empty, so it is still sent.
    if (mode < 0 || dimm_text.empty()) {
        return {};
    }
    return tulink::BusSetModeRequest(static_cast<uint8_t>(mode),
                                     static_cast<uint8_t>(base::TextToInt(dimm_text)));
}

std::optional<uint16_t> DayIndex(const std::string& day_text) {
    // TextToInt reads leading digits, so "12x" counts as 12.
    const int32_t day = base::TextToInt(day_text);
    if (day < 1 || day > static_cast<int32_t>(tulink::kDays)) {
        return std::nullopt;
    }
    // Day 1 gives index 0.
    return static_cast<uint16_t>(day - 1);
}

std::array<uint8_t, kSlotsPerDay * kSlotSize> DayRecord(const std::array<DayRowTexts, 5>& rows) {
    std::array<uint8_t, kSlotsPerDay * kSlotSize> record;
    // Slots not filled from rows keep 0xFF bytes.
    record.fill(0xFF);
    for (size_t k = 0; k < kSlotsPerDay; ++k) {
        if (Trimmed(rows[k].time).empty() || Trimmed(rows[k].dimm).empty()) {
            // Stops at the first incomplete row, so rows after it are ignored even when they are
            // filled.
            break;
        }
        const SchedSlot slot = MakeSchedSlot(rows[k].time, rows[k].dimm);
        // Slot k goes at offset k * kSlotSize in the record.
        std::copy(slot.begin(), slot.end(), record.begin() + static_cast<long>(k * kSlotSize));
    }
    return record;
}

std::vector<uint8_t> DayWriteFrame(uint16_t index, const std::array<DayRowTexts, 5>& rows) {
    return tulink::BusWriteDayRequest(index, DayRecord(rows).data());
}

std::vector<uint8_t> DayReadFrame(uint16_t index) {
    return tulink::BusDayRequest(tulink::kBusReadDay, index);
}

}  // namespace tab_logic

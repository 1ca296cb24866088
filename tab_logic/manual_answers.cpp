/*
 * Checks and decodes device answer frames for the Manual tab and formats their values.
 * AcceptedAnswer cuts a checked frame out of the worker's buffer. DecodeAnswer picks the kDecoders
 * entry for the pending kind and returns a list of control updates, and JobStatusLine builds the
 * job's status text. The Decode helpers read fields through the tulink record types and use the
 * text formatters at the end.
 */
#include "tab_logic/manual_answers.h"

#include <clocale>
#include <cmath>
#include <cstdio>

#include "link/bus_frames.h"
#include "link/bus_records.h"
#include "link/wire.h"
#include "tab_logic/sched_slot.h"

namespace tab_logic {

namespace {

// The largest accepted value of the length byte.
constexpr size_t kMaxManualAnswer = 20;

Shown Text(const char* control, std::string text) {
    return {control, Shown::kText, std::move(text), 0};
}

std::string Num(long v) {
    return std::to_string(v);
}

// Formats with printf, then replaces the first '.' with the locale's decimal_point string when
// that string is non-empty.
std::string WithLocalePoint(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    std::string s = text;
    const char* point = std::localeconv()->decimal_point;
    const size_t dot = s.find('.');
    if (dot != std::string::npos && point != nullptr && point[0] != '\0') {
        s.replace(dot, 1, point);
    }
    return s;
}

const char* ModeName(uint8_t mode) {
    switch (mode) {
        case tulink::kModeSchedule:
            return "Расписание";
        case tulink::kModeSensor:
            return "Датчик";
        case tulink::kModeManual:
            return "Ручной";
        default:
            return "?";
    }
}

void DecodeConfig(const uint8_t* f, ShownList& out) {
    // Decoded from byte 2, past the length and letter bytes; the other decoders get the whole
    // frame.
    const tulink::BusConfig c = tulink::BusConfig::Decode(f + 2);
    // Cast to int32_t, so an S/N of 2^31 or more shows as negative.
    out.push_back(Text("EditCfgSerNum", Num(static_cast<int32_t>(c.sn))));
    out.push_back({"RadioGroupCfgIf", Shown::kSelect, "", c.flags & tulink::kConfigPhilips});
    // The mode byte is used directly as the combo index.
    out.push_back({"ComboBoxCfgMode", Shown::kSelect, "", c.mode});
    out.push_back(Text("EditCfgDimm", Num(c.dimm)));
    out.push_back(Text("EditCfgLevelOn", Num(c.level_on)));
    out.push_back(Text("EditCfgLevelOff", Num(c.level_off)));
    out.push_back(Text("EditCfgTimeZone", Num(c.time_zone)));
    out.push_back({"SpeedButtonCfgWrite", Shown::kEnable, "", 1});
}

void DecodeState(const uint8_t* f, ShownList& out) {
    const tulink::BusStateInfo s = tulink::BusStateInfo::Decode(f);
    out.push_back(Text("LabelBusType", Num(s.type)));
    out.push_back(Text("LabelBusPo", Num(s.version_major) + "." + Num(s.version_minor)));
    out.push_back(Text("LabelBusMode", ModeName(s.mode)));
    out.push_back(Text("LabelBusDimm", Num(s.dimm)));
    out.push_back(Text("LabelBusU", Num(s.u)));
    out.push_back(Text("LabelBusI", Num(s.i)));
    // p is in tenths: 123 shows as 12.3.
    out.push_back(Text("LabelBusP", OneDecimal(s.p * 0.1)));
    out.push_back(Text("LabelBusLevel", Num(s.light)));
    out.push_back(Text("LabelBusTime", DeviceTimeText(s.clock)));
    out.push_back(Text("LabelBusJoined", (s.flags & tulink::kStateJoined) != 0 ? "Да" : "Нет"));
    out.push_back({"LabelGPS", Shown::kVisible, "", (s.flags & tulink::kStateGpsFitted) != 0});
    out.push_back({"LabelAc", Shown::kVisible, "", (s.flags & tulink::kStateAccelFitted) != 0});
    // Without a position report, the accelerometer and GPS labels are reset after the fields above
    // are set.
    if (!s.ReportsPosition()) {
        const ShownList clear = ClearAccelGps();
        out.insert(out.end(), clear.begin(), clear.end());
    }
}

void DecodeLora(const uint8_t* f, ShownList& out) {
    const tulink::BusLoraStats s = tulink::BusLoraStats::Decode(f);
    out.push_back(Text("LabelBusRssi", Num(s.rssi)));
    // A sign is always shown: 5 gives +5, 0 gives +0, -3 gives -3.
    out.push_back(Text("LabelBusSnr", (s.snr >= 0 ? "+" : "") + Num(s.snr)));
    out.push_back(Text("LabelBusPCnt", Num(s.packets)));
}

void DecodePosition(const uint8_t* f, ShownList& out) {
    const tulink::BusPosition p = tulink::BusPosition::Decode(f);
    // Absent sensors show "нет" instead of numbers, so earlier values do not stay on screen.
    if (p.accel_present != 0) {
        out.push_back(Text("LabelAX", "X: " + Num(p.x)));
        out.push_back(Text("LabelAY", "Y: " + Num(p.y)));
        out.push_back(Text("LabelAZ", "Z: " + Num(p.z)));
        out.push_back(Text("LabelAT", "T: " + Num(p.t)));
        out.push_back(Text("LabelAng", "Наклон: " + Num(tulink::TiltDegrees(p.z)) + "°"));
    } else {
        out.push_back(Text("LabelAX", "X: нет"));
        out.push_back(Text("LabelAY", "Y: нет"));
        out.push_back(Text("LabelAZ", "Z: нет"));
        out.push_back(Text("LabelAT", "T: нет"));
        out.push_back(Text("LabelAng", "Наклон: нет"));
    }
    if (p.gps_valid != 0) {
        out.push_back(Text("LabelGpsLat", "Ш:" + FourDecimals(p.latitude)));
        out.push_back(Text("LabelGpsLon", "Д:" + FourDecimals(p.longitude)));
        out.push_back(Text("LabelGpsAlt", "В:" + Num(p.altitude)));
    } else {
        out.push_back(Text("LabelGpsLat", "Ш:нет"));
        out.push_back(Text("LabelGpsLon", "Д:нет"));
        out.push_back(Text("LabelGpsAlt", "В:нет"));
    }
}

void DecodeDay(const uint8_t* f, ShownList& out) {
    static const char* const kTimes[] = {"EditDayTime1", "EditDayTime2", "EditDayTime3",
                                         "EditDayTime4", "EditDayTime5"};
    static const char* const kDimms[] = {"EditDayDimm1", "EditDayDimm2", "EditDayDimm3",
                                         "EditDayDimm4", "EditDayDimm5"};
    // The index in bytes 2-3 is shown one-based: index 0 is day 1.
    out.push_back(Text("EditDayNum", Num(tulink::GetU16(f + 2) + 1)));
    for (size_t k = 0; k < kSlotsPerDay; ++k) {
        // Slots follow the index from byte 4, kSlotSize bytes each.
        const uint8_t* slot = f + 4 + kSlotSize * k;
        out.push_back(Text(kTimes[k], SlotTimeText(slot)));
        out.push_back(Text(kDimms[k], SlotDimmText(slot)));
    }
}

// The answers the Manual tab shows: letter, answer length, decoder.
struct Decoder {
    uint8_t letter;
    void (*decode)(const uint8_t* frame, ShownList& out);
};
// Each letter appears once, so DecodeAnswer runs at most one decoder.
constexpr Decoder kDecoders[] = {
    {tulink::kBusConfig, DecodeConfig},  {tulink::kBusState, DecodeState},
    {tulink::kBusLoraStats, DecodeLora}, {tulink::kBusPosition, DecodePosition},
    {tulink::kBusReadDay, DecodeDay},
};

}  // namespace

std::vector<uint8_t> AcceptedAnswer(const uint8_t* buffer, size_t size) {
    // Fewer than 3 bytes cannot hold the length, the letter and the checksum.
    if (size < 3) {
        return {};
    }
    // Byte 0 is the frame length L, and bytes past L are dropped. Example: size 10 with L 5 checks
    // the sum of bytes 0-3 against byte 4 and returns 5 bytes.
    const size_t length = buffer[0];
    if (length < 3 || length > kMaxManualAnswer || length > size ||
        tulink::BusChecksum(buffer, length - 1) != buffer[length - 1]) {
        return {};
    }
    return std::vector<uint8_t>(buffer, buffer + length);
}

std::string JobStatusLine(bool ok, char letter, const uint8_t* buffer, size_t size) {
    std::string line = (ok ? "OK: " : "Ошибка: ") + std::string(1, letter);
    // Only a successful 'd' job lists bytes; if its buffer fails AcceptedAnswer, the line stays
    // "OK: d".
    if (ok && letter == 'd') {
        const std::vector<uint8_t> frame = AcceptedAnswer(buffer, size);
        if (!frame.empty()) {
            line += " :";
            for (uint8_t b : frame) {
                char hex[4];
                // hex holds two digits, a space and the terminator.
                std::snprintf(hex, sizeof hex, "%02X ", b);
                line += hex;
            }
        }
    }
    return line;
}

ShownList DecodeAnswer(uint8_t pending_kind, const std::vector<uint8_t>& frame) {
    ShownList out;
    // Every kind is decoded only at its own answer length: a shorter frame
    // would have its checksum and the bytes after it read as values.
    if (frame.size() < 3 || frame[1] != pending_kind ||
        frame.size() != tulink::BusAnswerLength(pending_kind)) {
        return out;
    }
    // A kind absent from kDecoders leaves the list empty even when the length checks pass.
    for (const Decoder& d : kDecoders) {
        if (d.letter == pending_kind) {
            d.decode(frame.data(), out);
        }
    }
    return out;
}

ShownList ClearAccelGps() {
    return {Text("LabelAX", "X:"),     Text("LabelAY", "Y:"),       Text("LabelAZ", "Z:"),
            Text("LabelAT", "T:"),     Text("LabelAng", "Наклон:"), Text("LabelGpsLat", "Ш:"),
            Text("LabelGpsLon", "Д:"), Text("LabelGpsAlt", "В:")};
}

std::string DeviceTimeText(uint32_t seconds) {
    // Civil date from days since 1970-01-01 (proleptic Gregorian), in 64
    // bits: independent of time_t's width and of the time zone.
    const int64_t days = seconds / 86400;
    const int64_t rest = seconds % 86400;
    // Shifts the day count to an era starting on 1 March of year 0, so each leap day falls at the
    // end of its year; an era is 400 years, or 146097 days.
    const int64_t z = days + 719468;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March; month and year are moved back to a January start below.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // Worked example: 0 seconds gives z 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, day 1,
    // month 1 and year 1970, so the text is "01.01.1970  00:00:00".
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[48];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d  %02d:%02d:%02d", static_cast<int>(day),
                  static_cast<int>(month), static_cast<int>(year), static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return text;
}

std::string OneDecimal(double value) {
    return WithLocalePoint("%.1f", value);
}

std::string FourDecimals(double value) {
    return WithLocalePoint("%.4f", value);
}

}  // namespace tab_logic

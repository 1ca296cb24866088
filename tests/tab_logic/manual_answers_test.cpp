// The Manual tab's decoding of device answers: what each kind shows, and
// which answers are only shown as bytes in the status line.
#include <gtest/gtest.h>

#include <cstring>

#include "link/bus_frames.h"
#include "link/bus_records.h"
#include "tab_logic/manual_answers.h"

namespace tab_logic {
namespace {

// Text of a control in the decoded list; "<none>" when it is not there.
std::string TextOf(const ShownList& shown, const std::string& control) {
    for (const Shown& s : shown) {
        if (s.control == control && s.kind == Shown::kText) {
            return s.text;
        }
    }
    return "<none>";
}

// Same search, but for the numeric value of an entry of the given kind. -100 stands for absence,
// since the checks here expect only 0 or 1.
int ValueOf(const ShownList& shown, const std::string& control, Shown::Kind kind) {
    for (const Shown& s : shown) {
        if (s.control == control && s.kind == kind) {
            return s.value;
        }
    }
    return -100;
}

// Builds a complete bus frame through tulink::BuildBusFrame, so every test frame gets a correct
// length byte and checksum.
std::vector<uint8_t> Frame(uint8_t letter, std::vector<uint8_t> data) {
    return tulink::BuildBusFrame(letter, data.data(), data.size());
}

// Two-byte fields go low byte first: U is 0x00E4 = 228 and P is 0x0876 = 2166, which is shown as
// 216.6. Minor comes before major in the data, which is why the arguments are swapped.
std::vector<uint8_t> StateFrame(uint8_t type, uint8_t major, uint8_t minor, uint8_t flags) {
    // 20 s t mi ma mode dimm U(228) I(95) P(2166) lvl clock(1767225600) flags cs
    return Frame('s', {type, minor, major, 2, 255, 0xE4, 0x00, 0x5F, 0x00, 0x76, 0x08, 10, 0x00,
                       0xB9, 0x55, 0x69, flags});
}

// Encodes a BusPosition into a 19-byte 'p' answer. The tests vary only z and the two presence
// flags.
std::vector<uint8_t> PositionFrame(bool gps, bool accel, int8_t z) {
    tulink::BusPosition p;
    p.gps_valid = gps ? 1 : 0;
    p.latitude = 55.75582f;
    p.longitude = -37.61734f;
    p.altitude = -12;
    p.accel_present = accel ? 1 : 0;
    p.x = 3;
    p.y = -4;
    p.z = z;
    p.t = -7;
    std::vector<uint8_t> f(19);
    p.Encode(f.data());
    return f;
}

TEST(ManualAnswersTest, EachKindWithAValidAnswer) {
    // Configuration: S/N 0xFFFFFFFE (signed -2), PHILIPS, mode 1, zone -3.
    const ShownList c = DecodeAnswer('c', Frame('c', {0xFE, 0xFF, 0xFF, 0xFF, 0x01, 1, 200, 20, 40,
                                                      0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5A}));
    EXPECT_EQ(TextOf(c, "EditCfgSerNum"), "-2");
    EXPECT_EQ(ValueOf(c, "RadioGroupCfgIf", Shown::kSelect), 1);
    EXPECT_EQ(ValueOf(c, "ComboBoxCfgMode", Shown::kSelect), 1);
    EXPECT_EQ(TextOf(c, "EditCfgDimm"), "200");
    EXPECT_EQ(TextOf(c, "EditCfgLevelOn"), "20");
    EXPECT_EQ(TextOf(c, "EditCfgLevelOff"), "40");
    // The zone byte 0xFD reads as -3 once taken as a signed byte.
    EXPECT_EQ(TextOf(c, "EditCfgTimeZone"), "-3");
    EXPECT_EQ(ValueOf(c, "SpeedButtonCfgWrite", Shown::kEnable), 1);

    // Type 6, version 3.10, flags 0x05. As checked below, these flags give a visible GPS label and
    // a hidden accelerometer label.
    const ShownList s = DecodeAnswer('s', StateFrame(6, 3, 10, 0x05));
    const std::pair<const char*, const char*> state[] = {
        {"LabelBusType", "6"},      {"LabelBusPo", "3.10"},
        {"LabelBusMode", "Ручной"}, {"LabelBusDimm", "255"},
        {"LabelBusU", "228"},       {"LabelBusI", "95"},
        {"LabelBusP", "216.6"},     {"LabelBusLevel", "10"},
        {"LabelBusJoined", "Да"},   {"LabelBusTime", "01.01.2026  00:00:00"},
    };
    for (const auto& [control, text] : state) {
        EXPECT_EQ(TextOf(s, control), text) << control;
    }
    EXPECT_EQ(ValueOf(s, "LabelGPS", Shown::kVisible), 1);
    EXPECT_EQ(ValueOf(s, "LabelAc", Shown::kVisible), 0);
    EXPECT_EQ(TextOf(s, "LabelAX"), "<none>");  // passes the version check

    // RSSI is two bytes, 0xFFBF, which is -65 as a signed 16-bit value. SNR 0xF9 is -7 as a signed
    // byte, and the counter 0x1234 is 4660.
    const ShownList x = DecodeAnswer('x', Frame('x', {0xBF, 0xFF, 0xF9, 0x34, 0x12}));
    EXPECT_EQ(TextOf(x, "LabelBusRssi"), "-65");
    EXPECT_EQ(TextOf(x, "LabelBusSnr"), "-7");
    EXPECT_EQ(TextOf(x, "LabelBusPCnt"), "4660");

    // Both readings are present and z is -32, so the tilt is 60°. Coordinates show four decimals
    // and the altitude a whole number.
    const ShownList p = DecodeAnswer('p', PositionFrame(true, true, -32));
    const std::pair<const char*, const char*> position[] = {
        {"LabelAX", "X: 3"},           {"LabelAY", "Y: -4"},        {"LabelAZ", "Z: -32"},
        {"LabelAT", "T: -7"},          {"LabelAng", "Наклон: 60°"}, {"LabelGpsLat", "Ш:55.7558"},
        {"LabelGpsLon", "Д:-37.6173"}, {"LabelGpsAlt", "В:-12"},
    };
    for (const auto& [control, text] : position) {
        EXPECT_EQ(TextOf(p, control), text) << control;
    }

    // Day 365 (shown 366): 06:45:00 / 0, 18:30:00 / 100, then empty slots.
    const ShownList r =
        DecodeAnswer('r', Frame('r', {0x6D, 0x01, 0x76, 0x2F, 0, 0x14, 0x82, 100, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // The day bytes 0x6D 0x01 make 365 (low byte first), and the field shows it one-based. Times
    // are stored halved: 0x2F76 = 12150, and twice that is 24300 s = 06:45:00. A slot of three
    // 0xFF bytes shows empty texts.
    EXPECT_EQ(TextOf(r, "EditDayNum"), "366");
    EXPECT_EQ(TextOf(r, "EditDayTime1"), "06:45:00");
    EXPECT_EQ(TextOf(r, "EditDayDimm1"), "0");
    EXPECT_EQ(TextOf(r, "EditDayTime2"), "18:30:00");
    EXPECT_EQ(TextOf(r, "EditDayDimm2"), "100");
    EXPECT_EQ(TextOf(r, "EditDayTime3"), "");
    EXPECT_EQ(TextOf(r, "EditDayDimm5"), "");
}

TEST(ManualAnswersTest, AnswersShownOnlyAsBytes) {
    // Starts from a valid state frame, then replaces its checksum byte with its negation so the
    // bytes no longer sum right.
    std::vector<uint8_t> bad_sum = StateFrame(6, 3, 10, 0);
    bad_sum.back() = static_cast<uint8_t>(0x100 - bad_sum.back());  // two's complement
    std::vector<uint8_t> short_p = PositionFrame(true, true, 0);
    // Cut to 18 bytes, with the length byte and the checksum over the first 17 bytes redone. The
    // frame is well formed but one byte shorter than a position answer.
    short_p.resize(18);
    short_p[0] = 18;
    short_p[17] = tulink::BusChecksum(short_p.data(), 17);
    const struct {
        const char* what;
        uint8_t pending;
        std::vector<uint8_t> frame;
        bool accepted;
    } cases[] = {
        {"p of 18 bytes", 'p', short_p, true},
        {"c of 8 bytes", 'c', Frame('c', {1, 2, 3, 4, 5}), true},
        {"s of 19 bytes", 's', Frame('s', std::vector<uint8_t>(16, 0)), true},
        {"x of 20 bytes", 'x', Frame('x', std::vector<uint8_t>(17, 0)), true},
        {"r of 19 bytes", 'r', Frame('r', std::vector<uint8_t>(16, 0)), true},
        {"bad checksum", 's', bad_sum, false},
        {"letter is not the pending kind", 'c', StateFrame(6, 3, 10, 0), true},
        {"no pending kind", 0, StateFrame(6, 3, 10, 0), true},
        {"kind without a display", 'w', Frame('w', {}), true},
        {"longer than 20", 'd', Frame('d', std::vector<uint8_t>(18, 0)), false},
    };
    // Each frame sits at the start of a 125-byte zero buffer. AcceptedAnswer returns nothing for
    // the bad checksum and the 21-byte frame, and returns the bytes for the rest. DecodeAnswer
    // still yields nothing in every case: wrong size, a letter other than the pending one, no
    // pending kind, or a kind with no display.
    for (const auto& c : cases) {
        std::vector<uint8_t> buffer(125, 0);
        std::memcpy(buffer.data(), c.frame.data(), c.frame.size());
        const std::vector<uint8_t> accepted = AcceptedAnswer(buffer.data(), buffer.size());
        EXPECT_EQ(!accepted.empty(), c.accepted) << c.what;
        EXPECT_TRUE(DecodeAnswer(c.pending, accepted).empty()) << c.what;
    }
    // A length of 2 whose sum matches (2 + 0x63 = 0x65) is still refused, so a matching sum alone
    // does not make a frame.
    const uint8_t two[125] = {2, 'c', 0x65};
    EXPECT_TRUE(AcceptedAnswer(two, sizeof two).empty());
    const uint8_t cut[5] = {8, 'x', 0, 0, 0};  // L beyond the bytes there are
    EXPECT_TRUE(AcceptedAnswer(cut, sizeof cut).empty());
}

TEST(ManualAnswersTest, StatusLineOfJobs) {
    uint8_t buffer[125] = {};
    // An 'x' answer whose sum is 8 + 0x78 + 0xBF + 0xFF + 0 + 1 + 0 = 0x23F; its low byte, 0x3F,
    // is the checksum.
    const std::vector<uint8_t> answer = {0x08, 0x78, 0xBF, 0xFF, 0x00, 0x01, 0x00, 0x3F};
    std::memcpy(buffer, answer.data(), answer.size());
    // Lowercase 'd' appends each byte of the answer as two hex digits and a space, while uppercase
    // 'D' shows only the letter.
    EXPECT_EQ(JobStatusLine(true, 'd', buffer, sizeof buffer), "OK: d :08 78 BF FF 00 01 00 3F ");
    EXPECT_EQ(JobStatusLine(true, 'D', buffer, sizeof buffer), "OK: D");
    // A failed job shows only the letter after the error word, whatever the buffer holds.
    EXPECT_EQ(JobStatusLine(false, 'd', buffer, sizeof buffer), "Ошибка: d");
    buffer[7] = 0x40;  // bad checksum: the letter alone
    EXPECT_EQ(JobStatusLine(true, 'd', buffer, sizeof buffer), "OK: d");
}

TEST(ManualAnswersTest, TiltAndAccelerometerLimits) {
    // Tilt follows z: at or below -64 it is 0°, at or above 64 it is 180°, -32 gives 60° and 0
    // gives 90°. Z itself is shown unclamped. GPS is off here, so the tilt depends on the
    // accelerometer flag alone.
    const std::pair<int8_t, const char*> cases[] = {
        {-128, "Наклон: 0°"}, {-100, "Наклон: 0°"}, {-64, "Наклон: 0°"},   {-32, "Наклон: 60°"},
        {0, "Наклон: 90°"},   {64, "Наклон: 180°"}, {100, "Наклон: 180°"}, {127, "Наклон: 180°"},
    };
    for (const auto& [z, tilt] : cases) {
        const ShownList p = DecodeAnswer('p', PositionFrame(false, true, z));
        EXPECT_EQ(TextOf(p, "LabelAng"), tilt) << int(z);
        EXPECT_EQ(TextOf(p, "LabelAZ"), "Z: " + std::to_string(z));
    }
    // With neither reading present, every position label shows "нет" after its prefix.
    const ShownList none = DecodeAnswer('p', PositionFrame(false, false, 0));
    const std::pair<const char*, const char*> absent[] = {
        {"LabelAX", "X: нет"},    {"LabelAY", "Y: нет"},       {"LabelAZ", "Z: нет"},
        {"LabelAT", "T: нет"},    {"LabelAng", "Наклон: нет"}, {"LabelGpsLat", "Ш:нет"},
        {"LabelGpsLon", "Д:нет"}, {"LabelGpsAlt", "В:нет"},
    };
    for (const auto& [control, text] : absent) {
        EXPECT_EQ(TextOf(none, control), text) << control;
    }
}

TEST(ManualAnswersTest, SnrSign) {
    // SNR is a signed byte, shown with an explicit '+' when not negative, so 0x80 gives -128.
    const std::pair<uint8_t, const char*> cases[] = {
        {0x00, "+0"}, {0x09, "+9"}, {0x7F, "+127"}, {0xF9, "-7"}, {0x80, "-128"}};
    for (const auto& [snr, text] : cases) {
        const ShownList x = DecodeAnswer('x', Frame('x', {0, 0, snr, 0, 0}));
        EXPECT_EQ(TextOf(x, "LabelBusSnr"), text) << int(snr);
    }
}

TEST(ManualAnswersTest, VersionCheckClearsAccelAndGps) {
    const struct {
        uint8_t type, major, minor;
        bool passes;
    } cases[] = {
        {5, 3, 10, false}, {6, 3, 0, false}, {6, 3, 1, true},
        {6, 4, 0, true},   {6, 2, 9, false}, {7, 3, 1, true},
    };
    // The cases bracket the limit: type 5 fails, and with type 6 versions 3.0 and 2.9 fail while
    // 3.1 and 4.0 pass. ReportsPosition and the decoded 's' answer must agree in every case.
    for (const auto& c : cases) {
        tulink::BusStateInfo info;
        info.type = c.type;
        info.version_major = c.major;
        info.version_minor = c.minor;
        EXPECT_EQ(info.ReportsPosition(), c.passes);
        const ShownList s = DecodeAnswer('s', StateFrame(c.type, c.major, c.minor, 0x06));
        // A state answer that fails the check clears the accelerometer and GPS labels to their
        // bare prefixes, as ClearAccelGps does.
        EXPECT_EQ(TextOf(s, "LabelAX") == "X:", !c.passes) << int(c.type) << " " << int(c.major);
        EXPECT_EQ(TextOf(s, "LabelGpsAlt") == "В:", !c.passes);
    }
    const ShownList bare = ClearAccelGps();
    // Eight entries, as many as the position labels listed in the tilt test.
    ASSERT_EQ(bare.size(), 8u);
    EXPECT_EQ(TextOf(bare, "LabelAng"), "Наклон:");
    EXPECT_EQ(TextOf(bare, "LabelGpsLat"), "Ш:");
}

TEST(ManualAnswersTest, DeviceTimeAndModeTexts) {
    // Seconds are read as unsigned 32-bit with no time-zone offset, as the value 0 shows.
    // 2147483648 carries on past the signed limit instead of wrapping, and the pair around
    // 951782400 crosses a leap day.
    const std::pair<uint32_t, const char*> times[] = {
        {0, "01.01.1970  00:00:00"},           {951782399, "28.02.2000  23:59:59"},
        {951782400, "29.02.2000  00:00:00"},   {1767225600, "01.01.2026  00:00:00"},
        {2147483647, "19.01.2038  03:14:07"},  {2147483648u, "19.01.2038  03:14:08"},
        {4294967295u, "07.02.2106  06:28:15"},
    };
    for (const auto& [seconds, text] : times) {
        EXPECT_EQ(DeviceTimeText(seconds), text) << seconds;
    }
    const std::pair<uint8_t, const char*> modes[] = {
        {0, "Расписание"}, {1, "Датчик"}, {2, "Ручной"}, {3, "?"}, {255, "?"}};
    for (const auto& [mode, name] : modes) {
        // Byte 5 is the mode. The checksum is recomputed so the frame stays valid, and modes above
        // 2 show "?".
        std::vector<uint8_t> f = StateFrame(6, 3, 10, 0);
        f[5] = mode;
        f.back() = tulink::BusChecksum(f.data(), f.size() - 1);
        EXPECT_EQ(TextOf(DecodeAnswer('s', f), "LabelBusMode"), name);
    }
}

}  // namespace
}  // namespace tab_logic

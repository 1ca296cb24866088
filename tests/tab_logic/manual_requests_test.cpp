// The frames the Manual tab sends, from the texts of its fields.
#include <gtest/gtest.h>

#include "tab_logic/manual_requests.h"

namespace tab_logic {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte of the sum of the first count bytes, which is the checksum the frames carry in their
// last byte.
uint8_t Sum(const Bytes& b, size_t count) {
    unsigned s = 0;
    for (size_t i = 0; i < count; ++i) {
        s += b[i];
    }
    return static_cast<uint8_t>(s);
}

TEST(ManualRequestsTest, ConfigurationWrite) {
    // 1234567 is 0x0012D687, stored low byte first. Texts are cut to their field by keeping the
    // low bits: 300 gives 44 and -130 gives 126. A mode of -1 becomes 0xFF, and empty or
    // unreadable texts count as 0.
    const struct {
        const char* what;
        ConfigTexts texts;
        Bytes record;  // the 16 bytes after 13 77
    } cases[] = {
        {"MOSO, schedule, zone +3",
         {"1234567", false, 0, "200", "20", "40", "3"},
         {0x87, 0xD6, 0x12, 0x00, 0, 0, 200, 20, 40, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5A}},
        {"PHILIPS, no mode, negative zone",
         {"0", true, -1, "255", "0", "0", "-2"},
         {0, 0, 0, 0, 1, 0xFF, 255, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5A}},
        {"cut to the field size, empty texts are 0",
         {"4294967295", false, 2, "300", "", "x", "-130"},
         {0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 44, 0, 0, 126, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5A}},
    };
    // Every frame is 19 bytes: the length 19, the letter 'w', the 16-byte record, and a checksum
    // over the first 18 bytes.
    for (const auto& c : cases) {
        const Bytes frame = ConfigWriteFrame(c.texts);
        ASSERT_EQ(frame.size(), 19u) << c.what;
        EXPECT_EQ(frame[0], 19) << c.what;
        EXPECT_EQ(frame[1], 'w') << c.what;
        EXPECT_EQ(Bytes(frame.begin() + 2, frame.end() - 1), c.record) << c.what;
        EXPECT_EQ(frame.back(), Sum(frame, 18)) << c.what;
    }
}

TEST(ManualRequestsTest, ModeWrite) {
    // The checksum is 5 + 'm' (0x6D) + 2 + 0 = 0x74. For mode 1 with 128 it is 5 + 0x6D + 1 + 128
    // = 0xF3.
    EXPECT_EQ(ModeWriteFrame(2, "0"), (Bytes{5, 'm', 2, 0, 0x74}));
    EXPECT_EQ(ModeWriteFrame(1, "128"), (Bytes{5, 'm', 1, 128, 0xF3}));
    // An unreadable DIMM text counts as 0, unlike an empty one.
    EXPECT_EQ(ModeWriteFrame(0, "abc"), (Bytes{5, 'm', 0, 0, 0x72}));
    EXPECT_TRUE(ModeWriteFrame(2, "").empty());    // empty DIMM: nothing sent
    EXPECT_TRUE(ModeWriteFrame(-1, "5").empty());  // no mode selected
}

TEST(ManualRequestsTest, DayNumbers) {
    // Day texts are one-based, from 1 to 366, and become zero-based indexes. A leading blank is
    // allowed, while 0, 367, negative and non-numeric texts give no index.
    const std::pair<const char*, int> cases[] = {{"1", 0},   {"366", 365}, {" 60", 59},
                                                 {"0", -1},  {"367", -1},  {"", -1},
                                                 {"-5", -1}, {"abc", -1}};
    for (const auto& [text, index] : cases) {
        const std::optional<uint16_t> day = DayIndex(text);
        EXPECT_EQ(day ? int(*day) : -1, index) << text;
    }
    // 365 = 0x016D goes low byte first, and 5 + 0x72 + 0x6D + 0x01 = 0xE5.
    EXPECT_EQ(DayReadFrame(365), (Bytes{5, 'r', 0x6D, 0x01, 0xE5}));
    EXPECT_EQ(DayReadFrame(0), (Bytes{5, 'r', 0, 0, 0x77}));
}

TEST(ManualRequestsTest, DayWrite) {
    const struct {
        const char* what;
        std::array<DayRowTexts, 5> rows;
        Bytes record;
    } cases[] = {
        {"two rows, the rest empty",
         {{{"6:45", "0"}, {"18:30:00", "100"}, {"", ""}, {"", ""}, {"", ""}}},
         {0x76, 0x2F, 0, 0x14, 0x82, 100, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"an empty time ends the slots",
         {{{"1:00", "1"}, {" ", "2"}, {"3:00", "3"}, {"4:00", "4"}, {"5:00", "5"}}},
         {0x08, 0x07, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"an empty DIMM ends the slots",
         {{{"1:00", ""}, {"2:00", "2"}, {"", ""}, {"", ""}, {"", ""}}},
         Bytes(15, 0xFF)},
        {"an unreadable time gives an empty slot, later rows are read",
         {{{"1:00", "1"}, {"abc", "2"}, {"24:00", "3"}, {"23:59:59", "300"}, {"", ""}}},
         {0x08, 0x07, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xBF, 0xA8, 44, 0xFF, 0xFF, 0xFF}},
        {"times are not checked for order",
         {{{"18:00", "5"}, {"6:00", "6"}, {"", ""}, {"", ""}, {"", ""}}},
         {0x90, 0x7E, 5, 0x30, 0x2A, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    // Day 300 is 0x012C and fills bytes 2 and 3, low byte first. Five three-byte slots follow.
    // Each slot holds a time stored as half its seconds, low byte first: 6:45 is 24300 s, giving
    // 0x2F76, and 23:59:59 halves down to 43199 = 0xA8BF. Then comes a DIMM byte, cut so that 300
    // gives 44, and three 0xFF bytes mark an empty slot.
    for (const auto& c : cases) {
        const Bytes frame = DayWriteFrame(300, c.rows);
        ASSERT_EQ(frame.size(), 20u) << c.what;
        EXPECT_EQ(frame[0], 20) << c.what;
        EXPECT_EQ(frame[1], 'z') << c.what;
        EXPECT_EQ(frame[2], 0x2C) << c.what;
        EXPECT_EQ(frame[3], 0x01) << c.what;
        EXPECT_EQ(Bytes(frame.begin() + 4, frame.end() - 1), c.record) << c.what;
        EXPECT_EQ(frame.back(), Sum(frame, 19)) << c.what;
    }
}

}  // namespace
}  // namespace tab_logic

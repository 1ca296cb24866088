// The slot rules shared by the Manual tab's day fields and the schedule editor.
#include <gtest/gtest.h>

#include "tab_logic/sched_slot.h"

namespace tab_logic {
namespace {

// Each case pairs a text with the seconds since midnight it reads as. A colon is what makes a text
// readable, so "x:y" still reads as 0, and "24:00" and "-1:00" read outside one day, which leaves
// the range check to the slot builder.
TEST(SchedSlotTest, ReadingTimes) {
    // The huge case expects the hour to be reduced modulo 4294967296 before it is multiplied by
    // 3600.
    const std::pair<const char*, int64_t> cases[] = {
        {"6:00", 21600},     {"06:00:00", 21600},
        {"6:0:30", 21630},   {"  7:15  ", 26100},
        {"23:59:59", 86399}, {"24:00", 86400},
        {":30", 1800},       {"6:", 21600},
        {"1:2:3:4", 3724},   {"-1:00", -3600},
        {"x:y", 0},          {"99999999999:0", 99999999999LL % 4294967296LL * 3600},
        {"6:00\t", 21600},   {"12:34:56 ", 45296},
    };
    for (const auto& [text, seconds] : cases) {
        const std::optional<int64_t> t = ParseSchedTime(text);
        ASSERT_TRUE(t.has_value()) << text;
        EXPECT_EQ(*t, seconds) << text;
    }
    // Blanks are trimmed before the 31 characters are counted.
    EXPECT_EQ(*ParseSchedTime(std::string(40, ' ') + "6:00"), 21600);
    // Empty texts, blank-only texts and texts with no colon give no value at all.
    for (const char* bad : {"", "   ", "600", "6.00"}) {
        EXPECT_FALSE(ParseSchedTime(bad).has_value()) << '"' << bad << '"';
    }
    // Only the first 31 characters count: the seconds after them are lost.
    EXPECT_EQ(*ParseSchedTime("1:00" + std::string(27, ' ') + ":59"), 3600);
    // Here ":5" ends at the 31st character, so it still counts: 3600 + 5 = 3605.
    EXPECT_EQ(*ParseSchedTime("1:00" + std::string(25, ' ') + ":5"), 3605);
}

// A slot is three bytes: the time in two-second units, low byte first, then the level. For 6:00,
// 21600 s is 10800 units = 0x2A30, stored as 0x30, 0x2A. 23:59:59 gives 43199 units (0xA8BF),
// shown back as 86398 s. A level of 300 is kept as 300 - 256 = 44, and an empty level stores 0. A
// time of 43200 units or more gives the empty slot.
TEST(SchedSlotTest, SlotsAndTheirTexts) {
    const struct {
        const char* time;
        const char* dimm;
        SchedSlot slot;
        const char* time_text;
        const char* dimm_text;
    } cases[] = {
        {"6:00", "80", {0x30, 0x2A, 80}, "06:00:00", "80"},
        {"23:59:59", "300", {0xBF, 0xA8, 44}, "23:59:58", "44"},
        {"0:00", "", {0, 0, 0}, "00:00:00", "0"},
        {"24:00", "5", kEmptySlot, "", ""},
        {"-1:00", "5", kEmptySlot, "", ""},
        {"nonsense", "5", kEmptySlot, "", ""},
    };
    for (const auto& c : cases) {
        const SchedSlot slot = MakeSchedSlot(c.time, c.dimm);
        EXPECT_EQ(slot, c.slot) << c.time;
        EXPECT_EQ(SlotTimeText(slot.data()), c.time_text) << c.time;
        EXPECT_EQ(SlotDimmText(slot.data()), c.dimm_text) << c.time;
    }
    const uint8_t above[3] = {0xC0, 0xA8, 7};  // 43200 units: empty
    EXPECT_EQ(SlotTimeText(above), "");
    EXPECT_EQ(SlotDimmText(above), "");
}

// A row is five slots in 15 bytes, and 0xFF bytes mark an empty slot. The helper fills slot k from
// the k-th number and skips it when that number is negative. A row is valid only with at least two
// filled slots whose times strictly rise; empty slots anywhere are ignored.
TEST(SchedSlotTest, RowValidity) {
    auto row = [](std::initializer_list<int> units) {
        std::array<uint8_t, 15> r;
        r.fill(0xFF);
        size_t k = 0;
        for (int u : units) {
            if (u >= 0) {
                r[k * 3] = static_cast<uint8_t>(u);
                r[k * 3 + 1] = static_cast<uint8_t>(u >> 8);
                r[k * 3 + 2] = 10;
            }
            ++k;
        }
        return r;
    };
    const std::pair<std::array<uint8_t, 15>, bool> cases[] = {
        {row({}), false},
        {row({100}), false},
        {row({100, 200}), true},
        {row({32400, 10800}), false},  // 18:00 then 06:00
        {row({100, -1, 200}), true},   // slot 2 empty between
        {row({-1, -1, -1, 100, 200}), true},
        {row({100, 100}), false},
        {row({0, 1, 2, 3, 43199}), true},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(SchedRowValid(cases[k].first.data()), cases[k].second) << k;
    }
}

}  // namespace
}  // namespace tab_logic

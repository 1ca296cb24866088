/*
 * Tests the automatic test's operator texts and counts: seconds from milliseconds, the long wait
 * each step allows with its countdown, and the shift's yield counters.
 */
#include <gtest/gtest.h>

#include "tab_logic/shift_counters.h"
#include "tab_logic/test_verdict.h"

namespace tab_logic {
namespace {

// Milliseconds are rounded half up to tenths: 49 ms gives 0,0 s, 50 ms gives 0,1 s and 26950 ms
// gives 27,0 s.
TEST(TestVerdictTest, SecondsWithOneDecimalComma) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0,0 с"}, {49, "0,0 с"}, {50, "0,1 с"}, {26949, "26,9 с"}, {26950, "27,0 с"}};
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(SecondsText(ms), text) << ms;
    }
}

// Only step 8 takes its wait from the argument, and a negative argument gives 0. The countdown
// clamps a negative remainder to 0.
TEST(TestVerdictTest, LongWaitsByStep) {
    const std::pair<int, int> cases[] = {{0, 0},    {1, 60},   {7, 0},    {8, 45}, {9, 0},
                                         {10, 300}, {11, 300}, {12, 300}, {13, 0}};
    for (const auto& [step, seconds] : cases) {
        EXPECT_EQ(LongWaitSeconds(step, 45), seconds) << step;
    }
    EXPECT_EQ(LongWaitSeconds(8, -5), 0);
    EXPECT_EQ(CountdownText(-2), "Осталось: 0 с");
}

TEST(ShiftCountersTest, YieldRoundsAndStartsAtZero) {
    ShiftCounters c;
    EXPECT_EQ(c.YieldPercent(), 0);
    c.Add(true);
    c.Add(true);
    c.Add(false);  // 2 of 3: 66.7 %
    // The yield is rounded to the nearest whole percent, and it is 0 while nothing has been
    // tested.
    EXPECT_EQ(c.YieldPercent(), 67);
    EXPECT_EQ(c.Text(), "Проверено: 3   Исправно: 2   Брак: 1   Выход годных: 67 %   Этикеток: 0");
    c.AddLabel();
    c.AddLabel();  // labels count apart from devices: copies, reprints
    EXPECT_EQ(c.Tested(), 3);
    EXPECT_EQ(c.Text(), "Проверено: 3   Исправно: 2   Брак: 1   Выход годных: 67 %   Этикеток: 2");
}

}  // namespace
}  // namespace tab_logic

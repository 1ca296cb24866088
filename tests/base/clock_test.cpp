/*
 * Checks time-out arithmetic on the 32-bit millisecond tick, including across its wrap, and the
 * virtual, scaled and system clocks. PollUntilTimeout stands for a worker's polling loop and
 * counts its 1 ms sleeps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/clock.h"
#include "base/scaled_clock.h"
#include "base/steady_clock.h"
#include "base/virtual_clock.h"

namespace base {
namespace {

TEST(ClockTest, TimedOutComparesByUnsignedDifference) {
    struct Case {
        uint32_t start, now, timeout;
        bool expired;
    };
    // Expired once now minus start, taken modulo 2^32, reaches the time-out: from 0xFFFFFFF0 to
    // 0x05 is 16 + 5 = 21 ms, under 200, and to 0xB8 it is 16 + 184 = 200 ms.
    const Case cases[] = {
        {1000, 1199, 200, false},
        {1000, 1200, 200, true},
        {0xFFFFFF00u, 0xFFFFFFFFu, 0x100, false},  // just before the wrap
        {0xFFFFFF00u, 0x00000000u, 0x100, true},   // across the wrap
        {0xFFFFFFF0u, 0x00000005u, 200, false},    // 21 ms across the wrap
        {0xFFFFFFF0u, 0x000000B8u, 200, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimedOut(c.start, c.now, c.timeout), c.expired)
            << c.start << " -> " << c.now << " / " << c.timeout;
    }
    // Counts through the wrap the same way: 2 + 3 = 5.
    EXPECT_EQ(Elapsed(0xFFFFFFFEu, 3u), 5u);
}

// A polling wait of the kind the workers run: 1 ms sleeps until a time-out.
uint32_t PollUntilTimeout(Clock& clock, uint32_t timeout) {
    const uint32_t start = clock.Tick();
    uint32_t polls = 0;
    // The tick is read again on every pass, so only the clock's own Sleep moves the loop toward
    // its end.
    while (!TimedOut(start, clock.Tick(), timeout)) {
        clock.Sleep(1);
        ++polls;
    }
    return polls;
}

TEST(ClockTest, VirtualClockRunsLongWaitsAcrossTheWrap) {
    VirtualClock clock(0xFFFF0000u);
    // In this mode each Sleep(1) moves the tick by exactly 1 ms, so a 60000 ms wait takes exactly
    // 60000 polls.
    EXPECT_EQ(PollUntilTimeout(clock, 60000), 60000u);
    EXPECT_EQ(clock.Tick(), 0xFFFF0000u + 60000u);
    EXPECT_EQ(clock.SleptMs(), 60000u);
}

TEST(ClockTest, ManualVirtualClockHoldsSleepersUntilAdvanced) {
    VirtualClock clock(0, VirtualClock::Mode::Manual);
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        clock.Sleep(2000);
        woke = true;
    });
    // The advances below must come after the sleep has begun, or they would pass before it and not
    // count toward it.
    while (clock.Sleepers() == 0) {
        std::this_thread::yield();
    }
    clock.Advance(1999);
    EXPECT_FALSE(woke.load());
    EXPECT_EQ(clock.Sleepers(), 1);
    clock.Advance(1);
    sleeper.join();
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(clock.Tick(), 2000u);
}

TEST(ClockTest, ScaledClockSleepsAtLeastTheAskedTime) {
    // Starts 256 ms before the wrap, so the 2000 ms sleep crosses it and Elapsed has to count
    // through it.
    ScaledClock clock(1000, 0xFFFFFF00u);
    const uint32_t start = clock.Tick();
    clock.Sleep(2000);  // two scaled seconds, about 2 ms of real time
    EXPECT_GE(Elapsed(start, clock.Tick()), 2000u);
    // Real sleeps can overshoot, so only that some poll ran is asserted, not a count.
    EXPECT_GT(PollUntilTimeout(clock, 500), 0u);
}

TEST(ClockTest, SteadyClockSleepsAtLeastTheAskedTime) {
    Clock& clock = SystemClock();
    const uint32_t start = clock.Tick();
    clock.Sleep(5);
    EXPECT_GE(Elapsed(start, clock.Tick()), 5u);
}

}  // namespace
}  // namespace base

/*
 * Drives the worker's schedule jobs on the simulated rig and counts the commands the model
 * received. Reading or writing days 0 to 365 uses 45 eight-day commands for 360 days plus 6 single
 * days when group operations are on and the software allows them. Otherwise it sends 366
 * single-day commands. The cases also cover the checksum, a write stopped part way, a one-day job
 * and device faults.
 */
#include <gtest/gtest.h>

#include "engine/bus_tu_thread.h"
#include "rig.h"

namespace engine {
namespace {

using testing_support::Rig;

// The assertion sits in a void helper because gtest's ASSERT macros need one.
void Connect(Rig& rig) {
    ASSERT_TRUE(rig.Settle());
}

// Gives entry k the low byte of k*31+7. For example, k=9 gives 286, stored as 30, so neighbouring
// days differ.
void Fill(TBusTuThread& t) {
    auto& table = t.Bus().schedule_table;
    for (size_t k = 0; k < table.size(); ++k) {
        table[k] = static_cast<uint8_t>(k * 31 + 7);
    }
}

TEST(ScheduleJobsTest, ReadCounts) {
    struct Case {
        const char* name;
        uint8_t minor;
        bool groups;
        int eight_day;
        int single_day;
    };
    // Minor version 8 falls back to single days even with groups requested.
    const Case cases[] = {
        {"group operations", 10, true, 45, 6},
        {"single days", 10, false, 0, 366},
        {"software too old for groups", 8, true, 0, 366},
    };
    for (const Case& c : cases) {
        sim::DeviceProfile profile;
        profile.version_minor = c.minor;
        Rig rig(profile);
        Connect(rig);
        rig.thread->group_operations = c.groups;
        rig.thread->QueueScheduleRead(0, 365);
        // "day read -1" marks the end of the whole job.
        ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("day read -1"); })) << c.name;
        EXPECT_EQ(rig.model.CommandCount('d'), c.eight_day) << c.name;
        EXPECT_EQ(rig.model.CommandCount('r'), c.single_day) << c.name;
        EXPECT_EQ(static_cast<int>(rig.events.With("days read ").size()), c.eight_day) << c.name;
        EXPECT_EQ(rig.thread->schedule_progress.load(), 100) << c.name;
        // The job ends with the device's relay switched off.
        ASSERT_TRUE(rig.WaitUntil([&] { return !rig.model.RelayOn(); })) << "power off: " << c.name;
    }
}

TEST(ScheduleJobsTest, WriteStoresTheTableAndEndsWithOneFinish) {
    for (bool groups : {true, false}) {
        Rig rig;
        Connect(rig);
        Fill(*rig.thread);
        rig.thread->group_operations = groups;
        rig.thread->QueueScheduleWrite(0, 365);
        ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("day written -1"); }));
        // Exactly one finish command, in group mode and in single-day mode.
        EXPECT_EQ(rig.model.FinishCount(), 1);
        EXPECT_EQ(rig.model.Schedule(), rig.thread->Bus().schedule_table);
        EXPECT_EQ(rig.model.CommandCount('y'), groups ? 45 : 0);
        EXPECT_EQ(rig.model.CommandCount('z'), groups ? 6 : 366);
        // The checksum the device computes over what it holds.
        rig.events.Clear();
        rig.thread->QueueScheduleChecksum();
        ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("checksum -1"); }));
        // The worker's checksum matches the one the model computes over the table it holds.
        EXPECT_EQ(rig.thread->Bus().schedule_checksum, rig.model.ScheduleChecksum());
    }
}

TEST(ScheduleJobsTest, StoppedWriteSendsNoFinish) {
    Rig rig;
    Connect(rig);
    Fill(*rig.thread);
    // The hook runs on the worker during the event, so abort is set before day 101 is written. The
    // job then ends with -3 and sends no finish.
    rig.events.hook = [](const std::string& e, TBusTuThread& t) {
        if (e == "day written 100")
            t.abort = true;
    };
    rig.thread->QueueScheduleWrite(0, 365);
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("day written -3"); }));
    EXPECT_EQ(rig.model.FinishCount(), 0);
    EXPECT_FALSE(rig.events.Saw("day written 101"));
}

// With minor version 8 the checksum job ends with -4 and sends no 'u' command.
TEST(ScheduleJobsTest, ChecksumNeedsMinorVersion9) {
    sim::DeviceProfile profile;
    profile.version_minor = 8;
    Rig rig(profile);
    Connect(rig);
    rig.thread->QueueScheduleChecksum();
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("checksum -4"); }));
    EXPECT_EQ(rig.model.CommandCount('u'), 0);
}

// A one-day range reports day 10 but leaves schedule_progress at 0.
TEST(ScheduleJobsTest, OneDayJobKeepsProgressAtZero) {
    Rig rig;
    Connect(rig);
    rig.thread->schedule_progress = 0;
    rig.thread->QueueScheduleRead(10, 10);
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("day read -1"); }));
    EXPECT_TRUE(rig.events.Saw("day read 10"));
    EXPECT_EQ(rig.thread->schedule_progress.load(), 0);
}

TEST(ScheduleJobsTest, DeviceFaultsEndWithFailure) {
    struct Case {
        sim::Fault fault;
        bool write;
        std::string end;
    };
    // A silent DALI side fails the preamble, and a wrong day echo fails both reading and writing.
    // Each case ends with -2 and no finish.
    const Case cases[] = {
        {sim::Fault::kDaliNoAnswer, false, "day read -2"},  // the preamble fails
        {sim::Fault::kWrongDayEcho, false, "day read -2"},
        {sim::Fault::kWrongDayEcho, true, "day written -2"},
    };
    for (const Case& c : cases) {
        Rig rig;
        Connect(rig);
        rig.model.SetFault(c.fault, true);
        if (c.write) {
            rig.thread->QueueScheduleWrite(0, 365);
        } else {
            rig.thread->QueueScheduleRead(0, 365);
        }
        ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw(c.end); }))
            << sim::FaultName(c.fault);
        EXPECT_EQ(rig.model.FinishCount(), 0) << sim::FaultName(c.fault);
    }
}

}  // namespace
}  // namespace engine

/*
 * Drives BusDevice through TestUnitLink against the simulated bench on a virtual clock, so waits
 * and retries can be measured to the millisecond. Each test builds a fresh Bench. The model plays
 * both the test unit and the device, SimCom carries the bytes, and RecordingHost collects log
 * lines with their ticks, which the tests count and time. Faults switched on the model check how
 * wrong, late or missing answers are retried ten times, how a stop request cuts a retry short, and
 * when LinkLost gets set.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/virtual_clock.h"
#include "link/bus_device.h"
#include "link/test_unit_link.h"
#include "sim/bench_model.h"
#include "sim/sim_com.h"
#include "support/recording_host.h"

namespace tulink {
namespace {

// Answer wait handed to every bus command. The retry timings below are built from it; for example,
// ten unanswered attempts spend at least 10 × 2000 ms waiting.
constexpr uint32_t kWait = 2000;

// The device in the in-process bench, powered and booted, on a virtual clock.
struct Bench {
    // Tests read only differences between its ticks, through base::Elapsed.
    base::VirtualClock clock{5000};
    sim::BenchModel model;
    sim::SimCom port{model, clock};
    testing_support::RecordingHost host;
    TestUnitLink tu{port, clock, host};
    BusDevice bus{tu};

    // Members are built in the order declared. The clock and model exist before the port that uses
    // them, the port before the link, and the link before the device.
    explicit Bench(sim::BenchTimings timings = {}) : model(sim::DeviceProfile{}, true, timings) {
        // Lets the host stamp each log line with the virtual tick, which TicksOf reads back.
        host.clock = &clock;
        // Index 6 is 9600 baud in kBaudTable.
        port.SetBaudIndex(6);
        port.Open();
        // 200 ms port and reply time-outs bound each single exchange with the test unit.
        port.SetTimeout(200);
        tu.SetReplyTimeout(200);
        // Switching the relay on powers the device. The 500 ms sleep lets it boot before any test
        // talks to it.
        EXPECT_TRUE(tu.TuRelay(1));
        clock.Sleep(500);
    }

    // Counts bus command attempts, since each attempt logs one 'КОМАНДА DALI' line.
    int Sends() {
        const auto lines = host.Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "КОМАНДА DALI"));
    }
};

TEST(BusDeviceTest, EveryCommandRoundTrip) {
    Bench b;
    ASSERT_TRUE(b.bus.BusGetState(kWait));
    BusStateInfo s = b.bus.State();
    EXPECT_EQ(s.type, 6);
    EXPECT_EQ(s.version_major, 3);
    EXPECT_EQ(s.version_minor, 10);
    EXPECT_EQ(s.u, 228);
    EXPECT_EQ(s.i, 20);
    EXPECT_EQ(s.light, 200);
    EXPECT_EQ(s.flags & kStateJoined, 0) << "not joined right after power-up";

    ASSERT_TRUE(b.bus.BusGetConfig(kWait));
    BusConfig c = b.bus.Config();
    EXPECT_EQ(c.sn, 0u);
    c.sn = 4242;
    c.flags |= kConfigPhilips;
    // Encode writes the edited record into config_record, the buffer BusWriteConfig sends. Zeroing
    // that buffer before the read-back shows the values came from the device.
    c.Encode(b.bus.config_record.data());
    ASSERT_TRUE(b.bus.BusWriteConfig(kWait));
    EXPECT_EQ(b.model.Config().sn, 4242u);
    b.bus.config_record.fill(0);
    ASSERT_TRUE(b.bus.BusGetConfig(kWait));
    EXPECT_EQ(b.bus.Config().sn, 4242u);
    EXPECT_EQ(b.bus.Config().flags & kConfigPhilips, kConfigPhilips);

    // Manual mode at level 255 raises the reported current from 20 to 95.
    ASSERT_TRUE(b.bus.BusSetMode(kWait, kModeManual, 255));
    ASSERT_TRUE(b.bus.BusGetState(kWait));
    EXPECT_EQ(b.bus.State().dimm, 255);
    EXPECT_EQ(b.bus.State().i, 95);
    EXPECT_EQ(b.bus.State().mode, kModeManual);

    ASSERT_TRUE(b.bus.BusGetLoraStats(kWait));
    EXPECT_EQ(b.bus.LoraStats().rssi, -65);
    EXPECT_EQ(b.bus.LoraStats().snr, 8);

    // Three seconds after power-up the device has joined the network, so a message is sent and
    // counted by the model.
    b.clock.Sleep(3000);
    ASSERT_TRUE(b.bus.BusGetState(kWait));
    EXPECT_EQ(b.bus.State().flags & kStateJoined, kStateJoined);
    ASSERT_TRUE(b.bus.BusSendLoraMessage(kWait));
    EXPECT_EQ(b.model.TransmitCount(), 1);
    ASSERT_TRUE(b.bus.BusRestart(kWait));
    // Asked while it boots, the device answers once it runs.
    const uint32_t asked = b.clock.Tick();
    ASSERT_TRUE(b.bus.BusGetState(kWait));
    EXPECT_GE(base::Elapsed(asked, b.clock.Tick()), 250u);
    EXPECT_EQ(b.bus.State().flags & kStateJoined, 0) << "a restart leaves the network";

    // Fills the day record with 0x10, 0x11 and so on. After the round trip, index 14 must hold
    // 0x10 + 14 = 0x1E.
    for (size_t i = 0; i < kDayRecordSize; ++i) {
        b.bus.DayBuffer()[i] = static_cast<uint8_t>(0x10 + i);
    }
    ASSERT_TRUE(b.bus.BusWriteDay(kWait, 365));
    b.bus.day_answer.fill(0);
    ASSERT_TRUE(b.bus.BusReadDay(kWait, 365));
    // The answer echoes the day number low byte first: 365 = 0x016D.
    EXPECT_EQ(b.bus.day_answer[2] | (b.bus.day_answer[3] << 8), 365);
    EXPECT_EQ(b.bus.DayBuffer()[14], 0x1E);

    // Every byte of the whole-year table gets i × 13 cut to a byte, so a group read from the wrong
    // offset would not match.
    for (size_t i = 0; i < b.bus.schedule_table.size(); ++i) {
        b.bus.schedule_table[i] = static_cast<uint8_t>(i * 13);
    }
    // Writing groups at day 0 and day 358 sends the first and last eight days of the table. The
    // read of 358 must equal the table from byte 358 × kDayRecordSize.
    ASSERT_TRUE(b.bus.BusWriteDays8(kWait, 0));
    ASSERT_TRUE(b.bus.BusWriteDays8(kWait, 358));  // covers 358..365
    ASSERT_TRUE(b.bus.BusReadDays8(kWait, 358));
    EXPECT_TRUE(std::equal(b.bus.group_buffer.begin(), b.bus.group_buffer.end(),
                           b.bus.schedule_table.begin() + 358 * kDayRecordSize));
    // The model counts the finish. The checksum the device reports must match the one the model
    // computes over what it received.
    ASSERT_TRUE(b.bus.BusFinishSchedule(kWait));
    EXPECT_EQ(b.model.FinishCount(), 1);
    ASSERT_TRUE(b.bus.BusScheduleChecksum(kWait));
    EXPECT_EQ(b.bus.schedule_checksum, b.model.ScheduleChecksum());

    // The bench device reports an accelerometer and lies with z = -64, which TiltDegrees reads as
    // 0 degrees.
    ASSERT_TRUE(b.bus.BusGetPosition(kWait));
    EXPECT_EQ(b.bus.Position().accel_present, 1);
    EXPECT_EQ(b.bus.Position().z, -64);
}

// What the Manual tab shows of the bench's device: a written configuration
// reads back byte for byte, messages count only once joined, a restart
// clears the statistics and leaves the network.
TEST(BusDeviceTest, ManualModeCommandsAsOnTheDevice) {
    Bench b;
    // Sixteen raw bytes, written as they are rather than through BusConfig, must come back
    // unchanged. The buffer is zeroed between write and read so the comparison sees only the
    // device's answer.
    const uint8_t written[kConfigSize] = {0x39, 0x30, 0,    0,    1,    0xFF, 77,   11,
                                          22,   0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5A};
    std::copy(written, written + kConfigSize, b.bus.config_record.begin());
    ASSERT_TRUE(b.bus.BusWriteConfig(kWait));
    b.bus.config_record.fill(0);
    ASSERT_TRUE(b.bus.BusGetConfig(kWait));
    EXPECT_TRUE(std::equal(written, written + kConfigSize, b.bus.config_record.begin()));

    ASSERT_TRUE(b.bus.BusSendLoraMessage(kWait));  // not joined yet: nothing sent
    ASSERT_TRUE(b.bus.BusGetLoraStats(kWait));
    EXPECT_EQ(b.bus.LoraStats().packets, 0);
    // After three seconds the device has joined, so the next two messages count both in its
    // statistics and in the model.
    b.clock.Sleep(3000);
    ASSERT_TRUE(b.bus.BusSendLoraMessage(kWait));
    ASSERT_TRUE(b.bus.BusSendLoraMessage(kWait));
    ASSERT_TRUE(b.bus.BusGetLoraStats(kWait));
    EXPECT_EQ(b.bus.LoraStats().packets, 2);
    EXPECT_EQ(b.model.TransmitCount(), 2);
    // The restart sets the packet count back to zero, and the device must join again.
    ASSERT_TRUE(b.bus.BusRestart(kWait));
    ASSERT_TRUE(b.bus.BusGetLoraStats(kWait));
    EXPECT_EQ(b.bus.LoraStats().packets, 0);
    ASSERT_TRUE(b.bus.BusGetState(kWait));
    EXPECT_EQ(b.bus.State().flags & kStateJoined, 0);
}

// The radio and position readings switch with the faults.
TEST(BusDeviceTest, RadioAndPositionFollowTheFaults) {
    // Each row names a model fault by its text and lists the readings expected with it; the empty
    // name is the healthy device.
    const struct {
        const char* fault;
        int rssi, snr;
        bool accel, gps;
    } cases[] = {
        {"", -65, 8, true, true},
        {"weak-rssi", -115, -7, true, true},
        {"no-accel", -65, 8, false, true},
        {"no-gps-fix", -65, 8, true, false},
        {"old-version", -65, 8, false, false},
    };
    for (const auto& c : cases) {
        // A new Bench per row, so no fault carries over to the next row.
        Bench b;
        if (*c.fault != 0) {
            ASSERT_TRUE(b.model.SetFault(c.fault, true)) << c.fault;
        }
        b.clock.Sleep(8000);  // past the GPS fix
        ASSERT_TRUE(b.bus.BusGetLoraStats(kWait)) << c.fault;
        EXPECT_EQ(b.bus.LoraStats().rssi, c.rssi) << c.fault;
        EXPECT_EQ(b.bus.LoraStats().snr, c.snr) << c.fault;
        ASSERT_TRUE(b.bus.BusGetPosition(kWait)) << c.fault;
        const BusPosition p = b.bus.Position();
        EXPECT_EQ(p.accel_present != 0, c.accel) << c.fault;
        EXPECT_EQ(p.gps_valid != 0, c.gps) << c.fault;
        // Coordinates are checked only with a valid fix, and tilt only when an accelerometer is
        // reported.
        if (c.gps) {
            EXPECT_NEAR(p.latitude, 55.7558, 1e-4);
            EXPECT_NEAR(p.longitude, 37.6173, 1e-4);
        }
        if (c.accel) {
            EXPECT_EQ(TiltDegrees(p.z), 0) << "lying flat";
        }
    }
}

TEST(BusDeviceTest, EightDayWriteRefusesDay359WithoutSending) {
    Bench b;
    // A group starting at 359 would run to day 366, one past the last day 365 that a start of 358
    // reaches. Both this start and 400 are refused before any byte leaves the port, as the
    // unchanged BytesOut shows. Retry gives up without sending either.
    const uint64_t before = b.port.BytesOut();
    EXPECT_FALSE(b.bus.BusWriteDays8(kWait, 359));
    EXPECT_FALSE(b.bus.Retry(&BusDevice::BusWriteDays8, kWait, 400));
    EXPECT_EQ(b.port.BytesOut(), before);
}

// Faults by name are the table's names, each its own; a misspelt name is
// no fault and switches nothing.
TEST(BusDeviceTest, FaultNamesAreTheTable) {
    // Every entry of the fault table maps back from its name to its own fault.
    for (const sim::FaultInfo& f : sim::FaultTable()) {
        EXPECT_EQ(sim::FaultNamed(f.name), f.fault) << f.name;
    }
    Bench b;
    // A name not in the table is refused and leaves the device answering.
    EXPECT_FALSE(b.model.SetFault("tu-silnet", true));
    EXPECT_TRUE(b.bus.BusGetState(kWait));
    EXPECT_TRUE(b.model.SetFault("dali-no-answer", true));
    EXPECT_FALSE(b.bus.BusGetState(kWait));
}

TEST(BusDeviceTest, FaultyAnswersAreRetriedTenTimesThenFail) {
    struct Case {
        sim::Fault fault;
        std::function<bool(BusDevice&)> call;
    };
    // Each fault spoils the answer in a different way: a wrong day echoed, a bad BUS checksum, a
    // wrong command letter, or a wrong test unit fetch. Every case must fail after exactly ten
    // attempts and then succeed on the same Bench once the faults are cleared.
    const Case cases[] = {
        {sim::Fault::kWrongDayEcho,
         [](BusDevice& d) { return d.Retry(&BusDevice::BusReadDays8, kWait, 100); }},
        {sim::Fault::kWrongDayEcho,
         [](BusDevice& d) { return d.Retry(&BusDevice::BusWriteDay, kWait, 7); }},
        {sim::Fault::kBusBadChecksum,
         [](BusDevice& d) { return d.Retry(&BusDevice::BusGetState, kWait); }},
        {sim::Fault::kBusWrongCommand,
         [](BusDevice& d) { return d.Retry(&BusDevice::BusGetConfig, kWait); }},
        {sim::Fault::kTuWrongFetch,
         [](BusDevice& d) { return d.Retry(&BusDevice::BusGetLoraStats, kWait); }},
    };
    for (const Case& c : cases) {
        Bench b;
        b.model.SetFault(c.fault, true);
        const uint32_t start = b.clock.Tick();
        EXPECT_FALSE(c.call(b.bus)) << sim::FaultName(c.fault);
        EXPECT_EQ(b.Sends(), 10) << sim::FaultName(c.fault);
        // Wrong answers come back quickly, so the lower bound counts only the ten pauses between
        // attempts: 10 × 200 = 2000 ms.
        EXPECT_GE(base::Elapsed(start, b.clock.Tick()), 10u * 200u) << sim::FaultName(c.fault);
        b.model.ClearFaults();
        EXPECT_TRUE(c.call(b.bus)) << sim::FaultName(c.fault) << " cleared";
    }
}

TEST(BusDeviceTest, RetryWithoutAnswerTakesTenWaitsAndTenPauses) {
    Bench b;
    b.model.SetFault(sim::Fault::kDaliNoAnswer, true);
    const uint32_t start = b.clock.Tick();
    // With no answer, each attempt waits the full 2000 ms and is followed by a 200 ms pause, so
    // the retry takes at least 10 × 2200 = 22000 ms. The upper bound of 25000 ms leaves room for
    // the status exchanges but not for an eleventh attempt, which would add another 2000 ms.
    EXPECT_FALSE(b.bus.Retry(&BusDevice::BusGetState, kWait));
    const uint32_t spent = base::Elapsed(start, b.clock.Tick());
    EXPECT_GE(spent, 10u * 2000u + 10u * 200u);
    EXPECT_LT(spent, 10u * 2000u + 10u * 200u + 10u * 300u);  // no extra attempt
    EXPECT_EQ(b.Sends(), 10);
    EXPECT_FALSE(b.tu.LinkLost()) << "the test unit itself kept answering";
}

TEST(BusDeviceTest, StopRequestEndsARetryAtOnce) {
    struct Case {
        const char* name;
        uint32_t stop_after;
    };
    // Stop moments: 5000 ms falls in about the third answer wait (attempts start near 0, 2200 and
    // 4400). 2030 ms falls in the first pause after the 2000 ms wait, and 0 comes before anything
    // runs.
    const Case cases[] = {{"inside the answer wait", 5000},
                          {"inside a pause", 2030},
                          {"before the first attempt", 0}};
    for (const Case& c : cases) {
        Bench b;
        b.model.SetFault(sim::Fault::kDaliNoAnswer, true);
        const uint32_t start = b.clock.Tick();
        // The host's stop check reads the virtual clock, so the request turns true exactly
        // stop_after ms into the retry.
        b.host.stop_when = [&] { return base::Elapsed(start, b.clock.Tick()) >= c.stop_after; };
        EXPECT_FALSE(b.bus.Retry(&BusDevice::BusGetState, kWait)) << c.name;
        const uint32_t spent = base::Elapsed(start, b.clock.Tick());
        // A status exchange already under way finishes (it looks only for
        // termination); nothing else runs on.
        EXPECT_LE(spent, c.stop_after + 200u + 2u) << c.name;
        // One attempt plus its pause takes 2200 ms. By 5000 ms that allows at most 5000 / 2200 + 1
        // = 3 sends, and by 2030 ms or 0 ms at most one.
        EXPECT_LE(b.Sends(), static_cast<int>(c.stop_after / 2200u + 1u)) << c.name;
    }
}

// The answer time-out runs from when the request has left the PC: with the
// shortest time-out the window allows (50 ms), an eight-day frame (128 bytes
// through the test unit, 147 ms on the line) is still answered, and a silent
// test unit is given up on 50 ms after each frame's last byte.
TEST(BusDeviceTest, AnswerTimeOutStartsWhenTheRequestHasLeft) {
    {
        Bench b;
        // First half: even with 50 ms time-outs, the eight-day write of day 0 gets its answer and
        // no 'no answer' line is logged. The model then holds the group's last byte, table byte
        // 119, as 119.
        b.tu.SetReplyTimeout(50);
        b.port.SetTimeout(50);
        for (size_t i = 0; i < b.bus.schedule_table.size(); ++i) {
            b.bus.schedule_table[i] = static_cast<uint8_t>(i);
        }
        EXPECT_TRUE(b.bus.BusWriteDays8(kWait, 0));
        EXPECT_FALSE(b.tu.LinkLost());
        const auto lines = b.host.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), " Нет ответа от ТУ"), 0);
        EXPECT_EQ(b.model.Schedule()[119], 119);
    }
    struct Case {
        const char* name;
        size_t data;       // BUS frame bytes inside "D"
        uint32_t on_line;  // the whole "D" frame's line time, ms
    };
    // The 'D' frame adds three bytes to the BUS data. So 125 becomes the 128 bytes named above,
    // and 3 becomes the six bytes of a state request.
    const Case cases[] = {{"eight-day frame", 125, 147}, {"state request", 3, 7}};
    for (const Case& c : cases) {
        Bench b;
        b.tu.SetReplyTimeout(50);
        b.port.SetTimeout(50);
        // With a silent test unit, TuDaliSend gives up after the frame's line time plus the 50 ms
        // reply time-out, within 2 ms. That shows the wait did not start before the last byte went
        // out.
        b.model.SetFault(sim::Fault::kTuSilent, true);
        const std::vector<uint8_t> data(c.data, 0x11);
        const uint32_t start = b.clock.Tick();
        EXPECT_FALSE(b.tu.TuDaliSend(data.data(), data.size())) << c.name;
        const uint32_t spent = base::Elapsed(start, b.clock.Tick());
        EXPECT_GE(spent, 50u + c.on_line) << c.name;
        EXPECT_LE(spent, 50u + c.on_line + 2u) << c.name;
        EXPECT_TRUE(b.tu.LinkLost()) << c.name;
    }
}

// At once and then every 50 ms: each status poll starts 50 ms after the
// start of the one before, whatever its exchange took (about 19 ms here).
TEST(BusDeviceTest, StatusPollsStart50msApart) {
    sim::BenchTimings slow;
    slow.dali_latency = 230;  // the device answers late: several polls
    Bench b(slow);
    // Drops the boot-time lines so only this command's polls are timed.
    b.host.TakeLines();
    ASSERT_TRUE(b.bus.BusGetState(kWait));
    // Ticks of every logged status request; with 230 ms answer latency there are at least four.
    const std::vector<uint32_t> polls = b.host.TicksOf("<Команда 'S'");
    ASSERT_GE(polls.size(), 4u);
    for (size_t k = 1; k < polls.size(); ++k) {
        // Each gap must equal kPollInterval exactly, not the interval plus the exchange time.
        EXPECT_EQ(base::Elapsed(polls[k - 1], polls[k]), BusDevice::kPollInterval) << "poll " << k;
    }
}

TEST(BusDeviceTest, LostTestUnitSetsTheLinkLostFlag) {
    Bench b;
    // A silent test unit sets LinkLost but does not cut the retry short.
    b.model.SetFault(sim::Fault::kTuSilent, true);
    EXPECT_FALSE(b.bus.Retry(&BusDevice::BusGetState, kWait));
    EXPECT_TRUE(b.tu.LinkLost());
    EXPECT_EQ(b.Sends(), 10) << "the retries still run to the end";
}

}  // namespace
}  // namespace tulink

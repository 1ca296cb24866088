#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "config/temp_dir.h"
#include "engine/bus_tu_thread.h"
#include "rig.h"

namespace engine {
namespace {

using testing_support::Rig;
using Lines = std::vector<std::string>;

const Lines kConnectionLines = {"debug Открытие порта...", "debug Порт: OK...",
                                "debug Ожидание подключения ТУ ...", "debug ТУ подключено ..."};

Lines ConnectionDebugLines(Rig& rig) {
    Lines out;
    for (const std::string& e : rig.events.With("debug ")) {
        if (e == kConnectionLines[0] || e == kConnectionLines[1] || e == kConnectionLines[2] ||
            e == kConnectionLines[3]) {
            out.push_back(e);
        }
    }
    return out;
}

// The worker hands its log lines to the window without waiting for it; the
// window shows them in order once it runs.
TEST(BusTuThreadTest, LogLinesDoNotWaitForTheWindow) {
    Rig rig({}, {}, /*inline_calls=*/false);
    auto worker = std::async(std::launch::async, [&] {
        rig.thread->LogLine("one");
        rig.thread->LogLine("two");
    });
    const bool returned = worker.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the log lines waited for the window";
    EXPECT_TRUE(rig.events.Events().empty()) << "shown before the window ran";
    ASSERT_TRUE(rig.WaitUntil([&] {
        return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
               rig.events.With("debug ").size() == 2;
    }));
    EXPECT_EQ(rig.events.With("debug "), (Lines{"debug one", "debug two"}));
}

TEST(BusTuThreadTest, ConnectsAndServesJobs) {
    Rig rig;
    rig.thread->Start();
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("identity 7"); }));
    EXPECT_EQ(ConnectionDebugLines(rig), kConnectionLines);
    EXPECT_EQ(rig.events.With("led "), (Lines{"led 0", "led 2", "led 1"}));
    EXPECT_TRUE(rig.events.Saw("identity 7"));
    EXPECT_TRUE(rig.events.Saw("panel0 Порт: OK..."));
    EXPECT_TRUE(rig.events.Saw("panel1 ТУ подключено ..."));

    const uint8_t on = 1;
    rig.thread->QueueTuCommand('L', 1, &on);
    rig.thread->QueueTuCommand('R', 1, &on);
    rig.thread->QueueTuCommand('S', 0, nullptr);
    rig.thread->QueueTuCommand('X', 0, nullptr);
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("job X failed"); }));
    EXPECT_EQ(rig.events.With("job "), (Lines{"job L ok", "job R ok", "job X failed"}));
    EXPECT_TRUE(rig.events.Saw("status ok")) << "a status job reports through OnTuStatus";
    EXPECT_TRUE(rig.model.RelayOn());
    EXPECT_EQ(rig.model.RedLed(), 1);

    // A BUS command by hand: send, then fetch.
    const std::vector<uint8_t> frame = tulink::BusRequest(tulink::kBusConfig);
    rig.thread->QueueTuCommand('D', static_cast<uint8_t>(frame.size()), frame.data());
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("job D ok"); }));
    rig.clock.Sleep(400);
    rig.thread->QueueTuCommand('d', 0, nullptr);
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("job d ok"); }));
    EXPECT_EQ(rig.thread->Tu().AnswerBuffer()[1], 'c');
}

// A program that crashed during a test left the device powered and the LEDs
// lit, and the answers to its last commands still on the line: connecting
// finds the test unit all the same and switches all of them off.
TEST(BusTuThreadTest, ConnectingSwitchesTheDeviceOff) {
    Rig rig;
    for (uint8_t command : {tulink::kTuRelay, tulink::kTuRedLed, tulink::kTuGreenLed}) {
        const std::vector<uint8_t> on = tulink::BuildTuFrame(command, 1);
        rig.model.FromPc(on.data(), on.size(), 0);
    }
    ASSERT_TRUE(rig.model.RelayOn());
    ASSERT_EQ(rig.model.RedLed(), 1);
    ASSERT_TRUE(rig.Settle()) << ::testing::PrintToString(rig.events.Events());
    EXPECT_FALSE(rig.model.RelayOn());
    EXPECT_EQ(rig.model.RedLed(), 0);
    EXPECT_EQ(rig.model.GreenLed(), 0);
}

// A test asked for while a schedule job waits or runs is refused, not kept
// to start by itself once the transfer ends.
TEST(BusTuThreadTest, NoTestRequestDuringAScheduleJob) {
    Rig rig;
    ASSERT_TRUE(rig.Settle());
    rig.thread->QueueScheduleRead(0, 20);
    EXPECT_TRUE(rig.thread->ScheduleJobActive());
    EXPECT_FALSE(rig.thread->RequestTest()) << "the job waits";
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.thread->state.load() == kStateScheduleRead; }));
    EXPECT_FALSE(rig.thread->RequestTest()) << "the job runs";
    ASSERT_TRUE(rig.WaitUntil([&] { return !rig.thread->ScheduleJobActive(); }));
    rig.thread->QueueTuCommand('S', 0, nullptr);
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("status ok"); }));
    EXPECT_TRUE(rig.events.With("running ").empty());
    EXPECT_TRUE(rig.thread->RequestTest());
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("running 0"); }));
}

TEST(BusTuThreadTest, TerminateWhileWaitingForTheTestUnit) {
    Rig rig;
    rig.model.SetFault(sim::Fault::kTuSilent, true);
    rig.thread->Start();
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.thread->state.load() == kStateWaitingTu; }));
    rig.thread->Terminate();
    rig.thread->WaitFor();
    EXPECT_EQ(rig.thread->state.load(), kStateTerminated);
    EXPECT_FALSE(rig.thread->Port().IsOpen());
}

TEST(BusTuThreadTest, LostLinkReconnects) {
    Rig rig;
    ASSERT_TRUE(rig.Settle());
    rig.model.SetFault(sim::Fault::kTuSilent, true);
    rig.thread->QueueTuCommand('S', 0, nullptr);
    // Through states 1 and 4 (LED 0 and 2) it waits for the test unit again.
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.thread->state.load() == kStateWaitingTu; }));
    EXPECT_TRUE(rig.events.Saw("status failed"));
    rig.model.ClearFaults();
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("identity 7"); }));
    EXPECT_EQ(rig.events.With("led "), (Lines{"led 0", "led 2", "led 1"}));
    EXPECT_EQ(ConnectionDebugLines(rig), kConnectionLines);
    EXPECT_TRUE(rig.events.Saw("identity cleared"));
}

TEST(BusTuThreadTest, AtMostOneStatusJobWaits) {
    Rig rig;
    ASSERT_TRUE(rig.Settle());
    // A long job keeps the worker busy while the window polls 50 times.
    rig.thread->QueueScheduleRead(0, 20);
    for (int k = 0; k < 50; ++k) {
        rig.thread->QueueTuCommand('S', 0, nullptr);
    }
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("day read -1"); }));
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.thread->state.load() == kStateConnected; }));
    EXPECT_EQ(rig.events.With("status ").size(), 1u);
    // Once served, the next poll is taken again.
    rig.thread->QueueTuCommand('S', 0, nullptr);
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.With("status ").size() == 2; }));
}

TEST(BusTuThreadTest, LostLinkEndsTheServingPassAndKeepsTheJobs) {
    Rig rig;
    ASSERT_TRUE(rig.Settle());
    rig.model.SetFault("tu-silent", true);
    const uint8_t on = 1;
    for (int k = 0; k < 10; ++k) {
        rig.thread->QueueTuCommand('G', 1, &on);
    }
    // The first time-out sets the link-lost flag: the worker goes back to
    // waiting for the test unit instead of timing out nine more jobs.
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("led 2"); }));
    EXPECT_EQ(rig.events.With("job G").size(), 1u);
    rig.model.ClearFaults();
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.With("job G ok").size() == 9; }));
    EXPECT_EQ(rig.events.With("led "), (Lines{"led 0", "led 2", "led 1"}));
}

TEST(BusTuThreadTest, TimeOutDuringAJobReconnectsAfterIt) {
    Rig rig;
    ASSERT_TRUE(rig.Settle());
    // The test unit falls silent in the middle of a schedule read.
    rig.events.hook = [&](const std::string& e, TBusTuThread&) {
        if (e == "day read 5")
            rig.model.SetFault(sim::Fault::kTuSilent, true);
        if (e == "day read -2")
            rig.model.ClearFaults();
    };
    rig.thread->QueueScheduleRead(0, 365);
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("day read -2"); }));
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("led 1"); }));
    EXPECT_EQ(rig.events.With("led "), (Lines{"led 0", "led 2", "led 1"}));
    EXPECT_TRUE(rig.Connected());
}

// A port that cannot be opened (an adapter pulled, another program on it)
// is shown with its reason and tried again every kReopenWaitMs; the station
// comes up by itself once it opens. Each reason is written to the debug list
// once, however often it repeats.
TEST(BusTuThreadTest, PortThatCannotOpenIsTriedAgainUntilItOpens) {
    const std::string missing = "Порт /dev/ttyS0: Указанный порт отствует в системе";
    const std::string busy = "Порт /dev/ttyS0: Указанный порт занят другим приложением";
    Rig rig;
    rig.port->FailOpenWith(ENOENT);
    uint32_t failed_at = 0;
    uint32_t opened_at = 0;
    // On the worker's thread, at the first failure: another program holds
    // the port from 1 s on (two attempts), from 7 s on it is free.
    rig.events.hook = [&](const std::string& e, TBusTuThread&) {
        if (e == "debug " + missing) {
            failed_at = rig.clock.Tick();
            rig.clock.At(failed_at + 1000, [&] {
                rig.port->FailOpenWith(EBUSY);
                rig.clock.At(failed_at + 7000, [&] { rig.port->FailOpenWith(0); });
            });
        }
        if (e == "debug Порт: OK...")
            opened_at = rig.clock.Tick();
    };
    rig.thread->Start();
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("identity 7"); }));
    EXPECT_TRUE(rig.events.Saw("panel0 " + missing));
    EXPECT_TRUE(rig.events.Saw("panel0 " + busy));
    EXPECT_EQ(rig.events.With("debug Порт /dev/"), (Lines{"debug " + missing, "debug " + busy}));
    EXPECT_TRUE(rig.events.Saw("panel0 Порт: OK..."));
    EXPECT_GE(base::Elapsed(failed_at, opened_at), 3 * TBusTuThread::kReopenWaitMs);
    EXPECT_LT(base::Elapsed(failed_at, opened_at), 4 * TBusTuThread::kReopenWaitMs);
    EXPECT_TRUE(rig.Connected());
}

// The wait for the next attempt ends on a terminate request.
TEST(BusTuThreadTest, TerminateWhileWaitingToReopenThePort) {
    Rig rig;
    rig.port->FailOpenWith(ENOENT);
    uint32_t failed_at = 0;
    rig.events.hook = [&](const std::string& e, TBusTuThread& t) {
        if (e.rfind("debug Порт /dev/ttyS0: ", 0) == 0) {
            failed_at = rig.clock.Tick();
            rig.clock.At(failed_at + 1000, [&t] { t.Terminate(); });
        }
    };
    rig.thread->Start();
    rig.thread->WaitFor();
    EXPECT_EQ(rig.thread->state.load(), kStateTerminated);
    EXPECT_LT(base::Elapsed(failed_at, rig.clock.Tick()), 1100u)
        << "the wait ended on the request, not at its end";
}

TEST(BusTuThreadTest, BusLogOnlyWithDebugAtCreation) {
    testing_support::TempDir dir;
    {
        BusTuConfig config;
        config.data_folder = dir.Path() + "/";
        Rig rig({}, config);
        EXPECT_FALSE(rig.thread->HasBusLog());
        ASSERT_TRUE(rig.RunTest());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("bus.log")));
    {
        BusTuConfig config;
        config.data_folder = dir.Path() + "/";
        config.debug = true;
        Rig rig({}, config);
        rig.model.SetFault(sim::Fault::kU220Low, true);
        ASSERT_TRUE(rig.RunTest());
    }
    const std::string log = testing_support::ReadBytes(dir.File("bus.log"));
    // Windows-1251: "НАЧАЛО ТЕСТА", a command line, "ЗАВЕРШЕНИЕ ТЕСТА"; no connection lines.
    EXPECT_NE(log.find("\xCD\xC0\xD7\xC0\xCB\xCE \xD2\xC5\xD1\xD2\xC0\r\n"), std::string::npos);
    EXPECT_NE(log.find("<\xCA\xEE\xEC\xE0\xED\xE4\xE0 'L':044C01AF\r\n"), std::string::npos);
    EXPECT_NE(log.find("\xC7\xC0\xC2\xC5\xD0\xD8\xC5\xCD\xC8\xC5 \xD2\xC5\xD1\xD2\xC0\r\n"),
              std::string::npos);
    EXPECT_EQ(log.find("\xCE\xF2\xEA\xF0\xFB\xF2\xE8\xE5"), std::string::npos);  // "Открытие"
}

TEST(BusTuThreadTest, StartRequestBeforeConnectionRunsOnceConnected) {
    Rig rig;
    rig.model.SetFault(sim::Fault::kTuSilent, true);
    rig.thread->Start();
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.thread->state.load() == kStateWaitingTu; }));
    rig.thread->settings.use_ser_num_server = false;
    rig.thread->RequestTest();
    rig.model.ClearFaults();
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.events.Saw("running 0"); }));
}

// Notifications through the real main-thread queue: the test thread is the
// main thread; stopping the worker while it raises notifications must not
// freeze, and every notification runs on the main thread.
TEST(BusTuThreadTest, StopWhileNotifyingThroughTheMainThread) {
    Rig rig({}, {}, false);
    rig.thread->Start();
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.Connected(); }));
    EXPECT_EQ(rig.events.last_thread, std::this_thread::get_id());
    // A stream of jobs keeps the worker notifying.
    for (int k = 0; k < 200; ++k) {
        rig.thread->QueueTuCommand('S', 0, nullptr);
    }
    rig.thread->Terminate();
    rig.thread->WaitFor();  // serves the queue while it waits
    EXPECT_EQ(rig.thread->state.load(), kStateTerminated);
}

}  // namespace
}  // namespace engine

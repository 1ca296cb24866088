// The whole automatic test in real time against kalvet-bench on a real
// pseudo-terminal (wire delay on), with the operator played by the bench.
// The serial-number server is a fake; the network server's uplink is
// handed over from the bench's "tx" lines the way the uplink handler will.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "base/clock.h"
#include "base/main_thread_queue.h"
#include "config/temp_dir.h"
#include "engine/bus_tu_thread.h"
#include "rig.h"
#include "support/bench_process.h"
#include "support/uplink_relay.h"

namespace engine {
namespace {

TEST(EngineIntegrationTest, NewDevicePassesOverThePseudoTerminal) {
    testing_support::BenchProcess bench({"--operator"});
    ASSERT_FALSE(bench.Path().empty());
    base::MainThreadQueue queue;  // this thread is the main thread
    testing_support::Recorder events;
    testing_support::FakeServer server;
    server.answers = {{true, "4711", ""}, {true, "4712", ""}};
    BusTuConfig config;
    config.device = bench.Path();
    TBusTuThread thread(config, nullptr, base::SystemClock(), &events, queue);
    thread.serial_numbers = server.Factory();

    testing_support::UplinkRelay uplinks(
        bench, [&](int32_t sn, int rssi, double snr) { thread.OfferUplink(sn, rssi, snr); });

    thread.Start();
    ASSERT_TRUE(queue.DrainUntil([&] { return thread.state.load() >= kStateConnected; }, 10000));
    thread.RequestTest();
    const bool ended = queue.DrainUntil(
        [&] { return !events.With("test passed").empty() || events.Saw("action Ошибка..."); },
        120000);
    uplinks.Stop();
    ASSERT_TRUE(ended);
    std::vector<std::string> outcomes;
    for (const std::string& e : events.Events()) {
        if (e.rfind("passed ", 0) == 0 || e.rfind("failed ", 0) == 0)
            outcomes.push_back(e);
    }
    ASSERT_EQ(outcomes.size(), 13u) << ::testing::PrintToString(outcomes);
    EXPECT_EQ(outcomes[6], "passed 6 S/N: 4711 Попытка: 1");
    EXPECT_EQ(outcomes[10], "passed 10 RSSI=-61,SNR=9");
    EXPECT_TRUE(events.Saw("test passed 4711"));
    queue.DrainUntil([&] { return thread.state.load() == kStateConnected; }, 5000);
    EXPECT_EQ(bench.Command("state"), "ok state relay=0 red=0 green=1 covered=0 sn=4711");

    // The bench's console puts in a new device: the next run finds S/N 0 and
    // takes a new number from the server (broken off once it has it).
    EXPECT_EQ(bench.Command("new-device"), "ok new-device");
    EXPECT_EQ(bench.Command("state"), "ok state relay=0 red=0 green=1 covered=0 sn=0");
    thread.RequestTest();
    EXPECT_TRUE(queue.DrainUntil(
        [&] {
            return events.Saw("passed 6 S/N: 4712 Попытка: 1") || events.Saw("test passed 4712");
        },
        60000))
        << ::testing::PrintToString(events.Events());
    EXPECT_EQ(server.calls, 2);
    thread.abort = true;
    queue.DrainUntil([&] { return thread.state.load() == kStateConnected; }, 10000);
    thread.Terminate();
    thread.WaitFor();
}

// The program quits in the middle of a test: the device is switched off and
// the test unit's LEDs show the broken-off run before the port closes.
TEST(EngineIntegrationTest, ExitDuringATestSwitchesTheDeviceOff) {
    testing_support::BenchProcess bench({"--operator"});
    ASSERT_FALSE(bench.Path().empty());
    base::MainThreadQueue queue;
    testing_support::Recorder events;
    testing_support::FakeServer server;
    BusTuConfig config;
    config.device = bench.Path();
    TBusTuThread thread(config, nullptr, base::SystemClock(), &events, queue);
    thread.serial_numbers = server.Factory();
    thread.Start();
    ASSERT_TRUE(queue.DrainUntil([&] { return thread.state.load() >= kStateConnected; }, 10000));
    thread.RequestTest();
    ASSERT_TRUE(queue.DrainUntil([&] { return events.Saw("running 3"); }, 30000));
    const std::string during = bench.Command("state");
    ASSERT_EQ(during.rfind("ok state relay=1 ", 0), 0u) << during;
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(events.Saw("failed -1 ")) << "the run ends as broken off";
    const std::string after = bench.Command("state");
    EXPECT_EQ(after.rfind("ok state relay=0 red=1 green=0", 0), 0u) << after;
}

// A program that died during a run left the device powered and a LED lit:
// the next one switches them off as soon as it has found the test unit.
TEST(EngineIntegrationTest, ConnectingAfterACrashSwitchesTheDeviceOff) {
    testing_support::BenchProcess bench(std::vector<std::string>{});
    ASSERT_FALSE(bench.Path().empty());
    base::MainThreadQueue queue;
    {
        tulink::COM crashed;  // the dead program's last commands
        ASSERT_TRUE(crashed.Open(bench.Path())) << crashed.ErrorText();
        for (uint8_t command : {tulink::kTuRelay, tulink::kTuRedLed}) {
            const std::vector<uint8_t> on = tulink::BuildTuFrame(command, 1);
            ASSERT_TRUE(crashed.Write(on.data(), on.size()));
        }
        ASSERT_TRUE(queue.DrainUntil(
            [&] { return bench.Command("state").rfind("ok state relay=1 red=1 ", 0) == 0; }, 5000));
    }
    testing_support::Recorder events;
    BusTuConfig config;
    config.device = bench.Path();
    TBusTuThread thread(config, nullptr, base::SystemClock(), &events, queue);
    thread.Start();
    ASSERT_TRUE(queue.DrainUntil([&] { return thread.state.load() >= kStateConnected; }, 10000));
    // The connection's commands follow the handshake.
    EXPECT_TRUE(queue.DrainUntil(
        [&] { return bench.Command("state").rfind("ok state relay=0 red=0 green=0 ", 0) == 0; },
        5000))
        << bench.Command("state");
    thread.Terminate();
    thread.WaitFor();
}

// The port goes away (the adapter pulled: the bench quits and its link
// disappears) and comes back (a bench on the same link path): the worker
// shows why it cannot open the port and connects again by itself.
TEST(EngineIntegrationTest, PortRemovedAndRestoredReconnects) {
    testing_support::TempDir dir;
    const std::string link = dir.File("ttyKalvet");
    auto bench = std::make_unique<testing_support::BenchProcess>(
        std::vector<std::string>{"--link", link, "--stand", "12"});
    ASSERT_FALSE(bench->Path().empty());
    base::MainThreadQueue queue;
    testing_support::Recorder events;
    BusTuConfig config;
    config.device = link;
    TBusTuThread thread(config, nullptr, base::SystemClock(), &events, queue);
    thread.Start();
    ASSERT_TRUE(queue.DrainUntil([&] { return events.Saw("identity 12"); }, 10000));
    ASSERT_TRUE(queue.DrainUntil([&] { return thread.state.load() == kStateConnected; }, 5000));

    bench.reset();
    // The window polls the test unit's status while the Test tab is shown.
    const auto poll_until = [&](const std::function<bool()>& done, int ms) {
        return queue.DrainUntil(
            [&] {
                if (thread.state.load() == kStateConnected) {
                    thread.QueueTuCommand('S', 0, nullptr);
                }
                return done();
            },
            ms);
    };
    ASSERT_TRUE(poll_until([&] { return thread.state.load() == kStateOpenFailed; }, 10000))
        << ::testing::PrintToString(events.Events());
    EXPECT_TRUE(events.Saw("panel0 Порт " + link + ": Указанный порт отствует в системе"));
    EXPECT_FALSE(thread.Finished());

    events.Clear();
    bench = std::make_unique<testing_support::BenchProcess>(
        std::vector<std::string>{"--link", link, "--stand", "13"});
    ASSERT_FALSE(bench->Path().empty());
    ASSERT_TRUE(poll_until([&] { return events.Saw("identity 13"); },
                           static_cast<int>(TBusTuThread::kReopenWaitMs) + 10000))
        << ::testing::PrintToString(events.Events());
    EXPECT_TRUE(events.Saw("panel0 Порт: OK..."));
    const uint8_t on = 1;
    thread.QueueTuCommand('L', 1, &on);
    ASSERT_TRUE(queue.DrainUntil([&] { return events.Saw("job L ok"); }, 5000));
    EXPECT_EQ(bench->Command("state").rfind("ok state relay=1 ", 0), 0u);
    thread.Terminate();
    thread.WaitFor();
}

}  // namespace
}  // namespace engine

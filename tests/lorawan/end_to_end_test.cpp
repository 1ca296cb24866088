// The whole automatic test with the real radio path: the bench device
// transmits, kalvet-bench publishes the network server's uplink to mosquitto,
// the MQTT worker receives it and the controller hands the signal to the
// test worker. Uplinks of other devices, "lbs/" topics and other topics
// arrive all the time and must change nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "base/clock.h"
#include "base/main_thread_queue.h"
#include "config/fast_ini_file.h"
#include "config/temp_dir.h"
#include "engine/bus_tu_thread.h"
#include "engine/serial_number_request.h"
#include "lorawan/mqtt_client.h"
#include "lorawan/mqtt_controller.h"
#include "sim/uplink_publisher.h"
#include "support/bench_process.h"
#include "support/mosquitto_process.h"
#include "support/uplink_relay.h"

namespace lorawan {
namespace {

class Events : public engine::BusTuEvents {
  public:
    void OnStepPassed(engine::TBusTuThread& t) override { Add("passed " + Step(t)); }
    void OnStepFailed(engine::TBusTuThread& t) override { Add("failed " + Step(t)); }
    void OnTestPassed(engine::TBusTuThread&) override { passed = true; }
    void OnStepRunning(engine::TBusTuThread& t) override {
        if (on_running) {
            on_running(t.step_index);
        }
    }
    std::function<void(int step)> on_running;  // main thread, the worker waits
    std::vector<std::string> outcomes;
    std::atomic<bool> passed{false};
    std::atomic<bool> failed{false};

  private:
    static std::string Step(engine::TBusTuThread& t) {
        return std::to_string(t.step_index) + " " + t.step_text;
    }
    void Add(const std::string& s) {
        outcomes.push_back(s);
        if (s.rfind("failed", 0) == 0)
            failed = true;
    }
};

class Server : public engine::SerialNumberRequest {
  public:
    bool Request(const std::string&, int, uint32_t) override { return true; }
    std::string AnswerLine() const override { return "808080"; }
    std::string ErrorText() const override { return ""; }
};

// The station's account on the test broker.
void WriteStationBroker(config::TFastIniFile& ini, const std::string& port) {
    ini.WriteString("SETUP", "Server", "127.0.0.1");
    ini.WriteString("SETUP", "Port", port);
    ini.WriteString("SETUP", "Login", "station");
    ini.WriteString("SETUP", "PasswordMQTT", "station-secret");
}

TEST(EndToEndTest, UplinkThroughTheBrokerPassesTheTransmitterStep) {
    testing_support::MosquittoProcess broker(
        {{"station", "station-secret"}, {"network", "server-secret"}, {"noise", "noise-secret"}});
    ASSERT_TRUE(broker.Ok());
    const std::string port = std::to_string(broker.Port());
    testing_support::BenchProcess bench({"--operator", "--mqtt-host", "127.0.0.1", "--mqtt-port",
                                         port, "--mqtt-user", "network", "--mqtt-password",
                                         "server-secret"});
    ASSERT_FALSE(bench.Path().empty());

    testing_support::TempDir dir;
    config::TFastIniFile ini(dir.File("Kalvet.ini"));
    WriteStationBroker(ini, port);
    base::MainThreadQueue queue;

    Events events;
    engine::BusTuConfig config;
    config.device = bench.Path();
    engine::TBusTuThread thread(config, nullptr, base::SystemClock(), &events, queue);
    thread.serial_numbers = [] { return std::make_unique<Server>(); };

    MqttController controller(ini, dir.Path() + "/", nullptr, base::SystemClock(), queue);
    int handed = 0;
    int taken = 0;
    controller.SetUplinkSink([&](int32_t sn, int rssi, double snr) {
        ++handed;
        const bool took = thread.OfferUplink(sn, rssi, snr);
        taken += took ? 1 : 0;
        return took;
    });
    controller.FirstShow();
    ASSERT_TRUE(
        queue.DrainUntil([&] { return controller.ButtonImage() == kMqttImageSession; }, 10000));

    // Noise: other devices, the "lbs/" feed, a join topic, all the time.
    std::atomic<bool> stop_noise{false};
    std::thread noise([&] {
        MQTTClient client;
        client.SetServer("127.0.0.1", broker.Port());
        MQTT_MESSAGE m{};
        if (!client.Open())
            return;
        for (int k = 0; k < 1000 && !client.WaitOpen(1); ++k) {
        }
        client.Connect("noise", "noise", "noise-secret", "", 0, false, "");
        while (client.State() == kMqttConnecting && client.Poll(m)) {
        }
        for (uint32_t n = 1; !stop_noise && client.State() == kMqttSession; ++n) {
            const std::string other =
                sim::UplinkPublisher::UplinkJson(900000 + n, -40, 12.0, 1, "1");
            const std::string mine = sim::UplinkPublisher::UplinkJson(808080, -40, 12.0, 1, "1");
            client.Publish("application/1/device/x/rx", other.data(), other.size(), false);
            client.Publish("lbs/application/1/device/x/rx", mine.data(), mine.size(), false);
            client.Publish("application/1/device/x/join", mine.data(), mine.size(), false);
            client.Poll(m);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    thread.Start();
    ASSERT_TRUE(
        queue.DrainUntil([&] { return thread.state.load() >= engine::kStateConnected; }, 10000));
    thread.RequestTest();
    const bool ended = queue.DrainUntil([&] { return events.passed || events.failed; }, 120000);
    stop_noise = true;
    noise.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(events.passed) << ::testing::PrintToString(events.outcomes);
    ASSERT_EQ(events.outcomes.size(), 13u);
    EXPECT_EQ(events.outcomes[6], "passed 6 S/N: 808080 Попытка: 1");
    // The best of the two gateways the network server reports.
    EXPECT_EQ(events.outcomes[10], "passed 10 RSSI=-61,SNR=9");
    EXPECT_GT(handed, taken) << "other devices' uplinks were handed on and refused";
    EXPECT_GE(taken, 1);
    thread.Terminate();
    thread.WaitFor();
    controller.StopMqtt();
}

// The broker goes away just before the device transmits and comes back a
// few seconds later: the bench's network server reconnects first, so the
// uplink is published before the station subscribes again and is lost. The
// new session makes the test worker ask the device again; the step passes.
TEST(EndToEndTest, BrokerAwayWhenTheDeviceTransmitsStillPasses) {
    testing_support::MosquittoProcess broker(
        {{"station", "station-secret"}, {"network", "server-secret"}});
    ASSERT_TRUE(broker.Ok());
    const std::string port = std::to_string(broker.Port());
    testing_support::BenchProcess bench({"--operator", "--mqtt-host", "127.0.0.1", "--mqtt-port",
                                         port, "--mqtt-user", "network", "--mqtt-password",
                                         "server-secret"});
    ASSERT_FALSE(bench.Path().empty());
    // The device's transmissions, from the bench's "tx" lines.
    std::atomic<int> transmissions{0};
    testing_support::UplinkRelay relay(bench, [&](int32_t, int, double) { ++transmissions; });

    testing_support::TempDir dir;
    config::TFastIniFile ini(dir.File("Kalvet.ini"));
    WriteStationBroker(ini, port);
    base::MainThreadQueue queue;

    Events events;
    engine::BusTuConfig config;
    config.device = bench.Path();
    engine::TBusTuThread thread(config, nullptr, base::SystemClock(), &events, queue);
    thread.serial_numbers = [] { return std::make_unique<Server>(); };
    MqttController controller(ini, dir.Path() + "/", nullptr, base::SystemClock(), queue);
    controller.SetUplinkSink(
        [&](int32_t sn, int rssi, double snr) { return thread.OfferUplink(sn, rssi, snr); });
    controller.SetSessionSink([&] { thread.MqttSessionStarted(); });
    controller.FirstShow();
    ASSERT_TRUE(
        queue.DrainUntil([&] { return controller.ButtonImage() == kMqttImageSession; }, 10000));
    // Stopped while the worker waits in the step's first notification: the
    // device transmits into a broker that is gone.
    events.on_running = [&](int step) {
        if (step == 10) {
            broker.Stop();
        }
    };

    thread.Start();
    ASSERT_TRUE(
        queue.DrainUntil([&] { return thread.state.load() >= engine::kStateConnected; }, 10000));
    thread.RequestTest();
    ASSERT_TRUE(queue.DrainUntil([&] { return transmissions.load() >= 1; }, 60000));
    // Long enough for the station's reconnect pause to grow past the bench's.
    queue.DrainUntil([] { return false; }, 2500);
    ASSERT_TRUE(broker.Start());
    const bool ended = queue.DrainUntil([&] { return events.passed || events.failed; }, 60000);
    ASSERT_TRUE(ended) << "no verdict within 60 s of the broker's return; transmissions "
                       << transmissions.load() << ", MQTT " << controller.ButtonImage() << " "
                       << controller.StatusPanel2();
    ASSERT_TRUE(events.passed) << ::testing::PrintToString(events.outcomes);
    EXPECT_EQ(events.outcomes.at(10), "passed 10 RSSI=-61,SNR=9");
    EXPECT_GE(transmissions.load(), 2) << "asked again once the session was back";
    thread.Terminate();
    thread.WaitFor();
    controller.StopMqtt();
}

}  // namespace
}  // namespace lorawan

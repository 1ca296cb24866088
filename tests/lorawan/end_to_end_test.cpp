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

engine::BusTuConfig DeviceOn(const std::string& path) {
    engine::BusTuConfig config;
    config.device = path;
    return config;
}

// A station on a test broker: kalvet-bench as the device and the network
// server, the test worker and the MQTT controller wired as the window wires
// them (the uplink sink is the test's).
struct RadioStation {
    explicit RadioStation(std::vector<std::pair<std::string, std::string>> accounts)
        : broker(std::move(accounts)),
          port(std::to_string(broker.Port())),
          bench({"--operator", "--mqtt-host", "127.0.0.1", "--mqtt-port", port, "--mqtt-user",
                 "network", "--mqtt-password", "server-secret"}),
          ini(dir.File("Kalvet.ini")),
          thread(DeviceOn(bench.Path()), nullptr, base::SystemClock(), &events, queue),
          controller(ini, dir.Path() + "/", nullptr, base::SystemClock(), queue) {
        WriteStationBroker(ini, port);
        thread.serial_numbers = [] { return std::make_unique<Server>(); };
        controller.SetSessionSink([this] { thread.MqttSessionStarted(); });
    }
    ~RadioStation() {
        thread.Terminate();
        thread.WaitFor();
        controller.StopMqtt();
    }
    bool Ready() const { return broker.Ok() && !bench.Path().empty(); }
    // The session up, the worker started and connected to the test unit.
    bool Start() {
        controller.FirstShow();
        if (!queue.DrainUntil([&] { return controller.ButtonImage() == kMqttImageSession; },
                              10000)) {
            return false;
        }
        thread.Start();
        return queue.DrainUntil([&] { return thread.state.load() >= engine::kStateConnected; },
                                10000);
    }

    testing_support::MosquittoProcess broker;
    const std::string port;
    testing_support::BenchProcess bench;
    testing_support::TempDir dir;
    config::TFastIniFile ini;
    base::MainThreadQueue queue;
    Events events;
    engine::TBusTuThread thread;
    MqttController controller;
};

TEST(EndToEndTest, UplinkThroughTheBrokerPassesTheTransmitterStep) {
    RadioStation station(
        {{"station", "station-secret"}, {"network", "server-secret"}, {"noise", "noise-secret"}});
    ASSERT_TRUE(station.Ready());
    auto& queue = station.queue;
    auto& events = station.events;
    auto& thread = station.thread;
    auto& controller = station.controller;
    int handed = 0;
    int taken = 0;
    controller.SetUplinkSink([&](int32_t sn, int rssi, double snr) {
        ++handed;
        const bool took = thread.OfferUplink(sn, rssi, snr);
        taken += took ? 1 : 0;
        return took;
    });

    // Noise: other devices, the "lbs/" feed, a join topic, all the time.
    std::atomic<bool> stop_noise{false};
    std::thread noise([&] {
        MQTTClient client;
        client.SetServer("127.0.0.1", station.broker.Port());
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

    const bool started = station.Start();
    if (started) {
        thread.RequestTest();
    }
    const bool ended =
        started && queue.DrainUntil([&] { return events.passed || events.failed; }, 120000);
    stop_noise = true;
    noise.join();
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(events.passed) << ::testing::PrintToString(events.outcomes);
    ASSERT_EQ(events.outcomes.size(), 13u);
    EXPECT_EQ(events.outcomes[6], "passed 6 S/N: 808080 Попытка: 1");
    // The best of the two gateways the network server reports.
    EXPECT_EQ(events.outcomes[10], "passed 10 RSSI=-61,SNR=9");
    EXPECT_GT(handed, taken) << "other devices' uplinks were handed on and refused";
    EXPECT_GE(taken, 1);
}

// The broker goes away just before the device transmits and comes back a
// few seconds later: the bench's network server reconnects first, so the
// uplink is published before the station subscribes again and is lost. The
// new session makes the test worker ask the device again; the step passes.
TEST(EndToEndTest, BrokerAwayWhenTheDeviceTransmitsStillPasses) {
    RadioStation station({{"station", "station-secret"}, {"network", "server-secret"}});
    ASSERT_TRUE(station.Ready());
    auto& broker = station.broker;
    auto& queue = station.queue;
    auto& events = station.events;
    auto& thread = station.thread;
    auto& controller = station.controller;
    // The device's transmissions, from the bench's "tx" lines.
    std::atomic<int> transmissions{0};
    testing_support::UplinkRelay relay(station.bench,
                                       [&](int32_t, int, double) { ++transmissions; });
    controller.SetUplinkSink(
        [&](int32_t sn, int rssi, double snr) { return thread.OfferUplink(sn, rssi, snr); });
    // Stopped while the worker waits in the step's first notification: the
    // device transmits into a broker that is gone.
    events.on_running = [&](int step) {
        if (step == 10) {
            broker.Stop();
        }
    };

    ASSERT_TRUE(station.Start());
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
}

}  // namespace
}  // namespace lorawan

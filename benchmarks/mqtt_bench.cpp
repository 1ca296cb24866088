// Figures of the MQTT worker against a real mosquitto broker on loopback:
//  (a) a second client publishes bursts of small uplinks for other devices
//      for 10 s, then one for the device under test; uplinks per second
//      delivered to the window's handler, losses, and whether the device's
//      own uplink was seen;
//  (b) the CPU time of a connected, idle MQTT worker over 10 s.
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/main_thread_queue.h"
#include "lorawan/thread_mqtt.h"
#include "lorawan/uplink_parser.h"
#include "sim/uplink_publisher.h"
#include "support/mosquitto_process.h"

namespace {

// The device under test: one uplink for it follows the bursts, and main exits 0 only if the
// handler saw it with info.best not negative.
constexpr uint32_t kDeviceSn = 424242;

// Drives the worker from its events: on link up it asks to connect, on a session it subscribes,
// and it counts every uplink that parses.
class Counter : public lorawan::MqttEvents {
  public:
    // Holds a reference to main's pointer, so the counter can exist before the worker;
    // MqttLinkChanged skips the connect while that pointer is still null.
    explicit Counter(lorawan::TThreadMQTT*& worker) : worker_(worker) {}
    void MqttLinkChanged(bool up) override {
        if (up && worker_) {
            lorawan::MQTT_REGISTRATION_PARAMS p;
            p.client_id = "bench-station";
            p.user = "station";
            p.password = "s";
            worker_->RequestConnect(p);
        }
    }
    // Subscribes on any session change, whatever the flag; the '+' level matches every device's rx
    // topic.
    void MqttSessionChanged(bool) override {
        worker_->RequestSubscribe("application/1/device/+/rx");
        session = true;
    }
    // Burst uplinks and the device's own one are counted alike, so received is compared with sent
    // to give the losses.
    void MqttMessageReceived(const lorawan::MQTT_MESSAGE& m) override {
        lorawan::UplinkInfo info;
        if (lorawan::ParseUplink(
                m.topic, std::string_view(m.payload, static_cast<size_t>(m.length)), info)) {
            ++received;
            if (info.sn == static_cast<int32_t>(kDeviceSn) && info.best >= 0) {
                device_seen = true;
            }
        }
    }
    std::atomic<bool> session{false};
    std::atomic<long> received{0};
    std::atomic<bool> device_seen{false};

  private:
    lorawan::TThreadMQTT*& worker_;
};

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    // Uplinks a second (default 2500); the rate the network server sends at.
    const int rate = argc > 1 ? std::atoi(argv[1]) : 2500;
    testing_support::MosquittoProcess broker({{"station", "s"}, {"network", "n"}});
    if (!broker.Ok()) {
        std::fprintf(stderr, "no mosquitto\n");
        return 1;
    }
    base::MainThreadQueue queue;
    lorawan::TThreadMQTT* worker_ptr = nullptr;
    Counter counter(worker_ptr);
    lorawan::TThreadMQTT worker("127.0.0.1", broker.Port(), &counter, base::SystemClock(), queue);
    worker_ptr = &worker;
    worker.Start();
    queue.DrainUntil([&] { return counter.session.load(); }, 10000);
    // The always-false predicate only runs the queue for 300 ms.
    queue.DrainUntil([] { return false; }, 300);  // the subscription settles

    // (b) first, while nothing flows.
    const double cpu0 = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double cpu = CpuSeconds() - cpu0;
    // The window is 10 s, so cpu * 10 is the percentage of one core: 0.05 s of CPU prints 0.50 %.
    std::printf("(b) idle connected MQTT worker: %.3f s CPU in 10 s = %.2f %% of one core\n", cpu,
                cpu * 10.0);

    // (a) the bursts.
    constexpr int kSeconds = 10;
    std::atomic<long> sent{0};
    std::atomic<bool> done{false};
    std::thread network([&] {
        lorawan::MQTTClient client;
        client.SetServer("127.0.0.1", broker.Port());
        lorawan::MQTT_MESSAGE m{};
        client.Open();
        // Calls WaitOpen up to 2000 times for the socket to open before connecting.
        for (int k = 0; k < 2000 && !client.WaitOpen(1); ++k) {
        }
        client.Connect("bench-network", "network", "n", "", 0, false, "");
        // Polls until the connection leaves the connecting state or Poll reports nothing more.
        while (client.State() == lorawan::kMqttConnecting && client.Poll(m)) {
        }
        const auto start = std::chrono::steady_clock::now();
        // kSeconds * 100 ticks of 10 ms, each publishing rate / 100 uplinks: the default 2500
        // gives 25 a tick, 25,000 in all; a rate under 100 publishes none.
        for (int tick = 0; tick < kSeconds * 100; ++tick) {
            for (int k = 0; k < rate / 100; ++k) {
                // Burst serials start at 1,000,000, above kDeviceSn, so none matches the device
                // under test.
                const uint32_t sn = 1000000 + static_cast<uint32_t>(sent.load());
                const std::string json = sim::UplinkPublisher::UplinkJson(sn, -80, 5.0, 1, "1");
                const std::string topic =
                    "application/1/device/" + sim::UplinkPublisher::DevEui(sn) + "/rx";
                client.Publish(topic, json.data(), json.size(), false);
                ++sent;
            }
            client.Poll(m);
            // Each tick sleeps to a deadline fixed from start, so a slow tick does not push the
            // later ones back.
            std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * (tick + 1)));
        }
        const std::string json = sim::UplinkPublisher::UplinkJson(kDeviceSn, -61, 9.5, 1, "1");
        const std::string topic =
            "application/1/device/" + sim::UplinkPublisher::DevEui(kDeviceSn) + "/rx";
        client.Publish(topic, json.data(), json.size(), false);
        ++sent;
        client.Poll(m);
        // Leaves the last publish 200 ms before the disconnect.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client.Disconnect();
        done = true;
    });
    const auto t0 = std::chrono::steady_clock::now();
    // Up to 60 s for the network thread to finish and every sent uplink to arrive; the next drain
    // allows 2 s more for delivery alone.
    queue.DrainUntil([&] { return done.load() && counter.received.load() >= sent.load(); }, 60000);
    queue.DrainUntil([&] { return counter.received.load() >= sent.load(); }, 2000);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Joined after the timing, so the rate covers delivery and not the thread's closing sleep.
    network.join();
    std::printf(
        "(a) %ld uplinks sent, %ld delivered in %.2f s: %.0f uplinks/s, %ld lost; "
        "device's own uplink %s\n",
        sent.load(), counter.received.load(), seconds,
        static_cast<double>(counter.received.load()) / seconds,
        sent.load() - counter.received.load(), counter.device_seen ? "seen" : "NOT SEEN");
    worker.Terminate();
    worker.WaitFor();
    // The exit status depends only on the device's own uplink, not on burst losses.
    return counter.device_seen ? 0 : 1;
}

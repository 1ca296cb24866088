#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace sim {

// The network server's side of the bench: publishes the uplink JSON of a
// transmitting device to an MQTT broker, on
// "application/<ApplicationID>/device/<devEUI>/rx". Runs its own thread,
// keeps the session alive and reconnects when it breaks.
class UplinkPublisher {
  public:
    struct Options {
        std::string host = "127.0.0.1";
        uint16_t port = 1883;
        std::string user;
        std::string password;
        std::string application_id = "1";
    };

    explicit UplinkPublisher(Options options);
    ~UplinkPublisher();

    UplinkPublisher(const UplinkPublisher&) = delete;
    UplinkPublisher& operator=(const UplinkPublisher&) = delete;

    // Queues the uplink of the device with this S/N, heard by two gateways:
    // the first with rssi/snr, the second 30 dB weaker.
    void Publish(uint32_t sn, int rssi, double snr);
    bool InSession() const { return session_.load(); }
    int Published() const { return published_.load(); }

    // The devEUI of a device: a fixed prefix and the S/N in its last 8 digits.
    static std::string DevEui(uint32_t sn);
    static std::string UplinkJson(uint32_t sn, int rssi, double snr, int fcnt,
                                  const std::string& application_id);

  private:
    void Run();

    Options options_;
    std::mutex mutex_;
    std::deque<std::pair<std::string, std::string>> pending_;  // topic, payload
    std::atomic<bool> stop_{false};
    std::atomic<bool> session_{false};
    std::atomic<int> published_{0};
    int fcnt_ = 0;
    std::thread thread_;
};

}  // namespace sim

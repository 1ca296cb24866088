/*
 * Publishes simulated uplinks to an MQTT broker from a worker thread that the constructor starts.
 * Publish builds the topic and JSON and appends them to pending_ under mutex_. Run connects, sends
 * pending_ from front to back, and reconnects after any failed open, connect, publish or poll. The
 * destructor sets stop_ and joins, and Run disconnects if it is still in session.
 */
#include "sim/uplink_publisher.h"

#include <cstdio>

#include "base/clock.h"
#include "lorawan/mqtt_client.h"

namespace sim {

UplinkPublisher::UplinkPublisher(Options options) : options_(std::move(options)) {
    // Started in the body, so every member is constructed before Run reads it.
    thread_ = std::thread([this] { Run(); });
}

UplinkPublisher::~UplinkPublisher() {
    stop_ = true;
    thread_.join();
}

std::string UplinkPublisher::DevEui(uint32_t sn) {
    char buf[24];
    // The S/N fills the last 8 hex digits, zero-padded: 0x1234 ends in 00001234.
    std::snprintf(buf, sizeof buf, "70b3d500%08x", sn);
    return buf;
}

std::string UplinkPublisher::UplinkJson(uint32_t sn, int rssi, double snr, int fcnt,
                                        const std::string& application_id) {
    char buf[1024];
    std::snprintf(
        buf, sizeof buf,
        "{\"applicationID\":\"%s\",\"applicationName\":\"bus\",\"deviceName\":\"bus-%u\","
        "\"devEUI\":\"%s\",\"rxInfo\":[{\"gatewayID\":\"b827ebfffe6a1c2d\",\"time\":null,"
        "\"rssi\":%d,\"loRaSNR\":%.1f,\"location\":{\"latitude\":55.75,\"longitude\":37.61}},"
        "{\"gatewayID\":\"b827ebfffe6a1c2e\",\"time\":null,\"rssi\":%d,\"loRaSNR\":%.1f}],"
        "\"txInfo\":{\"frequency\":868100000,\"dr\":5},\"adr\":true,\"fCnt\":%d,\"fPort\":2,"
        "\"data\":\"AQID\"}",
        application_id.c_str(), sn, DevEui(sn).c_str(), rssi, snr, rssi - 30, snr - 6.0, fcnt);
    return buf;
}

void UplinkPublisher::Publish(uint32_t sn, int rssi, double snr) {
    std::lock_guard lock(mutex_);
    const std::string topic =
        "application/" + options_.application_id + "/device/" + DevEui(sn) + "/rx";
    // fcnt_ is incremented under the lock, so the first uplink carries fCnt 1 and each later one
    // the next number.
    pending_.emplace_back(topic, UplinkJson(sn, rssi, snr, ++fcnt_, options_.application_id));
}

void UplinkPublisher::Run() {
    base::Clock& clock = base::SystemClock();
    lorawan::MQTTClient client;
    client.SetServer(options_.host, options_.port);
    lorawan::MQTT_MESSAGE message{};
    while (!stop_) {
        session_ = false;
        client.Close();
        bool up = client.Open();
        // At most 2000 waits; only a timeout keeps waiting, and any other error or a stop request
        // ends the loop with up false.
        for (int k = 0; up && k < 2000 && !client.WaitOpen(1); ++k) {
            up = client.Tcp().LastError() == lorawan::kErrTimedOut && !stop_;
        }
        up = up && client.State() == lorawan::kMqttOpen &&
             client.Connect("kalvet-bench", options_.user, options_.password, "", 0, false, "");
        while (up && !stop_ && client.State() == lorawan::kMqttConnecting) {
            up = client.Poll(message);
        }
        if (!up || client.State() != lorawan::kMqttSession) {
            clock.Sleep(500);
            continue;
        }
        session_ = true;
        while (!stop_) {
            std::pair<std::string, std::string> next;
            bool have = false;
            {
                std::lock_guard lock(mutex_);
                if (!pending_.empty()) {
                    // Copied, not popped, so a failed publish leaves it queued; only Run pops, so
                    // after a success the front is still this entry.
                    next = pending_.front();
                    have = true;
                }
            }
            if (have) {
                if (!client.Publish(next.first, next.second.data(), next.second.size(), false)) {
                    break;  // kept queued for the next session
                }
                std::lock_guard lock(mutex_);
                pending_.pop_front();
                ++published_;
                continue;
            }
            // With nothing queued, polling keeps the session; a failed poll makes the outer loop
            // close and reopen.
            if (!client.Poll(message)) {
                break;
            }
            clock.Sleep(5);
        }
    }
    if (client.State() == lorawan::kMqttSession) {
        client.Disconnect();
    }
}

}  // namespace sim

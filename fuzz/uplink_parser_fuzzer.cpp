// Arbitrary uplink payloads (the first byte picks the topic): no crash, no
// read outside the payload, and an accepted uplink's best gateway always
// carries a reading within the limits, so nothing implausible reaches the
// test worker or the archive.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lorawan/uplink_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static constexpr std::string_view kTopics[] = {"application/1/device/x/rx", "lbs/a/rx",
                                                   "application/1/device/x/join", ""};
    const std::string_view topic = kTopics[data[0] % 4];
    const std::string_view payload(reinterpret_cast<const char*>(data + 1), size - 1);
    lorawan::UplinkInfo info;
    if (!lorawan::ParseUplink(topic, payload, info)) {
        return 0;
    }
    if (topic != kTopics[0] || info.count < 0 || info.count > lorawan::kMaxGateways ||
        info.best >= lorawan::kMaxGateways || info.status_text.empty()) {
        std::abort();
    }
    if (info.best >= 0) {
        const int rssi = info.rssi[info.best];
        const double snr = info.snr[info.best];
        if (rssi <= -160 || rssi > lorawan::kMaxRssi || !std::isfinite(snr) ||
            snr < lorawan::kMinSnr || snr > lorawan::kMaxSnr) {
            std::abort();
        }
    }
    return 0;
}

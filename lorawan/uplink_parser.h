#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lorawan {

inline constexpr int kMaxGateways = 20;

// Readings a gateway can report; anything outside makes an uplink unusable.
inline constexpr double kMinRssi = -200.0;  // dBm
inline constexpr double kMaxRssi = 30.0;
inline constexpr double kMinSnr = -50.0;  // dB
inline constexpr double kMaxSnr = 50.0;

// The text value of a quoted key: "key":"value" (no spaces around the colon,
// nesting not looked at); empty when the key is missing or not followed by
// a colon and a quote.
std::string JsonField(std::string_view payload, std::string_view key);

// Every value of a quoted key, in order, at most 20: after "key": an
// optional quote, then up to the next ",", quote or "}".
std::vector<std::string> JsonFieldList(std::string_view payload, std::string_view key);

// The S/N in a DevEUI: its hexadecimal digits 9 to 16. False when the DevEUI
// is shorter or those are not all hexadecimal digits.
bool SnFromDevEui(const std::string& dev_eui, int32_t& sn);

// What one uplink message says.
struct UplinkInfo {
    int32_t sn = 0;
    int count = 0;  // gateways (number of "gatewayID" values)
    int rssi[kMaxGateways] = {};
    double snr[kMaxGateways] = {};
    int best = -1;            // index of the best gateway; -1: none heard above -160 dBm
    std::string status_text;  // "Сообщение от БУС S/N: ..."
};

// Applies the uplink rules to a message; false when it is to be ignored
// ("lbs/" topics, topics not ending in "/rx", no DevEUI, no RSSI, an RSSI or
// SNR value that is not a finite number within the limits above).
bool ParseUplink(std::string_view topic, std::string_view payload, UplinkInfo& info);

}  // namespace lorawan

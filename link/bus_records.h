#pragma once

#include <cstddef>
#include <cstdint>

namespace tulink {

// Device modes.
inline constexpr uint8_t kModeSchedule = 0;
inline constexpr uint8_t kModeSensor = 1;
inline constexpr uint8_t kModeManual = 2;

// State flags.
inline constexpr uint8_t kStateJoined = 0x01;
inline constexpr uint8_t kStateAccelFitted = 0x02;
inline constexpr uint8_t kStateGpsFitted = 0x04;
inline constexpr uint8_t kStateOvervoltage = 0x08;

// Configuration flags.
inline constexpr uint8_t kConfigPhilips = 0x01;

// The state answer ("s", 20 bytes).
struct BusStateInfo {
    uint8_t type = 0;
    uint8_t version_minor = 0;
    uint8_t version_major = 0;
    uint8_t mode = 0;
    uint8_t dimm = 0;
    uint16_t u = 0;  // V
    uint16_t i = 0;  // mA
    uint16_t p = 0;  // tenths
    uint8_t light = 0;
    uint32_t clock = 0;  // seconds since 1970 UTC
    uint8_t flags = 0;

    // The device may report its accelerometer and GPS: type above 5 and
    // software above 3.0.
    bool ReportsPosition() const;

    static BusStateInfo Decode(const uint8_t* frame20);
    // A whole answer frame, checksum included.
    void Encode(uint8_t* frame20) const;
};

// The configuration record (16 bytes of "c" and "w").
struct BusConfig {
    uint32_t sn = 0;
    uint8_t flags = 0;
    uint8_t mode = 0;
    uint8_t dimm = 0;
    uint8_t level_on = 0;
    uint8_t level_off = 0;
    int8_t time_zone = 0;
    uint8_t reserved[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5A};  // as a record built from scratch

    static BusConfig Decode(const uint8_t* record16);
    void Encode(uint8_t* record16) const;
};

// The LoRa statistics answer ("x", 8 bytes).
struct BusLoraStats {
    int16_t rssi = 0;
    int8_t snr = 0;
    uint16_t packets = 0;

    static BusLoraStats Decode(const uint8_t* frame8);
    void Encode(uint8_t* frame8) const;
};

// The position and acceleration answer ("p", 19 bytes).
struct BusPosition {
    uint8_t gps_valid = 0;
    float latitude = 0;
    float longitude = 0;
    int16_t altitude = 0;
    uint8_t accel_present = 0;
    int8_t x = 0;
    int8_t y = 0;
    int8_t z = 0;
    int8_t t = 0;

    static BusPosition Decode(const uint8_t* frame19);
    void Encode(uint8_t* frame19) const;
};

// Tilt in whole degrees: arccos(-Z / 64), Z limited to -64..64, halves to even.
int TiltDegrees(int8_t z);

}  // namespace tulink

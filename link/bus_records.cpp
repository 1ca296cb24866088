/*
 * Converts the BUS device's answer frames and configuration record to and from the field structs,
 * and derives tilt from the Z acceleration. Decode reads fields at fixed byte offsets after the
 * two header bytes. Encode writes them back, and for full answer frames Close rewrites the length,
 * letter and checksum, so the result passes CheckBusAnswer. BusConfig covers only the 16-byte
 * record, with no header or checksum.
 */
#include "link/bus_records.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "link/bus_frames.h"
#include "link/wire.h"

namespace tulink {

// Floats are copied with memcpy in native byte order, which matches the wire only on a
// little-endian machine.
static_assert(std::endian::native == std::endian::little, "wire values are little-endian");

namespace {

float F32(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
void PutF32(uint8_t* p, float f) {
    std::memcpy(p, &f, 4);
}

// Must run after the data bytes are in place, because the checksum covers bytes 0..length-2,
// length and letter included.
void Close(uint8_t* frame, size_t length, uint8_t letter) {
    frame[0] = static_cast<uint8_t>(length);
    frame[1] = letter;
    frame[length - 1] = BusChecksum(frame, length - 1);
}

}  // namespace

bool BusStateInfo::ReportsPosition() const {
    // Example: type 6 with software 3.0 gives false, while 3.1 or 4.0 gives true. Type 5 gives
    // false whatever the version.
    return type > 5 && (version_major > 3 || (version_major == 3 && version_minor != 0));
}

BusStateInfo BusStateInfo::Decode(const uint8_t* f) {
    BusStateInfo s;
    s.type = f[2];
    s.version_minor = f[3];
    s.version_major = f[4];
    s.mode = f[5];
    s.dimm = f[6];
    s.u = GetU16(f + 7);
    s.i = GetU16(f + 9);
    s.p = GetU16(f + 11);
    s.light = f[13];
    s.clock = GetU32(f + 14);
    s.flags = f[18];
    return s;
}

void BusStateInfo::Encode(uint8_t* f) const {
    f[2] = type;
    f[3] = version_minor;
    f[4] = version_major;
    f[5] = mode;
    f[6] = dimm;
    PutU16(f + 7, u);
    PutU16(f + 9, i);
    PutU16(f + 11, p);
    f[13] = light;
    PutU32(f + 14, clock);
    f[18] = flags;
    Close(f, 20, kBusState);
}

BusConfig BusConfig::Decode(const uint8_t* r) {
    BusConfig c;
    c.sn = GetU32(r);
    c.flags = r[4];
    c.mode = r[5];
    c.dimm = r[6];
    c.level_on = r[7];
    c.level_off = r[8];
    // The byte is read as signed, so 0xFE becomes -2.
    c.time_zone = static_cast<int8_t>(r[9]);
    // The six reserved bytes are kept as read, and Encode writes them back unchanged.
    std::memcpy(c.reserved, r + 10, 6);
    return c;
}

void BusConfig::Encode(uint8_t* r) const {
    PutU32(r, sn);
    r[4] = flags;
    r[5] = mode;
    r[6] = dimm;
    r[7] = level_on;
    r[8] = level_off;
    r[9] = static_cast<uint8_t>(time_zone);
    std::memcpy(r + 10, reserved, 6);
}

BusLoraStats BusLoraStats::Decode(const uint8_t* f) {
    BusLoraStats s;
    s.rssi = static_cast<int16_t>(GetU16(f + 2));
    s.snr = static_cast<int8_t>(f[4]);
    s.packets = GetU16(f + 5);
    return s;
}

void BusLoraStats::Encode(uint8_t* f) const {
    PutU16(f + 2, static_cast<uint16_t>(rssi));
    f[4] = static_cast<uint8_t>(snr);
    PutU16(f + 5, packets);
    Close(f, 8, kBusLoraStats);
}

BusPosition BusPosition::Decode(const uint8_t* f) {
    BusPosition p;
    p.gps_valid = f[2];
    // Latitude and longitude are 4-byte floats at the unaligned offsets 3 and 7, hence the byte
    // copies.
    p.latitude = F32(f + 3);
    p.longitude = F32(f + 7);
    p.altitude = static_cast<int16_t>(GetU16(f + 11));
    p.accel_present = f[13];
    p.x = static_cast<int8_t>(f[14]);
    p.y = static_cast<int8_t>(f[15]);
    p.z = static_cast<int8_t>(f[16]);
    p.t = static_cast<int8_t>(f[17]);
    return p;
}

void BusPosition::Encode(uint8_t* f) const {
    f[2] = gps_valid;
    PutF32(f + 3, latitude);
    PutF32(f + 7, longitude);
    PutU16(f + 11, static_cast<uint16_t>(altitude));
    f[13] = accel_present;
    f[14] = static_cast<uint8_t>(x);
    f[15] = static_cast<uint8_t>(y);
    f[16] = static_cast<uint8_t>(z);
    f[17] = static_cast<uint8_t>(t);
    Close(f, 19, kBusPosition);
}

int TiltDegrees(int8_t z) {
    // Z is clamped so the acos argument stays within -1..1. Examples: Z 0 gives 90, 64 gives 180,
    // 32 gives 120, and -64 or anything lower gives 0.
    int limited = z < -64 ? -64 : (z > 64 ? 64 : z);
    const double degrees = std::acos(-limited / 64.0) * 180.0 / M_PI;
    return static_cast<int>(std::nearbyint(degrees));  // default rounding: halves to even
}

}  // namespace tulink

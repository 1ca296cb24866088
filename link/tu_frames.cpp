/*
 * Builds test-unit frames of a length byte, a command, an optional payload and a final byte that
 * makes the 8-bit sum of the whole frame zero. FrameWithoutChecksum lays out the bytes,
 * BuildTuFrame appends the checksum over them, and TuStatusInfo reads or writes the fixed 12-byte
 * status answer at the same offsets.
 */
#include "link/tu_frames.h"

#include "link/wire.h"

namespace tulink {

uint8_t Sum8(const uint8_t* bytes, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    return sum;
}

uint8_t TuChecksum(const uint8_t* bytes, size_t count) {
    // Negating the modulo-256 sum gives the byte that brings the total back to 0: bytes summing to
    // 0x53 give 0xAD, and 0x53 + 0xAD = 0x100, which is 0 in 8 bits.
    return static_cast<uint8_t>(0u - Sum8(bytes, count));
}

std::vector<uint8_t> FrameWithoutChecksum(uint8_t command, const uint8_t* payload, size_t count) {
    std::vector<uint8_t> frame;
    frame.reserve(count + 3);
    // The length counts the length byte, the command and the checksum besides the payload, so a
    // one-byte payload gives 4; counts above 252 wrap in the cast.
    frame.push_back(static_cast<uint8_t>(count + 3));
    frame.push_back(command);
    // The guard lets BuildTuFrame(command) pass a null payload with a count of 0.
    if (count > 0) {
        frame.insert(frame.end(), payload, payload + count);
    }
    return frame;
}

std::vector<uint8_t> BuildTuFrame(uint8_t command, const uint8_t* payload, size_t count) {
    std::vector<uint8_t> frame = FrameWithoutChecksum(command, payload, count);
    frame.push_back(TuChecksum(frame.data(), frame.size()));
    return frame;
}

std::vector<uint8_t> BuildTuFrame(uint8_t command, uint8_t value) {
    return BuildTuFrame(command, &value, 1);
}

TuStatusInfo TuStatusInfo::Decode(const uint8_t* r) {
    TuStatusInfo s;
    // Only the four 16-bit values at offsets 2, 4, 6 and 8 and the flag byte at 10 are read; the
    // length, command and checksum bytes are not checked.
    s.u220 = GetU16(r + 2);
    s.u10 = GetU16(r + 4);
    s.dayl = GetU16(r + 6);
    s.u3 = GetU16(r + 8);
    s.flags = r[10];
    return s;
}

void TuStatusInfo::Encode(uint8_t* r) const {
    r[0] = kTuStatusLength;
    r[1] = kTuStatus;
    PutU16(r + 2, u220);
    PutU16(r + 4, u10);
    PutU16(r + 6, dayl);
    PutU16(r + 8, u3);
    r[10] = flags;
    // The checksum covers bytes 0 to 10, so it is written after all of them.
    r[11] = TuChecksum(r, 11);
}

}  // namespace tulink

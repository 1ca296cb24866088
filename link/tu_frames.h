#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tulink {

// Test-unit commands.
inline constexpr uint8_t kTuIdentify = 0xAA;
inline constexpr uint8_t kTuStatus = 'S';
inline constexpr uint8_t kTuRedLed = 'R';
inline constexpr uint8_t kTuGreenLed = 'G';
inline constexpr uint8_t kTuRelay = 'L';
inline constexpr uint8_t kTuDaliSend = 'D';
inline constexpr uint8_t kTuDaliFetch = 'A';

inline constexpr size_t kTuStatusLength = 12;
inline constexpr size_t kTuIdentifyLength = 6;
inline constexpr size_t kAnswerBufferSize = 125;
inline constexpr size_t kDaliMin = 3;
inline constexpr size_t kDaliMax = 125;

// Status flags.
inline constexpr uint8_t kTuButton = 0x01;
inline constexpr uint8_t kTuRelayOn = 0x02;
inline constexpr uint8_t kTuAnswerWaiting = 0x04;

// The byte that makes the 8-bit sum of a test-unit frame 0.
uint8_t TuChecksum(const uint8_t* bytes, size_t count);

// 8-bit sum of the bytes.
uint8_t Sum8(const uint8_t* bytes, size_t count);

// [L, command, payload...] with L counting the checksum still to come.
std::vector<uint8_t> FrameWithoutChecksum(uint8_t command, const uint8_t* payload, size_t count);

// [L, command, payload..., checksum] with L counting every byte.
std::vector<uint8_t> BuildTuFrame(uint8_t command, const uint8_t* payload, size_t count);
inline std::vector<uint8_t> BuildTuFrame(uint8_t command) {
    return BuildTuFrame(command, nullptr, 0);
}
std::vector<uint8_t> BuildTuFrame(uint8_t command, uint8_t value);

// The test unit's status answer.
struct TuStatusInfo {
    uint16_t u220 = 0;  // V
    uint16_t u10 = 0;   // measuring units
    uint16_t dayl = 0;
    uint16_t u3 = 0;  // mV
    uint8_t flags = 0;

    static TuStatusInfo Decode(const uint8_t* record12);
    // Fills a whole 12-byte answer frame, checksum included.
    void Encode(uint8_t* record12) const;
};

// Stand number and software version of the test unit.
struct TuIdentity {
    uint8_t stand = 0;
    uint8_t minor = 0;
    uint8_t major = 0;
};

}  // namespace tulink

/*
 * Builds BUS-device request frames and checks answer frames. Every frame is a length byte, the
 * command letter, the data bytes and a final 8-bit sum of everything before it. BusAnswerLength
 * gives the size each letter's answer must have. CheckBusAnswer tests that size along with the
 * letter and the sum, and EchoedDay reads the day that day commands repeat back.
 */
#include "link/bus_frames.h"

#include "link/tu_frames.h"
#include "link/wire.h"

namespace tulink {

size_t BusAnswerLength(uint8_t letter) {
    // Lengths count the length, letter and checksum bytes. 19 for "c" is 2 + 16 record bytes + 1,
    // 125 for "d" is 2 + 2 day bytes + 120 + 1, and 3 is a bare acknowledgement.
    switch (letter) {
        case kBusState:
            return 20;
        case kBusConfig:
            return 19;
        case kBusLoraStats:
            return 8;
        case kBusReadDay:
            return 20;
        case kBusWriteDay:
            return 5;
        case kBusReadDays8:
            return 125;
        case kBusWriteDays8:
            return 5;
        case kBusChecksum:
            return 7;
        case kBusPosition:
            return 19;
        case kBusWriteConfig:
        case kBusSetMode:
        case kBusRestart:
        case kBusSendMessage:
        case kBusFinish:
            return 3;
        default:
            return 0;
    }
}

uint8_t BusChecksum(const uint8_t* bytes, size_t count) {
    return Sum8(bytes, count);
}

std::vector<uint8_t> BuildBusFrame(uint8_t letter, const uint8_t* data, size_t count) {
    std::vector<uint8_t> frame = FrameWithoutChecksum(letter, data, count);
    // The sum covers the whole frame built so far, length and letter included, and is appended as
    // the last byte.
    frame.push_back(BusChecksum(frame.data(), frame.size()));
    return frame;
}

std::vector<uint8_t> BusRequest(uint8_t letter) {
    return BuildBusFrame(letter, nullptr, 0);
}

std::vector<uint8_t> BusRestartRequest() {
    const uint8_t data = kBusRestart;  // the data byte repeats the letter
    return BuildBusFrame(kBusRestart, &data, 1);
}

std::vector<uint8_t> BusFinishRequest() {
    const uint8_t data = kBusFinish;
    return BuildBusFrame(kBusFinish, &data, 1);
}

std::vector<uint8_t> BusSetModeRequest(uint8_t mode, uint8_t dimm) {
    const uint8_t data[2] = {mode, dimm};
    return BuildBusFrame(kBusSetMode, data, 2);
}

std::vector<uint8_t> BusWriteConfigRequest(const uint8_t* config16) {
    return BuildBusFrame(kBusWriteConfig, config16, kConfigSize);
}

// Used for "r" and "d". The day goes in through PutU16, the same layout EchoedDay reads back with
// GetU16.
std::vector<uint8_t> BusDayRequest(uint8_t letter, uint16_t day) {
    uint8_t data[2];
    PutU16(data, day);
    return BuildBusFrame(letter, data, 2);
}

// The data is the day followed by the 15-byte record, 17 bytes in all, so record15 must point at
// kDayRecordSize readable bytes.
std::vector<uint8_t> BusWriteDayRequest(uint16_t day, const uint8_t* record15) {
    uint8_t data[2 + kDayRecordSize];
    PutU16(data, day);
    for (size_t i = 0; i < kDayRecordSize; ++i) {
        data[2 + i] = record15[i];
    }
    return BuildBusFrame(kBusWriteDay, data, sizeof data);
}

// Same layout for eight days, 122 data bytes, so records120 must point at kGroupSize readable
// bytes.
std::vector<uint8_t> BusWriteDays8Request(uint16_t day, const uint8_t* records120) {
    uint8_t data[2 + kGroupSize];
    PutU16(data, day);
    for (size_t i = 0; i < kGroupSize; ++i) {
        data[2 + i] = records120[i];
    }
    return BuildBusFrame(kBusWriteDays8, data, sizeof data);
}

bool CheckBusAnswer(const uint8_t* frame, size_t size, size_t expected_length, uint8_t letter) {
    // An unknown letter gives length 0 and is refused here, as is a buffer shorter than the
    // expected length. Bytes past that length are ignored. Example: for "u", frame[0] must be 7,
    // frame[1] must be 'u', and frame[6] must be the sum of bytes 0..5.
    if (frame == nullptr || expected_length < 3 || expected_length > size) {
        return false;
    }
    return frame[0] == expected_length && frame[1] == letter &&
           BusChecksum(frame, expected_length - 1) == frame[expected_length - 1];
}

uint16_t EchoedDay(const uint8_t* frame) {
    // frame must hold at least four bytes.
    return GetU16(frame + 2);
}

}  // namespace tulink

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tulink {

// BUS-device command letters.
inline constexpr uint8_t kBusState = 's';
inline constexpr uint8_t kBusConfig = 'c';
inline constexpr uint8_t kBusWriteConfig = 'w';
inline constexpr uint8_t kBusSetMode = 'm';
inline constexpr uint8_t kBusLoraStats = 'x';
inline constexpr uint8_t kBusRestart = 'e';
inline constexpr uint8_t kBusSendMessage = 'n';
inline constexpr uint8_t kBusReadDay = 'r';
inline constexpr uint8_t kBusWriteDay = 'z';
inline constexpr uint8_t kBusReadDays8 = 'd';
inline constexpr uint8_t kBusWriteDays8 = 'y';
inline constexpr uint8_t kBusFinish = 'f';
inline constexpr uint8_t kBusChecksum = 'u';
inline constexpr uint8_t kBusPosition = 'p';

inline constexpr size_t kDays = 366;
inline constexpr size_t kDayRecordSize = 15;
inline constexpr size_t kConfigSize = 16;
inline constexpr size_t kGroupDays = 8;
inline constexpr size_t kGroupSize = kGroupDays * kDayRecordSize;  // 120
inline constexpr uint16_t kLastGroupStart = 358;

// The answer length L the device gives to a command letter; 0 for an
// unknown letter.
size_t BusAnswerLength(uint8_t letter);

// Plain 8-bit sum of the bytes (the BUS-device frame checksum).
uint8_t BusChecksum(const uint8_t* bytes, size_t count);

// [L, letter, data..., plain sum].
std::vector<uint8_t> BuildBusFrame(uint8_t letter, const uint8_t* data, size_t count);

// Request frames of every command.
std::vector<uint8_t> BusRequest(uint8_t letter);  // s c x n u p
std::vector<uint8_t> BusRestartRequest();         // 04 65 65 CE
std::vector<uint8_t> BusFinishRequest();          // 04 66 66 D0
std::vector<uint8_t> BusSetModeRequest(uint8_t mode, uint8_t dimm);
std::vector<uint8_t> BusWriteConfigRequest(const uint8_t* config16);
std::vector<uint8_t> BusDayRequest(uint8_t letter, uint16_t day);  // r d
std::vector<uint8_t> BusWriteDayRequest(uint16_t day, const uint8_t* record15);
std::vector<uint8_t> BusWriteDays8Request(uint16_t day, const uint8_t* records120);

// The answer frame check: length byte, command letter, plain sum.
bool CheckBusAnswer(const uint8_t* frame, size_t size, size_t expected_length, uint8_t letter);

// The day number echoed at bytes 2-3 of a "r", "z", "d" or "y" answer.
uint16_t EchoedDay(const uint8_t* frame);

}  // namespace tulink

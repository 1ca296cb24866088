#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tab_logic {

// What a decoded device answer shows on the Manual tab: per control (by its
// object name) a text, a selected index, a visibility or an enabling.
struct Shown {
    enum Kind { kText, kSelect, kVisible, kEnable };
    std::string control;
    Kind kind = kText;
    std::string text;  // kText
    int value = 0;     // kSelect: index; kVisible, kEnable: 0 or 1

    bool operator==(const Shown&) const = default;
};
using ShownList = std::vector<Shown>;

// The device's answer frame in the worker's answer buffer after a DALI read:
// its bytes when 3 <= L <= 20 and the plain sum checks; empty otherwise.
std::vector<uint8_t> AcceptedAnswer(const uint8_t* buffer, size_t size);

// The status line of a finished test-unit job: "OK: R", "Ошибка: D", and for
// a DALI read with an accepted answer "OK: d :" + each byte as "%02X ".
std::string JobStatusLine(bool ok, char letter, const uint8_t* buffer, size_t size);

// The controls an accepted answer fills, decoded by the pending answer kind:
// nothing when the answer's letter is not that kind, its length is not the
// kind's answer length, or the kind is none of c, s, x, p, r.
ShownList DecodeAnswer(uint8_t pending_kind, const std::vector<uint8_t>& frame);

// The accelerometer and GPS labels back to their bare captions.
ShownList ClearAccelGps();

// The device clock (seconds since 1970 UTC, unsigned 32 bits) as
// "dd.mm.yyyy  hh:mm:ss", without a time-zone shift; counts of 2^31 and more
// are later dates (up to 07.02.2106), not dates before 1970.
std::string DeviceTimeText(uint32_t seconds);

// One decimal / four decimals with the process locale's decimal separator.
std::string OneDecimal(double value);
std::string FourDecimals(double value);

}  // namespace tab_logic

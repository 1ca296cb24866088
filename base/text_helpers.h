#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// Decimal text to integer as the C library's atol does it: leading white
// space, an optional sign, decimal digits up to the first other character;
// no digits gives 0. There is no range check: the value wraps at 32 bits.
int32_t TextToInt(std::string_view text);

// Decimal text to floating point. At most the first 127 characters count.
// A decimal comma is accepted: the first "," becomes "." unless a "." comes
// before it. Then white space, sign, digits, fraction and exponent are read
// up to the first unfit character, independent of the process locale; no
// number gives 0.
double TextToFloat(std::string_view text);

// Replaces the first "." with "," among all characters but the last.
void PointToComma(std::string& text);

// True for 0-9, a-f, A-F.
bool IsHexDigit(char c);

// 0-9 -> 0..9, a-f and A-F -> 10..15; any other character is returned
// unchanged as its own code.
int HexDigitValue(char c);

// Hexadecimal digits from the start up to the first other character; no
// overflow check (the value wraps at 32 bits). Empty or non-hex start gives 0.
int32_t HexToInt(std::string_view text);

// Bytes as upper-case hexadecimal text, two digits per byte, no separators.
std::string BytesToHex(const uint8_t* bytes, size_t count);

}  // namespace base

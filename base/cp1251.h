#pragma once

#include <string>
#include <string_view>

namespace base {

// The Windows-1251 code page: every text is UTF-8 in memory and CP1251 on disk.
//
// The byte 0x98 has no character in the code page; it maps to U+0098 and back,
// so every byte value survives a round trip through UTF-8.

// CP1251 bytes to UTF-8. Every byte has a character, so this never fails.
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 to CP1251 bytes. A character outside the code page, and every byte of
// an invalid UTF-8 sequence, becomes "?".
std::string Utf8ToCp1251(std::string_view text);

}  // namespace base

/*
 * Converts between text and numbers without using the process locale. Integer and hexadecimal
 * parsing use wrapping 32-bit unsigned arithmetic, and decimal parsing accepts a comma by
 * rewriting it before std::from_chars. The reverse helpers turn a point into a comma and bytes
 * into hex.
 */
#include "base/text_helpers.h"

#include <charconv>
#include <cmath>

namespace base {
namespace {

// The C library's isspace in the "C" locale, without depending on the locale.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

int32_t TextToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;  // unsigned arithmetic wraps without undefined behaviour
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    if (negative) {
        // Negation in unsigned arithmetic: "-5" gives 0 - 5 = 4294967291, which casts back to -5,
        // and "-2147483648" keeps its bit pattern and ends as INT32_MIN.
        value = 0u - value;
    }
    return static_cast<int32_t>(value);
}

double TextToFloat(std::string_view text) {
    // A copy, because the comma is rewritten in place: "3,5" becomes "3.5", while "1.2,3" is left
    // alone since the point comes first.
    std::string buf(text.substr(0, 127));
    for (char& c : buf) {
        if (c == '.') {
            break;
        }
        if (c == ',') {
            c = '.';
            break;
        }
    }
    size_t i = 0;
    while (i < buf.size() && IsSpace(buf[i])) {
        ++i;
    }
    bool negative = false;
    if (i < buf.size() && (buf[i] == '+' || buf[i] == '-')) {
        negative = buf[i] == '-';
        ++i;
    }
    // from_chars takes no sign of its own here and never reads the locale.
    if (i < buf.size() && (buf[i] == '+' || buf[i] == '-')) {
        // A second sign, as in "--1" or "+-1", gives 0.
        return 0.0;
    }
    const char* first = buf.data() + i;
    const char* last = buf.data() + buf.size();
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: let the wider type decide which.
        long double wide = 0.0L;
        // from_chars reports overflow and underflow alike. Where long double is wider, "1e400"
        // casts to infinity and "1e-400" to 0; if it is out of range there too, the result is 0.
        auto r = std::from_chars(first, last, wide);
        value = r.ec == std::errc() ? static_cast<double>(wide) : 0.0;
    } else if (ec != std::errc()) {
        return 0.0;
    }
    (void)ptr;
    return negative ? -value : value;
}

void PointToComma(std::string& text) {
    if (text.size() < 2) {
        return;
    }
    const size_t pos = text.find('.');
    // For example "5.0" becomes "5,0", but "5." stays as it is.
    if (pos != std::string::npos && pos + 1 < text.size()) {
        text[pos] = ',';
    }
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return static_cast<unsigned char>(c);
}

int32_t HexToInt(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        if (!IsHexDigit(c)) {
            break;
        }
        value = value * 16u + static_cast<uint32_t>(HexDigitValue(c));
    }
    return static_cast<int32_t>(value);
}

std::string BytesToHex(const uint8_t* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    if (bytes == nullptr) {
        return out;
    }
    out.resize(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // High nibble first, so the byte 0x3C gives "3C".
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace base

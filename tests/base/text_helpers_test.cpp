/*
 * Checks the text-to-number and hex helpers against tables of inputs and results, including the
 * process locale's effect on reading a decimal point or comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "base/text_helpers.h"

namespace base {
namespace {

TEST(TextHelpersTest, TextToIntIsAtolWithWrap) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Skips leading whitespace, takes one sign, then digits up to the first non-digit; no digit
    // gives 0. The value wraps modulo 2^32, so 2147483648 gives INT32_MIN and 4294967297 gives 1;
    // "0x1F" stops at the x.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"123", 123},
        {"  \t42xyz", 42},
        {" 3", 3},
        {"+7", 7},
        {"-100", -100},
        {"- 5", 0},
        {"+-5", 0},
        {"12 34", 12},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},  // wraps, no range check
        {"4294967296", 0},
        {"4294967297", 1},
        {"-2147483648", INT32_MIN},
        {"0x1F", 0},
        {"\n\v\f\r9", 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(TextHelpersTest, TextToFloatTakesCommaOrPoint) {
    struct Case {
        std::string text;
        double value;
    };
    // Only the first comma serves as the decimal point, and only with no point before it; whatever
    // follows ends the number. An out-of-range exponent gives plus or minus HUGE_VAL.
    const Case cases[] = {
        {"-3,25", -3.25},
        {"1.5,7", 1.5},  // a point before the comma: the comma stops the number
        {"2,5.1", 2.5},  // the first comma becomes the point, the rest stops it
        {"  +9.5dB", 9.5},
        {"-7.9", -7.9},
        {"1e3", 1000.0},
        {"1,5e-2", 0.015},
        {"abc", 0.0},
        {"", 0.0},
        {"-", 0.0},
        {"--1", 0.0},
        {".5", 0.5},
        {std::string(127, '1').substr(0, 120) + std::string(7, ' ') + "9", 1.1111111111111111e119},
        {std::string(130, '0') + "7", 0.0},  // the 7 lies past the 127th character
        {"1e400", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
    };
    // 120 ones read as 1.11e119, the spaces after them ending the number; behind 130 zeros the 7
    // lies past the characters read, so that text gives 0.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(TextToFloat(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(TextHelpersTest, TextToFloatIgnoresTheProcessLocale) {
    // A window toolkit sets the locale from the environment; a comma locale
    // must not change how "9.5" reads.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by the next call, so it is copied first.
    const std::string saved = old != nullptr ? old : "C";
    if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no comma locale installed";
    }
    EXPECT_DOUBLE_EQ(TextToFloat("9.5"), 9.5);
    EXPECT_DOUBLE_EQ(TextToFloat("9,5"), 9.5);
    // Puts the locale back so later tests read numbers as before.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TextHelpersTest, PointToComma) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Only the first point becomes a comma, and only when a character follows it: "12." and "."
    // stay.
    const Case cases[] = {
        {"1.5", "1,5"}, {"1.2.3", "1,2.3"}, {"12.", "12."}, {".", "."},
        {"", ""},       {"abc", "abc"},     {".5", ",5"},   {"a.b.", "a,b."},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        PointToComma(s);
        EXPECT_EQ(s, c.out) << '"' << c.in << '"';
    }
}

TEST(TextHelpersTest, HexDigits) {
    const std::string digits = "0123456789abcdefABCDEF";
    // Every char value is checked; a non-hex character comes back as its own code, so the value
    // means a digit only where IsHexDigit holds.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const bool hex = digits.find(ch) != std::string::npos && c != 0;
        EXPECT_EQ(IsHexDigit(ch), hex) << c;
        if (!hex) {
            EXPECT_EQ(HexDigitValue(ch), c) << c;  // returned as its own code
        }
    }
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
}

TEST(TextHelpersTest, HexToInt) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Reads hex digits up to the first other character, skipping no whitespace; the value wraps at
    // 32 bits, so FFFFFFFF gives -1 and the ninth digit of 100000001 pushes the leading 1 out.
    const Case cases[] = {
        {"1FF", 511}, {"1ff", 511},  {"G1", 0},        {"", 0},
        {"a5", 165},  {"A5z9", 165}, {"FFFFFFFF", -1}, {"100000001", 1},  // wraps
        {" 1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexToInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(TextHelpersTest, BytesToHex) {
    const uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x5C, 0xC0};
    EXPECT_EQ(BytesToHex(bytes, sizeof bytes), "000AFF5CC0");
    EXPECT_EQ(BytesToHex(bytes, 0), "");
    // A null pointer gives an empty string whatever the length.
    EXPECT_EQ(BytesToHex(nullptr, 3), "");
}

}  // namespace
}  // namespace base

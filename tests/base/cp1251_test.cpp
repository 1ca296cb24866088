/*
 * Checks the CP1251 and UTF-8 converters: every byte survives the round trip, each defined byte
 * converts as the system's iconv does, Cyrillic text maps both ways, and unmappable or ill-formed
 * UTF-8 becomes question marks.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "base/cp1251.h"

namespace base {
namespace {

std::string AllBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) {
        s += static_cast<char>(b);
    }
    return s;
}

// The system's own converter, as an independent reference.
std::string IconvToUtf8(const std::string& in) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Four output bytes per input byte is more than one CP1251 character ever needs in UTF-8, so
    // one iconv call has room for all of it.
    std::string out(in.size() * 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = out.data();
    size_t dst_left = out.size();
    const size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    EXPECT_NE(rc, static_cast<size_t>(-1));
    // dst_left is the unused tail, so this keeps only what iconv wrote.
    out.resize(out.size() - dst_left);
    return out;
}

TEST(Cp1251Test, EveryByteSurvivesTheRoundTrip) {
    const std::string bytes = AllBytes();
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(bytes)), bytes);
}

TEST(Cp1251Test, EveryDefinedByteMatchesTheSystemConverter) {
    for (int b = 0; b < 256; ++b) {
        // iconv has no mapping for this byte; the converter gives it U+0098 (bytes C2 98), which
        // keeps the round trip above whole.
        if (b == 0x98) {
            continue;  // no character in the code page
        }
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Cp1251ToUtf8(byte), IconvToUtf8(byte)) << "byte " << b;
    }
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xC2\x98");
}

TEST(Cp1251Test, CyrillicTextBothWays) {
    const std::string utf8 = "Ёлка №5 «ёж» Ґ€";
    const std::string cp =
        "\xA8\xEB\xEA\xE0 \xB9"
        "5 \xAB\xB8\xE6\xBB \xA5\x88";
    EXPECT_EQ(Utf8ToCp1251(utf8), cp);
    EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
    EXPECT_EQ(
        Utf8ToCp1251("ТЕСТИРОВАНИЕ ПРЕРВАНО !"),
        "\xD2\xC5\xD1\xD2\xC8\xD0\xCE\xC2\xC0\xCD\xC8\xC5 \xCF\xD0\xC5\xD0\xC2\xC0\xCD\xCE !");
}

TEST(Cp1251Test, UnmappableAndInvalidInputBecomesQuestionMarks) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp;
    };
    // A well-formed character without a place gives one question mark; an ill-formed sequence
    // gives one per byte it rejects, so the overlong form gives two and the surrogate three, while
    // a bad continuation keeps the ASCII byte that broke it.
    const Case cases[] = {
        {"CJK",
         "a\xE4\xB8\xAD"
         "b",
         "a?b"},
        {"emoji (4 bytes)", "\xF0\x9F\x98\x80", "?"},
        {"Latin-1 letter without a place", "\xC3\xA9", "?"},
        {"lone continuation byte",
         "\x80"
         "x",
         "?x"},
        {"truncated sequence", "\xD0", "?"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"bad continuation", "\xD0\x41", "?A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp) << c.name;
    }
}

}  // namespace
}  // namespace base

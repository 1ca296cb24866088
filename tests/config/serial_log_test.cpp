/*
 * Exercises SERIAL_LOG, a log of time-stamped lines for text and for single bytes. The tests cover
 * the stamp format, the one-line-per-byte layout of sent and received data, appending after
 * existing content, switching the log with Open, paths that cannot be opened, and rotation under
 * the static size limit. Every log gets FixedTime through SetTimeSource before it writes, so every
 * line starts with the same known stamp.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "config/serial_log.h"
#include "temp_dir.h"

namespace config {
namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Only the time of day is set, and that is all the stamp shows.
base::LocalTime FixedTime() {
    base::LocalTime t;
    t.hour = 14;
    t.minute = 3;
    t.second = 9;
    t.millisecond = 7;
    return t;
}

// FixedTime's stamp: milliseconds padded to four digits (7 gives 0007), then a colon and two
// spaces, 16 bytes in all.
constexpr const char* kStamp = "14:03:09:0007:  ";

TEST(SerialLogTest, TimeStamp) {
    EXPECT_EQ(SERIAL_LOG::Stamp(FixedTime()), kStamp);
    base::LocalTime t;
    t.hour = 9;
    t.minute = 5;
    t.second = 7;
    t.millisecond = 42;
    // Single-digit hours, minutes and seconds get a leading zero.
    EXPECT_EQ(SERIAL_LOG::Stamp(t), "09:05:07:0042:  ");
    t.hour = 23;
    t.minute = 59;
    t.second = 59;
    t.millisecond = 999;
    // Even 999 ms keeps the four-digit width, as 0999.
    EXPECT_EQ(SERIAL_LOG::Stamp(t), "23:59:59:0999:  ");
}

TEST(SerialLogTest, LineFormats) {
    struct Case {
        const char* name;
        bool show;
        bool sent;
        uint8_t byte;
        std::string line;
    };
    // A sent byte puts its hex value first and ends with '>' and two spaces. A received byte is
    // indented past that column and starts with '<'. With show_characters, a CR shows as a space
    // while 0x30 and 0xC0 are written as the byte itself. Without it, sent lines keep the blank
    // column and received lines stop right after the hex.
    const Case cases[] = {
        {"sent with character", true, true, 0x41, " 41 A >  "},
        {"sent CR with character", true, true, 0x0D, " 0D   >  "},
        {"sent C0 with character", true, true, 0xC0, " C0 \xC0 >  "},
        {"sent without character", false, true, 0xC0, " C0   >  "},
        {"received with character", true, false, 0x30, "      <  30 0"},
        {"received CR with character", true, false, 0x0D, "      <  0D  "},
        {"received C0 with character", true, false, 0xC0, "      <  C0 \xC0"},
        {"received without character", false, false, 0x0D, "      <  0D"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // Every case reuses one path, and it is removed first because the log appends to whatever
        // is already there.
        const std::string path = dir.File("MQTT.log");
        std::remove(path.c_str());
        SERIAL_LOG log(path);
        log.SetTimeSource(FixedTime);
        log.show_characters = c.show;
        log.Open(true);
        ASSERT_TRUE(log.Enabled()) << c.name;
        if (c.sent) {
            log.WriteSent(&c.byte, 1);
        } else {
            log.WriteReceived(&c.byte, 1);
        }
        // Each byte makes exactly one line: the stamp, the layout, then CRLF.
        EXPECT_EQ(ReadBytes(path), kStamp + c.line + "\r\n") << c.name;
    }
}

TEST(SerialLogTest, TextAndByteRunsAppendAfterOldContent) {
    TempDir dir;
    const std::string path = dir.File("bus.log");
    WriteBytes(path, "old\r\n");
    SERIAL_LOG log(path);
    log.SetTimeSource(FixedTime);
    // Text written before Open(true) is dropped, not kept for later.
    log.WriteText("before open");  // not open yet: nothing
    log.Open(true);
    log.WriteText("Тест 1: ОК");
    const uint8_t bytes[] = {0x10, 0x20};
    // Two bytes give two stamped lines, one per byte.
    log.WriteSent(bytes, 2);
    // A count of zero writes no line at all.
    log.WriteReceived(bytes, 0);
    // The Cyrillic text is stored in the same single-byte form the print log uses, so the expected
    // bytes differ from the source text.
    EXPECT_EQ(ReadBytes(path), std::string("old\r\n") + kStamp +
                                   "\xD2\xE5\xF1\xF2 1: \xCE\xCA\r\n" + kStamp + " 10   >  \r\n" +
                                   kStamp + " 20   >  \r\n");
    log.Open(false);
    EXPECT_FALSE(log.Enabled());
    // This is written while the log is closed, so it must not appear in the file.
    log.WriteText("after close");
    log.Open(true);
    log.WriteText("again");
    // The last 23 bytes are the 16-byte stamp, the five letters and CRLF, which shows that
    // reopening appended after the earlier lines.
    EXPECT_EQ(ReadBytes(path).substr(ReadBytes(path).size() - 23),
              std::string(kStamp) + "again\r\n");
}

TEST(SerialLogTest, LogsThatCannotOpenWriteNothing) {
    TempDir dir;
    // An empty name never opens, and writing to it does nothing.
    SERIAL_LOG unnamed("");
    unnamed.Open(true);
    EXPECT_FALSE(unnamed.Enabled());
    unnamed.WriteText("x");

    SERIAL_LOG nowhere(dir.File("missing/folder/bus.log"));
    nowhere.Open(true);
    EXPECT_FALSE(nowhere.Enabled());
    nowhere.WriteText("x");
    const uint8_t b = 1;
    nowhere.WriteSent(&b, 1);
    // Open does not create missing folders.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// A log past its size limit moves aside and starts again; three old ones
// stay, every file holds whole lines, and the newest lines are never lost.
TEST(SerialLogTest, RotatesPastTheSizeLimitKeepingThreeOldLogs) {
    // Each line is 16 + 9 + 20 + 2 = 47 bytes, so a 1000-byte file holds at most 21 of them.
    TempDir dir;
    const std::string path = dir.File("bus.log");
    const uint64_t limit_before = SERIAL_LOG::SizeLimit();
    SERIAL_LOG::SetSizeLimit(1000);
    // This old content is 992 bytes, which is not a multiple of 47, so the whole-lines check below
    // also proves it has rotated out of all four files.
    WriteBytes(path, std::string(990, 'o') + "\r\n");  // an old log near the limit
    {
        // The scope ends the log before the files are read.
        SERIAL_LOG log(path);
        log.SetTimeSource(FixedTime);
        log.Open(true);
        for (int k = 0; k < 100; ++k) {
            log.WriteText("line " + std::to_string(1000 + k) + std::string(20, '.'));
        }
    }
    SERIAL_LOG::SetSizeLimit(limit_before);
    const std::string line = std::string(kStamp) + "line 1099" + std::string(20, '.') + "\r\n";
    std::string all;
    // The files are read oldest first, so the joined text runs in write order and ends with the
    // newest line.
    for (const std::string& name : {path + ".3", path + ".2", path + ".1", path}) {
        const std::string text = ReadBytes(name);
        EXPECT_GT(text.size(), 0u) << name;
        EXPECT_LE(text.size(), 1000u) << name;
        EXPECT_EQ(text.rfind(kStamp, 0), 0u) << name << " starts with a whole line";
        EXPECT_EQ(text.size() % line.size(), 0u) << name << " holds whole lines";
        all += text;
    }
    // Only three old logs are kept.
    EXPECT_FALSE(std::filesystem::exists(path + ".4"));
    EXPECT_EQ(all.substr(all.size() - line.size()), line);
    EXPECT_NE(all.find("line 1040"), std::string::npos);  // the last 60 lines are kept
}

}  // namespace
}  // namespace config

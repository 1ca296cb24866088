/*
 * Tests COM, the serial port wrapper, on a pseudo-terminal whose master end the test drives as the
 * far device. The tests cover port naming and tables on a closed port, error texts for failed
 * opens, and exclusive opening, reading, writing and purging. They also cover the
 * request-and-answer Transact, the optional trace file, and ListPorts over a fake /dev and /sys
 * tree rooted in a temporary folder.
 */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "config/temp_dir.h"
#include "link/com.h"

namespace tulink {
namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// A pseudo-terminal pair: the test plays the peer on the master side.
struct Pty {
    // Master descriptor, read and written by the test as the peer.
    int master = -1;
    // Path of the slave side, which COM opens.
    std::string slave;
    Pty() {
        // O_NOCTTY keeps the pty from becoming the test's controlling terminal. grantpt and
        // unlockpt must run before the slave can be opened.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master);
        ::unlockpt(master);
        slave = ::ptsname(master);
        // Raw mode on the slave turns off echo and line editing, so bytes pass both ways
        // unchanged. The settings are made through a descriptor that is closed at once, before COM
        // opens the slave itself.
        termios tio{};
        const int s = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        ::tcgetattr(s, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(s, TCSANOW, &tio);
        ::close(s);
    }
    ~Pty() { ::close(master); }
    // On failure, ASSERT inside a void helper ends only this helper, not the test.
    void Send(const std::vector<uint8_t>& b) {
        ASSERT_EQ(::write(master, b.data(), b.size()), ssize_t(b.size()));
    }
};

TEST(ComTest, NamesTablesAndClosedPort) {
    COM com;
    // Port numbers are one higher than the ttyS index: /dev/ttyS0 is 1, and SetPortNumber(2)
    // selects ttyS2, reported as 3.
    EXPECT_EQ(com.DeviceName(), "/dev/ttyS0");
    EXPECT_EQ(com.PortNumber(), 1);
    com.SetPortNumber(2);
    EXPECT_EQ(com.DeviceName(), "/dev/ttyS2");
    EXPECT_EQ(com.PortName(), "ttyS2");
    EXPECT_EQ(com.PortNumber(), 3);
    EXPECT_FALSE(com.SetTimeout(300)) << "closed";
    EXPECT_EQ(com.Timeout(), 300u) << "kept for the next open";
    EXPECT_TRUE(com.Close()) << "closing a closed port is fine";
    EXPECT_EQ(com.BytesAvailable(), 0);
    // Reading or writing a closed port fails and leaves Failed() true.
    uint8_t b = 0;
    EXPECT_FALSE(com.ReadByte(b));
    EXPECT_FALSE(com.Write(&b, 1));
    EXPECT_TRUE(com.Failed());

    // Expected ByteTimeMultiplier for each of the twelve baud indexes; index 6 is 9600 baud.
    const uint32_t multipliers[] = {100, 35, 18, 9, 5, 3, 2, 2, 1, 1, 1, 1};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(ByteTimeMultiplier(i), multipliers[i]) << i;
    }
    EXPECT_EQ(kBaudTable[6], 9600u);
    EXPECT_STREQ(kParityNames[3], "маркер (1)");
}

TEST(ComTest, ErrorTexts) {
    struct Case {
        uint32_t error;
        const char* text;
    };
    // Errors with the same meaning share one text, and 0 gives the empty text.
    const Case cases[] = {
        {ENOENT, "Указанный порт отствует в системе"},
        {ENODEV, "Указанный порт отствует в системе"},
        {EBUSY, "Указанный порт занят другим приложением"},
        {EACCES, "Указанный порт занят другим приложением"},
        {ENOTTY, "Неверное имя COM порта"},
        {ENAMETOOLONG, "Неверное имя COM порта"},
        {0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortErrorText(c.error), c.text) << c.error;
    }
    // An errno outside the table falls back to the system's own message.
    EXPECT_EQ(PortErrorText(ENOSPC), "No space left on device");
}

TEST(ComTest, OpenErrors) {
    TempDir dir;
    const std::string file = dir.File("not-a-port");
    WriteBytes(file, "x");
    struct Case {
        std::string path;
        const char* text;
    };
    // A missing device node reports the port as absent. A plain file, which has no terminal behind
    // it, reports a bad port name.
    const Case cases[] = {
        {"/dev/kalvet-no-such-port", "Указанный порт отствует в системе"},
        {file, "Неверное имя COM порта"},
    };
    for (const Case& c : cases) {
        COM com;
        EXPECT_FALSE(com.Open(c.path)) << c.path;
        EXPECT_FALSE(com.IsOpen());
        EXPECT_EQ(com.ErrorText(), c.text) << c.path;
    }
}

TEST(ComTest, OpenExclusiveReadWritePurge) {
    Pty pty;
    COM com;
    com.SetBaudIndex(6);
    // Zero queue sizes read back as 4096 once the port is open.
    com.SetQueueSizes(0, 0);
    ASSERT_TRUE(com.Open(pty.slave)) << com.ErrorText();
    EXPECT_EQ(com.InQueueSize(), 4096u);
    EXPECT_EQ(com.OutQueueSize(), 4096u);
    // Opening an already open port succeeds and leaves LastError at 0.
    EXPECT_TRUE(com.Open(pty.slave)) << "already open";
    EXPECT_EQ(com.LastError(), 0u);

    // A second COM on the same path is refused as busy; the path opens again only after the first
    // port closes.
    COM second;
    EXPECT_FALSE(second.Open(pty.slave));
    EXPECT_EQ(second.ErrorText(), "Указанный порт занят другим приложением");

    pty.Send({1, 2, 3, 4, 5});
    // Bytes cross the pty asynchronously, so this polls for up to about 100 ms until they arrive.
    for (int i = 0; i < 100 && com.BytesAvailable() < 5; ++i) {
        ::usleep(1000);
    }
    EXPECT_EQ(com.BytesAvailable(), 5);
    uint8_t buf[8] = {};
    EXPECT_TRUE(com.Read(buf, 3));
    EXPECT_EQ(buf[2], 3);
    // A short read fails, yet still counts the two bytes it got in BytesRead and sets Failed.
    EXPECT_FALSE(com.Read(buf, 3)) << "only two bytes left";
    EXPECT_EQ(com.BytesRead(), 2u);
    EXPECT_TRUE(com.Failed());

    pty.Send({9, 9});
    for (int i = 0; i < 100 && com.BytesAvailable() < 2; ++i) {
        ::usleep(1000);
    }
    // PurgeAll drops the two bytes that arrived unread.
    com.PurgeAll();
    EXPECT_EQ(com.BytesAvailable(), 0);

    const uint8_t out[] = {0x03, 0x53, 0xAA};
    EXPECT_TRUE(com.Write(out, 3));
    EXPECT_EQ(com.BytesWritten(), 3u);
    uint8_t got[3] = {};
    EXPECT_EQ(::read(pty.master, got, 3), 3);
    EXPECT_EQ(got[1], 0x53);

    com.SetDtr(false);  // no modem lines on a pseudo-terminal: not a link error
    com.SetRts(true);
    EXPECT_TRUE(com.Rts());
    EXPECT_TRUE(com.IsOpen());
    EXPECT_TRUE(com.Close());
    EXPECT_TRUE(second.Open(pty.slave)) << "free again after close";
}

TEST(ComTest, TransactCollectsTheAnswer) {
    Pty pty;
    COM com;
    com.SetBaudIndex(6);
    ASSERT_TRUE(com.Open(pty.slave));
    com.SetTimeout(50);
    pty.Send({0x77});  // stale, purged first
    ::usleep(5000);
    // The peer answers only after reading the whole three-byte request, so the answer arrives
    // after Transact has sent it.
    std::thread peer([&] {
        uint8_t req[3];
        if (::read(pty.master, req, 3) == 3) {
            pty.Send({0x06, 0xAA, 7, 5, 2, 0x4A});
        }
    });
    const uint8_t request[] = {0x03, 0xAA, 0x53};
    uint8_t answer[6] = {};
    // Expects six answer bytes within 1000 ms.
    EXPECT_TRUE(com.Transact(request, 3, answer, 6, 1000, true));
    peer.join();
    EXPECT_EQ(answer[0], 0x06);
    EXPECT_EQ(answer[5], 0x4A);
    // An empty request fails.
    EXPECT_FALSE(com.Transact(request, 0, answer, 6, 10, true));
}

TEST(ComTest, TraceFileLines) {
    TempDir dir;
    Pty pty;
    // trace_folder and trace_enabled are shared by every COM. Tracing is switched off again after
    // the block so later ports write no file.
    COM::trace_folder = dir.Path() + "/";
    COM::trace_enabled = true;
    {
        COM com;
        // Index 4 is reported as COM5, so the trace goes to RS5.TXT.
        com.SetPortNumber(4);
        com.SetTimeout(20);
        ASSERT_TRUE(com.Open(pty.slave));
        const uint8_t out[] = {0x03, 0x41, 0x42};
        com.Write(out, 3);
        uint8_t in[2];
        com.Read(in, 2);  // nothing comes
        com.Close();
    }
    COM::trace_enabled = false;
    const std::string trace = ReadBytes(dir.File("RS5.TXT"));
    // Each line holds the time, then the event. OUT shows the count, the bytes in hex, and the
    // bytes as text with unprintable ones as '.'. A read that got nothing shows 'nothing'. Lines
    // end in CR LF.
    const std::regex expected(
        "\\d\\d:\\d\\d:\\d\\d\\d COM5 opened successfully\r\n"
        "\\d\\d:\\d\\d:\\d\\d\\d OUT   3  034142  \\.AB\r\n"
        "\\d\\d:\\d\\d:\\d\\d\\d IN    2  nothing\r\n"
        "\\d\\d:\\d\\d:\\d\\d\\d COM port closed\r\n");
    EXPECT_TRUE(std::regex_match(trace, expected)) << trace;
    // Off by default: no file without the switch.
    COM com;
    // Index 7 would trace to RS8.TXT, which must not appear.
    com.SetPortNumber(7);
    ASSERT_TRUE(com.Open(pty.slave));
    EXPECT_FALSE(std::filesystem::exists(dir.File("RS8.TXT")));
}

TEST(ComTest, ListPorts) {
    TempDir dir;
    namespace fs = std::filesystem;
    const std::string root = dir.Path();
    // A fake tree under the temporary root lets ListPorts run without real devices; device nodes
    // are empty files.
    fs::create_directories(root + "/dev/serial/by-id");
    for (const char* n :
         {"ttyS0", "ttyS1", "ttyS9", "ttyUSB0", "ttyACM1", "tty0", "ttySX", "null"}) {
        WriteBytes(root + "/dev/" + n, "");
    }
    WriteBytes(root + "/dev/serial/by-id/usb-FTDI_adapter-if00-port0", "");
    // ttyS0 and ttyS9 have a UART behind them; ttyS1 is an empty slot.
    for (auto [n, type] : {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS9", "4"}}) {
        fs::create_directories(root + "/sys/class/tty/" + n);
        WriteBytes(root + "/sys/class/tty/" + n + "/type", type);
    }
    std::vector<PortItem> ports;
    ASSERT_TRUE(ListPorts(ports, root));
    std::vector<std::pair<std::string, int>> got;
    for (const PortItem& p : ports) {
        // Names come back with the root prefix, which is cut off here for comparison.
        got.emplace_back(p.name.substr(root.size()), p.number);
    }
    // The by-id link and the USB and ACM devices get number 0, and ttyS ports with a UART get
    // index + 1. All are sorted by path. ttyS1, tty0, ttySX and null are left out.
    const std::vector<std::pair<std::string, int>> expected = {
        {"/dev/serial/by-id/usb-FTDI_adapter-if00-port0", 0},
        {"/dev/ttyACM1", 0},
        {"/dev/ttyS0", 1},
        {"/dev/ttyS9", 10},
        {"/dev/ttyUSB0", 0},
    };
    EXPECT_EQ(got, expected);

    std::vector<PortItem> untouched = {{"keep", 1}};
    // On a root that does not exist, ListPorts fails and leaves the caller's list as it was.
    EXPECT_FALSE(ListPorts(untouched, root + "/missing"));
    ASSERT_EQ(untouched.size(), 1u);
    EXPECT_EQ(untouched[0].name, "keep");
}

}  // namespace
}  // namespace tulink

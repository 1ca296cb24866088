// The link against kalvet-bench on a real pseudo-terminal, in real time,
// with the wire delay of 9600 baud on.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "base/clock.h"
#include "link/bus_device.h"
#include "link/com.h"
#include "link/test_unit_link.h"
#include "support/bench_process.h"
#include "support/recording_host.h"

namespace tulink {
namespace {

using testing_support::BenchProcess;
using testing_support::RecordingHost;

// One station holds a bench process with its own pseudo-terminal, a real COM port on it, and the
// link and device on the system clock. The bench is declared first, so it is running before the
// constructor body opens its path.
struct Station {
    BenchProcess bench;
    COM port;
    RecordingHost host;
    TestUnitLink tu{port, base::SystemClock(), host};
    BusDevice bus{tu};

    explicit Station(std::vector<std::string> args = {}) : bench(std::move(args)) {
        port.SetBaudIndex(6);
        port.SetTimeout(200);
        tu.SetReplyTimeout(200);
        // opened stays false when the bench gave no path or the port would not open; every test
        // asserts it first.
        opened = !bench.Path().empty() && port.Open(bench.Path());
    }
    bool opened = false;
};

TEST(LinkIntegrationTest, HandshakeStatusLedsAndRelay) {
    // The arguments set what the bench reports: stand 12 here, serial number 77 in the next test.
    Station s({"--stand", "12"});
    ASSERT_TRUE(s.opened) << s.port.ErrorText();
    ASSERT_TRUE(s.tu.Handshake());
    EXPECT_EQ(s.tu.Identity().stand, 12);
    EXPECT_EQ(s.tu.Identity().major, 2);
    EXPECT_EQ(s.tu.Identity().minor, 5);

    ASSERT_TRUE(s.tu.TuStatus());
    EXPECT_EQ(s.tu.Status().u220, 228);
    EXPECT_EQ(s.tu.Status().flags & kTuRelayOn, 0);

    EXPECT_TRUE(s.tu.TuRedLed(1));
    EXPECT_TRUE(s.tu.TuGreenLed(2));
    EXPECT_TRUE(s.tu.TuRelay(1));
    // The bench's own report confirms the LED and relay frames reached it.
    EXPECT_EQ(s.bench.Command("state"), "ok state relay=1 red=1 green=2 covered=0 sn=0");
    ASSERT_TRUE(s.tu.TuStatus());
    EXPECT_EQ(s.tu.Status().flags & kTuRelayOn, kTuRelayOn);

    // The bench's 'press' command shows up in the next status as kTuButton.
    EXPECT_EQ(s.bench.Command("press"), "ok press");
    ASSERT_TRUE(s.tu.TuStatus());
    EXPECT_EQ(s.tu.Status().flags & kTuButton, kTuButton);
    EXPECT_FALSE(s.tu.LinkLost());
}

TEST(LinkIntegrationTest, BusDeviceRoundTrip) {
    Station s({"--sn", "77"});
    ASSERT_TRUE(s.opened);
    ASSERT_TRUE(s.tu.Handshake());
    ASSERT_TRUE(s.tu.TuRelay(1));
    base::SystemClock().Sleep(400);  // the device boots

    ASSERT_TRUE(s.bus.Retry(&BusDevice::BusGetState, 2000));
    EXPECT_EQ(s.bus.State().u, 228);
    ASSERT_TRUE(s.bus.Retry(&BusDevice::BusGetConfig, 2000));
    EXPECT_EQ(s.bus.Config().sn, 77u);
    BusConfig c = s.bus.Config();
    c.sn = 1234567;
    c.Encode(s.bus.config_record.data());
    ASSERT_TRUE(s.bus.Retry(&BusDevice::BusWriteConfig, 2000));
    s.bus.config_record.fill(0);
    ASSERT_TRUE(s.bus.Retry(&BusDevice::BusGetConfig, 2000));
    EXPECT_EQ(s.bus.Config().sn, 1234567u);

    for (size_t i = 0; i < s.bus.schedule_table.size(); ++i) {
        s.bus.schedule_table[i] = static_cast<uint8_t>(i % 251);
    }
    // Group 16 is written and read back, then day 20, which lies inside it (days 16 to 23), is
    // read alone.
    ASSERT_TRUE(s.bus.Retry(&BusDevice::BusWriteDays8, 2000, 16));
    ASSERT_TRUE(s.bus.Retry(&BusDevice::BusReadDays8, 2000, 16));
    EXPECT_TRUE(std::equal(s.bus.group_buffer.begin(), s.bus.group_buffer.end(),
                           s.bus.schedule_table.begin() + 16 * kDayRecordSize));
    ASSERT_TRUE(s.bus.Retry(&BusDevice::BusReadDay, 2000, 20));
    EXPECT_TRUE(std::equal(s.bus.DayBuffer(), s.bus.DayBuffer() + kDayRecordSize,
                           s.bus.schedule_table.begin() + 20 * kDayRecordSize));

    // The command and answer lines of one exchange, byte for byte.
    s.host.TakeLines();
    ASSERT_TRUE(s.bus.BusSetMode(2000, kModeManual, 0));
    const auto lines = s.host.Lines();
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "КОМАНДА DALI");
    // The 'D' frame carries the BUS request 05 6D 02 00 74 (mode byte 02, level 0) and ends in the
    // test unit sum CC. The short answer follows, then status polls, until the fetch returns the
    // device's answer 03 6D 70.
    EXPECT_EQ(lines[1], "<Команда 'D':0844056D020074CC");
    EXPECT_EQ(lines[2], ">Ответ: 0344B9");
    EXPECT_EQ(lines[3], " ОK");
    EXPECT_EQ(lines[4], "СТАТУС ТУ");
    EXPECT_EQ(lines.back(), " OK");
    EXPECT_EQ(lines[lines.size() - 2], ">Ответ: 0641036D70D9");
}

TEST(LinkIntegrationTest, SilentTestUnitSetsLinkLost) {
    Station s;
    ASSERT_TRUE(s.opened);
    ASSERT_TRUE(s.tu.Handshake());
    // The bench rejects a misspelt fault name and accepts the real one.
    EXPECT_EQ(s.bench.Command("fault tu-silnet"), "error unknown fault tu-silnet");
    EXPECT_EQ(s.bench.Command("fault tu-silent"), "ok fault tu-silent");
    s.host.TakeLines();
    EXPECT_FALSE(s.tu.TuStatus());
    EXPECT_TRUE(s.tu.LinkLost());
    // Exactly three lines: the action, the request sent, and the no-answer message.
    EXPECT_EQ(s.host.Lines(),
              (std::vector<std::string>{"СТАТУС ТУ", "<Команда 'S':0353AA", " Нет ответа от ТУ"}));
    EXPECT_EQ(s.bench.Command("clear"), "ok clear");
    // The test resets the flag itself before checking that status works again.
    s.tu.SetLinkLost(false);
    EXPECT_TRUE(s.tu.TuStatus());
}

TEST(LinkIntegrationTest, ShortAndCorruptAnswers) {
    Station s;
    ASSERT_TRUE(s.opened);
    ASSERT_TRUE(s.tu.Handshake());
    // An answer one byte short counts as a lost link; the bad checksum below fails only the one
    // command.
    s.bench.Command("fault tu-short");
    s.host.TakeLines();
    EXPECT_FALSE(s.tu.TuStatus());
    EXPECT_EQ(s.host.Lines().back(), " Недостаточно байтов в ответе от ТУ - 11 вместо 12");
    EXPECT_TRUE(s.tu.LinkLost());
    s.bench.Command("clear");
    s.bench.Command("fault tu-bad-checksum");
    s.tu.SetLinkLost(false);
    EXPECT_FALSE(s.tu.TuRelay(1));
    EXPECT_EQ(s.host.Lines().back(), " Ошибка CS !");
    EXPECT_FALSE(s.tu.LinkLost());
}

TEST(LinkIntegrationTest, SecondOpenOfThePortIsRefused) {
    Station s;
    ASSERT_TRUE(s.opened);
    COM other;
    EXPECT_FALSE(other.Open(s.bench.Path()));
    EXPECT_EQ(other.ErrorText(), "Указанный порт занят другим приложением");
    s.port.Close();
    EXPECT_TRUE(other.Open(s.bench.Path()));
}

// The bench goes away as a pulled adapter does: the handshake ends with
// the link lost (the worker then reopens the port) instead of writing to
// the dead port for ever.
TEST(LinkIntegrationTest, HandshakeEndsWhenThePortIsGone) {
    // Held by pointer so the bench can be ended while the port stays open.
    auto bench = std::make_unique<BenchProcess>(std::vector<std::string>{});
    ASSERT_FALSE(bench->Path().empty());
    COM port;
    port.SetBaudIndex(6);
    ASSERT_TRUE(port.Open(bench->Path())) << port.ErrorText();
    RecordingHost host;
    TestUnitLink tu{port, base::SystemClock(), host};
    // Ending the bench leaves the port open on a pseudo-terminal with no far end.
    bench.reset();
    // Only a bound for a handshake that would never end by itself.
    std::promise<void> returned;
    // Watchdog: if the handshake has not returned within 10 s, it sets host.terminated, and
    // ended_by_itself then shows which way it ended.
    auto guard = std::async(std::launch::async, [&host, done = returned.get_future()] {
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            host.terminated = true;
        }
    });
    const bool connected = tu.Handshake();
    const bool ended_by_itself = !host.terminated.load();
    // Releases the watchdog at once. Waiting for it keeps it from touching host after the test
    // ends.
    returned.set_value();
    guard.wait();
    EXPECT_FALSE(connected);
    EXPECT_TRUE(ended_by_itself) << "the handshake kept writing to the dead port";
    EXPECT_TRUE(tu.LinkLost());
}

}  // namespace
}  // namespace tulink

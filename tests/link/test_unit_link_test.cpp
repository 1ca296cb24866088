/*
 * Drives TestUnitLink against a scripted serial port on a virtual clock and checks four things:
 * what it writes, what it returns, whether it raises the link-lost flag and which lines it reports
 * to the recording host. Each case builds a fresh Fixture, installs a reply callback that the port
 * runs for every written request, and then calls one link method. Frames carry a length byte, a
 * command byte, a payload and a checksum chosen so that all bytes sum to zero modulo 256. For
 * example, 0x03 + 0x53 + 0xAA = 0x100.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/virtual_clock.h"
#include "link/test_unit_link.h"
#include "link/tu_frames.h"
#include "sim/scripted_com.h"
#include "support/recording_host.h"

namespace tulink {
namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// Builds a valid 12-byte status answer. The vector is sized first because Encode writes through a
// raw pointer. The expected debug line shows its first byte 0x0C as the length and 0xE4 as the
// value 228.
Bytes Status12() {
    TuStatusInfo s;
    s.u220 = 228;
    s.flags = kTuRelayOn;
    Bytes r(12);
    s.Encode(r.data());
    return r;
}

struct Fixture {
    // The port, the link and the test share this clock, which starts at 1000, so delivery delays
    // and timeouts are measured against the same ticks.
    base::VirtualClock clock{1000};
    sim::ScriptedCom port{clock};
    testing_support::RecordingHost host;
    TestUnitLink tu{port, clock, host};

    Fixture() {
        // The port and the link both wait 200 ms. This separates answers delivered at 5 or 60 from
        // the one delivered at 250.
        port.SetTimeout(200);
        tu.SetReplyTimeout(200);
    }
};

TEST(TestUnitLinkTest, StatusExchange) {
    const Bytes good = Status12();
    Bytes bad_cs = good;
    // Flipping the checksum's low bit turns 0xBB into 0xBA, so the byte sum is off by one. The
    // link must log a checksum error without declaring the link lost.
    bad_cs[11] ^= 0x01;
    Bytes wrong_cmd = good;
    wrong_cmd[1] = 'T';
    // Raising the command byte from 'S' to 'T' and lowering the checksum by one keeps the sum at
    // zero. This case therefore isolates the command-byte check: the log says OK, yet the call
    // fails.
    wrong_cmd[11] = static_cast<uint8_t>(wrong_cmd[11] - 1);
    Bytes thirteen = good;
    thirteen.push_back(0x99);
    struct Case {
        const char* name;
        std::function<void(sim::ScriptedCom&)> answer;
        bool ok;
        bool link_lost;
        Lines tail;  // debug lines after the request line
    };
    const Case cases[] = {
        {"whole answer",
         [&](sim::ScriptedCom& p) { p.Deliver(good, 5); },
         true,
         false,
         {">Ответ: 0C53E40000000000000002BB", " ОK"}},
        {"answer in two parts",
         [&](sim::ScriptedCom& p) {
             // The remaining six bytes arrive at a delay of 60, still inside the 200 ms timeout,
             // so the link must keep reading until all 12 are in.
             p.Deliver(Bytes(good.begin(), good.begin() + 6), 5);
             p.Deliver(Bytes(good.begin() + 6, good.end()), 60);
         },
         true,
         false,
         {">Ответ: 0C53E40000000000000002BB", " ОK"}},
        {"13 bytes for 12",
         [&](sim::ScriptedCom& p) { p.Deliver(thirteen, 5); },
         true,
         false,
         {">Ответ: 0C53E40000000000000002BB", " ОK"}},
        {"checksum error",
         [&](sim::ScriptedCom& p) { p.Deliver(bad_cs, 5); },
         false,
         false,
         {">Ответ: 0C53E40000000000000002BA", " Ошибка CS !"}},
        {"right checksum, wrong command byte",
         [&](sim::ScriptedCom& p) { p.Deliver(wrong_cmd, 5); },
         false,
         false,
         {">Ответ: 0C54E40000000000000002BA", " ОK"}},
        {"no answer", [](sim::ScriptedCom&) {}, false, true, {" Нет ответа от ТУ"}},
        {"short answer",
         [&](sim::ScriptedCom& p) { p.Deliver(Bytes(good.begin(), good.begin() + 5), 5); },
         false,
         true,
         {" Недостаточно байтов в ответе от ТУ - 5 вместо 12"}},
        {"answer after the time-out",
         [&](sim::ScriptedCom& p) { p.Deliver(good, 250); },
         false,
         true,
         {" Нет ответа от ТУ"}},
    };
    // A fresh Fixture per case keeps port buffers, log lines and the link-lost flag from carrying
    // over between cases.
    for (const Case& c : cases) {
        Fixture f;
        f.port.SetReply([&](const Bytes&, sim::ScriptedCom& p) { c.answer(p); });
        // A 13-byte answer still passes, with only 12 bytes logged. A short or absent answer sets
        // link lost, while a bad checksum or command byte fails without it.
        EXPECT_EQ(f.tu.TuStatus(), c.ok) << c.name;
        EXPECT_EQ(f.tu.LinkLost(), c.link_lost) << c.name;
        Lines expected = {"СТАТУС ТУ", "<Команда 'S':0353AA"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(f.host.Lines(), expected) << c.name;
        // Every case, failing ones included, sends exactly one request and never retries.
        ASSERT_EQ(f.port.Written().size(), 1u) << c.name;
        EXPECT_EQ(f.port.Written()[0], (Bytes{0x03, 0x53, 0xAA})) << c.name;
    }
}

TEST(TestUnitLinkTest, SurplusByteIsPurgedBeforeTheNextCommand) {
    Fixture f;
    Bytes thirteen = Status12();
    thirteen.push_back(0x03);  // would look like the start of the next answer
    int writes = 0;
    f.port.SetReply([&](const Bytes& w, sim::ScriptedCom& p) {
        // The first request gets the status answer plus one stale byte. Each later request is
        // answered with a frame carrying its own command byte.
        if (++writes == 1) {
            p.Deliver(thirteen, 2);
        } else {
            p.Deliver(BuildTuFrame(w[1]), 2);
        }
    });
    ASSERT_TRUE(f.tu.TuStatus());
    f.clock.Advance(5);
    // Had the stale 0x03 stayed in the port, it would be read as the length of the relay answer
    // and the exchange would fail. Passing shows that leftover input is discarded before the next
    // command is written.
    EXPECT_TRUE(f.tu.TuRelay(1));
    EXPECT_FALSE(f.tu.LinkLost());
}

TEST(TestUnitLinkTest, LedRelayAndSendCommands) {
    struct Case {
        const char* name;
        std::function<bool(TestUnitLink&)> call;
        Bytes request;
        Lines lines;
    };
    // The request wraps this frame as 0x06 'D' 0x03 0x73 0x76 0xCA: the length byte 6 counts the
    // three payload bytes plus length, command and checksum.
    const Bytes frame = {0x03, 0x73, 0x76};
    const Case cases[] = {
        {"red",
         [](TestUnitLink& t) { return t.TuRedLed(2); },
         {0x04, 0x52, 0x02, 0xA8},
         {"RED LED", "<Команда 'R':045202A8", ">Ответ: 0352AB", " ОK"}},
        {"green",
         [](TestUnitLink& t) { return t.TuGreenLed(2); },
         {0x04, 0x47, 0x02, 0xB3},
         {"GREEN LED", "<Команда 'G':044702B3", ">Ответ: 0347B6", " ОK"}},
        {"relay",
         [](TestUnitLink& t) { return t.TuRelay(1); },
         {0x04, 0x4C, 0x01, 0xAF},
         {"РЕЛЕ ТУ", "<Команда 'L':044C01AF", ">Ответ: 034CB1", " ОK"}},
        {"dali send",
         [&](TestUnitLink& t) { return t.TuDaliSend(frame.data(), frame.size()); },
         {0x06, 0x44, 0x03, 0x73, 0x76, 0xCA},
         {"КОМАНДА DALI", "<Команда 'D':0644037376CA", ">Ответ: 0344B9", " ОK"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.port.SetReply(
            [](const Bytes& w, sim::ScriptedCom& p) { p.Deliver(BuildTuFrame(w[1]), 3); });
        EXPECT_TRUE(c.call(f.tu)) << c.name;
        EXPECT_EQ(f.port.Written().at(0), c.request) << c.name;
        EXPECT_EQ(f.host.Lines(), c.lines) << c.name;
    }
    // The answer must carry the command's own byte.
    Fixture f;
    f.port.SetReply([](const Bytes&, sim::ScriptedCom& p) { p.Deliver(BuildTuFrame('G'), 3); });
    EXPECT_FALSE(f.tu.TuRedLed(1));
}

TEST(TestUnitLinkTest, DaliSendRefusesBadLengthsWithoutSending) {
    Fixture f;
    // Lengths 2 and 126 are both refused before anything is written, yet each call still logs its
    // header line.
    const Bytes big(126, 0x11);
    EXPECT_FALSE(f.tu.TuDaliSend(big.data(), 2));
    EXPECT_FALSE(f.tu.TuDaliSend(big.data(), 126));
    EXPECT_TRUE(f.port.Written().empty());
    EXPECT_EQ(f.host.Lines(), (Lines{"КОМАНДА DALI", "КОМАНДА DALI"}));
}

TEST(TestUnitLinkTest, StopAndTerminateChecks) {
    Fixture f;
    // With the host's abort flag set, status, fetch and send return false before writing a
    // request.
    f.host.abort = true;
    EXPECT_FALSE(f.tu.TuStatus());
    EXPECT_FALSE(f.tu.TuDaliFetch());
    const Bytes frame = {3, 0x73, 0x76};
    EXPECT_FALSE(f.tu.TuDaliSend(frame.data(), 3));
    EXPECT_TRUE(f.port.Written().empty()) << "a stop request sends nothing";
    // The LED and relay commands do not look at the stop request.
    f.port.SetReply([](const Bytes& w, sim::ScriptedCom& p) { p.Deliver(BuildTuFrame(w[1]), 3); });
    EXPECT_TRUE(f.tu.TuRelay(0));

    // Termination ends a waiting exchange without a line or the link-lost flag.
    Fixture g;
    g.host.stop_when = nullptr;
    // Instead of answering, the reply sets the host's terminated flag, so the link sees
    // termination while it waits for the relay answer.
    g.port.SetReply([&](const Bytes&, sim::ScriptedCom&) { g.host.terminated = true; });
    EXPECT_FALSE(g.tu.TuRelay(1));
    EXPECT_FALSE(g.tu.LinkLost());
    EXPECT_EQ(g.host.Lines(), (Lines{"РЕЛЕ ТУ", "<Команда 'L':044C01AF"}));
}

TEST(TestUnitLinkTest, DaliFetch) {
    const Bytes bus = {0x07, 'u', 0x01, 0x02, 0x03, 0x04, 0x86};
    // Wraps the seven bus bytes in an 'A' frame of length 10, 0x0A 0x41, payload, 0xA9, as the
    // expected debug line shows.
    const Bytes good = BuildTuFrame(kTuDaliFetch, bus.data(), bus.size());
    Bytes wrong = BuildTuFrame('B', bus.data(), bus.size());
    struct Case {
        const char* name;
        std::function<void(sim::ScriptedCom&)> answer;
        bool ok;
        bool link_lost;
        Lines tail;
        bool copied;
    };
    const Case cases[] = {
        {"good",
         [&](sim::ScriptedCom& p) { p.Deliver(good, 5); },
         true,
         false,
         {">Ответ: 0A4107750102030486A9", " OK"},
         true},
        {"other command byte",
         [&](sim::ScriptedCom& p) { p.Deliver(wrong, 5); },
         false,
         false,
         {">Ответ: 0A4207750102030486A8", " Ошибка в ответе ТУ"},
         true},
        {"L = 2",
         [](sim::ScriptedCom& p) {
             // Length bytes 2 here and 0x81 in the next case are both rejected. The call fails
             // with no answer line and without setting link lost.
             p.Deliver({0x02, 0x41, 0xBD}, 5);
         },
         false,
         false,
         {},
         false},
        {"L = 129",
         [](sim::ScriptedCom& p) {
             p.Deliver({0x81, 0x41}, 5);
         },
         false,
         false,
         {},
         false},
        {"no answer", [](sim::ScriptedCom&) {}, false, true, {" Нет ответа от ТУ"}, false},
        {"first byte 0",
         [](sim::ScriptedCom& p) { p.Deliver({0x00}, 5); },
         false,
         true,
         {" Нет ответа от ТУ"},
         false},
        {"rest never comes",
         [&](sim::ScriptedCom& p) { p.Deliver({good[0]}, 5); },
         false,
         false,
         {" Таймаут"},
         false},
        {"empty answer",
         [](sim::ScriptedCom& p) {
             // A frame with no payload is a valid answer, but nothing reaches the answer buffer,
             // so the copy check is false.
             p.Deliver({0x03, 0x41, 0xBC}, 5);
         },
         true,
         false,
         {">Ответ: 0341BC", " OK"},
         false},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.port.SetReply([&](const Bytes&, sim::ScriptedCom& p) { c.answer(p); });
        // Link lost is set only when no first byte arrives or it is zero. A first byte followed by
        // silence is logged as a timeout instead.
        EXPECT_EQ(f.tu.TuDaliFetch(), c.ok) << c.name;
        EXPECT_EQ(f.tu.LinkLost(), c.link_lost) << c.name;
        Lines expected = {"ОТВЕТ DALI", "<Команда 'A':0341BC"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(f.host.Lines(), expected) << c.name;
        const auto& answer = f.tu.AnswerBuffer();
        // Comparing the first seven bytes of the answer buffer with the bus frame shows whether
        // the payload was copied. Copying happens even when the command byte was wrong.
        EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 7) == bus, c.copied) << c.name;
    }
}

TEST(TestUnitLinkTest, Handshake) {
    // The payload holds 7, 5, 2, and the checks below read stand 7, minor 5 and major 2, so minor
    // precedes major on the wire.
    const Bytes id = BuildTuFrame(kTuIdentify, Bytes{7, 5, 2}.data(), 3);
    ASSERT_EQ(id, (Bytes{0x06, 0xAA, 0x07, 0x05, 0x02, 0x42}));
    Bytes bad_cs = id;
    bad_cs[5] ^= 1;
    Bytes seven = id;
    seven.push_back(0);
    // Answers for attempt 1, 2, ...; the last one repeats.
    struct Case {
        const char* name;
        std::vector<Bytes> answers;
        int writes;
        uint32_t min_ms;  // a silent attempt polls for its full 200 ms
    };
    const Case cases[] = {
        {"first attempt", {id}, 1, 0},
        {"silent, then answers", {{}, {}, id}, 3, 400},
        {"bad checksum, then good", {bad_cs, id}, 2, 0},
        {"seven bytes, then six", {seven, id}, 2, 0},
        {"wrong command byte", {BuildTuFrame(0xAB, Bytes{7, 5, 2}.data(), 3), id}, 2, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        size_t n = 0;
        f.port.SetReply([&](const Bytes& w, sim::ScriptedCom& p) {
            // Every attempt resends the same identify request, 0x03 0xAA 0x53.
            EXPECT_EQ(w, (Bytes{0x03, 0xAA, 0x53}));
            // Each attempt takes the next scripted answer; the index stops at the last one, which
            // repeats. An empty answer leaves that attempt silent.
            p.Deliver(c.answers[std::min(n++, c.answers.size() - 1)], 10);
        });
        const uint32_t start = f.clock.Tick();
        EXPECT_TRUE(f.tu.Handshake()) << c.name;
        EXPECT_EQ(f.port.Written().size(), static_cast<size_t>(c.writes)) << c.name;
        EXPECT_EQ(f.tu.Identity().stand, 7) << c.name;
        EXPECT_EQ(f.tu.Identity().major, 2) << c.name;
        EXPECT_EQ(f.tu.Identity().minor, 5) << c.name;
        EXPECT_TRUE(f.host.Lines().empty()) << "the handshake writes no lines: " << c.name;
        // Two silent attempts before the answer must cost at least 2 × 200 = 400 ms of virtual
        // time.
        EXPECT_GE(base::Elapsed(start, f.clock.Tick()), c.min_ms) << c.name;
    }
    Fixture f;
    int attempts = 0;
    f.port.SetReply([&](const Bytes&, sim::ScriptedCom&) {
        // Terminating during the third attempt makes Handshake give up after exactly three
        // requests.
        if (++attempts == 3) {
            f.host.terminated = true;
        }
    });
    EXPECT_FALSE(f.tu.Handshake());
    EXPECT_EQ(attempts, 3);
}

}  // namespace
}  // namespace tulink

/*
 * Checks the byte layout of the test unit's frames and of the BUS frames for the device, which the
 * test unit carries inside its 'D' frames. Requests are compared as hex strings, and records are
 * encoded, compared byte for byte, and decoded again. Both frame kinds start with a length byte
 * that counts the whole frame. Their last byte differs: a test unit frame's last byte makes all
 * bytes sum to 0 mod 256, while a BUS frame's is the plain sum of the bytes before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/text_helpers.h"
#include "link/bus_frames.h"
#include "link/bus_records.h"
#include "link/tu_frames.h"

namespace tulink {
namespace {

// Upper-case hex of a byte vector, matching how the expected strings are written.
std::string Hex(const std::vector<uint8_t>& v) {
    return base::BytesToHex(v.data(), v.size());
}

TEST(TuFramesTest, RequestFrames) {
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        const char* hex;
    };
    // Worked sum: 03 AA 53 gives 0x03 + 0xAA + 0x53 = 0x100, which is 0 mod 256.
    const Case cases[] = {
        {"identify", BuildTuFrame(kTuIdentify), "03AA53"},
        {"status", BuildTuFrame(kTuStatus), "0353AA"},
        {"fetch", BuildTuFrame(kTuDaliFetch), "0341BC"},
        {"red blinking", BuildTuFrame(kTuRedLed, 2), "045202A8"},
        {"green blinking", BuildTuFrame(kTuGreenLed, 2), "044702B3"},
        {"red off", BuildTuFrame(kTuRedLed, 0), "045200AA"},
        {"relay on", BuildTuFrame(kTuRelay, 1), "044C01AF"},
        {"relay off", BuildTuFrame(kTuRelay, 0), "044C00B0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(c.frame), c.hex) << c.name;
        EXPECT_EQ(Sum8(c.frame.data(), c.frame.size()), 0) << c.name;
    }
    // A frame that already sums to 0 without its checksum gets 0x00.
    const uint8_t zero_sum[] = {0x04, 0x00, 0xFC};
    EXPECT_EQ(TuChecksum(zero_sum, 3), 0x00);
    // A "D" frame carries the BUS frame as its payload.
    const std::vector<uint8_t> bus = BusRequest(kBusState);
    // The BUS state request 037376 sits between 06 'D' and the test unit checksum CA.
    EXPECT_EQ(Hex(BuildTuFrame(kTuDaliSend, bus.data(), bus.size())), "0644037376CA");
}

TEST(TuFramesTest, StatusRecordRoundTrip) {
    TuStatusInfo s;
    s.u220 = 228;
    s.u10 = 4093;
    s.dayl = 310;
    s.u3 = 3300;
    s.flags = kTuRelayOn | kTuAnswerWaiting;
    uint8_t r[12];
    s.Encode(r);
    // Multi-byte fields go low byte first, after the length 0C and the letter 0x53 ('S'). So 228 =
    // 0xE4 gives E4 00, and 4093 = 0x0FFD gives FD 0F.
    EXPECT_EQ(base::BytesToHex(r, 12), "0C53E400FD0F3601E40C0684");
    const TuStatusInfo d = TuStatusInfo::Decode(r);
    EXPECT_EQ(d.u220, 228);
    EXPECT_EQ(d.u10, 4093);
    EXPECT_EQ(d.u3, 3300);
    EXPECT_EQ(d.flags, kTuRelayOn | kTuAnswerWaiting);
}

TEST(BusFramesTest, RequestFrames) {
    uint8_t config[16];
    for (int i = 0; i < 16; ++i) {
        config[i] = static_cast<uint8_t>(i);
    }
    uint8_t record[15];
    for (int i = 0; i < 15; ++i) {
        record[i] = static_cast<uint8_t>(0xF0 + i);
    }
    uint8_t group[120] = {};
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        std::string hex;
    };
    // Day numbers go low byte first: 358 = 0x0166 appears as 66 01. Fixed requests are length,
    // letter and sum, e.g. 03 + 73 = 76.
    const Case cases[] = {
        {"state", BusRequest(kBusState), "037376"},
        {"config", BusRequest(kBusConfig), "036366"},
        {"lora stats", BusRequest(kBusLoraStats), "03787B"},
        {"send message", BusRequest(kBusSendMessage), "036E71"},
        {"checksum", BusRequest(kBusChecksum), "037578"},
        {"position", BusRequest(kBusPosition), "037073"},
        {"restart", BusRestartRequest(), "046565CE"},
        {"finish", BusFinishRequest(), "046666D0"},
        {"mode manual 255", BusSetModeRequest(2, 255), "056D02FF73"},
        {"read day 100", BusDayRequest(kBusReadDay, 100), "0572640 0DB"},
        {"read 8 days 358", BusDayRequest(kBusReadDays8, 358), "05646601D0"},
        {"write config", BusWriteConfigRequest(config), "1377000102030405060708090A0B0C0D0E0F02"},
        {"write day 365", BusWriteDayRequest(365, record),
         "147A6D01F0F1F2F3F4F5F6F7F8F9FAFBFCFDFE75"},
    };
    for (const Case& c : cases) {
        std::string hex = c.hex;
        // Spaces in an expected string are dropped before comparing.
        hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
        EXPECT_EQ(Hex(c.frame), hex) << c.name;
        // The length byte equals the frame's size.
        EXPECT_EQ(c.frame[0], c.frame.size()) << c.name;
    }
    // An eight-day write is 120 record bytes (8 × 15) plus length, letter, two day bytes and sum,
    // 125 (0x7D) in all. With a zero group, the sum is just length + 'y' + day.
    const std::vector<uint8_t> y = BusWriteDays8Request(8, group);
    EXPECT_EQ(y.size(), 125u);
    EXPECT_EQ(y[0], 0x7D);
    EXPECT_EQ(y[1], 'y');
    EXPECT_EQ(y.back(), static_cast<uint8_t>(0x7D + 'y' + 8));
}

TEST(BusFramesTest, AnswerCheck) {
    // A valid seven-byte 'u' answer, followed by three copies each spoilt in one way.
    std::vector<uint8_t> ok = BuildBusFrame('u', std::vector<uint8_t>{1, 2, 3, 4}.data(), 4);
    ASSERT_EQ(ok.size(), 7u);
    std::vector<uint8_t> twos = ok;
    twos.back() = TuChecksum(twos.data(), 6);  // the test unit's rule, not the device's
    std::vector<uint8_t> wrong_letter = ok;
    wrong_letter[1] = 'v';
    wrong_letter.back() = BusChecksum(wrong_letter.data(), 6);
    std::vector<uint8_t> wrong_length = ok;
    wrong_length[0] = 8;
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        size_t expected;
        bool ok;
    };
    // CheckBusAnswer also refuses an expected length larger than the buffer, or below 3, the
    // smallest frame of length, letter and sum.
    const Case cases[] = {
        {"good", ok, 7, true},
        {"two's complement checksum", twos, 7, false},
        {"other letter", wrong_letter, 7, false},
        {"length byte differs", wrong_length, 7, false},
        {"expected longer than the buffer", ok, 8, false},
        {"expected below 3", ok, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckBusAnswer(c.frame.data(), c.frame.size(), c.expected, 'u'), c.ok) << c.name;
    }
    // 'd' answers are 125 bytes; a letter without a known answer gives 0.
    EXPECT_EQ(BusAnswerLength('d'), 125u);
    EXPECT_EQ(BusAnswerLength('q'), 0u);
}

TEST(BusRecordsTest, RecordsRoundTrip) {
    BusStateInfo s;
    s.type = 6;
    s.version_minor = 10;
    s.version_major = 3;
    s.mode = 2;
    s.dimm = 255;
    s.u = 228;
    s.i = 95;
    s.p = 216;
    s.light = 200;
    s.clock = 0x69560000;
    s.flags = kStateJoined | kStateGpsFitted;
    uint8_t f[20];
    s.Encode(f);
    // The 32-bit clock 0x69560000 is stored low byte first as 00 00 56 69. The encoded record
    // passes CheckBusAnswer as a valid 's' answer.
    EXPECT_EQ(base::BytesToHex(f, 20), "1473060A0302FFE4005F00D800C8000056690542");
    const BusStateInfo d = BusStateInfo::Decode(f);
    EXPECT_EQ(d.u, 228);
    EXPECT_EQ(d.clock, 0x69560000u);
    EXPECT_TRUE(CheckBusAnswer(f, 20, 20, 's'));

    BusConfig c;
    c.sn = 12345678;
    c.flags = kConfigPhilips;
    c.time_zone = -2;
    uint8_t r[16];
    c.Encode(r);
    EXPECT_EQ(base::BytesToHex(r, 16), "4E61BC000100000000FEFFFFFFFFFF5A");
    EXPECT_EQ(BusConfig::Decode(r).sn, 12345678u);
    // A negative time zone survives encoding and reads back as -2.
    EXPECT_EQ(BusConfig::Decode(r).time_zone, -2);

    BusLoraStats l;
    l.rssi = -65;
    l.snr = -7;
    l.packets = 300;
    uint8_t lf[8];
    l.Encode(lf);
    // Signed values round-trip, as does a packet count above 255.
    EXPECT_EQ(BusLoraStats::Decode(lf).rssi, -65);
    EXPECT_EQ(BusLoraStats::Decode(lf).snr, -7);
    EXPECT_EQ(BusLoraStats::Decode(lf).packets, 300);

    BusPosition p;
    p.gps_valid = 1;
    p.latitude = 55.75f;
    p.longitude = 37.5f;
    p.altitude = -12;
    p.accel_present = 1;
    p.z = -64;
    uint8_t pf[19];
    p.Encode(pf);
    const BusPosition q = BusPosition::Decode(pf);
    // The floats come back within float precision.
    EXPECT_FLOAT_EQ(q.latitude, 55.75f);
    EXPECT_EQ(q.altitude, -12);
    EXPECT_EQ(q.z, -64);
    EXPECT_TRUE(CheckBusAnswer(pf, 19, 19, 'p'));
}

TEST(BusRecordsTest, Tilt) {
    struct Case {
        int8_t z;
        int degrees;
    };
    // z = -64 reads as 0 degrees and 64 as 180; values beyond ±64 are held at those ends.
    const Case cases[] = {{-64, 0},   {0, 90},   {64, 180}, {-100, 0},
                          {100, 180}, {-32, 60}, {32, 120}};
    for (const Case& c : cases) {
        EXPECT_EQ(TiltDegrees(c.z), c.degrees) << int(c.z);
    }
}

}  // namespace
}  // namespace tulink

/*
 * Tests MQTTClient against a FakeBroker on a loopback TCP connection, with a VirtualClock so that
 * the CONNACK and keep-alive timeouts advance only when a test calls Sleep. The helpers build the
 * expected wire bytes by hand. Str writes length-prefixed strings, Cat joins pieces, Packet adds
 * the fixed header, and Publish builds PUBLISH frames. Link brings a client to an open connection,
 * Session adds CONNECT and an accepting CONNACK, and PollMessage polls until something is
 * delivered. Each test feeds the broker side bytes and checks what the broker reads back, or the
 * client's state and error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/virtual_clock.h"
#include "fake_broker.h"
#include "lorawan/mqtt_client.h"

namespace lorawan {
namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::FakeBroker;

// Two-byte big-endian length followed by the raw characters, so "id" becomes 00 02 'i' 'd'.
Bytes Str(const std::string& s) {
    Bytes b;
    b.reserve(s.size() + 2);
    b.push_back(static_cast<uint8_t>(s.size() >> 8));
    b.push_back(static_cast<uint8_t>(s.size()));
    for (char c : s) {
        b.push_back(static_cast<uint8_t>(c));
    }
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        for (uint8_t b : p) {
            out.push_back(b);
        }
    }
    return out;
}

// Fixed header byte, then the remaining length from the client's own encoder (n of at most 4
// bytes), then the body; the encoder itself is pinned by RemainingLengthEncoding.
Bytes Packet(uint8_t header, const Bytes& body) {
    Bytes out = {header};
    uint8_t len[4];
    const size_t n = MQTTClient::EncodeRemainingLength(static_cast<uint32_t>(body.size()), len);
    out.insert(out.end(), len, len + n);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// 0x30 is a QoS 0 PUBLISH and 0x32 sets QoS 1; only QoS 1 carries the big-endian identifier
// between topic and payload.
Bytes Publish(const std::string& topic, const Bytes& payload, bool qos1 = false, uint16_t id = 0) {
    Bytes body = Str(topic);
    if (qos1) {
        body.push_back(static_cast<uint8_t>(id >> 8));
        body.push_back(static_cast<uint8_t>(id));
    }
    body.insert(body.end(), payload.begin(), payload.end());
    return Packet(qos1 ? 0x32 : 0x30, body);
}

// A client with an accepted connection in state 2.
struct Link {
    base::VirtualClock clock{1000};
    FakeBroker broker;
    // Declared after clock and broker so both exist when the client is built from the clock, since
    // members initialize in declaration order.
    MQTTClient client{clock};
    bool ok = false;
    Link() {
        client.SetServer("127.0.0.1", broker.Port());
        // The short-circuit skips Accept when Open already failed.
        ok = client.Open() && broker.Accept();
        // Retries the one-unit wait up to 1000 times; the empty body is intended, the condition
        // does the work.
        for (int i = 0; ok && i < 1000 && !client.WaitOpen(1); ++i) {
        }
        ok = ok && client.State() == kMqttOpen;
    }
    // Through CONNECT and an accepting CONNACK to state 4.
    bool Session() {
        client.Connect("c", "", "", "", 0, false, "");
        // Drains the CONNECT so later ReadAll calls see only what follows it.
        broker.ReadAll(20);
        // CONNACK: type 0x20, remaining length 2, flags 0, return code 0 (accepted).
        broker.Write({0x20, 0x02, 0x00, 0x00});
        MQTT_MESSAGE m{};
        // A single Poll is expected to read the whole CONNACK and reach kMqttSession.
        return client.Poll(m) && client.State() == kMqttSession;
    }
    // Polls until a message arrives (or n polls).
    bool PollMessage(MQTT_MESSAGE& m, int n = 200) {
        for (int i = 0; i < n; ++i) {
            // A false Poll means the connection ended, so waiting longer is pointless; length 0
            // means nothing was delivered this round.
            if (!client.Poll(m))
                return false;
            if (m.length != 0)
                return true;
            ::usleep(500);
        }
        return false;
    }
};

TEST(MqttClientTest, RemainingLengthEncoding) {
    struct Case {
        uint32_t value;
        Bytes bytes;
    };
    // Seven bits per byte, lowest group first, with 0x80 marking that another byte follows: 321 =
    // 2*128 + 65 gives 65|0x80 = 0xC1 then 0x02; 16383 = 127*128 + 127 gives FF 7F.
    const Case cases[] = {{0, {0x00}},
                          {127, {0x7F}},
                          {128, {0x80, 0x01}},
                          {16383, {0xFF, 0x7F}},
                          {16384, {0x80, 0x80, 0x01}},
                          {321, {0xC1, 0x02}}};
    for (const Case& c : cases) {
        uint8_t out[4];
        const size_t n = MQTTClient::EncodeRemainingLength(c.value, out);
        EXPECT_EQ(Bytes(out, out + n), c.bytes) << c.value;
    }
}

TEST(MqttClientTest, ConnectPacketVariants) {
    // Protocol name "MQIsdp" and level 3 start every CONNECT body. The flags byte follows, then
    // keep-alive 00 0F (15).
    const Bytes head = Cat({Str("MQIsdp"), {0x03}});
    struct Case {
        const char* name;
        std::string user, password, will_topic, will_message;
        uint8_t qos;
        bool retain;
        Bytes body;
    };
    // Flags: 0x02 clean session, 0x80 user, 0x40 password, 0x04 will, will QoS shifted left by 3,
    // 0x20 will retain. "will" is 0x02|0x04|0x08|0x20 = 0x2E, and the last case is
    // 0x80|0x40|0x10|0x04|0x02 = 0xD6. A password without a user is dropped with its flag. Fields
    // follow in the order id, will topic, will message, user, password.
    const std::vector<Case> cases = {
        {"plain", "", "", "", "", 0, false, Cat({head, {0x02, 0x00, 0x0F}, Str("id")})},
        {"user and password", "u", "p", "", "", 0, false,
         Cat({head, {0xC2, 0x00, 0x0F}, Str("id"), Str("u"), Str("p")})},
        {"user only", "u", "", "", "", 0, false,
         Cat({head, {0x82, 0x00, 0x0F}, Str("id"), Str("u")})},
        {"password without user", "", "p", "", "", 0, false,
         Cat({head, {0x02, 0x00, 0x0F}, Str("id")})},
        {"will", "", "", "w/t", "bye", 1, true,
         Cat({head, {0x2E, 0x00, 0x0F}, Str("id"), Str("w/t"), Str("bye")})},
        {"will with empty message and user", "u", "p", "w", "", 2, false,
         Cat({head, {0xD6, 0x00, 0x0F}, Str("id"), Str("w"), Str(""), Str("u"), Str("p")})},
    };
    for (const Case& c : cases) {
        Link l;
        ASSERT_TRUE(l.ok) << c.name;
        EXPECT_FALSE(l.client.Publish("t", "x", 1, false)) << "no session yet";
        EXPECT_TRUE(l.client.Connect("id", c.user, c.password, c.will_topic, c.qos, c.retain,
                                     c.will_message));
        EXPECT_EQ(l.client.State(), kMqttConnecting);
        EXPECT_EQ(l.broker.ReadAll(), Packet(0x10, c.body)) << c.name;
        // After the first Connect the state is kMqttConnecting, so a second one is refused.
        EXPECT_FALSE(l.client.Connect("id", "", "", "", 0, false, "")) << "only in state 2";
    }
}

TEST(MqttClientTest, ConnackDecidesTheSession) {
    {
        Link l;
        ASSERT_TRUE(l.ok);
        l.client.Connect("c", "", "", "", 0, false, "");
        l.broker.ReadAll(20);
        // Return code 5 refuses the session: Poll fails, the code stays readable and the link
        // closes.
        l.broker.Write({0x20, 0x02, 0x00, 0x05});
        MQTT_MESSAGE m{};
        EXPECT_FALSE(l.client.Poll(m));
        EXPECT_EQ(l.client.ConnackCode(), 5);
        EXPECT_EQ(l.client.State(), kMqttClosed);
    }
    {
        Link l;
        ASSERT_TRUE(l.ok);
        EXPECT_TRUE(l.Session());
        EXPECT_EQ(l.client.ConnackCode(), 0);
    }
    {
        // No CONNACK within 15 s (test clock): error 3, closed.
        Link l;
        ASSERT_TRUE(l.ok);
        l.client.Connect("c", "", "", "", 0, false, "");
        // One unit past the 15000 the client waits for a CONNACK.
        l.clock.Sleep(15001);
        MQTT_MESSAGE m{};
        EXPECT_FALSE(l.client.Poll(m));
        EXPECT_EQ(l.client.Error(), kMqttErrNoConnack);
        EXPECT_EQ(l.client.State(), kMqttClosed);
    }
}

TEST(MqttClientTest, SubscribePublishAndIdentifiers) {
    Link l;
    ASSERT_TRUE(l.ok);
    ASSERT_TRUE(l.Session());
    ASSERT_TRUE(l.client.Subscribe("application/1/device/+/rx"));
    EXPECT_EQ(l.broker.ReadAll(),
              Packet(0x82, Cat({{0x00, 0x02}, Str("application/1/device/+/rx"), {0x00}})))
        << "the first SUBSCRIBE after CONNECT carries 2";
    // Identifiers count up across packet types: SUBSCRIBE took 2, so UNSUBSCRIBE takes 3.
    ASSERT_TRUE(l.client.Unsubscribe("a"));
    EXPECT_EQ(l.broker.ReadAll(), Packet(0xA2, Cat({{0x00, 0x03}, Str("a")})));
    // The next identifier after 65535 must wrap to 1, skipping 0.
    l.client.SetPacketId(65535);
    ASSERT_TRUE(l.client.Subscribe("b"));
    EXPECT_EQ(l.broker.ReadAll(), Packet(0x82, Cat({{0x00, 0x01}, Str("b"), {0x00}})))
        << "after 65535 comes 1, never 0";

    // Remaining length 127 (one byte) and 128 (two bytes).
    ASSERT_TRUE(l.client.Publish("t", std::string(124, 'x').data(), 124, false));
    // Body is 2 + 1 topic bytes + 124 payload = 127, so one length byte and 1 + 1 + 127 = 129
    // bytes in all.
    Bytes got = l.broker.ReadAll();
    ASSERT_EQ(got.size(), 129u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 5), (Bytes{0x30, 0x7F, 0x00, 0x01, 't'}));
    // Now 128 body bytes need the two-byte length 80 01, giving 131. Retain sets the low header
    // bit, hence 0x31.
    ASSERT_TRUE(l.client.Publish("t", std::string(125, 'x').data(), 125, true));
    got = l.broker.ReadAll();
    ASSERT_EQ(got.size(), 131u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 3), (Bytes{0x31, 0x80, 0x01}));
    EXPECT_FALSE(l.client.Publish("t", std::string(16400, 'x').data(), 16400, false))
        << "a body beyond the buffer is refused";
}

TEST(MqttClientTest, ReceivesPublishes) {
    Link l;
    ASSERT_TRUE(l.ok);
    ASSERT_TRUE(l.Session());
    MQTT_MESSAGE m{};

    l.broker.Write(Publish("a/rx", {'h', 'i'}));
    ASSERT_TRUE(l.PollMessage(m));
    EXPECT_STREQ(m.topic, "a/rx");
    EXPECT_EQ(m.length, 2);
    // The payload is compared as a C string, so the client must terminate it after length bytes.
    EXPECT_EQ(std::string(m.payload), "hi");

    // QoS 1: answered with PUBACK and the identifier.
    l.broker.Write(Publish("q", {'1'}, true, 0x1234));
    // A QoS 1 delivery also makes the client send PUBACK 40 02 with the same identifier.
    ASSERT_TRUE(l.PollMessage(m));
    EXPECT_EQ(std::string(m.payload, 1), "1");
    EXPECT_EQ(l.broker.ReadAll(), (Bytes{0x40, 0x02, 0x12, 0x34}));

    // 4095 bytes are delivered, 4096 are consumed but not delivered.
    l.broker.Write(Publish("big", Bytes(4095, 'z')));
    // 4095 is the largest payload delivered, with a zero byte after it. A 4096-byte one is skipped
    // without an error, and the stream stays framed for the next packet.
    ASSERT_TRUE(l.PollMessage(m));
    EXPECT_EQ(m.length, 4095);
    EXPECT_EQ(m.payload[4095], 0);
    l.broker.Write(Publish("big", Bytes(4096, 'z')));
    EXPECT_FALSE(l.PollMessage(m, 50));
    EXPECT_EQ(l.client.Error(), 0);

    // A topic of 300 characters arrives cut to 255.
    l.broker.Write(Publish(std::string(300, 'T'), {'p'}));
    ASSERT_TRUE(l.PollMessage(m));
    EXPECT_EQ(std::strlen(m.topic), 255u);

    // Server PINGREQ: answered D0 00.
    l.broker.Write({0xC0, 0x00});
    // The reply goes out from Poll, so the loop gives the server's bytes time to arrive and be
    // answered.
    for (int i = 0; i < 20; ++i) {
        l.client.Poll(m);
        ::usleep(500);
    }
    EXPECT_EQ(l.broker.ReadAll(), (Bytes{0xD0, 0x00}));
    EXPECT_EQ(l.client.State(), kMqttSession);
}

TEST(MqttClientTest, MalformedPacketsAreDroppedSafely) {
    Link l;
    ASSERT_TRUE(l.ok);
    ASSERT_TRUE(l.Session());
    MQTT_MESSAGE m{};
    // Topic length runs past the packet; zero-length topic; QoS 1 without
    // room for the identifier. Then a good one, which must come through.
    l.broker.Write(Packet(0x30, {0x00, 0x40, 'a', 'b'}));
    // Cases: a topic length of 64 with only 2 bytes behind it, a zero-length topic, a QoS 1 packet
    // whose one-byte topic leaves no room for the identifier, and a body too short for a topic
    // length. Each is dropped alone, so "ok" must be the next delivery.
    l.broker.Write(Packet(0x30, {0x00, 0x00, 'x'}));
    l.broker.Write(Packet(0x32, {0x00, 0x01, 't'}));
    l.broker.Write(Packet(0x30, {0x00}));
    l.broker.Write(Publish("ok", {'y'}));
    ASSERT_TRUE(l.PollMessage(m));
    EXPECT_STREQ(m.topic, "ok");
    EXPECT_EQ(l.broker.ReadAll(20), Bytes{}) << "no PUBACK for the broken QoS 1 packet";

    // A remaining length beyond what this link carries breaks the connection.
    l.broker.Write({0x30, 0xFF, 0xFF, 0xFF, 0x7F});
    // FF FF FF 7F is the largest four-byte remaining length, 127 + 127*128 + 127*16384 +
    // 127*2097152 = 268435455.
    bool broke = false;
    for (int i = 0; i < 50 && !broke; ++i) {
        broke = !l.client.Poll(m);
        ::usleep(500);
    }
    EXPECT_TRUE(broke);
    EXPECT_EQ(l.client.Error(), kMqttErrBadLength);
}

TEST(MqttClientTest, BurstLargerThanTheFifoLosesNothing) {
    Link l;
    ASSERT_TRUE(l.ok);
    ASSERT_TRUE(l.Session());
    // 200 packets of about 306 bytes each (topic "n/k", 300-byte payload) come to well over 3 *
    // 16384 bytes. Each payload byte equals k, so order and content can be checked.
    Bytes burst;
    for (int k = 0; k < 200; ++k) {
        const Bytes p = Publish("n/" + std::to_string(k), Bytes(300, static_cast<uint8_t>(k)));
        burst.insert(burst.end(), p.begin(), p.end());
    }
    ASSERT_GT(burst.size(), 16384u * 3);
    l.broker.Write(burst);
    MQTT_MESSAGE m{};
    int got = 0;
    for (int i = 0; i < 5000 && got < 200; ++i) {
        ASSERT_TRUE(l.client.Poll(m));
        if (m.length != 0) {
            EXPECT_EQ(std::string(m.topic), "n/" + std::to_string(got));
            EXPECT_EQ(static_cast<uint8_t>(m.payload[0]), static_cast<uint8_t>(got));
            ++got;
        }
    }
    EXPECT_EQ(got, 200);
}

TEST(MqttClientTest, KeepAliveOnTheTestClock) {
    Link l;
    ASSERT_TRUE(l.ok);
    ASSERT_TRUE(l.Session());
    MQTT_MESSAGE m{};
    // At exactly 15000 nothing is sent; the PINGREQ C0 00 goes out only one unit later.
    l.clock.Sleep(15000);
    EXPECT_TRUE(l.client.Poll(m));
    EXPECT_EQ(l.broker.ReadAll(20), Bytes{}) << "not before 15 s have passed";
    l.clock.Sleep(1);
    EXPECT_TRUE(l.client.Poll(m));
    EXPECT_EQ(l.broker.ReadAll(), (Bytes{0xC0, 0x00}));
    // The PINGRESP keeps the session.
    l.broker.Write({0xD0, 0x00});
    // Lets the PINGRESP be read so the ping counts as answered before the next interval.
    for (int i = 0; i < 20; ++i) {
        l.client.Poll(m);
        ::usleep(500);
    }
    l.clock.Sleep(15001);
    EXPECT_TRUE(l.client.Poll(m));
    EXPECT_EQ(l.broker.ReadAll(), (Bytes{0xC0, 0x00}));
    // No answer this time: closed with error 9 at the next keep-alive moment.
    l.clock.Sleep(15001);
    EXPECT_FALSE(l.client.Poll(m));
    EXPECT_EQ(l.client.Error(), kMqttErrPingTimeout);
    EXPECT_EQ(l.client.State(), kMqttClosed);
}

// Uplinks arrive faster than they are read: the PINGRESP waits behind the
// backlog for longer than the keep-alive. Every packet read proves the
// connection alive, so the session stays and nothing queued is lost.
TEST(MqttClientTest, KeepAliveHoldsWhileABacklogIsRead) {
    // 400 deliveries at 100 units each advance the clock 40000 past the PINGREQ, well beyond the
    // 15000 keep-alive, and the PINGRESP sits only after the backlog.
    Link l;
    ASSERT_TRUE(l.ok);
    ASSERT_TRUE(l.Session());
    MQTT_MESSAGE m{};
    l.clock.Sleep(15001);
    ASSERT_TRUE(l.client.Poll(m));
    ASSERT_EQ(l.broker.ReadAll(), (Bytes{0xC0, 0x00}));
    constexpr int kBacklog = 400;
    Bytes backlog;
    for (int k = 0; k < kBacklog; ++k) {
        const Bytes p = Publish("u/" + std::to_string(k), Bytes(40, static_cast<uint8_t>(k)));
        backlog.insert(backlog.end(), p.begin(), p.end());
    }
    backlog.push_back(0xD0);
    backlog.push_back(0x00);
    l.broker.Write(backlog);
    // 100 ms of the clock per packet: 40 s to read the backlog.
    int got = 0;
    for (int i = 0; i < 20000 && got < kBacklog; ++i) {
        ASSERT_TRUE(l.client.Poll(m))
            << "closed after " << got << " uplinks, error " << l.client.Error();
        if (m.length != 0) {
            EXPECT_EQ(std::string(m.topic), "u/" + std::to_string(got));
            ++got;
            l.clock.Sleep(100);
        }
    }
    EXPECT_EQ(got, kBacklog);
    EXPECT_EQ(l.client.State(), kMqttSession);
    // The keep-alive went on meanwhile: a PINGREQ every 15 s of silence from us.
    const Bytes pings = l.broker.ReadAll();
    // The broker may get any number of pings, but each is a whole C0 00 pair, so the count is even
    // and only those two byte values appear.
    EXPECT_GE(pings.size(), 2u);
    EXPECT_EQ(pings.size() % 2, 0u);
    for (uint8_t b : pings) {
        EXPECT_TRUE(b == 0xC0 || b == 0x00);
    }
}

TEST(MqttClientTest, OpenRulesAndPeerClose) {
    // Without SetServer there is no host, so Open fails with kMqttErrNoHost and the state stays
    // closed.
    MQTTClient client;
    EXPECT_FALSE(client.Open());
    EXPECT_EQ(client.Error(), kMqttErrNoHost);
    EXPECT_EQ(client.State(), kMqttClosed);
    Link l;
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.client.Open()) << "open in state 2 does nothing";
    EXPECT_EQ(l.client.State(), kMqttOpen);
    ASSERT_TRUE(l.Session());
    // The peer closing must surface as a failed Poll with kMqttErrDisconnected.
    l.broker.CloseConnection();
    MQTT_MESSAGE m{};
    bool broke = false;
    for (int i = 0; i < 100 && !broke; ++i) {
        broke = !l.client.Poll(m);
        ::usleep(500);
    }
    EXPECT_TRUE(broke);
    EXPECT_EQ(l.client.Error(), kMqttErrDisconnected);
}

TEST(MqttClientTest, ProtocolLog) {
    char dir_template[] = "/tmp/kalvet-mqttlog-XXXXXX";
    // mkdtemp replaces the X's to give a fresh directory, removed at the end.
    const std::string dir = ::mkdtemp(dir_template);
    Link l;
    ASSERT_TRUE(l.ok);
    l.client.OpenLog(dir + "/MQTT.log");
    ASSERT_TRUE(l.Session());
    l.client.CloseLog();
    std::ifstream in(dir + "/MQTT.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 17 is the CONNECT for id "c": a 15-byte body (8 name + 1 level + 1 flags + 2 keep-alive + 3
    // id) plus header and length byte. The RCV, Remaining Length and lengthLength lines describe
    // the 4-byte CONNACK. Sent bytes are dumped with ">" and received ones with "<".
    EXPECT_NE(log.find(":  SEND: 17\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(":   10   >  \r\n"), std::string::npos);
    EXPECT_NE(log.find(":  RCV: 4 bytes\r\n"), std::string::npos);
    EXPECT_NE(log.find(":        <  20  \r\n"), std::string::npos);
    EXPECT_NE(log.find(":  Remaining Length=2\r\n"), std::string::npos);
    EXPECT_NE(log.find(":  lengthLength=1\r\n"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// The character column of the CONNECT dump would spell the password: the log
// shows stars for its bytes, the broker still gets the password itself.
TEST(MqttClientTest, ProtocolLogMasksThePassword) {
    // The wire must hold 00 05 user1 00 03 Pw7 (12 bytes) unmasked.
    char dir_template[] = "/tmp/kalvet-mqttlog-XXXXXX";
    const std::string dir = ::mkdtemp(dir_template);
    Link l;
    ASSERT_TRUE(l.ok);
    l.client.OpenLog(dir + "/MQTT.log");
    ASSERT_TRUE(l.client.Connect("c", "user1", "Pw7", "", 0, false, ""));
    const std::vector<uint8_t> wire = l.broker.ReadAll(50);
    l.client.CloseLog();
    const std::string sent(wire.begin(), wire.end());
    EXPECT_NE(sent.find(std::string("\0\x05user1\0\x03Pw7", 12)), std::string::npos);
    std::ifstream in(dir + "/MQTT.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string column;  // the character column of the sent bytes, in order
    // Each sent byte has its own dump line ending " >  \r\n", with its character just before that,
    // so the collected column has one character per wire byte. The user name appears, then the two
    // length characters, then *** where the password was.
    for (size_t at = log.find(" >  \r\n"); at != std::string::npos;
         at = log.find(" >  \r\n", at + 1)) {
        column += log[at - 1];
    }
    EXPECT_EQ(column.size(), wire.size());
    EXPECT_NE(column.find("user1  ***"), std::string::npos) << column;
    EXPECT_EQ(column.find("Pw7"), std::string::npos) << column;
    EXPECT_EQ(log.find("Pw7"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lorawan

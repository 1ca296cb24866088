/*
 * Tests TTCPClient's non-blocking connect, send, receive, discard and close against a FakeBroker
 * peer, plus a refused port and names that cannot be resolved. ConnectWithin polls WaitConnected
 * with one-unit waits and stops early on any error other than kErrTimedOut.
 */
#include <errno.h>
#include <gtest/gtest.h>

#include "fake_broker.h"
#include "lorawan/tcp_client.h"
#include "support/mosquitto_process.h"

namespace lorawan {
namespace {

bool ConnectWithin(TTCPClient& tcp, int polls) {
    for (int i = 0; i < polls; ++i) {
        if (tcp.WaitConnected(1))
            return true;
        // Only a timeout means the attempt is still pending; any other error ends it.
        if (tcp.LastError() != kErrTimedOut)
            return false;
    }
    return false;
}

TEST(TcpClientTest, ConnectTransferClose) {
    testing_support::FakeBroker peer;
    TTCPClient tcp;
    // Before Connect there is no socket: no bytes, no result, Send fails with kErrNotSocket, yet
    // Discard still succeeds.
    EXPECT_EQ(tcp.BytesAvailable(), 0);
    EXPECT_EQ(tcp.Result(), kTcpNotDone);
    EXPECT_FALSE(tcp.Send("x", 1));
    EXPECT_EQ(tcp.LastError(), kErrNotSocket);
    EXPECT_TRUE(tcp.Discard());

    ASSERT_TRUE(tcp.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(ConnectWithin(tcp, 1000));
    EXPECT_TRUE(tcp.WaitConnected(1)) << "stays connected";
    EXPECT_NE(tcp.LocalAddress().sin_port, 0);

    ASSERT_TRUE(tcp.Send("abc", 3));
    EXPECT_EQ(peer.Read(3), (std::vector<uint8_t>{'a', 'b', 'c'}));
    peer.Write({1, 2, 3, 4});
    ASSERT_TRUE(tcp.WaitReady(true, false, false, 1000));
    // Waits until all four bytes are buffered, so the counts below are exact.
    while (tcp.BytesAvailable() < 4)
        ::usleep(100);
    uint8_t buf[4];
    ASSERT_TRUE(tcp.Receive(buf, 2));
    EXPECT_EQ(tcp.BytesAvailable(), 2);
    EXPECT_TRUE(tcp.Discard());
    EXPECT_EQ(tcp.BytesAvailable(), 0);

    // The peer closes: a one-byte receive comes back short.
    peer.CloseConnection();
    ASSERT_TRUE(tcp.WaitReady(true, false, false, 1000));
    // After the peer closes, even a one-byte Receive falls short and reports kTcpShort.
    EXPECT_FALSE(tcp.Receive(buf, 1));
    EXPECT_EQ(tcp.Result(), kTcpShort);
    EXPECT_TRUE(tcp.Close());
    EXPECT_FALSE(tcp.HasSocket());
    // Closing an already closed client still succeeds.
    EXPECT_TRUE(tcp.Close());
}

TEST(TcpClientTest, RefusedAndUnresolvable) {
    TTCPClient tcp;
    const uint16_t closed = testing_support::FreePort();
    // The non-blocking attempt starts even though nothing listens; the refusal shows up only in
    // ConnectWithin.
    ASSERT_TRUE(tcp.Connect("127.0.0.1", closed)) << "the attempt starts";
    EXPECT_FALSE(ConnectWithin(tcp, 1000));
    EXPECT_EQ(tcp.LastError(), ECONNREFUSED) << "a pending connection error is seen at once";
    // Names under .invalid never resolve, so Connect fails before any attempt.
    EXPECT_FALSE(tcp.Connect("no-such-host.invalid", 1883));
    EXPECT_EQ(tcp.Result(), kTcpNotDone);
    EXPECT_FALSE(tcp.Connect("", 1883));
    in_addr a{};
    EXPECT_TRUE(tcp.Resolve("10.0.0.5", a));
    EXPECT_EQ(a.s_addr, htonl(0x0A000005));
}

TEST(TcpClientTest, ReconnectClosesTheOldSocket) {
    testing_support::FakeBroker peer;
    TTCPClient tcp;
    ASSERT_TRUE(tcp.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(ConnectWithin(tcp, 1000));
    // Connecting again drops the established connection, which the peer sees as no further data.
    ASSERT_TRUE(tcp.Connect("127.0.0.1", peer.Port()));
    EXPECT_FALSE(tcp.Connected()) << "a fresh attempt";
    EXPECT_EQ(peer.ReadAll(100), std::vector<uint8_t>{}) << "the old connection was closed";
}

}  // namespace
}  // namespace lorawan

#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace lorawan {

// Result codes.
inline constexpr int kTcpOk = 0;
inline constexpr int kTcpNotDone = 1;
inline constexpr int kTcpSocketError = 2;
inline constexpr int kTcpShort = 3;

// Error codes of the client itself (as the socket library of the design has them).
inline constexpr int kErrNotSocket = 10038;
inline constexpr int kErrTimedOut = 10060;

// One outgoing IPv4 TCP connection: a non-blocking connection attempt polled
// with WaitConnected, then blocking transfers guarded by WaitReady and
// BytesAvailable. Every operation returns bool and leaves result and last
// error behind. One thread at a time.
class TTCPClient {
  public:
    TTCPClient();
    ~TTCPClient();

    TTCPClient(const TTCPClient&) = delete;
    TTCPClient& operator=(const TTCPClient&) = delete;

    bool Resolve(const std::string& host, in_addr& address);
    bool SetBlocking(bool blocking);
    bool Connect(const std::string& host, uint16_t port);
    // Waits for the connection attempt to complete, at most timeout_ms or
    // until wake_fd (if any) is readable; Woken() tells the latter apart.
    bool WaitConnected(int timeout_ms, int wake_fd = -1);
    bool Send(const void* data, size_t length);
    bool Receive(void* buffer, size_t length);
    int BytesAvailable();
    bool WaitReady(bool read, bool write, bool error, int timeout_ms);
    // Waits for the socket to become readable or wake_fd to be raised.
    void WaitReadableOr(int wake_fd, int timeout_ms);
    bool Discard();
    bool Close();
    // Takes over a socket that is already connected (a socketpair in tests).
    void Adopt(int socket);

    bool HasSocket() const { return socket_ >= 0; }
    bool Connected() const { return connected_; }
    int Result() const { return result_; }
    int LastError() const { return last_error_; }
    int LastCount() const { return last_count_; }
    bool Woken() const { return woken_; }
    const sockaddr_in& LocalAddress() const { return local_; }
    const sockaddr_in& RemoteAddress() const { return remote_; }

  private:
    bool Fail(int result, int error);

    int socket_ = -1;  // none
    bool connected_ = false;
    int result_ = 0;
    sockaddr_in local_{};
    sockaddr_in remote_{};
    int last_count_ = 0;
    int last_error_ = 0;
    bool woken_ = false;
};

}  // namespace lorawan

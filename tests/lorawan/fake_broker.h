/*
 * Gives tests a single-connection TCP peer on a kernel-chosen loopback port, so they can exchange
 * exact bytes with the client under test. The constructor binds and listens. Accept must succeed
 * before Read, ReadAll or Write use the connection. The destructor closes both sockets.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace testing_support {

// A broker written in the test: one loopback listener, one accepted
// connection, exact bytes in and out.
class FakeBroker {
  public:
    FakeBroker() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        // The zeroed address left the port at 0, so the kernel picked a free one, which
        // getsockname reads back here for Port.
        port_ = ntohs(a.sin_port);
    }
    ~FakeBroker() {
        CloseConnection();
        ::close(listener_);
    }

    uint16_t Port() const { return port_; }

    bool Accept(int timeout_ms = 2000) {
        pollfd p{listener_, POLLIN, 0};
        // A timeout and a poll error both return false and leave conn_ unchanged.
        if (::poll(&p, 1, timeout_ms) <= 0) {
            return false;
        }
        conn_ = ::accept(listener_, nullptr, nullptr);
        return conn_ >= 0;
    }

    // Exactly n bytes (fewer after timeout_ms).
    std::vector<uint8_t> Read(size_t n, int timeout_ms = 2000) {
        std::vector<uint8_t> out;
        // Each poll gets the full timeout afresh, so the total wait can exceed timeout_ms while
        // data keeps trickling in.
        while (out.size() < n) {
            pollfd p{conn_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) <= 0) {
                break;
            }
            uint8_t buf[4096];
            // Asking for at most the remaining count leaves later bytes in the socket for the next
            // read.
            const ssize_t r = ::recv(conn_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (r <= 0) {
                break;
            }
            out.insert(out.end(), buf, buf + r);
        }
        return out;
    }

    // Everything that arrives within timeout_ms.
    std::vector<uint8_t> ReadAll(int timeout_ms = 50) {
        std::vector<uint8_t> out;
        // Ends only after timeout_ms passes with no data, or when the peer closes or recv fails.
        while (true) {
            pollfd p{conn_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) <= 0) {
                break;
            }
            uint8_t buf[4096];
            const ssize_t r = ::recv(conn_, buf, sizeof buf, 0);
            if (r <= 0) {
                break;
            }
            out.insert(out.end(), buf, buf + r);
        }
        return out;
    }

    void Write(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE. A partial send is continued
            // from where it stopped, and a failure ends the loop silently.
            const ssize_t w = ::send(conn_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (w <= 0) {
                break;
            }
            done += static_cast<size_t>(w);
        }
    }

    void CloseConnection() {
        if (conn_ >= 0) {
            ::close(conn_);
            // Resetting to -1 turns a second call, such as the destructor's, into a no-op.
            conn_ = -1;
        }
    }

  private:
    int listener_ = -1;
    int conn_ = -1;
    uint16_t port_ = 0;
};

}  // namespace testing_support

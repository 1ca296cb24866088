#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace testing_support {

// An HTTP server on loopback that misbehaves at the byte level: it reads each
// request, sends the scripted bytes and then ends the connection the scripted
// way (close, reset, or stall until the client gives up).
class RawHttpServer {
  public:
    enum class End { Close, Reset, Stall };

    RawHttpServer(std::string response, End end, size_t repeat_body_bytes = 0)
        : response_(std::move(response)), end_(end), repeat_(repeat_body_bytes) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 4) != 0) {
            return;
        }
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~RawHttpServer() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(listen_);
    }

    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    int Requests() const { return requests_.load(); }

  private:
    // Waits up to ms for fd to become readable; false on stop or time-out.
    bool Readable(int fd, int ms) {
        for (int waited = 0; waited < ms && !stop_; waited += 20) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                return true;
            }
        }
        return false;
    }

    // Reads the head and the body (by Content-Length) of one request.
    bool ReadRequest(int fd) {
        std::string in;
        char buf[4096];
        while (Readable(fd, 5000)) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                return false;
            }
            in.append(buf, static_cast<size_t>(n));
            const size_t head_end = in.find("\r\n\r\n");
            if (head_end == std::string::npos) {
                continue;
            }
            size_t body = 0;
            const size_t cl = in.find("Content-Length: ");
            if (cl != std::string::npos && cl < head_end) {
                body = std::stoul(in.substr(cl + 16));
            }
            if (in.size() >= head_end + 4 + body) {
                return true;
            }
        }
        return false;
    }

    void SendAll(int fd, const char* data, size_t n) {
        while (n > 0 && !stop_) {
            const ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
            if (k <= 0) {
                return;
            }
            data += k;
            n -= static_cast<size_t>(k);
        }
    }

    void Serve() {
        while (!stop_) {
            if (!Readable(listen_, 100)) {
                continue;
            }
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            if (ReadRequest(fd)) {
                ++requests_;
                SendAll(fd, response_.data(), response_.size());
                const std::string chunk(65536, '7');
                for (size_t sent = 0; sent < repeat_ && !stop_; sent += chunk.size()) {
                    SendAll(fd, chunk.data(), chunk.size());
                }
                if (end_ == End::Stall) {
                    // Holds the connection until the client hangs up.
                    char c;
                    while (Readable(fd, 60000) && ::read(fd, &c, 1) > 0) {
                    }
                } else if (end_ == End::Reset) {
                    // A server dying mid-answer: what was sent has arrived
                    // before the reset (a reset can discard unread data).
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    const linger hard{1, 0};
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                }
            }
            ::close(fd);
        }
    }

    std::string response_;
    End end_;
    size_t repeat_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

}  // namespace testing_support

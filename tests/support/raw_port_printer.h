#pragma once

// Stands in for a network label printer on its raw port (9100 on the line):
// a TCP listener on loopback that keeps what each connection sent. CUPS's
// socket backend connects, sends the job's printer data and closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

namespace testing_support {

class RawPortPrinter {
  public:
    RawPortPrinter() = default;
    ~RawPortPrinter() { Stop(); }
    RawPortPrinter(const RawPortPrinter&) = delete;
    RawPortPrinter& operator=(const RawPortPrinter&) = delete;

    // Listens on 127.0.0.1 at a free port; false when it cannot.
    bool Start() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            return false;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            return false;
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
        return true;
    }
    int Port() const { return port_; }

    // Waits for the next job (a connection closed by the sender); empty after
    // timeout_ms.
    QByteArray TakeJob(int timeout_ms = 60000) {
        QElapsedTimer t;
        t.start();
        do {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!jobs_.isEmpty()) {
                    return jobs_.takeFirst();
                }
            }
            QThread::msleep(50);
        } while (t.elapsed() < timeout_ms);
        return {};
    }

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                continue;
            }
            QByteArray data;
            char buf[65536];
            while (!stop_) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 100) <= 0) {
                    continue;
                }
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) {
                    break;
                }
                data.append(buf, n);
            }
            ::close(c);
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.append(data);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    QList<QByteArray> jobs_;
};

}  // namespace testing_support

/*
 * Implements the IPv4 TCP client on POSIX sockets. Connect resolves the host, binds to any local
 * address and starts a non-blocking connect; WaitConnected polls for completion, optionally beside
 * a wake descriptor, checks the pending error and switches the socket back to blocking. Send,
 * Receive and Discard then transfer with blocking calls, guarded by WaitReady, WaitReadableOr and
 * BytesAvailable. Operations record their outcome in result_ and last_error_ through Fail, so
 * callers read Result and LastError after a false return.
 */
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "lorawan/tcp_client.h"

namespace lorawan {

TTCPClient::TTCPClient() {
    local_.sin_family = AF_INET;
    remote_.sin_family = AF_INET;
}

TTCPClient::~TTCPClient() {
    Close();
}

// Lets callers write return Fail(...); error holds an errno, a resolver code or one of the
// client's own codes.
bool TTCPClient::Fail(int result, int error) {
    result_ = result;
    last_error_ = error;
    return false;
}

bool TTCPClient::Resolve(const std::string& host, in_addr& address) {
    if (host.empty()) {
        return Fail(kTcpNotDone, EINVAL);
    }
    // A dotted address is used as it stands, without a name lookup;
    // 255.255.255.255 cannot be told from the invalid marker and is looked up.
    const in_addr_t dotted = ::inet_addr(host.c_str());
    if (dotted != INADDR_NONE) {
        address.s_addr = dotted;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    // getaddrinfo's own code is kept, except for EAI_SYSTEM, where errno holds the real cause.
    if (rc != 0 || found == nullptr) {
        return Fail(kTcpNotDone, rc == EAI_SYSTEM ? errno : rc);
    }
    // Only the first address found is used; the AF_INET hint makes ai_addr a sockaddr_in.
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

bool TTCPClient::SetBlocking(bool blocking) {
    if (!HasSocket()) {
        return Fail(kTcpNotDone, kErrNotSocket);
    }
    // FIONBIO turns non-blocking mode on for a nonzero value, so blocking maps to 0.
    int on = blocking ? 0 : 1;
    if (::ioctl(socket_, FIONBIO, &on) != 0) {
        return Fail(kTcpNotDone, errno);
    }
    return true;
}

bool TTCPClient::Connect(const std::string& host, uint16_t port) {
    in_addr any{};
    in_addr server{};
    if (!Resolve("0.0.0.0", any) || !Resolve(host, server)) {
        return false;
    }
    Close();
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        return Fail(kTcpNotDone, errno);
    }
    local_ = {};
    local_.sin_family = AF_INET;
    local_.sin_addr = any;
    // Port 0 lets the system choose an ephemeral port; WaitConnected reads the chosen one back.
    local_.sin_port = 0;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&local_), sizeof local_) != 0) {
        return Fail(kTcpNotDone, errno);
    }
    remote_ = {};
    remote_.sin_family = AF_INET;
    remote_.sin_port = htons(port);
    remote_.sin_addr = server;
    // Non-blocking first, so connect returns at once instead of stalling the caller.
    if (!SetBlocking(false)) {
        return false;
    }
    // A started attempt answers "in progress"; an immediate success (possible
    // on loopback) also counts: WaitConnected completes it.
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&remote_), sizeof remote_) != 0 &&
        errno != EINPROGRESS) {
        return Fail(kTcpNotDone, errno);
    }
    // Success means the attempt has started; connected_ stays false until WaitConnected completes
    // it.
    result_ = kTcpOk;
    last_error_ = 0;
    return true;
}

bool TTCPClient::WaitConnected(int timeout_ms, int wake_fd) {
    result_ = kTcpOk;
    last_error_ = 0;
    woken_ = false;
    if (connected_) {
        return true;
    }
    if (!HasSocket()) {
        return Fail(kTcpNotDone, kErrNotSocket);
    }
    pollfd p[2] = {{socket_, POLLOUT, 0}, {wake_fd, POLLIN, 0}};
    // A negative timeout becomes a single check, not an endless wait; a timeout and a wake both
    // give kErrTimedOut with result_ left at kTcpOk. A wake_fd of -1 is ignored by poll.
    if (::poll(p, 2, timeout_ms < 0 ? 0 : timeout_ms) <= 0 || (p[0].revents & POLLOUT) == 0) {
        woken_ = (p[1].revents & POLLIN) != 0;
        last_error_ = kErrTimedOut;
        return false;
    }
    // A refused or failed attempt also makes the socket writable here: the
    // pending error tells it apart.
    int pending = 0;
    socklen_t size = sizeof pending;
    if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &pending, &size) != 0) {
        return Fail(kTcpNotDone, errno);
    }
    if (pending != 0) {
        return Fail(kTcpNotDone, pending);
    }
    // Fills in the address and port the system picked at bind time.
    socklen_t len = sizeof local_;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&local_), &len) != 0) {
        return Fail(kTcpNotDone, errno);
    }
    if (!SetBlocking(true)) {
        return false;
    }
    connected_ = true;
    return true;
}

bool TTCPClient::Send(const void* data, size_t length) {
    result_ = kTcpOk;
    last_error_ = 0;
    if (!HasSocket()) {
        return Fail(kTcpNotDone, kErrNotSocket);
    }
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE.
    const ssize_t n = ::send(socket_, data, length, MSG_NOSIGNAL);
    last_count_ = static_cast<int>(n);
    if (n < 0) {
        return Fail(kTcpSocketError, errno);
    }
    // A partial send is kTcpShort with last_error_ 0; last_count_ tells how much went out.
    if (static_cast<size_t>(n) < length) {
        result_ = kTcpShort;
        return false;
    }
    return true;
}

bool TTCPClient::Receive(void* buffer, size_t length) {
    result_ = kTcpOk;
    last_error_ = 0;
    if (!HasSocket()) {
        return Fail(kTcpNotDone, kErrNotSocket);
    }
    // One blocking recv, which may return fewer bytes than asked.
    const ssize_t n = ::recv(socket_, buffer, length, 0);
    last_count_ = static_cast<int>(n);
    if (n < 0) {
        return Fail(kTcpSocketError, errno);
    }
    if (static_cast<size_t>(n) < length) {
        result_ = kTcpShort;  // 0 bytes: the peer closed the connection
        return false;
    }
    return true;
}

int TTCPClient::BytesAvailable() {
    if (!HasSocket()) {
        Fail(kTcpNotDone, kErrNotSocket);
        return 0;
    }
    int n = 0;
    // FIONREAD counts bytes already queued for reading, 0 when nothing has arrived.
    if (::ioctl(socket_, FIONREAD, &n) != 0) {
        Fail(kTcpNotDone, errno);
        return 0;
    }
    return n;
}

bool TTCPClient::WaitReady(bool read, bool write, bool error, int timeout_ms) {
    last_error_ = 0;
    if (!HasSocket()) {
        return Fail(kTcpNotDone, kErrNotSocket);
    }
    pollfd p{socket_, 0, 0};
    p.events =
        static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0) | (error ? POLLPRI : 0));
    const int rc = ::poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms);
    if (rc < 0) {
        last_error_ = errno;
        return false;
    }
    // A closed or broken connection counts as readable: the read tells.
    return rc > 0 && (p.revents & (p.events | POLLHUP | POLLERR)) != 0;
}

// The poll result is ignored: a timeout, a wake or an error all just return, and the next read
// tells.
void TTCPClient::WaitReadableOr(int wake_fd, int timeout_ms) {
    pollfd p[2] = {{socket_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    ::poll(p, 2, timeout_ms < 0 ? 0 : timeout_ms);
}

bool TTCPClient::Discard() {
    // Nothing queued or a failed count leaves nothing to drop; with 37 bytes queued one 37-byte
    // Receive empties the queue.
    const int n = BytesAvailable();
    if (n <= 0) {
        return true;
    }
    std::vector<char> sink(static_cast<size_t>(n));
    return Receive(sink.data(), sink.size());
}

// The object now owns the socket and closes it in Close or the destructor.
void TTCPClient::Adopt(int socket) {
    Close();
    socket_ = socket;
    connected_ = true;
    result_ = kTcpOk;
    last_error_ = 0;
}

bool TTCPClient::Close() {
    if (!HasSocket()) {
        return true;
    }
    ::shutdown(socket_, SHUT_WR);
    if (::close(socket_) != 0) {
        last_error_ = errno;
    }
    socket_ = -1;
    connected_ = false;
    result_ = kTcpOk;
    return true;
}

}  // namespace lorawan

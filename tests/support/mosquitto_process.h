/*
 * Runs a real mosquitto broker for tests on a free loopback port. FreePort picks the port, and the
 * constructor writes a password file and a config into a fresh temp folder. Start forks the broker
 * and polls with PortAccepts until it listens, while Stop and the destructor end it and remove the
 * folder. Ok reports whether every password command and the start succeeded.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

// A free loopback TCP port (bound once and released).
inline uint16_t FreePort() {
    // Binding with port 0 lets the kernel choose a free port, which getsockname then reads back.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

inline bool PortAccepts(uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Success means something is listening; a refused connection gives false, which Start treats
    // as not yet ready.
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// A real mosquitto broker on a loopback port, with one user in a password
// file and no anonymous access. Stopped (and its folder removed) with the
// object; killed with the test process if that dies first.
class MosquittoProcess {
  public:
    explicit MosquittoProcess(std::vector<std::pair<std::string, std::string>> users)
        : port_(FreePort()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kalvet-mqtt-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        ::chmod(dir_.c_str(), 0755);  // the broker may run as its own user
        const std::string passwd = dir_ + "/passwd";
        ok_ = true;
        for (size_t k = 0; k < users.size(); ++k) {
            // Only the first user gets -c, which creates the password file; later users are added
            // to it.
            const std::string cmd = std::string("mosquitto_passwd -b ") + (k == 0 ? "-c " : "") +
                                    "'" + passwd + "' '" + users[k].first + "' '" +
                                    users[k].second + "' >/dev/null 2>&1";
            // The && skips the command for the remaining users once one fails, and ok_ stays
            // false.
            ok_ = ok_ && std::system(cmd.c_str()) == 0;
        }
        ::chmod(passwd.c_str(), 0644);
        std::ofstream conf(dir_ + "/mosquitto.conf");
        // Started as root, mosquitto would otherwise switch to its own user; this keeps it running
        // as root.
        if (::geteuid() == 0) {
            conf << "user root\n";
        }
        conf << "listener " << port_ << " 127.0.0.1\n"
             << "allow_anonymous false\n"
             << "password_file " << passwd << "\n"
             << "persistence false\n"
             << "log_dest file " << dir_ << "/mosquitto.log\n";
        conf.close();
        ok_ = ok_ && Start();
    }

    ~MosquittoProcess() {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    bool Ok() const { return ok_; }
    uint16_t Port() const { return port_; }

    bool Start() {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const std::string conf = dir_ + "/mosquitto.conf";
            ::execlp("mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Polls for about five seconds (500 tries, 10 ms apart) and stops early if the broker
        // exits, setting pid_ to -1 so Stop does nothing.
        for (int i = 0; i < 500; ++i) {
            if (PortAccepts(port_)) {
                return true;
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // SIGTERM lets the broker shut down and waitpid reaps it, while pid_ = -1 makes a second Stop
    // a no-op.
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

  private:
    uint16_t port_;
    std::string dir_;
    pid_t pid_ = -1;
    bool ok_ = false;
};

}  // namespace testing_support

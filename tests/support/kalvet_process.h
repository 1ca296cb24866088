#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// The built program as a child process on the offscreen platform, on a
// given data folder, without start-up message windows (they go to stderr).
// Killed with the test process if that dies first, and by the destructor.
class KalvetProcess {
  public:
    KalvetProcess(const std::string& program, const std::string& data_dir,
                  std::vector<std::string> args = {}) {
        int err[2];
        if (::pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(err[1], STDERR_FILENO);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("KALVET_DATA_DIR", data_dir.c_str(), 1);
            ::setenv("KALVET_NO_DIALOG", "1", 1);
            args.insert(args.begin(), program);
            std::vector<char*> argv;
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(err[1]);
        err_ = err[0];
        ::fcntl(err_, F_SETFL, O_NONBLOCK);
    }

    ~KalvetProcess() {
        if (Running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (err_ >= 0) {
            ::close(err_);
        }
    }

    KalvetProcess(const KalvetProcess&) = delete;
    KalvetProcess& operator=(const KalvetProcess&) = delete;

    pid_t Pid() const { return pid_; }

    bool Running() {
        if (pid_ <= 0 || status_) {
            return false;
        }
        ReadErr();
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            return false;
        }
        return true;
    }

    // True once the program catches the signal (its handlers stand: the
    // window is built and the event loop is about to run).
    bool Catches(int signal) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("SigCgt:", 0) == 0) {
                const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                return ((mask >> (signal - 1)) & 1ULL) != 0;
            }
        }
        return false;
    }

    void Signal(int signal) const { ::kill(pid_, signal); }

    // The wait status once the process has ended within timeout_ms.
    std::optional<int> WaitExit(int timeout_ms) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Running() && std::chrono::steady_clock::now() < deadline) {
            ReadErr();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ReadErr();
        return status_;
    }

    std::string Stderr() {
        ReadErr();
        return stderr_;
    }

  private:
    void ReadErr() {
        char buf[512];
        ssize_t n;
        while (err_ >= 0 && (n = ::read(err_, buf, sizeof buf)) > 0) {
            stderr_.append(buf, static_cast<size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int err_ = -1;
    std::optional<int> status_;
    std::string stderr_;
};

}  // namespace testing_support

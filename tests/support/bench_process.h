#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

// kalvet-bench as a child process: its device path, its control input and
// its reply lines. Killed with the test process if that dies first.
class BenchProcess {
  public:
    explicit BenchProcess(std::vector<std::string> args) {
        int to_child[2];
        int from_child[2];
        if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
            return;
        }
        // KALVET_BENCH names another bench program (figures of an older build).
        const char* other = std::getenv("KALVET_BENCH");
        std::string program = other != nullptr && *other != 0 ? other : KALVET_BENCH_PATH;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(to_child[0], STDIN_FILENO);
            ::dup2(from_child[1], STDOUT_FILENO);
            std::vector<char*> argv;
            args.insert(args.begin(), program);
            args.push_back("--quit-on-eof");
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        in_ = to_child[1];
        out_ = from_child[0];
        path_ = ReadLine(5000);
    }

    ~BenchProcess() {
        if (in_ >= 0) {
            ::close(in_);
        }
        if (pid_ > 0) {
            int status = 0;
            // It quits when its input ends; make sure of it.
            for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
                ::usleep(10000);
            }
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }

    BenchProcess(const BenchProcess&) = delete;
    BenchProcess& operator=(const BenchProcess&) = delete;

    const std::string& Path() const { return path_; }

    // Sends one control command and returns the bench's reply line (lines
    // of another kind, such as "tx ...", are passed over).
    std::string Command(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            return "";
        }
        for (int k = 0; k < 100; ++k) {
            std::string reply = ReadLine(5000);
            if (reply.empty() || reply.rfind("ok", 0) == 0 || reply.rfind("error", 0) == 0) {
                return reply;
            }
        }
        return "";
    }

    // The next output line ("" after timeout_ms).
    std::string ReadLine(int timeout_ms) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (true) {
            const size_t eol = buffer_.find('\n');
            if (eol != std::string::npos) {
                std::string line = buffer_.substr(0, eol);
                buffer_.erase(0, eol + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) {
                return "";
            }
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) {
                continue;
            }
            char buf[256];
            const ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) {
                return "";
            }
            buffer_.append(buf, static_cast<size_t>(n));
        }
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string path_;
    std::string buffer_;
};

}  // namespace testing_support

/*
 * Runs the bench model behind a pseudo-terminal. Open creates the master and slave pair and keeps
 * both ends. Run then loops, waking with ppoll when the PC sends bytes on the master, when the
 * control input has data, or when the model's next answer byte is due. Bytes from the PC go into
 * the model stamped with the steady clock, and every answer byte the model has ready by then is
 * written back on the master. Control lines are buffered up to a newline and passed to Command,
 * which turns each verb into a model call and returns the reply line that Run prints. Open must
 * succeed before Run.
 */
#include "sim/pty_bench.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>

namespace sim {

// A descriptor that Open never reached is still -1, so only the ends that were actually opened are
// closed; this also covers an Open that failed halfway.
PtyBench::~PtyBench() {
    if (slave_ >= 0) {
        ::close(slave_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

bool PtyBench::Open() {
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal, and O_CLOEXEC
    // keeps it out of child processes; at the end the master is set non-blocking so that reads and
    // writes in Run never stall the loop.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error_ = std::string("pseudo-terminal: ") + ::strerror(errno);
        return false;
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        error_ = std::string("ptsname: ") + ::strerror(errno);
        return false;
    }
    path_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        error_ = std::string("open ") + name + ": " + ::strerror(errno);
        return false;
    }
    // Raw from the start: no echo of the bench's own answers, no line editing.
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

// The steady clock never goes back, as BenchModel requires; its epoch is arbitrary, because only
// differences between readings matter.
BenchModel::Micros PtyBench::Now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string PtyBench::Command(BenchModel& model, const std::string& line, bool& quit,
                              const Extra& extra) {
    // Only the first two words are parsed and any further words are ignored, but an "ok" reply
    // echoes the whole line.
    std::istringstream in(line);
    std::string verb, arg;
    in >> verb >> arg;
    // One clock reading serves the whole command, so a press and a button period start at the same
    // instant.
    const BenchModel::Micros now = Now();
    if (verb == "press") {
        model.Press(now);
    } else if (verb == "cover") {
        model.Cover(true);
    } else if (verb == "uncover") {
        model.Cover(false);
    } else if (verb == "fault") {
        // "fault X" switches X on and "fault -X" switches it off; the error reply quotes the
        // argument with its dash.
        const bool off = !arg.empty() && arg[0] == '-';
        if (!model.SetFault(off ? arg.substr(1) : arg, !off)) {
            return "error unknown fault " + arg;
        }
    } else if (verb == "clear") {
        model.ClearFaults();
    } else if (verb == "operator") {
        // Any argument other than "off" turns the operator on, and so does a missing argument.
        model.SetOperator(arg != "off");
    } else if (verb == "button") {
        // The argument is in seconds; a missing or non-numeric argument gives 0, which stops the
        // periodic presses.
        model.SetButtonEvery(static_cast<uint32_t>(std::atoi(arg.c_str())) * 1000u, now);
    } else if (verb == "state") {
        std::ostringstream out;
        // The flags print as 0 or 1, and the LEDs are cast to int so they print as numbers, not
        // characters.
        out << "ok state relay=" << model.RelayOn() << " red=" << int(model.RedLed())
            << " green=" << int(model.GreenLed()) << " covered=" << model.Covered()
            << " sn=" << model.Config().sn;
        return out.str();
    } else if (verb == "quit") {
        quit = true;
    } else if (verb.empty()) {
        return "";
    } else if (std::string reply = extra ? extra(verb, arg) : ""; !reply.empty()) {
        return reply;
    } else {
        return "error unknown command " + verb;
    }
    // On success the whole line is echoed: "cover" replies "ok cover".
    return "ok " + line;
}

void PtyBench::Run(BenchModel& model, int control_fd, bool quit_on_eof,
                   const std::atomic<bool>& stop, Extra extra) {
    std::string pending;
    bool control_open = control_fd >= 0;
    bool quit = false;
    while (!stop && !quit) {
        // Once the control input has ended, its slot gets -1, which ppoll ignores, so only the
        // master is watched.
        pollfd fds[2] = {{master_, POLLIN, 0}, {control_open ? control_fd : -1, POLLIN, 0}};
        // Woken to the microsecond for the next answer byte: the figures
        // measure the program, not the bench's rounding.
        const BenchModel::Micros next = model.UntilNextByte(Now());
        // With no byte due, the wait is capped at 50 ms so that control input and the stop flag
        // are still checked; a byte due in 1146 µs gives a timeout of 0 s and 1146000 ns.
        const BenchModel::Micros wait = next < 0 ? 50000 : next;
        const timespec timeout{static_cast<time_t>(wait / 1000000),
                               static_cast<long>(wait % 1000000) * 1000};
        ::ppoll(fds, 2, &timeout, nullptr);

        if (fds[0].revents & POLLIN) {
            uint8_t buf[512];
            // At most 512 bytes are read per pass; ppoll reports the rest on the next pass. A read
            // that returns 0 or an error, including EAGAIN on the non-blocking master, is skipped.
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                model.FromPc(buf, static_cast<size_t>(n), Now());
            }
        }
        uint8_t out[512];
        size_t n;
        // The clock is read again for each batch, so bytes that became due while the previous
        // batch was being written go out in the same pass.
        while ((n = model.TakeReady(Now(), out, sizeof out)) > 0) {
            size_t done = 0;
            while (done < n) {
                const ssize_t w = ::write(master_, out + done, n - done);
                if (w > 0) {
                    done += static_cast<size_t>(w);
                } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                    break;
                } else {
                    // On EAGAIN, EINTR or a zero-length write, the loop waits up to 10 ms for room
                    // and then tries again.
                    pollfd p{master_, POLLOUT, 0};
                    ::poll(&p, 1, 10);
                }
            }
        }
        // POLLHUP is included so that the end of the control input is noticed even with no data;
        // the read then returns 0.
        if (control_open && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buf[256];
            const ssize_t r = ::read(control_fd, buf, sizeof buf);
            if (r <= 0) {
                control_open = false;
                // Without quit_on_eof, the bench goes on serving the PC after the control input
                // ends.
                if (quit_on_eof) {
                    quit = true;
                }
            } else {
                pending.append(buf, static_cast<size_t>(r));
                size_t eol;
                // Each complete line is handled in turn, and a partial tail waits in pending for
                // its newline. Lines after a "quit" in the same read still run before the loop
                // ends.
                while ((eol = pending.find('\n')) != std::string::npos) {
                    const std::string reply = Command(model, pending.substr(0, eol), quit, extra);
                    pending.erase(0, eol + 1);
                    if (!reply.empty()) {
                        std::printf("%s\n", reply.c_str());
                        std::fflush(stdout);
                    }
                }
            }
        }
    }
}

}  // namespace sim

/*
 * Turns termination signals into a call on the GUI thread through a pipe. The constructor makes a
 * non-blocking pipe, publishes its write end for the handler and lets a socket notifier watch the
 * read end. OnSignal writes one byte per signal. Drain, run by the notifier in the event loop,
 * reads every queued byte, restores the default action and passes on the last signal number.
 */
#include "app/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end for the handler; one set of handlers per process.
volatile sig_atomic_t g_write_fd = -1;

void OnSignal(int signal) {
    const int saved = errno;
    // One byte carries each signal number, and write is allowed inside a signal handler where no
    // Qt call is.
    const unsigned char number = static_cast<unsigned char>(signal);
    (void)!::write(g_write_fd, &number, 1);  // a full pipe already carries a signal
    errno = saved;
}

void SetHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) {
        ::sigaction(s, &action, nullptr);
    }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> on_signal)
    : on_signal_(std::move(on_signal)) {
    int fds[2];
    // If the pipe cannot be made, no handler or notifier is installed and Installed() reports
    // false.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    g_write_fd = write_fd_;
    notifier_ = std::make_unique<QSocketNotifier>(read_fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
    SetHandler(OnSignal);
}

TerminationSignals::~TerminationSignals() {
    SetHandler(SIG_DFL);
    g_write_fd = -1;
    notifier_.reset();
    for (int fd : {read_fd_, write_fd_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void TerminationSignals::Drain() {
    unsigned char number = 0;
    int last = 0;
    while (::read(read_fd_, &number, 1) == 1) {
        last = number;
    }
    if (last == 0) {
        return;
    }
    SetHandler(SIG_DFL);
    if (on_signal_) {
        on_signal_(last);
    }
}

#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

// SIGTERM, SIGINT and SIGHUP (logout, systemctl, Ctrl+C) turned into a call
// on the GUI thread. The handler only writes the signal number into a pipe;
// a socket notifier reads it in the event loop, where Qt may be called.
// After the first signal the default action is back, so a second one ends a
// stop that hangs.
class TerminationSignals {
  public:
    explicit TerminationSignals(std::function<void(int signal)> on_signal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool Installed() const { return notifier_ != nullptr; }

  private:
    void Drain();

    std::function<void(int)> on_signal_;
    int read_fd_ = -1;
    int write_fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

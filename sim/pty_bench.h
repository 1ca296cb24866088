#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "sim/bench_model.h"

namespace sim {

// The bench model behind a real pseudo-terminal: the program opens the
// slave side like any serial port; the bench answers on the master side.
// Control commands come line by line from a file descriptor (standard input).
class PtyBench {
  public:
    PtyBench() = default;
    ~PtyBench();

    PtyBench(const PtyBench&) = delete;
    PtyBench& operator=(const PtyBench&) = delete;

    // Creates the pseudo-terminal; false with a message in Error().
    bool Open();
    const std::string& Path() const { return path_; }
    const std::string& Error() const { return error_; }

    // Serves until stop is set, "quit" is read, or (with quit_on_eof) the
    // control input ends.
    // Commands the model does not know go to extra (reply "" when unknown).
    using Extra = std::function<std::string(const std::string& verb, const std::string& arg)>;
    void Run(BenchModel& model, int control_fd, bool quit_on_eof, const std::atomic<bool>& stop,
             Extra extra = nullptr);

    // Carries out one control command; the reply line ("ok ..." / "error ...").
    static std::string Command(BenchModel& model, const std::string& line, bool& quit,
                               const Extra& extra = nullptr);

    // The model's time: the steady clock in microseconds.
    static BenchModel::Micros Now();

  private:
    int master_ = -1;
    int slave_ = -1;  // kept open so the master never sees a hang-up
    std::string path_;
    std::string error_;
};

}  // namespace sim

#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/signalled_flag.h"
#include "link/link_host.h"

namespace testing_support {

// A link host that keeps every debug line and answers the stop questions
// from flags or from a predicate (for a stop at a given time).
class RecordingHost : public tulink::LinkHost {
  public:
    void LogLine(const std::string& text) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(text);
    }
    bool StopRequested() override {
        return abort.load() || terminated.load() || (stop_when && stop_when());
    }
    bool Terminated() override { return terminated.load(); }
    base::WakeSignal& StopSignal() override { return stop_signal_; }

    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> TakeLines() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        out.swap(lines_);
        return out;
    }

  private:
    base::WakeSignal stop_signal_;

  public:
    base::SignalledFlag abort{stop_signal_};
    base::SignalledFlag terminated{stop_signal_};
    std::function<bool()> stop_when;

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace testing_support

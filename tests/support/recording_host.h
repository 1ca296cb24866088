#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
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
        ticks_.push_back(clock != nullptr ? clock->Tick() : 0);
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
        ticks_.clear();
        return out;
    }
    // The ticks of clock at which lines starting with prefix were logged.
    std::vector<uint32_t> TicksOf(const std::string& prefix) {
        std::lock_guard lock(mutex_);
        std::vector<uint32_t> out;
        for (size_t k = 0; k < lines_.size(); ++k) {
            if (lines_[k].rfind(prefix, 0) == 0) {
                out.push_back(ticks_[k]);
            }
        }
        return out;
    }

  private:
    base::WakeSignal stop_signal_;

  public:
    base::SignalledFlag abort{stop_signal_};
    base::SignalledFlag terminated{stop_signal_};
    std::function<bool()> stop_when;
    base::Clock* clock = nullptr;  // set: each line notes its tick

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<uint32_t> ticks_;
};

}  // namespace testing_support

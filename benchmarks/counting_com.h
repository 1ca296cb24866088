#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "link/com.h"
#include "link/tu_frames.h"

namespace benchmarks {

// What a transfer put on the line, counted at the PC's port.
struct LinkCounts {
    uint64_t bytes = 0;      // both directions
    uint64_t frames = 0;     // requests the PC sent (each has one answer)
    uint64_t sends = 0;      // "D": one per BUS command attempt
    uint64_t polls = 0;      // "S" status requests
    uint64_t not_ready = 0;  // attempts whose first status poll found no answer
    uint64_t timeouts = 0;   // answers that did not come in time (link lines)

    uint64_t RepeatedPolls() const { return polls > sends ? polls - sends : 0; }
};

// A real serial port that counts every byte that crossed the line and the
// frames the PC sent, by kind.
class CountingCom : public tulink::COM {
  public:
    bool Write(const uint8_t* data, size_t count) override {
        const bool ok = COM::Write(data, count);
        std::lock_guard lock(mutex_);
        counts_.bytes += BytesWritten();
        if (count >= 2) {
            ++counts_.frames;
            if (data[1] == tulink::kTuDaliSend) {
                ++counts_.sends;
                polls_since_send_ = 0;
            } else if (data[1] == tulink::kTuStatus) {
                ++counts_.polls;
                if (++polls_since_send_ == 2) {
                    ++counts_.not_ready;
                }
            }
        }
        return ok;
    }
    bool Read(uint8_t* buffer, size_t count) override {
        const bool ok = COM::Read(buffer, count);
        std::lock_guard lock(mutex_);
        counts_.bytes += BytesRead();
        return ok;
    }
    // Feed it the link's debug lines: it counts the time-out lines.
    void SeeLine(const std::string& line) {
        if (line.rfind(" Нет ответа", 0) == 0 || line.rfind(" Недостаточно", 0) == 0 ||
            line.rfind(" Таймаут", 0) == 0) {
            std::lock_guard lock(mutex_);
            ++counts_.timeouts;
        }
    }
    LinkCounts Counts() {
        std::lock_guard lock(mutex_);
        return counts_;
    }
    void ResetCounts() {
        std::lock_guard lock(mutex_);
        counts_ = {};
        polls_since_send_ = 0;
    }

  private:
    std::mutex mutex_;
    LinkCounts counts_;
    int polls_since_send_ = 0;
};

}  // namespace benchmarks

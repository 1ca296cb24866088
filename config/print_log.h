#pragma once

#include <string>

#include "base/local_time.h"
#include "config/serial_log.h"

namespace config {

// One label job as it ended.
struct PRINT_LOG_ENTRY {
    base::LocalTime time;
    std::string serial;
    std::string template_name;
    std::string printer;
    int job_id = 0;      // CUPS job id, 0 when CUPS took none
    std::string state;   // "completed", "held", "timeout", ...
    std::string reason;  // why it did not print; empty when completed
};

// "13.12.2026 06:40:01;00001234;Корпус;Label;17;completed" and, when the
// label did not come out, ";" and the reason. A ";" or line break inside a
// field becomes a blank, so every line splits into the same fields.
std::string PrintLogLine(const PRINT_LOG_ENTRY& entry);

// print.log in the data folder: one line per label job, Windows-1251 with
// CR LF, rotated at the log size limit like bus.log (SERIAL_LOG). Opened at
// the first line; main thread only.
class PRINT_LOG {
  public:
    explicit PRINT_LOG(std::string file_name) : log_(std::move(file_name)) {
        log_.time_stamps = false;
    }
    void Write(const PRINT_LOG_ENTRY& entry);

  private:
    SERIAL_LOG log_;
};

}  // namespace config

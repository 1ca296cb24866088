/*
 * Formats a finished label job as one semicolon-separated line and appends it to the print log
 * through a SERIAL_LOG, which converts, terminates and rotates it.
 */
#include "config/print_log.h"

#include <cstdio>

namespace config {

namespace {

// A separator or line break in a field would add a column or a line, so each becomes a blank.
std::string Field(std::string text) {
    for (char& c : text) {
        if (c == ';' || c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

std::string PrintLogLine(const PRINT_LOG_ENTRY& e) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d:%02d", e.time.day, e.time.month,
                  e.time.year, e.time.hour, e.time.minute, e.time.second);
    std::string line = std::string(stamp) + ";" + Field(e.serial) + ";" + Field(e.template_name) +
                       ";" + Field(e.printer) + ";" + std::to_string(e.job_id) + ";" +
                       Field(e.state);
    // Completed jobs get six fields, failed ones seven.
    if (!e.reason.empty()) {
        line += ";" + Field(e.reason);
    }
    return line;
}

void PRINT_LOG::Write(const PRINT_LOG_ENTRY& entry) {
    // Each Write retries opening while the log is disabled; if it still fails, WriteText drops the
    // line.
    if (!log_.Enabled()) {
        log_.Open(true);
    }
    log_.WriteText(PrintLogLine(entry));
}

}  // namespace config

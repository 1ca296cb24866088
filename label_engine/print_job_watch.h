#pragma once

#include <atomic>
#include <ctime>
#include <string>

// Following a label's print job through CUPS (libcups, no Qt): the job is
// found by its queue and title, then asked for its state until it is done.
// Blocking calls: run them on a worker thread, never on the window's.
namespace label_engine {

// How a print job ended, as far as the station follows it.
struct PrintJobOutcome {
    bool completed = false;
    int job_id = 0;      // 0 when no job was found
    std::string state;   // for the print log: "completed", "held", "stopped", "aborted",
                         // "canceled", "timeout", "printer-error", "not-found"
    std::string reason;  // why the label did not come out, Russian; empty when completed
};

// The Russian text of a printer-state-reasons keyword; its "-error",
// "-warning" or "-report" suffix does not matter. An unknown keyword is
// given as it stands (without the suffix).
std::string PrinterReasonText(const std::string& keyword);

// What keeps a queue from printing, Russian; empty when nothing does. A
// stopped queue gives its first reason ("принтер приостановлен" after
// cupsdisable) or "принтер остановлен"; a queue that is not stopped counts
// only reasons that are errors ("media-empty-error") or have no suffix,
// except CUPS's own "cups-..." and the transient "connecting-to-device"
// unless with_connecting. An unknown queue gives "принтер не найден"; an
// empty name is the default printer.
std::string PrinterProblem(const std::string& queue, bool with_connecting = false);

// The newest job of the queue with this title created at or after since
// (seconds); 0 when there is none.
int FindJob(const std::string& queue, const std::string& title, std::time_t since);

// Finds the job and follows it until it is completed, held, stopped,
// aborted or cancelled, the queue stops or reports an error reason, or
// timeout_ms passes (then the reason is the queue's problem if it has one,
// "нет связи с принтером" while it still connects or when a socket://
// device takes no connection from the station either, else the time-out).
// stop ends the wait early (outcome "timeout", nothing more asked).
PrintJobOutcome WatchJob(const std::string& queue, const std::string& title, std::time_t since,
                         int timeout_ms, const std::atomic<bool>& stop);

}  // namespace label_engine

/*
 * Prints labels through PrintLabels and hands each reported job to the tracker, which calls Ended
 * when the job finishes or times out. Ended writes a print-log entry and passes the outcome to the
 * Shown callback. Print stores the serial and series so Reprint can repeat them.
 */
#include "ui/labels/label_jobs.h"

#include "base/local_time.h"
#include "ui/common/qt_text.h"
#include "ui/labels/label_printing.h"

namespace ui {

LabelJobs::LabelJobs(std::string log_path, Shown shown)
    : shown_(std::move(shown)),
      log_(std::move(log_path)),
      tracker_(std::make_unique<label_engine::PrintJobTracker>()) {}

LabelJobs::~LabelJobs() {
    // Ended uses log_ and shown_, so no job callback may run after they are gone.
    tracker_.reset();  // ends the waits before the log and the callback go
}

QStringList LabelJobs::Print(QWidget* owner, const QString& serial, const QString& series) {
    last_serial_ = serial;
    last_series_ = series;
    // Set before printing, so Reprint is possible even when every template fails.
    has_last_ = true;
    QStringList errors;
    std::vector<label_engine::PrintJobRequest> sent;
    PrintLabels(owner, serial, series, errors, &sent);
    Follow(std::move(sent));
    return errors;
}

QStringList LabelJobs::Reprint(QWidget* owner) {
    if (!has_last_) {
        return {};
    }
    return Print(owner, last_serial_, last_series_);
}

void LabelJobs::Follow(std::vector<label_engine::PrintJobRequest> sent) {
    for (label_engine::PrintJobRequest& request : sent) {
        // The timeout goes to the tracker in milliseconds (the default 30 s gives 30000). The
        // callback captures this, so the tracker has to end before the object, as the destructor
        // makes sure.
        tracker_->Follow(std::move(request), timeout_s_ * 1000,
                         [this](const label_engine::PrintJobRequest& r,
                                const label_engine::PrintJobOutcome& o) { Ended(r, o); });
    }
}

void LabelJobs::Ended(const label_engine::PrintJobRequest& request,
                      const label_engine::PrintJobOutcome& outcome) {
    config::PRINT_LOG_ENTRY entry;
    entry.time = base::LocalTimeNow();
    entry.serial = request.serial;
    entry.template_name = request.template_name;
    entry.printer = request.queue;
    entry.job_id = outcome.job_id;
    entry.state = outcome.state;
    entry.reason = outcome.reason;
    log_.Write(entry);
    // An empty Shown only logs. The text is empty on completion; otherwise it names the queue and
    // the outcome's reason.
    if (shown_) {
        shown_(outcome.completed, outcome.completed
                                      ? QString()
                                      : "принтер " + Q(request.queue) + " — " + Q(outcome.reason));
    }
}

}  // namespace ui

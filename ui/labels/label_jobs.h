#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "config/print_log.h"
#include "label_engine/print_job_tracker.h"

class QWidget;

namespace ui {

// The labels the station hands to CUPS, followed until they come out: each
// job is watched off the GUI thread (PrintJobTracker), its end written to
// print.log in the data folder, and the window told on its own thread. Keeps
// the last device's serial number and series for "Повторить этикетку".
class LabelJobs {
  public:
    // completed: the label came out; else text is "принтер Label — нет бумаги".
    using Shown = std::function<void(bool completed, const QString& text)>;

    // log_path: the print log's file; timeout_s: how long a job may take.
    LabelJobs(std::string log_path, Shown shown);
    ~LabelJobs();
    LabelJobs(const LabelJobs&) = delete;
    LabelJobs& operator=(const LabelJobs&) = delete;

    void SetTimeoutSeconds(int seconds) { timeout_s_ = seconds; }

    // Prints every ticked template (PrintLabels) and follows the jobs; the
    // serial number and series are kept for Reprint. Gives the templates
    // not printed at all, as PrintLabels does.
    QStringList Print(QWidget* owner, const QString& serial, const QString& series);
    // Follows jobs printed elsewhere ("Этикетка ...").
    void Follow(std::vector<label_engine::PrintJobRequest> sent);

    bool CanReprint() const { return has_last_; }
    // The last Print again, without a question.
    QStringList Reprint(QWidget* owner);

    // Jobs still followed.
    int Running() { return tracker_ ? tracker_->Running() : 0; }

  private:
    void Ended(const label_engine::PrintJobRequest& request,
               const label_engine::PrintJobOutcome& outcome);

    Shown shown_;
    config::PRINT_LOG log_;
    int timeout_s_ = 30;
    bool has_last_ = false;
    QString last_serial_;
    QString last_series_;
    std::unique_ptr<label_engine::PrintJobTracker> tracker_;  // last: joins first
};

}  // namespace ui

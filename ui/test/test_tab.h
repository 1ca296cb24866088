#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>

#include "tab_logic/shift_counters.h"
#include "ui/frame/tab_page.h"

namespace Ui {
class TestTab;
}

namespace engine {
class ResultsArchive;
struct ArchiveResult;
}  // namespace engine

namespace config {
class TFastIniFile;
}

namespace ui {

// The Test tab: the thirteen-row result grid with each step's time, the
// action panel with a countdown on the long waits and "Прервать
// тестирование", the verdict banner and the shift counters; starts and
// breaks the automatic test and archives its verdict. Rows and fonts grow
// with the window so the verdict reads from a distance.
class TestTab : public TabPage {
    Q_OBJECT

  public:
    explicit TestTab(QWidget* parent = nullptr);
    ~TestTab() override;

    void ClearTestGrid();
    void ButtonStartTestClick();
    void ButtonBreakTestClick();

    // Column widths and the information panel's width, from and to the settings.
    void RestoreLayout(config::TFastIniFile& ini);
    void SaveLayout(config::TFastIniFile& ini);

    void UpdateControls() override;
    bool PollsTuStatus() const override { return true; }

    // The records left in the recovery file by an earlier run, or kept from
    // failed writes, written now (at start-up, before closing).
    engine::ArchiveResult FlushArchive();
    // Labels of the passed device that were not printed, under the verdict
    // in a red banner ("Этикетка не напечатана: ..."); nothing when none.
    void ShowLabelErrors(const QStringList& errors);
    // A label came out of the printer: counted beside the shift counters.
    void LabelPrinted();
    // Verdicts not yet in the archive.
    size_t PendingRecords() const;

    void OnTuStatus(engine::TBusTuThread& t) override;
    void OnActionText(engine::TBusTuThread& t) override;
    void OnStepRunning(engine::TBusTuThread& t) override;
    void OnStepPassed(engine::TBusTuThread& t) override;
    void OnStepFailed(engine::TBusTuThread& t) override;
    void OnTestPassed(engine::TBusTuThread& t) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Station: the test unit was lost, the device is untested.
    enum class Verdict { Neutral, Passed, Failed, Station };
    void SelectRow(int row);
    void SetVerdict(const QString& text, Verdict kind);
    void SetValue(int row, const QString& value);
    void StepEnded(int row);
    // counted: the run is a verdict on the device (a lost test unit is none).
    void RunEnded(bool passed, bool counted);
    // Writes the verdict to the archive; a failed write turns the banner red
    // with the file and the reason (the record is kept for the next write).
    void Archive(bool passed, const std::string& verdict, engine::TBusTuThread& t);
    void CountdownTick();
    void FitToSize();
    void FitColumns();
    QStringList ColumnTexts(int column) const;
    void FitVerdictFont();
    void ApplyInfWidth();

    std::unique_ptr<Ui::TestTab> ui_;
    std::unique_ptr<engine::ResultsArchive> archive_;
    tab_logic::ShiftCounters counters_;
    QElapsedTimer run_timer_;
    QElapsedTimer step_timer_;
    int running_step_ = -1;
    QTimer countdown_;
    int countdown_step_ = -1;
    int countdown_left_ = 0;
    std::array<int, 5> base_widths_;  // column widths at the design font size
    double scale_ = 1.0;
    bool fitting_ = false;
    int inf_width_ = 0;
    bool inf_applied_ = false;
    int verdict_px_ = 24;
    int grid_need_ = 0;  // grid width that shows every name and value on one line
};

}  // namespace ui

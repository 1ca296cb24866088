#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "tab_logic/sched_status.h"
#include "tab_logic/sched_table.h"
#include "ui/frame/tab_page.h"

class QAction;
class QMenu;

namespace Ui {
class ScheduleTab;
}
namespace config {
class TFastIniFile;
}

namespace ui {

class ScheduleGridModel;

// The Schedule tab: the device's whole-year switching schedule as a grid
// the technician edits, reads from and writes to the device through the
// worker's schedule jobs, checks by the device's checksum, keeps in CSV
// files and exports. The rules live in tab_logic (SchedTable, the CSV
// file, the column operations, the status texts); the tab moves texts.
class ScheduleTab : public TabPage {
    Q_OBJECT

  public:
    explicit ScheduleTab(QWidget* parent = nullptr);
    ~ScheduleTab() override;

    // The status line of schedule operations is emptied at start-up.
    void ClearStatus();
    // The group-operations check from SETUP/SchedGroup (at start-up).
    void RestoreSettings(config::TFastIniFile& ini);

    void UpdateControls() override;
    // Shows the progress and "Стоп" while a whole-table read or write runs.
    void TimerTick() override;

    void OnDayRead(engine::TBusTuThread& t) override;
    void OnDaysRead(engine::TBusTuThread& t) override;
    void OnDayWritten(engine::TBusTuThread& t) override;
    void OnDaysWritten(engine::TBusTuThread& t) override;
    void OnChecksumRead(engine::TBusTuThread& t) override;

    // Fills and repaints every row from the table (measured by a benchmark).
    void ShowAllSched();

  private:
    void ShowSchedRow(int index);
    // Checks every row; the first faulty cell is selected and named, after
    // the text before (what a file load has to say), in one message.
    bool CheckSchedTable(const QString& before = {});
    void LoadSchedCsv(const QString& path);
    void SaveSchedCsv(const QString& path);
    void SetStatus(tab_logic::SchedEvent event, engine::TBusTuThread& t);
    // Connected, no test and no schedule job of this tab waiting or running.
    bool MayStartJob();
    void JobQueued();
    void RepaintIfVisible();
    int CurrentColumn() const;
    QString CsvFolder() const;
    // Asks for a number (InputText); false on cancel.
    bool AskAmount(const QString& caption, const QString& prompt, int64_t& amount);
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption,
                     void (ScheduleTab::*handler)());

    void ButtonReadAllSchedClick();
    void ButtonWriteAllSchedClick();
    void SpeedButtonShedBreakClick();
    void pmShedCsClick();
    void pmSchedGroupReadWriteClick();
    void pmOpenCsvClick();
    void pmSaveCsvFileClick();
    void pmFillColClick();
    void pmCopyColClick();
    void pmPasteRowClick();
    void pmIncColTimeClick();
    void pmDecCellTimeClick();
    void pmIncValClick();
    void pmDecValClick();
    void pmSchedExcelClick();
    void pmExportSchedTextClick();

    std::unique_ptr<Ui::ScheduleTab> ui_;
    tab_logic::SchedTable table_;
    ScheduleGridModel* model_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* group_item_ = nullptr;
    QString file_name_;  // the last schedule CSV opened or saved
    int copied_column_ = 0;
    bool edited_ = false;  // the operator changed texts since the last load, save, read or write
    bool job_pending_ = false;  // a schedule job queued and not yet ended
    QElapsedTimer job_idle_;    // since the worker was last seen busy with it
};

}  // namespace ui

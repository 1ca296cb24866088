/*
 * Drives the Test tab: it starts and breaks the automatic test on the shared worker thread, fills
 * the step grid from the worker's callbacks and writes each verdict to the results archive. A run
 * clears the grid first. Each step's outcome then sets the time and OK/ERR cells and moves the
 * selection one row down. A failed step or a passed test sets the verdict line and writes an
 * archive record from the worker's serial number, stand and test result. Layout (column widths,
 * information panel width) is read from and written to the ini file.
 */
#include "ui/test_tab.h"

#include <QFont>
#include <QTableWidget>
#include <algorithm>

#include "config/data_folder.h"
#include "config/settings.h"
#include "config/settings_catalog.h"
#include "engine/bus_tu_thread.h"
#include "engine/results_archive.h"
#include "engine/test_result.h"
#include "tab_logic/test_verdict.h"
#include "ui/qt_text.h"
#include "ui/test_grid_delegate.h"
#include "ui_test_tab.h"

namespace ui {

namespace k = config::settings;

namespace {
constexpr int kColumns = 4;
constexpr int kDesignWidths[kColumns] = {40, 317, 150, 112};
}  // namespace

// The delegate is parented to the grid, so the grid owns it. The design widths are only the
// start-up defaults until RestoreLayout overrides them.
TestTab::TestTab(QWidget* parent) : TabPage(parent), ui_(std::make_unique<Ui::TestTab>()) {
    ui_->setupUi(this);
    QTableWidget* grid = ui_->StringGrid1;
    grid->setRowCount(engine::kStepCount);
    grid->setItemDelegate(new TestGridDelegate(grid));
    for (int c = 0; c < kColumns; ++c) {
        grid->setColumnWidth(c, kDesignWidths[c]);
    }
    QFont action_font("Arial");
    action_font.setPixelSize(19);
    ui_->PanelAction->setFont(action_font);
    QFont result_font("Arial");
    result_font.setPixelSize(24);
    ui_->PanelResult->setFont(result_font);
    connect(ui_->ButtonBreakTest, &QPushButton::clicked, this, [this] { ButtonBreakTestClick(); });
    // Creates every cell item, so the callbacks below can call item(row, c) without a null check.
    ClearTestGrid();
}

TestTab::~TestTab() = default;

void TestTab::RestoreLayout(config::TFastIniFile& ini, int window_width) {
    // The width list is seeded with the current widths, and the loop after reading indexes all
    // four entries.
    config::GridColumns columns{"StringGrid1", {}};
    for (int c = 0; c < kColumns; ++c) {
        columns.widths.push_back(ui_->StringGrid1->columnWidth(c));
    }
    ini.ReadGridColWidths("StringGrid", columns);
    for (int c = 0; c < kColumns; ++c) {
        ui_->StringGrid1->setColumnWidth(c, columns.widths[static_cast<size_t>(c)]);
    }
    const int inf_width = ReadSetting(ini, k::PanelInfWidth);
    // The grid pane gets what the info panel leaves, at least 100 px. For example, window 1000 and
    // info 300 give {700, 300}, while window 350 and info 300 give {100, 300}.
    ui_->SplitterTest->setSizes({std::max(window_width - inf_width, 100), inf_width});
}

void TestTab::SaveLayout(config::TFastIniFile& ini) {
    const QList<int> sizes = ui_->SplitterTest->sizes();
    // A collapsed info pane (width 0) is not saved, so the last real width survives.
    if (sizes.size() == 2 && sizes[1] > 0) {
        WriteSetting(ini, k::PanelInfWidth, sizes[1]);
    }
    config::GridColumns columns{"StringGrid1", {}};
    for (int c = 0; c < kColumns; ++c) {
        columns.widths.push_back(ui_->StringGrid1->columnWidth(c));
    }
    ini.WriteGridColWidths("StringGrid", columns);
}

void TestTab::ClearTestGrid() {
    QTableWidget* grid = ui_->StringGrid1;
    for (int row = 0; row < engine::kStepCount; ++row) {
        for (int c = 0; c < kColumns; ++c) {
            // setItem replaces and deletes the previous item, which also drops the old time and
            // result texts.
            grid->setItem(row, c, new QTableWidgetItem());
        }
        grid->item(row, 0)->setText(QString::number(row + 1));
        grid->item(row, 1)->setText(engine::kStepNames[row]);
    }
    ui_->PanelResult->clear();
    SelectRow(0);
}

void TestTab::SelectRow(int row) {
    // A row past the end, as after the last step, leaves the selection alone. The repaint still
    // runs so the delegate redraws the colours.
    if (row >= 0 && row < ui_->StringGrid1->rowCount()) {
        ui_->StringGrid1->selectRow(row);
    }
    ui_->StringGrid1->viewport()->update();
}

void TestTab::UpdateControls() {
    engine::TBusTuThread* worker = Host().Worker();
    ui_->ButtonBreakTest->setEnabled(worker != nullptr &&
                                     worker->state.load() == engine::kStateTesting);
}

void TestTab::ButtonStartTestClick() {
    engine::TBusTuThread* worker = Host().Worker();
    // Ignored without a worker or while a test already runs, so a second click or the test unit's
    // button cannot restart it.
    if (worker == nullptr || worker->state.load() == engine::kStateTesting) {
        return;
    }
    ClearTestGrid();
    // Settings are reloaded before each request, so edits made since the last run apply.
    worker->settings = engine::LoadTestSettings(Host().Settings());
    worker->RequestTest();
    ui_->PanelResult->clear();
    ui_->PanelAction->clear();
    Host().EnableStart(false);
}

void TestTab::ButtonBreakTestClick() {
    engine::TBusTuThread* worker = Host().Worker();
    if (worker != nullptr && worker->state.load() == engine::kStateTesting) {
        // Only sets the flag; the worker thread ends the test itself and reports through the
        // callbacks.
        worker->abort = true;
    }
}

void TestTab::OnTuStatus(engine::TBusTuThread& t) {
    // The test unit's button starts a test while this tab is shown.
    if (t.status_result && (t.Tu().Status().flags & tulink::kTuButton) != 0 &&
        Host().IsCurrentTab(this) && t.state.load() > engine::kStateWaitingTu &&
        t.state.load() != engine::kStateTesting) {
        ButtonStartTestClick();
    }
}

void TestTab::OnActionText(engine::TBusTuThread& t) {
    ui_->PanelAction->setText(Q(t.display_text));
}

void TestTab::OnStepRunning(engine::TBusTuThread& t) {
    if (t.step_index >= 0 && t.step_index < engine::kStepCount) {
        ui_->StringGrid1->item(t.step_index, 2)->setText(Q(t.step_text));
    }
}

void TestTab::OnStepPassed(engine::TBusTuThread& t) {
    const int row = t.step_index;
    ui_->StringGrid1->item(row, 2)->setText(Q(t.step_text));
    ui_->StringGrid1->item(row, 3)->setText("OK");
    ui_->PanelResult->setText(Q(tab_logic::StepPassedLine(row, t.step_text)));
    // Moves the highlight to the next step.
    SelectRow(row + 1);
}

void TestTab::OnStepFailed(engine::TBusTuThread& t) {
    if (t.step_index < 0) {
        ui_->PanelResult->setText(tab_logic::kTestBroken);  // nothing archived
        return;
    }
    const int row = t.step_index;
    // The time is blanked; the "ERR" text makes the delegate paint the row red.
    ui_->StringGrid1->item(row, 2)->setText("");
    ui_->StringGrid1->item(row, 3)->setText("ERR");
    SelectRow(row + 1);
    // A failed run ends the test, so Start is enabled again.
    Host().EnableStart(true);
    ui_->PanelResult->setText(Q(tab_logic::FailedVerdict(t.step_text)));
    engine::ResultsArchive::WriteArchive(
        config::DataFolder, false, t.step_text, t.Tu().Identity().stand,
        static_cast<uint32_t>(t.sn.load()), t.test_result, base::LocalTimeNow());
}

void TestTab::OnTestPassed(engine::TBusTuThread& t) {
    // The verdict shows the serial number, and the archive record stores "OK" as its verdict text.
    ui_->PanelResult->setText(Q(tab_logic::PassedVerdict(t.sn.load())));
    engine::ResultsArchive::WriteArchive(config::DataFolder, true, "OK", t.Tu().Identity().stand,
                                         static_cast<uint32_t>(t.sn.load()), t.test_result,
                                         base::LocalTimeNow());
}

}  // namespace ui

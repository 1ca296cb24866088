// The Test tab of the main window: result grid, action and result panels,
// start and break, the results archive.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "config/data_folder.h"
#include "config/settings.h"
#include "config/settings_catalog.h"
#include "engine/results_archive.h"
#include "engine/test_result.h"
#include "ui/form_tu_qor.h"
#include "ui/test_grid_delegate.h"
#include "ui_form_tu_qor.h"

namespace ui {

namespace {
// Converts a std::string into a QString, reading the bytes as UTF-8, which the Cyrillic texts in
// this file need.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

// Lays out the splitter with the grid on the left and the action panel and Break button on the
// right, puts the result label below it, and wires Break. It ends with ClearTestGrid, which writes
// to both grid_ and panel_result_, so that call has to come after both are built.
void TFormTuQor::BuildTestTab() {
    auto* layout = new QVBoxLayout(ui_->TabSheetTest);
    layout->setContentsMargins(2, 2, 2, 2);
    splitter_test_ = new QSplitter(Qt::Horizontal, ui_->TabSheetTest);
    splitter_test_->setObjectName("SplitterTest");
    // One row per test step (kStepCount) and four columns: number, name, value, result.
    grid_ = new QTableWidget(engine::kStepCount, 4, splitter_test_);
    grid_->setObjectName("StringGrid1");
    grid_->setHorizontalHeaderLabels({"№пп", "Тест", "Значение", "Результат"});
    grid_->verticalHeader()->setVisible(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Parented to the grid, so it is deleted along with it.
    grid_->setItemDelegate(new TestGridDelegate(grid_));
    // Starting column widths in pixels, in column order.
    const int widths[4] = {40, 317, 150, 112};
    for (int c = 0; c < 4; ++c) {
        grid_->setColumnWidth(c, widths[c]);
    }
    panel_inf_ = new QWidget(splitter_test_);
    panel_inf_->setObjectName("PanelInf");
    auto* inf = new QVBoxLayout(panel_inf_);
    inf->setContentsMargins(0, 0, 0, 0);
    panel_action_ = new QLabel(panel_inf_);
    panel_action_->setObjectName("PanelAction");
    panel_action_->setAlignment(Qt::AlignCenter);
    panel_action_->setWordWrap(true);
    panel_action_->setFrameShape(QFrame::StyledPanel);
    QFont action_font("Arial");
    action_font.setPixelSize(19);
    panel_action_->setFont(action_font);
    inf->addWidget(panel_action_, 1);
    auto* panel_break = new QWidget(panel_inf_);
    panel_break->setObjectName("PanelBreak");
    panel_break->setFixedHeight(52);
    auto* break_layout = new QHBoxLayout(panel_break);
    button_break_ = new QPushButton("Прервать тестирование", panel_break);
    button_break_->setObjectName("ButtonBreakTest");
    break_layout->addStretch(1);  // the button stays centred
    break_layout->addWidget(button_break_);
    break_layout->addStretch(1);
    inf->addWidget(panel_break);
    layout->addWidget(splitter_test_, 1);
    panel_result_ = new QLabel(ui_->TabSheetTest);
    panel_result_->setObjectName("PanelResult");
    panel_result_->setFixedHeight(70);
    panel_result_->setAlignment(Qt::AlignCenter);
    panel_result_->setFrameShape(QFrame::StyledPanel);
    QFont result_font("Arial");
    result_font.setPixelSize(24);
    panel_result_->setFont(result_font);
    layout->addWidget(panel_result_);
    connect(button_break_, &QPushButton::clicked, this, [this] { ButtonBreakTestClick(); });
    ClearTestGrid();
}

// Puts a new empty item into every cell, because the step handlers later call item(...)->setText
// and need an item to exist. setItem deletes any item that was there before. Column 0 gets the
// 1-based step number and column 1 gets kStepNames[row], so kStepNames must have at least
// kStepCount entries. The selection goes back to the first step.
void TFormTuQor::ClearTestGrid() {
    for (int row = 0; row < engine::kStepCount; ++row) {
        for (int c = 0; c < 4; ++c) {
            grid_->setItem(row, c, new QTableWidgetItem());
        }
        grid_->item(row, 0)->setText(QString::number(row + 1));
        grid_->item(row, 1)->setText(engine::kStepNames[row]);
    }
    panel_result_->clear();
    SelectRow(0);
}

// A row outside the grid leaves the selection where it was but still repaints. For example, after
// the last step passes, row + 1 equals kStepCount and nothing is selected anew.
void TFormTuQor::SelectRow(int row) {
    if (row >= 0 && row < grid_->rowCount()) {
        grid_->selectRow(row);
    }
    // Repaints the viewport even when the selection has not changed.
    grid_->viewport()->update();
}

// Does nothing without a worker or while a test is running. Test settings are read from the ini
// file again on every start, so changes made in setup take effect without restarting the worker.
// Start stays disabled until a failure (OnStepFailed) or some other code turns it back on.
void TFormTuQor::ButtonStartTestClick() {
    if (!worker_ || worker_->state.load() == engine::kStateTesting) {
        return;
    }
    ClearTestGrid();
    worker_->settings = engine::LoadTestSettings(*config::SettingsIni);
    worker_->RequestTest();
    panel_result_->clear();
    panel_action_->clear();
    ui_->ButtonStartTest->setEnabled(false);
}

// Only raises the worker's abort flag; the worker decides when to stop, and reports the stop
// through OnStepFailed with a negative step index.
void TFormTuQor::ButtonBreakTestClick() {
    if (worker_ && worker_->state.load() == engine::kStateTesting) {
        worker_->abort = true;
    }
}

// The unit's button counts only on a successful status read, only while the Test tab is showing,
// and only when no test is running. It also needs a state above kStateWaitingTu, which relies on
// the numeric order of the state constants.
void TFormTuQor::OnTuStatus(engine::TBusTuThread& t) {
    // The test unit's button starts a test while the Test tab is shown.
    if (t.status_result && (t.Tu().Status().flags & tulink::kTuButton) != 0 &&
        ui_->PageControl1->currentWidget() == ui_->TabSheetTest &&
        t.state.load() > engine::kStateWaitingTu && t.state.load() != engine::kStateTesting) {
        ButtonStartTestClick();
    }
}

void TFormTuQor::OnActionText(engine::TBusTuThread& t) {
    panel_action_->setText(Q(t.display_text));
}

// Indexes outside the grid are ignored, so a running step with no row does not touch the grid.
void TFormTuQor::OnStepRunning(engine::TBusTuThread& t) {
    if (t.step_index >= 0 && t.step_index < engine::kStepCount) {
        grid_->item(t.step_index, 2)->setText(Q(t.step_text));
    }
}

// Writes the measured value and OK into the step's row. The result panel numbers the step from 1,
// so step_index 2 shows "Тест 3: …". The selection then moves on to the next step.
void TFormTuQor::OnStepPassed(engine::TBusTuThread& t) {
    const int row = t.step_index;
    grid_->item(row, 2)->setText(Q(t.step_text));
    grid_->item(row, 3)->setText("OK");
    panel_result_->setText(QString("Тест %1: ").arg(row + 1) + Q(t.step_text));
    SelectRow(row + 1);
}

void TFormTuQor::OnStepFailed(engine::TBusTuThread& t) {
    // A negative index means the run was broken off: only the banner changes, and neither the
    // grid, the Start button nor the archive is touched.
    if (t.step_index < 0) {
        panel_result_->setText("ТЕСТИРОВАНИЕ ПРЕРВАНО !");  // nothing archived
        return;
    }
    // A failed step clears its value, marks ERR and re-enables Start. It then archives a failed
    // record that carries the step text as the reason, the stand number, the serial number as
    // unsigned and the current local time.
    const int row = t.step_index;
    grid_->item(row, 2)->setText("");
    grid_->item(row, 3)->setText("ERR");
    SelectRow(row + 1);
    ui_->ButtonStartTest->setEnabled(true);
    panel_result_->setText("ОШИБКА: " + Q(t.step_text));
    engine::ResultsArchive::WriteArchive(
        config::DataFolder, false, t.step_text, t.Tu().Identity().stand,
        static_cast<uint32_t>(t.sn.load()), t.test_result, base::LocalTimeNow());
}

// A passed device is reported with its serial number and archived with "OK" as the verdict text.
void TFormTuQor::OnTestPassed(engine::TBusTuThread& t) {
    panel_result_->setText("Устройство БУС №" + QString::number(t.sn.load()) + " исправно ...");
    engine::ResultsArchive::WriteArchive(config::DataFolder, true, "OK", t.Tu().Identity().stand,
                                         static_cast<uint32_t>(t.sn.load()), t.test_result,
                                         base::LocalTimeNow());
}

}  // namespace ui

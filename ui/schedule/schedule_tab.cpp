/*
 * Builds the Schedule tab around a SchedTable that the tab owns, shown through ScheduleGridModel,
 * with a context menu of checksum, file, column and export actions. Whole-table reads and writes
 * and checksum reads are queued on the host's worker only when MayStartJob allows. job_pending_
 * then blocks another job until a callback carries a negative callback_argument, or until
 * UpdateControls decides the job was dropped. The On* callbacks store the days the worker received
 * into the table and announce those rows to the model. Menu actions change the table through
 * tab_logic functions and then announce every row. edited_ records unsaved operator changes, so a
 * read can ask before discarding them.
 */
#include "ui/schedule/schedule_tab.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <cstring>

#include "base/text_helpers.h"
#include "config/settings_catalog.h"
#include "engine/bus_tu_thread.h"
#include "tab_logic/sched_check.h"
#include "tab_logic/sched_columns.h"
#include "tab_logic/sched_csv.h"
#include "ui/common/export_grid.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/schedule/schedule_grid_delegate.h"
#include "ui/schedule/schedule_grid_model.h"
#include "ui_schedule_tab.h"

namespace ui {

namespace {

const char* const kCsvFilter = "*.csv (CSV файлы) (*.csv)";
constexpr int kColumnWidth = 64;
constexpr int kDateWidth = 140;
// A job queued while the worker has been idle this long was dropped (a
// restarted worker starts with an empty queue): the buttons come back.
constexpr qint64 kDroppedJobMs = 1000;

// These states mean a schedule job or a test holds the worker. Any other state lets a new job
// start.
bool Busy(int state) {
    return state == engine::kStateScheduleRead || state == engine::kStateScheduleWrite ||
           state == engine::kStateScheduleChecksum || state == engine::kStateTesting;
}

}  // namespace

ScheduleTab::ScheduleTab(QWidget* parent)
    : TabPage(parent), ui_(std::make_unique<Ui::ScheduleTab>()) {
    ui_->setupUi(this);
    ui_->PanelSchedOperation->hide();

    QTableView* grid = ui_->StringGrid2;
    // The model keeps a reference to table_, a member of this tab, so the table lives as long as
    // the model. The date year is fixed when the tab is built.
    model_ = new ScheduleGridModel(table_, QDate::currentDate().year(), this);
    grid->setModel(model_);
    grid->setItemDelegate(new ScheduleGridDelegate(grid));
    // Edits typed into the grid set edited_. The column operations set it themselves, because they
    // change the table without going through setData.
    connect(model_, &ScheduleGridModel::Edited, this, [this] { edited_ = true; });
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->verticalHeader()->hide();  // column 0 holds the row numbers
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < model_->columnCount(); ++c) {
        // Column 11 holds the date and gets the wider width.
        grid->setColumnWidth(c, c == 11 ? kDateWidth : kColumnWidth);
    }
    // Each row is the height of the text "Yy" plus 4 pixels. Fixed resize mode keeps every row at
    // that height.
    const int row_height = QFontMetrics(grid->font()).boundingRect("Yy").height() + 4;
    grid->verticalHeader()->setMinimumSectionSize(row_height);
    grid->verticalHeader()->setDefaultSectionSize(row_height);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    menu_ = new QMenu(this);
    menu_->setObjectName("PopupMenuSched");
    AddItem(menu_, "pmShedCs", "Прочитать контрольную сумму расписания БУС",
            &ScheduleTab::pmShedCsClick);
    menu_->addSeparator();
    group_item_ = AddItem(menu_, "pmSchedGroupReadWrite", "Использовать групповые операции",
                          &ScheduleTab::pmSchedGroupReadWriteClick);
    group_item_->setCheckable(true);
    menu_->addSeparator();
    AddItem(menu_, "pmOpenCsv", "Открыть файл ...", &ScheduleTab::pmOpenCsvClick);
    AddItem(menu_, "pmSaveCsvFile", "Сохранить файл ...", &ScheduleTab::pmSaveCsvFileClick);
    menu_->addSeparator();
    QMenu* column = menu_->addMenu("Столбец");
    column->setObjectName("pmCol");
    AddItem(column, "pmFillCol", "Заполнить столбец значением ...", &ScheduleTab::pmFillColClick);
    AddItem(column, "pmCopyCol", "Копировать весь столбец", &ScheduleTab::pmCopyColClick);
    AddItem(column, "pmPasteRow", "Вставить весь столбец", &ScheduleTab::pmPasteRowClick);
    AddItem(column, "pmIncColTime", "Увеличить время в столбце ...",
            &ScheduleTab::pmIncColTimeClick);
    AddItem(column, "pmDecCellTime", "Уменьшить время в столбце ...",
            &ScheduleTab::pmDecCellTimeClick);
    AddItem(column, "pmIncVal", "Увеличить значение в столбце ...", &ScheduleTab::pmIncValClick);
    AddItem(column, "pmDecVal", "Уменьшить значение в столбце ...", &ScheduleTab::pmDecValClick);
    menu_->addSeparator();
    QMenu* exports = menu_->addMenu("Экспорт");
    exports->setObjectName("pmSchedExport");
    AddItem(exports, "pmSchedExcel", "Документ Microsoft Excel", &ScheduleTab::pmSchedExcelClick);
    AddItem(exports, "pmExportSchedText", "Текстовый документ",
            &ScheduleTab::pmExportSchedTextClick);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is relative to the viewport, so the popup is mapped
    // from the viewport.
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        menu_->popup(ui_->StringGrid2->viewport()->mapToGlobal(at));
    });

    connect(ui_->ButtonReadAllSched, &QPushButton::clicked, this,
            [this] { ButtonReadAllSchedClick(); });
    connect(ui_->ButtonWriteAllSched, &QPushButton::clicked, this,
            [this] { ButtonWriteAllSchedClick(); });
    connect(ui_->SpeedButtonShedBreak, &QToolButton::clicked, this,
            [this] { SpeedButtonShedBreakClick(); });
}

ScheduleTab::~ScheduleTab() = default;

QAction* ScheduleTab::AddItem(QMenu* menu, const char* name, const QString& caption,
                              void (ScheduleTab::*handler)()) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    // Each action calls its member handler through the pointer. The object name lets the item be
    // found by name.
    connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return item;
}

void ScheduleTab::ClearStatus() {
    ui_->LabelSched->clear();
}

void ScheduleTab::RestoreSettings(config::TFastIniFile& ini) {
    // setChecked does not emit triggered, so restoring the check does not write the setting back.
    group_item_->setChecked(config::ReadSetting(ini, config::settings::SchedGroup));
}

bool ScheduleTab::MayStartJob() {
    engine::TBusTuThread* worker = Host().Worker();
    // No job starts without a worker and a connection, while the worker is busy, or while a job
    // from this tab is still pending.
    return worker != nullptr && Host().Connected() && !Busy(worker->state.load()) && !job_pending_;
}

void ScheduleTab::JobQueued() {
    job_pending_ = true;
    // The idle clock starts at queueing, so a worker that never picks the job up counts from that
    // moment.
    job_idle_.restart();
    UpdateControls();
}

void ScheduleTab::UpdateControls() {
    if (job_pending_) {
        engine::TBusTuThread* worker = Host().Worker();
        // While the worker's state is kStateTuCommand or above, it counts as serving jobs and the
        // clock restarts. Otherwise, once more than 1000 ms pass, the job counts as dropped. For
        // example, if a job is queued at t=0 and the worker stays idle, the first UpdateControls
        // call after 1001 ms clears the flag and enables the buttons again. This check runs only
        // when UpdateControls runs.
        if (worker != nullptr && worker->state.load() >= engine::kStateTuCommand) {
            job_idle_.restart();  // serving jobs: ours may still come
        } else if (job_idle_.elapsed() > kDroppedJobMs) {
            job_pending_ = false;
        }
    }
    const bool may = MayStartJob();
    ui_->ButtonReadAllSched->setEnabled(may);
    ui_->ButtonWriteAllSched->setEnabled(may);
}

void ScheduleTab::TimerTick() {
    engine::TBusTuThread* worker = Host().Worker();
    // With no worker the state is taken as 0.
    const int state = worker != nullptr ? worker->state.load() : 0;
    const bool transfer =
        state == engine::kStateScheduleRead || state == engine::kStateScheduleWrite;
    if (transfer) {
        // Progress is shown only during a whole-table read or write. Otherwise the panel is
        // hidden.
        ui_->GaugeSched->setValue(worker->schedule_progress.load());
    }
    ui_->PanelSchedOperation->setVisible(transfer);
}

void ScheduleTab::RepaintIfVisible() {
    if (isVisible()) {
        ui_->StringGrid2->viewport()->update();
    }
}

void ScheduleTab::ShowSchedRow(int index) {
    // index is a 0-based day. The model takes 1-based rows, hence the +1.
    if (index < 0 || index >= tab_logic::kSchedDays) {
        return;
    }
    table_.ShowSchedRow(index);
    model_->RowsChanged(index + 1, index + 1);
}

void ScheduleTab::ShowAllSched() {
    table_.ShowAllSched();
    model_->RowsChanged(1, tab_logic::kSchedDays);
    RepaintIfVisible();
}

bool ScheduleTab::CheckSchedTable(const QString& before) {
    tab_logic::SchedRowFault fault;
    // The result is the 1-based number of the first invalid row, or 0 when every row is valid.
    // fault.column is used as the grid column of the faulty cell.
    const int invalid = table_.CheckSchedTable(&fault);
    if (invalid != 0) {
        // The faulty cell is selected and shown, so the operator sees at
        // once what the message names.
        QTableView* grid = ui_->StringGrid2;
        const QModelIndex cell = model_->index(invalid - 1, fault.column);
        grid->setCurrentIndex(cell);
        grid->scrollTo(cell, QAbstractItemView::PositionAtCenter);
    }
    QString message = before;
    if (invalid != 0) {
        message +=
            (message.isEmpty() ? "" : "\n\n") + Q(tab_logic::SchedFaultMessage(table_, fault));
    }
    // A valid table with no text before shows no dialog.
    if (!message.isEmpty()) {
        ShowError(this, message, "Ошибка");
    }
    return invalid == 0;
}

void ScheduleTab::ButtonReadAllSchedClick() {
    if (!MayStartJob()) {
        return;
    }
    // Reading empties the grid: edits not yet saved or written would be lost.
    if (edited_ &&
        !AskYesNo(this,
                  "В таблице расписания есть изменения, которые не сохранены в файл и не "
                  "записаны в БУС.\nПрочитать расписание из БУС и заменить их?",
                  "Внимание")) {
        return;
    }
    // The state is checked again before anything is cleared.
    if (!MayStartJob()) {
        return;  // the question ran an event loop of its own
    }
    edited_ = false;
    engine::TBusTuThread& worker = *Host().Worker();
    // The table is emptied and shown before the job is queued, so rows fill in as the day
    // callbacks arrive.
    table_.ClearRecords();
    ShowAllSched();
    worker.group_operations = group_item_->isChecked();
    worker.schedule_progress = 0;
    // The range covers day indices 0..kSchedDays-1, the whole year.
    worker.QueueScheduleRead(0, tab_logic::kSchedDays - 1);
    JobQueued();
    ui_->LabelSched->setText(tab_logic::kSchedReadQueued);
}

void ScheduleTab::ButtonWriteAllSchedClick() {
    // Nothing is sent unless every row is valid; the first invalid one is named.
    if (!MayStartJob() || !CheckSchedTable()) {
        return;
    }
    engine::TBusTuThread& worker = *Host().Worker();
    // The texts are rebuilt from the table's records before those records are copied to the
    // worker.
    ShowAllSched();  // the texts as the device will hold them
    edited_ = false;
    // No schedule job runs or waits (MayStartJob): the worker does not read
    // its table meanwhile.
    const tab_logic::SchedTable::Bytes& records = table_.Records();
    std::copy(records.begin(), records.end(), worker.Bus().schedule_table.begin());
    worker.group_operations = group_item_->isChecked();
    worker.schedule_progress = 0;
    worker.QueueScheduleWrite(0, tab_logic::kSchedDays - 1);
    JobQueued();
    ui_->LabelSched->setText(tab_logic::kSchedWriteQueued);
}

void ScheduleTab::SpeedButtonShedBreakClick() {
    engine::TBusTuThread* worker = Host().Worker();
    if (worker == nullptr || !Host().Connected()) {
        return;
    }
    const int state = worker->state.load();
    // Only a whole-table read or write is stopped here. A checksum read or a test is left running.
    if (state == engine::kStateScheduleRead || state == engine::kStateScheduleWrite) {
        worker->abort = true;
    }
}

void ScheduleTab::pmShedCsClick() {
    if (!MayStartJob()) {
        return;
    }
    Host().Worker()->QueueScheduleChecksum();
    JobQueued();
    ui_->LabelSched->setText(tab_logic::kSchedChecksumQueued);
}

void ScheduleTab::pmSchedGroupReadWriteClick() {
    // The action is checkable and triggered fires after the toggle, so isChecked already gives the
    // new state.
    config::WriteSetting(Host().Settings(), config::settings::SchedGroup, group_item_->isChecked());
}

void ScheduleTab::SetStatus(tab_logic::SchedEvent event, engine::TBusTuThread& t) {
    // A negative callback_argument marks the job's last notification. The same value also goes
    // into the status text.
    if (t.callback_argument < 0) {
        job_pending_ = false;  // the job's last notification
    }
    ui_->LabelSched->setText(Q(tab_logic::SchedStatusText(event, t.callback_argument, t.duration_s,
                                                          t.Bus().schedule_checksum)));
}

void ScheduleTab::OnDayRead(engine::TBusTuThread& t) {
    const int index = t.callback_argument;
    // With a negative index, or when StoreDays refuses the buffer, the grid stays as it was, but
    // the status is still updated.
    if (index >= 0 && table_.StoreDays(index, t.Bus().DayBuffer(), 1)) {
        ShowSchedRow(index);
        RepaintIfVisible();
    }
    SetStatus(tab_logic::SchedEvent::DayRead, t);
}

void ScheduleTab::OnDaysRead(engine::TBusTuThread& t) {
    const int first = t.callback_argument;
    // A group read delivers 8 consecutive days starting at first, and each of those rows is
    // announced.
    if (first >= 0 && table_.StoreDays(first, t.Bus().group_buffer.data(), 8)) {
        for (int index = first; index < first + 8; ++index) {
            ShowSchedRow(index);
        }
        RepaintIfVisible();
    }
    SetStatus(tab_logic::SchedEvent::DaysRead, t);
}

void ScheduleTab::OnDayWritten(engine::TBusTuThread& t) {
    SetStatus(tab_logic::SchedEvent::DayWritten, t);
}

void ScheduleTab::OnDaysWritten(engine::TBusTuThread& t) {
    SetStatus(tab_logic::SchedEvent::DaysWritten, t);
}

void ScheduleTab::OnChecksumRead(engine::TBusTuThread& t) {
    SetStatus(tab_logic::SchedEvent::ChecksumRead, t);
}

void ScheduleTab::LoadSchedCsv(const QString& path) {
    // A file that is refused (too large, not a file, unreadable) leaves the
    // grid as it was and says why.
    tab_logic::SchedCsvLoad load;
    const bool loaded = tab_logic::LoadSchedCsv(S(path), table_, load);
    const QString message = Q(tab_logic::SchedCsvLoadMessage(S(path), load));
    if (!loaded) {
        ShowError(this, message, "Ошибка");
        return;
    }
    // Rows are announced only after a successful load. A refused file has already returned above.
    model_->RowsChanged(1, tab_logic::kSchedDays);
    RepaintIfVisible();
    edited_ = false;
    file_name_ = path;
    Host().SetStatusText(1, path);
    // Fills the table up to the first invalid row, which it names together
    // with the day numbers the file held and the device has no day for.
    CheckSchedTable(message);
}

void ScheduleTab::SaveSchedCsv(const QString& path) {
    // The name and status text change even when saving fails, so the next file dialog opens in
    // that folder.
    file_name_ = path;
    Host().SetStatusText(1, path);
    int error = 0;
    if (tab_logic::SaveSchedCsv(S(path), table_, error)) {
        edited_ = false;
    } else {
        // The design says nothing here; the operator must know the file was
        // not written (the old one, if any, is as it was).
        ShowError(this, QString("Не удалось сохранить файл %1: %2").arg(path, std::strerror(error)),
                  "Ошибка");
    }
}

QString ScheduleTab::CsvFolder() const {
    // With no file used yet, the dialogs start in the current directory.
    return file_name_.isEmpty() ? QDir::currentPath() : QFileInfo(file_name_).absolutePath();
}

void ScheduleTab::pmOpenCsvClick() {
    const QString path = AskOpenFileName(this, "Открыть файл", CsvFolder(), kCsvFilter);
    if (!path.isEmpty()) {
        LoadSchedCsv(path);
    }
}

void ScheduleTab::pmSaveCsvFileClick() {
    QString path = AskSaveFileName(this, "Сохранить файл", CsvFolder(), kCsvFilter);
    if (path.isEmpty()) {
        return;
    }
    // .csv is added only when the name has no suffix: "plan" becomes "plan.csv", while "plan.txt"
    // stays as it is.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += ".csv";
    }
    SaveSchedCsv(path);
}

int ScheduleTab::CurrentColumn() const {
    return ui_->StringGrid2->currentIndex().column();
}

bool ScheduleTab::AskAmount(const QString& caption, const QString& prompt, int64_t& amount) {
    QString text = "1";
    // The prompt starts at 1. A cancel leaves amount untouched.
    if (!InputText(this, caption, prompt, text)) {
        return false;
    }
    amount = base::TextToInt(S(text));
    return true;
}

void ScheduleTab::pmFillColClick() {
    const int column = CurrentColumn();
    QString text = "0";
    // Only text columns 1..kSchedTextColumns can be filled. With no current cell the column is -1
    // and is refused. The prompt starts at "0".
    if (column < 1 || column > tab_logic::kSchedTextColumns ||
        !InputText(this, "Заполнение столбца", "Введите текст", text)) {
        return;
    }
    tab_logic::FillColumn(table_, column, S(text));
    edited_ = true;
    model_->RowsChanged(1, tab_logic::kSchedDays);
}

void ScheduleTab::pmCopyColClick() {
    // Only the column number is kept. PasteColumn is given the table and this number at paste
    // time, so it reads the column's texts as they are then.
    copied_column_ = CurrentColumn();
}

void ScheduleTab::pmPasteRowClick() {
    tab_logic::PasteColumn(table_, CurrentColumn(), copied_column_);
    edited_ = true;
    model_->RowsChanged(1, tab_logic::kSchedDays);
}

void ScheduleTab::pmIncColTimeClick() {
    const int column = CurrentColumn();
    int64_t n = 0;
    if (column >= 1 && column <= tab_logic::kSchedTextColumns &&
        AskAmount("Увеличить время", "Введите количество секунд", n)) {
        tab_logic::AddColumnTime(table_, column, n);
        edited_ = true;
        model_->RowsChanged(1, tab_logic::kSchedDays);
    }
}

void ScheduleTab::pmDecCellTimeClick() {
    const int column = CurrentColumn();
    int64_t n = 0;
    if (column >= 1 && column <= tab_logic::kSchedTextColumns &&
        AskAmount("Уменьшить время", "Введите количество секунд", n)) {
        // Decreasing reuses AddColumnTime with the amount negated: 30 seconds becomes -30.
        tab_logic::AddColumnTime(table_, column, -n);
        edited_ = true;
        model_->RowsChanged(1, tab_logic::kSchedDays);
    }
}

void ScheduleTab::pmIncValClick() {
    const int column = CurrentColumn();
    int64_t n = 0;
    // Value operations are refused on a column that ColumnHoldsTimes reports as holding times. The
    // time operations above serve those columns.
    if (column >= 1 && column <= tab_logic::kSchedTextColumns &&
        !tab_logic::ColumnHoldsTimes(table_, column) &&
        AskAmount("Увеличить значение", "Введите добавку", n)) {
        tab_logic::AddColumnValue(table_, column, n);
        edited_ = true;
        model_->RowsChanged(1, tab_logic::kSchedDays);
    }
}

void ScheduleTab::pmDecValClick() {
    const int column = CurrentColumn();
    int64_t n = 0;
    if (column >= 1 && column <= tab_logic::kSchedTextColumns &&
        !tab_logic::ColumnHoldsTimes(table_, column) &&
        AskAmount("Уменьшить значение", "Введите вычитаемое", n)) {
        tab_logic::AddColumnValue(table_, column, -n);
        edited_ = true;
        model_->RowsChanged(1, tab_logic::kSchedDays);
    }
}

void ScheduleTab::pmSchedExcelClick() {
    // The last argument selects the Excel export (true) or the text export (false), both built
    // from the model's cells.
    ExportGrid(this, *model_, true);
}

void ScheduleTab::pmExportSchedTextClick() {
    ExportGrid(this, *model_, false);
}

}  // namespace ui

#include "ui/test/test_tab.h"

#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPalette>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <algorithm>

#include "config/data_folder.h"
#include "config/settings.h"
#include "config/settings_catalog.h"
#include "engine/bus_tu_thread.h"
#include "engine/results_archive.h"
#include "engine/test_result.h"
#include "tab_logic/test_verdict.h"
#include "ui/common/qt_text.h"
#include "ui/test/test_grid_delegate.h"
#include "ui/test/test_grid_layout.h"
#include "ui_test_tab.h"

namespace ui {

namespace k = config::settings;

namespace {

constexpr int kColumns = 5;       // №, test, value, result, time
constexpr int kSavedColumns = 4;  // the widths the settings keep
constexpr std::array<int, kColumns> kDesignWidths = {40, 317, 150, 112, 80};
constexpr int kDesignFontPx = 13;
// Values the value column is sized for before they come: the usual answer
// of each step with a value of its own (longer ones widen it as they come).
const char* const kTypicalValues[] = {"Освещённость: 200,10",  "Напряжение: 228 В",
                                      "Ток: 20 мА, 95 мА",     "U10: 4093,1750,1140",
                                      "S/N: 12345 Попытка: 1", "RSSI=-61,SNR=9"};

}  // namespace

TestTab::TestTab(QWidget* parent)
    : TabPage(parent), ui_(std::make_unique<Ui::TestTab>()), base_widths_(kDesignWidths) {
    ui_->setupUi(this);
    QTableWidget* grid = ui_->StringGrid1;
    grid->setRowCount(engine::kStepCount);
    grid->setItemDelegate(new TestGridDelegate(grid));
    for (int c = 0; c < kColumns; ++c) {
        QTableWidgetItem* heading = grid->horizontalHeaderItem(c);
        heading->setToolTip(heading->text());  // kept whole where the column is narrow
    }
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = grid->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(1, QHeaderView::Stretch);  // the test names take the rest
    // A column the operator widens keeps its width at every window size.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Only a drag with the mouse is the operator's choice.
        if (!fitting_ && column != 1 && column < kColumns &&
            QGuiApplication::mouseButtons() != Qt::NoButton) {
            base_widths_[static_cast<size_t>(column)] = static_cast<int>(size / scale_);
        }
    });
    grid->installEventFilter(this);
    ui_->SplitterTest->setStretchFactor(0, 1);
    ui_->SplitterTest->setStretchFactor(1, 0);  // the information panel keeps its width
    // A width the operator drags to is kept, at the design scale.
    connect(ui_->SplitterTest, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = ui_->SplitterTest->sizes();
        if (sizes.size() == 2 && sizes[1] > 0) {
            inf_width_ = static_cast<int>(sizes[1] / scale_ + 0.5);
        }
    });
    ui_->PanelResult->setMargin(6);
    countdown_.setInterval(1000);
    connect(&countdown_, &QTimer::timeout, this, [this] { CountdownTick(); });
    connect(ui_->ButtonBreakTest, &QPushButton::clicked, this, [this] { ButtonBreakTestClick(); });
    ui_->LabelShift->setText(Q(counters_.Text()));
    ClearTestGrid();
    FitToSize();
}

TestTab::~TestTab() = default;

void TestTab::RestoreLayout(config::TFastIniFile& ini) {
    config::GridColumns columns{"StringGrid1", {}};
    for (int c = 0; c < kSavedColumns; ++c) {
        columns.widths.push_back(base_widths_[static_cast<size_t>(c)]);
    }
    ini.ReadGridColWidths("StringGrid", columns);
    for (int c = 0; c < kSavedColumns; ++c) {
        base_widths_[static_cast<size_t>(c)] = columns.widths[static_cast<size_t>(c)];
    }
    inf_width_ = ReadSetting(ini, k::PanelInfWidth);
    inf_applied_ = false;
    FitToSize();
}

void TestTab::SaveLayout(config::TFastIniFile& ini) {
    if (inf_width_ > 0) {
        WriteSetting(ini, k::PanelInfWidth, inf_width_);  // at the design scale
    }
    config::GridColumns columns{"StringGrid1", {}};
    for (int c = 0; c < kSavedColumns; ++c) {
        columns.widths.push_back(base_widths_[static_cast<size_t>(c)]);
    }
    ini.WriteGridColWidths("StringGrid", columns);
}

void TestTab::showEvent(QShowEvent* event) {
    TabPage::showEvent(event);
    // The splitter has its final width only once the window is laid out;
    // sizes set before that are scaled and the panel would shrink at every start.
    if (!inf_applied_) {
        QTimer::singleShot(0, this, [this] { ApplyInfWidth(); });
    }
}

void TestTab::ApplyInfWidth() {
    if (inf_width_ <= 0) {
        return;
    }
    // The panel grows with the letters, but never takes more than 30 % of
    // the tab from the grid, nor the room the grid needs to show every name
    // and value whole (down to what its button needs).
    const int total = ui_->SplitterTest->width() - ui_->SplitterTest->handleWidth();
    int inf = std::min(static_cast<int>(inf_width_ * scale_), total * 3 / 10);
    if (total - inf < grid_need_) {
        const int least = std::max(ui_->ButtonBreakTest->sizeHint().width() + 12, total / 5);
        inf = std::min(inf, std::max(total - grid_need_, least));
    }
    ui_->SplitterTest->setSizes({total - inf, inf});
    inf_applied_ = true;
}

void TestTab::resizeEvent(QResizeEvent* event) {
    TabPage::resizeEvent(event);
    FitToSize();
    if (inf_applied_) {
        ApplyInfWidth();
    }
}

bool TestTab::eventFilter(QObject* watched, QEvent* event) {
    // The grid gets its height after the banner took its own: fit the rows then.
    if (watched == ui_->StringGrid1 && event->type() == QEvent::Resize && !fitting_) {
        FitToSize();
    }
    return TabPage::eventFilter(watched, event);
}

void TestTab::FitToSize() {
    fitting_ = true;
    QTableWidget* grid = ui_->StringGrid1;
    const int rows = engine::kStepCount;
    const int available = std::max(grid->height() - 2 * grid->frameWidth(), 0);
    const int row_height = std::max(18, available / (rows + 1));
    const int font_px = std::clamp(row_height * 11 / 20, kDesignFontPx, 40);
    scale_ = static_cast<double>(font_px) / kDesignFontPx;
    QFont font = grid->font();
    font.setPixelSize(font_px);
    grid->setFont(font);
    grid->horizontalHeader()->setFont(font);
    grid->verticalHeader()->setDefaultSectionSize(row_height);
    grid->horizontalHeader()->setFixedHeight(std::max(row_height, available - rows * row_height));
    FitColumns();
    QFont action = ui_->PanelAction->font();
    action.setPixelSize(std::clamp(font_px * 3 / 2, 19, 48));
    ui_->PanelAction->setFont(action);
    ui_->LabelCountdown->setFont(action);
    QFont button = ui_->ButtonBreakTest->font();
    button.setPixelSize(std::max(font_px, 13));
    ui_->ButtonBreakTest->setFont(button);
    ui_->PanelBreak->setFixedHeight(std::max(52, font_px * 2 + 12));
    QFont small = ui_->LabelShift->font();
    small.setPixelSize(font_px);
    ui_->LabelShift->setFont(small);
    ui_->LabelRunTime->setFont(small);
    verdict_px_ = std::clamp(height() / 16, 24, 72);
    FitVerdictFont();
    fitting_ = false;
}

QStringList TestTab::ColumnTexts(int column) const {
    QStringList texts;
    const QTableWidget* grid = ui_->StringGrid1;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (const QTableWidgetItem* item = grid->item(row, column)) {
            texts << item->text();
        }
    }
    return texts;
}

void TestTab::FitColumns() {
    // The number, result and time columns as wide as their content, the
    // values on one line (two when the grid is narrow), the names the rest:
    // no step name and no usual value is cut at any window size.
    const bool was_fitting = fitting_;
    fitting_ = true;
    QTableWidget* grid = ui_->StringGrid1;
    QHeaderView* header = grid->horizontalHeader();
    // What each heading needs in the header's own measure, at the grid's size.
    TestGridLayout::Widths headings{};
    for (int c = 0; c < kColumns; ++c) {
        QTableWidgetItem* item = grid->horizontalHeaderItem(c);
        item->setText(item->toolTip());  // the whole heading
        item->setFont(grid->font());
        headings[static_cast<size_t>(c)] = header->sectionSizeHint(c);
    }
    const TestGridLayout layout(grid->font(), headings);
    const QStringList names = ColumnTexts(1);
    QStringList values = ColumnTexts(2);
    for (const char* typical : kTypicalValues) {
        values << typical;
    }
    TestGridLayout::Widths chosen{};
    for (int c = 0; c < kColumns; ++c) {
        // A width the operator dragged to, at this scale.
        const size_t i = static_cast<size_t>(c);
        chosen[i] =
            base_widths_[i] != kDesignWidths[i] ? static_cast<int>(base_widths_[i] * scale_) : 0;
    }
    QFont smallest = grid->font();
    smallest.setPixelSize(TestGridDelegate::kSmallestPx);
    const bool two_lines =
        2 * QFontMetrics(smallest).height() <= grid->verticalHeader()->defaultSectionSize();
    const TestGridLayout::Widths widths =
        layout.Fit(names, values, grid->viewport()->width(), chosen, two_lines);
    for (int c = 0; c < kColumns; ++c) {
        const int width = widths[static_cast<size_t>(c)];
        if (c != 1) {
            grid->setColumnWidth(c, width);
        }
        // A heading wider than its column is drawn smaller, and ends in "…"
        // below a readable size rather than being cut at both ends.
        QTableWidgetItem* item = grid->horizontalHeaderItem(c);
        QFont heading = grid->font();
        for (int px = heading.pixelSize(); header->sectionSizeHint(c) > width && px > 10;) {
            heading.setPixelSize(--px);
            item->setFont(heading);
        }
        for (QString text = item->text(); header->sectionSizeHint(c) > width && text.size() > 1;) {
            text.chop(1);
            item->setText(text + "…");
        }
    }
    grid_need_ = layout.OneLineWidth(names, values) + 2 * grid->frameWidth();
    fitting_ = was_fitting;
}

void TestTab::FitVerdictFont() {
    // The largest size up to the window's that shows the whole text in the
    // banner's height, measured bold as it is drawn. A text too long even at
    // the smallest size (a verdict that could not be archived, with its file
    // and reason) makes the banner taller instead of being cut.
    QLabel* banner = ui_->PanelResult;
    const int base = verdict_px_ * 5 / 2 + 12;
    const int chrome = 2 * (banner->margin() + banner->frameWidth());
    const int width = std::max(banner->width() - chrome, 50);
    QFont font("Arial");
    font.setBold(true);
    int px = verdict_px_;
    QRect need;
    for (;; px -= 2) {
        font.setPixelSize(px);
        need = QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000),
                                               Qt::AlignCenter | Qt::TextWordWrap, banner->text());
        if ((need.width() <= width && need.height() <= base - chrome) || px <= 12) {
            break;
        }
    }
    banner->setFont(font);
    banner->setFixedHeight(std::max(base, need.height() + chrome));
}

void TestTab::SetVerdict(const QString& text, Verdict kind) {
    QLabel* banner = ui_->PanelResult;
    banner->setText(text);
    const char* value = kind == Verdict::Passed    ? "pass"
                        : kind == Verdict::Failed  ? "fail"
                        : kind == Verdict::Station ? "station"
                                                   : "";
    banner->setProperty("verdict", value);
    // White on green or red; neutral in the skin's own colours (an empty
    // palette follows the application's, whatever skin comes later).
    if (kind == Verdict::Neutral) {
        banner->setAutoFillBackground(false);
        banner->setPalette(QPalette());
    } else {
        QPalette colours = banner->palette();
        // Amber for the station's own fault: not a reject, but the operator must act.
        colours.setColor(QPalette::Window, kind == Verdict::Passed    ? QColor(0x1e, 0x8e, 0x3e)
                                           : kind == Verdict::Station ? QColor(0xb3, 0x5c, 0x00)
                                                                      : QColor(0xc5, 0x22, 0x1f));
        colours.setColor(QPalette::WindowText, Qt::white);
        banner->setPalette(colours);
        banner->setAutoFillBackground(true);
    }
    FitVerdictFont();
}

void TestTab::ClearTestGrid() {
    QTableWidget* grid = ui_->StringGrid1;
    for (int row = 0; row < engine::kStepCount; ++row) {
        for (int c = 0; c < kColumns; ++c) {
            grid->setItem(row, c, new QTableWidgetItem());
        }
        grid->item(row, 0)->setText(QString::number(row + 1));
        grid->item(row, 1)->setText(engine::kStepNames[row]);
    }
    SetVerdict("", Verdict::Neutral);
    SelectRow(0);
}

void TestTab::SelectRow(int row) {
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
    if (worker == nullptr || worker->state.load() == engine::kStateTesting) {
        return;
    }
    // A test queued behind a schedule transfer would start later by itself.
    if (worker->ScheduleJobActive()) {
        Host().ShowNotice(tab_logic::kStartRefusedTransfer);
        return;
    }
    if (!Host().ConfirmStart()) {
        return;
    }
    worker = Host().Worker();  // the question ran an event loop of its own
    if (worker == nullptr || worker->state.load() == engine::kStateTesting) {
        return;
    }
    worker->settings = engine::LoadTestSettings(Host().Settings());
    if (!worker->RequestTest()) {
        Host().ShowNotice(tab_logic::kStartRefusedTransfer);
        return;
    }
    ClearTestGrid();
    Host().ShowTab(this);  // started from another tab: the run is followed here
    ui_->PanelAction->clear();
    ui_->LabelCountdown->clear();
    ui_->LabelRunTime->clear();
    run_timer_.start();
    step_timer_.start();
    running_step_ = 0;
    Host().EnableStart(false);
}

void TestTab::ButtonBreakTestClick() {
    engine::TBusTuThread* worker = Host().Worker();
    if (worker != nullptr && worker->state.load() == engine::kStateTesting) {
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
    // A number and its unit stay on one line when the panel wraps the text
    // ("Длительность: 26" over a lone "c").
    QString text = Q(t.display_text);
    static const QRegularExpression number_unit("(\\d) (c|с|мс)$");
    text.replace(number_unit, QString("\\1") + QChar(0x00A0) + "\\2");
    ui_->PanelAction->setText(text);
    // A long wait of this step begins: count its seconds down.
    if (running_step_ >= 0 && !t.display_text.empty() && countdown_step_ != running_step_) {
        const int bound = tab_logic::LongWaitSeconds(running_step_, t.settings.join_timeout);
        if (bound > 0) {
            countdown_step_ = running_step_;
            countdown_left_ = bound;
            ui_->LabelCountdown->setText(Q(tab_logic::CountdownText(countdown_left_)));
            countdown_.start();
        }
    }
}

void TestTab::CountdownTick() {
    --countdown_left_;
    ui_->LabelCountdown->setText(Q(tab_logic::CountdownText(countdown_left_)));
    if (countdown_left_ <= 0) {
        countdown_.stop();
    }
}

void TestTab::OnStepRunning(engine::TBusTuThread& t) {
    if (t.step_index >= 0 && t.step_index < engine::kStepCount) {
        SetValue(t.step_index, Q(t.step_text));
    }
}

void TestTab::SetValue(int row, const QString& value) {
    QTableWidgetItem* cell = ui_->StringGrid1->item(row, 2);
    cell->setText(value);
    cell->setToolTip(value);  // the whole value where the cell ends in "…"
    FitColumns();             // a longer value than usual widens its column
}

void TestTab::StepEnded(int row) {
    if (row >= 0 && row < engine::kStepCount && step_timer_.isValid()) {
        ui_->StringGrid1->item(row, 4)->setText(
            Q(tab_logic::SecondsText(static_cast<uint32_t>(step_timer_.restart()))));
    }
    running_step_ = row + 1;
    countdown_.stop();
    ui_->LabelCountdown->clear();
}

void TestTab::RunEnded(bool passed, bool counted) {
    running_step_ = -1;
    countdown_step_ = -1;
    if (counted) {
        counters_.Add(passed);
        ui_->LabelShift->setText(Q(counters_.Text()));
    }
    if (run_timer_.isValid()) {
        ui_->LabelRunTime->setText("Время теста: " + Q(tab_logic::SecondsText(static_cast<uint32_t>(
                                                         run_timer_.elapsed()))));
    }
}

void TestTab::OnStepPassed(engine::TBusTuThread& t) {
    const int row = t.step_index;
    SetValue(row, Q(t.step_text));
    ui_->StringGrid1->item(row, 3)->setText("OK");
    StepEnded(row);
    SetVerdict(Q(tab_logic::StepPassedLine(row, t.step_text)), Verdict::Neutral);
    SelectRow(row + 1);
}

void TestTab::OnStepFailed(engine::TBusTuThread& t) {
    countdown_.stop();
    ui_->LabelCountdown->clear();
    if (t.step_index < 0) {
        SetVerdict(tab_logic::kTestBroken, Verdict::Neutral);  // nothing archived
        ui_->PanelAction->clear();                             // the device is not at fault
        running_step_ = -1;
        countdown_step_ = -1;
        return;
    }
    const int row = t.step_index;
    // The failed row keeps the selection and shows why it failed (what was
    // measured), instead of an empty value and a frame on a step never run.
    SetValue(row, Q(t.step_text));
    const tab_logic::FailedRun run = tab_logic::FailedRunVerdict(t.failure_kind, t.step_text);
    // A lost test unit is no verdict on the device: no "ERR", no reject, no record.
    ui_->StringGrid1->item(row, 3)->setText(run.device_verdict ? "ERR" : "");
    StepEnded(row);
    SelectRow(row);
    Host().EnableStart(true);
    SetVerdict(Q(run.banner), run.device_verdict ? Verdict::Failed : Verdict::Station);
    RunEnded(false, run.device_verdict);
    if (run.device_verdict) {
        Archive(false, t.step_text, t);
    }
}

void TestTab::OnTestPassed(engine::TBusTuThread& t) {
    SetVerdict(Q(tab_logic::PassedVerdict(t.sn.load())), Verdict::Passed);
    RunEnded(true, true);
    Archive(true, "OK", t);
}

void TestTab::ShowLabelErrors(const QStringList& errors) {
    if (!errors.isEmpty()) {
        SetVerdict(ui_->PanelResult->text() + "\nЭтикетка не напечатана: " + errors.join("; "),
                   Verdict::Failed);
    }
}

void TestTab::LabelPrinted() {
    counters_.AddLabel();
    ui_->LabelShift->setText(Q(counters_.Text()));
}

engine::ArchiveResult TestTab::FlushArchive() {
    if (!archive_) {
        archive_ = std::make_unique<engine::ResultsArchive>(config::DataFolder);
    }
    return archive_->FlushPending();
}

size_t TestTab::PendingRecords() const {
    return archive_ ? archive_->Pending() : 0;
}

void TestTab::Archive(bool passed, const std::string& verdict, engine::TBusTuThread& t) {
    if (!archive_) {
        archive_ = std::make_unique<engine::ResultsArchive>(config::DataFolder);
    }
    const engine::ArchiveResult written =
        archive_->Write(passed, verdict, t.Tu().Identity().stand,
                        static_cast<uint32_t>(t.sn.load()), t.test_result, base::LocalTimeNow());
    if (!written.ok) {
        SetVerdict(ui_->PanelResult->text() + "\n" + Q(written.Message()), Verdict::Failed);
    } else if (written.pending > 0) {
        // This record is in; earlier ones of the other file still wait, and
        // the operator must not forget them behind a plain verdict.
        SetVerdict(ui_->PanelResult->text() + "\n" +
                       QString("Ещё не записаны в архив результатов: %1 (%2)")
                           .arg(written.pending)
                           .arg(written.recoverable ? "хранятся в " + Q(archive_->RecoveryPath())
                                                    : QString("только в памяти")),
                   Verdict::Failed);
    }
}

}  // namespace ui

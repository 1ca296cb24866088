// The Test tab: pass, fail and break on the in-process bench with a virtual
// clock, and one whole real-time run over a pseudo-terminal with kalvet-bench,
// its HTTP servers and a real mosquitto broker.
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>
#include <atomic>

#include "config/temp_dir.h"
#include "support/bench_process.h"
#include "support/event_wait.h"
#include "support/find_control.h"
#include "support/in_process_station.h"
#include "support/mosquitto_process.h"
#include "ui/common/skins.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/frame/form_tu_qor.h"
#include "ui/test/test_grid_layout.h"

class TestTabTest : public QObject {
    Q_OBJECT

  private slots:
    void NewDevicePassesAndIsArchived();
    void FailedStepIsRedAndArchived();
    void BreakEndsWithoutRecord();
    void LostTestUnitIsNoVerdictOnTheDevice();
    void StartDuringATransferOrFromTheManualTab();
    void TestUnitButtonStartsOnlyOnTheTestTab();
    void UnwritableArchiveTurnsTheBannerRedAndKeepsTheRecord();
    void StartAsksWhenTheStationIsNotReady();
    void SelectionNeverLooksLikeAFailure();
    void RowsAndVerdictFitAtEverySize();
    void LongValueLeavesTheUsualValuesWhole();
    void NotArchivedBannerShowsWholeAtTheDefaultSize();
    void ClosingDuringARunAsksFirst();
    void WholeRunOverThePseudoTerminalAndTheBroker();
    void cleanup() { QCOMPARE(ui::PendingAnswers(), 0); }
};

namespace {

using testing_support::Find;

QString Verdict(QWidget& w) {
    return Find<QLabel>(w, "PanelResult")->text();
}

QString Cell(QWidget& w, int row, int column) {
    return Find<QTableWidget>(w, "StringGrid1")->item(row, column)->text();
}

// The worker is idle again (the start button is enabled already while a
// failed run still switches its LEDs and relay off).
bool Idle(ui::TFormTuQor& window) {
    return Find<QPushButton>(window, "ButtonStartTest")->isEnabled() &&
           window.Worker()->state.load() == engine::kStateConnected;
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// KALVET_SCREENSHOTS=<folder> keeps a picture of the window for the docs.
void Picture(QWidget& window, const char* name) {
    if (qEnvironmentVariableIsSet("KALVET_SCREENSHOTS")) {
        window.grab().save(qEnvironmentVariable("KALVET_SCREENSHOTS") + "/" + name);
    }
}

// Real milliseconds; the virtual clock makes a whole run take a fraction of a second.
bool Until(const std::function<bool()>& pred) {
    return testing_support::WaitUntil(pred, 20000);
}

// Shows the window and runs a test that fails in its first step.
bool RunWithLowMains(testing_support::InProcessStation& station) {
    ui::TFormTuQor& w = station.Window();
    w.show();
    if (!Until([&] { return Idle(w); }) || !station.Model().SetFault("u220-low", true)) {
        return false;
    }
    Find<QPushButton>(w, "ButtonStartTest")->click();
    return Until([&] { return Verdict(w).startsWith("ОШИБКА: "); });
}

}  // namespace

void TestTabTest::NewDevicePassesAndIsArchived() {
    testing_support::InProcessStation station("FIO=\xD2\xE5\xF1\xF2\r\n");  // "Тест"
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    QCOMPARE(Cell(w, 0, 1), QString("Проверка платы БУС"));
    QCOMPARE(Cell(w, 12, 0), QString("13"));
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QVERIFY(!Find<QPushButton>(w, "ButtonStartTest")->isEnabled());
    QVERIFY(Until([&] { return Verdict(w).endsWith(" исправно ..."); }));
    QCOMPARE(Verdict(w), QString("Устройство БУС №12345 исправно ..."));
    for (int row = 0; row < 13; ++row) {
        QCOMPARE(Cell(w, row, 3), QString("OK"));
    }
    QCOMPARE(Cell(w, 6, 2), QString("S/N: 12345 Попытка: 1"));
    QCOMPARE(station.Server().fio, std::string("Тест"));
    QCOMPARE(Find<QLabel>(w, "PanelResult")->property("verdict").toString(), QString("pass"));
    for (int row = 0; row < 13; ++row) {
        QVERIFY2(Cell(w, row, 4).endsWith(" с"), qPrintable(Cell(w, row, 4)));
    }
    QVERIFY(Find<QLabel>(w, "LabelRunTime")->text().startsWith("Время теста: "));
    QCOMPARE(Find<QLabel>(w, "LabelShift")->text(),
             QString("Проверено: 1   Исправно: 1   Брак: 0   Выход годных: 100 %   Этикеток: 0"));
    const std::string ok = testing_support::ReadBytes(station.Dir().File("Ok.csv"));
    QCOMPARE(Lines(ok), 2);  // header and the record
    QVERIFY2(ok.find(";12345;S/N: 0;") != std::string::npos, ok.c_str());
    QVERIFY(ok.find(";RSSI=-61,SNR=9;OK;\r\n") != std::string::npos);
    QVERIFY(Until([&] { return Idle(w); }));
}

void TestTabTest::FailedStepIsRedAndArchived() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    QVERIFY(RunWithLowMains(station));
    QCOMPARE(Verdict(w), QString("ОШИБКА: Пониженное напряжение питания U220=170"));
    QCOMPARE(Cell(w, 0, 3), QString("ERR"));
    QCOMPARE(Cell(w, 0, 2), QString("Пониженное напряжение питания U220=170"));
    QCOMPARE(Cell(w, 1, 3), QString(""));
    QCOMPARE(Find<QTableWidget>(w, "StringGrid1")->currentRow(), 0);
    QCOMPARE(Find<QLabel>(w, "PanelResult")->property("verdict").toString(), QString("fail"));
    QCOMPARE(Find<QLabel>(w, "LabelShift")->text(),
             QString("Проверено: 1   Исправно: 0   Брак: 1   Выход годных: 0 %   Этикеток: 0"));
    const std::string error = testing_support::ReadBytes(station.Dir().File("Error.csv"));
    QCOMPARE(Lines(error), 2);
    // "Пониженное" in the result column.
    QVERIFY(error.find(";\xCF\xEE\xED\xE8\xE6\xE5\xED\xED\xEE\xE5") != std::string::npos);
    QVERIFY(!QFile::exists(QString::fromStdString(station.Dir().File("Ok.csv"))));
}

void TestTabTest::BreakEndsWithoutRecord() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    station.HoldInStep(8);  // the run waits for the join until it is broken off
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QVERIFY(Until([&] { return Cell(w, 7, 3) == QString("OK"); }));
    auto* stop = Find<QPushButton>(w, "ButtonBreakTest");
    QVERIFY(Until([&] { return stop->isEnabled(); }));
    stop->click();
    QVERIFY(Until([&] { return Verdict(w) == QString("ТЕСТИРОВАНИЕ ПРЕРВАНО !"); }));
    QVERIFY(Until([&] { return Idle(w); }));
    QVERIFY(!stop->isEnabled());
    QVERIFY(!QFile::exists(QString::fromStdString(station.Dir().File("Ok.csv"))));
    QVERIFY(!QFile::exists(QString::fromStdString(station.Dir().File("Error.csv"))));
}

// The test unit stops answering in step 3: the banner names the lost test
// unit, the device gets no "ERR", no reject and no Error.csv line, while the
// status bar shows the worker waiting for the test unit again.
void TestTabTest::LostTestUnitIsNoVerdictOnTheDevice() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    std::atomic<bool> armed{false};
    station.HoldWhile([&] {
        engine::TBusTuThread* t = station.Worker();
        return !armed.load() && t != nullptr && t->state.load() == engine::kStateTesting &&
               t->step_index == 2;
    });
    const QString shift = Find<QLabel>(w, "LabelShift")->text();
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QVERIFY(Until([&] { return Cell(w, 1, 3) == QString("OK"); }));
    QVERIFY(station.Model().SetFault("tu-silent", true));
    armed = true;
    QVERIFY(Until([&] { return Verdict(w) != QString("Тест 2: Освещённость: 200,10"); }));
    QCOMPARE(Verdict(w), QString("Нет связи с тестовым устройством — устройство не проверено"));
    QCOMPARE(Find<QLabel>(w, "PanelResult")->property("verdict").toString(), QString("station"));
    QCOMPARE(Cell(w, 2, 2), QString("Не удалось получить состояние БУС ..."));
    QCOMPARE(Cell(w, 2, 3), QString(""));
    QCOMPARE(Find<QLabel>(w, "LabelShift")->text(), shift);
    QVERIFY(Until([&] {
        return Find<QLabel>(w, "StatusPanel1")->text() == QString("Ожидание подключения ТУ ...");
    }));
    Picture(w, "test-tab-test-unit-lost.png");
    QVERIFY(!QFile::exists(QString::fromStdString(station.Dir().File("Error.csv"))));
    QVERIFY(!QFile::exists(QString::fromStdString(station.Dir().File("Ok.csv"))));
    // The test unit is back: the next device gets its verdict as usual.
    station.Model().ClearFaults();
    QVERIFY(Until([&] { return Idle(w); }));
    QVERIFY(RunWithLowMains(station));
    QCOMPARE(Find<QLabel>(w, "LabelShift")->text(),
             QString("Проверено: 1   Исправно: 0   Брак: 1   Выход годных: 0 %   Этикеток: 0"));
    QCOMPARE(Lines(testing_support::ReadBytes(station.Dir().File("Error.csv"))), 2);
}

// Start while a schedule read runs: refused with the reason in the status
// bar, and nothing starts by itself once the read ends. Started from the
// Manual tab, the run is shown on the Test tab; a Manual tab request during
// the run is refused with a word instead of running after it.
void TestTabTest::StartDuringATransferOrFromTheManualTab() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    auto* tabs = Find<QTabWidget>(w, "PageControl1");
    auto* status = Find<QStatusBar>(w, "StatusBar1");
    std::atomic<bool> hold{true};
    station.HoldWhile([&] {
        engine::TBusTuThread* t = station.Worker();
        return hold.load() && t != nullptr && t->state.load() == engine::kStateScheduleRead;
    });
    tabs->setCurrentWidget(Find<QWidget>(w, "TabSheetSched"));
    Find<QPushButton>(w, "ButtonReadAllSched")->click();
    QVERIFY(Until([&] { return w.Worker()->state.load() == engine::kStateScheduleRead; }));
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QCOMPARE(status->currentMessage(),
             QString("Тест не начат: идёт обмен расписанием с БУС. Дождитесь его окончания"));
    QCOMPARE(tabs->currentWidget(), Find<QWidget>(w, "TabSheetSched"));
    hold = false;
    QVERIFY(Until([&] { return Idle(w) && !w.Worker()->ScheduleJobActive(); }));
    testing_support::WaitUntil([] { return false; }, 600);  // three status polls were due
    QVERIFY(w.Worker()->state.load() != engine::kStateTesting);
    QCOMPARE(Cell(w, 0, 3), QString(""));

    tabs->setCurrentWidget(Find<QWidget>(w, "TabSheetManul"));
    station.HoldInStep(8);  // the run waits for the join until it is broken off
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QCOMPARE(tabs->currentWidget(), Find<QWidget>(w, "TabSheetTest"));
    QVERIFY(Until([&] { return Cell(w, 7, 3) == QString("OK"); }));
    tabs->setCurrentWidget(Find<QWidget>(w, "TabSheetManul"));
    status->clearMessage();
    auto* red_group = Find<QGroupBox>(w, "RadioGroupRLed");
    const QList<QRadioButton*> red = red_group->findChildren<QRadioButton*>();
    QRadioButton* checked_before = nullptr;
    for (QRadioButton* b : red) {
        checked_before = b->isChecked() ? b : checked_before;
    }
    Find<QRadioButton>(w, "RadioGroupRLed_2")->click();
    QCOMPARE(status->currentMessage(),
             QString("Идёт тестирование: команды ручного режима недоступны до его окончания"));
    // The refused click does not stay shown as the LED's state.
    QVERIFY(!Find<QRadioButton>(w, "RadioGroupRLed_2")->isChecked());
    if (checked_before != nullptr) {
        QVERIFY(checked_before->isChecked());
    }
    w.Worker()->abort = true;
    QVERIFY(Until([&] { return Verdict(w) == QString("ТЕСТИРОВАНИЕ ПРЕРВАНО !"); }));
    QVERIFY(Until([&] { return Idle(w); }));
    // A status job after the run: a queued LED command would have run before it.
    w.Worker()->QueueTuCommand('S', 0, nullptr);
    QVERIFY(Until([&] { return Idle(w); }));
    testing_support::WaitUntil([] { return false; }, 600);
    QCOMPARE(station.Model().RedLed(), 1);  // the broken-off run's, not the refused 2
}

void TestTabTest::TestUnitButtonStartsOnlyOnTheTestTab() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    auto* tabs = Find<QTabWidget>(w, "PageControl1");
    tabs->setCurrentWidget(Find<QWidget>(w, "TabSheetSched"));
    station.Model().Press(w.Worker()->Clock().Tick());
    testing_support::WaitUntil([] { return false; }, 600);  // three status polls were due
    QVERIFY(w.Worker()->state.load() != engine::kStateTesting);
    QCOMPARE(Cell(w, 0, 3), QString(""));
    tabs->setCurrentWidget(Find<QWidget>(w, "TabSheetTest"));
    station.Model().Press(w.Worker()->Clock().Tick());
    QVERIFY(Until([&] { return Verdict(w).endsWith(" исправно ..."); }));
}

void TestTabTest::UnwritableArchiveTurnsTheBannerRedAndKeepsTheRecord() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    // A folder where the archive file should be: no record can be written.
    const QString ok = QString::fromStdString(station.Dir().File("Ok.csv"));
    QVERIFY(QDir().mkdir(ok));
    QVERIFY(Until([&] { return Idle(w); }));
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QVERIFY(Until([&] { return Verdict(w).contains("Результат не записан"); }));
    QVERIFY(Verdict(w).startsWith("Устройство БУС №12345 исправно ..."));
    QVERIFY2(Verdict(w).contains(ok), qPrintable(Verdict(w)));
    QCOMPARE(Find<QLabel>(w, "PanelResult")->property("verdict").toString(), QString("fail"));
    // A failed device next: its own record is written, the passed one still
    // waits, and the banner keeps saying so.
    QVERIFY(RunWithLowMains(station));
    QVERIFY(
        Until([&] { return Verdict(w).contains("\nЕщё не записаны в архив результатов: 1 ("); }));
    QVERIFY2(!Verdict(w).contains("Результат не записан"), qPrintable(Verdict(w)));
    QVERIFY(station.Model().SetFault("u220-low", false));
    // The folder goes: the kept record is written with the next one.
    QVERIFY(QDir().rmdir(ok));
    QVERIFY(Until([&] { return Idle(w); }));
    station.Server().answers = {{true, "12346", ""}};
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QVERIFY(Until([&] { return Verdict(w) == QString("Устройство БУС №12345 исправно ..."); }));
    const std::string records = testing_support::ReadBytes(station.Dir().File("Ok.csv"));
    QCOMPARE(Lines(records), 3);  // header and both records
    QCOMPARE(Lines(testing_support::ReadBytes(station.Dir().File("Error.csv"))), 2);
}

void TestTabTest::StartAsksWhenTheStationIsNotReady() {
    // A broker is configured but never answers: no MQTT session.
    testing_support::InProcessStation station("Server=127.0.0.1\r\nPort=1\r\n");
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    QString question;
    ui::AnswerNextModal([&question](QDialog& d) {
        QVERIFY(qobject_cast<ui::TFormOkDialog*>(&d) != nullptr);
        question = d.findChild<QLabel*>("Panel1")->text();
        qobject_cast<ui::TFormOkDialog*>(&d)->No()->click();
    });
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QCOMPARE(ui::PendingAnswers(), 0);
    QVERIFY2(question.contains("нет сессии с MQTT сервером"), qPrintable(question));
    QCOMPARE(w.Worker()->state.load(), int(engine::kStateConnected));
    QCOMPARE(Cell(w, 0, 3), QString(""));
    // "Да" starts all the same, here from the keyboard.
    ui::AnswerNextModal([](QDialog& d) { qobject_cast<ui::TFormOkDialog*>(&d)->Yes()->click(); });
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F5);
    QVERIFY(Until([&] { return Verdict(w).endsWith(" исправно ..."); }));
}

void TestTabTest::SelectionNeverLooksLikeAFailure() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.resize(1093, 600);
    QVERIFY(RunWithLowMains(station));
    auto* grid = Find<QTableWidget>(w, "StringGrid1");
    // Row 1 (failed) is red; row 2 selected, as the next step is during a run.
    grid->selectRow(1);
    const QPoint failed(grid->columnViewportPosition(2) + 10,
                        grid->rowViewportPosition(0) + grid->rowHeight(0) / 2);
    const QPoint selected(failed.x(), grid->rowViewportPosition(1) + grid->rowHeight(1) / 2);
    auto reddish = [](QColor c) { return c.red() > 170 && c.green() < 110 && c.blue() < 110; };
    for (const char* skin : {"Ubuntu (internal)", "Dark", "Classic"}) {
        ui::ApplySkin(skin);
        const QImage image = grid->viewport()->grab().toImage();
        QVERIFY2(reddish(image.pixelColor(failed)), skin);
        QVERIFY2(!reddish(image.pixelColor(selected)), skin);
        // Names of steps not run yet stand out from their background.
        const QColor back = image.pixelColor(grid->columnViewportPosition(2) + 10,
                                             grid->rowViewportPosition(5) + 5);
        QVERIFY2(qAbs(back.lightness() - ui::SkinColor(1).lightness()) > 100, skin);
    }
    ui::ApplySkin("Ubuntu (internal)");
}

namespace {

struct WindowSize {
    int width, height;
    const char* picture;  // "test-failed-" or "test-passed-" before it
};
const WindowSize kSizes[] = {
    {800, 560, "minimum.png"}, {1093, 600, "default.png"}, {1920, 1080, "full-hd.png"}};

bool ResizeAndSettle(QWidget& w, const WindowSize& size) {
    w.resize(size.width, size.height);
    const bool resized = Until([&] { return w.width() == size.width; });
    testing_support::WaitUntil([] { return false; }, 100);  // the layout settles
    return resized;
}

// Why a cell's text does not show whole, measured with the cell's font: a
// name must fit its column on one line (beside the 4 + 2 pixels the painter
// keeps free), a value on one line or broken at a blank on two, both lines
// within the row's height. Empty when it shows whole.
QString Cut(const QTableWidget& grid, int row, int column) {
    const QString text = grid.item(row, column)->text();
    const QFontMetrics metrics(grid.font());
    const int width = grid.columnWidth(column) - (column == 1 ? 6 : 4);
    if (metrics.horizontalAdvance(text) <= width) {
        return {};
    }
    if (column == 2 && 2 * metrics.lineSpacing() <= grid.rowHeight(row)) {
        for (int at = text.indexOf(' '); at >= 0; at = text.indexOf(' ', at + 1)) {
            if (metrics.horizontalAdvance(text.left(at)) <= width &&
                metrics.horizontalAdvance(text.mid(at + 1)) <= width) {
                return {};
            }
        }
    }
    return QString("row %1 column %2 \"%3\": %4 px of text in %5 px (row %6 px)")
        .arg(row + 1)
        .arg(column)
        .arg(text)
        .arg(metrics.horizontalAdvance(text))
        .arg(width)
        .arg(grid.rowHeight(row));
}

}  // namespace

void TestTabTest::RowsAndVerdictFitAtEverySize() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    auto* grid = Find<QTableWidget>(w, "StringGrid1");
    auto* banner = Find<QLabel>(w, "PanelResult");
    // A passed run: every step's name and its usual value, whole at every size.
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QVERIFY(Until([&] { return Verdict(w).endsWith(" исправно ..."); }));
    QVERIFY(Cell(w, 1, 2).startsWith("Освещённость: "));
    for (const WindowSize& size : kSizes) {
        QVERIFY(ResizeAndSettle(w, size));
        Picture(w, (QByteArray("test-passed-") + size.picture).constData());
        for (int row = 0; row < 13; ++row) {
            for (int column = 1; column <= 4; ++column) {
                const QString cut = Cut(*grid, row, column);
                QVERIFY2(cut.isEmpty(),
                         qPrintable(QString("%1x%2 %3").arg(size.width).arg(size.height).arg(cut)));
            }
        }
        // The result and time columns no wider than their heading needs.
        QFont bold = grid->font();
        bold.setBold(true);
        QVERIFY(grid->columnWidth(3) <= QFontMetrics(bold).horizontalAdvance("Результат") + 24);
        QVERIFY(grid->columnWidth(4) <=
                QFontMetrics(grid->font()).horizontalAdvance("999,9 с") + 24);
    }
    QVERIFY(Until([&] { return Idle(w); }));
    QVERIFY(RunWithLowMains(station));
    int last_font = 0;
    for (const WindowSize& size : kSizes) {
        QVERIFY(ResizeAndSettle(w, size));
        Picture(w, (QByteArray("test-failed-") + size.picture).constData());
        // Every row whole, the result column inside the grid.
        QVERIFY2(grid->rowViewportPosition(12) + grid->rowHeight(12) <= grid->viewport()->height(),
                 qPrintable(QString("%1 %2 %3 %4")
                                .arg(size.picture)
                                .arg(grid->rowViewportPosition(12))
                                .arg(grid->rowHeight(12))
                                .arg(grid->viewport()->height())));
        QVERIFY(grid->columnViewportPosition(4) + grid->columnWidth(4) <=
                grid->viewport()->width());
        for (int row = 0; row < 13; ++row) {
            QVERIFY2(Cut(*grid, row, 1).isEmpty(), qPrintable(Cut(*grid, row, 1)));
        }
        // The verdict fits its banner, and text grows with the window.
        const QRect need = QFontMetrics(banner->font())
                               .boundingRect(banner->contentsRect(),
                                             Qt::AlignCenter | Qt::TextWordWrap, banner->text());
        QVERIFY2(need.height() <= banner->contentsRect().height(), size.picture);
        QVERIFY(grid->font().pixelSize() >= last_font);
        last_font = grid->font().pixelSize();
    }
    QVERIFY(last_font > 13);
}

// A failure text too long for any column (a lost test unit, at the smallest
// size) must not take the usual values of the other rows down with it: the
// names stay whole and the values get all the rest.
void TestTabTest::LongValueLeavesTheUsualValuesWhole() {
    QFont font;
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    const QStringList names = {"Проверка датчика освещнности",
                               "Проверка управляющего напряжения 10 В"};
    const QString usual = "Освещённость: 200,10";
    const QString long_text =
        "Не удалось получить состояние БУС после включения питания, повтор не помог";
    ui::TestGridLayout::Widths headings{};
    for (int c = 0; c < ui::TestGridLayout::kColumns; ++c) {
        headings[size_t(c)] = 30;
    }
    const ui::TestGridLayout layout(font, headings);
    const int names_need = metrics.horizontalAdvance(names[1]) + ui::TestGridLayout::kCellPadding;
    const int usual_one_line = metrics.horizontalAdvance(usual) + ui::TestGridLayout::kCellPadding;
    // Rows too low for two lines (the smallest window): the usual value must
    // stand on one.
    for (const int width : {520, 560, 600}) {
        const ui::TestGridLayout::Widths w =
            layout.Fit(names, {usual, long_text}, width, {}, false);
        QVERIFY2(w[1] >= names_need, qPrintable(QString("%1: names %2").arg(width).arg(w[1])));
        QVERIFY2(
            w[2] >= usual_one_line,
            qPrintable(QString("%1: values %2 < %3").arg(width).arg(w[2]).arg(usual_one_line)));
    }
}

void TestTabTest::NotArchivedBannerShowsWholeAtTheDefaultSize() {
    testing_support::InProcessStation station("PanelDebug=1\r\n");  // the debug list takes room too
    ui::TFormTuQor& w = station.Window();
    w.resize(1093, 600);  // the default size
    // A failed device whose record cannot be written: the verdict, then the
    // file and the reason, in the banner.
    QVERIFY(QDir().mkdir(QString::fromStdString(station.Dir().File("Error.csv"))));
    QVERIFY(RunWithLowMains(station));
    QVERIFY(Until([&] { return Verdict(w).contains("Результат не записан"); }));
    testing_support::WaitUntil([] { return false; }, 100);  // the layout settles
    auto* banner = Find<QLabel>(w, "PanelResult");
    // The whole text shows: neither its first nor its last line is cut.
    const QRect need =
        QFontMetrics(banner->font())
            .boundingRect(banner->contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, Verdict(w));
    QVERIFY2(banner->contentsRect().contains(need),
             qPrintable(QString("%1x%2 in %3x%4")
                            .arg(need.width())
                            .arg(need.height())
                            .arg(banner->contentsRect().width())
                            .arg(banner->contentsRect().height())));
    Picture(w, "test-not-archived.png");
}

void TestTabTest::ClosingDuringARunAsksFirst() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    station.HoldInStep(8);
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QVERIFY(Until([&] { return Cell(w, 7, 3) == QString("OK"); }));
    QString question;
    ui::AnswerNextModal([&question](QDialog& d) {
        question = d.findChild<QLabel*>("Panel1")->text();
        qobject_cast<ui::TFormOkDialog*>(&d)->No()->click();
    });
    w.close();
    QVERIFY2(question.startsWith("Идёт тестирование."), qPrintable(question));
    QVERIFY(w.isVisible());
    QCOMPARE(w.Worker()->state.load(), int(engine::kStateTesting));
    ui::AnswerNextModal([](QDialog& d) { qobject_cast<ui::TFormOkDialog*>(&d)->Yes()->click(); });
    w.close();
    QVERIFY(!w.isVisible());
    QVERIFY(!QFile::exists(QString::fromStdString(station.Dir().File("Ok.csv"))));
}

void TestTabTest::WholeRunOverThePseudoTerminalAndTheBroker() {
    testing_support::MosquittoProcess broker(
        std::vector<std::pair<std::string, std::string>>{{"station", "s"}, {"network", "n"}});
    QVERIFY(broker.Ok());
    const uint16_t http = testing_support::FreePort();
    const std::string mqtt = std::to_string(broker.Port());
    testing_support::BenchProcess bench({"--operator", "--http-port", std::to_string(http),
                                         "--mqtt-host", "127.0.0.1", "--mqtt-port", mqtt,
                                         "--mqtt-user", "network", "--mqtt-password", "n"});
    QVERIFY(!bench.Path().empty());
    testing_support::TempDir dir;
    testing_support::WriteBytes(
        dir.File("Kalvet.ini"),
        "[SETUP]\r\nComDevice=" + bench.Path() + "\r\nServer=127.0.0.1\r\nPort=" + mqtt +
            "\r\nLogin=station\r\nPasswordMQTT=s\r\nSerNumHost=127.0.0.1:" + std::to_string(http) +
            "\r\nFIO=Тест\r\n");
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    {
        ui::TFormTuQor w;
        w.resize(1093, 600);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(Idle(w), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(Find<QWidget>(w, "ButtonMqtt")->property("image").toInt(), 2,
                                  10000);
        Find<QPushButton>(w, "ButtonStartTest")->click();
        QTRY_VERIFY_WITH_TIMEOUT(Verdict(w).endsWith(" исправно ..."), 90000);
        QCOMPARE(Verdict(w), QString("Устройство БУС №1 исправно ..."));
        QCOMPARE(Cell(w, 6, 2), QString("S/N: 1 Попытка: 1"));
        Picture(w, "test-passed.png");
        const std::string ok = testing_support::ReadBytes(dir.File("Ok.csv"));
        QCOMPARE(Lines(ok), 2);
        QVERIFY(ok.rfind("\xC4\xE0\xF2\xE0;", 0) == 0);  // "Дата;"
        QVERIFY2(ok.find(";7;1;S/N: 0;\xCE\xF1\xE2\xE5\xF9\xB8\xED\xED\xEE\xF1\xF2\xFC: 200,10;") !=
                     std::string::npos,
                 ok.c_str());
        QVERIFY(ok.find(";RSSI=-61,SNR=9;OK;\r\n") != std::string::npos);

        // A failed run, for the picture of the docs.
        QTRY_VERIFY_WITH_TIMEOUT(Idle(w), 60000);
        QCOMPARE(bench.Command("fault u220-low"), std::string("ok fault u220-low"));
        Find<QPushButton>(w, "ButtonStartTest")->click();
        QTRY_VERIFY_WITH_TIMEOUT(Verdict(w).startsWith("ОШИБКА: "), 30000);
        Picture(w, "test-failed.png");
        QTRY_VERIFY_WITH_TIMEOUT(Idle(w), 60000);
        w.close();
    }
    qunsetenv("KALVET_DATA_DIR");
}

QTEST_MAIN(TestTabTest)
#include "test_tab_test.moc"

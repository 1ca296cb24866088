// The Schedule tab: its grid, menu and status line; whole-table read, write,
// stop and checksum through the worker on the in-process bench; CSV files
// and column operations through the dialog hooks; one real-time round
// against kalvet-bench on a pseudo-terminal.
#include <QAction>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <filesystem>

#include "base/cp1251.h"
#include "config/temp_dir.h"
#include "sim/bench_model.h"
#include "support/bench_process.h"
#include "support/event_wait.h"
#include "support/find_control.h"
#include "support/in_process_station.h"
#include "tab_logic/sched_csv.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/frame/form_tu_qor.h"

class ScheduleTabTest : public QObject {
    Q_OBJECT

  private slots:
    void GridMenuAndFirstState();
    void WholeTableRoundWithChecksum();
    void InvalidRowStopsTheWriteBeforeAnythingIsSent();
    void StopInTheMiddleKeepsTheRowsRead();
    void EditingColumnOperationsFilesAndExport();
    void RoundAgainstTheBenchOnAPseudoTerminal();
    void cleanup() { QCOMPARE(ui::PendingAnswers(), 0); }
};

namespace {

using testing_support::Find;

bool Until(const std::function<bool()>& pred, int ms = 30000) {
    return testing_support::WaitUntil(pred, ms);
}

QString Label(QWidget& w) {
    return Find<QLabel>(w, "LabelSched")->text();
}

QString Cell(QWidget& w, int row, int column) {
    QTableView* grid = Find<QTableView>(w, "StringGrid2");
    return grid->model()->index(row - 1, column).data().toString();
}

void SetCell(QWidget& w, int row, int column, const QString& text) {
    QTableView* grid = Find<QTableView>(w, "StringGrid2");
    QVERIFY(grid->model()->setData(grid->model()->index(row - 1, column), text));
}

void Item(QWidget& w, const char* name) {
    QAction* item = w.findChild<QAction*>(name);
    QVERIFY2(item != nullptr, name);
    item->trigger();
}

void ShowScheduleTab(QWidget& w) {
    Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(Find<QWidget>(w, "TabSheetSched"));
}

bool Connected(QWidget& w) {
    return Find<QPushButton>(w, "ButtonReadAllSched")->isEnabled();
}

// The next message window's text; the window is closed.
void CatchMessage(QString& text) {
    ui::AnswerNextModal([&text](QDialog& d) {
        text = static_cast<ui::TFormMessage&>(d).Panel()->text();
        d.reject();
    });
}

// The next input window gets this text and OK.
void Answer(const QString& text) {
    ui::AnswerNextModal([text](QDialog& d) {
        static_cast<ui::TFormInpText&>(d).Entry()->setText(text);
        d.accept();
    });
}

// A whole year: two to four switching points a day, times as an operator
// types them (6:05, 18:30:07), some with slot 2 empty, DIMM up to 255.
std::string Fixture(int invalid_row = 0) {
    std::string csv;
    for (int d = 1; d <= 366; ++d) {
        char line[160];
        if (d == invalid_row) {
            std::snprintf(line, sizeof line, "%d;6:00;10;;;;;;;;;\r\n", d);  // one point only
        } else if (d % 5 == 0) {
            std::snprintf(line, sizeof line, "%d;%d:%02d;%d;;;17:%02d:%02d;%d;;;23:59:59;255;\r\n",
                          d, 4 + d % 3, d % 60, d % 256, d % 60, d % 59, 255 - d % 200);
        } else {
            std::snprintf(line, sizeof line, "%d;%d:%02d;%d;18:30:%02d;%d;;;;;;\r\n", d, 5 + d % 2,
                          d % 60, d % 256, d % 60, (d * 7) % 256);
        }
        csv += line;
    }
    return csv;
}

// The texts and records the fixture should give once checked and shown.
tab_logic::SchedTable Expected(const std::string& csv) {
    tab_logic::SchedTable t;
    tab_logic::ParseSchedCsv(csv, t);
    t.CheckSchedTable();
    t.ShowAllSched();
    return t;
}

void CompareGrid(QWidget& w, const tab_logic::SchedTable& expected) {
    for (int row = 1; row <= 366; ++row) {
        for (int c = 1; c <= 10; ++c) {
            QCOMPARE(Cell(w, row, c), QString::fromStdString(expected.Text(row, c)));
        }
    }
}

// KALVET_SCREENSHOTS=<folder> keeps a picture of the window for the docs.
void Picture(QWidget& window, const char* name) {
    if (qEnvironmentVariableIsSet("KALVET_SCREENSHOTS")) {
        window.grab().save(qEnvironmentVariable("KALVET_SCREENSHOTS") + "/" + name);
    }
}

QString Checksum(const tab_logic::SchedTable& t) {
    const uint32_t crc = sim::BenchModel::Crc32(t.Records().data(), t.Records().size());
    return "Контрольная сумма расписания: " + QString("%1").arg(crc, 8, 16, QChar('0')).toUpper();
}

}  // namespace

void ScheduleTabTest::GridMenuAndFirstState() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    QCOMPARE(Find<QPushButton>(w, "ButtonReadAllSched")->text(), QString("Прочитать"));
    QCOMPARE(Find<QPushButton>(w, "ButtonReadAllSched")->toolTip(),
             QString("Прочитать таблицу расписания из БУС ..."));
    QCOMPARE(Find<QPushButton>(w, "ButtonWriteAllSched")->text(), QString("Записать"));
    QCOMPARE(Find<QPushButton>(w, "ButtonWriteAllSched")->toolTip(),
             QString("Записать таблицу расписания в БУС ..."));
    QCOMPARE(Find<QToolButton>(w, "SpeedButtonShedBreak")->text(), QString("Стоп"));
    QCOMPARE(Label(w), QString());
    QVERIFY(Find<QWidget>(w, "PanelSchedOperation")->isHidden());
    QCOMPARE(Find<QWidget>(w, "PanelSchedOperation")->maximumWidth(), 194);
    QCOMPARE(Find<QProgressBar>(w, "GaugeSched")->maximum(), 100);

    QTableView* grid = Find<QTableView>(w, "StringGrid2");
    QCOMPARE(grid->model()->rowCount(), 366);
    QCOMPARE(grid->model()->columnCount(), 12);
    const char* headers[] = {"№",      "Время 1", "DIMM 1", "Время 2", "DIMM 2", "Время 3",
                             "DIMM 3", "Время 4", "DIMM 4", "Время 5", "DIMM 5", ""};
    for (int c = 0; c < 12; ++c) {
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), QString(headers[c]));
        QCOMPARE(grid->columnWidth(c), c == 11 ? 140 : 64);
        QCOMPARE(Cell(w, 1, c).isEmpty(), c != 0 && c != 11);
    }
    QCOMPARE(Cell(w, 1, 0), QString("1"));
    QCOMPARE(Cell(w, 366, 0), QString("366"));
    const bool leap = QDate::currentDate().year() % 4 == 0;
    QCOMPARE(Cell(w, 60, 11), QString(leap ? "29 февраля" : "1 марта"));
    QCOMPARE(Cell(w, 366, 11), QString(leap ? "31 декабря" : ""));
    QCOMPARE(grid->verticalHeader()->defaultSectionSize(),
             QFontMetrics(grid->font()).boundingRect("Yy").height() + 4);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(3), QHeaderView::Interactive);
    QVERIFY(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));

    // The pop-up menu in order, separators between the groups.
    auto* menu = Find<QMenu>(w, "PopupMenuSched");
    QStringList items;
    for (QAction* a : menu->actions()) {
        items << (a->isSeparator() ? "-" : a->objectName().isEmpty() ? a->text() : a->objectName());
        if (a->menu() != nullptr) {
            for (QAction* sub : a->menu()->actions()) {
                items << ">" + sub->objectName() + " " + sub->text();
            }
        }
    }
    QCOMPARE(
        items.join("|"),
        QString("pmShedCs|-|pmSchedGroupReadWrite|-|pmOpenCsv|pmSaveCsvFile|-|Столбец|"
                ">pmFillCol Заполнить столбец значением ...|"
                ">pmCopyCol Копировать весь столбец|>pmPasteRow Вставить весь столбец|"
                ">pmIncColTime Увеличить время в столбце ...|"
                ">pmDecCellTime Уменьшить время в столбце ...|"
                ">pmIncVal Увеличить значение в столбце ...|"
                ">pmDecVal Уменьшить значение в столбце ...|-|Экспорт|"
                ">pmSchedExcel Документ Microsoft Excel|>pmExportSchedText Текстовый документ"));
    QCOMPARE(w.findChild<QAction*>("pmShedCs")->text(),
             QString("Прочитать контрольную сумму расписания БУС"));
    QCOMPARE(w.findChild<QAction*>("pmOpenCsv")->text(), QString("Открыть файл ..."));
    QCOMPARE(w.findChild<QAction*>("pmSaveCsvFile")->text(), QString("Сохранить файл ..."));
    // The group check starts from SETUP/SchedGroup and is stored there.
    QAction* group = w.findChild<QAction*>("pmSchedGroupReadWrite");
    QCOMPARE(group->text(), QString("Использовать групповые операции"));
    QVERIFY(group->isCheckable() && !group->isChecked());
    group->trigger();
    QVERIFY(group->isChecked());
    w.close();
    QVERIFY(testing_support::ReadBytes(station.Dir().File("Kalvet.ini")).find("SchedGroup=1") !=
            std::string::npos);
    // Nothing goes to the device before the test unit is there.
    testing_support::InProcessStation again("SchedGroup=1\r\n");
    QVERIFY(again.Window().findChild<QAction*>("pmSchedGroupReadWrite")->isChecked());
    QVERIFY(!Connected(again.Window()));
}

void ScheduleTabTest::WholeTableRoundWithChecksum() {
    testing_support::InProcessStation station("SchedGroup=1\r\n");
    ui::TFormTuQor& w = station.Window();
    sim::BenchModel& bench = station.Model();
    const std::string csv = Fixture();
    testing_support::WriteBytes(station.Dir().File("year.csv"), csv);
    const tab_logic::SchedTable expected = Expected(csv);
    w.show();
    ShowScheduleTab(w);
    QVERIFY(Until([&] { return Connected(w); }));

    // The file's texts stand in the grid as typed; its name in status panel 1.
    ui::AnswerNextFileDialog(QString::fromStdString(station.Dir().File("year.csv")));
    Item(w, "pmOpenCsv");
    QCOMPARE(Find<QLabel>(w, "StatusPanel1")->text(),
             QString::fromStdString(station.Dir().File("year.csv")));
    QCOMPARE(Cell(w, 1, 1), QString("6:01"));
    QCOMPARE(Cell(w, 5, 10), QString("255"));

    // Write with group operations: the grid shows the normal form at once.
    Find<QPushButton>(w, "ButtonWriteAllSched")->click();
    QCOMPARE(Label(w), QString("Подготовка записи ... "));
    QCOMPARE(Cell(w, 1, 1), QString("06:01:00"));
    QVERIFY(Until([&] { return Label(w).startsWith("Запись успешно завершена ("); }));
    QVERIFY(Label(w).endsWith(" c)"));
    QVERIFY(bench.Schedule() == expected.Records());
    QCOMPARE(bench.CommandCount('y'), 45);
    QCOMPARE(bench.CommandCount('z'), 6);
    QCOMPARE(bench.FinishCount(), 1);

    // An edit not saved nor written: "Прочитать" asks first; "no" keeps it.
    QVERIFY(Until([&] { return Connected(w); }));
    SetCell(w, 1, 2, "77");
    QString question;
    ui::AnswerNextModal([&question](QDialog& d) {
        QVERIFY(d.objectName() == "FormOkDialog");
        question = d.windowTitle() + ": " + d.findChild<QLabel*>()->text();
        d.reject();
    });
    Find<QPushButton>(w, "ButtonReadAllSched")->click();
    QCOMPARE(question, QString("Внимание: В таблице расписания есть изменения, которые не "
                               "сохранены в файл и не записаны в БУС.\nПрочитать расписание из "
                               "БУС и заменить их?"));
    QCOMPARE(Cell(w, 1, 2), QString("77"));
    QVERIFY(Label(w).startsWith("Запись успешно завершена ("));  // nothing queued
    // "Yes": read back into an emptied grid, every cell as written.
    ui::AnswerNextModal([](QDialog& d) { d.accept(); });
    Find<QPushButton>(w, "ButtonReadAllSched")->click();
    QCOMPARE(Label(w), QString("Подготовка чтения ... "));
    QCOMPARE(Cell(w, 1, 1), QString());
    QVERIFY(Until([&] { return Label(w).startsWith("Чтение успешно завершено ("); }));
    CompareGrid(w, expected);
    QCOMPARE(bench.CommandCount('d'), 45);
    QCOMPARE(bench.CommandCount('r'), 6);
    // What was read is no edit: a second read asks nothing.
    QVERIFY(Until([&] { return Connected(w); }));
    Find<QPushButton>(w, "ButtonReadAllSched")->click();
    QCOMPARE(Label(w), QString("Подготовка чтения ... "));
    QVERIFY(Until([&] { return Label(w).startsWith("Чтение успешно завершено ("); }));
    QCOMPARE(bench.CommandCount('r'), 12);

    // The device's checksum is the CRC-32 of what was written.
    QVERIFY(Until([&] { return Connected(w); }));
    Item(w, "pmShedCs");
    QCOMPARE(Label(w), QString("Чтение CS расписания ... "));
    QVERIFY(Until([&] { return Label(w).startsWith("Контрольная"); }));
    QCOMPARE(Label(w), Checksum(expected));
}

void ScheduleTabTest::InvalidRowStopsTheWriteBeforeAnythingIsSent() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    sim::BenchModel& bench = station.Model();
    // Day 400 has no row: named when loading, the other lines are read.
    testing_support::WriteBytes(station.Dir().File("bad.csv"),
                                Fixture(200) + "400;6:00;1;7:00;2;\r\n");
    w.show();
    ShowScheduleTab(w);
    QVERIFY(Until([&] { return Connected(w); }));
    QTableView* grid = Find<QTableView>(w, "StringGrid2");
    // Loading names the refused line and the first invalid row once, and
    // selects the cell it names.
    QString message;
    CatchMessage(message);
    const QString path = QString::fromStdString(station.Dir().File("bad.csv"));
    ui::AnswerNextFileDialog(path);
    Item(w, "pmOpenCsv");
    QCOMPARE(message, "Файл " + path +
                          ", строка 367: номер дня «400» вне диапазона 1–366, строка не "
                          "загружена.\n\nСтрока номер 200 содержит ошибочные данные !\nСтолбец "
                          "«Время 2»: в строке меньше двух точек переключения.");
    QCOMPARE(grid->currentIndex(), grid->model()->index(199, 3));
    QCOMPARE(Cell(w, 199, 1), QString("6:19"));
    // So does the write, for every value the device cannot hold, and nothing
    // reaches the device: the texts stay as typed.
    SetCell(w, 200, 3, "18:00");
    SetCell(w, 200, 4, "5");
    const struct {
        int row, column;
        const char* text;
        const char* why;
    } cases[] = {
        {12, 2, "101x",
         "Столбец «DIMM 1»: уровень «101x» не читается: нужно целое число от 0 до 255."},
        {31, 4, "256",
         "Столбец «DIMM 2»: уровень «256» не читается: нужно целое число от 0 до 255."},
        {32, 2, "-1", "Столбец «DIMM 1»: уровень «-1» не читается: нужно целое число от 0 до 255."},
        {40, 2, "abc",
         "Столбец «DIMM 1»: уровень «abc» не читается: нужно целое число от 0 до 255."},
        {250, 3, "25:61",
         "Столбец «Время 2»: время «25:61» не читается: нужно Ч:ММ или Ч:ММ:СС от 0:00 до "
         "23:59:59."},
        {2, 3, "24:00",
         "Столбец «Время 2»: время «24:00» не читается: нужно Ч:ММ или Ч:ММ:СС от 0:00 до "
         "23:59:59."},
    };
    for (const auto& c : cases) {
        const QString before = Cell(w, c.row, c.column);
        SetCell(w, c.row, c.column, c.text);
        SetCell(w, 300, 3, "1:00");  // a later invalid row: only the first is named
        message.clear();
        CatchMessage(message);
        Find<QPushButton>(w, "ButtonWriteAllSched")->click();
        QCOMPARE(message,
                 QString("Строка номер %1 содержит ошибочные данные !\n").arg(c.row) + c.why);
        QCOMPARE(grid->currentIndex(), grid->model()->index(c.row - 1, c.column));
        QCOMPARE(Label(w), QString());
        QCOMPARE(Cell(w, c.row, c.column), QString(c.text));
        QCOMPARE(Cell(w, 1, 1), QString("6:01"));  // not shown anew
        SetCell(w, c.row, c.column, before);
    }
    Item(w, "pmShedCs");  // a later job: the write was never queued
    QVERIFY(Until([&] { return Label(w).startsWith("Контрольная"); }));
    QCOMPARE(bench.CommandCount('z') + bench.CommandCount('y') + bench.FinishCount(), 0);
    QCOMPARE(bench.CommandCount('m'), 1);  // the checksum job's preamble only
}

void ScheduleTabTest::StopInTheMiddleKeepsTheRowsRead() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    sim::BenchModel& bench = station.Model();
    const std::string csv = Fixture();
    testing_support::WriteBytes(station.Dir().File("year.csv"), csv);
    w.resize(1093, 600);
    w.show();
    ShowScheduleTab(w);
    QVERIFY(Until([&] { return Connected(w); }));
    ui::AnswerNextFileDialog(QString::fromStdString(station.Dir().File("year.csv")));
    Item(w, "pmOpenCsv");
    // A write held at about half way: the gauge and "Стоп" are shown.
    station.HoldWhile([&station] {
        engine::TBusTuThread* t = station.Worker();
        return t != nullptr && t->state.load() == engine::kStateScheduleWrite &&
               t->schedule_progress.load() >= 50 && !t->abort.load() && !t->Terminated();
    });
    Find<QPushButton>(w, "ButtonWriteAllSched")->click();
    auto* gauge = Find<QProgressBar>(w, "GaugeSched");
    QVERIFY(Until([&] { return Find<QWidget>(w, "PanelSchedOperation")->isVisible(); }));
    QVERIFY(Until([&] { return gauge->value() >= 50; }));
    QVERIFY(!Connected(w));  // no second job while one runs
    Picture(w, "schedule-write.png");
    w.resize(800, 560);
    QVERIFY(Until([&] { return w.width() == 800; }));
    testing_support::WaitUntil([] { return false; }, 100);
    Picture(w, "schedule-write-small.png");
    QVERIFY(Find<QWidget>(w, "SpeedButtonShedBreak")->isVisible());
    Find<QToolButton>(w, "SpeedButtonShedBreak")->click();
    QVERIFY(Until([&] { return Label(w) == "Запись прервана ..."; }));
    QCOMPARE(bench.FinishCount(), 0);
    QVERIFY(Until([&] { return Find<QWidget>(w, "PanelSchedOperation")->isHidden(); }));

    // A read stopped half way keeps the rows it read.
    QVERIFY(Until([&] { return Connected(w); }));
    station.HoldWhile([&station] {
        engine::TBusTuThread* t = station.Worker();
        return t != nullptr && t->state.load() == engine::kStateScheduleRead &&
               t->schedule_progress.load() >= 40 && !t->abort.load() && !t->Terminated();
    });
    Find<QPushButton>(w, "ButtonReadAllSched")->click();
    QVERIFY(Until([&] { return gauge->value() >= 40 && gauge->isVisible(); }));
    Find<QToolButton>(w, "SpeedButtonShedBreak")->click();
    QVERIFY(Until([&] { return Label(w) == "Чтение прервано ..."; }));
    // The device holds what the stopped write sent; the rows read show it,
    // the others stay empty.
    int read = 0;
    while (read < 366 && !Cell(w, read + 1, 1).isEmpty()) {
        ++read;
    }
    QVERIFY2(read >= 146 && read < 366, qPrintable(QString::number(read)));
    const auto device = bench.Schedule();
    for (int row = 1; row <= 366; ++row) {
        const std::string t1 =
            row <= read ? tab_logic::SlotTimeText(device.data() + (row - 1) * 15) : "";
        QCOMPARE(Cell(w, row, 1), QString::fromStdString(t1));
    }
    QCOMPARE(Cell(w, 1, 1), QString::fromStdString(Expected(csv).Text(1, 1)));
}

void ScheduleTabTest::EditingColumnOperationsFilesAndExport() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    ShowScheduleTab(w);
    QTableView* grid = Find<QTableView>(w, "StringGrid2");
    // Typing into a cell.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    grid->edit(grid->currentIndex());
    auto* editor = grid->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    QTest::keyClicks(editor, "23:59:30");
    QTest::keyClick(editor, Qt::Key_Return);  // commits through the event loop
    QVERIFY(Until([&] { return Cell(w, 1, 1) == "23:59:30"; }, 5000));
    SetCell(w, 2, 1, "6:00");
    SetCell(w, 1, 2, "250");

    // Increase time in column 1 by 60 s: at most 23:59:59.
    Answer("60");
    Item(w, "pmIncColTime");
    QCOMPARE(Cell(w, 1, 1), QString("23:59:59"));
    QCOMPARE(Cell(w, 2, 1), QString("6:01"));
    Answer("3600");
    Item(w, "pmDecCellTime");
    QCOMPARE(Cell(w, 2, 1), QString("5:01"));
    // Increase value on a time column does nothing, and asks nothing.
    Item(w, "pmIncVal");
    QCOMPARE(Cell(w, 1, 1), QString("22:59:59"));
    // Paste onto itself does nothing; onto column 3 copies.
    Item(w, "pmCopyCol");
    Item(w, "pmPasteRow");
    QCOMPARE(Cell(w, 1, 1), QString("22:59:59"));
    grid->setCurrentIndex(grid->model()->index(0, 3));
    Item(w, "pmPasteRow");
    QCOMPARE(Cell(w, 2, 3), QString("5:01"));
    // Values: +10 caps at 255, an empty cell counts as 0; cancel changes nothing.
    grid->setCurrentIndex(grid->model()->index(0, 2));
    Answer("10");
    Item(w, "pmIncVal");
    QCOMPARE(Cell(w, 1, 2), QString("255"));
    QCOMPARE(Cell(w, 366, 2), QString("10"));
    ui::AnswerNextModal([](QDialog& d) { d.reject(); });
    Item(w, "pmDecVal");
    QCOMPARE(Cell(w, 1, 2), QString("255"));
    Answer("7");
    Item(w, "pmFillCol");
    QCOMPARE(Cell(w, 200, 2), QString("7"));

    // Save, empty, load: every cell back; the file name shows.
    const QString path = QString::fromStdString(station.Dir().File("saved"));
    ui::AnswerNextFileDialog(path);
    Item(w, "pmSaveCsvFile");
    QCOMPARE(Find<QLabel>(w, "StatusPanel1")->text(), path + ".csv");
    const std::string bytes = testing_support::ReadBytes(station.Dir().File("saved.csv"));
    QVERIFY(bytes.rfind("1;22:59:59;7;22:59:59;;;;;;;;\r\n2;5:01;7;5:01;;;;;;;;\r\n", 0) == 0);
    // A file that does not open, or is far too large to be a schedule, is
    // refused with the reason; the grid stays as it was.
    QString message;
    CatchMessage(message);
    ui::AnswerNextFileDialog(QString::fromStdString(station.Dir().File("missing.csv")));
    Item(w, "pmOpenCsv");
    QVERIFY2(message.startsWith("Не удалось открыть файл " +
                                QString::fromStdString(station.Dir().File("missing.csv")) + ": "),
             qPrintable(message));
    QCOMPARE(Cell(w, 1, 1), QString("22:59:59"));
    const std::string huge = station.Dir().File("huge.csv");
    testing_support::WriteBytes(huge, "1;6:00;1;7:00;2;\r\n");
    std::filesystem::resize_file(huge, 100u << 20);  // 100 MB, sparse
    CatchMessage(message);
    ui::AnswerNextFileDialog(QString::fromStdString(huge));
    Item(w, "pmOpenCsv");
    QCOMPARE(message, "Файл " + QString::fromStdString(huge) +
                          " не загружен: его размер 104857600 байт, а файл расписания может "
                          "занимать не больше 1 МБ (1048576 байт).");
    QCOMPARE(Cell(w, 1, 1), QString("22:59:59"));
    CatchMessage(message);  // the rows are not valid schedule days
    ui::AnswerNextFileDialog(path + ".csv");
    Item(w, "pmOpenCsv");
    QVERIFY2(message.startsWith("Строка номер 1 содержит ошибочные данные !\nСтолбец «DIMM 2»"),
             qPrintable(message));
    QCOMPARE(Cell(w, 1, 1), QString("22:59:59"));
    QCOMPARE(Cell(w, 200, 2), QString("7"));
    // A save that fails says so and keeps nothing half-written.
    CatchMessage(message);
    ui::AnswerNextFileDialog("/nonexistent-folder/x.csv");
    Item(w, "pmSaveCsvFile");
    QVERIFY2(message.startsWith("Не удалось сохранить файл /nonexistent-folder/x.csv"),
             qPrintable(message));

    // Export: the header row, then 366 rows of 12 cells.
    ui::AnswerNextFileDialog(QString::fromStdString(station.Dir().File("export")));
    Item(w, "pmSchedExcel");
    const std::string exported = testing_support::ReadBytes(station.Dir().File("export.csv"));
    QVERIFY(exported.rfind(base::Utf8ToCp1251("№;Время 1;DIMM 1;"), 0) == 0);
    QCOMPARE(std::count(exported.begin(), exported.end(), '\n'), 367L);
    ui::AnswerNextFileDialog(QString::fromStdString(station.Dir().File("export")));
    Item(w, "pmExportSchedText");
    QVERIFY(testing_support::ReadBytes(station.Dir().File("export.txt")).find("1\t22:59:59\t7") !=
            std::string::npos);
    // An export that cannot be written says so, with the file.
    CatchMessage(message);
    ui::AnswerNextFileDialog("/nonexistent-folder/e");
    Item(w, "pmSchedExcel");
    QVERIFY2(message.startsWith("Не удалось сохранить файл /nonexistent-folder/e.csv: "),
             qPrintable(message));
}

void ScheduleTabTest::RoundAgainstTheBenchOnAPseudoTerminal() {
    testing_support::BenchProcess bench({});
    QVERIFY(!bench.Path().empty());
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir.File("Kalvet.ini"), "[SETUP]\r\nComDevice=" + bench.Path() +
                                                            "\r\nSchedGroup=1\r\nServer=\r\n");
    const std::string csv = Fixture();
    testing_support::WriteBytes(dir.File("year.csv"), csv);
    const tab_logic::SchedTable expected = Expected(csv);
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    {
        ui::TFormTuQor w;
        w.resize(1093, 600);
        w.show();
        ShowScheduleTab(w);
        QVERIFY(Until([&] { return Connected(w); }));
        ui::AnswerNextFileDialog(QString::fromStdString(dir.File("year.csv")));
        Item(w, "pmOpenCsv");
        Find<QPushButton>(w, "ButtonWriteAllSched")->click();
        // The window answers while the table goes out.
        QVERIFY(Until([&] { return Find<QProgressBar>(w, "GaugeSched")->isVisible(); }));
        QVERIFY(Until([&] { return Label(w).startsWith("Записаны записи номер "); }));
        QVERIFY(Until([&] { return Label(w).startsWith("Запись успешно завершена ("); }, 120000));
        QVERIFY(Until([&] { return Connected(w); }));
        Find<QPushButton>(w, "ButtonReadAllSched")->click();
        QCOMPARE(Cell(w, 100, 1), QString());
        QVERIFY(Until([&] { return Label(w).startsWith("Чтение успешно завершено ("); }, 120000));
        CompareGrid(w, expected);
        QVERIFY(Until([&] { return Connected(w); }));
        Item(w, "pmShedCs");
        QVERIFY(Until([&] { return Label(w).startsWith("Контрольная"); }));
        QCOMPARE(Label(w), Checksum(expected));
        // "Стоп" while reading: the rows read stay, the rest are empty.
        QVERIFY(Until([&] { return Connected(w); }));
        Find<QPushButton>(w, "ButtonReadAllSched")->click();
        QVERIFY(Until([&] { return Label(w).startsWith("Прочитаны записи номер 17..."); }));
        Find<QToolButton>(w, "SpeedButtonShedBreak")->click();
        QVERIFY(Until([&] { return Label(w) == "Чтение прервано ..."; }));
        QCOMPARE(Cell(w, 1, 1), QString::fromStdString(expected.Text(1, 1)));
        QCOMPARE(Cell(w, 17, 3), QString::fromStdString(expected.Text(17, 3)));
        QCOMPARE(Cell(w, 366, 1), QString());
        w.close();
    }
    qunsetenv("KALVET_DATA_DIR");
}

QTEST_MAIN(ScheduleTabTest)
#include "schedule_tab_test.moc"

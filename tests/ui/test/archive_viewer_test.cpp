// The archive menu and the program's own archive viewer: the desktop's
// program first, the viewer where the desktop has none; records newest
// first, the filters, the missing-file message; the menu items on the
// window after a real run on the in-process bench.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <algorithm>
#include <vector>

#include "base/cp1251.h"
#include "config/temp_dir.h"
#include "support/event_wait.h"
#include "support/find_control.h"
#include "support/in_process_station.h"
#include "ui/frame/form_tu_qor.h"
#include "ui/test/archive_viewer.h"
#include "ui/test/open_archive.h"

// Checks how an archive file is opened: handed to a desktop program when one answers, otherwise
// shown in the program's own viewer. It also checks record order, filters, reloading, the messages
// for a missing or empty file, and the window's menu items after real runs.
class ArchiveViewerTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void DesktopProgramTakesAnExistingFile();
    void RecordsNewestFirstAndFilters();
    void MissingFileIsSaidAndReloadShowsItLater();
    void MenuItemsOpenTheViewerWhenTheDesktopHasNoProgram();

  private:
    // Every URL passed to the stubbed desktop opener, in call order.
    std::vector<QUrl> desktop_calls_;
    // What the stub returns: true means a desktop program took the file, false means none did.
    bool desktop_answer_ = false;
};

namespace {

using testing_support::Find;

// KALVET_SCREENSHOTS=<folder> keeps a picture of the window for the docs.
void Picture(QWidget& window, const char* name) {
    if (qEnvironmentVariableIsSet("KALVET_SCREENSHOTS")) {
        window.grab().save(qEnvironmentVariable("KALVET_SCREENSHOTS") + "/" + name);
    }
}

// Reads a column from the table's model as it is displayed, so rows hidden by the filters are left
// out.
QStringList Column(QWidget& viewer, int column) {
    QAbstractItemModel* m = Find<QTableView>(viewer, "GridArchive")->model();
    QStringList values;
    for (int row = 0; row < m->rowCount(); ++row) {
        values << m->index(row, column).data().toString();
    }
    return values;
}

// Returns the column headers in display order.
QStringList Titles(QWidget& viewer) {
    QAbstractItemModel* m = Find<QTableView>(viewer, "GridArchive")->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) {
        titles << m->headerData(c, Qt::Horizontal).toString();
    }
    return titles;
}

void Type(QWidget& viewer, const char* field, const QString& text) {
    // Typed text emits textChanged just as setText does; keyClicks takes no Cyrillic.
    Find<QLineEdit>(viewer, field)->setText(text);
}

// Collects only the visible viewer windows, so a closed viewer is no longer counted.
QList<ui::ArchiveViewer*> Viewers() {
    QList<ui::ArchiveViewer*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* v = qobject_cast<ui::ArchiveViewer*>(w); v != nullptr && v->isVisible()) {
            found << v;
        }
    }
    return found;
}

// An Ok.csv-like file as the station writes it: Windows-1251, CR LF, ";"
// after every field, oldest record first.
const char* const kArchive =
    "Дата;Время;Стенд;S/N;Тест1;Результат;\r\n"
    "10.12.2026;08.00.01;7;12001;Версия ПО: 3.10;OK;\r\n"
    "10.12.2026;08.05.12;7;12002;Версия ПО: 3.10;ОШИБКА: Напряжение 220 В;\r\n"
    "11.12.2026;09.15.40;8;13001;Версия ПО: 3.0;ОШИБКА: Версия ПО;\r\n"
    "12.12.2026;10.20.30;8;12003;Версия ПО: 3.10;OK;\r\n";

}  // namespace

// Each test starts with no recorded calls and a desktop that has no program.
void ArchiveViewerTest::init() {
    desktop_calls_.clear();
    desktop_answer_ = false;
    // The desktop call is replaced so no real program starts; the lambda logs the URL and returns
    // the current answer.
    ui::DesktopOpenUrl = [this](const QUrl& url) {
        desktop_calls_.push_back(url);
        return desktop_answer_;
    };
}

// Visible viewers are closed so the next test's window counts start at zero, and the stub is
// dropped because it captures this object.
void ArchiveViewerTest::cleanup() {
    for (ui::ArchiveViewer* v : Viewers()) {
        v->close();
    }
    ui::DesktopOpenUrl = nullptr;
}

void ArchiveViewerTest::DesktopProgramTakesAnExistingFile() {
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir.File("Ok.csv"), base::Utf8ToCp1251(kArchive));
    QWidget owner;
    desktop_answer_ = true;
    // When the desktop program takes the file, OpenArchiveFile returns null and no viewer opens.
    QCOMPARE(ui::OpenArchiveFile(&owner, QString::fromStdString(dir.File("Ok.csv"))), nullptr);
    QCOMPARE(desktop_calls_.size(), size_t{1});
    QCOMPARE(desktop_calls_[0], QUrl::fromLocalFile(QString::fromStdString(dir.File("Ok.csv"))));
    QVERIFY(Viewers().isEmpty());

    // Where the desktop has no program, the viewer opens instead.
    desktop_answer_ = false;
    // The desktop is still asked first (a second call); only when it refuses is a viewer returned.
    ui::ArchiveViewer* v = ui::OpenArchiveFile(&owner, QString::fromStdString(dir.File("Ok.csv")));
    QVERIFY(v != nullptr);
    QCOMPARE(desktop_calls_.size(), size_t{2});
    QCOMPARE(Viewers(), QList<ui::ArchiveViewer*>{v});
}

void ArchiveViewerTest::RecordsNewestFirstAndFilters() {
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir.File("Ok.csv"), base::Utf8ToCp1251(kArchive));
    QWidget owner;
    ui::ArchiveViewer* v = ui::OpenArchiveFile(&owner, QString::fromStdString(dir.File("Ok.csv")));
    QVERIFY(v != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(v));
    // The result right after the S/N, so a narrow window shows both.
    QCOMPARE(Titles(*v), (QStringList{"Дата", "Время", "Стенд", "S/N", "Результат", "Тест1"}));
    // Records are shown in reverse file order, so 12003, the last line of the file, comes first.
    QCOMPARE(Column(*v, 3), (QStringList{"12003", "13001", "12002", "12001"}));
    // Row 1 is 13001; column 5 now holds the test field because the result column was moved ahead
    // of it.
    QCOMPARE(Column(*v, 5)[1], QString("Версия ПО: 3.0"));
    QCOMPARE(Column(*v, 4)[1], QString("ОШИБКА: Версия ПО"));
    // The count label shows the rows shown and the records read, here all four.
    QCOMPARE(Find<QLabel>(*v, "LabelCount")->text(), QString("Показано записей: 4 из 4"));
    QVERIFY(Find<QTableView>(*v, "GridArchive")->isVisible());
    QVERIFY(!Find<QLabel>(*v, "LabelMessage")->isVisible());
    Picture(*v, "archive-viewer.png");

    struct Case {
        QString sn;
        QString result;
        QStringList serials;
    };
    // S/N text matches anywhere in the serial ("120" takes three, not 13001), and result text
    // ignores case ("ok" finds "OK"). Both filters apply together ("1200" with the voltage word
    // leaves only 12002), and "99" leaves no rows and a count of 0.
    const Case cases[] = {
        {"120", "", {"12003", "12002", "12001"}},
        {"", "ошибка", {"13001", "12002"}},
        {"", "ok", {"12003", "12001"}},
        {"1200", "напряжение", {"12002"}},
        {"99", "", {}},
    };
    for (const Case& c : cases) {
        Type(*v, "EditFilterSn", c.sn);
        Type(*v, "EditFilterResult", c.result);
        QCOMPARE(Column(*v, 3), c.serials);
        QCOMPARE(Find<QLabel>(*v, "LabelCount")->text(),
                 QString("Показано записей: %1 из 4").arg(c.serials.size()));
    }
    // The result filter is left set so the reload below shows that filters survive a reload.
    Type(*v, "EditFilterSn", "");
    Type(*v, "EditFilterResult", "ОШИБКА");

    // A new record appears on "Обновить"; the filters stay.
    testing_support::WriteBytes(
        dir.File("Ok.csv"), base::Utf8ToCp1251(std::string(kArchive) +
                                               "12.12.2026;10.40.00;8;12004;-;ОШИБКА: GPS;\r\n"));
    QTest::mouseClick(Find<QPushButton>(*v, "ButtonReload"), Qt::LeftButton);
    // 12004 is the newest error record and comes first; the OK records stay hidden.
    QCOMPARE(Column(*v, 3), (QStringList{"12004", "13001", "12002"}));
    Picture(*v, "archive-viewer-filtered.png");
    // The short wait lets the layout settle at the minimum size before the picture is taken.
    v->resize(v->minimumSize());
    QTest::qWait(50);
    Picture(*v, "archive-viewer-small.png");
}

// A file that does not exist yet opens the viewer with a message in place of the table. A file
// with only a header gives a second message, and once records are written, opening the same path
// again reuses and rereads that window.
void ArchiveViewerTest::MissingFileIsSaidAndReloadShowsItLater() {
    testing_support::TempDir dir;
    const QString path = QString::fromStdString(dir.File("Error.csv"));
    QWidget owner;
    ui::ArchiveViewer* v = ui::OpenArchiveFile(&owner, path);
    QVERIFY(v != nullptr);
    QVERIFY(desktop_calls_.empty());  // nothing to hand to the desktop
    QVERIFY(QTest::qWaitForWindowExposed(v));
    auto* message = Find<QLabel>(*v, "LabelMessage");
    QVERIFY(message->isVisible());
    QVERIFY2(message->text().startsWith("Архив пуст: файл " + path + " ещё не создан."),
             qPrintable(message->text()));
    QVERIFY(!Find<QTableView>(*v, "GridArchive")->isVisible());
    Picture(*v, "archive-viewer-missing.png");

    // Only the header: still nothing to show.
    testing_support::WriteBytes(dir.File("Error.csv"),
                                base::Utf8ToCp1251("Дата;Время;Стенд;S/N;Результат;\r\n"));
    v->Reload();
    // The header line alone gives zero records, which has its own message.
    QCOMPARE(message->text(), "Архив пуст: в файле " + path + " нет записей.");

    // The file written later: the menu brings the same window up, read anew.
    testing_support::WriteBytes(dir.File("Error.csv"), base::Utf8ToCp1251(kArchive));
    // The same path returns the existing viewer, reloaded, instead of opening a new one.
    QCOMPARE(ui::OpenArchiveFile(&owner, path), v);
    QVERIFY(!message->isVisible());
    QCOMPARE(Column(*v, 3).size(), qsizetype{4});
    QCOMPARE(Viewers().size(), qsizetype{1});
}

// Runs the real window on the in-process bench to write both archive files, then triggers the menu
// items with the desktop refusing. Each item opens a viewer owned by the window, and a second
// trigger reuses the open viewer.
void ArchiveViewerTest::MenuItemsOpenTheViewerWhenTheDesktopHasNoProgram() {
    testing_support::InProcessStation station;
    // The server hands out two serial numbers, one for each passing device.
    station.Server().answers = {{true, "12345", ""}, {true, "12346", ""}};
    ui::TFormTuQor& w = station.Window();
    w.show();
    // The station is idle when Start can be pressed again and the worker is connected.
    auto idle = [&] {
        return Find<QPushButton>(w, "ButtonStartTest")->isEnabled() &&
               w.Worker()->state.load() == engine::kStateConnected;
    };
    // Two new devices pass, a third device fails: the station writes both files.
    const std::string ok = station.Dir().File("Ok.csv");
    const std::string errors = station.Dir().File("Error.csv");
    // Presses Start and waits up to 20 seconds until the file has the given number of lines
    // (header plus records) and the station is idle again.
    auto run = [&](const std::string& file, int lines) {
        Find<QPushButton>(w, "ButtonStartTest")->click();
        return testing_support::WaitUntil(
            [&] {
                const std::string text = testing_support::ReadBytes(file);
                return std::count(text.begin(), text.end(), '\n') == lines && idle();
            },
            20000);
    };
    QVERIFY(testing_support::WaitUntil(idle, 20000));
    // Two lines: the header and the first device's record.
    QVERIFY(run(ok, 2));
    station.Model().PutInNewDevice();
    QVERIFY(run(ok, 3));
    // The low 220 V fault makes the third run fail, so its record goes to the error file.
    station.Model().SetFault("u220-low", true);
    QVERIFY(run(errors, 2));

    w.findChild<QAction*>("mOk")->trigger();
    QCOMPARE(desktop_calls_.size(), size_t{1});
    QCOMPARE(desktop_calls_[0].toLocalFile(), QString::fromStdString(ok));
    QCOMPARE(Viewers().size(), qsizetype{1});
    ui::ArchiveViewer& passed = *Viewers()[0];
    // The viewer is owned by the main window but still counts as a top-level window.
    QCOMPARE(passed.parentWidget(), &w);
    // The station writes sixteen fields per record, each shown as a column.
    QCOMPARE(Titles(passed).size(), qsizetype{16});
    QCOMPARE(Column(passed, 3), (QStringList{"12346", "12345"}));
    QCOMPARE(Column(passed, 4), (QStringList{"OK", "OK"}));
    Picture(passed, "archive-viewer-station.png");

    w.findChild<QAction*>("mErrors")->trigger();
    QCOMPARE(desktop_calls_.size(), size_t{2});
    QCOMPARE(desktop_calls_[1].toLocalFile(), QString::fromStdString(errors));
    QCOMPARE(Viewers().size(), qsizetype{2});
    ui::ArchiveViewer* failed = nullptr;
    for (ui::ArchiveViewer* v : Viewers()) {
        if (v != &passed) {
            failed = v;
        }
    }
    QVERIFY(failed != nullptr);
    QCOMPARE(failed->Path(), QString::fromStdString(errors));
    QCOMPARE(Column(*failed, 3), QStringList{"0"});  // it failed before its S/N was read
    QCOMPARE(Column(*failed, 4), QStringList{"Пониженное напряжение питания U220=170"});

    // The item again: the same window, no third one.
    w.findChild<QAction*>("mOk")->trigger();
    QCOMPARE(Viewers().size(), qsizetype{2});
    w.close();
}

QTEST_MAIN(ArchiveViewerTest)
#include "archive_viewer_test.moc"

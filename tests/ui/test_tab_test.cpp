// The Test tab: pass, fail and break on the in-process bench with a virtual
// clock, and one whole real-time run over a pseudo-terminal with kalvet-bench,
// its HTTP servers and a real mosquitto broker.
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>

#include "config/temp_dir.h"
#include "support/bench_process.h"
#include "support/event_wait.h"
#include "support/in_process_station.h"
#include "support/mosquitto_process.h"
#include "ui/form_tu_qor.h"

// QtTest runs each private slot as one test, in the order declared here; each test builds its own
// station or window, so no run carries state into the next.
class TestTabTest : public QObject {
    Q_OBJECT

  private slots:
    void NewDevicePassesAndIsArchived();
    void FailedStepIsRedAndArchived();
    void BreakEndsWithoutRecord();
    void TestUnitButtonStartsOnlyOnTheTestTab();
    void WholeRunOverThePseudoTerminalAndTheBroker();
};

namespace {

// Searches the whole child tree by object name. A missing name ends the test process through
// qFatal, naming the control, instead of handing a null pointer to the caller.
template <typename T>
T* Find(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(name);
    if (child == nullptr) {
        qFatal("no control %s", name);
    }
    return child;
}

QString Verdict(QWidget& w) {
    return Find<QLabel>(w, "PanelResult")->text();
}

// Row and column are zero-based: row 12 is the thirteenth and last step, and column 3 holds the
// step's "OK" or "ERR".
QString Cell(QWidget& w, int row, int column) {
    return Find<QTableWidget>(w, "StringGrid1")->item(row, column)->text();
}

// The worker is idle again (the start button is enabled already while a
// failed run still switches its LEDs and relay off).
bool Idle(ui::TFormTuQor& window) {
    return Find<QPushButton>(window, "ButtonStartTest")->isEnabled() &&
           window.Worker()->state.load() == engine::kStateConnected;
}

// Counts '\n' only, so each "\r\n"-ended archive line counts once: a header and one record give 2.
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
    // Each wait is bounded, and the helper's result goes to QVERIFY, so a stuck run fails the test
    // instead of hanging it.
    return testing_support::WaitUntil(pred, 20000);
}

}  // namespace

void TestTabTest::NewDevicePassesAndIsArchived() {
    // The setting is given as single-byte text, and the server is expected to receive the same
    // name as the source's literal, so the test also covers the conversion between the two
    // encodings.
    testing_support::InProcessStation station("FIO=\xD2\xE5\xF1\xF2\r\n");  // "Тест"
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    QCOMPARE(Cell(w, 0, 1), QString("Проверка платы БУС"));
    QCOMPARE(Cell(w, 12, 0), QString("13"));
    Find<QPushButton>(w, "ButtonStartTest")->click();
    // Checked right after click() returns, so the button must be disabled within the click itself,
    // not by a later event.
    QVERIFY(!Find<QPushButton>(w, "ButtonStartTest")->isEnabled());
    QVERIFY(Until([&] { return Verdict(w).endsWith(" исправно ..."); }));
    QCOMPARE(Verdict(w), QString("Устройство БУС №12345 исправно ..."));
    for (int row = 0; row < 13; ++row) {
        QCOMPARE(Cell(w, row, 3), QString("OK"));
    }
    QCOMPARE(Cell(w, 6, 2), QString("S/N: 12345 Попытка: 1"));
    QCOMPARE(station.Server().fio, std::string("Тест"));
    const std::string ok = testing_support::ReadBytes(station.Dir().File("Ok.csv"));
    QCOMPARE(Lines(ok), 2);  // header and the record
    QVERIFY2(ok.find(";12345;S/N: 0;") != std::string::npos, ok.c_str());
    QVERIFY(ok.find(";RSSI=-61,SNR=9;OK;\r\n") != std::string::npos);
    // The verdict shows before the worker is back in the connected state, so the test waits here
    // before the station is destroyed.
    QVERIFY(Until([&] { return Idle(w); }));
}

void TestTabTest::FailedStepIsRedAndArchived() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    // The fault is set before the start, so the very first step fails with the reported U220=170.
    QVERIFY(station.Model().SetFault("u220-low", true));
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QVERIFY(Until([&] { return Verdict(w).startsWith("ОШИБКА: "); }));
    QCOMPARE(Verdict(w), QString("ОШИБКА: Пониженное напряжение питания U220=170"));
    QCOMPARE(Cell(w, 0, 3), QString("ERR"));
    // The run stops at the first failing step: the second row's result stays empty.
    QCOMPARE(Cell(w, 1, 3), QString(""));
    const std::string error = testing_support::ReadBytes(station.Dir().File("Error.csv"));
    QCOMPARE(Lines(error), 2);
    // "Пониженное" in the result column.
    QVERIFY(error.find(";\xCF\xEE\xED\xE8\xE6\xE5\xED\xED\xEE\xE5") != std::string::npos);
    // A failed device is written only to Error.csv; Ok.csv is never created.
    QVERIFY(!QFile::exists(QString::fromStdString(station.Dir().File("Ok.csv"))));
}

void TestTabTest::BreakEndsWithoutRecord() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    station.HoldInStep(8);  // the run waits for the join until it is broken off
    Find<QPushButton>(w, "ButtonStartTest")->click();
    // Waiting for row 7's "OK" makes sure the break lands while the run is held, not before it
    // reaches that point.
    QVERIFY(Until([&] { return Cell(w, 7, 3) == QString("OK"); }));
    auto* stop = Find<QPushButton>(w, "ButtonBreakTest");
    // The break button is polled rather than clicked at once, since it may become enabled only
    // after the start has been processed.
    QVERIFY(Until([&] { return stop->isEnabled(); }));
    stop->click();
    QVERIFY(Until([&] { return Verdict(w) == QString("ТЕСТИРОВАНИЕ ПРЕРВАНО !"); }));
    QVERIFY(Until([&] { return Idle(w); }));
    QVERIFY(!stop->isEnabled());
    QVERIFY(!QFile::exists(QString::fromStdString(station.Dir().File("Ok.csv"))));
    QVERIFY(!QFile::exists(QString::fromStdString(station.Dir().File("Error.csv"))));
}

void TestTabTest::TestUnitButtonStartsOnlyOnTheTestTab() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    auto* tabs = Find<QTabWidget>(w, "PageControl1");
    tabs->setCurrentWidget(Find<QWidget>(w, "TabSheetSched"));
    // Press at the virtual clock's current tick stands for the test unit's own button; on the
    // schedule tab it must not start a run.
    station.Model().Press(w.Worker()->Clock().Tick());
    // The predicate is always false, so this call is a plain 600 ms wait that keeps the event loop
    // running.
    testing_support::WaitUntil([] { return false; }, 600);  // three status polls were due
    QVERIFY(w.Worker()->state.load() != engine::kStateTesting);
    QCOMPARE(Cell(w, 0, 3), QString(""));
    tabs->setCurrentWidget(Find<QWidget>(w, "TabSheetTest"));
    station.Model().Press(w.Worker()->Clock().Tick());
    QVERIFY(Until([&] { return Verdict(w).endsWith(" исправно ..."); }));
}

void TestTabTest::WholeRunOverThePseudoTerminalAndTheBroker() {
    // Two broker accounts: the window logs in as "station" through Kalvet.ini, the bench as
    // "network" through its command line.
    testing_support::MosquittoProcess broker(
        std::vector<std::pair<std::string, std::string>>{{"station", "s"}, {"network", "n"}});
    QVERIFY(broker.Ok());
    // The same free port goes to the bench's HTTP server and to SerNumHost, so the window fetches
    // serial numbers from the bench.
    const uint16_t http = testing_support::FreePort();
    const std::string mqtt = std::to_string(broker.Port());
    testing_support::BenchProcess bench({"--operator", "--http-port", std::to_string(http),
                                         "--mqtt-host", "127.0.0.1", "--mqtt-port", mqtt,
                                         "--mqtt-user", "network", "--mqtt-password", "n"});
    QVERIFY(!bench.Path().empty());
    testing_support::TempDir dir;
    // ComDevice is the bench's pseudo-terminal path, so the window opens the bench as its serial
    // port.
    testing_support::WriteBytes(
        dir.File("Kalvet.ini"),
        "[SETUP]\r\nComDevice=" + bench.Path() + "\r\nServer=127.0.0.1\r\nPort=" + mqtt +
            "\r\nLogin=station\r\nPasswordMQTT=s\r\nSerNumHost=127.0.0.1:" + std::to_string(http) +
            "\r\nFIO=Тест\r\n");
    // Set before the window is built, so the window reads this Kalvet.ini and writes its archive
    // into the temporary folder.
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    {
        // The inner scope destroys the window before the variable is unset.
        ui::TFormTuQor w;
        w.resize(1093, 600);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(Idle(w), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(Find<QWidget>(w, "ButtonMqtt")->property("image").toInt(), 2,
                                  10000);
        Find<QPushButton>(w, "ButtonStartTest")->click();
        // Real time with no virtual clock, hence the long timeout.
        QTRY_VERIFY_WITH_TIMEOUT(Verdict(w).endsWith(" исправно ..."), 90000);
        // The serial number comes from the bench's HTTP server, which hands out 1 here rather than
        // the in-process server's 12345.
        QCOMPARE(Verdict(w), QString("Устройство БУС №1 исправно ..."));
        QCOMPARE(Cell(w, 6, 2), QString("S/N: 1 Попытка: 1"));
        Picture(w, "test-passed.png");
        const std::string ok = testing_support::ReadBytes(dir.File("Ok.csv"));
        QCOMPARE(Lines(ok), 2);
        // rfind at position 0 is a prefix test: the file must begin with the single-byte header.
        QVERIFY(ok.rfind("\xC4\xE0\xF2\xE0;", 0) == 0);  // "Дата;"
        QVERIFY2(ok.find(";7;1;S/N: 0;\xCE\xF1\xE2\xE5\xF9\xB8\xED\xED\xEE\xF1\xF2\xFC: 200,10;") !=
                     std::string::npos,
                 ok.c_str());
        QVERIFY(ok.find(";RSSI=-61,SNR=9;OK;\r\n") != std::string::npos);

        // A failed run, for the picture of the docs.
        QTRY_VERIFY_WITH_TIMEOUT(Idle(w), 60000);
        // The fault is sent as a text command to the bench process, and the reply echoes it back
        // with "ok".
        QCOMPARE(bench.Command("fault u220-low"), std::string("ok fault u220-low"));
        Find<QPushButton>(w, "ButtonStartTest")->click();
        QTRY_VERIFY_WITH_TIMEOUT(Verdict(w).startsWith("ОШИБКА: "), 30000);
        Picture(w, "test-failed.png");
        w.close();
    }
    qunsetenv("KALVET_DATA_DIR");
}

QTEST_MAIN(TestTabTest)
#include "test_tab_test.moc"

// The Test tab end to end: the window against kalvet-bench on a pseudo-terminal
// (with its HTTP servers), a real mosquitto broker and the results archive.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "config/temp_dir.h"
#include "support/bench_process.h"
#include "support/mosquitto_process.h"
#include "ui/form_tu_qor.h"
#include "ui_form_tu_qor.h"

class TestTabTest : public QObject {
    Q_OBJECT

  private slots:
    void PassFailBreakAndTheButton();
};

namespace {

// KALVET_SCREENSHOTS=<folder> keeps a picture of the window for the docs.
void Picture(QWidget& window, const char* name) {
    if (qEnvironmentVariableIsSet("KALVET_SCREENSHOTS")) {
        window.grab().save(qEnvironmentVariable("KALVET_SCREENSHOTS") + "/" + name);
    }
}

// The worker is idle again (the start button is enabled already while a
// failed run still switches its LEDs and relay off).
bool Idle(ui::TFormTuQor& window) {
    return window.Form()->ButtonStartTest->isEnabled() &&
           window.Worker()->state.load() == engine::kStateConnected;
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

void TestTabTest::PassFailBreakAndTheButton() {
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
    ui::TFormTuQor window;
    window.resize(1093, 600);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(Idle(window), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(window.Mqtt()->ButtonImage(), 2, 10000);
    QTableWidget* grid = window.StringGrid1();
    QCOMPARE(grid->item(0, 1)->text(), QString("Проверка платы БУС"));
    QCOMPARE(grid->item(12, 0)->text(), QString("13"));

    // A new device passes all thirteen steps.
    window.Form()->ButtonStartTest->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.PanelResult()->text().endsWith(" исправно ..."), 90000);
    QCOMPARE(window.PanelResult()->text(), QString("Устройство БУС №1 исправно ..."));
    for (int row = 0; row < 13; ++row) {
        QCOMPARE(grid->item(row, 3)->text(), QString("OK"));
    }
    QCOMPARE(grid->item(6, 2)->text(), QString("S/N: 1 Попытка: 1"));
    Picture(window, "test-passed.png");
    std::string ok = testing_support::ReadBytes(dir.File("Ok.csv"));
    QCOMPARE(Lines(ok), 2);
    QVERIFY(ok.rfind("\xC4\xE0\xF2\xE0;", 0) == 0);  // "Дата;"
    QVERIFY2(ok.find(";7;1;S/N: 0;\xCE\xF1\xE2\xE5\xF9\xB8\xED\xED\xEE\xF1\xF2\xFC: 200,10;") !=
                 std::string::npos,
             ok.c_str());
    QVERIFY(ok.find(";RSSI=-61,SNR=9;OK;\r\n") != std::string::npos);

    // A fault fails its step: red row, the verdict, an Error.csv record.
    QTRY_VERIFY_WITH_TIMEOUT(Idle(window), 60000);
    QCOMPARE(bench.Command("fault u220-low"), std::string("ok fault u220-low"));
    window.Form()->ButtonStartTest->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.PanelResult()->text().startsWith("ОШИБКА: "), 30000);
    QCOMPARE(window.PanelResult()->text(),
             QString("ОШИБКА: Пониженное напряжение питания U220=170"));
    QCOMPARE(grid->item(0, 3)->text(), QString("ERR"));
    Picture(window, "test-failed.png");
    const std::string error = testing_support::ReadBytes(dir.File("Error.csv"));
    QCOMPARE(Lines(error), 2);
    QVERIFY(error.find(";7;0;;;;;;;;;;;;\xCF\xEE\xED\xE8\xE6\xE5\xED\xED\xEE\xE5") !=
            std::string::npos);

    // The break button ends a run without a record.
    bench.Command("clear");
    QTRY_VERIFY_WITH_TIMEOUT(Idle(window), 60000);
    window.Form()->ButtonStartTest->click();
    QTRY_COMPARE_WITH_TIMEOUT(grid->item(0, 3)->text(), QString("OK"), 30000);
    QVERIFY(window.ButtonBreakTest()->isEnabled());
    window.ButtonBreakTest()->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.PanelResult()->text(), QString("ТЕСТИРОВАНИЕ ПРЕРВАНО !"),
                              30000);
    QCOMPARE(Lines(testing_support::ReadBytes(dir.File("Ok.csv"))), 2);
    QCOMPARE(Lines(testing_support::ReadBytes(dir.File("Error.csv"))), 2);

    // The test unit's button starts a test only on the Test tab.
    QTRY_VERIFY_WITH_TIMEOUT(Idle(window), 60000);
    window.Form()->PageControl1->setCurrentWidget(window.Form()->TabSheetSched);
    bench.Command("press");
    QTest::qWait(1000);
    QVERIFY(window.Worker()->state.load() != engine::kStateTesting);
    QVERIFY(window.PanelResult()->text() == QString("ТЕСТИРОВАНИЕ ПРЕРВАНО !"));
    window.Form()->PageControl1->setCurrentWidget(window.Form()->TabSheetTest);
    bench.Command("press");
    QTRY_COMPARE_WITH_TIMEOUT(grid->item(0, 3)->text(), QString("OK"), 30000);
    window.ButtonBreakTest()->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.PanelResult()->text(), QString("ТЕСТИРОВАНИЕ ПРЕРВАНО !"),
                              30000);
    window.close();
    qunsetenv("KALVET_DATA_DIR");
}

QTEST_MAIN(TestTabTest)
#include "test_tab_test.moc"

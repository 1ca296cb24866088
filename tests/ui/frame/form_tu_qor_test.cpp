// The main window frame under the offscreen platform: start-up and shutdown
// against kalvet-bench on a pseudo-terminal and a real mosquitto broker; the
// debug list; the password gate and the worker restart on the in-process bench.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "config/fast_ini_file.h"
#include "config/temp_dir.h"
#include "sim/bench_http_server.h"
#include "support/bench_process.h"
#include "support/event_wait.h"
#include "support/find_control.h"
#include "support/in_process_station.h"
#include "support/mosquitto_process.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/frame/form_tu_qor.h"
#include "ui/settings/form_setup.h"

// QtTest fixture for the main window frame; cleanup fails any test that left a queued modal answer
// unused, so every AnswerNextModal must be met by a dialog.
class FormTuQorTest : public QObject {
    Q_OBJECT

  private slots:
    void StationComesUpAndClosesInOrder();
    void DebugListLimitAndStop();
    void WrongPasswordOpensNothing();
    void PasswordOpensSettingsOncePerRun();
    void ConnectionChangeRestartsTheWorker();
    void SilentTestUnitIsNoticedAndComesBack();
    void ServerRequestsLeaveTheWindowResponsive();
    void PanelWidthsSurviveRestarts();
    void ClosingWithAnUnarchivedVerdictAsksFirst();
    void FailedSettingsSavesAreShownOnClosing();
    void cleanup() { QCOMPARE(ui::PendingAnswers(), 0); }
};

namespace {

using testing_support::Find;

// Reads the text of the status label named StatusPanel<index>; the UTF-8 buffer lives until the
// end of the full expression, which is long enough for Find.
QString Panel(QWidget& w, int index) {
    return Find<QLabel>(w, QString("StatusPanel%1").arg(index).toUtf8().constData())->text();
}

// Reads the widget's "image" property as an int; the tests compare its raw values.
int Image(QWidget& w, const char* name) {
    return Find<QWidget>(w, name)->property("image").toInt();
}

}  // namespace

void FormTuQorTest::StationComesUpAndClosesInOrder() {
    // A real broker with one user and the bench on a pseudo-terminal as stand 12; the ini names
    // both and fixes the window geometry.
    testing_support::MosquittoProcess broker(
        std::vector<std::pair<std::string, std::string>>{{"station", "secret"}});
    QVERIFY(broker.Ok());
    testing_support::BenchProcess bench({"--stand", "12"});
    QVERIFY(!bench.Path().empty());
    testing_support::TempDir dir;
    testing_support::WriteBytes(
        dir.File("Kalvet.ini"),
        "[SETUP]\r\nComDevice=" + bench.Path() +
            "\r\nServer=127.0.0.1\r\nPort=" + std::to_string(broker.Port()) +
            "\r\nLogin=station\r\nPasswordMQTT=secret\r\nPanelDebug=1\r\n"
            "PanelDebugWidth=220\r\n[FormTuQor]\r\nLeft=40\r\nTop=30\r\n"
            "Width=1000\r\nHeight=600\r\n");
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    {
        // Scoped so that the window is gone before the file is read back.
        ui::TFormTuQor w;
        w.show();
        // Waits up to 10 s for the LED image to read 1; the stand number shown then comes from the
        // bench's --stand argument.
        QTRY_COMPARE_WITH_TIMEOUT(Image(w, "ImageLed"), 1, 10000);
        QCOMPARE(Find<QLabel>(w, "LabelStendNum")->text(), QString("12"));
        QCOMPARE(Find<QLabel>(w, "LabelPO")->text(), QString("2.5"));
        QCOMPARE(Panel(w, 1), QString("ТУ подключено ..."));
        QCOMPARE(w.geometry().width(), 1000);
        QVERIFY(Find<QPushButton>(w, "ButtonStartTest")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(Image(w, "ButtonMqtt"), 2, 10000);
        QCOMPARE(Find<QToolButton>(w, "ButtonMqtt")->toolTip(),
                 QString("Отключиться от LoraWan сервера ..."));
        // The 200 ms timer keeps the status job going while the Test tab is shown.
        QTRY_VERIFY_WITH_TIMEOUT(Find<QListWidget>(w, "ListBoxDebug")->count() > 8, 5000);
        // Closing drops the broker link before the window goes: the button image falls to 0 and
        // panel 2 reports it.
        w.close();
        QCOMPARE(Image(w, "ButtonMqtt"), 0);
        QCOMPARE(Panel(w, 2), QString("MQTT: не подключён"));
    }
    const std::string ini = testing_support::ReadBytes(dir.File("Kalvet.ini"));
    // The geometry section must come back byte for byte, CRLF line ends included; on failure the
    // whole file is printed.
    QVERIFY2(ini.find("[FormTuQor]\r\nLeft=40\r\nTop=30\r\nWidth=1000\r\nHeight=600\r\n") !=
                 std::string::npos,
             ini.c_str());
    QVERIFY(ini.find("ClientID=Client_") != std::string::npos);
    QVERIFY(ini.find("PanelDebugWidth=") != std::string::npos);
    // Besides the values given, closing writes the info panel width, the grid's first column width
    // and the default skin.
    QVERIFY(ini.find("PanelInfWidth=") != std::string::npos);
    QVERIFY(ini.find("[StringGrid]\r\nStringGrid1_col1=40\r\n") != std::string::npos);
    QVERIFY(ini.find("[Skin]\r\nSkinName=Ubuntu (internal)\r\n") != std::string::npos);
    // Unset so that a later slot does not inherit this folder.
    qunsetenv("KALVET_DATA_DIR");
}

void FormTuQorTest::DebugListLimitAndStop() {
    testing_support::TempDir dir;
    // No test unit and no broker: the window still works.
    testing_support::WriteBytes(
        dir.File("Kalvet.ini"),
        "[SETUP]\r\nComDevice=/dev/kalvet-none\r\nServer=\r\nPanelDebug=1\r\n");
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    {
        ui::TFormTuQor w;
        w.show();
        // The device path does not exist, so the worker settles in kStateOpenFailed within 5 s and
        // the start button stays disabled.
        QTRY_COMPARE_WITH_TIMEOUT(w.Worker()->state.load(), int(engine::kStateOpenFailed), 5000);
        QVERIFY(!Find<QPushButton>(w, "ButtonStartTest")->isEnabled());
        // The reason stays in view while the worker tries the port again.
        QCOMPARE(Panel(w, 0), QString("Порт /dev/kalvet-none: Указанный порт отствует в системе"));
        auto* list = Find<QListWidget>(w, "ListBoxDebug");
        list->clear();
        for (int k = 1; k <= 501; ++k) {
            w.AddDebugLine(QString("line %1").arg(k));
        }
        QCOMPARE(list->count(), 500);
        QCOMPARE(list->item(0)->text(), QString("line 2"));
        QCOMPARE(list->currentRow(), 499);
        auto* stop = w.findChild<QAction*>("pmStopDebug");
        // With stop checked, a new line is discarded rather than pushing the oldest out.
        stop->setChecked(true);
        w.AddDebugLine("lost");
        QCOMPARE(list->item(499)->text(), QString("line 501"));
        stop->setChecked(false);
        w.findChild<QAction*>("mPanelDebug")->trigger();  // hides the panel
        // Once hidden, the panel takes no lines either.
        w.AddDebugLine("lost too");
        QCOMPARE(list->item(499)->text(), QString("line 501"));
        w.close();
    }
    qunsetenv("KALVET_DATA_DIR");
    // Read after the window is destroyed: closing with the panel hidden stores PanelDebug=0.
    QVERIFY(testing_support::ReadBytes(dir.File("Kalvet.ini")).find("PanelDebug=0") !=
            std::string::npos);
}

void FormTuQorTest::WrongPasswordOpensNothing() {
    // The station is built with this extra settings line, which sets the password.
    testing_support::InProcessStation station("Password=Abc\r\n");
    ui::TFormTuQor& w = station.Window();
    w.show();
    bool prompt_seen = false;
    // A wrong text keeps the prompt open; Escape cancels: no settings dialog.
    ui::AnswerNextModal([&prompt_seen](QDialog& d) {
        auto* prompt = qobject_cast<ui::TFormParol*>(&d);
        QVERIFY(prompt != nullptr);
        prompt_seen = true;
        QTest::keyClicks(prompt->Entry(), "abc");
        QVERIFY(prompt->isVisible());
        QTest::keyClick(prompt, Qt::Key_Escape);
    });
    w.findChild<QAction*>("mSetup")->trigger();
    QVERIFY(prompt_seen);
    // No settings dialog means no worker restart, so there is still one start.
    QCOMPARE(station.Starts(), 1);
}

void FormTuQorTest::PasswordOpensSettingsOncePerRun() {
    testing_support::InProcessStation station("Password=Abc\r\n");
    ui::TFormTuQor& w = station.Window();
    w.show();
    int settings_seen = 0;
    // Two answers are queued in order: the first meets the password prompt, the second the
    // settings dialog that follows it within the same trigger.
    ui::AnswerNextModal([](QDialog& d) {
        QVERIFY(qobject_cast<ui::TFormParol*>(&d) != nullptr);
        QTest::keyClicks(d.findChild<QLineEdit*>(), "Abc");  // closes at the exact text
    });
    ui::AnswerNextModal([&settings_seen](QDialog& d) {
        QVERIFY(qobject_cast<ui::TFormSetup*>(&d) != nullptr);
        ++settings_seen;
        // Rejected, so nothing is applied.
        d.reject();
    });
    w.findChild<QAction*>("mSetup")->trigger();
    QCOMPARE(settings_seen, 1);
    // Asked once per run: the next time the settings open at once.
    ui::AnswerNextModal([&settings_seen](QDialog& d) {
        QVERIFY(qobject_cast<ui::TFormSetup*>(&d) != nullptr);
        ++settings_seen;
        d.reject();
    });
    w.findChild<QAction*>("mSetup")->trigger();
    QCOMPARE(settings_seen, 2);
    QCOMPARE(station.Starts(), 1);  // nothing of the connection changed
}

void FormTuQorTest::ConnectionChangeRestartsTheWorker() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    QCOMPARE(station.Starts(), 1);
    // With no password line, the first modal the test expects is the settings dialog itself.
    ui::AnswerNextModal([](QDialog& d) {
        auto* setup = qobject_cast<ui::TFormSetup*>(&d);
        QVERIFY(setup != nullptr);
        setup->findChild<QSpinBox*>("UpDownTimeOut")->setValue(300);
        // A time-out change applied as a connection change restarts the worker: Starts() goes from
        // 1 to 2.
        setup->ApplyConnection();
        setup->accept();
    });
    w.findChild<QAction*>("mSetup")->trigger();
    QCOMPARE(station.Starts(), 2);
    // The restarted worker must reach kStateConnected or beyond within 20 s; the close after it
    // saves the time-out.
    QVERIFY(testing_support::WaitUntil(
        [&w] { return w.Worker()->state.load() >= engine::kStateConnected; }, 20000));
    w.close();
    QVERIFY(testing_support::ReadBytes(station.Dir().File("Kalvet.ini")).find("TimeOut=300") !=
            std::string::npos);
}

void FormTuQorTest::SilentTestUnitIsNoticedAndComesBack() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    // Waits for the LED image to read 1 before the fault is set.
    QVERIFY(testing_support::WaitUntil([&w] { return Image(w, "ImageLed") == 1; }, 20000));
    // The window keeps polling every 200 ms; the silent test unit is noticed
    // after a time-out, not after a backlog of polls.
    QVERIFY(station.Model().SetFault("tu-silent", true));
    QVERIFY(testing_support::WaitUntil(
        [&w] { return Panel(w, 1) == QString("Ожидание подключения ТУ ..."); }, 5000));
    QCOMPARE(Image(w, "ImageLed"), 2);
    QVERIFY(!Find<QPushButton>(w, "ButtonStartTest")->isEnabled());
    // Clearing the faults brings the LED image back to 1 and enables the start button again, each
    // within 5 s.
    station.Model().ClearFaults();
    QVERIFY(testing_support::WaitUntil([&w] { return Image(w, "ImageLed") == 1; }, 5000));
    QVERIFY(testing_support::WaitUntil(
        [&w] { return Find<QPushButton>(w, "ButtonStartTest")->isEnabled(); }, 5000));
}

void FormTuQorTest::ServerRequestsLeaveTheWindowResponsive() {
    sim::BenchHttpServer server;
    QVERIFY(server.Start());
    // The server is slowed and its update history answers 404; both hosts in the station's ini
    // point at this server.
    server.SetSlow(1500);
    server.SetUpdateError(404);
    testing_support::InProcessStation station("SerNumHost=" + server.Host() +
                                              "\r\nUpdateHost=" + server.Host() + "\r\n");
    ui::TFormTuQor& w = station.Window();
    w.show();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // A 20 ms timer counts event-loop turns while the requests are in flight.
    ticker.start(20);
    QString shown;
    ui::AnswerNextModal([&shown](QDialog& d) {
        shown = qobject_cast<ui::TFormMessage*>(&d)->Panel()->text();
        d.accept();
    });
    w.findChild<QAction*>("mGetSerNum")->trigger();
    // trigger returns while the request is still running: one answer stays queued until the result
    // message opens.
    QCOMPARE(ui::PendingAnswers(), 1);  // the request runs on; the window goes on
    QVERIFY(testing_support::WaitUntil([] { return ui::PendingAnswers() == 0; }, 20000));
    // At least 20 ticks of 20 ms, so 400 ms of event processing, show that the window was not
    // blocked during the slow reply.
    QVERIFY2(ticks >= 20, "the event loop ran while the server was slow");
    QCOMPARE(shown.size(), 8);  // the server's eight digits

    ui::AnswerNextModal([&shown](QDialog& d) {
        shown = qobject_cast<ui::TFormMessage*>(&d)->Panel()->text();
        d.accept();
    });
    // The update check goes the same asynchronous way and ends in the 404 message.
    w.findChild<QAction*>("mCheckUpdate")->trigger();
    QCOMPARE(ui::PendingAnswers(), 1);
    QVERIFY(testing_support::WaitUntil([] { return ui::PendingAnswers() == 0; }, 20000));
    QCOMPARE(shown, QString("Не удалось получить историю версий...\nHTTP/1.1 404 Not Found"));
}

void FormTuQorTest::PanelWidthsSurviveRestarts() {
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir.File("Kalvet.ini"),
                                "[SETUP]\r\nComDevice=/dev/kalvet-none\r\nServer=\r\n"
                                "PanelInfWidth=311\r\nPanelDebug=1\r\nPanelDebugWidth=222\r\n");
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    int first_width = 0;
    // Three starts in turn against the same ini; each must give the info panel the same width.
    for (int start = 0; start < 3; ++start) {
        ui::TFormTuQor w;
        w.show();
        auto* panel = Find<QWidget>(w, "PanelInf");
        auto* debug = Find<QWidget>(w, "PanelDebug");
        // The debug panel reaches its stored 222 first; then a 100 ms wait on a condition that is
        // never true only lets the layout settle.
        QVERIFY(testing_support::WaitUntil([debug] { return debug->width() == 222; }, 5000));
        testing_support::WaitUntil([] { return false; }, 100);  // the layout settles
        // The same width at every start (it shrank at each one before).
        if (start == 0) {
            // The first start's width is the reference and must exceed 150.
            first_width = panel->width();
            QVERIFY(first_width > 150);
        }
        QCOMPARE(panel->width(), first_width);
        w.close();
    }
    qunsetenv("KALVET_DATA_DIR");
    const std::string ini = testing_support::ReadBytes(dir.File("Kalvet.ini"));
    // The stored widths come back unchanged after three closes.
    QVERIFY(ini.find("PanelInfWidth=311\r\n") != std::string::npos);
    QVERIFY(ini.find("PanelDebugWidth=222\r\n") != std::string::npos);
}

// A verdict the archive refused waits in the recovery file: closing asks
// first (No keeps the window), and the next start writes it to the archive.
void FormTuQorTest::ClosingWithAnUnarchivedVerdictAsksFirst() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    // Idle means the start button is enabled and the worker is exactly in kStateConnected, ready
    // for a test run.
    const auto idle = [&w] {
        return Find<QPushButton>(w, "ButtonStartTest")->isEnabled() &&
               w.Worker()->state.load() == engine::kStateConnected;
    };
    const std::string ok_csv = station.Dir().File("Ok.csv");
    const std::string recovery = station.Dir().File("Kalvet.unarchived");
    // A folder in place of the archive file makes the archive write fail.
    QVERIFY(QDir().mkdir(QString::fromStdString(ok_csv)));  // the archive cannot be written
    QVERIFY(testing_support::WaitUntil(idle, 20000));
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QVERIFY(testing_support::WaitUntil(
        [&w] { return Find<QLabel>(w, "PanelResult")->text().contains("Результат не записан"); },
        20000));
    // rfind at position 0 is a starts-with check: the recovery file begins with the archive name
    // and a semicolon.
    QVERIFY(testing_support::ReadBytes(recovery).rfind("Ok.csv;", 0) == 0);

    QString question;
    ui::AnswerNextModal([&question](QDialog& d) {
        // The question is read from the label named Panel1 of the yes/no dialog.
        question = d.findChild<QLabel*>("Panel1")->text();
        // KALVET_SCREENSHOTS=<folder> keeps a picture of the question for the docs.
        if (qEnvironmentVariableIsSet("KALVET_SCREENSHOTS")) {
            d.grab().save(qEnvironmentVariable("KALVET_SCREENSHOTS") + "/close-unarchived.png");
        }
        qobject_cast<ui::TFormOkDialog*>(&d)->No()->click();
    });
    w.close();
    QVERIFY(w.isVisible());
    // The question gives the count, the failing archive path with its reason, and the recovery
    // file.
    QCOMPARE(question, "Результаты испытаний не записаны в архив: 1.\nРезультат не записан в " +
                           QString::fromStdString(ok_csv) +
                           ": на месте файла папка\nОни сохранены в файле " +
                           QString::fromStdString(recovery) +
                           " и будут записаны в архив при следующем запуске.\nЗакрыть программу?");
    // Yes lets the close go through, and the recovery file keeps its content.
    ui::AnswerNextModal([](QDialog& d) { qobject_cast<ui::TFormOkDialog*>(&d)->Yes()->click(); });
    w.close();
    QVERIFY(!w.isVisible());
    const std::string kept = testing_support::ReadBytes(recovery);
    QVERIFY(kept.rfind("Ok.csv;", 0) == 0);

    // The next start, with the archive writable again (and no port).
    QVERIFY(QDir().rmdir(QString::fromStdString(ok_csv)));
    {
        // The next start gets a missing port, so no test unit takes part; the ini object is scoped
        // to end before the window starts.
        config::TFastIniFile ini(station.Dir().File("Kalvet.ini"));
        ini.WriteString("SETUP", "ComDevice", "/dev/kalvet-none");
    }
    {
        // Constructing the window alone, without show, moves the waiting verdict into the archive:
        // after its first line the archive holds the recovery text minus its "Ok.csv;" prefix, and
        // the recovery file is removed.
        ui::TFormTuQor next;
        const std::string archive = testing_support::ReadBytes(ok_csv);
        QCOMPARE(archive.substr(archive.find("\r\n") + 2),
                 kept.substr(std::string("Ok.csv;").size()));
        QVERIFY(!QFile::exists(QString::fromStdString(recovery)));
        next.close();  // nothing waits: no question
    }
}

// Kalvet.ini and Reports.ini that cannot be saved on closing: one message
// names each file and the reason (nothing is dropped silently).
void FormTuQorTest::FailedSettingsSavesAreShownOnClosing() {
    testing_support::InProcessStation station;
    ui::TFormTuQor& w = station.Window();
    w.show();
    testing_support::TempDir outside;
    const std::string ini = station.Dir().File("Kalvet.ini");
    const std::string reports = station.Dir().File("Reports.ini");
    // A link under the settings' name, a folder under the label list's.
    QVERIFY(QFile::remove(QString::fromStdString(ini)));
    QVERIFY(QFile::link(QString::fromStdString(outside.File("elsewhere.ini")),
                        QString::fromStdString(ini)));
    QVERIFY(QFile::remove(QString::fromStdString(reports)));
    QVERIFY(QDir().mkdir(QString::fromStdString(reports)));
    QString shown;
    ui::AnswerNextModal([&shown](QDialog& d) {
        shown = qobject_cast<ui::TFormMessage*>(&d)->Panel()->text();
        d.accept();
    });
    // Closing still completes, after one message that names Reports.ini first and the ini file
    // second, each with its reason.
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(shown, "Файл " + QString::fromStdString(reports) +
                        " не сохранён: на месте файла папка\nФайл " + QString::fromStdString(ini) +
                        " не сохранён: на месте файла символическая ссылка");
    // The link target was never created, so the save did not write through the link.
    QVERIFY(!QFile::exists(QString::fromStdString(outside.File("elsewhere.ini"))));
}

QTEST_MAIN(FormTuQorTest)
#include "form_tu_qor_test.moc"

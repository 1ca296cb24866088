// The main window under the offscreen platform, against kalvet-bench on a
// pseudo-terminal and a real mosquitto broker.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "ui/dialogs.h"
#include "ui/form_setup.h"

#include "config/temp_dir.h"
#include "support/bench_process.h"
#include "support/mosquitto_process.h"
#include "ui/form_tu_qor.h"
#include "ui_form_tu_qor.h"

// QtTest fixture for the main window; each slot writes its own ini file into a temporary folder
// and points the window at it through KALVET_DATA_DIR.
class FormTuQorTest : public QObject {
    Q_OBJECT

  private slots:
    void StationComesUpAndClosesInOrder();
    void DebugListLimitAndStop();
    void PasswordGateAndConnectionRestart();
};

namespace {

// Runs action on the next modal dialog of type T, once it is open.
template <typename T>
void OnModal(std::function<void(T*)> action, int tries = 300) {
    // Polls every 10 ms for the active modal widget of type T, with up to 300 retries after the
    // first try (about 3 s), then gives up without a failure; the action runs inside the dialog's
    // own event loop.
    QTimer::singleShot(10, [action, tries] {
        // qobject_cast yields null for a modal of another type, so a prompt that is still open is
        // skipped and the polling goes on.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            action(dialog);
        } else if (tries > 0) {
            OnModal<T>(action, tries - 1);
        }
    });
}

}  // namespace

void FormTuQorTest::StationComesUpAndClosesInOrder() {
    // The broker accepts a single user, whose name and password the ini below repeats.
    testing_support::MosquittoProcess broker(
        std::vector<std::pair<std::string, std::string>>{{"station", "secret"}});
    QVERIFY(broker.Ok());
    // The bench runs as stand 12, which the window later shows in LabelStendNum.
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
        ui::TFormTuQor window;
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.LedImage() == 1, 10000);
        QCOMPARE(window.Form()->LabelStendNum->text(), QString("12"));
        QCOMPARE(window.Form()->LabelPO->text(), QString("2.5"));
        QCOMPARE(window.StatusPanel(1), QString("ТУ подключено ..."));
        QCOMPARE(window.geometry().width(), 1000);
        QVERIFY(window.Form()->ButtonStartTest->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(window.Form()->ButtonMqtt->property("image").toInt(), 2, 10000);
        QCOMPARE(window.Form()->ButtonMqtt->toolTip(),
                 QString("Отключиться от LoraWan сервера ..."));
        // The 200 ms timer keeps the status job going while the Test tab is shown.
        QTRY_VERIFY_WITH_TIMEOUT(window.Form()->ListBoxDebug->count() > 8, 5000);
        // Closing drops the broker connection: the button image returns to 0 and status panel 2
        // reports no connection.
        window.close();
        QCOMPARE(window.Form()->ButtonMqtt->property("image").toInt(), 0);
        QCOMPARE(window.StatusPanel(2), QString("MQTT: не подключён"));
    }
    const std::string ini = testing_support::ReadBytes(dir.File("Kalvet.ini"));
    QVERIFY2(ini.find("[FormTuQor]\r\nLeft=40\r\nTop=30\r\nWidth=1000\r\nHeight=600\r\n") !=
                 std::string::npos,
             ini.c_str());
    QVERIFY(ini.find("ClientID=Client_") != std::string::npos);
    QVERIFY(ini.find("PanelDebugWidth=") != std::string::npos);
    QVERIFY(ini.find("[Skin]\r\nSkinName=Ubuntu (internal)\r\n") != std::string::npos);
    // Unset so that the next slot does not inherit this folder; each slot sets its own.
    qunsetenv("KALVET_DATA_DIR");
}

void FormTuQorTest::DebugListLimitAndStop() {
    testing_support::TempDir dir;
    // No test unit and no broker: the window still works.
    testing_support::WriteBytes(
        dir.File("Kalvet.ini"),
        "[SETUP]\r\nComDevice=/dev/kalvet-none\r\nServer=\r\nPanelDebug=1\r\n");
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    ui::TFormTuQor window;
    window.show();
    // The device path does not exist, so the worker ends in kStateOpenFailed and the start button
    // stays disabled.
    QTRY_COMPARE_WITH_TIMEOUT(window.Worker()->state.load(), int(engine::kStateOpenFailed), 5000);
    QVERIFY(!window.Form()->ButtonStartTest->isEnabled());
    QListWidget* list = window.Form()->ListBoxDebug;
    list->clear();
    for (int k = 1; k <= 501; ++k) {
        window.AddDebugLine(QString("line %1").arg(k));
    }
    QCOMPARE(list->count(), 500);
    QCOMPARE(list->item(0)->text(), QString("line 2"));
    QCOMPARE(list->currentRow(), 499);
    window.Form()->pmStopDebug->setChecked(true);
    window.AddDebugLine("lost");
    QCOMPARE(list->item(499)->text(), QString("line 501"));
    window.Form()->pmStopDebug->setChecked(false);
    window.Form()->mPanelDebug->trigger();  // hides the panel
    // With the panel hidden, lines are discarded as well.
    window.AddDebugLine("lost too");
    QCOMPARE(list->item(499)->text(), QString("line 501"));
    window.close();
    // The window is still alive here, so close() itself wrote PanelDebug=0 to the file.
    qunsetenv("KALVET_DATA_DIR");
    QVERIFY(testing_support::ReadBytes(dir.File("Kalvet.ini")).find("PanelDebug=0") !=
            std::string::npos);
}

void FormTuQorTest::PasswordGateAndConnectionRestart() {
    testing_support::TempDir dir;
    testing_support::WriteBytes(
        dir.File("Kalvet.ini"),
        "[SETUP]\r\nComDevice=/dev/kalvet-none\r\nServer=\r\nPassword=Abc\r\n");
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    ui::TFormTuQor window;
    window.show();
    // One worker start after show; the count shows whether the settings dialog later restarted it.
    QCOMPARE(window.BusThreadStarts(), 1);

    // A wrong password keeps the prompt open; Escape cancels: no dialog.
    bool setup_opened = false;
    OnModal<ui::TFormParol>([](ui::TFormParol* prompt) {
        QTest::keyClicks(prompt->Entry(), "abc");
        QVERIFY(prompt->isVisible());
        QTest::keyClick(prompt, Qt::Key_Escape);
    });
    // Triggering mSetup opens the password prompt first; after Escape the settings never open and
    // the worker is not restarted.
    window.Form()->mSetup->trigger();
    QCOMPARE(window.BusThreadStarts(), 1);

    // The exact text opens the settings; a connection change restarts the worker.
    OnModal<ui::TFormParol>([&setup_opened](ui::TFormParol* prompt) {
        // Queued before the typing, because the exact text closes the prompt at once and the
        // settings dialog opens within the same trigger call.
        OnModal<ui::TFormSetup>([&setup_opened](ui::TFormSetup* setup) {
            setup_opened = true;
            setup->TimeOutBox()->setValue(300);
            // ApplyConnection with a changed time-out restarts the worker, so the start count
            // becomes 2.
            setup->ApplyConnection();
            setup->accept();
        });
        QTest::keyClicks(prompt->Entry(), "Abc");
    });
    window.Form()->mSetup->trigger();
    QVERIFY(setup_opened);
    QCOMPARE(window.BusThreadStarts(), 2);

    // Asked once per run: the next time the settings open at once.
    setup_opened = false;
    // The password was accepted earlier in this run, so the settings dialog opens without a
    // prompt.
    OnModal<ui::TFormSetup>([&setup_opened](ui::TFormSetup* s) {
        setup_opened = true;
        s->reject();
    });
    window.Form()->mSetup->trigger();
    QVERIFY(setup_opened);
    window.close();
    qunsetenv("KALVET_DATA_DIR");
    // The time-out of 300 is saved to the ini file on close.
    QVERIFY(testing_support::ReadBytes(dir.File("Kalvet.ini")).find("TimeOut=300") !=
            std::string::npos);
}

QTEST_MAIN(FormTuQorTest)
#include "form_tu_qor_test.moc"

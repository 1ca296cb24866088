/*
 * Tests the settings dialog against a settings file in a fresh temporary folder, removed before
 * each test so every case starts as a first installation. Each test builds a ui::TFormSetup on
 * config::SettingsIni, changes controls found by object name, then closes it with accept or
 * reject, or calls ApplyConnection, and reads the saved file's raw bytes. Values are matched with
 * their trailing CR LF where a shorter value could also match as a prefix. The debug flag is
 * passed by reference, so the connection step can set it in the caller.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>
#include <filesystem>

#include "config/data_folder.h"
#include "config/settings.h"
#include "config/temp_dir.h"
#include "ui/settings/form_setup.h"

namespace {

// Looks a control up by object name and stops the whole run with qFatal if it is absent, so a
// renamed control fails loudly instead of handing a null pointer to the check.
template <typename T>
T* Find(QWidget& dialog, const std::string& name) {
    T* child = dialog.findChild<T*>(QString::fromStdString(name));
    if (child == nullptr) {
        qFatal("no control %s", name.c_str());
    }
    return child;
}

// Text fields are named "Edit" plus the settings key, so "Lev1Min" finds the control
// "EditLev1Min".
QLineEdit* Edit(QWidget& dialog, const std::string& key) {
    return Find<QLineEdit>(dialog, "Edit" + key);
}

}  // namespace

class FormSetupTest : public QObject {
    Q_OBJECT

    std::string Saved() { return testing_support::ReadBytes(dir_.File("Kalvet.ini")); }

  private slots:
    // Deleting the file first makes every test see a first installation, because dir_ lives as
    // long as the test object and is shared by all tests.
    void init() {
        std::filesystem::remove(dir_.File("Kalvet.ini"));
        // The trailing slash is added before OpenSettings so the file name is joined onto the
        // temporary folder, the same file that Saved() reads back through dir_.
        config::DataFolder = dir_.Path() + "/";
        config::OpenSettings("Kalvet.ini");
    }
    // Settings are closed after each test so the next init can delete the file and open it anew.
    void cleanup() { config::CloseSettings(); }

    // On a first installation the dialog shows its defaults, and closing it must write the full
    // set of defaults but none of the connection keys.
    void FreshInstallationWritesTheClosingList() {
        bool debug = false;
        {
            // The dialog lives in its own scope so it is destroyed before the file is read below.
            ui::TFormSetup setup(nullptr, *config::SettingsIni, debug);
            auto* tabs = Find<QTabWidget>(setup, "PageControl1");
            // The settings are laid out on seven tabs; this count fails if a tab is added or
            // removed.
            QCOMPARE(tabs->count(), 7);
            // KALVET_SCREENSHOTS=<folder> keeps a picture of every tab for the docs.
            if (qEnvironmentVariableIsSet("KALVET_SCREENSHOTS")) {
                setup.show();
                for (int t = 0; t < tabs->count(); ++t) {
                    tabs->setCurrentIndex(t);
                    setup.grab().save(qEnvironmentVariable("KALVET_SCREENSHOTS") +
                                      QString("/settings-tab-%1.png").arg(t + 1));
                }
                tabs->setCurrentIndex(0);
            }
            QCOMPARE(Edit(setup, "Lev1Min")->text(), QString("128"));
            // OUI fields are shown as two-digit hex text, so the default 3 appears as "03".
            QCOMPARE(Edit(setup, "OUI3")->text(), QString("03"));
            setup.reject();  // closing any way writes
        }
        const std::string ini = Saved();
        for (const char* key :
             {"FIO=",        "AutoPrint=0",     "Lev1Min=128",        "Philips128Max=3630",
              "Port=1883",   "ApplicationID=1", "Login=test_client1", "PahqinwvXHOW=Zy8pT5gJ",
              "OUI1=1",      "OUI4=0",          "LogMQTT=0",          "VerPo=1.9",
              "NSer=1",      "JoinTimeout=60",  "UseSerNumServer=1",  "RssiRxMin=-100",
              "SerNumAtt=1", "SerNumTimeout=5", "AccelTest=0",        "GpsTest=0",
              "[FormSetup]"}) {
            QVERIFY2(ini.find(key) != std::string::npos, key);
        }
        // A first close must not store the port, timeout, debug, password or printer keys.
        for (const char* key : {"ComPort=", "TimeOut=", "Debug=", "Password=", "Printer="}) {
            QVERIFY2(ini.find(key) == std::string::npos, key);
        }
    }

    // Each case types a value, accepts the dialog and checks what was stored. Counters are
    // clamped: SerNumAtt to 1..100 (0 gives 1, 500 gives 100) and SerNumTimeout to 0..60 (-3 gives
    // 0, 90 gives 60). Text that is not a number is stored as 0, and OUI fields are read as hex,
    // so "a5" gives 165, "fF" gives 255 and "g1" gives 0.
    void ClampsAndConversions() {
        struct Case {
            const char* key;
            const char* typed;
            const char* stored;
        };
        const Case cases[] = {{"SerNumAtt", "0", "SerNumAtt=1"},
                              {"SerNumAtt", "500", "SerNumAtt=100"},
                              {"SerNumTimeout", "-3", "SerNumTimeout=0"},
                              {"SerNumTimeout", "90", "SerNumTimeout=60"},
                              {"UMin", "abc", "UMin=0"},
                              {"OUI2", "a5", "OUI2=165"},
                              {"OUI3", "fF", "OUI3=255"},
                              {"OUI4", "g1", "OUI4=0"}};
        for (const Case& c : cases) {
            bool debug = false;
            {
                // A new dialog per case reads the values stored by the case before it, so each
                // case changes only its own field.
                ui::TFormSetup setup(nullptr, *config::SettingsIni, debug);
                Edit(setup, c.key)->setText(c.typed);
                setup.accept();
            }
            // The CR LF after the value keeps "SerNumAtt=1" from also matching "SerNumAtt=100".
            QVERIFY2(Saved().find(std::string(c.stored) + "\r\n") != std::string::npos, c.stored);
        }
        bool debug = false;
        ui::TFormSetup again(nullptr, *config::SettingsIni, debug);
        // The stored 165 comes back as upper-case hex, not as the text that was typed.
        QCOMPARE(Edit(again, "OUI2")->text(), QString("A5"));
        again.reject();
    }

    // ApplyConnection saves the connection page at once and reports the change. A stored TimeOut
    // of 20 is shown and saved as 50, the password is trimmed, and the caller's debug flag follows
    // the checkbox.
    void ConnectionStepSavesAndFlags() {
        config::SettingsIni->WriteInteger("SETUP", "TimeOut", 20);
        config::SettingsIni->WriteString("SETUP", "ComDevice", "/dev/pts/77");
        config::SettingsIni->Save();
        bool debug = false;
        ui::TFormSetup setup(nullptr, *config::SettingsIni, debug);
        QCOMPARE(Find<QSpinBox>(setup, "UpDownTimeOut")->value(), 50);
        // Nothing on the connection page has been touched yet, so no change is reported.
        QVERIFY(!setup.ConnectionChanged());
        Find<QCheckBox>(setup, "CheckBoxDebug")->setChecked(true);
        Edit(setup, "Password")->setText("  secret  ");
        setup.ApplyConnection();
        QVERIFY(setup.ConnectionChanged());
        QVERIFY(debug);
        const std::string ini = Saved();  // saved at once, before the dialog closes
        QVERIFY(ini.find("TimeOut=50\r\n") != std::string::npos);
        QVERIFY(ini.find("Debug=1\r\n") != std::string::npos);
        QVERIFY(ini.find("ComDevice=/dev/pts/77\r\n") != std::string::npos);
        // The spaces around "  secret  " are cut off before storing.
        QCOMPARE(QString::fromStdString(config::SettingsIni->ReadString("SETUP", "Password", "")),
                 QString("secret"));
        Edit(setup, "Password")->clear();
        setup.ApplyConnection();
        // The default "x" would come back if the key were missing, so this proves an emptied
        // password is stored as an empty value.
        QCOMPARE(QString::fromStdString(config::SettingsIni->ReadString("SETUP", "Password", "x")),
                 QString(""));
        setup.reject();
    }

    // The port list selects the stored device path, and a click on empty space keeps it. A typed
    // path is trimmed, saved and selected on Enter while the old path stays in the list. A stored
    // ComPort the system lacks is kept as it is.
    void PortListKeepsDevicePathsAndNeverSavesAnEmptyPort() {
        config::SettingsIni->WriteString("SETUP", "ComDevice", "/dev/pts/77");
        config::SettingsIni->Save();
        auto listed = [](QListWidget* list) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i) {
                items << list->item(i)->text();
            }
            return items;
        };
        const QString by_id = "/dev/serial/by-id/usb-Kalvet_TU-if00";
        bool debug = false;
        {
            ui::TFormSetup setup(nullptr, *config::SettingsIni, debug);
            setup.show();
            auto* list = Find<QListWidget>(setup, "ListBoxPorts");
            // The path stored in ComDevice is selected when the dialog opens.
            QCOMPARE(list->currentItem()->text(), QString("/dev/pts/77"));
            // A click on the list's empty space chooses nothing: nothing is stored.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              QPoint(5, list->viewport()->height() - 3));
            setup.ApplyConnection();
            QCOMPARE(config::SettingsIni->ReadString("SETUP", "ComDevice", "x"),
                     std::string("/dev/pts/77"));
            QVERIFY(Saved().find("ComPort=") == std::string::npos);
            // A typed path is taken at once; the one before stays listed.
            auto* typed = Find<QLineEdit>(setup, "EditComDevice");
            // The surrounding spaces are typed on purpose so that trimming is checked.
            QTest::keyClicks(typed, " " + by_id + " ");
            QTest::keyClick(typed, Qt::Key_Return);
            // Enter takes the path; it does not also close the dialog.
            QVERIFY(setup.isVisible());
            QVERIFY(Saved().find("ComDevice=" + by_id.toStdString() + "\r\n") != std::string::npos);
            // The trimmed path becomes the list's current item.
            QCOMPARE(list->currentItem()->text(), by_id);
            QVERIFY(listed(list).contains("/dev/pts/77"));
            setup.reject();
        }
        // Opened again: both paths offered, the chosen one selected.
        {
            ui::TFormSetup again(nullptr, *config::SettingsIni, debug);
            auto* list = Find<QListWidget>(again, "ListBoxPorts");
            QVERIFY(listed(list).contains("/dev/pts/77"));
            QCOMPARE(list->currentItem()->text(), by_id);
            // An empty Enter adds nothing and changes nothing.
            QTest::keyClick(Find<QLineEdit>(again, "EditComDevice"), Qt::Key_Return);
            again.ApplyConnection();
            QCOMPARE(config::SettingsIni->ReadString("SETUP", "ComDevice", "x"),
                     by_id.toStdString());
            QVERIFY(!listed(list).contains(""));
            again.reject();
        }
        // A configured port the system does not have stays as it is; no
        // other one is made up when the page is left.
        config::SettingsIni->WriteString("SETUP", "ComDevice", "");
        config::SettingsIni->WriteInteger("SETUP", "ComPort", 57);
        config::SettingsIni->Save();
        {
            ui::TFormSetup setup(nullptr, *config::SettingsIni, debug);
            // No port is selected when the stored one is not present.
            QVERIFY(Find<QListWidget>(setup, "ListBoxPorts")->selectedItems().isEmpty());
            setup.ApplyConnection();
            // With nothing chosen, leaving the page is not counted as a connection change.
            QVERIFY(!setup.ConnectionChanged());
            QVERIFY(Saved().find("ComPort=57\r\n") != std::string::npos);
            setup.reject();
        }
    }

  private:
    // Temporary folder that holds the settings file for every test in this class.
    testing_support::TempDir dir_;
};

QTEST_MAIN(FormSetupTest)
#include "form_setup_test.moc"

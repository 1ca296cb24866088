// The Manual mode tab: its controls, layout and rules on the in-process
// bench, and the technician's round by hand against kalvet-bench on a real
// pseudo-terminal in real time.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>
#include <clocale>

#include "config/temp_dir.h"
#include "support/bench_process.h"
#include "support/event_wait.h"
#include "support/find_control.h"
#include "support/in_process_station.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/frame/form_tu_qor.h"

class ManualTabTest : public QObject {
    Q_OBJECT

  private slots:
    void ControlsAndTheirFirstState();
    void ReadableAtTheDefaultSizeAndScrollsWhenSmaller();
    void JobsAndTheirRules();
    void ByHandAgainstTheBenchOnAPseudoTerminal();
    void cleanup() { QCOMPARE(ui::PendingAnswers(), 0); }
};

namespace {

using testing_support::Find;

// Returns a control's caption by trying widget kinds in order: QLabel text, QLineEdit text, any
// QAbstractButton's text (push, radio and check buttons alike), then a QGroupBox's title. Any
// other kind yields "<kind>", not an empty string, so a name bound to an unexpected widget fails a
// comparison even where the expected text is "", as for EditDayTime1.
QString Text(QWidget& w, const char* name) {
    QWidget* c = Find<QWidget>(w, name);
    if (auto* l = qobject_cast<QLabel*>(c)) {
        return l->text();
    }
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        return e->text();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        return b->text();
    }
    if (auto* g = qobject_cast<QGroupBox*>(c)) {
        return g->title();
    }
    return "<kind>";
}

// Goes through QAbstractButton so one helper serves radio buttons, check boxes and push buttons;
// click() toggles a check box and emits the signals a user's click would.
void Click(QWidget& w, const char* name) {
    Find<QAbstractButton>(w, name)->click();
}

void SetText(QWidget& w, const char* name, const QString& text) {
    Find<QLineEdit>(w, name)->setText(text);
}

// The first status panel, where the jobs report "OK: …" with the answer, or "Ошибка: " with the
// job's letter, as the pseudo-terminal test expects.
QString Status1(QWidget& w) {
    return Find<QLabel>(w, "StatusPanel1")->text();
}

// The shapes keep their colour in a dynamic "colour" property, read here as a string such as
// "#00ff00" (on), "#ffffff" (status unknown) or "#c0c0c0" (button not pressed).
QString Colour(QWidget& w, const char* shape) {
    return Find<QLabel>(w, shape)->property("colour").toString();
}

// 20 s by default; the pseudo-terminal test passes 30 s for the first connection and the
// periodic-read check passes 6 s.
bool Until(const std::function<bool()>& pred, int ms = 20000) {
    return testing_support::WaitUntil(pred, ms);
}

// The tab is found by the object name TabSheetManul, spelled as the window names it.
void ShowManualTab(QWidget& w) {
    Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(Find<QWidget>(w, "TabSheetManul"));
}

// The configuration request button stands for all the device buttons: they stay disabled until the
// test unit answers, as ControlsAndTheirFirstState checks.
bool Connected(QWidget& w) {
    return Find<QPushButton>(w, "SpeedButtonAskBusConfig")->isEnabled();
}

// KALVET_SCREENSHOTS=<folder> keeps a picture of the window for the docs.
void Picture(QWidget& window, const char* name) {
    // Does nothing unless the variable is set, so ordinary runs write no files; the file is the
    // folder, "/" and the given name.
    if (qEnvironmentVariableIsSet("KALVET_SCREENSHOTS")) {
        window.grab().save(qEnvironmentVariable("KALVET_SCREENSHOTS") + "/" + name);
    }
}

// A number with the decimal point the window uses (the process locale's).
QString Decimal(const char* text) {
    QString s(text);
    // Replaces every '.' with the first character of the C locale's decimal point: under a locale
    // whose point is a comma, "3.3" becomes "3,3", matching what the window prints.
    return s.replace('.', QChar(std::localeconv()->decimal_point[0]));
}

// Relay on, then the state, LoRa statistics and position read: the labels
// show the device's values.
void ReadEverything(QWidget& w) {
    // Each click waits for its own answer before the next, so the labels hold real device values
    // rather than placeholders when the layout test measures their text.
    Click(w, "RadioGroupRele_1");
    QVERIFY(Until([&] { return Colour(w, "ShapeRele") == "#00ff00"; }));
    Click(w, "SpeedButtonAskBusState");
    QVERIFY(Until([&] { return Text(w, "LabelBusMode") == "Ручной"; }));
    Click(w, "SpeedButtonAskLora");
    QVERIFY(Until([&] { return Text(w, "LabelBusSnr") == "+8"; }));
    Click(w, "SpeedButtonAccel");  // on the virtual clock the device has no reading yet
    // The position request is judged by the Z line showing "нет" for no reading.
    QVERIFY(Until([&] { return Text(w, "LabelAZ") == "Z: нет"; }));
}

// The widgets of the tab that show text, by name.
const char* const kTextControls[] = {"GroupBoxTu",
                                     "RadioGroupRLed",
                                     "RadioGroupGLed",
                                     "RadioGroupRele",
                                     "GroupBoxCfg",
                                     "GroupBoxBusState",
                                     "GroupBoxWrMode",
                                     "GroupBoxLora",
                                     "GroupBoxDaySched",
                                     "GroupBoxGps",
                                     "RadioGroupCfgIf",
                                     "LabelBusTime",
                                     "LabelBusJoined",
                                     "LabelAng",
                                     "SpeedButtonBusRestart",
                                     "CheckBoxAutoDali",
                                     "SpeedButtonWrDaySched",
                                     "EditDayTime5",
                                     "EditDayDimm5",
                                     "LabelGpsLat"};

}  // namespace

// Checks every caption and first state on the window before it is shown, then the enabling rules
// once the test unit answers.
void ManualTabTest::ControlsAndTheirFirstState() {
    // The station is given the settings text Manul=1 with CRLF line ends, as the INI file in the
    // last test is written.
    testing_support::InProcessStation station("Manul=1\r\n");
    ui::TFormTuQor& w = station.Window();
    const std::pair<const char*, const char*> texts[] = {
        {"GroupBoxTu", "Тестирующее устройство"},
        {"LabelVoltCaption", "U220:"},
        {"LabelVolt", "----"},
        {"LabelU10Caption", "U10:"},
        {"LabelU10", "----"},
        {"LabelDaylCaption", "DAYL:"},
        {"LabelDayl", "----"},
        {"LabelU3Caption", "U3:"},
        {"LabelU3", "----"},
        {"ShapeButtonCaption", "Нажата кнопка"},
        {"ShapeReleCaption", "Питание БУС вкл."},
        {"ShapeDaliAnsCaption", "DALI ответ"},
        {"CheckBoxAutoDali", "Читать DALI ответ"},
        {"SpeedButtonReadDali", "Прочитать"},
        {"RadioGroupRLed", "Красный светодиод"},
        {"RadioGroupRLed_0", "Погасить"},
        {"RadioGroupRLed_1", "Зажечь"},
        {"RadioGroupRLed_2", "Мигание"},
        {"RadioGroupGLed", "Зелёный светодиод"},
        {"RadioGroupGLed_2", "Мигание"},
        {"RadioGroupRele", "Питание БУС"},
        {"RadioGroupRele_0", "Выключить"},
        {"RadioGroupRele_1", "Включить"},
        {"SpeedButtonBusRestart", "Перезагрузка"},
        {"SpeedButtonBusMsg", "Сообщение"},
        {"GroupBoxCfg", "Конфигурация БУС"},
        {"SpeedButtonAskBusConfig", "Запросить"},
        {"SpeedButtonCfgWrite", "Записать"},
        {"EditCfgSerNumCaption", "Серийный номер"},
        {"EditCfgDimmCaption", "DIMM"},
        {"EditCfgLevelOnCaption", "Ур. вкл."},
        {"EditCfgLevelOffCaption", "Ур. выкл."},
        {"EditCfgTimeZoneCaption", "Временная зона"},
        {"ComboBoxCfgModeCaption", "Режим"},
        {"RadioGroupCfgIf", "Интерфейс"},
        {"RadioGroupCfgIf_0", "MOSO"},
        {"RadioGroupCfgIf_1", "PHILIPS"},
        {"GroupBoxBusState", "Состояние БУС"},
        {"SpeedButtonAskBusState", "Запросить"},
        {"CheckBoxBusState", "Читать"},
        {"LabelBusTypeCaption", "Тип"},
        {"LabelBusPoCaption", "ПО"},
        {"LabelBusModeCaption", "Режим"},
        {"LabelBusDimmCaption", "DIMM"},
        {"LabelBusUCaption", "U"},
        {"LabelBusICaption", "I"},
        {"LabelBusPCaption", "P"},
        {"LabelBusLevelCaption", "Датчик"},
        {"LabelBusTimeCaption", "Время"},
        {"LabelBusJoinedCaption", "Регистрация LoRa"},
        {"LabelBusType", "---"},
        {"LabelBusJoined", "---"},
        {"LabelGPS", "GPS"},
        {"LabelAc", "Аксел."},
        {"GroupBoxWrMode", "Режим БУС"},
        {"RadioGroupWrMode_0", "Расписание"},
        {"RadioGroupWrMode_1", "Датчик"},
        {"RadioGroupWrMode_2", "Ручной"},
        {"EditWrDimmCaption", "DIMM"},
        {"EditWrDimm", "0"},
        {"SpeedButtonWriteBusMode", "Записать"},
        {"GroupBoxLora", "Статистика LoRa"},
        {"SpeedButtonAskLora", "Запросить"},
        {"LabelBusRssiCaption", "RSSI"},
        {"LabelBusSnrCaption", "SNR"},
        {"LabelBusPCntCaption", "Пакетов"},
        {"LabelBusPCnt", "---"},
        {"GroupBoxDaySched", "День расписания"},
        {"SpeedButtonAskBusDaySched", "Запросить"},
        {"SpeedButtonWrDaySched", "Записать"},
        {"EditDayNumCaption", "Номер дня в году"},
        {"EditDayNum", "1"},
        {"LabelDayRow1", "1."},
        {"LabelDayRow5", "5."},
        {"EditDayTime1", ""},
        {"EditDayDimm5", ""},
        {"GroupBoxGps", "GPS"},
        {"SpeedButtonAccel", "Запросить"},
        {"CheckBoxGpsAuto", "Читать"},
        {"LabelAccelHeading", "Акселерометр"},
        {"LabelAX", "X:"},
        {"LabelAY", "Y:"},
        {"LabelAZ", "Z:"},
        {"LabelAT", "T:"},
        {"LabelAng", "Наклон:"},
        {"LabelGpsHeading", "GPS приёмник"},
        {"LabelGpsLat", "Ш:"},
        {"LabelGpsLon", "Д:"},
        {"LabelGpsAlt", "В:"},
    };
    // A caption that differs, or a control of a kind Text does not read, fails here with the
    // control's name in the message.
    for (const auto& [name, text] : texts) {
        QCOMPARE(Text(w, name), QString(text));
    }
    QCOMPARE(Find<QPushButton>(w, "SpeedButtonBusRestart")->toolTip(),
             QString("Выполнить перезагрузку БУС"));
    QVERIFY(Find<QCheckBox>(w, "CheckBoxAutoDali")->isChecked());
    QVERIFY(!Find<QCheckBox>(w, "CheckBoxBusState")->isChecked());
    QVERIFY(!Find<QCheckBox>(w, "CheckBoxGpsAuto")->isChecked());
    // The configuration write button starts hidden and disabled; the Ctrl+Shift+S hot key in the
    // pseudo-terminal test is what shows it.
    QVERIFY(Find<QWidget>(w, "SpeedButtonCfgWrite")->isHidden());
    QVERIFY(!Find<QWidget>(w, "SpeedButtonCfgWrite")->isEnabled());
    QVERIFY(Find<QWidget>(w, "LabelGPS")->isHidden());
    QVERIFY(Find<QWidget>(w, "LabelAc")->isHidden());
    // No mode is selected until a configuration is read; the list holds three modes, the third
    // being "Ручной".
    QCOMPARE(Find<QComboBox>(w, "ComboBoxCfgMode")->currentIndex(), -1);
    QCOMPARE(Find<QComboBox>(w, "ComboBoxCfgMode")->count(), 3);
    QCOMPARE(Find<QComboBox>(w, "ComboBoxCfgMode")->itemText(2), QString("Ручной"));
    // Manual mode is preselected for the mode write, matching EditWrDimm's first value of 0.
    QVERIFY(Find<QRadioButton>(w, "RadioGroupWrMode_2")->isChecked());
    // None of these radio groups starts with a choice, so the first state commands nothing.
    for (const char* unselected :
         {"RadioGroupRLed_0", "RadioGroupRLed_1", "RadioGroupRLed_2", "RadioGroupRele_0",
          "RadioGroupRele_1", "RadioGroupCfgIf_0", "RadioGroupCfgIf_1"}) {
        QVERIFY2(!Find<QRadioButton>(w, unselected)->isChecked(), unselected);
    }
    // The test unit's shapes are white until its status is known.
    QCOMPARE(Colour(w, "ShapeRele"), QString("#ffffff"));
    // The device buttons wait for the test unit; the radio groups never do.
    QVERIFY(!Connected(w));
    QVERIFY(Find<QWidget>(w, "RadioGroupRLed_1")->isEnabled());
    // Everything above ran on the window before it was shown; from here the wait gives it time to
    // reach the test unit.
    w.show();
    ShowManualTab(w);
    QVERIFY(Until([&] { return Connected(w); }));
    // Once connected, each device button is enabled.
    for (const char* name :
         {"SpeedButtonAskBusState", "SpeedButtonAskLora", "SpeedButtonBusRestart",
          "SpeedButtonBusMsg", "SpeedButtonAskBusDaySched", "SpeedButtonWriteBusMode",
          "SpeedButtonWrDaySched"}) {
        QVERIFY2(Find<QWidget>(w, name)->isEnabled(), name);
    }
    // "Прочитать" by hand exactly when the automatic read is off.
    QVERIFY(!Find<QWidget>(w, "SpeedButtonReadDali")->isEnabled());
    // The check box's click toggles automatic reading; the button's state is awaited rather than
    // read at once.
    Click(w, "CheckBoxAutoDali");
    QVERIFY(Until([&] { return Find<QWidget>(w, "SpeedButtonReadDali")->isEnabled(); }));
    Click(w, "CheckBoxAutoDali");
    QVERIFY(Until([&] { return !Find<QWidget>(w, "SpeedButtonReadDali")->isEnabled(); }));
}

// Fills the tab with live values, then checks two window sizes: the default one fits without
// scroll bars, 800x560 must scroll; at each the groups must not overlap and no text may be cut.
void ManualTabTest::ReadableAtTheDefaultSizeAndScrollsWhenSmaller() {
    testing_support::InProcessStation station("Manul=1\r\n");
    ui::TFormTuQor& w = station.Window();
    // The size is set before show and again in the loop, so both sizes are measured by the same
    // steps.
    w.resize(1093, 600);
    w.show();
    ShowManualTab(w);
    QVERIFY(Until([&] { return Connected(w); }));
    // Real values make the labels as wide as in use, so the text-width check below measures them
    // and not "----" placeholders.
    ReadEverything(w);
    auto* scroll = Find<QScrollArea>(w, "ScrollBoxManual");
    QWidget* panel = Find<QWidget>(w, "PanelManual");
    const struct {
        int width, height;
        bool scrolls;
    } sizes[] = {{1093, 600, false}, {800, 560, true}};
    for (const auto& size : sizes) {
        w.resize(size.width, size.height);
        // A resize may reach the window later than the call returns, so the loop waits for the
        // actual size before measuring.
        QVERIFY(Until([&] { return w.width() == size.width && w.height() == size.height; }));
        testing_support::WaitUntil([] { return false; }, 100);  // the layout settles
        // A scroll bar's maximum is 0 when the content fits in that direction, so any positive
        // maximum means the tab scrolls.
        const bool scrolls = scroll->horizontalScrollBar()->maximum() > 0 ||
                             scroll->verticalScrollBar()->maximum() > 0;
        QCOMPARE(scrolls, size.scrolls);
        // No two groups overlap, and every text is whole in its control.
        QList<QGroupBox*> groups = panel->findChildren<QGroupBox*>();
        // Every ordered pair of group boxes is compared; a group and its ancestor are skipped
        // since a nested box always lies inside its parent. Both rectangles are mapped into the
        // panel's coordinates because the boxes can have different parents.
        for (QGroupBox* a : groups) {
            for (QGroupBox* b : groups) {
                if (a == b || a->isAncestorOf(b) || b->isAncestorOf(a)) {
                    continue;
                }
                const QRect ra(a->mapTo(panel, QPoint(0, 0)), a->size());
                const QRect rb(b->mapTo(panel, QPoint(0, 0)), b->size());
                QVERIFY2(!ra.intersects(rb), qPrintable(a->objectName() + " " + b->objectName()));
            }
        }
        for (const char* name : kTextControls) {
            QWidget* c = Find<QWidget>(w, name);
            // A control narrower or lower than its minimumSizeHint would cut its text; the listed
            // controls are checked by name.
            QVERIFY2(c->width() >= c->minimumSizeHint().width(), name);
            QVERIFY2(c->height() >= c->minimumSizeHint().height(), name);
        }
        // Only visible labels with text are measured, against the width their whole text needs in
        // their own font.
        for (QLabel* l : panel->findChildren<QLabel*>()) {
            if (l->isVisible() && !l->text().isEmpty()) {
                QVERIFY2(l->width() >= l->fontMetrics().horizontalAdvance(l->text()),
                         qPrintable(l->objectName() + ": " + l->text()));
            }
        }
    }
}

// Runs the jobs on the in-process bench, whose model counts the commands it receives by letter, so
// the test can see what was sent and what was refused.
void ManualTabTest::JobsAndTheirRules() {
    testing_support::InProcessStation station("Manul=1\r\n");
    ui::TFormTuQor& w = station.Window();
    sim::BenchModel& bench = station.Model();
    w.show();
    ShowManualTab(w);
    QVERIFY(Until([&] { return Connected(w); }));
    // Power on: the relay job, then manual mode with DIMM 0.
    Click(w, "RadioGroupRele_1");
    // After the relay job the model has one 'm' command; the count stays 1 below, showing the
    // refused mode write sent none.
    QVERIFY(Until([&] { return bench.CommandCount('m') == 1; }));
    QVERIFY(bench.RelayOn());
    Click(w, "RadioGroupRLed_2");
    Click(w, "RadioGroupGLed_1");
    QVERIFY(Until([&] { return bench.RedLed() == 2 && bench.GreenLed() == 1; }));

    // With the automatic read off, the device's answer waits for "Прочитать".
    Click(w, "CheckBoxAutoDali");
    Click(w, "SpeedButtonAskBusState");
    // The green answer shape shows the device has answered while its reply is still unread.
    QVERIFY(Until([&] { return Colour(w, "ShapeDaliAns") == "#00ff00"; }));
    testing_support::WaitUntil([] { return false; }, 600);  // polls that would have read it
    // Had an automatic read happened during the 600 ms, the mode label would already show
    // "Ручной".
    QVERIFY(Text(w, "LabelBusMode") != "Ручной");
    QVERIFY(Find<QWidget>(w, "SpeedButtonReadDali")->isEnabled());
    Click(w, "SpeedButtonReadDali");
    QVERIFY(Until([&] { return Text(w, "LabelBusMode") == "Ручной"; }));
    // Automatic reading is turned back on for the rest of the test.
    Click(w, "CheckBoxAutoDali");

    // Day numbers outside 1-366 and an empty DIMM send nothing; a refused
    // read leaves the day fields alone.
    SetText(w, "EditDayTime1", "6:00");
    SetText(w, "EditDayDimm1", "5");
    auto* status = Find<QStatusBar>(w, "StatusBar1");
    // 0 and 367 lie just outside 1-366 and the empty text is no number; the read and the write are
    // each refused with the same message.
    for (const char* day : {"0", "367", ""}) {
        SetText(w, "EditDayNum", day);
        // Clearing before each click makes the comparison see only the message from that click.
        status->clearMessage();
        Click(w, "SpeedButtonAskBusDaySched");
        QCOMPARE(status->currentMessage(), QString("Номер дня должен быть от 1 до 366"));
        status->clearMessage();
        Click(w, "SpeedButtonWrDaySched");
        QCOMPARE(status->currentMessage(), QString("Номер дня должен быть от 1 до 366"));
    }
    // An empty DIMM makes the mode write refuse to send.
    SetText(w, "EditWrDimm", "");
    Click(w, "SpeedButtonWriteBusMode");
    Click(w, "SpeedButtonAskBusState");  // a later job: the ones above were not queued
    // The later state job's answer arriving shows the queue ran; the counts then show nothing was
    // sent for the refused jobs, 'z' being the letter the day write sends, as the next part shows.
    QVERIFY(Until([&] { return Text(w, "LabelBusType") == "6"; }));
    QCOMPARE(bench.CommandCount('r'), 0);
    QCOMPARE(bench.CommandCount('z'), 0);
    QCOMPARE(bench.CommandCount('m'), 1);
    // The refused reads left the time as typed.
    QCOMPARE(Text(w, "EditDayTime1"), QString("6:00"));

    // A day read empties the ten fields at once; the answer fills them.
    SetText(w, "EditDayNum", "2");
    // Writes day 2 with the 6:00 and 5 still in the first row.
    Click(w, "SpeedButtonWrDaySched");
    QVERIFY(Until([&] { return bench.CommandCount('z') == 1; }));
    Click(w, "SpeedButtonAskBusDaySched");
    // Read right after the click, without waiting: the request empties the fields itself, before
    // any answer.
    QCOMPARE(Text(w, "EditDayTime1"), QString(""));
    QCOMPARE(Text(w, "EditDayDimm1"), QString(""));
    // The answer is shown with seconds, "06:00:00", though "6:00" was typed.
    QVERIFY(Until([&] { return Text(w, "EditDayTime1") == "06:00:00"; }));
    QCOMPARE(Text(w, "EditDayDimm1"), QString("5"));
    QCOMPARE(Text(w, "EditDayTime2"), QString(""));
    // The bench model's schedule holds the written DIMM 5 at index 15 + 2 for day 2.
    QCOMPARE(bench.Schedule()[15 + 2], 5);

    // The periodic readings: one at a time, every 2 s while checked.
    Click(w, "CheckBoxBusState");
    // Checking the position read unchecks the state read: only one periodic reading runs at a
    // time.
    Click(w, "CheckBoxGpsAuto");
    QVERIFY(!Find<QCheckBox>(w, "CheckBoxBusState")->isChecked());
    const int states = bench.CommandCount('s');
    const int positions = bench.CommandCount('p');
    // At one read every 2 s, two more position commands fit in the 6 s allowed; an unchanged 's'
    // count then shows the state polling stopped.
    QVERIFY(Until([&] { return bench.CommandCount('p') >= positions + 2; }, 6000));
    QCOMPARE(bench.CommandCount('s'), states);
    QVERIFY(Until([&] { return Text(w, "LabelAX") == "X: 1"; }));
    Click(w, "CheckBoxGpsAuto");  // off
    // An invalid test-unit status empties the measurements and whitens the shapes.
    QVERIFY(Until([&] { return Text(w, "LabelVolt") == "228"; }));
    // The in-process model sets the fault directly; the pseudo-terminal test sends the same kind
    // of fault as a text command.
    bench.SetFault(sim::Fault::kTuBadChecksum, true);
    QVERIFY(Until([&] { return Text(w, "LabelVolt").isEmpty(); }));
    QCOMPARE(Colour(w, "ShapeRele"), QString("#ffffff"));
}

// Runs the real window against the bench process on a pseudo-terminal, in real time: the INI file
// names the bench's device path, turns on manual mode and leaves the server empty.
void ManualTabTest::ByHandAgainstTheBenchOnAPseudoTerminal() {
    testing_support::BenchProcess bench({});
    // An empty path means the bench process gave no terminal, and nothing below could connect.
    QVERIFY(!bench.Path().empty());
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir.File("Kalvet.ini"), "[SETUP]\r\nComDevice=" + bench.Path() +
                                                            "\r\nManul=1\r\nServer=\r\n");
    // The data folder is set before the window is built, and the inner block destroys the window
    // before the variable is removed.
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    {
        ui::TFormTuQor w;
        w.resize(1093, 600);
        w.show();
        ShowManualTab(w);
        // The real bench gets 30 s to answer the first time.
        QVERIFY(Until([&] { return Connected(w); }, 30000));

        // Relay on: the shape follows the bench's test unit.
        Click(w, "RadioGroupRele_1");
        QVERIFY(Until([&] { return Colour(w, "ShapeRele") == "#00ff00"; }));
        // The bench's text command returns its reply; rfind at 0 tests that the reply starts with
        // the relay being on.
        QVERIFY(bench.Command("state").rfind("ok state relay=1 ", 0) == 0);
        // The button shape is grey until the bench's "press" command, then turns green.
        QCOMPARE(Colour(w, "ShapeButton"), QString("#c0c0c0"));
        QCOMPARE(bench.Command("press"), std::string("ok press"));
        QVERIFY(Until([&] { return Colour(w, "ShapeButton") == "#00ff00"; }));

        // Read the configuration, change DIMM, write it (shown by the hot
        // key) and read it back.
        Click(w, "SpeedButtonAskBusConfig");
        QVERIFY(Until([&] { return Text(w, "EditCfgLevelOff") == "40"; }));
        QCOMPARE(Text(w, "EditCfgLevelOn"), QString("20"));
        QCOMPARE(Text(w, "EditCfgTimeZone"), QString("3"));
        QCOMPARE(Text(w, "EditCfgSerNum"), QString("0"));
        QCOMPARE(Find<QComboBox>(w, "ComboBoxCfgMode")->currentIndex(), 0);
        QVERIFY(Find<QRadioButton>(w, "RadioGroupCfgIf_0")->isChecked());
        // The status text is printed on failure, so a wrong answer shows in the log.
        QVERIFY2(
            Status1(w).startsWith("OK: d :13 63 00 00 00 00 00 00 00 14 28 03 FF FF FF FF FF 5A "),
            qPrintable(Status1(w)));
        QVERIFY(Find<QWidget>(w, "SpeedButtonCfgWrite")->isHidden());
        // The hot key goes to the active window, so the window is activated and waited for before
        // Ctrl+Shift+S.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!Find<QWidget>(w, "SpeedButtonCfgWrite")->isHidden());
        QVERIFY(w.findChild<QAction*>("mGetSerNum")->isVisible());
        // The hot key has shown both the write button and the mGetSerNum action; DIMM 77 is then
        // written.
        SetText(w, "EditCfgDimm", "77");
        Click(w, "SpeedButtonCfgWrite");
        QVERIFY(Until([&] { return Status1(w).startsWith("OK: d :03 77 "); }));
        // Emptying the fields makes the read back refill them; LevelOff turning 40 shows the
        // answer arrived, then DIMM must be 77.
        SetText(w, "EditCfgDimm", "");
        SetText(w, "EditCfgLevelOff", "");
        Click(w, "SpeedButtonAskBusConfig");
        QVERIFY(Until([&] { return Text(w, "EditCfgLevelOff") == "40"; }));
        QCOMPARE(Text(w, "EditCfgDimm"), QString("77"));

        // Write a schedule day and read it back.
        SetText(w, "EditDayNum", "100");
        SetText(w, "EditDayTime1", "6:00");
        SetText(w, "EditDayDimm1", "80");
        SetText(w, "EditDayTime2", "18:30");
        SetText(w, "EditDayDimm2", "10");
        Click(w, "SpeedButtonWrDaySched");
        QVERIFY(Until([&] { return Status1(w).startsWith("OK: d :05 7A 63 00 "); }));
        // Day 1 is read first to show an unwritten day comes back empty before day 100 is read
        // back.
        SetText(w, "EditDayNum", "1");
        Click(w, "SpeedButtonAskBusDaySched");
        QVERIFY(Until([&] { return Status1(w).startsWith("OK: d :14 72 00 00 "); }));
        QCOMPARE(Text(w, "EditDayTime1"), QString(""));  // day 1 is empty
        SetText(w, "EditDayNum", "100");
        Click(w, "SpeedButtonAskBusDaySched");
        QVERIFY(Until([&] { return Text(w, "EditDayTime1") == "06:00:00"; }));
        QCOMPARE(Text(w, "EditDayDimm1"), QString("80"));
        QCOMPARE(Text(w, "EditDayTime2"), QString("18:30:00"));
        QCOMPARE(Text(w, "EditDayDimm2"), QString("10"));
        // Rows beyond those written stay empty.
        QCOMPARE(Text(w, "EditDayTime3"), QString(""));

        // The live measurements follow the bench: DIMM 255 in manual mode.
        QCOMPARE(Text(w, "LabelVolt"), QString("228"));
        QCOMPARE(Text(w, "LabelU3"), Decimal("3.3"));
        // Manual mode with DIMM 255 drives the output, which the U10 label then shows as 4093.
        Click(w, "RadioGroupWrMode_2");
        SetText(w, "EditWrDimm", "255");
        Click(w, "SpeedButtonWriteBusMode");
        QVERIFY(Until([&] { return Text(w, "LabelU10") == "4093"; }));
        // The fault lowers the shown voltage to 170; the same name with "-" before it removes it.
        QCOMPARE(bench.Command("fault u220-low"), std::string("ok fault u220-low"));
        QVERIFY(Until([&] { return Text(w, "LabelVolt") == "170"; }));
        QCOMPARE(bench.Command("fault -u220-low"), std::string("ok fault -u220-low"));

        // State, LoRa statistics and position show the bench's values.
        Click(w, "SpeedButtonAskBusState");
        // DIMM 255 shows the state answer arrived; the other fields from it are compared next.
        QVERIFY(Until([&] { return Text(w, "LabelBusDimm") == "255"; }));
        const std::pair<const char*, const char*> state[] = {
            {"LabelBusType", "6"}, {"LabelBusPo", "3.10"}, {"LabelBusMode", "Ручной"},
            {"LabelBusU", "228"},  {"LabelBusI", "95"},    {"LabelBusLevel", "200"},
        };
        for (const auto& [name, text] : state) {
            QCOMPARE(Text(w, name), QString(text));
        }
        // The product is 21.66 W; the label is expected to show 21.6.
        QCOMPARE(Text(w, "LabelBusP"), Decimal("21.6"));  // 228 V x 95 mA
        // A date with a 20xx year, two spaces, then the time.
        QVERIFY(Text(w, "LabelBusTime")
                    .contains(QRegularExpression(R"(^\d\d\.\d\d\.20\d\d  \d\d:\d\d:\d\d$)")));
        // The GPS and accelerometer marks, hidden at first, appear once a state has been read.
        QVERIFY(!Find<QWidget>(w, "LabelGPS")->isHidden());
        QVERIFY(!Find<QWidget>(w, "LabelAc")->isHidden());
        Click(w, "SpeedButtonAskLora");
        QVERIFY(Until([&] { return Text(w, "LabelBusRssi") == "-65"; }));
        QCOMPARE(Text(w, "LabelBusSnr"), QString("+8"));
        QCOMPARE(Text(w, "LabelBusPCnt"), QString("0"));
        // The position every 2 s until the GPS has its fix (8 s after power-up).
        Click(w, "CheckBoxGpsAuto");
        // The 20 s wait covers the fix coming 8 s after power-up.
        QVERIFY(Until([&] { return Text(w, "LabelGpsLat") == "Ш:" + Decimal("55.7558"); }, 20000));
        // The periodic read is turned off before the other position fields are compared, since
        // they come from the same answers.
        Click(w, "CheckBoxGpsAuto");
        QCOMPARE(Text(w, "LabelGpsLon"), "Д:" + Decimal("37.6173"));
        QCOMPARE(Text(w, "LabelGpsAlt"), QString("В:156"));
        QCOMPARE(Text(w, "LabelAX"), QString("X: 1"));
        QCOMPARE(Text(w, "LabelAY"), QString("Y: -2"));
        QCOMPARE(Text(w, "LabelAT"), QString("T: 24"));
        QCOMPARE(Text(w, "LabelAng"), QString("Наклон: 0°"));
        // Joined after 3 s: a message is counted.
        Click(w, "SpeedButtonAskBusState");
        QVERIFY(Until([&] { return Text(w, "LabelBusJoined") == "Да"; }));
        // The message is sent, then the statistics are read until the packet count shows 1.
        Click(w, "SpeedButtonBusMsg");
        Click(w, "SpeedButtonAskLora");
        QVERIFY(Until([&] { return Text(w, "LabelBusPCnt") == "1"; }));
        // Pictures for the docs, with live values.
        Picture(w, "manual-default.png");
        w.resize(800, 560);
        QVERIFY(Until([&] { return w.width() == 800; }));
        testing_support::WaitUntil([] { return false; }, 100);
        Picture(w, "manual-minimum.png");
        w.resize(1093, 600);

        // A restart leaves the network and takes the configured mode with
        // DIMM 0: the output follows.
        Click(w, "SpeedButtonBusRestart");
        // The restart takes the output to 0.
        QVERIFY(Until([&] { return Text(w, "LabelU10") == "0"; }));
        Click(w, "SpeedButtonAskBusState");
        QVERIFY(Until([&] { return Text(w, "LabelBusJoined") == "Нет"; }));
        QCOMPARE(Text(w, "LabelBusMode"), QString("Расписание"));
        QCOMPARE(Text(w, "LabelBusDimm"), QString("0"));

        // Garbled answers: the job fails and says so with its letter; the
        // labels keep their values.
        QCOMPARE(bench.Command("fault tu-bad-checksum"), std::string("ok fault tu-bad-checksum"));
        Click(w, "RadioGroupRLed_1");
        // With garbled checksums the red LED job fails, and the status names it by its letter R.
        QVERIFY(Until([&] { return Status1(w) == "Ошибка: R"; }));
        // The failed job left the earlier packet count in place.
        QCOMPARE(Text(w, "LabelBusPCnt"), QString("1"));
        QCOMPARE(bench.Command("fault -tu-bad-checksum"), std::string("ok fault -tu-bad-checksum"));
        // A silent test unit: the measurements empty, the shapes turn white,
        // the device buttons wait for it.
        QCOMPARE(bench.Command("fault tu-silent"), std::string("ok fault tu-silent"));
        QVERIFY(Until([&] { return Text(w, "LabelVolt").isEmpty(); }));
        QCOMPARE(Colour(w, "ShapeRele"), QString("#ffffff"));
        // With the test unit silent, the measurements empty, the shapes turn white and the device
        // buttons are disabled again.
        QVERIFY(Until([&] { return !Connected(w); }));
        w.close();
    }
    qunsetenv("KALVET_DATA_DIR");
}

// QTEST_MAIN creates the application and runs the slots in their declared order, calling cleanup
// after each; the moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(ManualTabTest)
#include "manual_tab_test.moc"

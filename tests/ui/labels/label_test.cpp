// Labels in the window: "Печать этикеток", "Этикетка ...", printing after a
// passed test, the label window, the label tab of the settings dialog, and
// the label list kept over a restart. Printing goes to cups-pdf queues of a
// CUPS scheduler the test starts itself; the PDFs are read back.
#include <sys/stat.h>
#include <unistd.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "base/cp1251.h"
#include "config/data_folder.h"
#include "config/settings.h"
#include "config/temp_dir.h"
#include "label_engine/label_template.h"
#include "labels/label_report_list.h"
#include "support/barcode_reader.h"
#include "support/cups_scheduler.h"
#include "support/event_wait.h"
#include "support/find_control.h"
#include "support/in_process_station.h"
#include "support/mosquitto_process.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/frame/form_tu_qor.h"
#include "ui/labels/form_barcode.h"
#include "ui/labels/label_canvas.h"
#include "ui/labels/label_designer.h"
#include "ui/labels/label_preview.h"
#include "ui/settings/form_setup.h"

// A Qt Test object: every private slot is one test case, run in declaration order; initTestCase
// runs once before them, cleanup after each one and cleanupTestCase once at the end.
class LabelTest : public QObject {
    Q_OBJECT

  private slots:
    // Starts the test's own scheduler with the queues "Label" and "Label2"; a failure is not fatal
    // but is remembered in no_cups_, so that every test needing CUPS skips with the reason.
    void initTestCase();
    // Releases the scheduler started in initTestCase once every test has run.
    void cleanupTestCase() { cups_.reset(); }
    void PrintButtonPrintsEachCheckedTemplateOnItsQueue();
    void PassedTestPrintsTheNewSerialNumberOnlyWithAutoPrint();
    void BarCodeItemAsksSerialAndSeries();
    void BrokenTemplateIsReportedOnceAndNeverWritten();
    void LabelThatCannotScanIsNotPrintedAndSaysWhy();
    void LabelThatDoesNotComeOutTurnsTheBannerRedAndIsLogged();
    void LabelWindowPreviewsPrintsAndCloses();
    void PreviewShowsThePrintersDots();
    void LabelWindowPrintsOnTheTemplatesPaperWithAReadableTitle();
    void DesignerAddsAQrCodeThatCarriesTheSerialNumber();
    void LabelTabCreatesChecksRenamesDeletesAndCopies();
    void LabelTabRefusesNamesAndFilesThatLeaveTheFolder();
    void ListIsLoadedAtStartAndSavedAtClose();
    // Fails the finished test if an answer queued for a modal dialog was never used, then empties
    // the global label list so no entry carries over into the next test.
    void cleanup() {
        QCOMPARE(ui::PendingAnswers(), 0);
        labels::LabelReportList.Clear();
    }

  private:
    // Null until initTestCase; shared by every test that counts jobs or waits for PDFs.
    std::unique_ptr<testing_support::CupsScheduler> cups_;
    // Empty while the scheduler and both queues are up; otherwise the skip message that the CUPS
    // tests pass to QSKIP.
    QString no_cups_;
};

namespace {

using testing_support::Find;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using ui::S;

// Polls the predicate through WaitUntil with the limit 20000 and returns its result, so
// QVERIFY(Until(...)) fails when the condition never comes true in that time.
bool Until(const std::function<bool()>& pred) {
    return testing_support::WaitUntil(pred, 20000);
}

// Saves a grab of the widget under the folder named by KALVET_SCREENSHOTS, and only when that
// variable is set, so tests may call it in every run.
void Picture(QWidget& window, const char* name) {
    if (qEnvironmentVariableIsSet("KALVET_SCREENSHOTS")) {
        window.grab().save(qEnvironmentVariable("KALVET_SCREENSHOTS") + "/" + name);
    }
}

// True once the start button is enabled again and the worker reports the connected state; tests
// wait for both before starting a run and before letting the station go.
bool Idle(ui::TFormTuQor& window) {
    return Find<QPushButton>(window, "ButtonStartTest")->isEnabled() &&
           window.Worker()->state.load() == engine::kStateConnected;
}

// A template of the built-in design plus a Code 128 "BarCodeNSer" (the series).
void WriteTemplate(const std::string& path, bool with_series = false) {
    // Starts from the built-in design's bytes, so every written template matches what the program
    // itself creates.
    label_engine::LabelTemplate t = label_engine::LabelTemplate::BuiltIn();
    QByteArray bytes = t.Bytes();
    // Both replacements are plain text edits on the XML and only take effect where the exact text
    // occurs in the built-in bytes.
    if (with_series) {
        // 50 x 20 mm is full with the serial number: the series goes on a page of its own size.
        bytes.replace("PaperHeight=\"20\"", "PaperHeight=\"40\"");
        bytes.replace("</TfrxReportPage>",
                      "<TfrxBarCodeView Name=\"BarCodeNSer\" Left=\"4\" Top=\"95\" Width=\"100\" "
                      "Height=\"40\" BarType=\"bcCode128\" Text=\"\" ShowText=\"False\"/>\n"
                      "</TfrxReportPage>");
    }
    // WriteBytes puts the bytes to the path as they are, with no encoding step.
    WriteBytes(path, bytes.toStdString());
}

// Facts read back from one PDF the scheduler produced; when ReadPdf fails the fields stay zero and
// empty, so the test's comparisons fail instead of the PDF being dropped.
struct Printed {
    QString queue;
    int pages = 0;
    double width_mm = 0;
    double height_mm = 0;
    // The decoded barcode texts of the first page, sorted by Collect so comparisons do not depend
    // on the order the reader finds them in.
    std::vector<std::string> codes;
};

}  // namespace

void LabelTest::initTestCase() {
    cups_ = std::make_unique<testing_support::CupsScheduler>();
    // The || chain stops at the first failing step, and that step's out parameter leaves its
    // reason in no_cups_; later queues are then not added.
    if (!cups_->Start(no_cups_) || !cups_->AddPdfQueue("Label", no_cups_) ||
        !cups_->AddPdfQueue("Label2", no_cups_)) {
        // The prefix makes the skip message say why every CUPS test is skipped.
        no_cups_ = "no CUPS scheduler here: " + no_cups_;
    }
}

// Jobs the scheduler has taken, completed or not: "queue-id user size date".
static QStringList Jobs(testing_support::CupsScheduler& cups) {
    // lpstat -W all -o lists jobs whether completed or not, so a count taken before an action
    // grows by the jobs the action sent even after they finished.
    QString out;
    cups.Run("lpstat", {"-W", "all", "-o"}, out);
    // One job per line; SkipEmptyParts drops the empty line after the final newline, so the list
    // length is the job count.
    return out.split('\n', Qt::SkipEmptyParts);
}

// Waits for count PDFs not yet in before and reads each one back; the result may hold fewer
// entries than count, which is why callers compare its size first.
static std::vector<Printed> Collect(testing_support::CupsScheduler& cups,
                                    const QSet<QString>& before, int count) {
    std::vector<Printed> all;
    // before is a snapshot taken ahead of the action, so PDFs left over from earlier tests are not
    // counted.
    for (const QString& pdf : cups.WaitForPdfs(before, count)) {
        testing_support::PdfFacts facts;
        Printed p;
        if (testing_support::ReadPdf(pdf, facts)) {
            p.pages = facts.pages;
            p.width_mm = facts.width_mm;
            p.height_mm = facts.height_mm;
            // Only the first page is scanned for barcodes; the page count is checked separately.
            for (const auto& c : testing_support::ReadBarcodes(facts.first_page)) {
                p.codes.push_back(c.text);
            }
            // Sorted so a label carrying several codes compares against a sorted expectation.
            std::sort(p.codes.begin(), p.codes.end());
        }
        all.push_back(p);
    }
    return all;
}

void LabelTest::PrintButtonPrintsEachCheckedTemplateOnItsQueue() {
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    // An entry without a printer goes to the "Printer" setting.
    testing_support::InProcessStation station("Printer=Label2\r\n");
    // The server answers one run as passed with serial 1234, which the labels print as the
    // eight-digit "00001234".
    station.Server().answers = {{true, "1234", ""}};
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    // A run first gives the worker the serial 1234 that the printed labels must carry.
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QVERIFY(Until([&] { return w.Worker()->sn.load() == 1234 && Idle(w); }));
    const std::string folder = station.Dir().Path() + "/";
    WriteTemplate(folder + "a.fr3");
    WriteTemplate(folder + "b.fr3");
    WriteTemplate(folder + "gone.fr3");
    // Three entries: a on Label, gone on Label (its file removed below), and b with no printer,
    // which falls back to Label2.
    labels::LabelReportList.Set(folder + "a.fr3", "Label");
    labels::LabelReportList.Set(folder + "gone.fr3", "Label");
    labels::LabelReportList.Set(folder + "b.fr3", "");
    std::filesystem::remove(folder + "gone.fr3");  // skipped without a message
    // Job and PDF counts before the click let the test look only at what this one click sends.
    const int jobs_before = static_cast<int>(Jobs(*cups_).size());
    const QSet<QString> before = testing_support::CupsScheduler::Pdfs();
    // The print button must be usable while the station is idle with checked templates.
    QVERIFY(Find<QPushButton>(w, "ButtonPrint")->isEnabled());
    Find<QPushButton>(w, "ButtonPrint")->click();
    // Two PDFs: one from a, one from b; the removed template adds none.
    const std::vector<Printed> printed = Collect(*cups_, before, 2);
    QCOMPARE(printed.size(), size_t(2));
    for (const Printed& p : printed) {
        QCOMPARE(p.pages, 1);
        // 50 x 20 mm within 1 mm is the built-in design's page, so the labels were printed on the
        // template's own paper size.
        QVERIFY(std::abs(p.width_mm - 50) <= 1 && std::abs(p.height_mm - 20) <= 1);
        QCOMPARE(p.codes, std::vector<std::string>{"00001234"});
    }
    // mid(jobs_before) keeps only the jobs sent by this click.
    const QStringList jobs = Jobs(*cups_).mid(jobs_before);
    QCOMPARE(jobs.size(), 2);
    // Job names begin with the queue name and a dash, so this shows a went to Label and b to
    // Label2, in that order.
    QVERIFY2(jobs[0].startsWith("Label-") && jobs[1].startsWith("Label2-"),
             qPrintable(jobs.join('\n')));
}

void LabelTest::PassedTestPrintsTheNewSerialNumberOnlyWithAutoPrint() {
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    // The same run without and then with auto print, each time on a new station so settings do not
    // carry over.
    for (const bool auto_print : {false, true}) {
        // AutoPrint=1 is the only difference between the two passes.
        testing_support::InProcessStation station(auto_print ? "AutoPrint=1\r\n" : "");
        station.Server().answers = {{true, "1234", ""}};
        ui::TFormTuQor& w = station.Window();
        WriteTemplate(station.Dir().File("Этикетка 1.fr3"));
        // The entry names the queue Label directly, so the "Printer" setting plays no part here.
        labels::LabelReportList.Set(station.Dir().File("Этикетка 1.fr3"), "Label");
        w.show();
        QVERIFY(Until([&] { return Idle(w); }));
        // Counted while idle and before the run, so the only job that can appear is one the
        // verdict sends.
        const int jobs_before = static_cast<int>(Jobs(*cups_).size());
        const QSet<QString> before = testing_support::CupsScheduler::Pdfs();
        Find<QPushButton>(w, "ButtonStartTest")->click();
        // The verdict text for a passed device with serial 1234 is the point after which labels
        // are printed.
        QVERIFY(Until([&] {
            return Find<QLabel>(w, "PanelResult")->text() == "Устройство БУС №1234 исправно ...";
        }));
        // Labels are printed inside the verdict's notification: the job is there already.
        if (!auto_print) {
            // Without auto print not even one job appears; continue skips the PDF checks.
            QCOMPARE(Jobs(*cups_).size(), jobs_before);
            continue;
        }
        QCOMPARE(Jobs(*cups_).size(), jobs_before + 1);
        // The single PDF must carry the new serial, "00001234".
        const std::vector<Printed> printed = Collect(*cups_, before, 1);
        QCOMPARE(printed.size(), size_t(1));
        QCOMPARE(printed[0].codes, std::vector<std::string>{"00001234"});
        // The run has to finish before the station is destroyed at the end of the pass.
        QVERIFY(Until([&] { return Idle(w); }));
    }
}

void LabelTest::BarCodeItemAsksSerialAndSeries() {
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    // The settings hold SN 00000077 and NSer 9, the values the questions may offer.
    testing_support::InProcessStation station("SN=00000077\r\nNSer=9\r\n");
    ui::TFormTuQor& w = station.Window();
    // with_series adds the "BarCodeNSer" object, so this label carries two codes.
    WriteTemplate(station.Dir().File("s.fr3"), true);
    labels::LabelReportList.Set(station.Dir().File("s.fr3"), "Label");
    // The action is looked up from the top-level window of the print button, where the main
    // window's menu actions live.
    auto* item = Find<QWidget>(w, "ButtonPrint")->window()->findChild<QAction*>("mBarCode");
    QVERIFY(item != nullptr && item->isEnabled());
    // The settings file is read back after each attempt to see which answers were stored.
    config::TFastIniFile& ini = *config::SettingsIni;
    const int jobs_before = static_cast<int>(Jobs(*cups_).size());

    // Cancelling the first question: nothing stored, nothing printed.
    ui::AnswerNextModal([](QDialog& d) { d.reject(); });
    item->trigger();
    QCOMPARE(ini.ReadString("SETUP", "SN", ""), std::string("00000077"));

    // The serial number given, the series cancelled: the number is kept, nothing printed.
    QString asked;
    // Two answers are queued in order: the first fills and accepts the serial number question, the
    // second rejects the series question.
    ui::AnswerNextModal([&asked](QDialog& d) {
        auto* input = qobject_cast<ui::TFormInpText*>(&d);
        asked = input->windowTitle() + "|" + input->Entry()->text();
        input->Entry()->setText("00000555");
        d.accept();
    });
    ui::AnswerNextModal([](QDialog& d) { d.reject(); });
    item->trigger();
    // A worker exists: its serial number (none yet), not "SN", is offered.
    QCOMPARE(asked, QString("Штрих-код|00000000"));
    // Accepting the serial number stores it in SN right away, even though the series question that
    // follows is cancelled.
    QCOMPARE(ini.ReadString("SETUP", "SN", ""), std::string("00000555"));
    // No job: a cancelled series stops the print.
    QCOMPARE(Jobs(*cups_).size(), jobs_before);

    // Both given: printed with them; the series is not stored.
    const QSet<QString> before = testing_support::CupsScheduler::Pdfs();
    // The serial number is given again; the second handler records what the series question
    // offers, then enters 314.
    ui::AnswerNextModal([](QDialog& d) {
        qobject_cast<ui::TFormInpText*>(&d)->Entry()->setText("00000555");
        d.accept();
    });
    ui::AnswerNextModal([&asked](QDialog& d) {
        auto* input = qobject_cast<ui::TFormInpText*>(&d);
        asked = input->windowTitle() + "|" + input->Entry()->text();
        input->Entry()->setText("314");
        d.accept();
    });
    item->trigger();
    // The series question is titled "Номер серии" and offers the NSer value 9.
    QCOMPARE(asked, QString("Номер серии|9"));
    // NSer still reads 9 although 314 was entered.
    QCOMPARE(ini.ReadString("SETUP", "NSer", ""), std::string("9"));
    const std::vector<Printed> printed = Collect(*cups_, before, 1);
    QCOMPARE(printed.size(), size_t(1));
    // Sorted as strings, "00000555" comes before "314" because '0' is less than '3'.
    QCOMPARE(printed[0].codes, (std::vector<std::string>{"00000555", "314"}));
}

void LabelTest::BrokenTemplateIsReportedOnceAndNeverWritten() {
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    // A serial number in the settings lets the print button act without a finished run.
    testing_support::InProcessStation station("SN=00000001\r\n");
    ui::TFormTuQor& w = station.Window();
    const std::string path = station.Dir().File("broken.fr3");
    // Bytes that cannot be read as a template; the same bytes must still be in the file at the
    // end.
    const std::string garbage = "this is no label template\r\n";
    WriteBytes(path, garbage);
    labels::LabelReportList.Set(path, "Label");
    const int jobs_before = static_cast<int>(Jobs(*cups_).size());
    QString shown;
    // The only queued answer records the message text and closes it.
    ui::AnswerNextModal([&shown](QDialog& d) {
        shown = qobject_cast<ui::TFormMessage*>(&d)->Panel()->text();
        d.accept();
    });
    w.show();
    Find<QPushButton>(w, "ButtonPrint")->click();
    // Only the prefix, the full path and the line break are checked; whatever follows the line
    // break is left open.
    QVERIFY2(shown.startsWith(
                 "Не удалось прочитать шаблон этикетки: " + QString::fromStdString(path) + "\n"),
             qPrintable(shown));
    Find<QPushButton>(w, "ButtonPrint")->click();  // once: no second message (none answered)
    QCOMPARE(Jobs(*cups_).size(), jobs_before);
    // The failed read neither printed nor rewrote the file.
    QCOMPARE(ReadBytes(path), garbage);
    // Opening it for editing does not replace it with the built-in design either.
    {
        // Design mode on the unreadable path; the block scope destroys the window before the file
        // is read again.
        ui::TFormBarcode label(&w, ui::TFormBarcode::Mode::Design, "1", "1", "",
                               QString::fromStdString(path));
        // Readable() reports that the template was not loaded, instead of a built-in design being
        // put in its place.
        QVERIFY(!label.Readable());
        ui::ExecModal(label);  // closes itself
    }
    QCOMPARE(ReadBytes(path), garbage);
}

// A barcode too long for its object even at one dot a module: nothing goes
// to CUPS; after a passed test the banner turns red and says why, after a
// click on "Печать этикеток" a message does.
void LabelTest::LabelThatCannotScanIsNotPrintedAndSaysWhy() {
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    // Auto print is on so the passed run prints at once and reports in the banner.
    testing_support::InProcessStation station("AutoPrint=1\r\n");
    station.Server().answers = {{true, "1234", ""}};
    ui::TFormTuQor& w = station.Window();
    const std::string path = station.Dir().File("narrow.fr3");
    QByteArray bytes = label_engine::LabelTemplate::BuiltIn().Bytes();
    // AutoSize="False" holds the Code 39 object at 20 mm wide, too narrow for the eight-digit
    // serial.
    bytes.replace("</TfrxReportPage>",
                  "<TfrxBarCodeView Name=\"BarCode1\" Left=\"0\" Top=\"0\" Width=\"20\" "
                  "Height=\"20\" BarType=\"bcCode39\" AutoSize=\"False\" Text=\"\"/>\n"
                  "</TfrxReportPage>");
    WriteBytes(path, bytes.toStdString());
    labels::LabelReportList.Set(path, "Label");
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    // Counted before the run so both the auto print and the click below can be shown to send
    // nothing.
    const int jobs_before = static_cast<int>(Jobs(*cups_).size());
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QLabel* banner = Find<QLabel>(w, "PanelResult");
    QVERIFY(Until([&] { return banner->text().startsWith("Устройство БУС №1234 исправно ..."); }));
    // The reason is added to the banner after a line break and names the template without its
    // extension, "narrow", and the object "BarCode1".
    QVERIFY2(banner->text().contains("\nЭтикетка не напечатана: narrow: Штрихкод не помещается на "
                                     "этикетке: объект «BarCode1», нужна ширина"),
             qPrintable(banner->text()));
    // The verdict property turns to "fail" although the text still says the device passed.
    QCOMPARE(banner->property("verdict").toString(), QString("fail"));
    Picture(w, "test-label-not-printed.png");
    // The run has to end before the print button is clicked.
    QVERIFY(Until([&] { return Idle(w); }));

    QString shown;
    ui::AnswerNextModal([&shown](QDialog& d) {
        shown = qobject_cast<ui::TFormMessage*>(&d)->Panel()->text();
        d.accept();
    });
    // On a click the same reason comes in a message instead, the template name on its own line.
    Find<QPushButton>(w, "ButtonPrint")->click();
    QVERIFY2(shown.startsWith("Этикетка не напечатана:\nnarrow: Штрихкод не помещается"),
             qPrintable(shown));
    QCOMPARE(Jobs(*cups_).size(), jobs_before);
}

// A label that CUPS does not print (the queue stopped with cupsdisable): the
// banner of the passed device turns red with the printer and the reason, the
// print log keeps the job's end, the readiness dot and its hint say it, and
// the run's record is the passed one. Once the queue runs again,
// "Повторить этикетку" (Ctrl+P) prints the device's label without a question,
// and the label counts beside the shift counters.
void LabelTest::LabelThatDoesNotComeOutTurnsTheBannerRedAndIsLogged() {
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    QString out;
    // A separate queue, so Label and Label2 stay enabled for the other tests.
    QVERIFY(cups_->AddPdfQueue("Stopped", out));
    QVERIFY2(cups_->Run("cupsdisable", {"Stopped"}, out), qPrintable(out));
    // Auto print, plus the LabelJobTimeout setting the station reads for label jobs.
    testing_support::InProcessStation station("AutoPrint=1\r\nLabelJobTimeout=5\r\n");
    station.Server().answers = {{true, "1234", ""}};
    ui::TFormTuQor& w = station.Window();
    const std::string path = station.Dir().File("Корпус.fr3");
    WriteTemplate(path);
    // The only entry sends the label to the stopped queue.
    labels::LabelReportList.Set(path, "Stopped");
    // Taken before the window shows; the end of the test waits for two PDFs beyond this set.
    const QSet<QString> before = testing_support::CupsScheduler::Pdfs();
    w.show();
    // The readiness label already mentions the printer before any run, and its tooltip gives the
    // queue and CUPS's reason.
    QLabel* ready = Find<QLabel>(w, "LabelReady");
    QVERIFY(Until([&] { return ready->text().contains("Принтер"); }));
    QVERIFY2(
        Until([&] { return ready->toolTip().contains("принтер Stopped — принтер приостановлен"); }),
        qPrintable(ready->toolTip()));
    QVERIFY(Until([&] { return Idle(w); }));
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QLabel* banner = Find<QLabel>(w, "PanelResult");
    QVERIFY(Until([&] { return banner->text().startsWith("Устройство БУС №1234 исправно ..."); }));
    // The banner's reason can come after the verdict text, so it is waited for rather than read
    // once.
    QVERIFY2(Until([&] {
                 return banner->text().contains(
                     "\nЭтикетка не напечатана: принтер Stopped — принтер приостановлен");
             }),
             qPrintable(banner->text()));
    QCOMPARE(banner->property("verdict").toString(), QString("fail"));
    Picture(w, "test-label-job-not-printed.png");
    // print.log is CP1251; the lambda reads and converts it afresh on every call, so later checks
    // see new records.
    const auto log = [&] { return base::Cp1251ToUtf8(ReadBytes(station.Dir().File("print.log"))); };
    // A record's fields are separated by semicolons: the serial, the template name without
    // extension, then the queue.
    QVERIFY2(log().find(";00001234;Корпус;Stopped;") != std::string::npos, log().c_str());
    // The job's end is recorded as "printer-error" followed by CUPS's reason, each record ending
    // in CRLF.
    QVERIFY2(log().find(";printer-error;принтер приостановлен\r\n") != std::string::npos,
             log().c_str());
    // The run itself is the passed one: one record in Ok.csv, none in Error.csv.
    const std::string ok = ReadBytes(station.Dir().File("Ok.csv"));
    // Two line feeds: the header line and the one record of this run.
    QCOMPARE(std::count(ok.begin(), ok.end(), '\n'), 2);  // header and the record
    QVERIFY2(ok.find(";OK;\r\n") != std::string::npos, ok.c_str());
    // Error.csv is never created, so the failed label did not count as a failed run.
    QVERIFY(!QFile::exists(QString::fromStdString(station.Dir().File("Error.csv"))));
    QLabel* shift = Find<QLabel>(w, "LabelShift");
    // The shift line shows 100 % yield and no labels, so the label that did not come out is not
    // counted.
    QVERIFY(shift->text().endsWith("Выход годных: 100 %   Этикеток: 0"));
    QVERIFY(Until([&] { return Idle(w); }));

    // The queue runs again (its waiting job prints too); Ctrl+P asks nothing.
    QVERIFY2(cups_->Run("cupsenable", {"Stopped"}, out), qPrintable(out));
    // The readiness tooltip goes back to the plain ready text once the printer is no longer a
    // problem.
    QVERIFY(Until([&] { return ready->toolTip() == "Станция готова к тестированию"; }));
    auto* reprint = w.findChild<QAction*>("mReprint");
    QVERIFY(reprint != nullptr);
    QCOMPARE(reprint->text(), QString("Повторить этикетку"));
    QCOMPARE(reprint->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // The reprint action must sit in a menu that also holds mBarCode.
    const QList<QObject*> in = reprint->associatedObjects();
    QVERIFY(std::any_of(in.begin(), in.end(), [&w](QObject* o) {
        auto* menu = qobject_cast<QMenu*>(o);
        return menu != nullptr && menu->actions().contains(w.findChild<QAction*>("mBarCode"));
    }));
    // The window must be active for the Ctrl+P shortcut to reach it.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    // The label count rises to 1 only once the reprinted label has come out.
    QVERIFY2(Until([&] { return shift->text().endsWith("Этикеток: 1"); }),
             qPrintable(shift->text()));
    // find and rfind differing means at least two records for serial 00001234, template Корпус and
    // queue Stopped.
    QVERIFY2(log().find(";00001234;Корпус;Stopped;") != log().rfind(";00001234;Корпус;Stopped;"),
             log().c_str());
    // The reprint's record ends in "completed".
    QVERIFY2(log().find(";completed\r\n") != std::string::npos, log().c_str());
    QCOMPARE(ui::PendingAnswers(), 0);  // no question was asked
    // Waits for the waiting job's PDF and the reprint's, so neither turns up inside a later test's
    // count.
    cups_->WaitForPdfs(before, 2);
}

// The label window's preview draws the barcodes on the dots of the queue the
// label goes to, as CUPS states its resolution; a printer CUPS does not know
// is drawn as designed.
void LabelTest::PreviewShowsThePrintersDots() {
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    QString why;
    // Nothing is printed: no job ever reaches the port.
    QVERIFY2(cups_->AddZplQueue("Zebra", testing_support::FreePort(), why), qPrintable(why));
    // A temporary data folder with its own settings file, so the main settings are untouched.
    testing_support::TempDir dir;
    config::DataFolder = dir.Path() + "/";
    config::OpenSettings("Kalvet.ini");
    const QString path = QString::fromStdString(dir.File("z.fr3"));
    // Two resolutions set on the same queue, then a queue CUPS does not know, which must give 0.
    for (const auto& [queue, option, dpi] :
         std::vector<std::tuple<QString, QString, int>>{{"Zebra", "Resolution=203dpi", 203},
                                                        {"Zebra", "Resolution=300dpi", 300},
                                                        {"NoSuchQueue", "", 0}}) {
        if (!option.isEmpty()) {
            // The option is set before the window is built, so it has to be read when the window
            // shows.
            QVERIFY(cups_->SetQueueOption(queue, option));
        }
        ui::TFormBarcode label(nullptr, ui::TFormBarcode::Mode::Preview, "1", "00001234", queue,
                               path);
        auto* preview = Find<ui::LabelPreview>(label, "frxPreview1");
        QCOMPARE(preview->DotsPerInch(), 0);  // not asked before the window shows
        label.show();
        // Showing the window is what asks the queue's resolution.
        QCOMPARE(preview->DotsPerInch(), dpi);
        label.close();
    }
}

void LabelTest::LabelWindowPreviewsPrintsAndCloses() {
    testing_support::TempDir dir;
    config::DataFolder = dir.Path() + "/";
    config::OpenSettings("Kalvet.ini");
    const std::string path = dir.File("Этикетка 1.fr3");
    {
        // A new template at the given path: the built-in design.
        ui::TFormBarcode label(nullptr, ui::TFormBarcode::Mode::Preview, "1", "00001234", "",
                               QString::fromStdString(path));
        QCOMPARE(QByteArray::fromStdString(ReadBytes(path)),
                 label_engine::LabelTemplate::BuiltIn().Bytes());
        QCOMPARE(label.windowTitle(), QString("Штрих-код этикетка"));
        auto* print = Find<QPushButton>(label, "ButtonPrint");
        auto* design = Find<QPushButton>(label, "ButtonDesign");
        bool printed_dialog = false;
        QString designer_title;
        // F3 opens the designer on the template.
        ui::AnswerNextModal([&](QDialog& d) {
            label.resize(600, 280);
            // At 600 px wide the design button takes the left half and the print button begins
            // right where it ends.
            QCOMPARE(design->width(), label.width() / 2);
            QCOMPARE(print->x(), design->width());
            Picture(label, "label-window.png");
            QTest::keyClick(&label, Qt::Key_F3);
            QTest::keyClick(&d, Qt::Key_Escape);  // Escape closes the window
        });
        // Answers the designer opened by F3 inside the first handler.
        ui::AnswerNextModal([&](QDialog& d) {
            QVERIFY(qobject_cast<ui::LabelDesigner*>(&d) != nullptr);
            designer_title = d.windowTitle();
            d.reject();  // nothing changed: closes without asking
        });
        // Escape closes the label window as rejected.
        QCOMPARE(ui::ExecModal(label), int(QDialog::Rejected));
        // The designer's title names the template's full path.
        QVERIFY2(designer_title.contains(QString::fromStdString(path)), qPrintable(designer_title));
        // "Печать": the print dialog; cancelled, nothing printed, and the window closes.
        ui::AnswerNextModal([&](QDialog&) { print->click(); });
        ui::AnswerNextModal([&](QDialog& d) {
            printed_dialog = qobject_cast<QPrintDialog*>(&d) != nullptr;
            d.reject();
        });
        ui::ExecModal(label);
        QVERIFY(printed_dialog);
        // After the print dialog is cancelled the label window is hidden as well.
        QVERIFY(!label.isVisible());
    }
    config::CloseSettings();
}

// The job names CUPS keeps for its jobs (job-name in each job's control file).
static QStringList JobNames(testing_support::CupsScheduler& cups) {
    // Reads the "c" control files in the spool folder next to the scheduler's socket, in name
    // order.
    QStringList names;
    const QString spool = QFileInfo(cups.Socket()).path() + "/spool";
    for (const QFileInfo& f : QDir(spool).entryInfoList({"c*"}, QDir::Files, QDir::Name)) {
        QFile file(f.filePath());
        // A control file that cannot be opened is passed over.
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray ipp = file.readAll();
        // An IPP attribute: name, then a two-byte big-endian length and the value.
        const qsizetype at = ipp.indexOf("job-name");
        // Needs the name and both length bytes in the data; mid() then stops at the end of the
        // data if the length runs past it.
        if (at >= 0 && at + 10 <= ipp.size()) {
            // For example the bytes 0x00 and 0x10 give a 16-byte name.
            const int length = (uchar(ipp[at + 8]) << 8) | uchar(ipp[at + 9]);
            names << QString::fromUtf8(ipp.mid(at + 10, length));
        }
    }
    return names;
}

// The titles of the documents the scheduler was sent (its spool keeps them).
static QStringList SpooledPdfTitles(testing_support::CupsScheduler& cups) {
    // Runs pdfinfo with UTF-8 output on every "d" data file of the spool.
    QStringList titles;
    const QString spool = QFileInfo(cups.Socket()).path() + "/spool";
    for (const QFileInfo& f : QDir(spool).entryInfoList({"d*"}, QDir::Files, QDir::Name)) {
        QProcess info;
        info.start("pdfinfo", {"-enc", "UTF-8", f.filePath()});
        // Waits up to 30000 ms for pdfinfo; its output is read either way.
        info.waitForFinished(30000);
        for (const QString& line : QString::fromUtf8(info.readAll()).split('\n')) {
            if (line.startsWith("Title:")) {
                // mid(6) drops "Title:" and trimmed() removes the padding pdfinfo puts before the
                // value.
                titles << line.mid(6).trimmed();
            }
        }
    }
    return titles;
}

void LabelTest::LabelWindowPrintsOnTheTemplatesPaperWithAReadableTitle() {
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    testing_support::TempDir dir;
    config::DataFolder = dir.Path() + "/";
    config::OpenSettings("Kalvet.ini");
    // 50 x 40 mm: any other paper (A4) would show in the PDF's size.
    const std::string path = dir.File("Корпус.fr3");
    // with_series makes the page 50 x 40 mm.
    WriteTemplate(path, true);
    const QSet<QString> before = testing_support::CupsScheduler::Pdfs();
    QSizeF offered;
    {
        // Series SER7 and serial 00004321 on the queue Label.
        ui::TFormBarcode label(nullptr, ui::TFormBarcode::Mode::Preview, "SER7", "00004321",
                               "Label", QString::fromStdString(path));
        // The first answer clicks print inside the label window; the second reads the page size
        // the print dialog offers and accepts it.
        ui::AnswerNextModal([&](QDialog&) { Find<QPushButton>(label, "ButtonPrint")->click(); });
        ui::AnswerNextModal([&](QDialog& d) {
            auto* dialog = qobject_cast<QPrintDialog*>(&d);
            QVERIFY(dialog != nullptr);
            offered = dialog->printer()->pageLayout().pageSize().size(QPageSize::Millimeter);
            d.accept();
        });
        ui::ExecModal(label);
    }
    // The dialog offers the template's 50 x 40 mm, within 0.5 mm.
    QVERIFY2(std::abs(offered.width() - 50) <= 0.5 && std::abs(offered.height() - 40) <= 0.5,
             qPrintable(QString("%1 x %2").arg(offered.width()).arg(offered.height())));
    const QStringList pdfs = cups_->WaitForPdfs(before, 1);
    QCOMPARE(pdfs.size(), 1);
    testing_support::PdfFacts facts;
    QVERIFY(testing_support::ReadPdf(pdfs.first(), facts));
    QCOMPARE(facts.pages, 1);
    // The PDF keeps that size, within 1 mm.
    QVERIFY2(std::abs(facts.width_mm - 50) <= 1 && std::abs(facts.height_mm - 40) <= 1,
             qPrintable(QString("%1 x %2 mm").arg(facts.width_mm).arg(facts.height_mm)));
    std::vector<std::string> codes;
    for (const auto& c : testing_support::ReadBarcodes(facts.first_page)) {
        codes.push_back(c.text);
    }
    std::sort(codes.begin(), codes.end());
    // Sorted, digits come before letters, so "00004321" is first.
    QCOMPARE(codes, (std::vector<std::string>{"00004321", "SER7"}));
    // The job's title is the template's name, a dash and the serial.
    const QString title = "Корпус — 00004321";
    // The scheduler writes a job's control file a moment after the job ends.
    QVERIFY2(Until([&] { return JobNames(*cups_).contains(title); }),
             qPrintable(JobNames(*cups_).join('\n')));
    // The spooled PDF's own Title carries the same text.
    QVERIFY2(SpooledPdfTitles(*cups_).contains(title),
             qPrintable(SpooledPdfTitles(*cups_).join('\n')));
    config::CloseSettings();
}

void LabelTest::DesignerAddsAQrCodeThatCarriesTheSerialNumber() {
    testing_support::TempDir dir;
    config::DataFolder = dir.Path() + "/";
    config::OpenSettings("Kalvet.ini");
    const QString path = QString::fromStdString(dir.File("Этикетка 1.fr3"));
    double added_left = 0;
    QString title_after_save;
    // A failed check leaves the lambda early: the designer is closed after it anyway.
    const auto drive = [&](QDialog& d) {
        // Everything below works on the designer, the modal dialog the design mode opens.
        auto* designer = qobject_cast<ui::LabelDesigner*>(&d);
        QVERIFY(designer != nullptr);
        auto* tools = Find<QToolBar>(d, "DesignerTools");
        ui::LabelCanvas* canvas = designer->Canvas();
        label_engine::LabelEditor& editor = designer->Editor();
        // A mouse click on the toolbar button of the AddQrCode action, as a user would press it.
        QTest::mouseClick(tools->widgetForAction(d.findChild<QAction*>("AddQrCode")),
                          Qt::LeftButton);
        // The new object is named QRCode1, beside the design's BarCode.
        QCOMPARE(editor.ObjectNames(), QStringList({"BarCode", "QRCode1"}));
        // Beside the Code 39 of eight digits (34 mm from 2 mm), 9 mm square.
        Find<QDoubleSpinBox>(d, "PropertyWidth")->setValue(9);
        Find<QDoubleSpinBox>(d, "PropertyHeight")->setValue(9);
        Find<QDoubleSpinBox>(d, "PropertyLeft")->setValue(34.5);
        // A click on the paper's empty corner drops the selection, one on the QR code takes it.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->ToWidget({0.5, 0.5}).toPoint());
        QCOMPARE(canvas->Selected(), QString());
        // The QR code's rectangle in mm after the three property changes, used as the start for
        // the moves below.
        const QRectF qr = editor.RectMm("QRCode1");
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->ToWidget(qr.center()).toPoint());
        QCOMPARE(canvas->Selected(), QString("QRCode1"));
        // Each arrow press moves the selected object 1 mm, so five presses add 5 mm.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(canvas, Qt::Key_Right);
        }
        // Shift with an arrow moves 0.1 mm.
        QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);  // a fine step
        QVERIFY(std::abs(editor.RectMm("QRCode1").left() - (qr.left() + 5)) < 1e-4);
        QVERIFY(std::abs(editor.RectMm("QRCode1").top() - (qr.top() + 0.1)) < 1e-4);
        // Ctrl+Z undoes only the last step, the fine one; the 5 mm move stays.
        QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);  // the fine step undone
        QVERIFY(std::abs(editor.RectMm("QRCode1").top() - qr.top()) < 1e-4);
        // With the left at 34.5 mm and five 1 mm steps this is 39.5, which the check after the
        // designer closes needs above 39.
        added_left = editor.RectMm("QRCode1").left();
        auto* name = Find<QLineEdit>(d, "PropertyName");
        QCOMPARE(name->text(), QString("QRCode1"));
        name->setFocus();
        name->selectAll();
        // The name is replaced by typing, and Return applies it to the object.
        QTest::keyClicks(name, "BarCode1");
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(editor.ObjectNames(), QStringList({"BarCode", "BarCode1"}));
        // The "* " prefix in the title marks unsaved changes.
        QVERIFY(d.windowTitle().startsWith("* "));
        // Ctrl+S saves to the template's path.
        QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
        title_after_save = d.windowTitle();
        QTest::keyClick(&d, Qt::Key_Escape);  // saved: closes without asking
    };
    // The designer is closed here if drive left it open.
    ui::AnswerNextModal([&](QDialog& d) {
        drive(d);
        if (d.isVisible()) {
            d.done(QDialog::Rejected);
        }
    });
    {
        ui::TFormBarcode label(nullptr, ui::TFormBarcode::Mode::Design, "7", "00001234", "", path);
        ui::ExecModal(label);  // design mode: the designer, then the window goes
    }
    QVERIFY2(!title_after_save.startsWith("*"), qPrintable(title_after_save));
    label_engine::LabelTemplate saved;
    // The saved file is loaded again on its own, away from the designer.
    QCOMPARE(saved.Load(path), label_engine::LabelTemplate::LoadResult::Loaded);
    QVERIFY(saved.Find(u"BarCode1") != nullptr);
    // The renamed object keeps its QR bar type.
    QCOMPARE(saved.Find(u"BarCode1")->Attr(u"BarType"), QString("bcCodeQR"));
    QVERIFY(added_left > 39);
    // The part before this needs no printer; only printing skips without CUPS.
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    const QSet<QString> before = testing_support::CupsScheduler::Pdfs();
    {
        ui::TFormBarcode label(nullptr, ui::TFormBarcode::Mode::Preview, "7", "00001234", "Label",
                               path);
        QString error;
        // PrintNow prints with no dialog and reports failure in error.
        QVERIFY2(label.PrintNow(error), qPrintable(error));
    }
    const QStringList pdfs = cups_->WaitForPdfs(before, 1);
    QCOMPARE(pdfs.size(), 1);
    testing_support::PdfFacts facts;
    QVERIFY(testing_support::ReadPdf(pdfs.first(), facts));
    QStringList codes;
    for (const auto& c : testing_support::ReadBarcodes(facts.first_page)) {
        codes << QString::fromStdString(c.format + " " + c.text);
    }
    codes.sort();
    // The Code 39 and the QR code both carry the serial 00001234.
    QCOMPARE(codes, QStringList({"Code39 00001234", "QRCode 00001234"}));
}

void LabelTest::LabelTabCreatesChecksRenamesDeletesAndCopies() {
    testing_support::TempDir dir;
    testing_support::TempDir outside;
    config::DataFolder = dir.Path() + "/";
    config::OpenSettings("Kalvet.ini");
    // One template already exists before the dialog opens.
    WriteTemplate(dir.File("Этикетка 3.fr3"));
    const QString folder = QString::fromStdString(config::DataFolder);
    // Passed by reference to the settings dialog.
    bool debug = false;
    {
        ui::TFormSetup setup(nullptr, *config::SettingsIni, debug);
        auto* tabs = Find<QTabWidget>(setup, "PageControl1");
        // Index 4 is the tab with the label list.
        tabs->setCurrentIndex(4);
        setup.show();
        auto* list = Find<QListWidget>(setup, "CheckListBoxReports");
        auto* printers = Find<QListWidget>(setup, "ListBoxPrinters");
        auto names = [list] {
            QStringList n;
            for (int i = 0; i < list->count(); ++i) {
                n << list->item(i)->text();
            }
            return n;
        };
        QCOMPARE(names(), QStringList({"Этикетка 3"}));
        // Nothing is selected yet, so there is nothing to delete.
        QVERIFY(!Find<QPushButton>(setup, "ButtonDelete")->isEnabled());

        // "Создать" twice: two new templates, numbered from the first free number.
        for (int i = 0; i < 2; ++i) {
            // Each click opens a dialog that is rejected at once; the file is created all the
            // same.
            ui::AnswerNextModal([](QDialog& d) { d.reject(); });
            Find<QPushButton>(setup, "ButtonNew")->click();
        }
        // Numbers 1 and 2 are free below the existing 3; the list is sorted by name.
        QCOMPARE(names(), QStringList({"Этикетка 1", "Этикетка 2", "Этикетка 3"}));

        // Checking with no printer selected: an entry without a printer.
        list->setCurrentRow(1);
        QVERIFY(Find<QPushButton>(setup, "ButtonEdit")->isEnabled());
        // Checking the item adds its entry to the global list.
        list->item(1)->setCheckState(Qt::Checked);
        const std::string second = S(folder + "Этикетка 2.fr3");
        QVERIFY(labels::LabelReportList.Find(second) != nullptr);
        QCOMPARE(labels::LabelReportList.Find(second)->Printer, std::string());
        // Only when the printer list has rows; otherwise printer choice is not checked.
        if (printers->count() > 0) {
            // A printer clicked: the "Printer" setting and the checked entry's printer.
            printers->setCurrentRow(0);
            // The signal is emitted by hand, as a click on the printer row would emit it.
            emit printers->itemClicked(printers->item(0));
            QCOMPARE(labels::LabelReportList.Find(second)->Printer, S(printers->item(0)->text()));
            QCOMPARE(config::SettingsIni->ReadString("SETUP", "Printer", ""),
                     S(printers->item(0)->text()));
            list->setCurrentRow(0);
            // Returning to the checked row selects its printer row again.
            list->setCurrentRow(1);  // clicked again: its printer is selected
            QCOMPARE(printers->currentRow(), 0);
        }
        Picture(setup, "settings-labels.png");

        // Rename through the pop-up menu: the file and the list entry follow.
        auto* menu = Find<QMenu>(setup, "PopupMenuReports");
        ui::AnswerNextModal([](QDialog& d) {
            // The spaces around the new name are trimmed, giving "Корпус.fr3".
            qobject_cast<ui::TFormInpText*>(&d)->Entry()->setText("  Корпус  ");
            d.accept();
        });
        // Acts on the current row, "Этикетка 2"; the file and the checked entry move to the new
        // name.
        menu->findChild<QAction*>("pmRename")->trigger();
        QCOMPARE(names(), QStringList({"Корпус", "Этикетка 1", "Этикетка 3"}));
        QVERIFY(labels::LabelReportList.Find(S(folder + "Корпус.fr3")) != nullptr);
        QVERIFY(labels::LabelReportList.Find(second) == nullptr);
        // After the rename the list sorts again and "Корпус" leads, still checked.
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);

        // Export and import through the file dialogs.
        list->setCurrentRow(0);
        // The answer has no extension; the export adds ".fr3".
        ui::AnswerNextFileDialog(QString::fromStdString(outside.File("copy")));
        menu->findChild<QAction*>("pmExport")->trigger();
        QCOMPARE(ReadBytes(outside.File("copy.fr3")), ReadBytes(dir.File("Корпус.fr3")));
        // Import copies the file into the data folder under its own name.
        WriteTemplate(outside.File("Привезённая.fr3"), true);
        ui::AnswerNextFileDialog(QString::fromStdString(outside.File("Привезённая.fr3")));
        menu->findChild<QAction*>("pmImport")->trigger();
        QCOMPARE(names(), QStringList({"Корпус", "Привезённая", "Этикетка 1", "Этикетка 3"}));
        QCOMPARE(ReadBytes(dir.File("Привезённая.fr3")),
                 ReadBytes(outside.File("Привезённая.fr3")));

        // "Изменить": the designer (closed at once), then the window closes by itself.
        list->setCurrentRow(2);
        ui::AnswerNextModal([](QDialog& d) { d.accept(); });
        Find<QPushButton>(setup, "ButtonEdit")->click();

        // "Удалить": asked first; "no" keeps the file, "yes" removes it.
        QString question;
        // The question's title is recorded; rejecting it keeps the file.
        ui::AnswerNextModal([&question](QDialog& d) {
            question = qobject_cast<ui::TFormOkDialog*>(&d)->windowTitle();
            d.reject();
        });
        Find<QPushButton>(setup, "ButtonDelete")->click();
        QCOMPARE(question, QString("Внимание"));
        QVERIFY(std::filesystem::exists(dir.File("Этикетка 1.fr3")));
        ui::AnswerNextModal([](QDialog& d) { d.accept(); });
        Find<QPushButton>(setup, "ButtonDelete")->click();
        QVERIFY(!std::filesystem::exists(dir.File("Этикетка 1.fr3")));
        QCOMPARE(names(), QStringList({"Корпус", "Привезённая", "Этикетка 3"}));

        // Unchecking removes the entry.
        list->item(0)->setCheckState(Qt::Unchecked);
        // "Корпус" was the only checked entry.
        QCOMPARE(labels::LabelReportList.Count(), 0);

        // A deleted template's entry stays until the next start, but is not shown.
        list->item(0)->setCheckState(Qt::Checked);
        list->setCurrentRow(0);
        ui::AnswerNextModal([](QDialog& d) { d.accept(); });
        Find<QPushButton>(setup, "ButtonDelete")->click();
        QCOMPARE(names(), QStringList({"Привезённая", "Этикетка 3"}));
        // The entry stays in the list although the file is gone.
        QVERIFY(labels::LabelReportList.Find(S(folder + "Корпус.fr3")) != nullptr);
        // Removed by hand so the following check sees an empty list.
        labels::LabelReportList.Remove(S(folder + "Корпус.fr3"));
        QCOMPARE(labels::LabelReportList.Count(), 0);
        setup.accept();
    }
    config::CloseSettings();
}

void LabelTest::LabelTabRefusesNamesAndFilesThatLeaveTheFolder() {
    testing_support::TempDir dir;
    testing_support::TempDir outside;
    config::DataFolder = dir.Path() + "/";
    config::OpenSettings("Kalvet.ini");
    WriteTemplate(dir.File("a.fr3"));
    // A name the dialog itself would refuse, present as a file.
    WriteTemplate(dir.File("Ω.fr3"));  // put there by hand
    WriteTemplate(outside.File("victim.fr3"));
    const std::string victim = ReadBytes(outside.File("victim.fr3"));
    // A link inside the data folder pointing at the file outside it.
    QCOMPARE(::symlink(outside.File("victim.fr3").c_str(), dir.File("b.fr3").c_str()), 0);
    // A Reports.ini entry naming a template elsewhere.
    labels::LabelReportList.Set(outside.File("victim.fr3"), "");
    const QString folder = QString::fromStdString(config::DataFolder);
    bool debug = false;
    QStringList shown;
    auto message = [&shown](QDialog& d) {
        shown << qobject_cast<ui::TFormMessage*>(&d)->Panel()->text();
        d.accept();
    };
    {
        ui::TFormSetup setup(nullptr, *config::SettingsIni, debug);
        Find<QTabWidget>(setup, "PageControl1")->setCurrentIndex(4);
        setup.show();
        auto* list = Find<QListWidget>(setup, "CheckListBoxReports");
        auto* menu = Find<QMenu>(setup, "PopupMenuReports");
        // Three rows: a, Ω and the outside entry; b, the link, is not among them.
        QCOMPARE(list->count(), 3);  // the link is not listed
        QCOMPARE(list->item(0)->text(), QString("a"));
        QCOMPARE(list->item(1)->text(), QString("Ω"));
        // The entry elsewhere is shown with its path, checked, and can only be unchecked.
        QCOMPARE(list->item(2)->text(),
                 QString::fromStdString(outside.File("victim.fr3")) + " (вне папки данных)");
        QCOMPARE(list->item(2)->checkState(), Qt::Checked);
        Picture(setup, "settings-labels-outside.png");
        list->setCurrentRow(2);
        // The outside entry cannot be deleted from here.
        QVERIFY(!Find<QPushButton>(setup, "ButtonDelete")->isEnabled());
        menu->findChild<QAction*>("pmRename")->trigger();  // nothing selected to rename: no dialog
        list->item(2)->setCheckState(Qt::Unchecked);
        // Unchecking was allowed and removed the only entry.
        QCOMPARE(labels::LabelReportList.Count(), 0);

        // Names that would leave the folder or be lost in Reports.ini.
        const struct {
            QString name;
            QString says;
        } refused[] = {
            {"../" + QFileInfo(QString::fromStdString(outside.Path())).fileName() + "/victim",
             "«/»"},
            {"..", "«..»"},
            {"a\tb", "управляющие"},
            {"Ωmega", "«Ω»"},
        };
        // Each attempt selects "a", answers the rename dialog with the name, and captures the
        // message that follows.
        for (const auto& r : refused) {
            list->setCurrentRow(0);
            ui::AnswerNextModal([&r](QDialog& d) {
                qobject_cast<ui::TFormInpText*>(&d)->Entry()->setText(r.name);
                d.accept();
            });
            ui::AnswerNextModal(message);
            menu->findChild<QAction*>("pmRename")->trigger();
            QVERIFY2(!shown.isEmpty() && shown.last().contains(r.says),
                     qPrintable(shown.join('|')));
        }
        // No attempt reached the file outside, and "a" was not moved.
        QCOMPARE(ReadBytes(outside.File("victim.fr3")), victim);
        QVERIFY(std::filesystem::exists(dir.File("a.fr3")));

        // Renaming onto the link: refused with its path, the file behind it kept.
        list->setCurrentRow(0);
        // "b" collides with the link, so the rename is refused and the message gives that path.
        ui::AnswerNextModal([](QDialog& d) {
            qobject_cast<ui::TFormInpText*>(&d)->Entry()->setText("b");
            d.accept();
        });
        ui::AnswerNextModal(message);
        menu->findChild<QAction*>("pmRename")->trigger();
        QVERIFY2(shown.last().contains(folder + "b.fr3"), qPrintable(shown.last()));

        // Ticking the hand-made "Ω": Reports.ini could not keep it, so refused.
        ui::AnswerNextModal(message);
        // The message comes from the check itself; the check is then undone.
        list->item(1)->setCheckState(Qt::Checked);
        QVERIFY2(shown.last().contains("«Ω»"), qPrintable(shown.last()));
        QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(labels::LabelReportList.Count(), 0);

        // Import onto the link, and from a FIFO: refused at once, nothing written.
        WriteTemplate(outside.File("b.fr3"), true);
        ui::AnswerNextFileDialog(QString::fromStdString(outside.File("b.fr3")));
        ui::AnswerNextModal(message);
        menu->findChild<QAction*>("pmImport")->trigger();
        QVERIFY2(shown.last().contains(folder + "b.fr3"), qPrintable(shown.last()));
        const std::string fifo = outside.File("pipe.fr3");
        // A FIFO as the import source is refused, and no file of that name appears in the data
        // folder.
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        ui::AnswerNextFileDialog(QString::fromStdString(fifo));
        ui::AnswerNextModal(message);
        menu->findChild<QAction*>("pmImport")->trigger();
        QVERIFY2(shown.last().contains(QString::fromStdString(fifo)), qPrintable(shown.last()));
        QVERIFY(!std::filesystem::exists(dir.File("pipe.fr3")));
        QCOMPARE(ReadBytes(outside.File("victim.fr3")), victim);

        // "Создать" with a FIFO under the first free name: passed over, not opened.
        QCOMPARE(::mkfifo(dir.File("Этикетка 1.fr3").c_str(), 0600), 0);
        ui::AnswerNextModal([](QDialog& d) { d.reject(); });
        Find<QPushButton>(setup, "ButtonNew")->click();
        QVERIFY(std::filesystem::is_regular_file(dir.File("Этикетка 2.fr3")));
        setup.accept();
    }
    config::CloseSettings();
}

void LabelTest::ListIsLoadedAtStartAndSavedAtClose() {
    testing_support::TempDir dir;
    for (const char* name : {"a", "b", "c"}) {
        WriteTemplate(dir.File(std::string(name) + ".fr3"));
    }
    // REP1 names a template deleted meanwhile; REP3 stands after a gap.
    WriteBytes(dir.File("Reports.ini"),
               "[REP0]\r\nFN=" + dir.File("a.fr3") + "\r\nPRN=Label\r\n[REP1]\r\nFN=" +
                   dir.File("gone.fr3") + "\r\nPRN=\r\n[REP2]\r\nFN=" + dir.File("b.fr3") +
                   "\r\nPRN=\r\n[REP4]\r\nFN=" + dir.File("c.fr3") + "\r\nPRN=\r\n");
    // The window's own settings file in the same folder.
    WriteBytes(dir.File("Kalvet.ini"), "[SETUP]\r\nComDevice=/dev/kalvet-none\r\nServer=\r\n");
    // The window's data folder is taken from this variable, so it is unset again after the block.
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    {
        ui::TFormTuQor w;
        // Two entries, a and b: the missing "gone" is dropped, and c after the gap at REP3 is not
        // read.
        QCOMPARE(labels::LabelReportList.Count(), 2);
        // Closing the window writes the list back.
        w.close();
    }
    qunsetenv("KALVET_DATA_DIR");
    // The saved file is renumbered from REP0 with only a and b; c, never loaded, is not written.
    QCOMPARE(ReadBytes(dir.File("Reports.ini")),
             "[REP0]\r\nFN=" + dir.File("a.fr3") +
                 "\r\nPRN=Label\r\n[REP1]\r\nFN=" + dir.File("b.fr3") + "\r\nPRN=\r\n");
}

// QTEST_MAIN builds the application and runs the slots of LabelTest.
QTEST_MAIN(LabelTest)
#include "label_test.moc"

// Copies per template: set on the label tab of the settings dialog, printed
// by "Печать этикеток" on a cups-pdf queue of a CUPS scheduler the test starts
// (each page read back), kept in Reports.ini; an unusable value at start is
// said in the debug list.
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "config/settings.h"
#include "config/temp_dir.h"
#include "label_engine/label_template.h"
#include "labels/label_report_list.h"
#include "support/barcode_reader.h"
#include "support/cups_scheduler.h"
#include "support/event_wait.h"
#include "support/find_control.h"
#include "support/in_process_station.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/frame/form_tu_qor.h"
#include "ui/settings/form_setup.h"

// The two tests share one CUPS scheduler, started once for the whole run; the printing test skips
// when no_cups_ holds a reason.
class LabelCopiesTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase() { cups_.reset(); }
    void CopiesSetOnTheTabArePrintedAndKept();
    void UnusableCopiesAreSaidInTheDebugList();
    // Runs after each test: no queued modal answer may be left unused, and the global
    // LabelReportList is emptied so the next test starts with no templates.
    void cleanup() {
        QCOMPARE(ui::PendingAnswers(), 0);
        labels::LabelReportList.Clear();
    }

  private:
    std::unique_ptr<testing_support::CupsScheduler> cups_;
    // Empty while the scheduler and its "Label" queue work; otherwise holds the reason, which
    // becomes the skip message.
    QString no_cups_;
};

namespace {

using testing_support::Find;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// Every wait in these tests goes through here with the same limit of 20000 passed to WaitUntil.
bool Until(const std::function<bool()>& pred) {
    return testing_support::WaitUntil(pred, 20000);
}

// The station counts as idle only when the start button is enabled again and the worker reports
// connected; either one alone can be seen mid-test.
bool Idle(ui::TFormTuQor& window) {
    return Find<QPushButton>(window, "ButtonStartTest")->isEnabled() &&
           window.Worker()->state.load() == engine::kStateConnected;
}

// Every page of a PDF as a picture (400 dpi, grey).
QList<QImage> Pages(const QString& pdf) {
    // The directory and its PNG files are removed when out goes out of scope, after the images
    // have been loaded.
    QTemporaryDir out;
    QProcess raster;
    raster.start("pdftoppm", {"-r", "400", "-gray", "-png", pdf, out.path() + "/page"});
    // If pdftoppm is missing or fails, no PNGs appear and the list is empty, so the page-count
    // check fails instead of hanging.
    raster.waitForFinished(60000);
    QList<QImage> pages;
    for (const QString& png : QDir(out.path()).entryList({"*.png"}, QDir::Files, QDir::Name)) {
        pages << QImage(out.path() + "/" + png);
    }
    return pages;
}

}  // namespace

// Start and AddPdfQueue write their error text into no_cups_; because of short-circuiting,
// AddPdfQueue runs only if Start succeeded.
void LabelCopiesTest::initTestCase() {
    cups_ = std::make_unique<testing_support::CupsScheduler>();
    if (!cups_->Start(no_cups_) || !cups_->AddPdfQueue("Label", no_cups_)) {
        no_cups_ = "no CUPS scheduler here: " + no_cups_;
    }
}

void LabelCopiesTest::CopiesSetOnTheTabArePrintedAndKept() {
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    // Printer=Label sends labels to the cups-pdf queue, and the server's one answer hands out
    // serial 1234.
    testing_support::InProcessStation station("Printer=Label\r\n");
    station.Server().answers = {{true, "1234", ""}};
    ui::TFormTuQor& w = station.Window();
    w.show();
    QVERIFY(Until([&] { return Idle(w); }));
    Find<QPushButton>(w, "ButtonStartTest")->click();
    // Waits for the test run to finish with serial 1234 stored, so the label has a serial number
    // to print.
    QVERIFY(Until([&] { return w.Worker()->sn.load() == 1234 && Idle(w); }));
    const std::string folder = station.Dir().Path() + "/";
    // Two identical templates give the list two entries: a.fr3 in row 0 and b.fr3 in row 1.
    WriteBytes(folder + "a.fr3", label_engine::LabelTemplate::BuiltIn().Bytes().toStdString());
    WriteBytes(folder + "b.fr3", label_engine::LabelTemplate::BuiltIn().Bytes().toStdString());

    {
        bool debug = false;
        ui::TFormSetup setup(&w, *config::SettingsIni, debug);
        Find<QTabWidget>(setup, "PageControl1")->setCurrentIndex(4);
        setup.show();
        auto* list = Find<QListWidget>(setup, "CheckListBoxReports");
        auto* copies = Find<QSpinBox>(setup, "SpinEditCopies");
        QCOMPARE(list->count(), 2);
        QCOMPARE(copies->minimum(), 1);
        QCOMPARE(copies->maximum(), 99);
        // An unchecked template has no copies to set.
        list->setCurrentRow(0);
        QVERIFY(!copies->isEnabled());
        list->item(0)->setCheckState(Qt::Checked);
        QVERIFY(copies->isEnabled());
        QCOMPARE(copies->value(), 1);
        copies->setValue(2);
        QCOMPARE(labels::LabelReportList.Find(folder + "a.fr3")->Copies, 2);
        // Another template shows its own; coming back shows the 2 again.
        list->setCurrentRow(1);
        QCOMPARE(copies->value(), 1);
        list->item(1)->setCheckState(Qt::Checked);
        copies->setValue(3);
        // Unchecking drops b.fr3 from LabelReportList together with its 3 copies, so the count
        // falls back to 1.
        list->item(1)->setCheckState(Qt::Unchecked);  // gone from the list, copies and all
        QVERIFY(!copies->isEnabled());
        QCOMPARE(copies->value(), 1);
        QCOMPARE(labels::LabelReportList.Count(), 1);
        list->setCurrentRow(0);
        QCOMPARE(copies->value(), 2);
        setup.close();
    }

    // Counts queued jobs before printing so the check after printing can demand exactly one new
    // job and not two jobs of one copy each.
    const int jobs_before = [&] {
        QString out;
        cups_->Run("lpstat", {"-W", "all", "-o"}, out);
        return int(out.split('\n', Qt::SkipEmptyParts).size());
    }();
    const QSet<QString> before = testing_support::CupsScheduler::Pdfs();
    Find<QPushButton>(w, "ButtonPrint")->click();
    // Waits for one PDF that was not in the before set.
    const QStringList pdfs = cups_->WaitForPdfs(before, 1);
    // One job asking for two copies: two labels, each with the serial number.
    QCOMPARE(pdfs.size(), 1);
    const QList<QImage> pages = Pages(pdfs.first());
    QCOMPARE(pages.size(), 2);
    for (const QImage& page : pages) {
        QCOMPARE(testing_support::ReadBarcode(page).text, std::string("00001234"));
    }
    QString out;
    cups_->Run("lpstat", {"-W", "all", "-o"}, out);
    QCOMPARE(int(out.split('\n', Qt::SkipEmptyParts).size()), jobs_before + 1);

    // Closing the window writes Reports.ini: only a.fr3, the checked template, with Copies=2 and
    // no printer name.
    w.close();
    QCOMPARE(ReadBytes(folder + "Reports.ini"),
             "[REP0]\r\nFN=" + folder + "a.fr3\r\nPRN=\r\nCopies=2\r\n");
}

void LabelCopiesTest::UnusableCopiesAreSaidInTheDebugList() {
    // This test needs no CUPS, so it never skips.
    testing_support::TempDir dir;
    WriteBytes(dir.File("a.fr3"), label_engine::LabelTemplate::BuiltIn().Bytes().toStdString());
    // Copies=100 is one above the spin box maximum of 99, so loading must fall back to 1 and log
    // the raw entry.
    WriteBytes(dir.File("Reports.ini"),
               "[REP0]\r\nFN=" + dir.File("a.fr3") + "\r\nPRN=\r\nCopies=100\r\n");
    WriteBytes(dir.File("Kalvet.ini"),
               "[SETUP]\r\nComDevice=/dev/kalvet-none\r\nServer=\r\nPanelDebug=1\r\n");
    // The window reads its files from this directory; the variable is unset afterwards so no later
    // test inherits it.
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    {
        ui::TFormTuQor w;
        QCOMPARE(labels::LabelReportList.Count(), 1);
        QCOMPARE(labels::LabelReportList.At(0)->Copies, 1);
        QStringList lines;
        auto* debug = Find<QListWidget>(w, "ListBoxDebug");
        for (int i = 0; i < debug->count(); ++i) {
            lines << debug->item(i)->text();
        }
        QVERIFY2(lines.join('\n').contains("[REP0] Copies=100"), qPrintable(lines.join('\n')));
        w.close();
    }
    qunsetenv("KALVET_DATA_DIR");
}

QTEST_MAIN(LabelCopiesTest)
#include "label_copies_test.moc"

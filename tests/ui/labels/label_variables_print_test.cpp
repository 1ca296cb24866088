// The values of a passed test on its label: a template with the serial
// number's format (SNFORMAT) and the run's variables, printed after the test
// to a cups-pdf queue of a CUPS scheduler the test starts; the PDF's text and
// barcode are read back.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "label_engine/label_template.h"
#include "labels/label_report_list.h"
#include "support/barcode_reader.h"
#include "support/cups_scheduler.h"
#include "support/event_wait.h"
#include "support/find_control.h"
#include "support/in_process_station.h"
#include "ui/frame/form_tu_qor.h"
#include "ui/labels/form_barcode.h"
#include "ui/labels/label_canvas.h"
#include "ui/labels/label_designer.h"

class LabelVariablesPrintTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase() { cups_.reset(); }
    void PassedTestPrintsItsValuesAndTheFormattedSerial();
    void RendererFillsTheRunsVariables();
    void DesignerMenuListsTheNewVariables();

  private:
    std::unique_ptr<testing_support::CupsScheduler> cups_;
    QString no_cups_;
};

namespace {

using testing_support::Find;
using testing_support::WriteBytes;

bool Until(const std::function<bool()>& pred) {
    return testing_support::WaitUntil(pred, 20000);
}

// The built-in design on a wider paper, the serial number's format in the
// variable list, and a text line of the run's values.
void WriteTemplate(const std::string& path, const char* format) {
    QByteArray bytes = label_engine::LabelTemplate::BuiltIn().Bytes();
    bytes.replace("PaperWidth=\"50\"", "PaperWidth=\"100\"");
    bytes.replace("PaperHeight=\"20\"", "PaperHeight=\"30\"");
    bytes.replace("</Variables>",
                  QByteArray("<item Name=\"SNFORMAT\" Value=\"") + format + "\"/>\n</Variables>");
    bytes.replace("</TfrxReportPage>",
                  "<TfrxMemoView Name=\"Memo1\" Left=\"4\" Top=\"68\" Width=\"360\" Height=\"30\" "
                  "Font.Name=\"Arial\" Font.Height=\"-13\" "
                  "Text=\"[SN] U=[U220] I=[I_LOAD] FW=[FW] HW=[HW] ST=[STAND]\"/>\n"
                  "</TfrxReportPage>");
    WriteBytes(path, bytes.toStdString());
}

QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    if (!p.waitForFinished(30000)) {
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The documents as the program sent them, which the scheduler's spool keeps
// (the PDF that cups-pdf writes is redrawn and has lost its text).
QStringList Spooled(testing_support::CupsScheduler& cups) {
    QStringList files;
    const QString spool = QFileInfo(cups.Socket()).path() + "/spool";
    for (const QFileInfo& f : QDir(spool).entryInfoList({"d*"}, QDir::Files, QDir::Name)) {
        files << f.filePath();
    }
    return files;
}

// The text of the one document spooled since before.
QString NewText(testing_support::CupsScheduler& cups, const QStringList& before) {
    QStringList added;
    for (const QString& f : Spooled(cups)) {
        if (!before.contains(f)) {
            added << f;
        }
    }
    return added.size() == 1 ? PdfText(added[0]) : "documents: " + added.join(", ");
}

}  // namespace

void LabelVariablesPrintTest::initTestCase() {
    cups_ = std::make_unique<testing_support::CupsScheduler>();
    if (!cups_->Start(no_cups_) || !cups_->AddPdfQueue("Label", no_cups_)) {
        no_cups_ = "no CUPS scheduler here: " + no_cups_;
    }
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        no_cups_ = "pdftotext (poppler-utils) is not installed";
    }
}

void LabelVariablesPrintTest::PassedTestPrintsItsValuesAndTheFormattedSerial() {
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    testing_support::InProcessStation station("AutoPrint=1\r\n");
    station.Server().answers = {{true, "1234", ""}};
    ui::TFormTuQor& w = station.Window();
    const std::string path = station.Dir().File("Этикетка 1.fr3");
    WriteTemplate(path, "'BUS-{8}'");
    labels::LabelReportList.Set(path, "Label");
    w.show();
    const auto idle = [&] {
        return Find<QPushButton>(w, "ButtonStartTest")->isEnabled() &&
               w.Worker()->state.load() == engine::kStateConnected;
    };
    QVERIFY(Until(idle));
    // The digits under the bars, then the text line.
    const QString expected = "BUS-00001234 BUS-00001234 U=228 I=95 FW=3.10 HW=6 ST=7";

    // After the test, inside its verdict; then again from "Печать этикеток".
    for (const bool button : {false, true}) {
        const QSet<QString> before = testing_support::CupsScheduler::Pdfs();
        const QStringList spooled = Spooled(*cups_);
        if (button) {
            Find<QPushButton>(w, "ButtonPrint")->click();
        } else {
            Find<QPushButton>(w, "ButtonStartTest")->click();
            QVERIFY(Until([&] {
                return Find<QLabel>(w, "PanelResult")->text() ==
                       "Устройство БУС №1234 исправно ...";
            }));
        }
        const QStringList pdfs = cups_->WaitForPdfs(before, 1);
        QCOMPARE(pdfs.size(), 1);
        QCOMPARE(NewText(*cups_, spooled), expected);
        testing_support::PdfFacts facts;
        QVERIFY(testing_support::ReadPdf(pdfs[0], facts));
        std::vector<std::string> codes;
        for (const auto& c : testing_support::ReadBarcodes(facts.first_page)) {
            codes.push_back(c.text);
        }
        QCOMPARE(codes, std::vector<std::string>{"BUS-00001234"});
        QVERIFY(Until(idle));
    }

    // A format that is not one: nothing printed, the banner says why.
    WriteTemplate(path, "BUS-%08d");
    const QSet<QString> before = testing_support::CupsScheduler::Pdfs();
    const QStringList spooled = Spooled(*cups_);
    Find<QPushButton>(w, "ButtonStartTest")->click();
    QVERIFY(
        Until([&] { return Find<QLabel>(w, "PanelResult")->text().contains("не напечатана"); }));
    const QString banner = Find<QLabel>(w, "PanelResult")->text();
    QVERIFY2(banner.startsWith("Устройство БУС №1234 исправно ...\nЭтикетка не напечатана: "
                               "Этикетка 1: неверный формат серийного номера SNFORMAT "
                               "«BUS-%08d»: нет места номера {N}"),
             qPrintable(banner));
    QCOMPARE(Spooled(*cups_), spooled);
    QTest::qWait(500);
    QCOMPARE(testing_support::CupsScheduler::Pdfs(), before);
}

// The label window alone (as from the settings): without a run its
// variables stay empty, with one they are filled; the format applies to both.
void LabelVariablesPrintTest::RendererFillsTheRunsVariables() {
    if (!no_cups_.isEmpty()) {
        QSKIP(qPrintable(no_cups_));
    }
    testing_support::InProcessStation station;
    const QString path = QString::fromStdString(station.Dir().File("a.fr3"));
    WriteTemplate(path.toStdString(), "K{6}/1");
    labels::LabelRun run;
    run.present = true;
    run.firmware = "3.1";
    run.measured = tab_logic::StepValues(3, "Ток: 20 мА, 97 мА");
    const struct {
        bool with_run;
        const char* text;
    } cases[] = {
        {false, "K001234/1 K001234/1 U= I= FW= HW= ST="},
        {true, "K001234/1 K001234/1 U= I=97 FW=3.1 HW= ST=5"},
    };
    for (const auto& c : cases) {
        ui::TFormBarcode label(nullptr, ui::TFormBarcode::Mode::Preview, "7", "00001234", "Label",
                               path);
        if (c.with_run) {
            label.SetRun(run, "5");
        }
        const QSet<QString> before = testing_support::CupsScheduler::Pdfs();
        const QStringList spooled = Spooled(*cups_);
        QString error;
        QVERIFY2(label.PrintNow(error), qPrintable(error));
        const QStringList pdfs = cups_->WaitForPdfs(before, 1);
        QCOMPARE(pdfs.size(), 1);
        QCOMPARE(NewText(*cups_, spooled), QString(c.text));
    }
}

// The designer's "[…]" menu: the template's own variables, then every value
// the station fills, each with its meaning; picking one writes it.
void LabelVariablesPrintTest::DesignerMenuListsTheNewVariables() {
    testing_support::InProcessStation station;
    const QString path = QString::fromStdString(station.Dir().File("a.fr3"));
    WriteTemplate(path.toStdString(), "BUS-{8}");
    ui::LabelDesigner d(nullptr, path, "BUS-00001234", "7",
                        [](const QString&) { return QString(); });
    d.show();
    d.Canvas()->Select("Memo1");
    QMap<QString, QString> shown;
    for (QAction* a : Find<QToolButton>(d, "InsertVariable")->menu()->actions()) {
        if (!a->isSeparator()) {
            QVERIFY2(!shown.contains(a->data().toString()), qPrintable(a->text()));
            shown[a->data().toString()] = a->text();
        }
    }
    QCOMPARE(shown.value("SERNUM"), QString("SERNUM — серийный номер"));
    QCOMPARE(shown.value("U220"), QString("U220 — напряжение сети, измеренное БУС, В"));
    QCOMPARE(shown.value("SN"), QString("SN — серийный номер в формате SNFORMAT шаблона"));
    for (const char* name : {"FW", "HW", "TESTDATE", "TESTTIME", "STAND", "HOST", "I_IDLE",
                             "I_LOAD", "U10_MOSO_255", "RSSI_TX", "SNR_TX", "GPS_LAT"}) {
        QVERIFY2(shown.value(name).startsWith(QString(name) + " — "), name);
    }
    auto* text = Find<QLineEdit>(d, "PropertyText");
    text->setText("");
    QAction* pick = nullptr;  // the menu is rebuilt by the pick: trigger after the loop
    for (QAction* a : Find<QToolButton>(d, "InsertVariable")->menu()->actions()) {
        if (a->data().toString() == "I_LOAD") {
            pick = a;
        }
    }
    QVERIFY(pick != nullptr);
    pick->trigger();
    QCOMPARE(text->text(), QString("[I_LOAD]"));
}

QTEST_MAIN(LabelVariablesPrintTest)
#include "label_variables_print_test.moc"

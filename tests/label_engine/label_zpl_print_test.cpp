#include <gtest/gtest.h>

#include <memory>

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "label_engine/label_printer.h"
#include "label_test_support.h"
#include "support/barcode_reader.h"
#include "support/cups_scheduler.h"
#include "support/raw_port_printer.h"
#include "support/zpl_graphic.h"

namespace {

using label_engine::LabelTemplate;
using testing_support::CupsScheduler;
using testing_support::RawPortPrinter;

const labels::LabelValues kValues{"00001234", "7", "1.9", {2026, 3, 5, 0, 0, 0, 0}};

// A barcode of a label: its name, where it stands in mm of the paper, and
// what ZXing reads from it.
struct Placed {
    const char* name;
    const char* element;
    const char* type;
    QRectF mm;  // of the page area (margins 1 mm)
    const char* format;
    const char* text;
};

// Four kinds on one 50 x 20 mm label: Code 39 across the top, Code 128 and
// EAN-13 below it, QR at the right.
const Placed kFourKinds[] = {
    {"BarCode", "TfrxBarCodeView", "bcCode39", {0, 0, 48, 5.5}, "Code39", "00001234"},
    {"BarCode1", "TfrxBarCodeView", "bcCode128", {0, 6, 35, 5.5}, "Code128", "00001234"},
    {"BarCode2", "TfrxBarCodeView", "bcCodeEAN13", {0, 12, 35, 6}, "EAN-13", "0000000012348"},
    {"BarCode3", "TfrxBarcode2DView", "bcCodeQR", {36, 6, 12, 12}, "QRCode", "00001234"},
};

LabelTemplate FourKinds() {
    const double u = label_engine::kUnitsPerMm;
    QString objects;
    for (const Placed& p : kFourKinds) {
        objects += QString(
                       "<%1 Name=\"%2\" Left=\"%3\" Top=\"%4\" Width=\"%5\" Height=\"%6\" "
                       "BarType=\"%7\" AutoSize=\"False\" ShowText=\"False\" Text=\"x\" "
                       "WideBarRatio=\"2\"/>")
                       .arg(p.element, p.name)
                       .arg(p.mm.x() * u)
                       .arg(p.mm.y() * u)
                       .arg(p.mm.width() * u)
                       .arg(p.mm.height() * u)
                       .arg(p.type);
    }
    LabelTemplate t;
    QString error;
    EXPECT_TRUE(
        t.ParseBytes(("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage "
                      "Name=\"Page1\" PaperWidth=\"50\" PaperHeight=\"20\" PaperSize=\"256\" "
                      "LeftMargin=\"1\" TopMargin=\"1\" RightMargin=\"1\" BottomMargin=\"1\">" +
                      objects + "</TfrxReportPage></TfrxReport>")
                         .toUtf8(),
                     error))
        << error.toStdString();
    return t;
}

// One scheduler for the program (libcups keeps the server it first used),
// one queue on CUPS's ZPL label-printer driver, and the printer's raw port.
class ZplPrintTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        cups_ = std::make_unique<CupsScheduler>();
        port_ = std::make_unique<RawPortPrinter>();
        if (!QFile::exists("/usr/share/cups/drv/sample.drv")) {
            why_ = "CUPS's sample drivers (cups-common) are not installed";
            ready_ = false;
        } else if (!port_->Start()) {
            why_ = "no loopback port to listen on";
            ready_ = false;
        } else if (!cups_->Start(why_) || !cups_->AddZplQueue("Zebra", port_->Port(), why_)) {
            ready_ = false;
        }
    }
    static void TearDownTestSuite() {
        cups_.reset();
        port_.reset();
    }
    void SetUp() override {
        if (!ready_) {
            GTEST_SKIP() << "no ZPL queue here: " << why_.toStdString();
        }
    }

    // Prints the label on the queue at dpi and gives the graphic the driver
    // sent to the printer, one pixel a dot.
    static QImage PrintAndReadBack(const LabelTemplate& label, int dpi) {
        EXPECT_TRUE(cups_->SetQueueOption("Zebra", QString("Resolution=%1dpi").arg(dpi)));
        EXPECT_EQ(label_engine::QueueDotsPerInch("Zebra"), dpi);
        const label_engine::LabelRenderer renderer(label, testing_support::Values(kValues));
        QPrinter printer(QPrinter::HighResolution);
        EXPECT_TRUE(label_engine::SetUpLabelPrinter(printer, label, "Zebra", "kalvet-zpl-test"));
        QString error;
        EXPECT_TRUE(label_engine::PrintLabel(printer, renderer, error)) << error.toStdString();
        const QByteArray zpl = port_->TakeJob();
        EXPECT_FALSE(zpl.isEmpty()) << cups_->Log().toStdString();
        EXPECT_EQ(LastJobMedia(), "Custom.50x20mm");
        std::vector<QImage> pages;
        EXPECT_TRUE(testing_support::DecodeZplGraphics(zpl, pages, error)) << error.toStdString();
        EXPECT_EQ(pages.size(), 1u);
        return pages.empty() ? QImage() : pages.front();
    }

    // The media the last job of the queue asked for, as the scheduler holds it.
    static QString LastJobMedia() {
        QString jobs;
        cups_->Run("lpstat", {"-W", "all", "-o", "Zebra"}, jobs);
        int last = 0;
        for (const QString& line : jobs.split('\n', Qt::SkipEmptyParts)) {
            last = std::max(last, line.section(' ', 0, 0).section('-', -1).toInt());
        }
        const QString uri = "ipp://" + QString(QUrl::toPercentEncoding(cups_->Socket())) +
                            "/jobs/" + QString::number(last);
        QString out;
        cups_->Run("ipptool", {"-tv", uri, "get-job-attributes.test"}, out);
        for (const QString& line : out.split('\n')) {
            if (line.trimmed().startsWith("media (keyword) = ")) {
                return line.section("= ", 1).trimmed();
            }
        }
        return "no media in: " + out.left(300);
    }

    static inline std::unique_ptr<CupsScheduler> cups_;
    static inline std::unique_ptr<RawPortPrinter> port_;
    static inline bool ready_ = true;
    static inline QString why_;
};

// The module of the bars along a row of the image within [from, to): the
// narrowest run, every run a whole multiple of it.
void ExpectWholeModules(const QImage& image, int row, int from, int to, int& module) {
    const std::vector<int> runs = testing_support::Runs(image, row, from, to, false);
    ASSERT_FALSE(runs.empty());
    module = *std::min_element(runs.begin(), runs.end());
    for (int r : runs) {
        EXPECT_EQ(r % module, 0) << r << " dots, module " << module;
    }
}

TEST_F(ZplPrintTest, FourKindsOfBarcodeScanFromThePrinterDataAt203And300Dpi) {
    LabelTemplate label = FourKinds();
    label.SetBarcodeTexts("00001234", "7");
    for (int dpi : {203, 300}) {
        SCOPED_TRACE(dpi);
        const QImage page = PrintAndReadBack(label, dpi);
        ASSERT_FALSE(page.isNull());
        // 50 x 20 mm of dots: the driver sends whole bytes across, and its
        // raster of the custom size is a few rows short of 20 mm.
        EXPECT_NEAR(page.width(), 50 / 25.4 * dpi, 8);
        EXPECT_NEAR(page.height(), 20 / 25.4 * dpi, 0.5 / 25.4 * dpi);
        const auto codes = testing_support::ReadBarcodes(page);
        const auto dot = [dpi](double mm) { return int(std::lround((mm + 1) / 25.4 * dpi)); };
        for (const Placed& p : kFourKinds) {
            SCOPED_TRACE(p.name);
            EXPECT_TRUE(std::any_of(codes.begin(), codes.end(), [&p](const auto& c) {
                return c.format == p.format && c.text == p.text;
            }));
            int module = 0;
            ExpectWholeModules(page, dot(p.mm.center().y()), dot(p.mm.left()), dot(p.mm.right()),
                               module);
            EXPECT_GE(module, 2);  // room enough for two dots a module at 203 dpi
        }
    }
}

TEST_F(ZplPrintTest, TheBuiltInLabelScansFromThePrinterDataAt203And300Dpi) {
    LabelTemplate label = LabelTemplate::BuiltIn();
    label.SetBarcodeTexts("00001234", "7");
    for (int dpi : {203, 300}) {
        SCOPED_TRACE(dpi);
        const QImage page = PrintAndReadBack(label, dpi);
        ASSERT_FALSE(page.isNull());
        const testing_support::DecodedBarcode code = testing_support::ReadBarcode(page);
        EXPECT_EQ(code.format, "Code39");
        EXPECT_EQ(code.text, "00001234");
        // Bars from the object's top (2 mm of paper) down: narrow and wide
        // elements of whole dots, wide twice narrow.
        const int row = int(6 / 25.4 * dpi);
        const std::vector<int> runs = testing_support::Runs(page, row, 0, page.width(), false);
        ASSERT_FALSE(runs.empty());
        const int narrow = *std::min_element(runs.begin(), runs.end());
        EXPECT_EQ(narrow, dpi == 203 ? 2 : 3);
        for (int r : runs) {
            EXPECT_TRUE(r == narrow || r == 2 * narrow) << r << " dots, narrow " << narrow;
        }
    }
}

TEST_F(ZplPrintTest, ABarcodeTooWideForItsObjectIsRefusedBeforeAnythingIsSent) {
    const double u = label_engine::kUnitsPerMm;
    LabelTemplate label;
    QString error;
    ASSERT_TRUE(label.ParseBytes(
        QString("<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"Page1\" "
                "PaperWidth=\"50\" PaperHeight=\"20\" LeftMargin=\"1\" TopMargin=\"1\" "
                "RightMargin=\"1\" BottomMargin=\"1\"><TfrxBarCodeView Name=\"BarCode\" Left=\"0\" "
                "Top=\"0\" Width=\"%1\" Height=\"%2\" BarType=\"bcCode39\" AutoSize=\"False\" "
                "Text=\"x\"/></TfrxReportPage></TfrxReport>")
            .arg(15 * u)
            .arg(10 * u)
            .toUtf8(),
        error));
    label.SetBarcodeTexts("00001234", "7");
    ASSERT_TRUE(cups_->SetQueueOption("Zebra", "Resolution=203dpi"));
    QString jobs_before;
    cups_->Run("lpstat", {"-W", "all", "-o", "Zebra"}, jobs_before);
    const label_engine::LabelRenderer renderer(label, testing_support::Values(kValues));
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(label_engine::SetUpLabelPrinter(printer, label, "Zebra", "kalvet-zpl-test"));
    EXPECT_FALSE(label_engine::PrintLabel(printer, renderer, error));
    // 149 dots at one dot a module: 18.6 mm.
    EXPECT_EQ(error, "Штрихкод не помещается на этикетке: объект «BarCode», нужна ширина 18,6 мм");
    QString jobs_after;
    cups_->Run("lpstat", {"-W", "all", "-o", "Zebra"}, jobs_after);
    EXPECT_EQ(jobs_after, jobs_before);
}

}  // namespace

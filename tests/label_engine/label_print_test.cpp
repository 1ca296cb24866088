/*
 * Checks that printing a label through the label_engine functions yields a one-page PDF of the
 * label's paper carrying its barcode, and that an unknown printer name falls back to the default
 * queue. One CupsScheduler is shared by the whole suite and set up with two PDF queues, "Label"
 * and "Other", with "Other" as the default. If any setup step fails, ready_ goes false and every
 * test skips with the reason left in why_.
 */
#include "label_engine/label_printer.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QPrinterInfo>

#include "label_test_support.h"
#include "support/barcode_reader.h"
#include "support/cups_scheduler.h"

namespace {

using label_engine::LabelTemplate;
using testing_support::CupsScheduler;

// One scheduler for the program: libcups keeps the server it first used.
class PrintTest : public ::testing::Test {
  protected:
    // Runs once before the suite's tests. The || chain stops at the first failing step, whose
    // reason is left in why_.
    static void SetUpTestSuite() {
        cups_ = new CupsScheduler;
        if (!cups_->Start(why_) || !cups_->AddPdfQueue("Label", why_) ||
            !cups_->AddPdfQueue("Other", why_) || !cups_->SetDefault("Other")) {
            // ready_ is only read in SetUp, so a scheduler that cannot start turns each test into
            // a skip rather than a failure.
            ready_ = false;
        }
    }
    static void TearDownTestSuite() {
        delete cups_;
        cups_ = nullptr;
    }
    void SetUp() override {
        if (!ready_) {
            GTEST_SKIP() << "no CUPS scheduler here: " << why_.toStdString();
        }
    }

    // Static inline members let the one scheduler outlive each fixture instance, as the class
    // comment requires.
    static inline CupsScheduler* cups_ = nullptr;
    static inline bool ready_ = true;
    static inline QString why_;
};

TEST_F(PrintTest, TheLabelComesOutAsOnePageOfItsPaperWithTheSerialNumber) {
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains("Label"));
    LabelTemplate label = LabelTemplate::BuiltIn();
    label.SetBarcodeTexts("00001234", "1");
    const label_engine::LabelRenderer renderer(label, {});
    // Records the PDFs already present so that WaitForPdfs returns only the file this print job
    // makes.
    const QSet<QString> before = CupsScheduler::Pdfs();
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(label_engine::SetUpLabelPrinter(printer, label, "Label", "kalvet-print-test"));
    EXPECT_EQ(printer.printerName(), "Label");
    ASSERT_TRUE(label_engine::PrintLabel(printer, renderer));
    // Waits for one PDF beyond those in before. On any other count, the scheduler's log is printed
    // for diagnosis.
    const QStringList pdfs = cups_->WaitForPdfs(before, 1);
    ASSERT_EQ(pdfs.size(), 1) << cups_->Log().toStdString();
    testing_support::PdfFacts pdf;
    ASSERT_TRUE(testing_support::ReadPdf(pdfs[0], pdf));
    EXPECT_EQ(pdf.pages, 1);
    // The built-in template's paper is 50 x 20 mm, with a 1 mm tolerance for the PDF's page size.
    EXPECT_NEAR(pdf.width_mm, 50, 1);
    EXPECT_NEAR(pdf.height_mm, 20, 1);
    const auto codes = testing_support::ReadBarcodes(pdf.first_page);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].format, "Code39");
    EXPECT_EQ(codes[0].text, "00001234");
}

TEST_F(PrintTest, AnUnknownPrinterNameFallsBackToTheDefaultPrinter) {
    const LabelTemplate label = LabelTemplate::BuiltIn();
    QPrinter printer(QPrinter::HighResolution);
    // "No such printer" is not a queue, so the printer takes the default, "Other", set in
    // SetUpTestSuite. The second call shows that a known name is kept.
    ASSERT_TRUE(label_engine::SetUpLabelPrinter(printer, label, "No such printer", "x"));
    EXPECT_EQ(printer.printerName(), "Other");
    QPrinter named(QPrinter::HighResolution);
    ASSERT_TRUE(label_engine::SetUpLabelPrinter(named, label, "Label", "x"));
    EXPECT_EQ(named.printerName(), "Label");
}

}  // namespace

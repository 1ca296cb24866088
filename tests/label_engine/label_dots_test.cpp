#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "label_engine/label_renderer.h"
#include "label_test_support.h"
#include "support/barcode_reader.h"

namespace {

using label_engine::LabelTemplate;
using testing_support::RenderLabelOnDots;
using testing_support::Runs;
using testing_support::Values;

const labels::LabelValues kValues{"00001234", "7", "1.9", {2026, 3, 5, 0, 0, 0, 0}};

// A 60 x 60 mm paper without margins holding one barcode object of the given
// size in mm at (2, 2) mm.
LabelTemplate Label(const QString& element, const QString& type, double width_mm, double height_mm,
                    int rotation, const QString& ratio) {
    const double u = 96 / 25.4;
    const QString xml =
        QString(
            "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"Page1\" "
            "PaperWidth=\"60\" PaperHeight=\"60\" LeftMargin=\"0\" TopMargin=\"0\" "
            "RightMargin=\"0\" BottomMargin=\"0\"><%1 Name=\"BarCode\" Left=\"%2\" Top=\"%2\" "
            "Width=\"%3\" Height=\"%4\" BarType=\"%5\" Rotation=\"%6\" AutoSize=\"False\" "
            "ShowText=\"False\" Text=\"x\" WideBarRatio=\"%7\"/></TfrxReportPage></TfrxReport>")
            .arg(element)
            .arg(2 * u)
            .arg(width_mm * u)
            .arg(height_mm * u)
            .arg(type)
            .arg(rotation)
            .arg(ratio);
    LabelTemplate t;
    QString error;
    EXPECT_TRUE(t.ParseBytes(xml.toUtf8(), error)) << error.toStdString();
    t.SetBarcodeTexts("00001234", "7");
    return t;
}

TEST(BarcodesOnDots, EveryModuleIsTheLargestWholeNumberOfDotsThatFits) {
    // modules: the symbol of "00001234" and its two quiet zones in narrow
    // modules at one dot a module (Code 39 at ratio 2: 129 + 20; at 3: 159 +
    // 20; Code 128: 79 + 20; EAN-13: 95 + 22); wide: dots of a wide element
    // per narrow dot (0: none).
    const struct {
        const char* type;
        double width_mm;
        int rotation;
        const char* ratio;
        int dpi;
        int modules;
        double wide;
        const char* format;
    } cases[] = {
        {"bcCode39", 40, 0, "2", 203, 149, 2, "Code39"},
        {"bcCode39", 40, 0, "2", 300, 149, 2, "Code39"},
        {"bcCode39", 50, 0, "3", 203, 179, 3, "Code39"},
        {"bcCode39", 50, 0, "2.5", 300, 0, 2.5, "Code39"},
        {"bcCode39", 40, 90, "2", 203, 149, 2, "Code39"},
        {"bcCode128", 30, 0, "2", 203, 99, 0, "Code128"},
        {"bcCode128", 30, 270, "2", 300, 99, 0, "Code128"},
        {"bcCodeEAN13", 30, 0, "2", 203, 117, 0, "EAN-13"},
        {"bcCodeEAN13", 30, 0, "2", 300, 117, 0, "EAN-13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.ratio + " at " + std::to_string(c.dpi) +
                     " turned " + std::to_string(c.rotation));
        const bool turned = c.rotation == 90 || c.rotation == 270;
        const LabelTemplate t = Label("TfrxBarCodeView", c.type, turned ? 15 : c.width_mm,
                                      turned ? c.width_mm : 15, c.rotation, c.ratio);
        const QImage image = RenderLabelOnDots(t, Values(kValues), c.dpi);
        const testing_support::DecodedBarcode code = testing_support::ReadBarcode(image);
        EXPECT_EQ(code.format, c.format);
        EXPECT_TRUE(QString::fromStdString(code.text).contains("00001234"));
        const int dots = int(c.width_mm / 25.4 * c.dpi + 1e-6);
        const int object = int(std::lround(2 / 25.4 * c.dpi));  // where the object starts
        const int middle = int(9.5 / 25.4 * c.dpi);
        const std::vector<int> runs = Runs(image, middle, object, object + dots + 2, turned);
        ASSERT_FALSE(runs.empty());
        const int n = *std::min_element(runs.begin(), runs.end());
        if (c.modules > 0) {
            EXPECT_EQ(n, dots / c.modules);  // the largest module that fits
        }
        for (int r : runs) {
            if (c.wide > 0) {
                EXPECT_TRUE(r == n || r == int(std::lround(c.wide * n))) << r << " of " << n;
            } else {
                EXPECT_EQ(r % n, 0) << r << " of " << n;
            }
        }
        // The quiet zones are white within the object on both sides.
        int first = object;
        while (first < object + dots &&
               qGray(turned ? image.pixel(middle, first) : image.pixel(first, middle)) >= 128) {
            ++first;
        }
        EXPECT_GE(first - object, 10 * n);
        int total = 0;
        for (int r : runs) {
            total += r;
        }
        EXPECT_GE(object + dots - (first + total), 7 * n);
    }
}

TEST(BarcodesOnDots, QrModulesAreWholeDotsWithTheirQuietZone) {
    for (int dpi : {203, 300}) {
        SCOPED_TRACE(dpi);
        const LabelTemplate t = Label("TfrxBarcode2DView", "bcCodeQR", 12, 12, 0, "2");
        const QImage image = RenderLabelOnDots(t, Values(kValues), dpi);
        const testing_support::DecodedBarcode code = testing_support::ReadBarcode(image);
        EXPECT_EQ(code.format, "QRCode");
        EXPECT_EQ(code.text, "00001234");
        const int side = int(12 / 25.4 * dpi + 1e-6);
        const int n = side / (21 + 8);
        const int object = int(std::lround(2 / 25.4 * dpi));
        // The finder pattern's top row: seven modules of black from the quiet zone on.
        const int top = object + (side - 29 * n) / 2 + 4 * n;
        const std::vector<int> runs = Runs(image, top, object, object + side, false);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front(), 7 * n);
        for (int r : runs) {
            EXPECT_EQ(r % n, 0) << r << " of " << n;
        }
    }
}

TEST(BarcodesOnDots, ABarcodeThatCannotFitItsObjectIsAnErrorNotAnUnreadableLabel) {
    // Code 128 of the serial takes 99 dots with its quiet zones at one dot a
    // module: 12.4 mm at 203 dpi, 8.4 mm at 300.
    const LabelTemplate t = Label("TfrxBarCodeView", "bcCode128", 10, 10, 0, "2");
    const label_engine::LabelRenderer renderer(t, Values(kValues));
    QString error;
    EXPECT_FALSE(renderer.BarcodesFit(203, error));
    EXPECT_EQ(error, "Штрихкод не помещается на этикетке: объект «BarCode», нужна ширина 12,4 мм");
    EXPECT_TRUE(renderer.BarcodesFit(300, error));
    // Nothing that would read is drawn in its place.
    EXPECT_EQ(testing_support::ReadBarcode(RenderLabelOnDots(t, Values(kValues), 203)).format, "");
}

TEST(BarcodesOnDots, TheBuiltInLabelScansAndLiesInsideItsPaper) {
    LabelTemplate t = LabelTemplate::BuiltIn();
    t.SetBarcodeTexts("00001234", "7");
    for (int dpi : {0, 203, 300}) {
        SCOPED_TRACE(dpi);
        const QImage image = dpi == 0 ? testing_support::RenderLabel(t, Values(kValues), 300)
                                      : RenderLabelOnDots(t, Values(kValues), dpi);
        const testing_support::DecodedBarcode code = testing_support::ReadBarcode(image);
        EXPECT_EQ(code.format, "Code39");
        EXPECT_EQ(code.text, "00001234");
        // Bars and digits: nothing within 1 mm of the paper's edges.
        const int margin = int((dpi == 0 ? 300 : dpi) / 25.4);
        QRect ink;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    ink |= QRect(x, y, 1, 1);
                }
            }
        }
        EXPECT_TRUE(image.rect().adjusted(margin, margin, -margin, -margin).contains(ink))
            << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        // The digits stand below the bars: a row of the lowest quarter of the
        // ink is broken into many short pieces, not whole bars.
        const int digits_row = ink.bottom() - ink.height() / 16;
        const std::vector<int> bars = Runs(image, ink.top() + 2, 0, image.width(), false);
        const std::vector<int> digits = Runs(image, digits_row, 0, image.width(), false);
        EXPECT_FALSE(digits.empty());
        EXPECT_NE(digits, bars);
    }
}

}  // namespace

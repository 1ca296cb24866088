#include "label_engine/label_renderer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>

#include "label_engine/zint_barcode.h"
#include "label_test_support.h"
#include "support/barcode_reader.h"

namespace {

using label_engine::LabelTemplate;
using testing_support::ReadBarcodes;
using testing_support::RenderLabel;
using testing_support::Values;

const labels::LabelValues kValues{"00001234", "7", "1.9", {2026, 3, 5, 0, 0, 0, 0}};

// A 50 x 50 mm page holding the given objects (XML elements).
LabelTemplate PageWith(const QString& objects) {
    const QString xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\" "
        "PaperWidth=\"50\" PaperHeight=\"50\" LeftMargin=\"1\" TopMargin=\"1\" RightMargin=\"1\" "
        "BottomMargin=\"1\">" +
        objects + "</TfrxReportPage></TfrxReport>";
    LabelTemplate t;
    QString error;
    EXPECT_TRUE(t.ParseBytes(xml.toUtf8(), error)) << error.toStdString();
    return t;
}

TEST(LabelRenderer, EveryBarcodeKindReadsBackAsTheSerialNumber) {
    const struct {
        const char* element;
        const char* bar_type;
        int rotation;
        const char* ratio;
        const char* format;
        const char* decoded;
    } cases[] = {
        {"TfrxBarCodeView", "bcCode39", 0, "2", "Code39", "00001234"},
        {"TfrxBarCodeView", "bcCode39", 90, "2", "Code39", "00001234"},
        {"TfrxBarCodeView", "bcCode39", 0, "3", "Code39", "00001234"},  // wider wide bars
        {"TfrxBarCodeView", "bcCode128", 0, "2", "Code128", "00001234"},
        {"TfrxBarCodeView", "bcCode128", 270, "2", "Code128", "00001234"},
        // EAN-13 holds twelve digits and a check digit: the number zero-padded.
        {"TfrxBarCodeView", "bcCodeEAN13", 0, "2", "EAN-13", "0000000012348"},
        {"TfrxBarcode2DView", "bcCodeQR", 0, "2", "QRCode", "00001234"},
        {"TfrxBarcode2DView", "bcCodeDataMatrix", 180, "2", "DataMatrix", "00001234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bar_type) + " rotated " + std::to_string(c.rotation) +
                     " ratio " + c.ratio);
        LabelTemplate t =
            PageWith(QString("<%1 Name=\"BarCode\" Left=\"8\" Top=\"8\" Width=\"150\" "
                             "Height=\"150\" BarType=\"%2\" Rotation=\"%3\" "
                             "Text=\"placeholder\" Zoom=\"1\" WideBarRatio=\"%4\"/>")
                         .arg(c.element, c.bar_type)
                         .arg(c.rotation)
                         .arg(c.ratio));
        t.SetBarcodeTexts("00001234", "7");
        const testing_support::DecodedBarcode code =
            testing_support::ReadBarcode(RenderLabel(t, Values(kValues)));
        EXPECT_EQ(code.format, c.format);
        EXPECT_EQ(code.text, c.decoded);
    }
}

TEST(LabelRenderer, Code39WideBarRatioWidensEveryWideElement) {
    // Eight digits and the two stop characters: ten characters of three wide
    // elements each, so ratio 3 adds thirty modules (one pixel each at 96 dpi).
    auto bars_right = [](const char* ratio) {
        LabelTemplate t = PageWith(QString("<TfrxBarCodeView Name=\"BarCode\" Left=\"0\" Top=\"0\" "
                                           "Width=\"10\" Height=\"60\" BarType=\"bcCode39\" "
                                           "ShowText=\"False\" Text=\"00001234\" "
                                           "WideBarRatio=\"%1\"/>")
                                       .arg(ratio));
        const QImage image = RenderLabel(t, Values(kValues), 96);
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            right = qGray(image.pixel(x, 30)) < 128 ? x : right;
        }
        return right;
    };
    EXPECT_EQ(bars_right("3") - bars_right("2"), 30);
}

TEST(LabelRenderer, VariablesInBarcodeTextAreFilled) {
    LabelTemplate t = PageWith(
        "<TfrxBarCodeView Name=\"Other\" Left=\"8\" Top=\"8\" Width=\"150\" Height=\"100\" "
        "BarType=\"bcCode128\" Text=\"[NSER]-[YEAR][MONTH][DATE]-[PO]\"/>");
    const auto codes = ReadBarcodes(RenderLabel(t, Values(kValues)));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].text, "7-20260305-1.9");
}

TEST(LabelRenderer, OnlyTheNamedBarcodesTakeSerialAndSeries) {
    // Suffix 2 is one of "BarCode1".."BarCode4"; suffix 5 is not.
    LabelTemplate t = PageWith(
        "<TfrxBarCodeView Name=\"BarCode2\" Left=\"8\" Top=\"4\" Width=\"150\" Height=\"40\" "
        "BarType=\"bcCode128\" Text=\"X\" ShowText=\"False\"/>"
        "<TfrxBarCodeView Name=\"BarCode5\" Left=\"8\" Top=\"64\" Width=\"150\" Height=\"40\" "
        "BarType=\"bcCode128\" Text=\"KEEP5\" ShowText=\"False\"/>"
        "<TfrxBarCodeView Name=\"BarCodeNSer\" Left=\"8\" Top=\"124\" Width=\"150\" Height=\"40\" "
        "BarType=\"bcCode128\" Text=\"X\" ShowText=\"False\"/>");
    t.SetBarcodeTexts("00001234", "42");
    std::vector<std::string> texts;
    for (const auto& c : ReadBarcodes(RenderLabel(t, Values(kValues)))) {
        texts.push_back(c.text);
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"00001234", "42", "KEEP5"}));
}

TEST(LabelRenderer, TextShapesAndUnknownObjectsAreDrawnWhereTheyStand) {
    // A filled shape, a memo, and an object kind the engine does not know
    // (a hatched frame): each leaves ink inside its own box and nowhere else.
    LabelTemplate t = PageWith(
        "<TfrxShapeView Name=\"Box\" Left=\"0\" Top=\"0\" Width=\"40\" Height=\"40\" "
        "Color=\"0\"/>"
        "<TfrxMemoView Name=\"Memo\" Left=\"60\" Top=\"0\" Width=\"100\" Height=\"30\" "
        "Text=\"[SERNUM]\" Font.Height=\"-20\"/>"
        "<TfrxChartView Name=\"Chart1\" Left=\"0\" Top=\"100\" Width=\"80\" Height=\"60\"/>"
        "<TfrxMemoView Name=\"Empty\" Left=\"100\" Top=\"100\" Width=\"60\" Height=\"60\" "
        "Text=\"[UNKNOWN]\"/>");
    const QImage image = RenderLabel(t, Values(kValues), 96);  // one pixel per unit
    auto ink = [&image](int x0, int y0, int w, int h) {
        int dark = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                dark += qGray(image.pixel(x, y)) < 200;  // any ink
            }
        }
        return dark;
    };
    const int m = 4;                              // 1 mm margin, in pixels
    EXPECT_GT(ink(m + 5, m + 5, 30, 30), 850);    // the filled box
    EXPECT_GT(ink(m + 60, m, 100, 30), 40);       // the memo's text
    EXPECT_GT(ink(m, m + 100, 80, 60), 100);      // the hatched frame
    EXPECT_EQ(ink(m + 100, m + 100, 60, 60), 0);  // an unknown variable is empty
    EXPECT_EQ(ink(m + 60, m + 40, 100, 50), 0);   // nothing between
}

TEST(LabelRenderer, ExpandReplacesEveryVariable) {
    const LabelTemplate t = LabelTemplate::BuiltIn();
    const label_engine::LabelRenderer r(t, Values(kValues));
    EXPECT_EQ(r.Expand("S/N [SERNUM], [DATE].[MONTH].[YEAR] [NONE]!"),
              "S/N 00001234, 05.03.2026 !");
    EXPECT_EQ(r.Expand("no variables"), "no variables");
}

}  // namespace

namespace {

// The line under the bars says what a scanner reads.
TEST(LabelRenderer, HumanReadableLineIsTheEncodedData) {
    using label_engine::BarKind;
    const struct {
        BarKind kind;
        const char* data;
        const char* line;
    } cases[] = {
        {BarKind::Ean13, "12345678", "0000123456784"},
        {BarKind::Ean13, "4006381333931", "4006381333931"},
        {BarKind::Code39, "00001234", "00001234"},
        {BarKind::Code128, "A-1", "A-1"},
    };
    for (const auto& c : cases) {
        label_engine::BarcodeShape shape;
        QString error;
        ASSERT_TRUE(label_engine::EncodeBarcode(c.kind, c.data, 2, shape, error)) << c.data;
        EXPECT_EQ(shape.text, QString(c.line)) << c.data;
    }
}

}  // namespace

#include "label_engine/label_renderer.h"

#include "label_engine/label_editor.h"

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

namespace {

// The ink of an image: the box around every dark pixel.
QRect InkBox(const QImage& image, int threshold = 128) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < threshold) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// A linear barcode turned a quarter lies in the frame the designer shows,
// on the screen and on a printer's dots, and reads back.
TEST(LabelRenderer, TurnedLinearBarcodeLiesInsideItsFrame) {
    const struct {
        const char* type;
        const char* format;
        int rotation;
        bool auto_size;
    } cases[] = {
        {"bcCode39", "Code39", 90, true},   {"bcCode39", "Code39", 270, true},
        {"bcCode128", "Code128", 90, true}, {"bcCode128", "Code128", 270, true},
        {"bcCode39", "Code39", 90, false},  {"bcCode128", "Code128", 270, false},
        {"bcCode39", "Code39", 0, true},    {"bcCode128", "Code128", 180, true},
    };
    for (const auto& c : cases) {
        // 12 mm across; 1 mm along in the file (auto-sized: the data decides),
        // or 45 mm.
        const double u = 96 / 25.4;
        const bool turned = c.rotation % 180 != 0;
        const double along = c.auto_size ? 1 : 45;
        const QString object =
            QString(
                "<TfrxBarCodeView Name=\"BarCode\" Left=\"%1\" Top=\"%1\" Width=\"%2\" "
                "Height=\"%3\" BarType=\"%4\" Rotation=\"%5\" AutoSize=\"%6\" "
                "Text=\"12345678\" Font.Height=\"-12\"/>")
                .arg(4 * u)
                .arg((turned ? 12 : along) * u)
                .arg((turned ? along : 12) * u)
                .arg(c.type)
                .arg(c.rotation)
                .arg(c.auto_size ? "True" : "False");
        LabelTemplate t = PageWith(object);  // the page area starts 1 mm in
        t.SetBarcodeTexts("00001234", "7");
        LabelTemplate copy;
        QString error;
        ASSERT_TRUE(copy.ParseBytes(t.Bytes(), error));
        const QRectF frame_mm = label_engine::LabelEditor(std::move(copy)).ShownRectMm("BarCode");
        for (int dpi : {0, 203, 300}) {
            SCOPED_TRACE(std::string(c.type) + " turned " + std::to_string(c.rotation) +
                         (c.auto_size ? " auto" : " fixed") + " at " + std::to_string(dpi));
            const int px = dpi == 0 ? 300 : dpi;
            const QImage image = dpi == 0
                                     ? RenderLabel(t, Values(kValues), px)
                                     : testing_support::RenderLabelOnDots(t, Values(kValues), dpi);
            const QRectF frame(frame_mm.topLeft() * px / 25.4, frame_mm.size() * px / 25.4);
            const QRect ink = InkBox(image);
            EXPECT_TRUE(frame.adjusted(-1, -1, 1, 1).contains(ink))
                << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height()
                << " frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                << frame.height();
            // The bars take the frame's length but its quiet zones.
            const double frame_along = turned ? frame.height() : frame.width();
            EXPECT_GT(turned ? ink.height() : ink.width(), 0.5 * frame_along);
            const testing_support::DecodedBarcode code = testing_support::ReadBarcode(image);
            EXPECT_EQ(code.format, c.format);
            EXPECT_EQ(code.text, "00001234");
        }
    }
}

// EAN-13 whose text is a variable cannot be drawn in the designer (the names
// stand for the values): its frame, as long as the value printed, says why.
TEST(LabelRenderer, RefusedBarcodeSaysWhyInItsFrame) {
    LabelTemplate t = PageWith(
        "<TfrxBarCodeView Name=\"Ean\" Left=\"8\" Top=\"8\" Width=\"4\" Height=\"60\" "
        "BarType=\"bcCodeEAN13\" Text=\"[SERNUM]\"/>");
    label_engine::LabelRenderer names(t, [](const QString& name) { return "[" + name + "]"; });
    names.SizeBy(Values(kValues));
    EXPECT_EQ(label_engine::BarcodeRefusal(*t.Find(u"Ean"), names.Expand("[SERNUM]")),
              "EAN-13: нужны 12 цифр");
    QImage image(189, 189, QImage::Format_RGB32);  // 96 dpi: one pixel a unit
    QPainter painter(&image);
    names.Render(painter, QRectF(0, 0, 189, 189));
    painter.end();
    // Red letters across the frame of the 13 digits printed, not the 4 units of the file.
    QRect red;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                red |= QRect(x, y, 1, 1);
            }
        }
    }
    LabelTemplate copy;
    QString error;
    ASSERT_TRUE(copy.ParseBytes(t.Bytes(), error));
    label_engine::LabelEditor editor(std::move(copy));
    editor.SetPrintedValues(Values(kValues), "00001234", "7");
    const QRectF mm = editor.ShownRectMm("Ean");
    const QRectF frame(mm.topLeft() * 96 / 25.4, mm.size() * 96 / 25.4);
    EXPECT_GT(frame.width(), 100);  // not the file's 4 units
    EXPECT_GT(red.width(), 60);
    EXPECT_TRUE(frame.contains(red))
        << red.x() << "," << red.y() << " " << red.width() << "x" << red.height();
    // Printed, the serial number is the value: it reads.
    EXPECT_EQ(testing_support::ReadBarcode(RenderLabel(t, Values(kValues))).text, "0000000012348");
}

}  // namespace

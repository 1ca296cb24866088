/*
 * Tests how LabelTemplate reads, writes and checks template files. It covers the built-in design's
 * paper, margins, variables and barcode, and exact byte round trips, including unknown parts of a
 * handwritten file. Broken, hostile (DTD, huge or non-finite numbers) and non-regular files must
 * load as Unreadable, leaving both the template and the file untouched. A missing file must load
 * as Missing. Helpers build the inputs: Nested makes deep nesting, WithAttribute edits one
 * attribute of the built-in bytes, and BillionLaughs builds a DTD of nested entities. Files are
 * written into a TempDir.
 */
#include "label_engine/label_template.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include "label_test_support.h"
#include "support/barcode_reader.h"
#include "temp_dir.h"

namespace {

using label_engine::LabelTemplate;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// A well-formed file whose elements nest depth deep.
std::string Nested(int depth) {
    // Opens depth elements, then closes them in the same count, so the XML stays well-formed.
    // Nested(2) gives
    // <TfrxReport><TfrxMemoView><TfrxMemoView></TfrxMemoView></TfrxMemoView></TfrxReport>.
    std::string xml = "<TfrxReport>";
    for (int i = 0; i < depth; ++i) {
        xml += "<TfrxMemoView>";
    }
    for (int i = 0; i < depth; ++i) {
        xml += "</TfrxMemoView>";
    }
    return xml + "</TfrxReport>";
}

const labels::LabelValues kValues{"00001234", "7", "1.9", {2026, 3, 5, 0, 0, 0, 0}};

TEST(LabelTemplate, BuiltInDesignIsTheLabelOfTheDesign) {
    const LabelTemplate t = LabelTemplate::BuiltIn();
    // A 50 x 20 mm paper with 1 mm margins leaves an 18 mm high page area.
    EXPECT_EQ(t.PaperWidthMm(), 50);
    EXPECT_EQ(t.PaperHeightMm(), 20);
    for (const char* side : {"Left", "Top", "Right", "Bottom"}) {
        EXPECT_EQ(t.MarginMm(QString(side)), 1) << side;
    }
    // QStringList equality compares in order, so this also fixes the order in which the variable
    // names are found.
    EXPECT_EQ(t.VariableNames(), QStringList({"NSER", "SERNUM", "PO", "YEAR", "MONTH", "DATE"}));
    EXPECT_EQ(t.PrinterName(), "");  // "По умолчанию": the default printer
    label_engine::XmlNode* bar = t.Find(u"BarCode");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Attr(u"BarType"), "bcCode39");
    // Bars and digits within the 18 mm high page area.
    EXPECT_NEAR(bar->Number(u"Height", 0) / label_engine::kUnitsPerMm, 16, 0.001);
    EXPECT_NEAR(bar->Number(u"Left", 0) / label_engine::kUnitsPerMm, 1, 0.001);
    EXPECT_NEAR(bar->Number(u"Top", 0) / label_engine::kUnitsPerMm, 1, 0.001);
    EXPECT_EQ(bar->Attr(u"Text"), "12345678");
    EXPECT_EQ(bar->Attr(u"WideBarRatio"), "2");
}

TEST(LabelTemplate, BuiltInDesignSavedAndLoadedGivesTheSameLabel) {
    TempDir dir;
    // A non-ASCII name with a space checks that such paths save and load.
    const QString path = QString::fromStdString(dir.File("Этикетка 1.fr3"));
    LabelTemplate made = LabelTemplate::BuiltIn();
    ASSERT_TRUE(made.Save(path));
    LabelTemplate loaded;
    ASSERT_EQ(loaded.Load(path), LabelTemplate::LoadResult::Loaded);
    EXPECT_EQ(loaded.Bytes(), made.Bytes());
    // Both copies get the same serial so their renders can be compared pixel for pixel and the
    // barcode decoded.
    made.SetBarcodeTexts("00001234", "7");
    loaded.SetBarcodeTexts("00001234", "7");
    const QImage a = testing_support::RenderLabel(made, testing_support::Values(kValues));
    const QImage b = testing_support::RenderLabel(loaded, testing_support::Values(kValues));
    EXPECT_EQ(a, b);
    const auto codes = testing_support::ReadBarcodes(b);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].format, "Code39");
    EXPECT_EQ(codes[0].text, "00001234");
}

TEST(LabelTemplate, UnknownPartsOfAHandWrittenFileSurviveByteForByte) {
    TempDir dir;
    const std::string original = ReadBytes(KALVET_LABEL_FIXTURES "/handwritten.fr3");
    ASSERT_FALSE(original.empty());
    const std::string path = dir.File("hand.fr3");
    WriteBytes(path, original);
    LabelTemplate t;
    ASSERT_EQ(t.Load(QString::fromStdString(path)), LabelTemplate::LoadResult::Loaded);
    EXPECT_EQ(t.PrinterName(), "Label");
    EXPECT_EQ(t.PaperWidthMm(), 60);
    EXPECT_EQ(t.VariableNames(), QStringList({"SERNUM"}));
    // Saved unchanged: the same bytes.
    ASSERT_TRUE(t.Save(QString::fromStdString(path)));
    // A template saved without changes writes exactly the bytes it read.
    EXPECT_EQ(ReadBytes(path), original);
    // Saved after the serial number went in: only that attribute differs.
    t.SetBarcodeTexts("00001234", "7");
    ASSERT_TRUE(t.Save(QString::fromStdString(path)));
    std::string expected = original;
    // The expected file is the original with only the barcode's Text value substituted, so any
    // other rewritten byte fails the comparison.
    const std::string old_text = "BarType=\"bcCode128\" Text=\"1\"";
    expected.replace(expected.find(old_text), old_text.size(),
                     "BarType=\"bcCode128\" Text=\"00001234\"");
    EXPECT_EQ(ReadBytes(path), expected);
}

// What is written of a file reads back the same, whatever the file began
// with and whatever blank text it holds (a template saved by the designer
// must open again).
TEST(LabelTemplate, WrittenBytesReadBackTheSame) {
    // The files have no declaration, a processing instruction, a comment, and character-reference
    // carriage returns around elements.
    const char* const files[] = {
        "<TfrxReport><TfrxReportPage Name=\"P\"/></TfrxReport>",
        "<?label made by hand?>\n<TfrxReport><TfrxReportPage Name=\"P\"/></TfrxReport>",
        "<!-- a label -->\n<TfrxReport><TfrxReportPage Name=\"P\"/></TfrxReport>",
        "<TfrxReport>&#13;<TfrxReportPage Name=\"P\"/>&#13;\n</TfrxReport>",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        LabelTemplate t;
        QString error;
        ASSERT_TRUE(t.ParseBytes(file, error)) << error.toStdString();
        LabelTemplate again;
        ASSERT_TRUE(again.ParseBytes(t.Bytes(), error)) << error.toStdString();
        // After one parse, writing is a fixed point: parsing the written bytes and writing again
        // gives the same bytes.
        EXPECT_EQ(again.Bytes(), t.Bytes());
        // The output starts with the utf-8 declaration even when the input had none.
        EXPECT_TRUE(t.Bytes().startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    }
}

TEST(LabelTemplate, ABrokenFileIsUnreadableAndLeftAlone) {
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not xml", "PK\x03\x04 binary garbage"},
        {"cut off", "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage"},
        {"another root", "<?xml version=\"1.0\"?><Report/>"},
        {"empty", ""},
        {"nested deeper than any template", Nested(1000)},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("broken.fr3");
        WriteBytes(path, c.bytes);
        // Starting from BuiltIn makes an unchanged template detectable through Bytes after the
        // failed load.
        LabelTemplate t = LabelTemplate::BuiltIn();
        const QByteArray before = t.Bytes();
        EXPECT_EQ(t.Load(QString::fromStdString(path)), LabelTemplate::LoadResult::Unreadable)
            << c.name;
        EXPECT_EQ(t.Bytes(), before) << c.name;  // the template stays as it was
        // A failed load must never rewrite the file.
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
    }
    LabelTemplate t;
    // A path that does not exist is Missing, which is distinct from Unreadable.
    EXPECT_EQ(t.Load(QString::fromStdString(dir.File("none.fr3"))),
              LabelTemplate::LoadResult::Missing);
}

// The built-in label with one attribute of the page or of its barcode set to value.
std::string WithAttribute(const char* element, const char* attribute, const std::string& value) {
    LabelTemplate t = LabelTemplate::BuiltIn();
    QString error;
    QByteArray bytes = t.Bytes();
    // Finds the element's tag, then the first ` attribute="` after it. The leading space stops
    // "Width" from matching inside "PaperWidth".
    const QByteArray tag = QByteArray("<") + element + " ";
    const QByteArray key = QByteArray(" ") + attribute + "=\"";
    const qsizetype at = bytes.indexOf(key, bytes.indexOf(tag));
    const qsizetype end = bytes.indexOf('"', at + key.size());
    // Replaces the text between the opening and closing quotes. For example, ("TfrxReportPage",
    // "PaperWidth", "1e9") gives PaperWidth="1e9".
    bytes.replace(at + key.size(), end - at - key.size(), QByteArray::fromStdString(value));
    return bytes.toStdString();
}

std::string BillionLaughs() {
    // Each entity lN expands to ten copies of l(N-1). So l9 stands for 10^9 copies of "lol", about
    // 3e9 characters if expanded.
    std::string dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE TfrxReport [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        dtd += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) {
            dtd += "&l" + std::to_string(i - 1) + ";";
        }
        dtd += "\">\n";
    }
    return dtd +
           "]>\n<TfrxReport><TfrxReportPage><TfrxMemoView Text=\"&l9;\"/>"
           "</TfrxReportPage></TfrxReport>";
}

// Files that would hang the designer, print blank pages or expand to
// gigabytes: each is refused with a reason, and nothing waits.
TEST(LabelTemplate, HostileTemplatesAreRefusedWithAReason) {
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        // The error must contain this text. For an oversized object, it is the object's name
        // "BarCode" rather than the attribute.
        const char* reason;  // a part of the error
    } cases[] = {
        {"DTD with an entity",
         "<?xml version=\"1.0\"?><!DOCTYPE TfrxReport [<!ENTITY e \"x\">]>"
         "<TfrxReport><TfrxReportPage Name=\"Page1\"/></TfrxReport>",
         "DTD"},
        {"billion laughs", BillionLaughs(), "DTD"},
        {"paper 1e9 mm", WithAttribute("TfrxReportPage", "PaperWidth", "1e9"), "PaperWidth"},
        {"paper 1e300 mm", WithAttribute("TfrxReportPage", "PaperWidth", "1e300"), "PaperWidth"},
        {"paper overflowing", WithAttribute("TfrxReportPage", "PaperHeight", "1e400"),
         "PaperHeight"},
        {"paper inf", WithAttribute("TfrxReportPage", "PaperWidth", "inf"), "PaperWidth"},
        {"paper nan", WithAttribute("TfrxReportPage", "PaperWidth", "nan"), "PaperWidth"},
        {"paper negative", WithAttribute("TfrxReportPage", "PaperWidth", "-50"), "PaperWidth"},
        {"margin inf", WithAttribute("TfrxReportPage", "LeftMargin", "-inf"), "LeftMargin"},
        {"huge object", WithAttribute("TfrxBarCodeView", "Width", "1e9"), "BarCode"},
        {"object far away", WithAttribute("TfrxBarCodeView", "Top", "-1e12"), "Top"},
        {"zoom 1e6", WithAttribute("TfrxBarCodeView", "Zoom", "1e6"), "Zoom"},
        {"rotation 1e300", WithAttribute("TfrxBarCodeView", "Rotation", "1e300"), "Rotation"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("hostile.fr3");
        WriteBytes(path, c.bytes);
        LabelTemplate t = LabelTemplate::BuiltIn();
        QString error;
        EXPECT_EQ(t.Load(QString::fromStdString(path), &error),
                  LabelTemplate::LoadResult::Unreadable)
            << c.name;
        EXPECT_TRUE(error.contains(c.reason)) << c.name << ": " << error.toStdString();
        // The template must still equal a fresh BuiltIn, so a refused load changes nothing.
        EXPECT_EQ(t.Bytes(), LabelTemplate::BuiltIn().Bytes()) << c.name;
    }
    // Bounds that a real label reaches are kept.
    for (const char* width : {"0", "2000", "50.5"}) {
        // Zero, large and fractional widths lie inside the accepted bounds and must still load.
        WriteBytes(dir.File("fine.fr3"), WithAttribute("TfrxReportPage", "PaperWidth", width));
        LabelTemplate t;
        EXPECT_EQ(t.Load(QString::fromStdString(dir.File("fine.fr3"))),
                  LabelTemplate::LoadResult::Loaded)
            << width;
    }
}

// Only a regular file is opened: a FIFO (no writer) or a link is refused at
// once, naming the path; saving never writes through a link.
TEST(LabelTemplate, OnlyARegularFileIsOpenedOrSaved) {
    TempDir dir;
    TempDir outside;
    const std::string fifo = dir.File("fifo.fr3");
    // A FIFO with no writer would block a plain open for reading. The test expects an immediate
    // refusal instead.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteBytes(outside.File("t.fr3"), LabelTemplate::BuiltIn().Bytes().toStdString());
    const std::string link = dir.File("link.fr3");
    // The link points into a second directory so that a write through it would show up in that
    // target.
    ASSERT_EQ(::symlink(outside.File("t.fr3").c_str(), link.c_str()), 0);
    for (const std::string& path : {fifo, link}) {
        LabelTemplate t;
        QString error;
        EXPECT_EQ(t.Load(QString::fromStdString(path), &error),
                  LabelTemplate::LoadResult::Unreadable)
            << path;
        EXPECT_TRUE(error.contains(QString::fromStdString(path))) << error.toStdString();
        error.clear();
        // Saving is refused for both the FIFO and the link, and the error names the path.
        EXPECT_FALSE(LabelTemplate::NewReport().Save(QString::fromStdString(path), &error));
        EXPECT_TRUE(error.contains(QString::fromStdString(path))) << error.toStdString();
    }
    // The link's target still holds the built-in bytes, so the refused Save wrote nothing through
    // the link.
    EXPECT_EQ(ReadBytes(outside.File("t.fr3")), LabelTemplate::BuiltIn().Bytes().toStdString());
}

}  // namespace

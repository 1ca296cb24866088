#include "label_engine/label_template.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(t.PaperWidthMm(), 50);
    EXPECT_EQ(t.PaperHeightMm(), 20);
    for (const char* side : {"Left", "Top", "Right", "Bottom"}) {
        EXPECT_EQ(t.MarginMm(QString(side)), 1) << side;
    }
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
    const QString path = QString::fromStdString(dir.File("Этикетка 1.fr3"));
    LabelTemplate made = LabelTemplate::BuiltIn();
    ASSERT_TRUE(made.Save(path));
    LabelTemplate loaded;
    ASSERT_EQ(loaded.Load(path), LabelTemplate::LoadResult::Loaded);
    EXPECT_EQ(loaded.Bytes(), made.Bytes());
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
    EXPECT_EQ(ReadBytes(path), original);
    // Saved after the serial number went in: only that attribute differs.
    t.SetBarcodeTexts("00001234", "7");
    ASSERT_TRUE(t.Save(QString::fromStdString(path)));
    std::string expected = original;
    const std::string old_text = "BarType=\"bcCode128\" Text=\"1\"";
    expected.replace(expected.find(old_text), old_text.size(),
                     "BarType=\"bcCode128\" Text=\"00001234\"");
    EXPECT_EQ(ReadBytes(path), expected);
}

// What is written of a file reads back the same, whatever the file began
// with and whatever blank text it holds (a template saved by the designer
// must open again).
TEST(LabelTemplate, WrittenBytesReadBackTheSame) {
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
        EXPECT_EQ(again.Bytes(), t.Bytes());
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
        LabelTemplate t = LabelTemplate::BuiltIn();
        const QByteArray before = t.Bytes();
        EXPECT_EQ(t.Load(QString::fromStdString(path)), LabelTemplate::LoadResult::Unreadable)
            << c.name;
        EXPECT_EQ(t.Bytes(), before) << c.name;  // the template stays as it was
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
    }
    LabelTemplate t;
    EXPECT_EQ(t.Load(QString::fromStdString(dir.File("none.fr3"))),
              LabelTemplate::LoadResult::Missing);
}

}  // namespace

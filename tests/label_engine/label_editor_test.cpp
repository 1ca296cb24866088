#include "label_engine/label_editor.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "label_test_support.h"
#include "support/barcode_reader.h"

namespace {

using label_engine::LabelEditor;
using label_engine::LabelTemplate;
using label_engine::NewObjectKind;

const labels::LabelValues kValues{"00001234", "7", "1.9", {2026, 3, 5, 0, 0, 0, 0}};

struct CommandCase {
    const char* what;
    std::function<bool(LabelEditor&)> command;
    // Checks the template after the command.
    std::function<void(const LabelEditor&)> check;
};

TEST(LabelEditor, EachCommandUndoesAndRedoesToTheExactBytes) {
    const QRectF bar = LabelEditor(LabelTemplate::BuiltIn()).RectMm("BarCode");
    const CommandCase cases[] = {
        {"add QR", [](LabelEditor& e) { return e.Add(NewObjectKind::QrCode, 20, 2); },
         [](const LabelEditor& e) {
             EXPECT_EQ(e.ObjectNames(), QStringList({"BarCode", "QRCode1"}));
             EXPECT_EQ(e.Attr("QRCode1", "BarType"), "bcCodeQR");
             // 20 mm from the 1 mm margin.
             EXPECT_NEAR(e.RectMm("QRCode1").left(), 21, 1e-4);
         }},
        {"add text", [](LabelEditor& e) { return e.Add(NewObjectKind::Text, 5, 5); },
         [](const LabelEditor& e) { EXPECT_EQ(e.Attr("Memo1", "Text"), "[SERNUM]"); }},
        {"move", [](LabelEditor& e) { return e.Move("BarCode", 5, -0.5); },
         [bar](const LabelEditor& e) {
             EXPECT_NEAR(e.RectMm("BarCode").left(), bar.left() + 5, 1e-4);
             EXPECT_NEAR(e.RectMm("BarCode").top(), bar.top() - 0.5, 1e-4);
         }},
        {"resize", [](LabelEditor& e) { return e.Resize("BarCode", 30, 12.5); },
         [](const LabelEditor& e) {
             EXPECT_NEAR(e.RectMm("BarCode").width(), 30, 1e-4);
             EXPECT_NEAR(e.RectMm("BarCode").height(), 12.5, 1e-4);
         }},
        {"delete", [](LabelEditor& e) { return e.Remove("BarCode"); },
         [](const LabelEditor& e) {
             EXPECT_TRUE(e.ObjectNames().isEmpty());
             EXPECT_FALSE(e.Template().Bytes().contains("TfrxBarCodeView"));
         }},
        {"rename", [](LabelEditor& e) { return e.Rename("BarCode", "BarCode1"); },
         [](const LabelEditor& e) { EXPECT_EQ(e.ObjectNames(), QStringList({"BarCode1"})); }},
        {"property", [](LabelEditor& e) { return e.SetAttr("BarCode", "BarType", "bcCode128"); },
         [](const LabelEditor& e) { EXPECT_EQ(e.Attr("BarCode", "BarType"), "bcCode128"); }},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        LabelEditor e(LabelTemplate::BuiltIn());
        const QByteArray before = e.Template().Bytes();
        ASSERT_TRUE(c.command(e));
        EXPECT_TRUE(e.Modified());
        const QByteArray after = e.Template().Bytes();
        EXPECT_NE(after, before);
        c.check(e);
        e.Stack().undo();
        EXPECT_EQ(e.Template().Bytes(), before);
        EXPECT_FALSE(e.Modified());
        e.Stack().redo();
        EXPECT_EQ(e.Template().Bytes(), after);
        c.check(e);
    }
}

TEST(LabelEditor, RefusedCommandsChangeNothing) {
    const std::pair<const char*, std::function<bool(LabelEditor&)>> cases[] = {
        {"rename onto a taken name", [](LabelEditor& e) { return e.Rename("QRCode1", "BarCode"); }},
        {"rename to blank", [](LabelEditor& e) { return e.Rename("QRCode1", "  "); }},
        {"name through a property",
         [](LabelEditor& e) { return e.SetAttr("QRCode1", "Name", "X"); }},
        {"unknown object", [](LabelEditor& e) { return e.Move("Nothing", 1, 1); }},
        {"the page is no object", [](LabelEditor& e) { return e.Remove("Page1"); }},
        {"negative size", [](LabelEditor& e) { return e.Resize("BarCode", -1, 5); }},
    };
    for (const auto& [what, command] : cases) {
        SCOPED_TRACE(what);
        LabelEditor e(LabelTemplate::BuiltIn());
        ASSERT_TRUE(e.Add(NewObjectKind::QrCode, 20, 2));
        const QByteArray before = e.Template().Bytes();
        EXPECT_FALSE(command(e));
        EXPECT_EQ(e.Template().Bytes(), before);
        EXPECT_EQ(e.Stack().count(), 1);
    }
}

TEST(LabelEditor, NewNamesAreUniqueAndEveryMoveIsOneStep) {
    LabelEditor e(LabelTemplate::BuiltIn());
    QString first;
    QString second;
    ASSERT_TRUE(e.Add(NewObjectKind::Rectangle, 0, 0, &first));
    ASSERT_TRUE(e.Add(NewObjectKind::Rectangle, 0, 0, &second));
    EXPECT_EQ(first, "Shape1");
    EXPECT_EQ(second, "Shape2");
    const QByteArray before_moves = e.Template().Bytes();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(e.Move(second, 1, 0));
    }
    EXPECT_EQ(e.Stack().count(), 7);
    e.Stack().setIndex(2);
    EXPECT_EQ(e.Template().Bytes(), before_moves);
    e.Stack().redo();
    EXPECT_NEAR(e.RectMm(second).left(), e.RectMm(first).left() + 1, 1e-4);
}

TEST(LabelEditor, EditedSavedAndLoadedRendersTheSame) {
    LabelEditor e(LabelTemplate::BuiltIn());
    QString qr;
    QString line;
    // Right of the Code 39 of eight digits (2 to 36 mm), a line under it.
    ASSERT_TRUE(e.Add(NewObjectKind::QrCode, 37.5, 1, &qr));
    ASSERT_TRUE(e.Resize(qr, 9, 9));
    ASSERT_TRUE(e.Rename(qr, "BarCode1"));
    ASSERT_TRUE(e.Add(NewObjectKind::Line, 37.5, 11, &line));
    ASSERT_TRUE(e.Resize(line, 9, 0));
    QTemporaryDir dir;
    const QString path = dir.filePath("label.fr3");
    ASSERT_TRUE(e.Save(path));
    EXPECT_FALSE(e.Modified());
    LabelTemplate loaded;
    ASSERT_EQ(loaded.Load(path), LabelTemplate::LoadResult::Loaded);
    EXPECT_EQ(loaded.Bytes(), e.Template().Bytes());
    const QImage edited =
        testing_support::RenderLabel(e.Template(), testing_support::Values(kValues));
    const QImage reloaded = testing_support::RenderLabel(loaded, testing_support::Values(kValues));
    EXPECT_EQ(edited, reloaded);
    // The renamed QR code carries the serial number like the Code 39.
    loaded.SetBarcodeTexts("00001234", "7");
    int serials = 0;
    for (const auto& c : testing_support::ReadBarcodes(
             testing_support::RenderLabel(loaded, testing_support::Values(kValues)))) {
        serials += c.text == "00001234" && (c.format == "QRCode" || c.format == "Code39");
    }
    EXPECT_EQ(serials, 2);
}

}  // namespace

namespace {

TEST(LabelEditor, AutoSizedBarcodeIsAsWideAsItsBars) {
    LabelEditor e(LabelTemplate::BuiltIn());
    // 1 mm in the file; fifteen digits of Code 39 are about 58 mm.
    EXPECT_NEAR(e.RectMm("BarCode").width(), 1, 1e-4);
    EXPECT_GT(e.ShownRectMm("BarCode").width(), 50);
    ASSERT_TRUE(e.SetAttr("BarCode", "AutoSize", "False"));
    EXPECT_EQ(e.ShownRectMm("BarCode"), e.RectMm("BarCode"));
}

}  // namespace

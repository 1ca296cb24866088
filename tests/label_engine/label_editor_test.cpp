/*
 * Tests drive a LabelEditor, mostly over the built-in 50 x 20 mm label, through its editing
 * commands, and compare the template's serialized bytes before and after each one. Each accepted
 * command is expected to push one step onto the editor's undo stack, so that undo restores the
 * exact earlier bytes and redo the exact later ones. A refused command must return false and leave
 * both the bytes and the stack unchanged. BeginGesture and EndGesture gather many moves into one
 * step. Rendering through the shared test support checks that saved, reloaded and pasted templates
 * draw like the edited one.
 */
#include "label_engine/label_editor.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "label_test_support.h"
#include "support/barcode_reader.h"

namespace {

using label_engine::LabelEditor;
using label_engine::LabelTemplate;
using label_engine::NewObjectKind;

// The serial "00001234" is the value the barcode checks expect to find on the printed label.
const labels::LabelValues kValues{"00001234", "7", "1.9", {2026, 3, 5, 0, 0, 0, 0}};

// To 0.1 mm, as the designer shows positions.
QRectF Rounded(const QRectF& r) {
    // Rounding to tenths lets rectangles converted between millimetres and file units compare
    // exactly, e.g. 10.583 becomes 10.6.
    const auto tenth = [](double v) { return std::round(v * 10) / 10; };
    return QRectF(tenth(r.x()), tenth(r.y()), tenth(r.width()), tenth(r.height()));
}

// 40 x 20 red pixels at 96 dpi.
QByteArray RedPng() {
    // 3780 dots per metre is about 96 dpi, so the picture is 40 / 96 * 25.4 = 10.58 mm wide and
    // 5.29 mm high, which the picture cases round to 10.6 and 5.3.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Each case holds a label for SCOPED_TRACE, a command that returns whether the editor accepted it,
// and a check that runs both after the command and again after redo.
struct CommandCase {
    const char* what;
    std::function<bool(LabelEditor&)> command;
    // Checks the template after the command.
    std::function<void(const LabelEditor&)> check;
};

TEST(LabelEditor, EachCommandUndoesAndRedoesToTheExactBytes) {
    // The built-in barcode's rectangle is read once from a fresh editor; each case also starts
    // from a fresh built-in template, so the move and duplicate checks can be measured against it.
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
        {"position and size at once",
         [](LabelEditor& e) { return e.SetRect("BarCode", QRectF(3, 4, 20, 8)); },
         [](const LabelEditor& e) {
             // SetRect sets position and size in one command; Rounded absorbs the unit conversion
             // of the round trip.
             EXPECT_EQ(Rounded(e.RectMm("BarCode")), QRectF(3, 4, 20, 8));
         }},
        {"picture", [](LabelEditor& e) { return e.AddPicture(RedPng(), 10, 2); },
         [](const LabelEditor& e) {
             // Kind reports the object's element name, here the picture view element of the file.
             EXPECT_EQ(e.Kind("Picture1"), "TfrxPictureView");
             // 40 x 20 pixels at 96 dpi, on the page from 11 mm.
             EXPECT_EQ(Rounded(e.RectMm("Picture1")), QRectF(11, 3, 10.6, 5.3));
         }},
        {"duplicate", [](LabelEditor& e) { return e.Duplicate({"BarCode"}); },
         [bar](const LabelEditor& e) {
             EXPECT_EQ(e.ObjectNames(), QStringList({"BarCode", "BarCodeObj1"}));
             // The duplicate is expected 2 mm right and 2 mm down from the original and under a
             // name other than the taken one.
             EXPECT_EQ(Rounded(e.RectMm("BarCodeObj1")), Rounded(bar.translated(2, 2)));
             EXPECT_EQ(e.Attr("BarCodeObj1", "Text"), e.Attr("BarCode", "Text"));
         }},
        {"paper width", [](LabelEditor& e) { return e.SetPage("PaperWidth", 58); },
         [](const LabelEditor& e) {
             EXPECT_EQ(e.Template().PaperWidthMm(), 58);
             EXPECT_EQ(e.Template().Page()->Attr(u"PaperSize"), "256");
         }},
        {"turned upright", [](LabelEditor& e) { return e.SetLandscape(false); },
         [](const LabelEditor& e) {
             EXPECT_FALSE(e.Landscape());
             // The built-in paper is 50 x 20 mm landscape; turning it upright swaps the sides to
             // 20 x 50.
             EXPECT_EQ(e.Template().PaperWidthMm(), 20);
             EXPECT_EQ(e.Template().PaperHeightMm(), 50);
         }},
        {"new report", [](LabelEditor& e) { return e.NewReport(); },
         [](const LabelEditor& e) {
             // The designer's defaults: A4 portrait, margins 10 mm, no objects.
             EXPECT_TRUE(e.ObjectNames().isEmpty());
             // AreaMm is the area inside the margins: A4's 210 x 297 mm less 10 mm on each side
             // gives 10, 10, 190, 277.
             EXPECT_EQ(e.AreaMm(), QRectF(10, 10, 190, 277));
             EXPECT_FALSE(e.Landscape());
             EXPECT_EQ(e.Template().VariableNames(), LabelTemplate::BuiltIn().VariableNames());
         }},
    };
    // Every case builds a new editor, so no command sees another case's edits or undo steps.
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        LabelEditor e(LabelTemplate::BuiltIn());
        const QByteArray before = e.Template().Bytes();
        ASSERT_TRUE(c.command(e));
        // Modified follows the undo stack: it must turn false again once undo returns to the
        // starting bytes.
        EXPECT_TRUE(e.Modified());
        const QByteArray after = e.Template().Bytes();
        EXPECT_NE(after, before);
        c.check(e);
        e.Stack().undo();
        // Byte equality, not just equal rectangles, rules out any drift from rounding or
        // reformatting in the undo path.
        EXPECT_EQ(e.Template().Bytes(), before);
        EXPECT_FALSE(e.Modified());
        e.Stack().redo();
        EXPECT_EQ(e.Template().Bytes(), after);
        c.check(e);
    }
}

TEST(LabelEditor, RefusedCommandsChangeNothing) {
    // Each refused command runs after one QR code has been added, so QRCode1 exists and the stack
    // holds exactly one step.
    const std::pair<const char*, std::function<bool(LabelEditor&)>> cases[] = {
        {"rename onto a taken name", [](LabelEditor& e) { return e.Rename("QRCode1", "BarCode"); }},
        {"rename to blank", [](LabelEditor& e) { return e.Rename("QRCode1", "  "); }},
        {"name through a property",
         [](LabelEditor& e) { return e.SetAttr("QRCode1", "Name", "X"); }},
        {"unknown object", [](LabelEditor& e) { return e.Move("Nothing", 1, 1); }},
        {"the page is no object", [](LabelEditor& e) { return e.Remove("Page1"); }},
        {"negative size", [](LabelEditor& e) { return e.Resize("BarCode", -1, 5); }},
        {"one of two unknown",
         [](LabelEditor& e) {
             // A move naming one unknown object is refused as a whole; the byte check shows
             // QRCode1 did not move either.
             return e.Move({"QRCode1", "X"}, 1, 1);
         }},
        {"picture of no image", [](LabelEditor& e) { return e.AddPicture("GIF89a....", 1, 1); }},
        {"picture too large",
         [](LabelEditor& e) {
             // The valid PNG plus kMaxPictureBytes of padding exceeds the limit by the PNG's own
             // size.
             return e.AddPicture(RedPng() + QByteArray(LabelEditor::kMaxPictureBytes, '\0'), 1, 1);
         }},
        {"paste of no fragment", [](LabelEditor& e) { return e.Paste("<TfrxReport/>", 1, 1); }},
        {"margins filling the paper", [](LabelEditor& e) { return e.SetPage("LeftMargin", 49); }},
        {"paper of no width", [](LabelEditor& e) { return e.SetPage("PaperWidth", 0); }},
        {"page attribute not for the page",
         [](LabelEditor& e) { return e.SetPage("Orientation", 1); }},
    };
    for (const auto& [what, command] : cases) {
        SCOPED_TRACE(what);
        LabelEditor e(LabelTemplate::BuiltIn());
        ASSERT_TRUE(e.Add(NewObjectKind::QrCode, 20, 2));
        const QByteArray before = e.Template().Bytes();
        EXPECT_FALSE(command(e));
        EXPECT_EQ(e.Template().Bytes(), before);
        // A count of 1 means only the Add step is on the stack: a refused command pushes nothing.
        EXPECT_EQ(e.Stack().count(), 1);
    }
}

TEST(LabelEditor, NewNamesAreUniqueAndEveryMoveIsOneStep) {
    LabelEditor e(LabelTemplate::BuiltIn());
    QString first;
    QString second;
    // The optional last argument receives the generated name; rectangles are named Shape, numbered
    // from 1.
    ASSERT_TRUE(e.Add(NewObjectKind::Rectangle, 0, 0, &first));
    ASSERT_TRUE(e.Add(NewObjectKind::Rectangle, 0, 0, &second));
    EXPECT_EQ(first, "Shape1");
    EXPECT_EQ(second, "Shape2");
    const QByteArray before_moves = e.Template().Bytes();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(e.Move(second, 1, 0));
    }
    // Two adds and five moves give seven steps: consecutive moves of one object are not merged.
    EXPECT_EQ(e.Stack().count(), 7);
    // Index 2 undoes all five moves and leaves the state just after the two adds.
    e.Stack().setIndex(2);
    EXPECT_EQ(e.Template().Bytes(), before_moves);
    e.Stack().redo();
    // Both shapes were added at 0, 0, so after one redone move of 1 mm the second shape's left
    // edge is 1 mm right of the first's.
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
    // A height of 0 is accepted for a line, while a negative size is refused.
    ASSERT_TRUE(e.Resize(line, 9, 0));
    QTemporaryDir dir;
    const QString path = dir.filePath("label.fr3");
    ASSERT_TRUE(e.Save(path));
    // Saving marks the editor unmodified; the loaded bytes must match the editor's byte for byte.
    EXPECT_FALSE(e.Modified());
    LabelTemplate loaded;
    ASSERT_EQ(loaded.Load(path), LabelTemplate::LoadResult::Loaded);
    EXPECT_EQ(loaded.Bytes(), e.Template().Bytes());
    const QImage edited =
        testing_support::RenderLabel(e.Template(), testing_support::Values(kValues));
    const QImage reloaded = testing_support::RenderLabel(loaded, testing_support::Values(kValues));
    // QImage equality compares every pixel, so the reloaded template must render identically.
    EXPECT_EQ(edited, reloaded);
    // The renamed QR code carries the serial number like the Code 39.
    EXPECT_EQ(testing_support::SerialsOnLabel(loaded, kValues), 2);
}

}  // namespace

namespace {

TEST(LabelEditor, AutoSizedBarcodeIsAsLongAsTheBarsOfTheValuePrinted) {
    // Bars and quiet zones (ten modules a side) at zoom 1, one module a
    // screen unit: Code 39 of eight digits 129 + 20 modules, Code 128 of
    // eight digits 79 + 20, of the text "[SERNUM]" 123 + 20.
    const double mm = 25.4 / 96;
    // printed marks cases where SetPrintedValues runs first; along is the expected length in mm,
    // e.g. 149 modules * 25.4 / 96 = 39.4 mm.
    const struct {
        const char* name;
        const char* type;
        const char* text;
        int rotation;
        bool printed;  // measured on the printed values
        double along;  // mm
    } cases[] = {
        {"BarCode", "bcCode39", "12345678", 0, false, 149 * mm},
        // A long placeholder: the serial number printed decides.
        {"BarCode", "bcCode39", "123456789012345", 0, true, 149 * mm},
        {"BarCode", "bcCode39", "123456789012345", 90, true, 149 * mm},
        {"Other", "bcCode128", "[SERNUM]", 270, true, 99 * mm},
        {"Other", "bcCode128", "[SERNUM]", 0, false, 143 * mm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text + " " + std::to_string(c.rotation));
        LabelEditor e(LabelTemplate::BuiltIn());
        ASSERT_TRUE(e.Rename("BarCode", c.name));
        ASSERT_TRUE(e.SetAttr(c.name, "BarType", c.type));
        ASSERT_TRUE(e.SetAttr(c.name, "Text", c.text));
        ASSERT_TRUE(e.SetAttr(c.name, "Rotation", QString::number(c.rotation)));
        if (c.printed) {
            // After the printed values are set, the shown length follows the printed serial rather
            // than the Text attribute: "[SERNUM]" gives 99 modules printed but 143 when measured
            // as literal text.
            e.SetPrintedValues(testing_support::Values(kValues), "00001234", "7");
        }
        const QRectF file = e.RectMm(c.name);
        const QRectF shown = e.ShownRectMm(c.name);
        const bool turned = c.rotation == 90 || c.rotation == 270;
        // From the object's corner, along its reading direction only.
        EXPECT_EQ(shown.topLeft(), file.topLeft());
        EXPECT_NEAR(turned ? shown.height() : shown.width(), c.along, 0.01);
        // Only the reading direction changes length; the other side keeps the file's size.
        EXPECT_EQ(turned ? shown.width() : shown.height(), turned ? file.width() : file.height());
    }
    LabelEditor e(LabelTemplate::BuiltIn());
    ASSERT_TRUE(e.SetAttr("BarCode", "AutoSize", "False"));
    // Without AutoSize the shown rectangle is just the rectangle in the file.
    EXPECT_EQ(e.ShownRectMm("BarCode"), e.RectMm("BarCode"));
}

// The file's Orientation says what the paper's shape shows, however the
// paper got it.
TEST(LabelEditor, OrientationInTheFileFollowsThePaper) {
    LabelEditor e(LabelTemplate::BuiltIn());
    // The attribute is reread on every call because each paper change rewrites it.
    const auto orientation = [&e] { return e.Template().Page()->Attr(u"Orientation"); };
    EXPECT_TRUE(e.Landscape());
    EXPECT_EQ(orientation(), "poLandscape");  // 50 x 20 mm
    // 15 x 20 mm is taller than wide, hence portrait; the next step makes it 15 x 10, landscape
    // again.
    ASSERT_TRUE(e.SetPage("PaperWidth", 15));
    EXPECT_FALSE(e.Landscape());
    EXPECT_EQ(orientation(), "poPortrait");
    ASSERT_TRUE(e.SetPage("PaperHeight", 10));
    EXPECT_TRUE(e.Landscape());
    EXPECT_EQ(orientation(), "poLandscape");
    // Turning upright swaps 15 x 10 to 10 x 15, so setting the height to 10 then yields a square.
    ASSERT_TRUE(e.SetLandscape(false));
    EXPECT_EQ(orientation(), "poPortrait");
    // A square has no other way round: refused, nothing written.
    ASSERT_TRUE(e.SetPage("PaperHeight", 10));  // 10 x 10 mm
    const QByteArray square = e.Template().Bytes();
    EXPECT_FALSE(e.SetLandscape(true));
    EXPECT_EQ(e.Template().Bytes(), square);
    ASSERT_TRUE(e.NewReport());
    EXPECT_EQ(orientation(), "poPortrait");  // A4 upright
}

}  // namespace

namespace {

using label_engine::AlignEdge;

// Three objects of different places and sizes, lined up on each edge.
TEST(LabelEditor, AlignLinesUpOnTheSelectionOrThePage) {
    struct Case {
        AlignEdge edge;
        std::function<double(const QRectF&)> coordinate;
        // Over the three rectangles: left 5, right 12 + 18 = 30, top 4, bottom 8 + 8 = 16, centres
        // 17.5 and 10.
        double expected_of_three;  // the three objects span 5..30 x 4..16 mm
        // Alone, an object aligns to the page area instead: e.g. its horizontal centre goes to (1
        // + 49) / 2 = 25.
        double expected_alone;     // one object within the page area 1..49 x 1..19
    };
    const Case cases[] = {
        {AlignEdge::Left, [](const QRectF& r) { return r.left(); }, 5, 1},
        {AlignEdge::HCenter, [](const QRectF& r) { return r.center().x(); }, 17.5, 25},
        {AlignEdge::Right, [](const QRectF& r) { return r.right(); }, 30, 49},
        {AlignEdge::Top, [](const QRectF& r) { return r.top(); }, 4, 1},
        {AlignEdge::VCenter, [](const QRectF& r) { return r.center().y(); }, 10, 10},
        {AlignEdge::Bottom, [](const QRectF& r) { return r.bottom(); }, 16, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edge));
        LabelEditor e(LabelTemplate::BuiltIn());
        ASSERT_TRUE(e.Remove("BarCode"));
        QStringList names;
        for (const QRectF& r : {QRectF(5, 4, 10, 2), QRectF(12, 8, 18, 8), QRectF(20, 6, 4, 4)}) {
            QString name;
            ASSERT_TRUE(e.Add(NewObjectKind::Rectangle, 0, 0, &name));
            // Added at 0, 0 and then placed exactly with SetRect, so the starting geometry is
            // known.
            ASSERT_TRUE(e.SetRect(name, r));
            names << name;
        }
        ASSERT_TRUE(e.Align(names, c.edge));
        for (const QString& n : names) {
            EXPECT_NEAR(c.coordinate(e.RectMm(n)), c.expected_of_three, 1e-3) << n.toStdString();
        }
        // Aligning moves objects but never resizes them: the second keeps 18 x 8.
        EXPECT_EQ(Rounded(e.RectMm(names[1])).size(), QSizeF(18, 8));
        ASSERT_TRUE(e.Align({names[0]}, c.edge));
        EXPECT_NEAR(c.coordinate(e.RectMm(names[0])), c.expected_alone, 1e-3);
    }
}

TEST(LabelEditor, DrawingOrderAndPastedNames) {
    LabelEditor e(LabelTemplate::BuiltIn());
    for (int i = 0; i < 3; ++i) {
        // The texts become Memo1 to Memo3, drawn after BarCode in that order.
        ASSERT_TRUE(e.Add(NewObjectKind::Text, i, i));
    }
    const QByteArray before = e.Template().Bytes();
    // The selected objects move to the end of the drawing order and keep their relative order,
    // giving Memo2, Memo3, BarCode, Memo1.
    ASSERT_TRUE(e.BringToFront({"BarCode", "Memo1"}));
    EXPECT_EQ(e.ObjectNames(), QStringList({"Memo2", "Memo3", "BarCode", "Memo1"}));
    e.Stack().undo();
    EXPECT_EQ(e.Template().Bytes(), before);
    e.Stack().redo();
    // Sending to the back keeps the current relative order too: Memo3 came before Memo1, so it
    // stays first.
    ASSERT_TRUE(e.SendToBack({"Memo1", "Memo3"}));
    EXPECT_EQ(e.ObjectNames(), QStringList({"Memo3", "Memo1", "Memo2", "BarCode"}));
    // Pasted twice: the first copy keeps no taken name, the second neither.
    const QByteArray fragment = e.Copy({"BarCode", "Memo2"});
    QStringList first;
    QStringList second;
    ASSERT_TRUE(e.Paste(fragment, 5, 0, &first));
    ASSERT_TRUE(e.Paste(fragment, 10, 0, &second));
    // Taken names are replaced: BarCode becomes BarCodeObj1, and Memo2 takes the next free number,
    // Memo4.
    EXPECT_EQ(first, QStringList({"BarCodeObj1", "Memo4"}));
    EXPECT_EQ(second, QStringList({"BarCodeObj2", "Memo5"}));
    // The paste offset shifts each copy from its source, here Memo2 by 10 mm.
    EXPECT_NEAR(e.RectMm("Memo5").left(), e.RectMm("Memo2").left() + 10, 1e-4);
    EXPECT_EQ(e.Attr("Memo5", "Text"), "[SERNUM]");
    // Into an empty label the names stay as they were.
    LabelEditor other(LabelTemplate::NewReport());
    QStringList kept;
    ASSERT_TRUE(other.Paste(fragment, 0, 0, &kept));
    EXPECT_EQ(kept, QStringList({"BarCode", "Memo2"}));
    // A pasted DTD or an object of unbounded size is refused and changes nothing.
    const QByteArray now = other.Template().Bytes();
    // A fragment with an entity declaration, an absurd width and a NaN font height are each
    // expected to be refused without changing the template.
    const QByteArray hostile[] = {
        "<!DOCTYPE LabelObjects [<!ENTITY e \"xxxxxxxx\">]>"
        "<LabelObjects><TfrxMemoView Name=\"M\" Text=\"&e;&e;\"/></LabelObjects>",
        "<LabelObjects><TfrxMemoView Name=\"M\" Width=\"1e300\"/></LabelObjects>",
        "<LabelObjects><TfrxMemoView Name=\"M\" Font.Height=\"nan\"/></LabelObjects>",
    };
    for (const QByteArray& bytes : hostile) {
        EXPECT_FALSE(other.Paste(bytes, 0, 0)) << bytes.toStdString();
        EXPECT_EQ(other.Template().Bytes(), now);
    }
}

TEST(LabelEditor, MouseGestureIsOneUndoStep) {
    LabelEditor e(LabelTemplate::BuiltIn());
    const QByteArray before = e.Template().Bytes();
    // During a gesture the moves change the template at once but push no step until EndGesture.
    e.BeginGesture();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(e.Move("BarCode", 0.5, 0.25));
    }
    EXPECT_EQ(e.Stack().count(), 0);
    e.EndGesture("Переместить");
    EXPECT_EQ(e.Stack().count(), 1);
    // Ten moves of 0.5 mm add 5 mm to the barcode's starting left edge of 2 mm, giving 7.
    EXPECT_NEAR(e.RectMm("BarCode").left(), 7, 1e-4);
    e.Stack().undo();
    EXPECT_EQ(e.Template().Bytes(), before);
    // A gesture that changes nothing leaves no step.
    e.BeginGesture();
    // An empty gesture pushes nothing, so the count stays at the single earlier step.
    e.EndGesture("Переместить");
    EXPECT_EQ(e.Stack().count(), 1);
}

TEST(LabelEditor, PictureIsKeptInsideTheTemplate) {
    LabelEditor e(LabelTemplate::BuiltIn());
    ASSERT_TRUE(e.Remove("BarCode"));
    QString name;
    ASSERT_TRUE(e.AddPicture(RedPng(), 10, 2, &name));
    LabelTemplate copy;
    QString error;
    // Parsing the bytes into a template with no file behind it shows the picture data travels
    // inside the template itself.
    ASSERT_TRUE(copy.ParseBytes(e.Template().Bytes(), error));
    const QImage shown = testing_support::RenderLabel(copy, testing_support::Values(kValues));
    // 300 dpi: the picture covers 11..21.6 x 3..8.3 mm.
    const auto px = [&](double mm) { return int(mm * shown.width() / 50.0); };
    EXPECT_EQ(shown.pixelColor(px(16), px(5.5)), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(px(30), px(5.5)), QColor(Qt::white));
}

}  // namespace

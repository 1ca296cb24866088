// The label designer driven as a production engineer would: the mouse on the
// page (move, handles, rubber band, Ctrl+click, Ctrl+wheel), the keys, the
// clipboard, the property panel and page setup. The label made is read back
// from its file.
#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

#include "config/temp_dir.h"
#include "label_engine/label_template.h"
#include "label_engine/label_test_support.h"
#include "support/find_control.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/labels/label_canvas.h"
#include "ui/labels/label_designer.h"

class LabelDesignerTest : public QObject {
    Q_OBJECT

  private slots:
    void MouseMovesResizesAndSelects();
    void KeysClipboardAndPanelMakeARicherLabel();
    void TypingAndClosingNeverLoseWork();
    void FieldsKeepTheirKeysAndTheWheel();
    void PanelWritesEachPropertyToItsAttribute();
    void PictureFromAPipeIsRefusedAtOnce();
    void PageShowsWhatIsPrintedAndWhereItGoesWrong();
    void OrientationBoxFollowsThePaper();
    void cleanup() { QCOMPARE(ui::PendingAnswers(), 0); }
};

namespace {

using testing_support::Find;

const labels::LabelValues kValues{"00001234", "7", "1.9", {2026, 3, 5, 0, 0, 0, 0}};

void Picture(QWidget& window, const QString& name) {
    if (qEnvironmentVariableIsSet("KALVET_SCREENSHOTS")) {
        window.grab().save(qEnvironmentVariable("KALVET_SCREENSHOTS") + "/" + name);
    }
}

// A drag with the left button, in a few moves as a hand makes it.
void Drag(ui::LabelCanvas* canvas, QPointF from_mm, QPointF to_mm,
          Qt::KeyboardModifiers mods = {}) {
    const QPoint from = canvas->ToWidget(from_mm).toPoint();
    const QPoint to = canvas->ToWidget(to_mm).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, mods, from);
    for (int i = 1; i <= 4; ++i) {
        const QPointF p = from + QPointF(to - from) * i / 4.0;
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         mods);
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, mods, to);
}

// The designer on the template at path, shown, with the sample values of a device.
std::unique_ptr<ui::LabelDesigner> Open(const QString& path) {
    auto d = std::make_unique<ui::LabelDesigner>(nullptr, path, "00001234", "7",
                                                 testing_support::Values(kValues));
    d->show();
    return d;
}

void Click(ui::LabelCanvas* canvas, QPointF mm, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(canvas, Qt::LeftButton, mods, canvas->ToWidget(mm).toPoint());
}

bool Near(const QRectF& a, const QRectF& b, double tolerance = 1e-3) {
    return std::abs(a.left() - b.left()) < tolerance && std::abs(a.top() - b.top()) < tolerance &&
           std::abs(a.width() - b.width()) < tolerance &&
           std::abs(a.height() - b.height()) < tolerance;
}

QString Text(const QRectF& r) {
    return QString("(%1, %2, %3 x %4)").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

#define EXPECT_RECT(actual, expected) \
    QVERIFY2(Near(actual, expected), qPrintable(Text(actual) + " instead of " + Text(expected)))

QAction* Action(QWidget& d, const char* name) {
    auto* a = d.findChild<QAction*>(name);
    if (a == nullptr) {
        qFatal("no action %s", name);
    }
    return a;
}

}  // namespace

void LabelDesignerTest::MouseMovesResizesAndSelects() {
    testing_support::TempDir dir;
    const auto designer = Open(QString::fromStdString(dir.File("a.fr3")));
    ui::LabelDesigner& d = *designer;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    label_engine::LabelEditor& editor = d.Editor();
    ui::LabelCanvas* canvas = d.Canvas();
    // A new A4 report with three objects apart, at 100 %.
    Action(d, "NewReport")->trigger();
    QCOMPARE(Find<QComboBox>(d, "Zoom")->currentIndex(), 0);  // a large paper is fitted
    Find<QComboBox>(d, "Zoom")->setCurrentIndex(1);
    // The rulers stay beside the page and follow it when it scrolls.
    auto* ruler = Find<QWidget>(d, "RulerTop");
    const QImage unscrolled = ruler->grab().toImage();
    auto* scroll = qobject_cast<QScrollArea*>(canvas->parentWidget()->parentWidget());
    QVERIFY(scroll != nullptr && scroll->horizontalScrollBar()->maximum() > 0);
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    QVERIFY(ruler->isVisible());
    QVERIFY(ruler->grab().toImage() != unscrolled);
    scroll->horizontalScrollBar()->setValue(0);
    QApplication::processEvents();
    QCOMPARE(ruler->grab().toImage(), unscrolled);
    QString memo, shape, qr;
    QVERIFY(editor.Add(label_engine::NewObjectKind::Text, 0, 0, &memo));
    QVERIFY(editor.SetRect(memo, QRectF(20, 20, 30, 5)));
    QVERIFY(editor.Add(label_engine::NewObjectKind::Rectangle, 0, 0, &shape));
    QVERIFY(editor.SetRect(shape, QRectF(20, 40, 20, 10)));
    QVERIFY(editor.Add(label_engine::NewObjectKind::QrCode, 0, 0, &qr));
    QVERIFY(editor.SetRect(qr, QRectF(60, 20, 15, 15)));
    const int steps = editor.Stack().count();

    // Moved by the mouse onto the grid, one undo step.
    Click(canvas, {25, 22});
    QCOMPARE(canvas->SelectedNames(), QStringList{memo});
    Drag(canvas, {25, 22}, {35.3, 26.8});
    EXPECT_RECT(editor.RectMm(memo), QRectF(30, 25, 30, 5));
    QCOMPARE(editor.Stack().count(), steps + 1);
    // Without snapping the object goes where the mouse puts it.
    Find<QCheckBox>(d, "SnapToGrid")->setChecked(false);
    Drag(canvas, {35, 27}, {41.4, 27});
    QVERIFY2(std::abs(editor.RectMm(memo).left() - 36.4) < 0.3,
             qPrintable(Text(editor.RectMm(memo))));
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    Find<QCheckBox>(d, "SnapToGrid")->setChecked(true);
    EXPECT_RECT(editor.RectMm(memo), QRectF(30, 25, 30, 5));

    // The bottom right handle of the rectangle.
    Click(canvas, {21, 41});
    QCOMPARE(canvas->Selected(), shape);
    Drag(canvas, {40, 50}, {45.2, 57.9});
    EXPECT_RECT(editor.RectMm(shape), QRectF(20, 40, 25, 18));
    // The top left one, past the opposite corner: the size stops at zero.
    Drag(canvas, {20, 40}, {50, 41});
    EXPECT_RECT(editor.RectMm(shape), QRectF(45, 41, 0, 17));
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);

    // A rubber band from the free paper takes what it touches; Ctrl+click adds and drops.
    Drag(canvas, {15, 15}, {65, 30});
    QCOMPARE(canvas->SelectedNames(), QStringList({memo, qr}));
    Click(canvas, {30, 50}, Qt::ControlModifier);
    Click(canvas, {40, 27}, Qt::ControlModifier);
    QCOMPARE(canvas->SelectedNames(), QStringList({qr, shape}));
    // Dragging one moves all selected.
    Drag(canvas, {67, 27}, {77, 27});
    EXPECT_RECT(editor.RectMm(qr), QRectF(70, 20, 15, 15));
    EXPECT_RECT(editor.RectMm(shape), QRectF(30, 40, 25, 18));
    QCOMPARE(canvas->SelectedNames(), QStringList({qr, shape}));
    Action(d, "AlignTop")->trigger();
    QCOMPARE(editor.RectMm(shape).top(), editor.RectMm(qr).top());
    Action(d, "BringToFront")->trigger();  // drawing order: the memo, then the two
    Action(d, "SendToBack")->trigger();
    QCOMPARE(editor.ObjectNames(), QStringList({shape, qr, memo}));

    // Ctrl+wheel zooms in a quarter per notch; the zoom box says so.
    QWheelEvent wheel(canvas->ToWidget({10, 10}), canvas->mapToGlobal(canvas->ToWidget({10, 10})),
                      QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    QCOMPARE(canvas->Zoom(), 1.25);
    QCOMPARE(Find<QComboBox>(d, "Zoom")->currentText(), QString("125 %"));
    QApplication::sendEvent(canvas, &wheel);
    QCOMPARE(canvas->Zoom(), 1.5625);
    QCOMPARE(Find<QComboBox>(d, "Zoom")->currentText(), QString("156 %"));

    QTest::keyClick(canvas, Qt::Key_Delete);
    QCOMPARE(editor.ObjectNames(), QStringList{memo});
    QCOMPARE(canvas->SelectedNames(), QStringList());
    // Every step undone: the report as it was before the mouse.
    while (editor.Stack().index() > steps) {
        editor.Stack().undo();
    }
    EXPECT_RECT(editor.RectMm(memo), QRectF(20, 20, 30, 5));
    EXPECT_RECT(editor.RectMm(shape), QRectF(20, 40, 20, 10));
    QCOMPARE(editor.ObjectNames(), QStringList({memo, shape, qr}));
    editor.Stack().setClean();  // closes without asking
}

void LabelDesignerTest::KeysClipboardAndPanelMakeARicherLabel() {
    testing_support::TempDir dir;
    const QString path = QString::fromStdString(dir.File("Этикетка 2.fr3"));
    const auto designer = Open(path);
    ui::LabelDesigner& d = *designer;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    Picture(d, "label-designer.png");
    label_engine::LabelEditor& editor = d.Editor();
    ui::LabelCanvas* canvas = d.Canvas();
    const auto spin = [&](const char* name, double value) {
        Find<QDoubleSpinBox>(d, name)->setValue(value);
    };
    // Page setup: a taller label; margins too wide for the paper are refused with a message.
    spin("PaperWidth", 60);
    spin("PaperHeight", 30);
    QCOMPARE(editor.Template().PaperWidthMm(), 60.0);
    QCOMPARE(editor.Template().PaperHeightMm(), 30.0);
    ui::AnswerNextModal([](QDialog& message) { message.accept(); });
    spin("LeftMargin", 59.5);
    QCOMPARE(editor.Template().MarginMm(u"Left"), 1.0);
    QCOMPARE(Find<QDoubleSpinBox>(d, "LeftMargin")->value(), 1.0);

    // The Code 39 up top, smaller, with room for its quiet zone inside the frame.
    Click(canvas, {20, 10});
    QCOMPARE(canvas->Selected(), QString("BarCode"));
    spin("PropertyLeft", 5);
    spin("PropertyTop", 2);
    spin("PropertyHeight", 12);
    Find<QCheckBox>(d, "PropertyShowText")->setChecked(false);
    QCOMPARE(editor.Attr("BarCode", "ShowText"), QString("False"));

    // A text line with a variable from the menu, bold.
    QTest::mouseClick(Find<QToolBar>(d, "DesignerTools")->widgetForAction(Action(d, "AddText")),
                      Qt::LeftButton);
    const QString memo = canvas->Selected();
    QCOMPARE(editor.Kind(memo), QString("TfrxMemoView"));
    auto* text = Find<QLineEdit>(d, "PropertyText");
    text->setText("S/N ");
    text->setCursorPosition(4);
    QAction* sernum = nullptr;
    for (QAction* a : Find<QToolButton>(d, "InsertVariable")->menu()->actions()) {
        if (a->data().toString() == "SERNUM") {
            sernum = a;
        }
    }
    QVERIFY(sernum != nullptr);
    sernum->trigger();
    QCOMPARE(editor.Attr(memo, "Text"), QString("S/N [SERNUM]"));
    Find<QCheckBox>(d, "PropertyBold")->setChecked(true);
    QCOMPARE(editor.Attr(memo, "Font.Style"), QString("1"));
    spin("PropertyLeft", 3);
    spin("PropertyTop", 15);
    spin("PropertyWidth", 32);

    // Ctrl+D: a second line 2 mm lower and right, typed over; arrows put it in place.
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_D, Qt::ControlModifier);
    const QString second = canvas->Selected();
    QVERIFY(second != memo && editor.Kind(second) == "TfrxMemoView");
    QVERIFY(Near(editor.RectMm(second), editor.RectMm(memo).translated(2, 2)));
    text->setFocus();
    text->setText("Серия [NSER]  ПО [PO]");  // the test's keyboard types no Cyrillic
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(editor.Attr(second, "Text"), QString("Серия [NSER]  ПО [PO]"));
    QTest::keyClick(canvas, Qt::Key_Left);
    QTest::keyClick(canvas, Qt::Key_Left);
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(canvas, Qt::Key_Down);
    }
    QTest::keyClick(canvas, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(Near(editor.RectMm(second), editor.RectMm(memo).translated(0, 5)));

    // Ctrl+C, Ctrl+V: a copy beside it, with a new name; Delete takes it away again.
    QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    const QString pasted = canvas->Selected();
    QVERIFY(pasted != second && editor.Attr(pasted, "Text") == editor.Attr(second, "Text"));
    QTest::keyClick(canvas, Qt::Key_Delete);
    QVERIFY(!editor.ObjectNames().contains(pasted));

    // A QR code renamed BarCode1 carries the serial number; a frame all round, at the back.
    Action(d, "AddQrCode")->trigger();
    auto* name = Find<QLineEdit>(d, "PropertyName");
    name->setText("BarCode1");
    emit name->editingFinished();
    QCOMPARE(canvas->Selected(), QString("BarCode1"));
    spin("PropertyWidth", 11);
    spin("PropertyHeight", 11);
    spin("PropertyLeft", 46);
    spin("PropertyTop", 15);
    Action(d, "AddRectangle")->trigger();
    spin("PropertyWidth", 58);
    spin("PropertyHeight", 28);
    spin("PropertyLeft", 1);
    spin("PropertyTop", 1);
    Find<QDoubleSpinBox>(d, "PropertyLineWidth")->setValue(2);
    Action(d, "SendToBack")->trigger();
    QCOMPARE(editor.ObjectNames().first(), canvas->Selected());

    // Tab goes from property to property.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Tab);
    QVERIFY(d.focusWidget() != nullptr);
    QCOMPARE(d.focusWidget()->objectName(), QString("PropertyLeft"));

    // The sample values instead of the variable names, at three window sizes.
    Find<QCheckBox>(d, "ShowValues")->setChecked(true);
    canvas->Select("BarCode1");
    for (const QSize size : {QSize(800, 560), QSize(1093, 600), QSize(1920, 1080)}) {
        d.resize(size);
        QApplication::processEvents();
        Picture(d, QString("label-designer-rich-%1x%2.png").arg(size.width()).arg(size.height()));
    }

    // Saved and read back: the label as printed carries the serial number twice.
    QTest::keyClick(canvas, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!editor.Modified());
    label_engine::LabelTemplate saved;
    QCOMPARE(saved.Load(path), label_engine::LabelTemplate::LoadResult::Loaded);
    QCOMPARE(saved.Bytes(), editor.Template().Bytes());
    QCOMPARE(testing_support::SerialsOnLabel(saved, kValues), 2);
    d.reject();  // saved: no question
    QVERIFY(!d.isVisible());
}

void LabelDesignerTest::TypingAndClosingNeverLoseWork() {
    testing_support::TempDir dir;
    const QString path = QString::fromStdString(dir.File("b.fr3"));
    // Ctrl+S while a property is still being typed saves what is typed.
    {
        const auto designer = Open(path);
        ui::LabelDesigner& d = *designer;
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Action(d, "AddText")->trigger();
        auto* text = Find<QLineEdit>(d, "PropertyText");
        text->setFocus();
        text->setText("[NSER]-[SERNUM]");
        QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!d.Editor().Modified());
        label_engine::LabelTemplate saved;
        QCOMPARE(saved.Load(path), label_engine::LabelTemplate::LoadResult::Loaded);
        QCOMPARE(saved.Find(u"Memo1")->Attr(u"Text"), QString("[NSER]-[SERNUM]"));
    }
    // Closing with changes: Escape (or "Отмена") goes back to the label;
    // "Не сохранять" drops the changes, "Сохранить" writes them.
    const struct {
        const char* answer;  // a button, or "" for the Escape key
        bool closed;
        bool written;
    } cases[] = {{"", false, false}, {"Не сохранять", true, false}, {"Сохранить", true, true}};
    for (const auto& c : cases) {
        const QByteArray before =
            QByteArray::fromStdString(testing_support::ReadBytes(path.toStdString()));
        const auto designer = Open(path);
        ui::LabelDesigner& d = *designer;
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Action(d, "AddRectangle")->trigger();
        QString asked;
        ui::AnswerNextModal([&](QDialog& question) {
            asked = question.objectName();
            if (QString(c.answer).isEmpty()) {
                QTest::keyClick(&question, Qt::Key_Escape);
                return;
            }
            for (auto* button : question.findChildren<QPushButton*>()) {
                if (button->text() == c.answer) {
                    button->click();
                }
            }
        });
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(asked, QString("DesignerCloseQuestion"));
        QCOMPARE(!d.isVisible(), c.closed);
        QCOMPARE(d.Editor().Modified(), !c.written);
        const QByteArray after =
            QByteArray::fromStdString(testing_support::ReadBytes(path.toStdString()));
        QCOMPARE(after != before, c.written);
        d.Editor().Stack().setClean();  // the case's designer goes without asking
    }
}

void LabelDesignerTest::FieldsKeepTheirKeysAndTheWheel() {
    testing_support::TempDir dir;
    const auto designer = Open(QString::fromStdString(dir.File("c.fr3")));
    ui::LabelDesigner& d = *designer;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    label_engine::LabelEditor& editor = d.Editor();
    ui::LabelCanvas* canvas = d.Canvas();
    canvas->Select("BarCode");
    // Ctrl+A and Delete in a field act on its text, not on the label.
    auto* text = Find<QLineEdit>(d, "PropertyText");
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(d.focusWidget(), text);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Delete);
    QCOMPARE(text->text(), QString());
    QCOMPARE(editor.ObjectNames(), QStringList{"BarCode"});
    text->undo();
    // The wheel over a box that is not being edited leaves its value alone.
    auto* size = Find<QSpinBox>(d, "PropertyFontSize");
    const int steps = editor.Stack().count();
    QWheelEvent wheel(QPointF(5, 5), size->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(size, &wheel);
    QCOMPARE(size->value(), 12);
    QCOMPARE(editor.Stack().count(), steps);
    // Ctrl+wheel beside the paper zooms the page.
    const double zoom = canvas->Zoom();
    auto* viewport = canvas->parentWidget();
    QWheelEvent ctrl_wheel(QPointF(2, 2), viewport->mapToGlobal(QPointF(2, 2)), QPoint(),
                           QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                           false);
    QApplication::sendEvent(viewport, &ctrl_wheel);
    QCOMPARE(canvas->Zoom(), zoom * 1.25);
    // Width by data off: the barcode keeps the width it shows, in one step.
    const QRectF shown = editor.ShownRectMm("BarCode");
    Find<QCheckBox>(d, "PropertyAutoSize")->setChecked(false);
    QCOMPARE(editor.Attr("BarCode", "AutoSize"), QString("False"));
    QVERIFY(Near(editor.RectMm("BarCode"), shown));
    QVERIFY(Find<QDoubleSpinBox>(d, "PropertyWidth")->isEnabled());
    QCOMPARE(editor.Stack().count(), steps + 1);
    editor.Stack().setClean();
}

void LabelDesignerTest::PanelWritesEachPropertyToItsAttribute() {
    testing_support::TempDir dir;
    const auto designer = Open(QString::fromStdString(dir.File("d.fr3")));
    ui::LabelDesigner& d = *designer;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    label_engine::LabelEditor& editor = d.Editor();
    const auto choose = [&](const char* box, int index) {
        return [&d, box, index] { Find<QComboBox>(d, box)->setCurrentIndex(index); };
    };
    const auto check = [&](const char* box, bool on) {
        return [&d, box, on] { Find<QCheckBox>(d, box)->setChecked(on); };
    };
    const struct {
        const char* object;  // "BarCode", or "" for a new text
        std::function<void()> edit;
        const char* attribute;
        const char* value;
    } cases[] = {
        {"", [&] { Find<QSpinBox>(d, "PropertyFontSize")->setValue(20); }, "Font.Height", "-20"},
        {"", check("PropertyItalic", true), "Font.Style", "2"},
        {"", choose("PropertyAlign", 1), "HAlign", "haCenter"},
        {"", choose("PropertyVAlign", 2), "VAlign", "vaBottom"},
        {"", choose("PropertyRotation", 3), "Rotation", "270"},
        {"", check("FrameBottom", true), "Frame.Typ", "8"},
        {"", [&] { Find<QDoubleSpinBox>(d, "PropertyLineWidth")->setValue(2.5); }, "Frame.Width",
         "2.5"},
        {"BarCode", choose("PropertyKind", 1), "BarType", "bcCode128"},
        {"BarCode", check("PropertyShowText", false), "ShowText", "False"},
        {"BarCode", [&] { Find<QDoubleSpinBox>(d, "PropertyRatio")->setValue(2.5); },
         "WideBarRatio", "2.5"},
    };
    for (const auto& c : cases) {
        QString name = c.object;
        if (name.isEmpty()) {
            Action(d, "AddText")->trigger();
            name = d.Canvas()->Selected();
        }
        d.Canvas()->Select(name);
        const int steps = editor.Stack().count();
        c.edit();
        QCOMPARE(editor.Attr(name, c.attribute), QString(c.value));
        QCOMPARE(editor.Stack().count(), steps + 1);  // one step, nothing else written
    }
    editor.Stack().setClean();
}

// A FIFO chosen as a picture: refused with its name, without waiting for a writer.
void LabelDesignerTest::PictureFromAPipeIsRefusedAtOnce() {
    testing_support::TempDir dir;
    const auto designer = Open(QString::fromStdString(dir.File("e.fr3")));
    ui::LabelDesigner& d = *designer;
    const std::string fifo = dir.File("picture.png");
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    const QByteArray before = d.Editor().Template().Bytes();
    QString shown;
    ui::AnswerNextFileDialog(QString::fromStdString(fifo));
    ui::AnswerNextModal([&shown](QDialog& message) {
        shown = qobject_cast<ui::TFormMessage*>(&message)->Panel()->text();
        message.accept();
    });
    Action(d, "AddPicture")->trigger();
    QVERIFY2(shown.contains(QString::fromStdString(fifo)), qPrintable(shown));
    QCOMPARE(d.Editor().Template().Bytes(), before);
}

namespace {

// The box of the pixels of the canvas for which is(colour) holds, within
// the widget rectangle area.
QRect PixelsWhere(const QImage& image, const QRect& area,
                  const std::function<bool(const QColor&)>& is) {
    QRect found;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (is(image.pixelColor(x, y))) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

bool Black(const QColor& c) {
    return c.red() < 80 && c.green() < 80 && c.blue() < 80;
}

bool Red(const QColor& c) {
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

QRect Widget(ui::LabelCanvas* canvas, const QRectF& mm) {
    return QRectF(canvas->ToWidget(mm.topLeft()), canvas->ToWidget(mm.bottomRight()))
        .toAlignedRect();
}

}  // namespace

// New objects, a turned barcode, the width by data, an EAN-13 of a variable
// and an object off the paper, as the page shows them.
void LabelDesignerTest::PageShowsWhatIsPrintedAndWhereItGoesWrong() {
    testing_support::TempDir dir;
    const auto designer = Open(QString::fromStdString(dir.File("f.fr3")));
    ui::LabelDesigner& d = *designer;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.resize(1093, 600);
    QApplication::processEvents();
    label_engine::LabelEditor& editor = d.Editor();
    ui::LabelCanvas* canvas = d.Canvas();
    // Every "add" gives the same text: the serial number.
    for (const char* add : {"AddText", "AddBarcode", "AddQrCode"}) {
        Action(d, add)->trigger();
        QCOMPARE(editor.Attr(canvas->Selected(), "Text"), QString("[SERNUM]"));
        Action(d, "Delete")->trigger();
    }
    // The default barcode with a long placeholder: its width is that of the
    // eight digits printed (bars and quiet zones of Code 39, 149 modules).
    canvas->Select("BarCode");
    auto* text = Find<QLineEdit>(d, "PropertyText");
    text->setText("123456789012345");
    emit text->editingFinished();
    const double printed = 149 * 25.4 / 96;
    QCOMPARE(Find<QDoubleSpinBox>(d, "PropertyWidth")->value(), std::round(printed * 10) / 10);
    // Turned a quarter: the frame stands from the corner downwards on a
    // taller label, and the bars lie inside it and read.
    Find<QDoubleSpinBox>(d, "PaperHeight")->setValue(50);
    canvas->Select("BarCode");
    Find<QComboBox>(d, "PropertyRotation")->setCurrentIndex(1);
    QCOMPARE(editor.Attr("BarCode", "Rotation"), QString("90"));
    const QRectF frame = editor.ShownRectMm("BarCode");
    QVERIFY2(std::abs(frame.height() - printed) < 0.01, qPrintable(Text(frame)));
    QCOMPARE(frame.topLeft(), editor.RectMm("BarCode").topLeft());
    canvas->SelectMany({});
    QApplication::processEvents();
    QImage page = canvas->grab().toImage();
    const QRect ink = PixelsWhere(page, page.rect(), Black);
    QVERIFY2(Widget(canvas, frame).adjusted(-1, -1, 1, 1).contains(ink),
             qPrintable(QString("ink %1,%2 %3x%4")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())));
    QCOMPARE(testing_support::ReadBarcode(page).text, std::string("00001234"));

    // EAN-13 of a variable: the page says why there are no bars.
    Action(d, "AddBarcode")->trigger();
    const QString ean = canvas->Selected();
    Find<QComboBox>(d, "PropertyKind")->setCurrentIndex(2);
    QCOMPARE(editor.Attr(ean, "BarType"), QString("bcCodeEAN13"));
    Find<QDoubleSpinBox>(d, "PropertyLeft")->setValue(12);
    Find<QDoubleSpinBox>(d, "PropertyTop")->setValue(42);
    Find<QDoubleSpinBox>(d, "PropertyHeight")->setValue(6);
    canvas->SelectMany({});
    QApplication::processEvents();
    page = canvas->grab().toImage();
    const QRect ean_frame = Widget(canvas, editor.ShownRectMm(ean));
    QVERIFY(PixelsWhere(page, ean_frame, Red).width() > ean_frame.width() / 2);
    QVERIFY(canvas->OffPaper().isEmpty());

    // Partly off the paper: outlined in red dashes beyond the paper's edge.
    Action(d, "AddText")->trigger();
    const QString memo = canvas->Selected();
    Find<QDoubleSpinBox>(d, "PropertyLeft")->setValue(40);
    Find<QDoubleSpinBox>(d, "PropertyTop")->setValue(10);
    QCOMPARE(canvas->OffPaper(), QStringList{memo});
    canvas->SelectMany({});
    canvas->resize(canvas->sizeHint());
    QApplication::processEvents();
    page = canvas->grab().toImage();
    const QRect right_of_paper(canvas->ToWidget({50.5, 0}).toPoint(), page.rect().bottomRight());
    QVERIFY(!PixelsWhere(page, right_of_paper, Red).isEmpty());
    canvas->Select(memo);
    QApplication::processEvents();  // the panel lays out the memo's rows
    Picture(d, "label-designer-marks.png");
    Find<QDoubleSpinBox>(d, "PropertyLeft")->setValue(10);
    QVERIFY(canvas->OffPaper().isEmpty());
    editor.Stack().setClean();
}

// The orientation box says landscape exactly when the paper is wider than
// high, and the file says the same.
void LabelDesignerTest::OrientationBoxFollowsThePaper() {
    testing_support::TempDir dir;
    const QString path = QString::fromStdString(dir.File("g.fr3"));
    const auto designer = Open(path);
    ui::LabelDesigner& d = *designer;
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    label_engine::LabelEditor& editor = d.Editor();
    auto* box = Find<QComboBox>(d, "PaperOrientation");
    const auto file = [&] { return editor.Template().Page()->Attr(u"Orientation"); };
    const struct {
        const char* field;  // typed, or "" for a choice in the box
        double mm;
        int choice;
        bool landscape;
        double width;
        double height;
    } steps[] = {
        {nullptr, 0, -1, true, 50, 20},  // the built-in label as opened
        {"PaperWidth", 15, -1, false, 15, 20},
        {"PaperHeight", 10, -1, true, 15, 10},
        {nullptr, 0, 0, false, 10, 15},  // "Книжная" turns it
        {"PaperHeight", 10, -1, false, 10, 10},
        {nullptr, 0, 1, false, 10, 10},  // a square cannot turn
    };
    for (const auto& s : steps) {
        if (s.field != nullptr) {
            auto* field = Find<QDoubleSpinBox>(d, s.field);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::number(s.mm));
            QTest::keyClick(field, Qt::Key_Return);
        } else if (s.choice >= 0) {
            box->setCurrentIndex(s.choice);
        }
        QCOMPARE(editor.Template().PaperWidthMm(), s.width);
        QCOMPARE(editor.Template().PaperHeightMm(), s.height);
        QCOMPARE(box->currentIndex(), s.landscape ? 1 : 0);
        QCOMPARE(file(), QString(s.landscape ? "poLandscape" : "poPortrait"));
    }
    QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
    label_engine::LabelTemplate saved;
    QCOMPARE(saved.Load(path), label_engine::LabelTemplate::LoadResult::Loaded);
    QCOMPARE(saved.Page()->Attr(u"Orientation"), QString("poPortrait"));
}

QTEST_MAIN(LabelDesignerTest)
#include "label_designer_test.moc"

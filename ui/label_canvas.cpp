/*
 * Draws the label editor's template at a zoom on grey with a 16-pixel border, and lets the
 * operator select, move and delete its objects. Millimetres and pixels convert through PixelsPerMm
 * and the border offset, so painting, sizing and hit testing agree. The editor is held by
 * reference and must outlive the canvas. Arrow keys move the selection 1 mm, or 0.1 mm with Shift,
 * and Delete removes it.
 */
#include "ui/label_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {

constexpr int kBorder = 16;  // grey around the paper, pixels

}  // namespace

LabelCanvas::LabelCanvas(label_engine::LabelEditor& editor, QWidget* parent)
    : QWidget(parent), editor_(editor) {
    setObjectName("DesignerPage");
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
}

double LabelCanvas::PixelsPerMm() const {
    // 25.4 mm to the inch: at 96 dpi and zoom 1, one millimetre is about 3.78 pixels.
    return logicalDpiX() / 25.4 * zoom_;
}

void LabelCanvas::SetZoom(double zoom) {
    zoom_ = zoom;
    // The widget's size follows the paper at the new zoom.
    resize(sizeHint());
    updateGeometry();
    update();
}

void LabelCanvas::SetValues(label_engine::VariableValues values, const QString& serial,
                            const QString& series) {
    values_ = std::move(values);
    serial_ = serial;
    series_ = series;
    update();
}

void LabelCanvas::Select(const QString& name) {
    // SelectionChanged fires only on a real change; the repaint always happens, since the object's
    // rectangle may have moved.
    if (name != selected_) {
        selected_ = name;
        emit SelectionChanged(name);
    }
    update();
}

QPointF LabelCanvas::ToWidget(QPointF mm) const {
    // Example: 10 mm at 3.78 pixels per millimetre lands at 16 + 37.8 = 53.8 pixels.
    return QPointF(kBorder, kBorder) + mm * PixelsPerMm();
}

QSize LabelCanvas::sizeHint() const {
    const auto& t = editor_.Template();
    return QSize(int(t.PaperWidthMm() * PixelsPerMm()) + 2 * kBorder,
                 int(t.PaperHeightMm() * PixelsPerMm()) + 2 * kBorder);
}

void LabelCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(160, 160, 160));
    const auto& t = editor_.Template();
    const QRectF paper(ToWidget({0, 0}), ToWidget({t.PaperWidthMm(), t.PaperHeightMm()}));
    // The copy parsed from the template's bytes takes the barcode texts, so the editor's own
    // template stays unchanged.
    if (values_) {
        // The label as printed: the named barcodes carry the serial number and series.
        label_engine::LabelTemplate shown;
        QString error;
        shown.ParseBytes(t.Bytes(), error);
        shown.SetBarcodeTexts(serial_, series_);
        label_engine::LabelRenderer(shown, values_).Render(p, paper);
    } else {
        // Without values, each variable shows as its name in square brackets.
        label_engine::LabelRenderer(t, [](const QString& name) {
            return "[" + name + "]";
        }).Render(p, paper);
    }
    p.setPen(QPen(QColor(0, 120, 215), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // The printable area inside the four margins, in dashed blue.
    const QRectF area(ToWidget({t.MarginMm(u"Left"), t.MarginMm(u"Top")}),
                      ToWidget({t.PaperWidthMm() - t.MarginMm(u"Right"),
                                t.PaperHeightMm() - t.MarginMm(u"Bottom")}));
    p.drawRect(area);
    const QRectF mm = editor_.ShownRectMm(selected_);
    // Only an object that still exists gets the red frame and its four 5-pixel corner handles.
    if (editor_.ObjectNames().contains(selected_)) {
        const QRectF r(ToWidget(mm.topLeft()), ToWidget(mm.bottomRight()));
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        p.drawRect(r.adjusted(-1, -1, 1, 1));
        p.setBrush(Qt::red);
        p.setPen(Qt::NoPen);
        for (const QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            p.drawRect(QRectF(c - QPointF(2.5, 2.5), QSizeF(5, 5)));
        }
    }
}

void LabelCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // The inverse of ToWidget: widget pixels back to paper millimetres.
    const QPointF mm = (event->position() - QPointF(kBorder, kBorder)) / PixelsPerMm();
    // The topmost object under the mouse: the last one drawn. Lines have no
    // area, so every object gets half a millimetre around it.
    const QStringList names = editor_.ObjectNames();
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        // Normalising keeps a rectangle with negative width or height testable.
        if (editor_.ShownRectMm(*it).normalized().adjusted(-0.5, -0.5, 0.5, 0.5).contains(mm)) {
            Select(*it);
            return;
        }
    }
    Select({});
}

void LabelCanvas::keyPressEvent(QKeyEvent* event) {
    // Without a selection every key gets the default handling.
    if (selected_.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 0.1 : 1.0;
    switch (event->key()) {
        case Qt::Key_Left:
            editor_.Move(selected_, -step, 0);
            return;
        case Qt::Key_Right:
            editor_.Move(selected_, step, 0);
            return;
        case Qt::Key_Up:
            editor_.Move(selected_, 0, -step);
            return;
        case Qt::Key_Down:
            editor_.Move(selected_, 0, step);
            return;
        case Qt::Key_Delete:
            editor_.Remove(selected_);
            // Clearing the selection also emits SelectionChanged with an empty name.
            Select({});
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace ui

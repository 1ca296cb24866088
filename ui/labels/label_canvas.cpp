/*
 * Draws and edits the label page for a LabelEditor. Painting renders a copy of the template with
 * the serial and series on its named barcodes, then draws the grid, the editor's dashed area, red
 * frames around objects past the paper, and the selection with its eight handles. A mouse press
 * picks a gesture kept in drag_: a resize by a handle, a rubber band over empty paper, a
 * Ctrl-click toggle, or a pending move that becomes a move once the pointer passes the start-drag
 * distance. Moves and resizes are bracketed by BeginGesture and EndGesture. Pixels and millimetres
 * convert through kOrigin and PixelsPerMm.
 */
#include "ui/labels/label_canvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// kOrigin equals kGap: the paper's top left sits kGap pixels in, and sizeHint adds kGap again on
// the far side.
constexpr int kGap = 12;  // grey around the paper
constexpr int kOrigin = kGap;
// A handle is drawn 6 pixels wide, but HandleAt accepts a point up to 6 pixels from the handle's
// centre on each axis, which is a 12-pixel square.
constexpr double kHandle = 6;  // a resize handle's side, pixels
const QColor kSelection(0, 120, 215);

}  // namespace

LabelCanvas::LabelCanvas(label_engine::LabelEditor& editor, QWidget* parent)
    : QWidget(parent), editor_(editor) {
    setObjectName("DesignerPage");
    // Focus by click and by Tab, so the arrow and Delete keys reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rectangle itself.
    setAutoFillBackground(false);
    setMouseTracking(true);  // the cursor tells a handle from an object
}

// For example, at 96 logical dpi and zoom 2 this gives 96 / 25.4 × 2, about 7.56 pixels per
// millimetre.
double LabelCanvas::PixelsPerMm() const {
    return logicalDpiX() / 25.4 * zoom_;
}

// resize applies the new size at once inside the scroll area, and updateGeometry tells layouts
// that the hint changed.
void LabelCanvas::SetZoom(double zoom) {
    zoom_ = zoom;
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

// Kept apart from values_: paintEvent passes printed_ to SizeBy only when it is drawing names.
void LabelCanvas::SetPrintedValues(label_engine::VariableValues values, const QString& serial,
                                   const QString& series) {
    printed_ = std::move(values);
    serial_ = serial;
    series_ = series;
    update();
}

// Lists objects whose normalized shown rectangle leaves the paper on any side by more than 1e-6
// mm. For example, on 58 mm paper an object ending at 58.0000001 mm is not listed, but one
// reaching 58.1 mm is.
QStringList LabelCanvas::OffPaper() const {
    const QSizeF paper = PaperMm();
    const double e = 1e-6;  // a file's rounding is no step off
    QStringList off;
    for (const QString& name : editor_.ObjectNames()) {
        const QRectF r = editor_.ShownRectMm(name).normalized();
        if (r.left() < -e || r.top() < -e || r.right() > paper.width() + e ||
            r.bottom() > paper.height() + e) {
            off << name;
        }
    }
    return off;
}

void LabelCanvas::SetGridShown(bool shown) {
    grid_shown_ = shown;
    update();
}

void LabelCanvas::SetSnap(bool snap) {
    snap_ = snap;
}

// Keeps the given names that the editor knows, in the given order and without duplicates.
// SelectionChanged is emitted only when the result differs from selection_, but the page repaints
// every time.
void LabelCanvas::SelectMany(const QStringList& names) {
    QStringList kept;
    const QStringList objects = editor_.ObjectNames();
    for (const QString& n : names) {
        if (objects.contains(n) && !kept.contains(n)) {
            kept << n;
        }
    }
    if (kept != selection_) {
        selection_ = kept;
        emit SelectionChanged();
    }
    update();
}

// Re-filtering the current selection drops names that an undo or a removal has taken out of the
// editor.
void LabelCanvas::DropGone() {
    SelectMany(selection_);
}

// ToWidget and ToMm are inverses. For example, at 96 dpi and zoom 1, 10 mm maps to 12 + 37.8,
// about 49.8 pixels, and back again.
QPointF LabelCanvas::ToWidget(QPointF mm) const {
    return QPointF(kOrigin, kOrigin) + mm * PixelsPerMm();
}

QPointF LabelCanvas::ToMm(QPointF widget) const {
    return (widget - QPointF(kOrigin, kOrigin)) / PixelsPerMm();
}

QSizeF LabelCanvas::PaperMm() const {
    return QSizeF(editor_.Template().PaperWidthMm(), editor_.Template().PaperHeightMm());
}

// The page covers the paper or the furthest object plus 1 mm, whichever is larger, plus kGap on
// both sides. For example, at 3.78 px/mm, 58 mm paper with an object reaching x = 60 gives int(61
// × 3.78) + 24 = 254 pixels wide.
QSize LabelCanvas::sizeHint() const {
    const auto& t = editor_.Template();
    // Objects past the paper's edge stay within reach (their handles too).
    QSizeF extent(t.PaperWidthMm(), t.PaperHeightMm());
    for (const QString& name : editor_.ObjectNames()) {
        const QRectF r = editor_.ShownRectMm(name).normalized();
        extent = extent.expandedTo(QSizeF(r.right() + 1, r.bottom() + 1));
    }
    return QSize(int(extent.width() * PixelsPerMm()) + kOrigin + kGap,
                 int(extent.height() * PixelsPerMm()) + kOrigin + kGap);
}

void LabelCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(160, 160, 160));
    const auto& t = editor_.Template();
    const QRectF paper(ToWidget({0, 0}), ToWidget({t.PaperWidthMm(), t.PaperHeightMm()}));
    // The label as printed: the named barcodes carry the serial number and
    // series (their own text is a placeholder).
    label_engine::LabelTemplate shown;
    QString error;
    shown.ParseBytes(t.Bytes(), error);
    shown.SetBarcodeTexts(serial_, series_);
    // With values set, variables show those values. Without them, a renderer replaces each
    // variable with its bracketed name.
    if (values_) {
        label_engine::LabelRenderer(shown, values_).Render(p, paper);
    } else {
        label_engine::LabelRenderer names(shown,
                                          [](const QString& name) { return "[" + name + "]"; });
        names.SizeBy(printed_);
        names.Render(p, paper);
    }
    if (grid_shown_) {
        PaintGrid(p, paper);
    }
    p.setPen(QPen(kSelection, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    const QRectF area = editor_.AreaMm();
    p.drawRect(QRectF(ToWidget(area.topLeft()), ToWidget(area.bottomRight())));
    PaintOffPaper(p);
    PaintSelection(p);
    // The band is kept in widget pixels, so it is drawn without conversion.
    if (drag_ == Drag::Band) {
        p.setPen(QPen(kSelection, 1, Qt::DotLine));
        p.setBrush(QColor(0, 120, 215, 40));
        p.drawRect(band_.normalized());
    }
}

void LabelCanvas::PaintGrid(QPainter& p, const QRectF& paper) const {
    const auto& t = editor_.Template();
    // A line closer than 4 pixels to the next is noise: then every 5 mm.
    const double step = kGridMm * PixelsPerMm() >= 4 ? kGridMm : 5 * kGridMm;
    // A pen width of 0 is cosmetic in QPainter: one pixel at any zoom.
    const QPen light(QColor(0, 120, 215, 30), 0);
    const QPen strong(QColor(0, 120, 215, 60), 0);
    // Lines start at i = 1 and stop before the paper's far edge, so the paper's own borders are
    // not overdrawn.
    for (int i = 1; i * step < t.PaperWidthMm(); ++i) {
        p.setPen(std::lround(i * step) % 5 == 0 ? strong : light);
        const double x = ToWidget({i * step, 0}).x();
        p.drawLine(QPointF(x, paper.top()), QPointF(x, paper.bottom()));
    }
    for (int i = 1; i * step < t.PaperHeightMm(); ++i) {
        p.setPen(std::lround(i * step) % 5 == 0 ? strong : light);
        const double y = ToWidget({0, i * step}).y();
        p.drawLine(QPointF(paper.left(), y), QPointF(paper.right(), y));
    }
}

// Frames are grown by 2 pixels on each side, so they sit outside the frame that PaintSelection
// draws afterwards.
void LabelCanvas::PaintOffPaper(QPainter& p) const {
    // Red dashes: that part of the label would not be printed.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::red, 2, Qt::DashLine));
    for (const QString& name : OffPaper()) {
        const QRectF mm = editor_.ShownRectMm(name).normalized();
        p.drawRect(
            QRectF(ToWidget(mm.topLeft()), ToWidget(mm.bottomRight())).adjusted(-2, -2, 2, 2));
    }
}

// Every selected object gets a dashed frame, 2 pixels wide for Selected() and 1 pixel for the
// rest. Handles are drawn only for a single selection.
void LabelCanvas::PaintSelection(QPainter& p) const {
    for (const QString& name : selection_) {
        const QRectF mm = editor_.ShownRectMm(name);
        const QRectF r(ToWidget(mm.topLeft()), ToWidget(mm.bottomRight()));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kSelection, name == Selected() ? 2 : 1, Qt::DashLine));
        p.drawRect(r.adjusted(-1, -1, 1, 1));
    }
    if (selection_.size() != 1) {
        return;
    }
    p.setBrush(Qt::white);
    p.setPen(QPen(kSelection, 1));
    const QRectF r(ToWidget(SelectedRectMm().topLeft()), ToWidget(SelectedRectMm().bottomRight()));
    // The handles run clockwise from the top left: 0 is the top left, 1 the top middle, and so on
    // to 7 at the left middle. HandleAt, the cursor table and DragTo all rely on this order.
    const QPointF handles[] = {r.topLeft(),     QPointF(r.center().x(), r.top()),
                               r.topRight(),    QPointF(r.right(), r.center().y()),
                               r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                               r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    for (const QPointF& c : handles) {
        p.drawRect(QRectF(c - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)));
    }
}

QRectF LabelCanvas::SelectedRectMm() const {
    return editor_.ShownRectMm(Selected());
}

QString LabelCanvas::ObjectAt(QPointF mm) const {
    // The topmost object: the last one drawn. Lines have no area, so every
    // object gets half a millimetre around it.
    const QStringList names = editor_.ObjectNames();
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (editor_.ShownRectMm(*it).normalized().adjusted(-0.5, -0.5, 0.5, 0.5).contains(mm)) {
            return *it;
        }
    }
    // Empty when no object is within reach.
    return {};
}

int LabelCanvas::HandleAt(QPointF widget) const {
    if (selection_.size() != 1) {
        return -1;
    }
    const QRectF mm = SelectedRectMm();
    const QRectF r(ToWidget(mm.topLeft()), ToWidget(mm.bottomRight()));
    const QPointF handles[] = {r.topLeft(),     QPointF(r.center().x(), r.top()),
                               r.topRight(),    QPointF(r.right(), r.center().y()),
                               r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                               r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    // The first handle in range wins, so on a tiny object whose handles overlap, the lower index
    // is taken.
    for (int i = 0; i < 8; ++i) {
        if (std::abs(widget.x() - handles[i].x()) <= kHandle &&
            std::abs(widget.y() - handles[i].y()) <= kHandle) {
            return i;
        }
    }
    return -1;
}

double LabelCanvas::Snapped(double mm) const {
    // std::round picks the nearest multiple of kGridMm, and exact halves go away from zero.
    return snap_ ? std::round(mm / kGridMm) * kGridMm : mm;
}

// Picks the gesture from what lies under the press: a handle of a single selection, empty paper,
// or an object.
void LabelCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    press_ = event->position();
    // Ctrl skips the handle test, so a Ctrl-click on a handle toggles the object under it instead.
    handle_ = ctrl ? -1 : HandleAt(press_);
    if (handle_ >= 0) {
        drag_ = Drag::Resize;
        start_mm_ = SelectedRectMm();
        // A resize opens its gesture at once. A move waits for real motion, so a plain click
        // records nothing.
        editor_.BeginGesture();
        return;
    }
    grabbed_ = ObjectAt(ToMm(press_));
    if (grabbed_.isEmpty()) {
        drag_ = Drag::Band;
        band_ = QRectF(press_, press_);
        // With Ctrl the band adds to the current selection; without Ctrl the selection is cleared
        // straight away.
        band_base_ = ctrl ? selection_ : QStringList();
        SelectMany(band_base_);
        return;
    }
    // A Ctrl-click toggles the object in the selection and starts no drag.
    if (ctrl) {
        QStringList names = selection_;
        if (!names.removeOne(grabbed_)) {
            names << grabbed_;
        }
        SelectMany(names);
        drag_ = Drag::None;
        return;
    }
    // Pressing an object that is already selected keeps the whole selection, so all of it can be
    // dragged. A release without motion then narrows the selection to this one object.
    if (!selection_.contains(grabbed_)) {
        SelectMany({grabbed_});
    }
    start_mm_ = editor_.RectMm(grabbed_);
    moved_mm_ = QPointF();
    drag_ = Drag::Pending;
}

void LabelCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // Emitted on every motion, dragging or not, in millimetres.
    emit CursorMoved(ToMm(pos));
    if (drag_ == Drag::None) {
        const int h = HandleAt(pos);
        // Handles i and i + 4 lie opposite each other, so h % 4 gives both the same cursor:
        // diagonal arrows for corners, straight arrows for edge middles.
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        setCursor(h >= 0                                     ? shapes[h % 4]
                  : selection_.contains(ObjectAt(ToMm(pos))) ? Qt::SizeAllCursor
                                                             : Qt::ArrowCursor);
        return;
    }
    if (drag_ == Drag::Pending) {
        // For example, with a start-drag distance of 10, a wobble of 3 + 4 = 7 pixels stays a
        // click.
        if ((pos - press_).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        editor_.BeginGesture();
        drag_ = Drag::Move;
    }
    DragTo(pos);
}

void LabelCanvas::DragTo(QPointF pos) {
    const QPointF p = ToMm(pos);
    if (drag_ == Drag::Move) {
        // The grabbed object's corner goes to the grid; the others follow it.
        const QPointF target = start_mm_.topLeft() + (p - ToMm(press_));
        const QPointF delta =
            QPointF(Snapped(target.x()), Snapped(target.y())) - start_mm_.topLeft();
        const QPointF step = delta - moved_mm_;
        if (!step.isNull() && editor_.Move(selection_, step.x(), step.y())) {
            moved_mm_ = delta;
        }
    } else if (drag_ == Drag::Resize) {
        // Rebuilt from start_mm_ on every motion. Each handle sets only its own edges, and each
        // edge is clamped against the opposite one. For example, dragging handle 0 past the right
        // edge pins left at right, giving zero width rather than a flipped rectangle.
        QRectF r = start_mm_;
        const double x = Snapped(p.x());
        const double y = Snapped(p.y());
        if (handle_ == 0 || handle_ == 6 || handle_ == 7) {
            r.setLeft(std::min(x, r.right()));
        }
        if (handle_ >= 2 && handle_ <= 4) {
            r.setRight(std::max(x, r.left()));
        }
        if (handle_ <= 2) {
            r.setTop(std::min(y, r.bottom()));
        }
        if (handle_ >= 4 && handle_ <= 6) {
            r.setBottom(std::max(y, r.top()));
        }
        editor_.SetRect(Selected(), r);
    } else if (drag_ == Drag::Band) {
        // The band's start stays at the press point. On every motion band_base_ plus each object
        // the band touches is reselected. The 0.1 mm margin lets zero-width lines be caught, and
        // SelectMany removes duplicates.
        band_.setBottomRight(pos);
        const QRectF mm = QRectF(ToMm(band_.topLeft()), ToMm(band_.bottomRight())).normalized();
        QStringList names = band_base_;
        for (const QString& n : editor_.ObjectNames()) {
            if (mm.intersects(editor_.ShownRectMm(n).normalized().adjusted(-0.1, -0.1, 0.1, 0.1))) {
                names << n;
            }
        }
        SelectMany(names);
    }
    update();
}

void LabelCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Only a left release ends a gesture, and the text passed to EndGesture names the recorded
    // step.
    switch (drag_) {
        case Drag::Move:
            editor_.EndGesture("Переместить");
            break;
        case Drag::Resize:
            editor_.EndGesture("Размер " + Selected());
            break;
        case Drag::Pending:
            SelectMany({grabbed_});  // a click on one of several selects it alone
            break;
        default:
            break;
    }
    drag_ = Drag::None;
    update();
}

void LabelCanvas::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the scroll area scrolls
        return;
    }
    // Each 120-unit notch scales the zoom by 1.25, kept within 0.25 to 8. For example, one notch
    // up from 2 gives 2.5, and two notches down from 0.3 give 0.192, which is clamped to 0.25.
    const double notches = event->angleDelta().y() / 120.0;
    SetZoom(std::clamp(zoom_ * std::pow(1.25, notches), 0.25, 8.0));
    emit ZoomChanged(zoom_);
    event->accept();
}

void LabelCanvas::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        SelectMany(editor_.ObjectNames());
        return;
    }
    // Any Ctrl key goes to the base class, so the dialog's keyPressEvent can still treat it as
    // undo, redo or save.
    if (selection_.isEmpty() || (event->modifiers() & Qt::ControlModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Each press makes one Move for the whole selection: 1 mm, or 0.1 mm with Shift.
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 0.1 : 1.0;
    switch (event->key()) {
        case Qt::Key_Left:
            editor_.Move(selection_, -step, 0);
            return;
        case Qt::Key_Right:
            editor_.Move(selection_, step, 0);
            return;
        case Qt::Key_Up:
            editor_.Move(selection_, 0, -step);
            return;
        case Qt::Key_Down:
            editor_.Move(selection_, 0, step);
            return;
        case Qt::Key_Delete:
            // The selection is emptied right after the removal, so no removed name remains in it.
            editor_.Remove(selection_);
            SelectMany({});
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace ui

/*
 * Draws a millimetre scale along one edge of the designer's page. Each whole millimetre of the
 * paper goes through the canvas's own page-to-widget mapping and then into the ruler's
 * coordinates, so the scale follows scrolling and zoom with no offset stored here. The ruler
 * repaints on the canvas's move and resize events, and the canvas's pixels per millimetre decide
 * how dense the ticks and numbers are.
 */
#include "ui/labels/label_ruler.h"

#include <QEvent>
#include <QPainter>

#include "ui/labels/label_canvas.h"

namespace ui {

// Only the breadth across the ruler is fixed; its length is left to the layout.
LabelRuler::LabelRuler(LabelCanvas& canvas, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), canvas_(canvas), orientation_(orientation) {
    setObjectName(orientation == Qt::Horizontal ? "RulerTop" : "RulerLeft");
    if (orientation == Qt::Horizontal) {
        setFixedHeight(kBreadth);
    } else {
        setFixedWidth(kBreadth);
    }
    // The page moves when scrolled and resizes when zoomed.
    canvas.installEventFilter(this);
}

// Any move or resize of the canvas shifts where its millimetres fall on this ruler, so a repaint
// is scheduled.
bool LabelRuler::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        update();
    }
    // The inherited filter does not consume the event, so the canvas still handles it.
    return QWidget::eventFilter(watched, event);
}

void LabelRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool across = orientation_ == Qt::Horizontal;
    p.fillRect(rect(), QColor(236, 236, 236));
    p.setPen(QColor(90, 90, 90));
    if (across) {
        p.drawLine(0, height() - 1, width(), height() - 1);
    } else {
        p.drawLine(width() - 1, 0, width() - 1, height());
    }
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    const double ppm = canvas_.PixelsPerMm();
    // Numbers every 10 mm, or every 50 mm when those would crowd.
    const int numbered = ppm * 10 >= 24 ? 10 : 50;
    // Tick length in pixels: 9 at numbered marks, 6 every 5 mm from 1.5 px/mm, 3 elsewhere from 4
    // px/mm, and 0 when marks would be too dense.
    const auto tick = [&](int mm) {
        if (mm % numbered == 0) {
            return 9;
        }
        if (mm % 5 == 0) {
            return ppm >= 1.5 ? 6 : 0;
        }
        return ppm >= 4 ? 3 : 0;
    };
    const QSizeF paper = canvas_.PaperMm();
    // The paper size is truncated, so a 210.5 mm side gets marks from 0 to 210.
    const int last = int(across ? paper.width() : paper.height());
    for (int mm = 0; mm <= last; ++mm) {
        // Where the page shows that millimetre, on this ruler.
        const QPointF on_page = canvas_.ToWidget({double(mm), double(mm)});
        // The canvas and the ruler are separate widgets, so the point goes through global
        // coordinates to land on the ruler.
        const QPoint here = mapFromGlobal(canvas_.mapToGlobal(on_page.toPoint()));
        const int at = across ? here.x() : here.y();
        // Millimetres scrolled out of this ruler's span are skipped.
        if (at < 0 || at > (across ? width() : height())) {
            continue;
        }
        const int len = tick(mm);
        if (across) {
            p.drawLine(at, kBreadth - len, at, kBreadth);
        } else {
            p.drawLine(kBreadth - len, at, kBreadth, at);
        }
        if (mm % numbered == 0) {
            const QRect box =
                across ? QRect(at + 2, 0, 30, 11) : QRect(1, at + 1, kBreadth - 2, 11);
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop, QString::number(mm));
        }
    }
}

}  // namespace ui

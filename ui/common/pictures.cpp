/*
 * Paints the program's small pictures in code rather than loading them from files. LedPicture and
 * MqttPicture map a state index to a 32-pixel picture, and AppIcon collects the same drawing at
 * several sizes into one icon. Every picture starts from a transparent pixmap and is drawn with
 * antialiasing.
 */
#include "ui/common/pictures.h"

#include <QPainter>
#include <QRadialGradient>

namespace ui {
namespace {

// Draws a shaded round lamp: a radial gradient, lighter toward its upper left, fills a circle
// outlined in a darker shade of the same colour.
QPixmap Lamp(const QColor& colour, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient centre sits at 35% of the size on each axis, so the highlight lies up and to
    // the left; with size 32 the centre is at (11.2, 11.2) and the radius is 19.2.
    QRadialGradient g(size * 0.35, size * 0.35, size * 0.6);
    g.setColorAt(0, colour.lighter(170));
    g.setColorAt(1, colour.darker(130));
    p.setBrush(g);
    p.setPen(QPen(colour.darker(200), 1.5));
    // The circle is inset by 2 pixels on each side, so the 1.5-pixel outline is not clipped at the
    // pixmap's edge.
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return pixmap;
}

}  // namespace

QPixmap LedPicture(int index) {
    switch (index) {
        case 1:
            return Lamp(QColor(40, 190, 60), 32);
        case 2:
            return Lamp(QColor(220, 40, 40), 32);
        // Any index other than 1 or 2, negative ones included, gives the grey lamp.
        default:
            return Lamp(QColor(150, 150, 150), 32);
    }
}

QPixmap MqttPicture(int index) {
    // A small antenna with waves; the colour tells the stage.
    static const QColor kColours[4] = {QColor(130, 130, 130), QColor(230, 160, 20),
                                       QColor(40, 170, 60), QColor(210, 50, 40)};
    // An index outside 0..3 falls back to the grey colour; the waves and the cross below are drawn
    // only for their exact indexes, so such an index gives a bare grey antenna.
    const QColor c = kColours[index >= 0 && index < 4 ? index : 0];
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(16, 14, 16, 29);
    p.setBrush(c);
    p.drawEllipse(QPointF(16, 12), 3, 3);
    p.setBrush(Qt::NoBrush);
    if (index == 1 || index == 2) {
        // Arc angles are in sixteenths of a degree: each arc starts at 30 or 35 degrees and spans
        // 120 or 110, so it curves above the antenna's head.
        p.drawArc(QRectF(8, 4, 16, 16), 30 * 16, 120 * 16);
        p.drawArc(QRectF(3, -1, 26, 26), 35 * 16, 110 * 16);
    }
    if (index == 3) {
        p.drawLine(22, 4, 29, 11);
        p.drawLine(29, 4, 22, 11);
    }
    return pixmap;
}

namespace {

QPixmap AppPicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing uses a 64-by-64 coordinate space scaled to the requested size; for size 16 the
    // scale is 0.25, so the 60-unit square becomes 15 pixels.
    p.scale(size / 64.0, size / 64.0);
    p.setBrush(QColor(25, 103, 210));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    // The pole and the lamp head.
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 56), QPointF(20, 14));
    p.drawLine(QPointF(20, 14), QPointF(40, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 64));
    // A negative span draws clockwise, so the chord is the lower half of the ellipse, a shade that
    // opens downward.
    p.drawChord(QRectF(32, 12, 18, 14), 0, -180 * 16);
    // The check mark of a tested device.
    p.setPen(QPen(QColor(60, 220, 90), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(32, 42), QPointF(39, 49), QPointF(52, 34)}));
    return pixmap;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    // Several sizes are added so that Qt can pick the closest one for each place the icon appears,
    // instead of scaling a single pixmap.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(AppPicture(size));
    }
    return icon;
}

}  // namespace ui

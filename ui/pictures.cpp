/*
 * Draws the status pictures at run time onto transparent 32-pixel pixmaps. The LEDs are discs
 * shaded by a radial gradient; the MQTT pictures are an antenna whose colour and extra marks
 * follow the stage index.
 */
#include "ui/pictures.h"

#include <QPainter>
#include <QRadialGradient>

namespace ui {
namespace {

QPixmap Lamp(const QColor& colour, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight sits up and left: its centre is at 35% of the size and its radius is 60%.
    QRadialGradient g(size * 0.35, size * 0.35, size * 0.6);
    g.setColorAt(0, colour.lighter(170));
    g.setColorAt(1, colour.darker(130));
    p.setBrush(g);
    p.setPen(QPen(colour.darker(200), 1.5));
    // The 2 px inset keeps the 1.5 px outline inside the pixmap.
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
        // Any index other than 1 or 2 gives the grey lamp.
        default:
            return Lamp(QColor(150, 150, 150), 32);
    }
}

QPixmap MqttPicture(int index) {
    // A small antenna with waves; the colour tells the stage.
    static const QColor kColours[4] = {QColor(130, 130, 130), QColor(230, 160, 20),
                                       QColor(40, 170, 60), QColor(210, 50, 40)};
    // An index out of range takes colour 0 and, having no marks below, draws a plain grey antenna.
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
        // Angles are in sixteenths of a degree: each arc starts near 30° and spans over the top.
        p.drawArc(QRectF(8, 4, 16, 16), 30 * 16, 120 * 16);
        p.drawArc(QRectF(3, -1, 26, 26), 35 * 16, 110 * 16);
    }
    if (index == 3) {
        // A cross in the top-right corner.
        p.drawLine(22, 4, 29, 11);
        p.drawLine(29, 4, 22, 11);
    }
    return pixmap;
}

}  // namespace ui

/*
 * Draws the renderer's label centred and scaled to fit the widget with a 12 px margin, over a
 * shadow and inside a grey border.
 */
#include "ui/labels/label_preview.h"

#include <QPainter>
#include <algorithm>

namespace ui {

LabelPreview::LabelPreview(QWidget* parent) : QWidget(parent) {
    setObjectName("frxPreview1");
    setMinimumSize(240, 120);
    setAutoFillBackground(true);
    // The design's preview background: the system colour of inactive borders.
    QPalette p = palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Inactive, QPalette::Mid));
    setPalette(p);
}

void LabelPreview::SetRenderer(const label_engine::LabelRenderer* renderer, double width_mm,
                               double height_mm) {
    renderer_ = renderer;
    // Non-positive sizes fall back to the 50 × 20 mm defaults, so the aspect-ratio scaling in
    // paintEvent never gets a zero size.
    width_mm_ = width_mm > 0 ? width_mm : 50;
    height_mm_ = height_mm > 0 ? height_mm : 20;
    update();
}

void LabelPreview::SetDotsPerInch(int dpi) {
    // A negative resolution becomes 0, the as-designed case.
    dpi_ = std::max(dpi, 0);
    update();
}

void LabelPreview::paintEvent(QPaintEvent*) {
    if (renderer_ == nullptr) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF room = QRectF(rect()).adjusted(12, 12, -12, -12);
    QSizeF paper(width_mm_, height_mm_);
    // Example: a 50 × 20 mm paper in a 300 × 200 px room scales to 300 × 120, the width being the
    // limit, and is then centred vertically.
    paper.scale(room.size(), Qt::KeepAspectRatio);
    const QRectF page(room.center() - QPointF(paper.width() / 2, paper.height() / 2), paper);
    painter.fillRect(page.translated(3, 3), QColor(0, 0, 0, 60));  // a shadow under the sheet
    renderer_->Render(painter, page, dpi_);
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(page);
}

}  // namespace ui

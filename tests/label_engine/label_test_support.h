#pragma once

#include <QImage>
#include <QPainter>

#include "label_engine/label_renderer.h"
#include "label_engine/label_template.h"
#include "labels/label_variables.h"

namespace testing_support {

// The label as a printer at dpi would get it.
inline QImage RenderLabel(const label_engine::LabelTemplate& label,
                          const label_engine::VariableValues& values, int dpi = 300) {
    const int w = static_cast<int>(label.PaperWidthMm() / 25.4 * dpi + 0.5);
    const int h = static_cast<int>(label.PaperHeightMm() / 25.4 * dpi + 0.5);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    label_engine::LabelRenderer(label, values).Render(painter, QRectF(0, 0, w, h));
    return image;
}

inline label_engine::VariableValues Values(const labels::LabelValues& v) {
    return [v](const QString& name) {
        return QString::fromStdString(labels::LabelVariable(name.toStdString(), v));
    };
}

}  // namespace testing_support

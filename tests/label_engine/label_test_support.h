#pragma once

#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "label_engine/label_renderer.h"
#include "label_engine/label_template.h"
#include "labels/label_variables.h"
#include "support/barcode_reader.h"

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

// The label as a printer of dpi dots per inch prints it: one pixel a dot,
// barcodes laid on the dots.
inline QImage RenderLabelOnDots(const label_engine::LabelTemplate& label,
                                const label_engine::VariableValues& values, int dpi) {
    const double w = label.PaperWidthMm() / 25.4 * dpi;
    const double h = label.PaperHeightMm() / 25.4 * dpi;
    QImage image(int(std::ceil(w)), int(std::ceil(h)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    label_engine::LabelRenderer(label, values).Render(painter, QRectF(0, 0, w, h), dpi);
    return image;
}

// The widths of the black and white runs along a line of the image from the
// first black dot to the last (a row, or a column when vertical).
inline std::vector<int> Runs(const QImage& image, int line, int from, int to, bool vertical) {
    std::vector<int> runs;
    int first = -1;
    int last = -1;
    auto black = [&](int i) {
        return qGray(vertical ? image.pixel(line, i) : image.pixel(i, line)) < 128;
    };
    for (int i = from; i < to; ++i) {
        if (black(i)) {
            first = first < 0 ? i : first;
            last = i;
        }
    }
    for (int i = first; first >= 0 && i <= last; ++i) {
        if (i == first || black(i) != black(i - 1)) {
            runs.push_back(0);
        }
        ++runs.back();
    }
    return runs;
}

inline label_engine::VariableValues Values(const labels::LabelValues& v) {
    return [v](const QString& name) {
        return QString::fromStdString(labels::LabelVariable(name.toStdString(), v));
    };
}

// How many of the label's Code 39 and QR codes read back as serial, with the
// named barcodes filled as for printing.
inline int SerialsOnLabel(const label_engine::LabelTemplate& original,
                          const labels::LabelValues& values) {
    label_engine::LabelTemplate label;
    QString error;
    label.ParseBytes(original.Bytes(), error);
    const QString serial = QString::fromStdString(values.serial);
    label.SetBarcodeTexts(serial, QString::fromStdString(values.series));
    int serials = 0;
    for (const auto& c : ReadBarcodes(RenderLabel(label, Values(values)))) {
        serials += c.text == values.serial && (c.format == "QRCode" || c.format == "Code39");
    }
    return serials;
}

}  // namespace testing_support

#pragma once

#include <QRectF>
#include <QString>
#include <vector>

namespace label_engine {

enum class BarKind { Code39, Code128, Ean13, QrCode, DataMatrix };

// The bars (or modules) of one symbol from libzint's vector output, in
// units of one module, and the symbol's size in those units.
struct BarcodeShape {
    std::vector<QRectF> bars;
    double width = 0;
    double height = 0;  // 2D: rows; linear: 1 (bars span the whole height)
    bool two_d = false;
    // The human-readable line: the data as encoded (EAN-13 padded and with
    // its check digit).
    QString text;
};

// Encodes text; false (error set) when the symbology refuses it. wide_ratio:
// Code 39's wide-to-narrow ratio (2 as zint draws it, up to 3).
bool EncodeBarcode(BarKind kind, const QString& text, double wide_ratio, BarcodeShape& shape,
                   QString& error);

}  // namespace label_engine

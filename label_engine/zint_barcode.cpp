#include "label_engine/zint_barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace label_engine {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

int Symbology(BarKind kind) {
    switch (kind) {
        case BarKind::Code39:
            return BARCODE_CODE39;
        case BarKind::Code128:
            return BARCODE_CODE128;
        case BarKind::Ean13:
            return BARCODE_EANX;
        case BarKind::QrCode:
            return BARCODE_QRCODE;
        case BarKind::DataMatrix:
            return BARCODE_DATAMATRIX;
    }
    return BARCODE_CODE128;
}

// zint draws Code 39 with wide elements of two modules; another wide-to-
// narrow ratio widens every wide bar and space to that many modules.
void ApplyWideRatio(BarcodeShape& shape, double ratio) {
    if (ratio == 2 || ratio < 1.5) {
        return;
    }
    std::sort(shape.bars.begin(), shape.bars.end(),
              [](const QRectF& a, const QRectF& b) { return a.x() < b.x(); });
    auto widen = [ratio](double w) { return w > 1.5 ? ratio : 1.0; };
    double old_end = 0;
    double new_end = 0;
    for (QRectF& b : shape.bars) {
        new_end += b.x() > old_end + 0.01 ? widen(b.x() - old_end) : 0;  // the space before
        old_end = b.x() + b.width();
        b = QRectF(new_end, b.y(), widen(b.width()), b.height());
        new_end += b.width();
    }
    shape.width = new_end;
}

// Twelve digits and the check digit; thirteen as given.
QByteArray Ean13WithCheckDigit(const QByteArray& digits) {
    if (digits.size() != 12) {
        return digits;
    }
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    }
    return digits + char('0' + (10 - sum % 10) % 10);
}

}  // namespace

bool EncodeBarcode(BarKind kind, const QString& text, double wide_ratio, BarcodeShape& shape,
                   QString& error) {
    shape = {};
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        error = "no memory";
        return false;
    }
    symbol->symbology = Symbology(kind);
    symbol->show_hrt = 0;  // the human-readable line is drawn in the object's font
    symbol->scale = 0.5f;  // vector units of one module (zint doubles them)
    QByteArray data = text.toUtf8();
    if (kind == BarKind::Ean13 && data.size() < 12) {
        // EAN-13 of a shorter number: leading zeros, as the symbology pads.
        data = QByteArray(12 - data.size(), '0') + data;
    }
    if (data.isEmpty()) {
        error = "no data";
        return false;
    }
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<int>(data.size()), 0);
    if (rc >= ZINT_ERROR || symbol->vector == nullptr) {
        error = QString::fromUtf8(symbol->errtxt);
        return false;
    }
    shape.two_d = kind == BarKind::QrCode || kind == BarKind::DataMatrix;
    shape.text = kind == BarKind::Ean13 ? QString::fromLatin1(Ean13WithCheckDigit(data)) : text;
    // Module units: divide by the module width zint used (scale * 2).
    const double unit = symbol->scale * 2.0;
    double min_y = 1e9;
    double max_y = -1e9;
    for (zint_vector_rect* r = symbol->vector->rectangles; r != nullptr; r = r->next) {
        shape.bars.emplace_back(r->x / unit, r->y / unit, r->width / unit, r->height / unit);
        min_y = std::min(min_y, double(r->y / unit));
        max_y = std::max(max_y, double((r->y + r->height) / unit));
    }
    shape.width = symbol->vector->width / unit;
    if (shape.two_d) {
        shape.height = symbol->vector->height / unit;
    } else {
        // Linear: bars normalised to span 0..1 in height.
        const double h = max_y > min_y ? max_y - min_y : 1;
        for (QRectF& b : shape.bars) {
            b = QRectF(b.x(), (b.y() - min_y) / h, b.width(), b.height() / h);
        }
        shape.height = 1;
    }
    if (kind == BarKind::Code39) {
        ApplyWideRatio(shape, wide_ratio);
    }
    return !shape.bars.empty();
}

}  // namespace label_engine

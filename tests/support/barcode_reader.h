#pragma once

// Reads back the barcodes drawn on an image with ZXing (the C++ port).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <string>
#include <vector>

namespace testing_support {

struct DecodedBarcode {
    std::string format;  // "Code39", "Code128", "EAN-13", "QRCode", "DataMatrix"
    std::string text;
};

// Every barcode ZXing finds on the image, upright or turned a quarter (turned
// here rather than by ZXing's rotation pass), each once.
// The kinds the labels use (EAN-13 with a leading zero would read as UPC-A).
inline constexpr ZXing::BarcodeFormats kLabelFormats =
    ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::EAN13 |
    ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::DataMatrix;

inline std::vector<DecodedBarcode> ReadBarcodes(const QImage& image) {
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    hints.setFormats(kLabelFormats);
    std::vector<DecodedBarcode> found;
    const QImage upright = image.convertToFormat(QImage::Format_Grayscale8);
    for (const QImage& gray : {upright, upright.transformed(QTransform().rotate(90))}) {
        const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                    ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
        for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
            const DecodedBarcode d{ZXing::ToString(r.format()), r.text()};
            const bool seen = std::any_of(
                found.begin(), found.end(),
                [&d](const DecodedBarcode& f) { return f.format == d.format && f.text == d.text; });
            if (r.isValid() && !seen) {
                found.push_back(d);
            }
        }
    }
    return found;
}

// The one barcode of an image (upright or turned a quarter); format "" when
// there is none. ZXing's single reader: its many-barcode reader trips an
// assertion on some linear codes (Code 39 with wide bars three modules wide).
inline DecodedBarcode ReadBarcode(const QImage& image) {
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    hints.setFormats(kLabelFormats);
    const QImage upright = image.convertToFormat(QImage::Format_Grayscale8);
    for (const QImage& gray : {upright, upright.transformed(QTransform().rotate(90))}) {
        const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                    ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
        const ZXing::Result r = ZXing::ReadBarcode(view, hints);
        if (r.isValid()) {
            return {ZXing::ToString(r.format()), r.text()};
        }
    }
    return {};
}

}  // namespace testing_support

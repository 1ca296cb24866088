#pragma once

// Reads back the barcodes drawn on an image with ZXing (the C++ port).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <string>
#include <vector>

namespace testing_support {

struct DecodedBarcode {
    std::string format;  // "Code39", "Code128", "EAN-13", "QRCode", "DataMatrix"
    std::string text;
};

// Every barcode ZXing finds on the image, in the order it reports them.
inline std::vector<DecodedBarcode> ReadBarcodes(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setFormats(ZXing::BarcodeFormat::Code39 | ZXing::BarcodeFormat::Code128 |
                     ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::QRCode |
                     ZXing::BarcodeFormat::DataMatrix);
    std::vector<DecodedBarcode> found;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
        if (r.isValid()) {
            found.push_back({ZXing::ToString(r.format()), r.text()});
        }
    }
    return found;
}

}  // namespace testing_support

#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

#include "label_engine/zint_barcode.h"

namespace label_engine {

// A barcode laid out on a printer's dots: every module a whole number of
// dots, Code 39's wide elements a whole multiple of the narrow one (the
// wide-to-narrow ratio rounded to dots), and the quiet zones white around the
// symbol. The image is the symbol with its quiet zones, one pixel per dot.
struct BarcodeDots {
    QImage image;          // Format_Grayscale8: black (0) bars on white (255)
    int module = 0;        // dots of one narrow module
    int quiet = 0;         // dots of quiet zone on the left (and top, for 2D)
    int symbol_width = 0;  // dots of the symbol alone (no quiet zones)
};

// The largest module that puts the symbol and its quiet zones within
// width x height dots (linear codes: width only; the bars take the height).
// False when even one dot per module is too wide; needed_dots then says how
// many dots it takes.
bool LayOutOnDots(const BarcodeShape& shape, BarKind kind, double wide_ratio, int width, int height,
                  BarcodeDots& dots, int& needed_dots);

// The black dots of an image as few rectangles (runs of a row, joined with
// the same runs of the rows below).
std::vector<QRect> BlackRects(const QImage& image);

// Quiet zone in modules on each side of a symbol of that kind.
int QuietModules(BarKind kind);

}  // namespace label_engine

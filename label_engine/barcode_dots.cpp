/*
 * Places barcode shapes on whole printer dots, so every module is the same integer number of dots.
 * A linear symbol is turned into run lengths of bars and spaces, and its module grows while the
 * symbol plus both quiet zones still fits the width. A two-dimensional symbol is scaled by the
 * largest module that fits the shorter side. BlackRects works the other way, recovering black
 * rectangles from an image by extending runs downward row by row.
 */
#include "label_engine/barcode_dots.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace label_engine {

namespace {

// A linear symbol as alternating bar and space widths in modules, starting
// with a bar (zint draws Code 39 wide elements two modules wide).
std::vector<int> Elements(const BarcodeShape& shape) {
    // The copy is sorted by x because the run lengths are read left to right.
    std::vector<QRectF> bars = shape.bars;
    std::sort(bars.begin(), bars.end(),
              [](const QRectF& a, const QRectF& b) { return a.x() < b.x(); });
    std::vector<int> out;
    // Starting end at the first bar's x means the first bar gets no leading space.
    double end = bars.empty() ? 0 : bars.front().x();
    for (const QRectF& b : bars) {
        // Gaps are rounded to whole modules. With a bar at x 3 and width 1, a bar at 4 touches it
        // and is merged, while a bar at 6 leaves a space of 2.
        const int space = int(std::lround(b.x() - end));
        if (!out.empty()) {
            if (space > 0) {
                out.push_back(space);
            } else {
                out.back() += int(std::lround(b.width()));  // touching bars are one bar
                end = b.x() + b.width();
                continue;
            }
        }
        // A bar narrower than half a module still counts as one module.
        out.push_back(std::max(1, int(std::lround(b.width()))));
        end = b.x() + b.width();
    }
    return out;
}

// Dots of an element of the given modules at a module of n dots.
int ElementDots(BarKind kind, double wide_ratio, int modules, int n) {
    // Any element of two or more modules counts as wide. It gets ratio × n dots but at least n +
    // 1, so it stays wider than a narrow element. For n 3 and ratio 2.5, lround(7.5) gives 8.
    if (kind == BarKind::Code39 && modules >= 2) {
        // Below 1.5 (or no number) zint's own 2; a file's absurd ratio is held to 10.
        const double ratio =
            std::isfinite(wide_ratio) && wide_ratio >= 1.5 ? std::min(wide_ratio, 10.0) : 2.0;
        return std::max(n + 1, int(std::lround(ratio * n)));
    }
    return modules * n;
}

int LinearDots(const std::vector<int>& elements, BarKind kind, double ratio, int n) {
    int sum = 0;
    for (int e : elements) {
        sum += ElementDots(kind, ratio, e, n);
    }
    return sum;
}

QImage WhiteImage(int width, int height) {
    // Grayscale8 gives one byte per dot, which Fill writes directly.
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(255);
    return image;
}

// Black dots, set one by one: no painter, so no smoothing at the edges.
void Fill(QImage& image, const QRect& r) {
    // Clipping to the image cuts rectangles that reach past an edge; an empty intersection fills
    // nothing.
    const QRect clipped = r.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        uchar* line = image.scanLine(y);
        std::fill(line + clipped.left(), line + clipped.right() + 1, uchar(0));
    }
}

}  // namespace

std::vector<QRect> BlackRects(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_Grayscale8);
    std::vector<QRect> done;
    std::vector<QRect> open;  // rectangles reaching the row above
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        std::vector<QRect> next;
        for (int x = 0; x < image.width();) {
            // Values of 128 and above count as white.
            if (line[x] >= 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && line[x] < 128) {
                ++x;
            }
            // A run continues a rectangle only if its columns match exactly. A run one dot wider
            // starts a new rectangle.
            const auto same = std::find_if(open.begin(), open.end(), [&](const QRect& r) {
                return r.left() == start && r.right() == x - 1;
            });
            if (same != open.end()) {
                next.push_back(same->adjusted(0, 0, 0, 1));
                // A zero width marks the rectangle as continued, so it is neither matched again
                // nor closed below.
                same->setWidth(0);  // taken
            } else {
                next.emplace_back(start, y, x - start, 1);
            }
        }
        // Open rectangles that no run of this row continued are finished.
        for (const QRect& r : open) {
            if (r.width() > 0) {
                done.push_back(r);
            }
        }
        open = std::move(next);
    }
    // Rectangles still open after the last row end at the image bottom.
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

int QuietModules(BarKind kind) {
    switch (kind) {
        case BarKind::Code39:
        case BarKind::Code128:
            return 10;
        case BarKind::Ean13:
            return 11;
        case BarKind::QrCode:
            return 4;
        case BarKind::DataMatrix:
            return 1;
    }
    // A kind outside the switch gets the linear quiet zone.
    return 10;
}

bool LayOutOnDots(const BarcodeShape& shape, BarKind kind, double wide_ratio, int width, int height,
                  BarcodeDots& dots, int& needed_dots) {
    dots = {};
    const int q = QuietModules(kind);
    if (shape.two_d) {
        // The larger side, rounded, makes the symbol square. For size 21, q 4 and side 120, n is
        // 120 / 29 = 4, and the image is 116 dots square.
        const int size = int(std::lround(std::max(shape.width, shape.height)));
        const int side = std::min(width, height);
        const int n = side / (size + 2 * q);
        // needed_dots is set before any failing return, so the caller learns the size at one dot
        // per module.
        needed_dots = size + 2 * q;
        if (n < 1) {
            return false;
        }
        const int total = (size + 2 * q) * n;
        dots.module = n;
        dots.quiet = q * n;
        dots.symbol_width = size * n;
        dots.image = WhiteImage(total, total);
        for (const QRectF& b : shape.bars) {
            // Positions are rounded to the module grid, scaled by n and shifted by the quiet zone.
            const QRect r(int(std::lround(b.x())) * n + dots.quiet,
                          int(std::lround(b.y())) * n + dots.quiet,
                          std::max(1, int(std::lround(b.width()))) * n,
                          std::max(1, int(std::lround(b.height()))) * n);
            Fill(dots.image, r);
        }
        return true;
    }
    const std::vector<int> elements = Elements(shape);
    needed_dots = LinearDots(elements, kind, wide_ratio, 1) + 2 * q;
    int n = 0;
    // n grows while the symbol and its quiet zones fit. For Code128 with 50 modules and q 10, n 2
    // needs 140 dots and n 3 needs 210, so a width of 203 gives n 2.
    while (LinearDots(elements, kind, wide_ratio, n + 1) + 2 * q * (n + 1) <= width) {
        ++n;
    }
    if (n < 1 || height < 1) {
        return false;
    }
    dots.module = n;
    dots.quiet = q * n;
    dots.symbol_width = LinearDots(elements, kind, wide_ratio, n);
    dots.image = WhiteImage(dots.symbol_width + 2 * dots.quiet, height);
    int x = dots.quiet;
    for (size_t i = 0; i < elements.size(); ++i) {
        const int w = ElementDots(kind, wide_ratio, elements[i], n);
        // Even positions are bars, because Elements always starts with a bar.
        if (i % 2 == 0) {
            Fill(dots.image, QRect(x, 0, w, height));
        }
        x += w;
    }
    return true;
}

}  // namespace label_engine

#pragma once

// Reads back what a ZPL label printer is sent: the graphic a "~DG" command
// downloads (ASCII hex, one bit a dot, 1 = black), with ZPL's compression of
// the hex text, into an image ZXing can read.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace testing_support {

// The hex data of one graphic (what follows "~DGname,total,row_bytes,")
// into rows x row_bytes*8 dots, black on white. Compression: G..Y repeat the
// next hex digit 1..19 times, g..z 20..400 in twenties (counts add up:
// "gIB" is 20 + 3 = 23 B's); ',' fills the rest of the row with 0, '!' with 1; ':' at the
// start of a row repeats the row before. False with the reason on data that
// does not fill the graphic exactly.
inline bool DecodeZplHex(const QByteArray& data, int row_bytes, int rows, QImage& image,
                         QString& error) {
    const int nibbles = row_bytes * 2;
    image = QImage(row_bytes * 8, rows, QImage::Format_Grayscale8);
    image.fill(255);
    std::vector<int> row;
    std::vector<int> previous;
    int y = 0;
    int count = 0;
    auto end_row = [&]() {
        if (y >= rows) {
            return false;
        }
        uchar* line = image.scanLine(y);
        for (int i = 0; i < nibbles; ++i) {
            for (int b = 0; b < 4; ++b) {
                line[i * 4 + b] = (row[i] >> (3 - b)) & 1 ? 0 : 255;
            }
        }
        previous = row;
        row.clear();
        ++y;
        return true;
    };
    for (const char c : data) {
        if (c == '\r' || c == '\n' || c == ' ') {
            continue;
        }
        if (c >= 'G' && c <= 'Y') {
            count += c - 'F';
        } else if (c >= 'g' && c <= 'z') {
            count += (c - 'f') * 20;
        } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
            const int v = c <= '9' ? c - '0' : c - 'A' + 10;
            for (int i = 0; i < std::max(1, count); ++i) {
                row.push_back(v);
            }
            count = 0;
            if (int(row.size()) > nibbles) {
                error = QString("row %1 is longer than %2 hex digits").arg(y).arg(nibbles);
                return false;
            }
            if (int(row.size()) == nibbles && !end_row()) {
                error = "more rows than the graphic holds";
                return false;
            }
        } else if (c == ',' || c == '!') {
            row.resize(nibbles, c == ',' ? 0 : 15);
            if (!end_row()) {
                error = "more rows than the graphic holds";
                return false;
            }
        } else if (c == ':') {
            if (!row.empty() || y == 0) {
                error = QString("':' within row %1 or before the first").arg(y);
                return false;
            }
            row = previous;
            if (!end_row()) {
                error = "more rows than the graphic holds";
                return false;
            }
        } else {
            error = QString("unexpected '%1' in row %2").arg(QChar(c)).arg(y);
            return false;
        }
    }
    if (!row.empty() || y != rows) {
        error = QString("the data fills %1 rows of %2").arg(y).arg(rows);
        return false;
    }
    return true;
}

// Every "~DG" graphic in a printer's data, in order.
inline bool DecodeZplGraphics(const QByteArray& zpl, std::vector<QImage>& images, QString& error) {
    images.clear();
    for (qsizetype at = zpl.indexOf("~DG"); at >= 0; at = zpl.indexOf("~DG", at + 3)) {
        // ~DGname,total,row_bytes,data up to the next command
        const qsizetype c1 = zpl.indexOf(',', at);
        const qsizetype c2 = c1 < 0 ? -1 : zpl.indexOf(',', c1 + 1);
        const qsizetype c3 = c2 < 0 ? -1 : zpl.indexOf(',', c2 + 1);
        if (c3 < 0) {
            error = "a ~DG command without its sizes";
            return false;
        }
        const int total = zpl.mid(c1 + 1, c2 - c1 - 1).trimmed().toInt();
        const int row_bytes = zpl.mid(c2 + 1, c3 - c2 - 1).trimmed().toInt();
        if (row_bytes <= 0 || total <= 0 || total % row_bytes != 0) {
            error = QString("bad sizes %1,%2").arg(total).arg(row_bytes);
            return false;
        }
        qsizetype end = c3 + 1;
        while (end < zpl.size() && zpl[end] != '^' && zpl[end] != '~') {
            ++end;
        }
        QImage image;
        if (!DecodeZplHex(zpl.mid(c3 + 1, end - c3 - 1), row_bytes, total / row_bytes, image,
                          error)) {
            return false;
        }
        images.push_back(image);
        at = end - 3;
    }
    if (images.empty()) {
        error = "no ~DG graphic";
        return false;
    }
    return true;
}

}  // namespace testing_support

/*
 * Checks the reader of ZPL graphic data against small hand-built inputs. DecodeZplHex turns
 * compressed hex, with the given bytes per row and row count, into an image of dots;
 * DecodeZplGraphics finds each downloaded graphic in a ZPL stream and decodes it the same way.
 * Rows turns an image into text rows, so each result can be compared as a picture of '#' and '.'.
 */
#include "support/zpl_graphic.h"

#include <gtest/gtest.h>

namespace {

using testing_support::DecodeZplGraphics;
using testing_support::DecodeZplHex;

// The rows of an image as '#' (black) and '.' (white).
QStringList Rows(const QImage& image) {
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            // A gray below 128 counts as a black dot, so any dark pixel format the decoder uses
            // reads as '#'.
            row += qGray(image.pixel(x, y)) < 128 ? '#' : '.';
        }
        rows << row;
    }
    return rows;
}

// Each hex digit is four dots, one byte is eight. For example, "HF0F" in two bytes a row becomes F
// F 0 F, which is eight black, four white and four black.
TEST(ZplGraphic, CompressedHexDecodesToTheDots) {
    const struct {
        const char* data;
        int row_bytes;
        int rows;
        QStringList expected;
    } cases[] = {
        {"F0", 1, 1, {"####...."}},
        {"0F", 1, 1, {"....####"}},
        {"IF0", 2, 1, {"############...."}},  // I = three
        {"HF0F", 2, 1, {"########....####"}},
        {"F,", 2, 1, {"####............"}},  // ',' zeros to the end of the row
        {"0!", 2, 1, {"....############"}},  // '!' ones to the end
        {",", 1, 1, {"........"}},
        {"C3:", 1, 2, {"##....##", "##....##"}},  // ':' the row before again
        {"F0,::", 1, 4, {"####....", "........", "........", "........"}},
        {"81\n18", 1, 2, {"#......#", "...##..."}},  // line breaks are ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        QImage image;
        QString error;
        ASSERT_TRUE(DecodeZplHex(c.data, c.row_bytes, c.rows, image, error)) << error.toStdString();
        EXPECT_EQ(Rows(image), c.expected);
    }
}

// Worked counts: "gIF0" is 20 + 3 = 23 F's plus one 0, which is 24 digits or 12 bytes, with 92
// black dots. In "yYF0", y and Y together give 399 F's. "hF" is 40 F's, which is 160 dots or 20
// bytes.
TEST(ZplGraphic, LongRunsCountInTwentiesAndAdd) {
    // g = 20, z = 400; "gIF" = 23 F's; "zzF" = 800.
    const struct {
        const char* data;
        int row_bytes;
        int black_dots;
    } cases[] = {{"gF,", 20, 80},
                 {"gIF0", 12, 92},
                 {"yYF0", 200, 399 * 4},
                 {"zzF", 400, 3200},
                 {"hF", 20, 160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        QImage image;
        QString error;
        ASSERT_TRUE(DecodeZplHex(c.data, c.row_bytes, 1, image, error)) << error.toStdString();
        int black = 0;
        for (int x = 0; x < image.width(); ++x) {
            black += qGray(image.pixel(x, 0)) < 128;
        }
        EXPECT_EQ(black, c.black_dots);
    }
}

// Two rows of one byte need exactly four hex digits. Each string here either runs short of that,
// overfills it, or cannot be read as rows, and the decoder must refuse it with a message.
TEST(ZplGraphic, DataThatDoesNotFillTheGraphicIsRefused) {
    for (const char* data : {"F", "FFF", "F0F0F0", ":", "F:", "FX", "F,F,F,"}) {
        SCOPED_TRACE(data);
        QImage image;
        QString error;
        EXPECT_FALSE(DecodeZplHex(data, 1, 2, image, error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// The first header gives 6 bytes at 2 bytes a row, so 3 rows. "FF," pads row one with zeros, ':'
// repeats it, and "0F0F" is row three. The second is 2 bytes at 1 a row, with "80" and then a
// repeat. A stream without any graphic download fails.
TEST(ZplGraphic, EveryDownloadedGraphicOfThePrinterDataIsRead) {
    const QByteArray zpl =
        "~DGR:CUPS.GRF,6,2,\nFF,:0F0F^XA^FO0,0^XGR:CUPS.GRF,1,1^FS^XZ\n"
        "~DGR:CUPS.GRF,2,1,\n80:^XA^XZ";
    std::vector<QImage> images;
    QString error;
    ASSERT_TRUE(DecodeZplGraphics(zpl, images, error)) << error.toStdString();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(Rows(images[0]),
              QStringList({"########........", "########........", "....####....####"}));
    EXPECT_EQ(Rows(images[1]), QStringList({"#.......", "#......."}));
    EXPECT_FALSE(DecodeZplGraphics("^XA^XZ", images, error));
}

}  // namespace

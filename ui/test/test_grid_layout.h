#pragma once

#include <QFont>
#include <QStringList>
#include <array>

namespace ui {

// Column widths of the Test tab's result grid (№, test, value, result, time)
// for the grid's width and fonts. The number, result and time columns get
// what their heading and content need; the value column what its longest
// value needs on one line, or, when the grid is too narrow for that, on two;
// the test names take the rest. Widths the operator dragged (min_widths, 0
// where none) are kept while the names still fit.
class TestGridLayout {
  public:
    static constexpr int kColumns = 5;
    using Widths = std::array<int, kColumns>;

    TestGridLayout(const QFont& cell, const QFont& header, const QStringList& headers);

    // names: the test names; values: every value shown or typical.
    Widths Fit(const QStringList& names, const QStringList& values, int width,
               const Widths& min_widths) const;
    // The grid width that shows every name and value on one line.
    int OneLineWidth(const QStringList& names, const QStringList& values) const;

    // Pixels a cell's text needs beside its own width (the painter's insets).
    static constexpr int kCellPadding = 10;

    // The narrowest width that shows text on at most two lines, broken at
    // blanks, in font (the whole width when it has no blank).
    static int TwoLineWidth(const QFont& font, const QString& text);

  private:
    int Content(int column, const QStringList& texts) const;

    QFont cell_;
    QFont header_;
    QStringList headers_;
};

}  // namespace ui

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
// where none) are kept while the names still fit. Short of room, the number,
// result and time columns shrink to their cells' content first.
class TestGridLayout {
  public:
    static constexpr int kColumns = 5;
    using Widths = std::array<int, kColumns>;

    // headings: the width each column's heading needs.
    TestGridLayout(const QFont& cell, const Widths& headings);

    // names: the test names; values: every value shown or typical;
    // rows_hold_two_lines: a value may wrap (the painter fits two lines in a
    // row), so the headings stay whole as long as wrapped values fit.
    Widths Fit(const QStringList& names, const QStringList& values, int width,
               const Widths& min_widths, bool rows_hold_two_lines) const;
    // The grid width that shows every name and value on one line.
    int OneLineWidth(const QStringList& names, const QStringList& values) const;

    // Pixels a cell's text needs beside its own width (the painter's insets).
    static constexpr int kCellPadding = 10;

    // The narrowest width that shows text on at most two lines, broken at
    // blanks, in font (the whole width when it has no blank).
    static int TwoLineWidth(const QFont& font, const QString& text);

  private:
    int Cells(const QStringList& texts) const;
    int Content(int column, const QStringList& texts) const;

    QFont cell_;
    Widths headings_;
};

}  // namespace ui

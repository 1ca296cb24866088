#include "ui/test/test_grid_layout.h"

#include <QFontMetrics>
#include <algorithm>

namespace ui {

namespace {

// Result and time texts the columns are sized for before any run.
const char* const kResultSample = "ERR";
const char* const kTimeSample = "999,9 с";
const char* const kNumberSample = "13";

int TextWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

}  // namespace

TestGridLayout::TestGridLayout(const QFont& cell, const Widths& headings)
    : cell_(cell), headings_(headings) {}

int TestGridLayout::TwoLineWidth(const QFont& font, const QString& text) {
    int best = TextWidth(font, text);
    for (int at = text.indexOf(' '); at >= 0; at = text.indexOf(' ', at + 1)) {
        best = std::min(
            best, std::max(TextWidth(font, text.left(at)), TextWidth(font, text.mid(at + 1))));
    }
    return best;
}

int TestGridLayout::Cells(const QStringList& texts) const {
    int need = 0;
    for (const QString& t : texts) {
        need = std::max(need, TextWidth(cell_, t) + kCellPadding);
    }
    return need;
}

int TestGridLayout::Content(int column, const QStringList& texts) const {
    return std::max(headings_[size_t(column)], Cells(texts));
}

int TestGridLayout::OneLineWidth(const QStringList& names, const QStringList& values) const {
    return Content(0, {kNumberSample}) + Content(1, names) + Content(2, values) +
           Content(3, {kResultSample}) + Content(4, {kTimeSample});
}

TestGridLayout::Widths TestGridLayout::Fit(const QStringList& names, const QStringList& values,
                                           int width, const Widths& min_widths,
                                           bool rows_hold_two_lines) const {
    Widths w{};
    w[0] = Content(0, {kNumberSample});
    w[3] = Content(3, {kResultSample});
    w[4] = Content(4, {kTimeSample});
    const int names_need = Content(1, names);
    const int one_line = Content(2, values);
    int two_lines = headings_[2];
    for (const QString& v : values) {
        two_lines = std::max(two_lines, TwoLineWidth(cell_, v) + kCellPadding);
    }
    // Short of room, the number, time and result columns give up what only
    // their headings need (drawn smaller then), as far as that lets the
    // values stand on one line, or else on two.
    const std::array<std::pair<int, const char*>, 3> fixed = {
        {{0, kNumberSample}, {4, kTimeSample}, {3, kResultSample}}};
    int slack = 0;
    for (const auto& [c, sample] : fixed) {
        slack += w[size_t(c)] - Cells({sample});
    }
    const int full_room = width - w[0] - w[3] - w[4];
    int short_by = 0;
    if (full_room >= names_need + one_line ||
        (rows_hold_two_lines && full_room >= names_need + two_lines)) {
        short_by = 0;
    } else if (full_room + slack >= names_need + one_line) {
        short_by = names_need + one_line - full_room;
    } else {
        short_by = names_need + two_lines - full_room;
    }
    for (const auto& [c, sample] : fixed) {
        const int give = std::min(std::max(short_by, 0), w[size_t(c)] - Cells({sample}));
        if (give > 0) {
            w[size_t(c)] -= give;
            short_by -= give;
        }
    }
    const int room = width - w[0] - w[3] - w[4];
    if (room >= names_need + one_line) {
        w[2] = one_line;
    } else if (room >= names_need + two_lines) {
        w[2] = room - names_need;  // the values wrap, the names stay whole
    } else {
        // A long value (a failure text) cannot stand whole: the names keep
        // what they need and the values take the rest, so the usual values
        // of the other rows are not cut for it; never less than a third.
        w[2] = std::max(room - names_need, std::min(two_lines, std::max(room / 3, 0)));
    }
    w[1] = room - w[2];
    // Widths the operator chose, from what the names can spare.
    for (const int c : {2, 0, 3, 4}) {
        const int spare = w[1] - names_need;
        const int more = std::min(std::max(min_widths[size_t(c)] - w[size_t(c)], 0), spare);
        if (more > 0) {
            w[size_t(c)] += more;
            w[1] -= more;
        }
    }
    w[1] = std::max(w[1], 1);
    return w;
}

}  // namespace ui

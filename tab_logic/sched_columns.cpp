/*
 * Applies the editor's bulk edits to one text column of a SchedTable over rows 1..366, through
 * Text and SetText only, so the records stay as they are until CheckSchedRow rebuilds them. A time
 * shift reads each cell with ParseSchedTime, clamps the sum into the day and writes it back with
 * ColumnTimeText. A value shift reads each cell as a number and clamps it into 0..255.
 */
#include "tab_logic/sched_columns.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/text_helpers.h"

namespace tab_logic {

namespace {

// The last second of a day, 23:59:59, that is 24 × 3600 − 1.
constexpr int64_t kLastSecond = 86399;

bool IsTextColumn(int column) {
    return column >= 1 && column <= kSchedTextColumns;
}

}  // namespace

void FillColumn(SchedTable& table, int column, const std::string& text) {
    for (int row = 1; row <= kSchedDays; ++row) {
        table.SetText(row, column, text);
    }
}

void PasteColumn(SchedTable& table, int to, int from) {
    if (!IsTextColumn(to) || !IsTextColumn(from) || to == from) {
        return;
    }
    for (int row = 1; row <= kSchedDays; ++row) {
        table.SetText(row, to, table.Text(row, from));
    }
}

std::string ColumnTimeText(int64_t seconds) {
    // Clamping first keeps the hours within 0..23, so the text never outgrows the buffer. For
    // example, 22530 gives 6:15:30 and 22500 gives 6:15.
    const int s = static_cast<int>(std::clamp<int64_t>(seconds, 0, kLastSecond));
    char text[16];
    if (s % 60 != 0) {
        std::snprintf(text, sizeof text, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%d:%02d", s / 3600, s / 60 % 60);
    }
    return text;
}

void AddColumnTime(SchedTable& table, int column, int64_t seconds) {
    if (!IsTextColumn(column)) {
        return;
    }
    for (int row = 1; row <= kSchedDays; ++row) {
        const std::optional<int64_t> t = ParseSchedTime(table.Text(row, column));
        if (t) {
            // Both ways within the day: an amount below zero must not give
            // a negative time either.
            table.SetText(row, column,
                          ColumnTimeText(std::clamp<int64_t>(*t + seconds, 0, kLastSecond)));
        }
    }
}

// Only row 1 is consulted, so a column whose first cell is empty counts as values even when later
// rows hold times.
bool ColumnHoldsTimes(const SchedTable& table, int column) {
    return table.Text(1, column).find(':') != std::string::npos;
}

void AddColumnValue(SchedTable& table, int column, int64_t amount) {
    if (!IsTextColumn(column)) {
        return;
    }
    for (int row = 1; row <= kSchedDays; ++row) {
        // A cell without a number counts as 0, so an empty cell with amount 5 becomes "5".
        const int64_t value = base::TextToInt(table.Text(row, column)) + amount;
        table.SetText(row, column, std::to_string(std::clamp<int64_t>(value, 0, 255)));
    }
}

}  // namespace tab_logic

#pragma once

#include <cstdint>
#include <string>

#include "tab_logic/sched_table.h"

namespace tab_logic {

// The editor's column operations on the texts of one grid column in rows
// 1..366. They act on the text columns 1..10 only (the row numbers and the
// dates are not texts of the table) and leave the records alone.

void FillColumn(SchedTable& table, int column, const std::string& text);
// Each cell of column to gets the text of the same row in column from, when
// both are text columns and differ.
void PasteColumn(SchedTable& table, int to, int from);
// Every cell that reads as a time gets it plus seconds (negative: minus),
// kept within 0..86399; other cells stay as they are.
void AddColumnTime(SchedTable& table, int column, int64_t seconds);
// Row 1's cell holds ":": the column holds times, and the value operations
// leave it alone.
bool ColumnHoldsTimes(const SchedTable& table, int column);
// Every cell gets its number (empty: 0) plus amount, kept within 0..255.
void AddColumnValue(SchedTable& table, int column, int64_t amount);

// A changed time: "6:05:30", or "6:05" on a whole minute (hours without a
// leading zero).
std::string ColumnTimeText(int64_t seconds);

}  // namespace tab_logic

#pragma once

#include <string>
#include <string_view>

namespace tab_logic {

class SchedTable;

// What keeps a schedule row from going to the device as it stands on screen.
// Nothing is coerced: a text the device cannot hold is named, not cut.
enum class SchedFault {
    None,
    Time,             // not a time of day 0:00..23:59:59
    Dimm,             // not a whole level 0..255
    TimeWithoutDimm,  // a switching point needs both
    DimmWithoutTime,
    TooFewPoints,   // fewer than two switching points
    NotIncreasing,  // a time not later than the point before it
};

// The first fault of a row, with the grid column (1..10) it is shown in.
struct SchedRowFault {
    int row = 0;
    int column = 0;
    SchedFault fault = SchedFault::None;
};

// The highest level a schedule point holds: a byte, as in the device's
// day record and state record (the test drives it up to 255).
inline constexpr int kSchedDimmMax = 255;

// Strict readings of the cell texts (blanks around are allowed): a time is
// h:m or h:m:s with one or two digits each, hours 0..23, minutes and seconds
// 0..59; a level is one to three digits, 0..kSchedDimmMax.
bool IsSchedTimeText(std::string_view text);
bool IsSchedDimmText(std::string_view text);

// The first fault of row (1..366) of the table's texts, in column order.
SchedRowFault FindSchedRowFault(const SchedTable& table, int row);

// "Строка номер 5 содержит ошибочные данные !" and, on a second line, the
// column and what is wrong with its text.
std::string SchedFaultMessage(const SchedTable& table, const SchedRowFault& fault);

// The grid's heading of a column 1..10: "Время 1", "DIMM 1", ...
std::string SchedColumnName(int column);

}  // namespace tab_logic

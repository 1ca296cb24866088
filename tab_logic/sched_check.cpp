/*
 * Validates schedule table rows and turns a fault it finds into a message. StrictSeconds and
 * Digits accept only plain digits and colons. FindSchedRowFault walks a row's time and DIMM pairs
 * and stops at the first fault, and SchedFaultMessage names that fault's row, column and reason
 * from the SchedTable texts.
 */
#include "tab_logic/sched_check.h"

#include <optional>

#include "tab_logic/sched_slot.h"
#include "tab_logic/sched_table.h"

namespace tab_logic {

namespace {

// One to max_digits decimal digits, as a number; nothing otherwise.
std::optional<int> Digits(std::string_view text, size_t max_digits) {
    // Example: "007" with 3 digits allowed gives 7; "1234" and "+5" give nothing.
    if (text.empty() || text.size() > max_digits) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Seconds since midnight of a strict time text.
std::optional<int> StrictSeconds(std::string_view text) {
    text = Trimmed(text);
    // A missing seconds part stays 0.
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        const size_t colon = text.find(':');
        // Each part must be one or two digits, so "6:" fails on its empty second part.
        const std::optional<int> part = Digits(text.substr(0, colon), 2);
        if (!part) {
            return std::nullopt;
        }
        parts[count++] = *part;
        if (colon == std::string_view::npos) {
            break;
        }
        text.remove_prefix(colon + 1);
        if (count == 3) {
            return std::nullopt;  // a fourth part
        }
    }
    // Examples: "6:30" gives 23400; "6" and "24:00" give nothing.
    if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) {
        return std::nullopt;
    }
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

}  // namespace

bool IsSchedTimeText(std::string_view text) {
    return StrictSeconds(text).has_value();
}

bool IsSchedDimmText(std::string_view text) {
    // Spaces around the text are trimmed; the level must have at most 3 digits and not exceed
    // kSchedDimmMax.
    const std::optional<int> level = Digits(Trimmed(text), 3);
    return level && *level <= kSchedDimmMax;
}

SchedRowFault FindSchedRowFault(const SchedTable& table, int row) {
    // When the row is fine, column 1 with fault None is returned.
    SchedRowFault found{row, 1, SchedFault::None};
    auto fault = [&found](int column, SchedFault what) {
        found.column = column;
        found.fault = what;
        return found;
    };
    int filled = 0;
    int last_units = -1;
    int first_free = 0;  // the time column of the first empty point
    for (int k = 1; k <= static_cast<int>(kSlotsPerDay); ++k) {
        // Slot k has its time in column 2k-1 and its DIMM in column 2k; column 0 is not read.
        const int time_column = 2 * k - 1;
        const std::string_view time = Trimmed(table.Text(row, time_column));
        const std::string_view dimm = Trimmed(table.Text(row, time_column + 1));
        // Empty pairs are skipped wherever they are, so gaps between points are allowed; only the
        // first empty pair is remembered.
        if (time.empty() && dimm.empty()) {
            first_free = first_free == 0 ? time_column : first_free;
            continue;
        }
        // The checks run in this order, so a pair with a bad time and an empty DIMM reports Time.
        if (time.empty()) {
            return fault(time_column, SchedFault::DimmWithoutTime);
        }
        const std::optional<int> seconds = StrictSeconds(time);
        if (!seconds) {
            return fault(time_column, SchedFault::Time);
        }
        if (dimm.empty()) {
            return fault(time_column + 1, SchedFault::TimeWithoutDimm);
        }
        if (!IsSchedDimmText(dimm)) {
            return fault(time_column + 1, SchedFault::Dimm);
        }
        // The device keeps 2-second units: 6:00:00 and 6:00:01 are one time.
        const int units = *seconds / 2;
        // Example: 6:00:00 then 6:00:01 both give 10800 units, so the second fails.
        if (units <= last_units) {
            return fault(time_column, SchedFault::NotIncreasing);
        }
        last_units = units;
        ++filled;
    }
    if (filled < 2) {
        // With no empty pair, the fault points at column 1.
        return fault(first_free == 0 ? 1 : first_free, SchedFault::TooFewPoints);
    }
    return found;
}

std::string SchedColumnName(int column) {
    // Column 3 gives "Время 2", column 4 gives "DIMM 2".
    const std::string slot = std::to_string((column + 1) / 2);
    return (column % 2 == 1 ? "Время " : "DIMM ") + slot;
}

std::string SchedFaultMessage(const SchedTable& table, const SchedRowFault& fault) {
    std::string text = "Строка номер " + std::to_string(fault.row) + " содержит ошибочные данные !";
    // The cell text is trimmed and quoted in « ».
    const std::string cell = "«" + std::string(Trimmed(table.Text(fault.row, fault.column))) + "»";
    std::string why;
    switch (fault.fault) {
        case SchedFault::None:
            // No fault: only the first sentence is returned, without a column.
            return text;
        case SchedFault::Time:
            why = "время " + cell + " не читается: нужно Ч:ММ или Ч:ММ:СС от 0:00 до 23:59:59";
            break;
        case SchedFault::Dimm:
            why = "уровень " + cell + " не читается: нужно целое число от 0 до " +
                  std::to_string(kSchedDimmMax);
            break;
        case SchedFault::TimeWithoutDimm:
            why = "у времени нет уровня DIMM";
            break;
        case SchedFault::DimmWithoutTime:
            why = "у уровня DIMM нет времени";
            break;
        case SchedFault::TooFewPoints:
            why = "в строке меньше двух точек переключения";
            break;
        case SchedFault::NotIncreasing:
            why = "время " + cell + " не позже предыдущего: времена в строке должны возрастать";
            break;
    }
    return text + "\nСтолбец «" + SchedColumnName(fault.column) + "»: " + why + ".";
}

}  // namespace tab_logic

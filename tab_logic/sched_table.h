#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tab_logic/sched_check.h"
#include "tab_logic/sched_slot.h"

namespace tab_logic {

inline constexpr int kSchedDays = 366;
inline constexpr int kSchedDayBytes = 15;
inline constexpr int kSchedTextColumns = 10;  // grid columns 1..10: time, DIMM of slots 1..5

// The schedule editor's data: the device's 366 day records (every byte 0xFF
// when empty) and the texts the operator edits for them, rows 1..366 and
// columns 1..10 as in the grid. The texts are what is edited; the records
// are refilled from them by CheckSchedRow and from the device by StoreDays.
class SchedTable {
  public:
    using Bytes = std::array<uint8_t, kSchedDays * kSchedDayBytes>;

    SchedTable();

    // Every record byte 0xFF; the texts stay.
    void ClearRecords();
    // Every text empty.
    void ClearTexts();

    const Bytes& Records() const { return records_; }
    const uint8_t* Day(int index) const { return records_.data() + index * kSchedDayBytes; }
    // Stores count whole day records from day index first on; days past the
    // table are dropped. False when first is outside the table.
    bool StoreDays(int first, const uint8_t* records, int count);

    // The text of a cell (row 1..366, column 1..10); "" elsewhere.
    const std::string& Text(int row, int column) const;
    // False (nothing stored) outside rows 1..366 and columns 1..10.
    bool SetText(int row, int column, std::string text);

    // The record of day index (0..365) shown in row index + 1: time and DIMM
    // texts of its five slots. Other indices do nothing.
    void ShowSchedRow(int index);
    void ShowAllSched();
    // The texts of row (1..366) become the record of day row - 1, stored
    // whether valid or not; true when every text reads exactly as a value the
    // device holds (FindSchedRowFault) and SchedRowValid holds. Other rows:
    // false. fault, when given, receives the row's first fault.
    bool CheckSchedRow(int row, SchedRowFault* fault = nullptr);
    // CheckSchedRow for rows 1..366 in order up to the first invalid one:
    // 0 when all are valid, else that row's number (and its fault).
    int CheckSchedTable(SchedRowFault* fault = nullptr);

  private:
    Bytes records_;
    std::vector<std::string> texts_;  // kSchedDays × kSchedTextColumns
};

}  // namespace tab_logic

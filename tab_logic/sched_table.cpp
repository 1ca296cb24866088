/*
 * Keeps the day records and the cell texts of the schedule editor side by side. ShowSchedRow
 * copies a record into its texts for display, and CheckSchedRow copies the texts back into the
 * record, judging the row along the way. All index checks happen here; the texts are a flat vector
 * of 366 × 10, ordered by row.
 */
#include "tab_logic/sched_table.h"

#include <algorithm>

namespace tab_logic {

namespace {
// Text returns a reference, so cells outside the grid need a string that outlives the call.
const std::string kNoText;
}

SchedTable::SchedTable() : texts_(size_t{kSchedDays} * kSchedTextColumns) {
    ClearRecords();
}

void SchedTable::ClearRecords() {
    records_.fill(0xFF);
}

void SchedTable::ClearTexts() {
    for (std::string& t : texts_) {
        t.clear();
    }
}

bool SchedTable::StoreDays(int first, const uint8_t* records, int count) {
    if (first < 0 || first >= kSchedDays || count < 0 || records == nullptr) {
        return false;
    }
    // Days past 366 are cut off: first 360 with count 8 copies 6 days. A count of 0 copies nothing
    // yet still returns true.
    const int days = std::min(count, kSchedDays - first);
    std::copy_n(records, size_t(days) * kSchedDayBytes,
                records_.begin() + size_t(first) * kSchedDayBytes);
    return true;
}

const std::string& SchedTable::Text(int row, int column) const {
    if (row < 1 || row > kSchedDays || column < 1 || column > kSchedTextColumns) {
        return kNoText;
    }
    return texts_[size_t(row - 1) * kSchedTextColumns + size_t(column - 1)];
}

bool SchedTable::SetText(int row, int column, std::string text) {
    if (row < 1 || row > kSchedDays || column < 1 || column > kSchedTextColumns) {
        return false;
    }
    texts_[size_t(row - 1) * kSchedTextColumns + size_t(column - 1)] = std::move(text);
    return true;
}

void SchedTable::ShowSchedRow(int index) {
    if (index < 0 || index >= kSchedDays) {
        return;
    }
    const uint8_t* day = Day(index);
    // Slot k fills the pair of columns 2k+1 and 2k+2.
    for (int k = 0; k < 5; ++k) {
        SetText(index + 1, 2 * k + 1, SlotTimeText(day + k * kSlotSize));
        SetText(index + 1, 2 * k + 2, SlotDimmText(day + k * kSlotSize));
    }
}

void SchedTable::ShowAllSched() {
    for (int index = 0; index < kSchedDays; ++index) {
        ShowSchedRow(index);
    }
}

bool SchedTable::CheckSchedRow(int row, SchedRowFault* fault) {
    if (row < 1 || row > kSchedDays) {
        return false;
    }
    const SchedRowFault found = FindSchedRowFault(*this, row);
    if (fault != nullptr) {
        *fault = found;
    }
    // The record is rebuilt whatever the fault. After a failed check it holds the slots the texts
    // read as, with an unreadable time becoming an empty slot.
    uint8_t* day = records_.data() + size_t(row - 1) * kSchedDayBytes;
    for (int k = 0; k < 5; ++k) {
        const SchedSlot slot = MakeSchedSlot(Text(row, 2 * k + 1), Text(row, 2 * k + 2));
        std::copy(slot.begin(), slot.end(), day + k * kSlotSize);
    }
    return found.fault == SchedFault::None && SchedRowValid(day);
}

int SchedTable::CheckSchedTable(SchedRowFault* fault) {
    for (int row = 1; row <= kSchedDays; ++row) {
        // The same fault pointer is written for every row checked, so it ends up holding the
        // failing row's fault. Rows after that one keep their old records.
        if (!CheckSchedRow(row, fault)) {
            return row;
        }
    }
    return 0;
}

}  // namespace tab_logic

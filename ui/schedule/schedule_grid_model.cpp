/*
 * Adapts a SchedTable to a Qt table view with one row per day and 12 columns. Column 0 shows the
 * 1-based row number, column 11 a date label built once in the constructor, and the columns
 * between them are read and written through the table's Text and SetText with 1-based row numbers.
 * An edit the table accepts raises dataChanged and Edited. RowsChanged lets callers announce
 * changes they made to the table directly.
 */
#include "ui/schedule/schedule_grid_model.h"

#include "tab_logic/day_label.h"
#include "ui/common/qt_text.h"

namespace ui {

namespace {
constexpr int kColumns = 12;
constexpr int kDateColumn = 11;
}  // namespace

ScheduleGridModel::ScheduleGridModel(tab_logic::SchedTable& table, int year, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
    for (int day = 1; day <= tab_logic::kSchedDays; ++day) {
        dates_ << Q(tab_logic::DayLabel(day, year));
    }
}

int ScheduleGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : tab_logic::kSchedDays;
}

int ScheduleGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ScheduleGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    // View rows are 0-based and table rows 1-based: view row 0 is table row 1. The column index
    // passes to the table unchanged.
    const int row = index.row() + 1;
    if (index.column() == 0) {
        return QString::number(row);
    }
    if (index.column() == kDateColumn) {
        // QStringList::value gives an empty string for an index outside the list instead of
        // failing.
        return dates_.value(index.row());
    }
    return Q(table_.Text(row, index.column()));
}

QVariant ScheduleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    if (section == 0) {
        return QStringLiteral("№");
    }
    if (section >= 1 && section <= tab_logic::kSchedTextColumns) {
        // Two header sections share a slot: section 1 gives slot (1+1)/2 = 1 and "Время 1",
        // section 2 gives slot 1 and "DIMM 1", and section 3 gives slot 2 and "Время 2". Sections
        // past kSchedTextColumns get an empty caption.
        const int slot = (section + 1) / 2;
        return QString(section % 2 == 1 ? "Время %1" : "DIMM %1").arg(slot);
    }
    return QString();
}

Qt::ItemFlags ScheduleGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    if (index.column() == 0) {
        return Qt::ItemIsEnabled;  // the fixed column
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() != kDateColumn) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ScheduleGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // When SetText refuses the text, no signal is sent, so the view goes back to the table's own
    // text.
    if (role != Qt::EditRole ||
        !table_.SetText(index.row() + 1, index.column(), value.toString().toStdString())) {
        return false;
    }
    emit dataChanged(index, index);
    emit Edited();
    return true;
}

void ScheduleGridModel::RowsChanged(int first_row, int last_row) {
    // Takes 1-based rows and announces only columns 1..kSchedTextColumns, because the row-number
    // and date columns never change. For example, RowsChanged(5, 5) updates view row 4.
    emit dataChanged(index(first_row - 1, 1), index(last_row - 1, tab_logic::kSchedTextColumns));
}

}  // namespace ui

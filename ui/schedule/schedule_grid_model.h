#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "tab_logic/sched_table.h"

namespace ui {

// StringGrid2's cells: column 0 the row number, 1..10 the texts of the
// schedule table (editable), 11 the row's date. The table decides; the
// model only shows its texts and hands edits back to it.
class ScheduleGridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // year: the calendar year of the dates (the year at program start).
    ScheduleGridModel(tab_logic::SchedTable& table, int year, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The table's texts of these grid rows (1..366) changed.
    void RowsChanged(int first_row, int last_row);

  signals:
    // The operator changed a cell's text.
    void Edited();

  private:
    tab_logic::SchedTable& table_;
    QStringList dates_;  // set once: row r holds DayLabel(r)
};

}  // namespace ui

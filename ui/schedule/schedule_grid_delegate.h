#pragma once

#include <QStyledItemDelegate>

namespace ui {

// Paints StringGrid2's cells: a vertical gradient, the text centred; a
// selected data cell in the skin's selection colours (8, 9), every other
// cell in the grid colours (0, 7).
class ScheduleGridDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace ui

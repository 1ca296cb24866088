#pragma once

#include <QStyledItemDelegate>

namespace ui {

// Paints the result grid's cells: a vertical gradient in the row's colour
// (green for "OK", red for "ERR"), the selection colours of the skin, text
// centred (names left, 3 pixels in).
class TestGridDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace ui

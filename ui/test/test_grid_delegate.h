#pragma once

#include <QStyledItemDelegate>

namespace ui {

// Paints the result grid's cells: a vertical gradient in the row's colour
// (green for "OK", red for "ERR"), the selection colours of the skin, text
// centred (names left, 3 pixels in). A value too long for one line is
// wrapped to two before it is cut.
class TestGridDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The font, from the cell's font down to kSmallestPx, that shows text
    // whole in area, wrapped at blanks; false when none does.
    static bool TwoLineFont(const QFont& font, const QRect& area, const QString& text,
                            QFont& fitted);
    static constexpr int kSmallestPx = 10;
};

}  // namespace ui

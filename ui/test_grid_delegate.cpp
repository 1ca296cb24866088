/*
 * Paints each cell of the test result grid, choosing its colours from the row's result in column 3
 * and from whether the cell is selected. The background is drawn as a gradient, then the text over
 * it.
 */
#include "ui/test_grid_delegate.h"

#include <QPainter>

#include "ui/export_grid.h"
#include "ui/skins.h"

namespace ui {

void TestGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // Every cell of a row reads the same result cell, so "OK" or "ERR" colours the whole row
    // except the number column.
    const QString result = index.sibling(index.row(), 3).data().toString();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    QColor back = SkinColor(0);
    QColor text = Qt::black;
    if (index.column() == 0) {
        text = SkinColor(7);  // the number column is the fixed one
    } else if (result == "OK") {
        back = QColor(0, 255, 0);
    } else if (result == "ERR") {
        back = QColor(255, 0, 0);
        text = Qt::white;
    }
    // Selection colours win over the result colours, but the number column keeps its fixed look
    // even when selected.
    if (selected && index.column() != 0) {
        back = SkinColor(8);
        text = SkinColor(9);
    }
    DrawGradient(*painter, option.rect, back);
    painter->save();
    painter->setPen(text);
    const QString value = index.data().toString();
    if (index.column() == 1) {
        // The step name column is left-aligned with a 3-pixel indent; every other column is
        // centred.
        painter->drawText(option.rect.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          value);
    } else {
        painter->drawText(option.rect, Qt::AlignCenter, value);
    }
    painter->restore();
}

}  // namespace ui

/*
 * Paints each schedule grid cell as a skin gradient with centred text. The selection colours apply
 * only from column 1, so column 0 never looks selected.
 */
#include "ui/schedule/schedule_grid_delegate.h"

#include <QPainter>

#include "ui/common/export_grid.h"
#include "ui/common/skins.h"

namespace ui {

void ScheduleGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const bool selected = (option.state & QStyle::State_Selected) != 0 && index.column() > 0;
    DrawGradient(*painter, option.rect, SkinColor(selected ? 8 : 0));
    // Saving and restoring keeps this cell's pen and font from carrying over to the next cell the
    // painter draws.
    painter->save();
    painter->setPen(SkinColor(selected ? 9 : 7));
    painter->setFont(option.font);
    painter->drawText(option.rect, Qt::AlignCenter, index.data().toString());
    painter->restore();
}

}  // namespace ui

#include "ui/test/test_grid_delegate.h"

#include <QFontInfo>
#include <QPainter>

#include "ui/common/export_grid.h"
#include "ui/common/skins.h"

namespace ui {

namespace {
constexpr int kFrame = 3;  // width of the selection frame, pixels
}

bool TestGridDelegate::TwoLineFont(const QFont& font, const QRect& area, const QString& text,
                                   QFont& fitted) {
    // The cell's own size first; smaller only as far as two lines need to
    // fit a low row, and never below a readable size.
    fitted = font;
    int px = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    for (; px >= kSmallestPx; --px) {
        fitted.setPixelSize(px);
        const QRect need = QFontMetrics(fitted).boundingRect(
            area, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, text);
        if (need.width() <= area.width() && need.height() <= area.height()) {
            return true;
        }
    }
    return false;
}

void TestGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QString result = index.sibling(index.row(), 3).data().toString();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    QColor back = SkinColor(0);
    QColor text = SkinColor(1);
    if (index.column() == 0) {
        back = SkinColor(6);  // the number column is the fixed one
        text = SkinColor(7);
    } else if (result == "OK") {
        back = QColor(0, 255, 0);
        text = Qt::black;
    } else if (result == "ERR") {
        back = QColor(255, 0, 0);
        text = Qt::white;
    } else if (selected) {
        // The step about to run: a light tint of the selection colour.
        const QColor h = SkinColor(8);
        back = QColor((back.red() * 3 + h.red()) / 4, (back.green() * 3 + h.green()) / 4,
                      (back.blue() * 3 + h.blue()) / 4);
    }
    DrawGradient(*painter, option.rect, back);
    painter->save();
    painter->setPen(text);
    painter->setFont(option.font);
    const QRect area = option.rect.adjusted(index.column() == 1 ? 4 : 2, 0, -2, 0);
    const int align = (index.column() == 1 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    const QString shown = index.data().toString();
    QFont wrapped;
    if (index.column() == 2 && option.fontMetrics.horizontalAdvance(shown) > area.width() &&
        TwoLineFont(option.font, area, shown, wrapped)) {
        painter->setFont(wrapped);
        painter->drawText(area, align | Qt::TextWordWrap, shown);
    } else {
        // A text too long for its cell ends in "…" instead of being cut at both ends.
        painter->drawText(area, align,
                          option.fontMetrics.elidedText(shown, Qt::ElideRight, area.width()));
    }
    // The selected row is framed in the selection colour, never filled with
    // it: a green or red row stays green or red.
    if (selected) {
        const QRect r = option.rect;
        const QColor frame = SkinColor(8);
        painter->fillRect(r.left(), r.top(), r.width(), kFrame, frame);
        painter->fillRect(r.left(), r.bottom() - kFrame + 1, r.width(), kFrame, frame);
        if (index.column() == 0) {
            painter->fillRect(r.left(), r.top(), kFrame, r.height(), frame);
        }
        if (index.column() == index.model()->columnCount() - 1) {
            painter->fillRect(r.right() - kFrame + 1, r.top(), kFrame, r.height(), frame);
        }
    }
    painter->restore();
}

}  // namespace ui

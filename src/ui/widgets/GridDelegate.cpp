#include "GridDelegate.h"

#include "RowPainting.h"

#include <QPainter>

namespace kelvo::ui {

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    constexpr int textInset = 2;
    const QString text = index.data(Qt::DisplayRole).toString();
    const RowColours colours = rowColours(option, index.row(), m_scheme);
    const QRect r = option.rect;
    painter->save();
    painter->setClipRect(r);
    painter->fillRect(r, colours.background);
    const QFontMetrics& fm = option.fontMetrics;
    const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    drawTextWithMatch(painter, option, r.left() + textInset, baseline, text, findAsciiFolded(text, m_find),
                      m_find.size(), colours.foreground);
    painter->restore();
}

} // namespace kelvo::ui

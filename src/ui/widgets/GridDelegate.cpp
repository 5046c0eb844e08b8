#include "GridDelegate.h"

#include "RowPainting.h"

#include <QPainter>

namespace kelvo::ui {

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    constexpr int textInset = 2;
    const RowColours colours = rowColours(option, index.row(), m_scheme);
    const QRect r = option.rect;
    const QFontMetrics& fm = option.fontMetrics;
    // A name too long for the column loses its middle, so that its start and its end (the
    // episode numbers, the title's last word) stay readable; the tooltip has it whole.
    const QString text =
        fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, r.width() - 2 * textInset);
    painter->save();
    painter->setClipRect(r);
    painter->fillRect(r, colours.background);
    const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    drawTextWithMatch(painter, option, r.left() + textInset, baseline, text, findAsciiFolded(text, m_find),
                      m_find.size(), colours.foreground);
    painter->restore();
}

} // namespace kelvo::ui

/*
 * Paints a list row in one of three forms chosen by its display text: a leading "__" makes a
 * header, a tab splits number and title, and other text is drawn as it is. Colours come from the
 * scheme, or from the palette while none is set.
 */
#include "ListDelegate.h"

#include "RowPainting.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect r = option.rect;
    const QPalette& palette = option.palette;
    painter->save();
    // Centres the line of text: in a row at 100 of height 24, a font of height 16 and ascent 12
    // gets its baseline at 116.
    const int baseline =
        r.top() + (r.height() - option.fontMetrics.height()) / 2 + option.fontMetrics.ascent();

    // Headers return before rowColours is asked, so they look the same when selected.
    if (text.startsWith(u"__"_s)) {
        const QString caption = u' ' + text.mid(2) + u' ';
        const QColor headerBackground = m_scheme ? m_scheme->headerRow : palette.color(QPalette::Mid);
        painter->fillRect(r, headerBackground);
        painter->setPen(m_scheme ? m_scheme->headerRowText : palette.color(QPalette::BrightText));
        const int middle = r.center().y();
        painter->drawLine(r.left() + 2, middle, r.right() - 2, middle);
        const int width = option.fontMetrics.horizontalAdvance(caption);
        const QRect label(r.left() + (r.width() - width) / 2, r.top(), width, r.height());
        // Painted over the line just drawn, leaving a gap for the caption and its two spaces.
        painter->fillRect(label, headerBackground);
        painter->drawText(label.left(), baseline, caption);
        painter->restore();
        return;
    }

    const RowColours colours = rowColours(option, index.row(), m_scheme);
    painter->fillRect(r, colours.background);
    painter->setPen(colours.foreground);
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0) {
        painter->drawText(r.left() + 1, baseline, text);
        painter->restore();
        return;
    }
    painter->drawText(r.left() + 1, baseline, text.left(tab));
    // The title column; only the first occurrence of the find text in it is marked.
    const QString second = text.mid(tab + 1);
    // A fixed sample width lines the titles up whatever the length of the number before the tab.
    const int x = r.left() + option.fontMetrics.horizontalAdvance(u"999    "_s) + 1;
    drawTextWithMatch(painter, option, x, baseline, second, findAsciiFolded(second, m_find), m_find.size(),
                      colours.foreground);
    painter->restore();
}

} // namespace kelvo::ui

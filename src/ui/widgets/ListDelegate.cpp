#include "ListDelegate.h"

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
    const int baseline =
        r.top() + (r.height() - option.fontMetrics.height()) / 2 + option.fontMetrics.ascent();

    if (text.startsWith(u"__"_s)) {
        const QString caption = u' ' + text.mid(2) + u' ';
        painter->fillRect(r, palette.color(QPalette::Mid));
        painter->setPen(palette.color(QPalette::BrightText));
        const int middle = r.center().y();
        painter->drawLine(r.left() + 2, middle, r.right() - 2, middle);
        const int width = option.fontMetrics.horizontalAdvance(caption);
        const QRect label(r.left() + (r.width() - width) / 2, r.top(), width, r.height());
        painter->fillRect(label, palette.color(QPalette::Mid));
        painter->drawText(label.left(), baseline, caption);
        painter->restore();
        return;
    }

    const bool selected = option.state & QStyle::State_Selected;
    const QColor background = selected
                                  ? palette.color(QPalette::Highlight)
                                  : palette.color(index.row() % 2 ? QPalette::AlternateBase : QPalette::Base);
    const QColor foreground =
        selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
    painter->fillRect(r, background);
    painter->setPen(foreground);
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0) {
        painter->drawText(r.left() + 1, baseline, text);
        painter->restore();
        return;
    }
    painter->drawText(r.left() + 1, baseline, text.left(tab));
    const QString second = text.mid(tab + 1);
    int x = r.left() + option.fontMetrics.horizontalAdvance(u"999    "_s) + 1;
    const qsizetype found = m_find.isEmpty() ? -1 : second.indexOf(m_find, 0, Qt::CaseInsensitive);
    if (found < 0) {
        painter->drawText(x, baseline, second);
        painter->restore();
        return;
    }
    // Only the first occurrence is marked; the rest keeps the row's colours.
    const QString before = second.left(found);
    const QString match = second.mid(found, m_find.size());
    painter->drawText(x, baseline, before);
    x += option.fontMetrics.horizontalAdvance(before);
    const int matchWidth = option.fontMetrics.horizontalAdvance(match);
    painter->fillRect(QRect(x, r.top(), matchWidth, r.height()),
                      palette.color(QPalette::Active, QPalette::Highlight));
    painter->setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
    painter->drawText(x, baseline, match);
    painter->setPen(foreground);
    painter->drawText(x + matchWidth, baseline, second.mid(found + m_find.size()));
    painter->restore();
}

} // namespace kelvo::ui

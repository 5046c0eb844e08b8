/*
 * Supplies row colours, a search that ignores the case of A to Z, and text drawing with one marked
 * match. The position the search returns is meant to be handed on to the drawing, which cuts the
 * original text there.
 */
#include "RowPainting.h"

#include <QPainter>

namespace kelvo::ui {

namespace {

// Replaces characters one for one, so a position in the result is also valid in the original text.
// Full Unicode lowercasing can change the length.
QString asciiLower(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return lower;
}

} // namespace

RowColours rowColours(const QStyleOptionViewItem& option, int row, const theme::ColourScheme* scheme)
{
    const bool selected = option.state & QStyle::State_Selected;
    if (scheme)
        return {selected  ? scheme->selection
                : row % 2 ? scheme->oddRow
                          : scheme->evenRow,
                selected ? scheme->selectedText : scheme->text};
    const QPalette& palette = option.palette;
    return {selected ? palette.color(QPalette::Highlight)
                     : palette.color(row % 2 ? QPalette::AlternateBase : QPalette::Base),
            selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text)};
}

qsizetype findAsciiFolded(const QString& text, const QString& find)
{
    if (find.isEmpty())
        return -1;
    return asciiLower(text).indexOf(asciiLower(find));
}

void drawTextWithMatch(QPainter* painter, const QStyleOptionViewItem& option, int x, int baseline,
                       const QString& text, qsizetype found, qsizetype length, const QColor& foreground)
{
    painter->setPen(foreground);
    if (found < 0) {
        painter->drawText(x, baseline, text);
        return;
    }
    const QFontMetrics& fm = option.fontMetrics;
    const QString before = text.left(found);
    const QString match = text.mid(found, length);
    painter->drawText(x, baseline, before);
    const int matchLeft = x + fm.horizontalAdvance(before);
    // Measured over both parts together, so spacing between them counts. For "The Office" with
    // found 4 and length 3 the pieces are "The ", "Off" and "ice".
    const int matchRight = x + fm.horizontalAdvance(before + match);
    const QRect& r = option.rect;
    // The Active group is named so that the mark keeps its colour when the window loses focus.
    painter->fillRect(QRect(matchLeft, r.top(), matchRight - matchLeft, r.height()),
                      option.palette.color(QPalette::Active, QPalette::Highlight));
    painter->setPen(option.palette.color(QPalette::Active, QPalette::HighlightedText));
    painter->drawText(matchLeft, baseline, match);
    // The rest keeps the row's colours.
    painter->setPen(foreground);
    painter->drawText(matchRight, baseline, text.mid(found + length));
}

} // namespace kelvo::ui

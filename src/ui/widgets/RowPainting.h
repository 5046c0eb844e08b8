#pragma once

#include "theme/Colours.h"

#include <QStyleOptionViewItem>

class QPainter;

namespace kelvo::ui {

// What both owner-drawn lists and both grids share: the colours of a row and the drawing of
// a text with its first find match on the highlight colours.
struct RowColours
{
    QColor background;
    QColor foreground;
};
// Selected rows in the selection colours, others alternating (row 0 counts as even); the
// palette's colours until a scheme is given.
RowColours rowColours(const QStyleOptionViewItem& option, int row, const theme::ColourScheme* scheme);

// Where `find` first occurs in `text` with only A to Z folded; −1 when it does not (or is empty).
qsizetype findAsciiFolded(const QString& text, const QString& find);

// Draws `text` from `x` on `baseline`; the `length` characters from `found` (when it is not
// −1) go on the highlight colours over the full height of `option.rect`, as `text` spells them.
void drawTextWithMatch(QPainter* painter, const QStyleOptionViewItem& option, int x, int baseline,
                       const QString& text, qsizetype found, qsizetype length, const QColor& foreground);

} // namespace kelvo::ui

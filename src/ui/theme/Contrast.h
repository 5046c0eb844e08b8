#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>

namespace kelvo::ui::theme {

// The least contrast ratios the windows keep (WCAG 2.1 level AA): normal text against its
// background, and what identifies a control (the box of a check box, the ring of a radio
// button, the border of a text field) against what surrounds it.
inline constexpr double textContrast = 4.5;
inline constexpr double controlContrast = 3.0;

// The relative luminance of an sRGB colour: 0 for black, 1 for white.
double relativeLuminance(const QColor& colour);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);

// `colour` made to stand `ratio` against every one of `backgrounds`: lightened or darkened by
// the least whole percentage (`lighten`/`darken`, which keep the hue) that does it, away from
// the backgrounds first and the other way when that way cannot reach the ratio. A colour that
// already passes comes back unchanged.
QColor readableOn(const QColor& colour, std::initializer_list<QColor> backgrounds,
                  double ratio = textContrast);
QColor readableOn(const QColor& colour, const QColor& background, double ratio = textContrast);

// The two ends of a gradient under `text`, moved together by the least whole percentage that
// makes the text read on both, so that the gradient keeps its shape. Ends that already pass
// come back unchanged.
struct Gradient
{
    QColor start;
    QColor end;
};
Gradient readableUnder(const QColor& text, Gradient gradient, double ratio = textContrast);

// `palette` with every text readable on what it is drawn on: window, field, button and tooltip
// texts, placeholders and links move in lightness against their backgrounds, and the
// highlight moves against its highlighted text. Disabled colours stay as they are: they
// are meant to recede.
QPalette readablePalette(QPalette palette);

// The colour for the borders of check boxes, radio buttons and fields: halfway between the
// window and its text, then moved until it stands `controlContrast` against the window and
// the fields' base.
QColor controlBorder(const QPalette& palette, QPalette::ColorGroup group = QPalette::Active);

// The selection colour written as text on `background` (links, accents, captions): lightened
// by 35 % on a dark background, darkened by 35 % on a light one, then moved further until it
// reads there.
QColor accentText(const QColor& selection, const QColor& background);

} // namespace kelvo::ui::theme

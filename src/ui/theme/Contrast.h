#pragma once

#include <QColor>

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

} // namespace kelvo::ui::theme

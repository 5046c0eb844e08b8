/*
 * Colours that would not read where they are drawn are moved in lightness here until they reach a
 * contrast ratio. The ratio comes from linearised luminance, and the core search tries whole
 * percentages one way, then the other. The gradient function moves the backgrounds instead of the
 * text, while the palette, border and accent functions choose what to compare and hand it to that
 * search. Nothing is kept between calls.
 */
#include "Contrast.h"

#include "Colours.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui::theme {

namespace {

// Undoes the sRGB curve for a channel of 0 to 255: a straight line for the darkest values, a power
// curve above. Channel 10 gives 0.039 and takes the line, 11 gives 0.043 and takes the curve.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double worstRatio(const QColor& colour, std::initializer_list<QColor> backgrounds)
{
    double worst = 21.0;
    for (const QColor& background : backgrounds)
        worst = std::min(worst, contrastRatio(colour, background));
    return worst;
}

} // namespace

double relativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& colour, std::initializer_list<QColor> backgrounds, double ratio)
{
    const QColor rgb = colour.toRgb();
    if (backgrounds.size() == 0 || worstRatio(rgb, backgrounds) >= ratio)
        return rgb;
    // Away from the backgrounds means towards white when the colour is the lighter one.
    double backgroundLuminance = 0.0;
    for (const QColor& background : backgrounds)
        backgroundLuminance += relativeLuminance(background) / double(backgrounds.size());
    const bool lighterFirst = relativeLuminance(rgb) >= backgroundLuminance;
    QColor best = rgb;
    double bestRatio = worstRatio(rgb, backgrounds);
    // At 100 percent the colour is white or black, so both extremes get tried. Against a single
    // background the better of them gives at least about 4.58 (the square root of 21), so 4.5 can
    // be reached there; several backgrounds together may rule it out.
    for (const bool lighter : {lighterFirst, !lighterFirst}) {
        // Each step moves every channel further the same way, so the first that passes is
        // the least change.
        for (int percent = 1; percent <= 100; ++percent) {
            const QColor moved = lighter ? lighten(rgb, percent) : darken(rgb, percent);
            const double r = worstRatio(moved, backgrounds);
            if (r >= ratio)
                return moved;
            if (r > bestRatio) {
                best = moved;
                bestRatio = r;
            }
        }
    }
    return best; // no lightness reaches the ratio against all of them: the best there is
}

QColor readableOn(const QColor& colour, const QColor& background, double ratio)
{
    // The braces choose the list overload; a plain `background` would match this function again
    // and recurse without end.
    return readableOn(colour, {background}, ratio);
}

Gradient readableUnder(const QColor& text, Gradient gradient, double ratio)
{
    const auto passes = [&](const QColor& c) { return contrastRatio(text, c) >= ratio; };
    if (passes(gradient.start) && passes(gradient.end))
        return gradient;
    // Away from the text: darker under a light text, lighter under a dark one.
    const bool lighter =
        relativeLuminance(text) < (relativeLuminance(gradient.start) + relativeLuminance(gradient.end)) / 2;
    for (int percent = 1; percent <= 100; ++percent) {
        const Gradient moved =
            lighter ? Gradient{lighten(gradient.start, percent), lighten(gradient.end, percent)}
                    : Gradient{darken(gradient.start, percent), darken(gradient.end, percent)};
        if (passes(moved.start) && passes(moved.end))
            return moved;
    }
    // Reached when even white or black ends fail in the chosen direction. A text of luminance 0.3
    // under ends averaging 0.5 gets at most 1.05 / 0.35 = 3.0 by lightening, but up to 0.35 / 0.05
    // = 7.0 by darkening. Each end now searches both ways on its own, so the two may move by
    // different amounts.
    return {readableOn(gradient.start, text, ratio), readableOn(gradient.end, text, ratio)};
}

QPalette readablePalette(QPalette palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const auto colour = [&](QPalette::ColorRole role) { return palette.color(group, role); };
        const auto fit = [&](QPalette::ColorRole text, std::initializer_list<QColor> backgrounds) {
            const QColor readable = readableOn(colour(text), backgrounds);
            if (readable != colour(text))
                palette.setColor(group, text, readable);
        };
        fit(QPalette::WindowText, {colour(QPalette::Window)});
        fit(QPalette::Text, {colour(QPalette::Base), colour(QPalette::AlternateBase)});
        fit(QPalette::ButtonText, {colour(QPalette::Button)});
        fit(QPalette::ToolTipText, {colour(QPalette::ToolTipBase)});
        fit(QPalette::PlaceholderText, {colour(QPalette::Base)});
        fit(QPalette::Link, {colour(QPalette::Window), colour(QPalette::Base)});
        fit(QPalette::LinkVisited, {colour(QPalette::Window), colour(QPalette::Base)});
        // The highlighted text is usually white, which cannot get lighter: the highlight moves.
        const QColor highlight = readableOn(colour(QPalette::Highlight), colour(QPalette::HighlightedText));
        if (highlight != colour(QPalette::Highlight))
            palette.setColor(group, QPalette::Highlight, highlight);
    }
    return palette;
}

QColor controlBorder(const QPalette& palette, QPalette::ColorGroup group)
{
    const QColor window = palette.color(group, QPalette::Window).toRgb();
    const QColor text = palette.color(group, QPalette::WindowText).toRgb();
    // Window grey 40 and text grey 240 give grey 140, about 4.4 against the window, so it only
    // moves if the base is too close.
    const QColor halfway((window.red() + text.red()) / 2, (window.green() + text.green()) / 2,
                         (window.blue() + text.blue()) / 2);
    return readableOn(halfway, {window, palette.color(group, QPalette::Base)}, controlContrast);
}

QColor accentText(const QColor& selection, const QColor& background)
{
    // Around this luminance white and black contrast about equally: 1.05 / 0.23 = 4.57 against
    // 0.23 / 0.05 = 4.6. Below it lightening has more room, above it darkening.
    const bool darkBackground = relativeLuminance(background) < 0.18;
    const QColor shifted = darkBackground ? lighten(selection, 35) : darken(selection, 35);
    return readableOn(shifted, background);
}

} // namespace kelvo::ui::theme

#include "Contrast.h"

#include "Colours.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui::theme {

namespace {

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
    return readableOn(colour, {background}, ratio);
}

} // namespace kelvo::ui::theme

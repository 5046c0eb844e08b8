#include "Colours.h"

#include "Contrast.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kelvo::ui::theme {

namespace {

// round(n / 100), halves away from zero, in whole numbers so that no half is lost to binary.
int roundedHundredth(int n)
{
    // Integer division cuts towards zero, so the half is added to the size and the sign put back:
    // 2050 gives 21, 2049 gives 20 and -2050 gives -21.
    return n >= 0 ? (n + 50) / 100 : -((-n + 50) / 100);
}

QColor perChannel(const QColor& colour, int percent, bool towardsWhite)
{
    const QColor rgb = colour.toRgb();
    auto channel = [&](int c) {
        // The step is a share of the distance to white or to black: at 20 percent, 50 lightens by
        // 41 to 91 and darkens by 10 to 40.
        const int moved =
            towardsWhite ? c + roundedHundredth((255 - c) * percent) : c - roundedHundredth(c * percent);
        return std::clamp(moved, 0, 255);
    };
    return QColor(channel(rgb.red()), channel(rgb.green()), channel(rgb.blue()));
}

// The header's caption reads on both ends of its gradient: the ends move in lightness, the
// font stays the palette's.
HeaderColours readableHeader(HeaderColours h)
{
    const Gradient g = readableUnder(h.font, {h.gradientStart, h.gradientEnd});
    h.gradientStart = g.start;
    h.gradientEnd = g.end;
    return h;
}

QString css(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

} // namespace

QColor darken(const QColor& colour, int percent)
{
    return perChannel(colour, percent, false);
}

QColor lighten(const QColor& colour, int percent)
{
    return perChannel(colour, percent, true);
}

QColor accentColour(const std::optional<std::array<double, 3>>& portalAccent, const QColor& paletteHighlight)
{
    if (portalAccent) {
        const auto& [r, g, b] = *portalAccent;
        // One channel outside 0 to 1 rejects the whole triple, and so does a NaN, which fails the
        // comparisons; the palette's highlight is used then.
        const bool valid = std::all_of(portalAccent->begin(), portalAccent->end(),
                                       [](double v) { return v >= 0.0 && v <= 1.0; });
        if (valid)
            return QColor(QColor::fromRgbF(float(r), float(g), float(b)).rgb());
    }
    return paletteHighlight.toRgb();
}

bool isDarkWindowColour(const QColor& window)
{
    // HSL lightness is midway between the largest and smallest channel: a grey of 127 counts as
    // dark, 128 as light.
    return window.toHsl().lightness() < 128;
}

ColourScheme colourScheme(bool dark, const QColor& accent, const QColor& window, const QColor& text)
{
    ColourScheme s;
    s.selectedText = QColor(255, 255, 255);
    // The accent as it comes may carry white text badly (a light blue, yellow): it keeps its
    // hue and darkens until the selected rows read.
    s.selection = readableOn(accent.toRgb(), s.selectedText);
    if (dark) {
        s.headerRow = darken(s.selection, 55);
        s.headerRowText = darken(QColor(255, 255, 255), 5);
        s.oddRow = lighten(window, 20);
        // Built from the odd row, not the window: with a window of 50 the odd row is 91 and this
        // one 91 - 36 = 55.
        s.evenRow = darken(s.oddRow, 40);
    } else {
        s.headerRow = lighten(s.selection, 45);
        s.headerRowText = lighten(QColor(255, 255, 255), 15);
        s.oddRow = window.toRgb();
        s.evenRow = darken(window, 5);
    }
    // White on a light header row, or a light text on rows that turned light, would not read:
    // those texts move in lightness until they do.
    s.headerRowText = readableOn(s.headerRowText, s.headerRow);
    s.text = readableOn(text.toRgb(), {s.oddRow, s.evenRow});
    // A second version of the selection colour, moved until it reads against the window;
    // s.selection was fitted to white text and stays as it is.
    s.selectionOnWindow = readableOn(s.selection, window);
    return s;
}

HeaderColours headerColours(bool dark, bool busy, const QColor& selection, const QColor& buttonFace,
                            const QColor& windowText)
{
    HeaderColours h;
    h.font = dark ? windowText.toRgb() : buttonFace.toRgb();
    // An idle header uses fixed greys and ignores the selection colour; only the font comes from
    // the arguments.
    if (!busy) {
        h.gradientStart = dark ? QColor(0x39, 0x39, 0x39) : QColor(0x97, 0x97, 0x97);
        h.gradientEnd = dark ? QColor(0x2F, 0x2F, 0x2F) : QColor(0x81, 0x81, 0x81);
        h.border = QColor(0, 0, 0);
        h.lightBorder = dark ? QColor(0x80, 0x80, 0x80) : QColor(0xE9, 0xE9, 0xE9);
        return readableHeader(h);
    }
    if (dark) {
        h.gradientStart = darken(selection, 15);
        h.gradientEnd = selection.toRgb();
        h.border = lighten(selection, 15);
        h.lightBorder = lighten(selection, 50);
    } else {
        h.gradientStart = selection.toRgb();
        h.gradientEnd = lighten(selection, 15);
        // Both borders come from the gradient end, so it must be set first; they do not follow
        // when readableHeader() moves the ends.
        h.border = darken(h.gradientEnd, 15);
        h.lightBorder = darken(h.gradientEnd, 50);
    }
    return readableHeader(h);
}

QString headerStyleSheet(const HeaderColours& c)
{
    // border-top-color has to follow the border shorthand, which sets all four sides and would
    // overwrite it.
    return u"QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "_s + css(c.gradientStart) +
           u", stop:1 "_s + css(c.gradientEnd) + u"); border: 1px solid "_s + css(c.border) +
           u"; border-top-color: "_s + css(c.lightBorder) + u"; color: "_s + css(c.font) +
           u"; padding: 3px; font-weight: bold; }"_s;
}

ButtonColours buttonColours(bool dark, const QColor& accent, const QColor& window, const QColor& buttonText,
                            const QColor& inactiveCaption)
{
    ButtonColours b;
    if (dark) {
        b.normalStart = QColor(0x62, 0x63, 0x62);
        b.normalEnd = QColor(0x5D, 0x5D, 0x5D);
        b.border = inactiveCaption.toRgb();
        b.text = QColor(0xEF, 0xEF, 0xEF);
        b.hoverText = QColor(0xF0, 0xF0, 0xF0);
    } else {
        b.normalStart = window.toRgb();
        b.normalEnd = darken(window, 5);
        b.border = QColor(0xC0, 0xC0, 0xC0);
        b.text = buttonText.toRgb();
        b.hoverText = QColor(255, 255, 255);
    }
    b.hoverStart = accent.toRgb();
    b.hoverEnd = darken(accent, 20);
    // The caption stays on top of both ends of each gradient: the ends move, the texts stay.
    const Gradient normal = readableUnder(b.text, {b.normalStart, b.normalEnd});
    // Fitted apart from the normal gradient because the caption has its own colour on hover.
    const Gradient hover = readableUnder(b.hoverText, {b.hoverStart, b.hoverEnd});
    b.normalStart = normal.start;
    b.normalEnd = normal.end;
    b.hoverStart = hover.start;
    b.hoverEnd = hover.end;
    return b;
}

} // namespace kelvo::ui::theme

#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace kelvo::ui::theme {

// Each channel moves `percent` of the way to black: c − round(c × p / 100), halves rounded
// away from zero, clamped to 0…255.
QColor darken(const QColor& colour, int percent);
// Each channel moves `percent` of the way to white: c + round((255 − c) × p / 100).
QColor lighten(const QColor& colour, int percent);

// The accent the desktop offers: the portal's "accent-color" (three fractions 0…1) when it
// is valid, else the palette's highlight. A portal without an accent answers with values
// outside 0…1.
QColor accentColour(const std::optional<std::array<double, 3>>& portalAccent, const QColor& paletteHighlight);

// Dark when the window colour is darker than its text would need (lightness below the middle).
bool isDarkWindowColour(const QColor& window);

// The colours every list, grid and header is drawn with.
struct ColourScheme
{
    QColor selection;
    QColor selectedText;
    QColor headerRow;
    QColor headerRowText;
    QColor oddRow;
    QColor evenRow;
    QColor text;
    // The selection colour as text on the window background (active toggles, the warning).
    QColor selectionOnWindow;
    friend bool operator==(const ColourScheme&, const ColourScheme&) = default;
};

// `accent` stands in for the selection colour, `window` and `text` are the palette's. Where a
// colour of the scheme would leave a text below the readable contrast (see Contrast.h), that
// colour keeps its hue and moves in lightness until it passes.
ColourScheme colourScheme(bool dark, const QColor& accent, const QColor& window, const QColor& text);

// The look of a section header, idle or busy.
struct HeaderColours
{
    QColor gradientStart;
    QColor gradientEnd;
    QColor border;
    QColor lightBorder;
    QColor font;
    friend bool operator==(const HeaderColours&, const HeaderColours&) = default;
};
// `buttonFace` and `windowText` are the palette's. The gradient's ends move in lightness
// where the font would not read on them.
HeaderColours headerColours(bool dark, bool busy, const QColor& selection, const QColor& buttonFace,
                            const QColor& windowText);
QString headerStyleSheet(const HeaderColours& colours);

// The flat buttons: normal, hover and pressed gradients.
struct ButtonColours
{
    QColor normalStart;
    QColor normalEnd;
    QColor border;
    QColor text;
    QColor hoverStart;
    QColor hoverEnd;
    QColor hoverText;
    friend bool operator==(const ButtonColours&, const ButtonColours&) = default;
};
ButtonColours buttonColours(bool dark, const QColor& accent, const QColor& window, const QColor& buttonText,
                            const QColor& inactiveCaption);

} // namespace kelvo::ui::theme

#include "WindowTheme.h"

#include "Appearance.h"
#include "Contrast.h"
#include "ContrastStyle.h"

#include <QApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace kelvo::ui::theme {

namespace {

const char* const busyProperty = "kelvoBusy";
const char* const darkProperty = "kelvoDark";
const char* const selectionProperty = "kelvoSelection";

} // namespace

void styleHeader(QLabel* header, bool busy)
{
    header->setProperty(busyProperty, busy);
    // On a window that was not themed yet both properties are unset: dark reads as false and the
    // invalid colour gives way to the palette's highlight.
    QWidget* window = header->window();
    const bool dark = window->property(darkProperty).toBool();
    const QColor selection = window->property(selectionProperty).value<QColor>();
    const QPalette palette = QApplication::palette();
    header->setStyleSheet(headerStyleSheet(
        headerColours(dark, busy, selection.isValid() ? selection : palette.color(QPalette::Highlight),
                      palette.color(QPalette::Button), palette.color(QPalette::WindowText))));
}

ColourScheme applyWindowTheme(QWidget* window, const Appearance& appearance)
{
    const bool dark = appearance.isDark();
    const QColor accent = appearance.accent();
    const QPalette& base = appearance.basePalette();
    const bool baseDark = isDarkWindowColour(base.color(QPalette::Window));
    // Whatever palette the desktop gave, its texts and its highlight are made to read.
    const QPalette palette = readablePalette(dark && !baseDark ? Appearance::darkPalette(accent) : base);
    const bool newPalette = QApplication::palette() != palette;
    if (newPalette) {
        QApplication::setPalette(palette);
        // Qt hands a new application palette to the widgets inside windows, and to a window only
        // through its native window: one made but not yet shown would keep the old palette.
        for (QWidget* other : QApplication::topLevelWidgets())
            if (!other->testAttribute(Qt::WA_SetPalette))
                other->setPalette(QPalette());
    }
    useContrastStyle();

    const ColourScheme scheme =
        colourScheme(dark, accent, palette.color(QPalette::Window), palette.color(QPalette::Text));
    window->setProperty(darkProperty, dark);
    window->setProperty(selectionProperty, scheme.selection);
    setFlatButtons(window, buttonColours(dark, accent, palette.color(QPalette::Window),
                                         palette.color(QPalette::ButtonText), palette.color(QPalette::Mid)));
    for (QLabel* header : window->findChildren<QLabel*>()) {
        if (header->objectName().startsWith(u"Header"_s))
            styleHeader(header, header->property(busyProperty).toBool());
    }
    return scheme;
}

} // namespace kelvo::ui::theme

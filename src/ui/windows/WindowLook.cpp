/*
 * Derives colours and fonts from the palette or widget handed in and keeps no state, so callers
 * ask again after a change that isPaletteChange reports.
 */
#include "WindowLook.h"

#include "theme/Contrast.h"

#include <QEvent>
#include <QWidget>

namespace kelvo::ui {

bool looksDark(const QPalette& palette)
{
    // Lightness runs from 0 to 255: 127 counts as dark, 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor accentColour(const QPalette& palette)
{
    return theme::accentText(palette.color(QPalette::Highlight), palette.color(QPalette::Window));
}

bool isPaletteChange(const QEvent* event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
}

void setPixelFont(QWidget* widget, int pixels, bool bold)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace kelvo::ui

#include "WindowLook.h"

#include <QWidget>

namespace kelvo::ui {

bool looksDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor accentColour(const QPalette& palette)
{
    const QColor selection = palette.color(QPalette::Highlight);
    const bool dark = looksDark(palette);
    const auto shift = [dark](int channel) {
        return dark ? channel + (255 - channel) * 35 / 100 : channel * 65 / 100;
    };
    return QColor(shift(selection.red()), shift(selection.green()), shift(selection.blue()));
}

void setPixelFont(QWidget* widget, int pixels, bool bold)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace kelvo::ui

#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace kelvo::ui {

// Whether the palette the desktop gave is a dark one (read again at each repaint).
bool looksDark(const QPalette& palette);
// The selection colour, lightened by 35 % in the dark appearance and darkened by 35 % in the
// light one, so that accents stay readable on either background.
QColor accentColour(const QPalette& palette);
// A header font for `widget` with the given pixel size.
void setPixelFont(QWidget* widget, int pixels, bool bold = false);

} // namespace kelvo::ui

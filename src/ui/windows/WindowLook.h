#pragma once

#include <QColor>
#include <QPalette>

class QEvent;
class QWidget;

namespace kelvo::ui {

// Whether the palette the desktop gave is a dark one (read again at each repaint).
bool looksDark(const QPalette& palette);
// The selection colour as text on the palette's window: lightened by 35 % in the dark
// appearance and darkened by 35 % in the light one, then moved until it reads there.
QColor accentColour(const QPalette& palette);
// Whether `event` may have changed the colours a window draws with: its own palette, or the
// application's (which reaches a window even when a style sheet fixed its palette).
bool isPaletteChange(const QEvent* event);
// A header font for `widget` with the given pixel size.
void setPixelFont(QWidget* widget, int pixels, bool bold = false);

} // namespace kelvo::ui

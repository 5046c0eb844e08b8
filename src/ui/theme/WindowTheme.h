#pragma once

#include "Colours.h"

class QLabel;
class QWidget;

namespace kelvo::ui::theme {

class Appearance;

// Puts the desktop's appearance on `window`: the application palette (a dark one when the
// desktop is dark but the widget style draws light, its texts made readable), the style with
// borders that can be seen, the flat buttons, the section headers
// (labels named "Header…", idle or busy as they are marked), the banner frame and the
// warning label. Returns the scheme the lists and grids draw with.
ColourScheme applyWindowTheme(QWidget* window, const Appearance& appearance);

// Marks a section header busy or idle and draws it so.
void styleHeader(QLabel* header, bool busy);

} // namespace kelvo::ui::theme

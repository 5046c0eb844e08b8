#pragma once

class QWidget;

namespace kelvo::ui {

// Switches the hints (tool tips) of `root` and of every widget in it off or back on. A hint
// switched off is kept aside and comes back as it was.
void setHintsEnabled(QWidget* root, bool enabled);

} // namespace kelvo::ui

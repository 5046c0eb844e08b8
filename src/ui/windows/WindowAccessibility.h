#pragma once

namespace kelvo::ui {

// Makes the program's own top-level windows that are plain widgets (the preferences, the
// AutoDetect log, the episode details, the notification) known to assistive technology as
// windows: without it Qt presents a top-level QWidget or QFrame as a "filler" or a "frame"
// inside nothing. Installs once; later calls do nothing.
void installWindowAccessibility();

} // namespace kelvo::ui

#pragma once

class QWidget;

namespace kelvo::ui {

// The environment variable that asks a program to tell when its window is first on screen.
inline constexpr char firstFrameVariable[] = "KELVO_REPORT_FIRST_FRAME";

// When the environment asks for it, writes "first-frame US" to the standard error once the
// window's first frame has been drawn, US being the monotonic clock in microseconds (the same
// clock in every process, so a parent that started the program can tell how long it took).
// Does nothing otherwise. Call before the window is shown.
void reportFirstFrame(QWidget* window);

} // namespace kelvo::ui

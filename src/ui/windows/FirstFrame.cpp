#include "FirstFrame.h"

#include <QEvent>
#include <QExposeEvent>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace kelvo::ui {

namespace {

// Handles the first expose itself so that the stamp follows the frame the window drew for it.
class FirstFrameFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !static_cast<QWindow*>(watched)->isExposed())
            return false;
        watched->removeEventFilter(this);
        watched->event(event);
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(
            stderr, "first-frame %lld\n",
            static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        std::fflush(stderr);
        deleteLater();
        return true;
    }
};

} // namespace

void reportFirstFrame(QWidget* window)
{
    if (qEnvironmentVariableIsEmpty(firstFrameVariable))
        return;
    window->winId(); // makes the native window the filter watches
    window->windowHandle()->installEventFilter(new FirstFrameFilter(window));
}

} // namespace kelvo::ui

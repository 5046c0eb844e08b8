#pragma once

#include <QTimer>
#include <QWidget>

namespace kelvo::ui::notify {

// A small window in a corner of the screen that shows one notification and closes by itself
// after the display time, or at a click anywhere on it. It deletes itself when closed.
class NotifyWindow : public QWidget
{
    Q_OBJECT
public:
    NotifyWindow(const QString& title, const QString& message, const QString& comment);

    // Shows the window, places it (right edge 16 pixels from the screen's right edge; at the
    // bottom above `bottomMargin`, or `topMargin` from the top) and starts the close timer.
    void showPlaced(bool atBottom, int topMargin, int bottomMargin, int displayTimeMs);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTimer m_closeTimer;
};

} // namespace kelvo::ui::notify

#pragma once

#include <QTimer>
#include <QWidget>

class QVBoxLayout;

namespace kelvo::ui::notify {

// A small window in a corner of the screen that shows notifications and closes by itself after
// the display time, or at a click anywhere on it. It deletes itself when closed. Notifications
// that come while it shows are added below the ones before, never in their place.
class NotifyWindow : public QWidget
{
    Q_OBJECT
public:
    NotifyWindow(const QString& title, const QString& message, const QString& comment);

    // One more notification, below the others; the display time starts again.
    void append(const QString& title, const QString& message, const QString& comment);
    int count() const { return m_count; }

    // Shows the window, places it (right edge 16 pixels from the screen's right edge; at the
    // bottom above `bottomMargin`, or `topMargin` from the top) and starts the close timer.
    void showPlaced(bool atBottom, int topMargin, int bottomMargin, int displayTimeMs);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTimer m_closeTimer;
    QVBoxLayout* m_texts = nullptr;
    int m_count = 0;
    bool m_atBottom = true;
    int m_topMargin = 0, m_bottomMargin = 0;
};

} // namespace kelvo::ui::notify

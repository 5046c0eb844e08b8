#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kelvo::ui::notify {

// A small window in a corner of the screen that shows notifications and closes by itself after
// the display time, or at a click anywhere on it. It deletes itself when closed. Notifications
// that come while it shows are added below the ones before, never in their place; one that
// says again what an earlier one says is counted there instead. Taller than the screen has
// room for, the notifications scroll, the newest in view.
class NotifyWindow : public QWidget
{
    Q_OBJECT
public:
    NotifyWindow(const QString& title, const QString& message, const QString& comment);

    // One more notification, below the others; the display time starts again.
    void append(const QString& title, const QString& message, const QString& comment);
    // The notifications received, repeats included.
    int count() const { return m_count; }

    // Shows the window, places it (right edge 16 pixels from the screen's right edge; at the
    // bottom above `bottomMargin`, or `topMargin` from the top) and starts the close timer.
    void showPlaced(bool atBottom, int topMargin, int bottomMargin, int displayTimeMs);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Entry
    {
        QString title, message, comment;
        int times = 1;
        QLabel* repeats = nullptr; // "3 times", shown from the second
    };
    // The texts' height, at most what the screen leaves the window.
    void fitTexts();
    // After a change of the texts: placed anew when showing, else only fitted.
    void refit();

    QTimer m_closeTimer;
    QLabel* m_icon = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_texts = nullptr;
    QList<Entry> m_entries;
    int m_count = 0;
    bool m_atBottom = true;
    int m_topMargin = 0, m_bottomMargin = 0;
};

} // namespace kelvo::ui::notify

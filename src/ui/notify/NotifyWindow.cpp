/*
 * Builds and drives the frameless notification popup. The constructor lays out the icon beside a
 * column of texts and fills in the first notification through append(); showPlaced() then sizes,
 * shows and places the window and starts the single-shot timer that closes it. Closing, by timer
 * or click, also deletes the object, so it must be created with new and held through a pointer
 * that notices its deletion.
 */
#include "NotifyWindow.h"

#include "theme/Contrast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui::notify {

NotifyWindow::NotifyWindow(const QString& title, const QString& message, const QString& comment)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(u"Tpvn_notifyForm"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // Together with WindowDoesNotAcceptFocus this leaves the keyboard focus where the user is
    // working.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QApplication::applicationName());
    setAccessibleName(u"Notification"_s);
    setFixedWidth(320);
    setMinimumHeight(50);
    setAutoFillBackground(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    auto* icon = new QLabel(this);
    icon->setObjectName(u"imgIcon"_s);
    icon->setFixedSize(32, 32);
    const QIcon appIcon = QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(32, 32));
    // Every notification of the program asks for its icon; without one there is nothing to show.
    icon->setVisible(!appIcon.isNull());
    layout->addWidget(icon, 0, Qt::AlignTop);
    m_texts = new QVBoxLayout;
    layout->addLayout(m_texts, 1);
    append(title, message, comment);

    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, &QWidget::close);
}

void NotifyWindow::append(const QString& title, const QString& message, const QString& comment)
{
    if (m_count++ > 0)
        m_texts->addSpacing(8);
    auto add = [&](const QString& name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setWordWrap(true);
        // Texts are shown literally, so a name containing tags is not rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        // A child added to a window already on screen stays hidden until it is shown, so later
        // notifications need this call. An empty label stays hidden and takes no room in the
        // layout.
        label->setVisible(!text.isEmpty());
        m_texts->addWidget(label);
        return label;
    };
    QLabel* titleLabel = add(u"lblTitle"_s, title);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    add(u"lblMessage"_s, message);
    QLabel* commentLabel = add(u"lblComment"_s, comment);
    QPalette grey = commentLabel->palette();
    grey.setColor(QPalette::WindowText, theme::readableOn(QColor(Qt::gray), grey.color(QPalette::Window)));
    commentLabel->setPalette(grey);
    // The timer's interval still holds the last display time, so the grown window is placed again
    // and gets the full time anew.
    if (isVisible())
        showPlaced(m_atBottom, m_topMargin, m_bottomMargin, m_closeTimer.interval());
}

void NotifyWindow::showPlaced(bool atBottom, int topMargin, int bottomMargin, int displayTimeMs)
{
    m_atBottom = atBottom;
    m_topMargin = topMargin;
    m_bottomMargin = bottomMargin;
    // The size must be settled first, because the position below is computed from width() and
    // height().
    adjustSize();
    show();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // QRect::right() is one less than left plus width, hence the + 1. On a 1920 by 1080 screen
        // at the origin x is 1920 - 16 - 320 = 1584; a window 60 high with a bottom margin of 96
        // gets y = 924.
        const int x = area.right() + 1 - 16 - width();
        const int y =
            atBottom ? area.top() + area.height() - height() - bottomMargin : area.top() + topMargin;
        move(x, y);
    }
    m_closeTimer.start(displayTimeMs);
}

void NotifyWindow::mousePressEvent(QMouseEvent*)
{
    // The labels pass their clicks on to the window, so a click anywhere closes it.
    close();
}

} // namespace kelvo::ui::notify

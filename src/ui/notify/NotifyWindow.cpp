#include "NotifyWindow.h"

#include "theme/Contrast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kelvo::ui::notify {

NotifyWindow::NotifyWindow(const QString& title, const QString& message, const QString& comment)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(u"Tpvn_notifyForm"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QApplication::applicationName());
    setAccessibleName(u"Notification"_s);
    setFixedWidth(320);
    setMinimumHeight(50);
    setAutoFillBackground(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    m_icon = new QLabel(this);
    m_icon->setObjectName(u"imgIcon"_s);
    m_icon->setFixedSize(32, 32);
    const QIcon appIcon = QApplication::windowIcon();
    m_icon->setPixmap(appIcon.pixmap(32, 32));
    // Every notification of the program asks for its icon; without one there is nothing to show.
    m_icon->setVisible(!appIcon.isNull());
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    // The texts scroll only when the screen has no room for them all; the area draws nothing
    // of its own, so they stand on the window's background.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"scrTexts"_s);
    m_scroll->setAccessibleName(u"Notifications"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* texts = new QWidget;
    texts->setAutoFillBackground(false);
    m_texts = new QVBoxLayout(texts);
    m_texts->setContentsMargins(0, 0, 0, 0);
    // Room to spare stays below the texts, not between their lines; entries go in above it.
    m_texts->addStretch(1);
    m_scroll->setWidget(texts);
    // The newest notification stays in view.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int maximum) { bar->setValue(maximum); });
    layout->addWidget(m_scroll, 1);
    append(title, message, comment);

    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, &QWidget::close);
}

void NotifyWindow::append(const QString& title, const QString& message, const QString& comment)
{
    ++m_count;
    // A catalogue that does not answer says so for every show of a long import: once each
    // would fill the window with copies, and push what differs out of sight.
    const auto same = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.title == title && entry.message == message && entry.comment == comment;
    });
    if (same != m_entries.end()) {
        same->repeats->setText(QString::number(++same->times) + u" times"_s);
        same->repeats->setVisible(true);
        refit();
        return;
    }
    if (!m_entries.isEmpty())
        m_texts->insertSpacing(m_texts->count() - 1, 8);
    QWidget* texts = m_scroll->widget();
    auto add = [&](const QString& name, const QString& text) {
        auto* label = new QLabel(text, texts);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setVisible(!text.isEmpty());
        m_texts->insertWidget(m_texts->count() - 1, label);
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
    QLabel* repeats = add(u"lblRepeats"_s, {});
    repeats->setPalette(grey);
    m_entries.append({title, message, comment, 1, repeats});
    refit();
}

void NotifyWindow::refit()
{
    if (isVisible())
        showPlaced(m_atBottom, m_topMargin, m_bottomMargin, m_closeTimer.interval());
    else
        fitTexts();
}

void NotifyWindow::showPlaced(bool atBottom, int topMargin, int bottomMargin, int displayTimeMs)
{
    m_atBottom = atBottom;
    m_topMargin = topMargin;
    m_bottomMargin = bottomMargin;
    fitTexts();
    // Not adjustSize(): it keeps a window to two thirds of the screen, and the texts would be
    // squeezed into that.
    resize(sizeHint());
    show();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const int x = area.right() + 1 - 16 - width();
        const int y =
            atBottom ? area.top() + area.height() - height() - bottomMargin : area.top() + topMargin;
        move(x, y);
    }
    m_closeTimer.start(displayTimeMs);
}

void NotifyWindow::fitTexts()
{
    const QWidget* texts = m_scroll->widget();
    const QMargins margins = layout()->contentsMargins();
    // The texts' width beside the icon, when there is one; the window may not show yet.
    const int width = maximumWidth() - margins.left() - margins.right() -
                      (m_icon->isHidden() ? 0 : m_icon->width() + layout()->spacing());
    const int wanted = texts->layout()->hasHeightForWidth() ? texts->layout()->totalHeightForWidth(width)
                                                            : texts->sizeHint().height();
    // The window keeps the margin it is placed with, and as much again at the other end.
    int room = wanted;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        room = screen->geometry().height() - 2 * (m_atBottom ? m_bottomMargin : m_topMargin) - margins.top() -
               margins.bottom();
    const bool scrolls = wanted > room;
    m_scroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_scroll->setFixedHeight(std::max(1, std::min(wanted, room)));
}

void NotifyWindow::mousePressEvent(QMouseEvent*)
{
    // The labels pass their clicks on to the window, so a click anywhere closes it.
    close();
}

} // namespace kelvo::ui::notify

#pragma once

#include "NotifyWindow.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

namespace kelvo::ui::notify {

// The settings of all notifications of the program.
struct NotificationSettings
{
    bool useOwnWindow = false;
    int displayTimeMs = 5000;
    bool atBottom = true;
    int topMargin = 16;
    int bottomMargin = 96;
    bool playSound = true; // follows the preference ShowNotifications
};

// The longest prefix of `text` whose UTF-8 form has at most `maxBytes` bytes; a character
// is never cut in half.
QString cutToUtf8Bytes(const QString& text, int maxBytes);

// Short outcomes that need no answer: handed to the desktop's notification service
// (org.freedesktop.Notifications on the session bus), or shown in a small window of our own
// when there is no such service, when it fails, or when the settings ask for it. Nothing
// blocks: the bus call is asynchronous and its failure brings up the own window.
class Notifier : public QObject
{
    Q_OBJECT
public:
    // `bus` is the session bus in the program; tests pass a private one.
    explicit Notifier(const QDBusConnection& bus, QObject* parent = nullptr);
    // A window still showing goes with the notifier (it has no parent of its own).
    ~Notifier() override;

    NotificationSettings& settings() { return m_settings; }

    void showNotification(const QString& title, const QString& message, const QString& comment = {});

    // The own window now shown, if any; a new notification joins it.
    NotifyWindow* window() const { return m_window; }

signals:
    // The desktop service took the notification (`id` is its number there).
    void delivered(uint id);
    // The own window shows the notification.
    void shownInWindow();

private:
    void showWindow(const QString& title, const QString& message, const QString& comment);

    QDBusConnection m_bus;
    NotificationSettings m_settings;
    QPointer<NotifyWindow> m_window;
};

} // namespace kelvo::ui::notify

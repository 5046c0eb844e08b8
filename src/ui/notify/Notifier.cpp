#include "Notifier.h"

#include "NotifyWindow.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

using namespace Qt::StringLiterals;

namespace kelvo::ui::notify {

QString cutToUtf8Bytes(const QString& text, int maxBytes)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= maxBytes)
        return text;
    qsizetype end = std::max(maxBytes, 0);
    // Step back over continuation bytes (10xxxxxx) to the start of the character cut in half.
    while (end > 0 && (uchar(utf8[end]) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(utf8.left(end));
}

Notifier::Notifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus) {}

Notifier::~Notifier()
{
    delete m_window;
}

void Notifier::showNotification(const QString& title, const QString& message, const QString& comment)
{
    // The desktop services truncate or refuse long texts in their own ways; each text is
    // handed over as at most 255 bytes so that all of them show the same.
    const QString t = cutToUtf8Bytes(title, 255);
    const QString m = cutToUtf8Bytes(message, 255);
    const QString c = cutToUtf8Bytes(comment, 255);

    if (m_settings.useOwnWindow || !m_bus.isConnected()) {
        showWindow(t, m, c);
    } else {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
                                                           u"/org/freedesktop/Notifications"_s,
                                                           u"org.freedesktop.Notifications"_s, u"Notify"_s);
        const QString body = c.isEmpty() ? m : m + u'\n' + c;
        call << u"Kelvo"_s << uint(0) << u"kelvo"_s << t << body << QStringList() << QVariantMap() << int(-1);
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, t, m, c](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    const QDBusPendingReply<uint> reply = *w;
                    if (reply.isError())
                        showWindow(t, m, c); // no service on the bus, or it failed
                    else
                        emit delivered(reply.value());
                });
    }
    if (m_settings.playSound)
        QApplication::beep();
}

void Notifier::showWindow(const QString& title, const QString& message, const QString& comment)
{
    // A notice that comes while one shows joins it: the one before is not read yet.
    if (m_window) {
        m_window->append(title, message, comment);
        emit shownInWindow();
        return;
    }
    m_window = new NotifyWindow(title, message, comment);
    m_window->showPlaced(m_settings.atBottom, m_settings.topMargin, m_settings.bottomMargin,
                         m_settings.displayTimeMs);
    emit shownInWindow();
}

} // namespace kelvo::ui::notify

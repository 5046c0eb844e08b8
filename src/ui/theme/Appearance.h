#pragma once

#include "Colours.h"

#include <QDBusConnection>
#include <QObject>
#include <QPalette>

class QDBusVariant;

namespace kelvo::ui::theme {

// The desktop's light or dark appearance and accent colour. Read from the XDG desktop
// portal's "org.freedesktop.appearance" settings over D-Bus (and followed when they change);
// without a portal, or while it states no preference, the palette the application started
// with decides. Nothing here blocks: the portal answers arrive as they come and `changed`
// follows.
class Appearance : public QObject
{
    Q_OBJECT
public:
    // `bus` is the session bus in the program; tests pass a private one.
    explicit Appearance(const QDBusConnection& bus, QObject* parent = nullptr);
    // The palette the application started with until listen() is given a bus.
    explicit Appearance(QObject* parent);
    // Asks the portal on `bus` and follows it from then on. Once.
    void listen(const QDBusConnection& bus);

    bool isDark() const;
    QColor accent() const;
    // The palette the application started with, before any dark palette was put in its place.
    const QPalette& basePalette() const { return m_base; }
    // Whether the portal answered at least once.
    bool portalAnswered() const { return m_answered; }

    // A dark palette around `accent`, for desktops that say "dark" to the portal while the
    // widget style still draws light.
    static QPalette darkPalette(const QColor& accent);

signals:
    void changed();
    // The portal answered the first questions, or could not: what the appearance is now is
    // what it is until the desktop changes it.
    void settled();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& key);
    void take(const QString& key, const QVariant& value);

    QDBusConnection m_bus;
    QPalette m_base;
    std::optional<uint> m_colourScheme; // 0 no preference, 1 dark, 2 light
    std::optional<std::array<double, 3>> m_accent;
    bool m_answered = false;
    int m_reading = 0; // first questions not answered yet
};

} // namespace kelvo::ui::theme

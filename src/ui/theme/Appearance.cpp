/*
 * Follows the desktop's colour scheme and accent colour over D-Bus and falls back on the
 * application's palette where the settings portal gives nothing usable. listen() subscribes to
 * changes and then asks for both current values. The answers and the later signals meet in take(),
 * which stores the value and emits changed(). isDark() and accent() work from the stored values at
 * each call, while darkPalette() depends on its argument alone.
 */
#include "Appearance.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace kelvo::ui::theme {

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString appearanceGroup = u"org.freedesktop.appearance"_s;
const QString colourSchemeKey = u"color-scheme"_s;
const QString accentKey = u"accent-color"_s;

// Read answers a variant inside a variant; SettingChanged sends one level.
QVariant unwrap(QVariant value)
{
    // A Read answer arrives with its outer variant already taken off, so one pass remains; a
    // signal's plain value takes none. The bound ends the loop on deeper nesting, and what is
    // still wrapped then fails the type checks in take().
    for (int i = 0; i < 3 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

// The palette is copied at construction, so a dark palette set on the application later does not
// by itself alter the fallback.
Appearance::Appearance(QObject* parent) : QObject(parent), m_bus(QString()), m_base(QApplication::palette())
{
}

Appearance::Appearance(const QDBusConnection& bus, QObject* parent) : Appearance(parent)
{
    listen(bus);
}

void Appearance::listen(const QDBusConnection& bus)
{
    m_bus = bus;
    // Without a connection nothing is asked, so neither changed() nor settled() follows from here.
    if (!m_bus.isConnected())
        return;
    // Subscribing comes before reading, so a change made between the two is not missed. The slot
    // is matched by its signature text, which must stay in step with settingChanged().
    m_bus.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(colourSchemeKey);
    read(accentKey);
}

void Appearance::read(const QString& key)
{
    // "Read" rather than the newer "ReadOne": the portal of Debian 12 has only the first.
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s);
    call << appearanceGroup << key;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    // Answers come through the event loop, after listen() has sent both calls: the count goes 1,
    // 2, then 1, 0, and settled() is emitted once, failed calls included.
    ++m_reading;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // No portal, or it does not know the key: the palette decides.
        if (!reply.isError()) {
            m_answered = true;
            take(key, reply.argumentAt<0>().variant());
        }
        if (--m_reading == 0)
            emit settled();
    });
}

void Appearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // The signal reports settings of other groups too.
    if (group == appearanceGroup)
        take(key, value.variant());
}

void Appearance::take(const QString& key, const QVariant& wrapped)
{
    const QVariant value = unwrap(wrapped);
    if (key == colourSchemeKey) {
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        // A value that is no number clears the scheme, which hands the decision back to the
        // palette.
        m_colourScheme = ok ? std::optional(scheme) : std::nullopt;
    } else if (key == accentKey) {
        // Cleared first, so a value of another shape drops the earlier accent instead of keeping
        // it.
        m_accent.reset();
        if (value.canConvert<QDBusArgument>()) {
            const auto argument = value.value<QDBusArgument>();
            if (argument.currentType() == QDBusArgument::StructureType) {
                std::array<double, 3> rgb{};
                argument.beginStructure();
                argument >> rgb[0] >> rgb[1] >> rgb[2];
                argument.endStructure();
                m_accent = rgb;
            }
        }
    } else {
        return;
    }
    emit changed();
}

bool Appearance::isDark() const
{
    // An empty optional equals neither number, so an unset scheme, like 0 or 3, reaches the
    // palette test below.
    if (m_colourScheme == 1u)
        return true;
    if (m_colourScheme == 2u)
        return false;
    return isDarkWindowColour(m_base.color(QPalette::Window));
}

QColor Appearance::accent() const
{
    return accentColour(m_accent, m_base.color(QPalette::Highlight));
}

QPalette Appearance::darkPalette(const QColor& accent)
{
    QPalette p;
    const QColor window(0x32, 0x32, 0x32);
    const QColor base(0x24, 0x24, 0x24);
    const QColor text(0xEF, 0xEF, 0xEF);
    const QColor disabled(0x80, 0x80, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, lighten(window, 20));
    p.setColor(QPalette::Midlight, lighten(window, 10));
    p.setColor(QPalette::Mid, darken(window, 20));
    p.setColor(QPalette::Dark, darken(window, 40));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, lighten(accent, 30));
    // Must follow the calls above: setColor() without a group sets the disabled colours as well
    // and would overwrite these.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

} // namespace kelvo::ui::theme

// Notifications and the desktop appearance over a real D-Bus daemon of the test's own, with
// stand-ins for the desktop's notification service and settings portal registered on it.
#include "notify/Notifier.h"
#include "notify/NotifyWindow.h"
#include "theme/Appearance.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo::ui;

namespace {

// A session bus of the test's own.
class PrivateBus
{
public:
    // Starts dbus-daemon on a configuration written to a temporary folder and keeps the address it
    // prints. If the file cannot be opened or the daemon does not come up, qFatal ends the whole
    // run, as init() needs a bus before any test function starts.
    PrivateBus()
    {
        QFile config(m_dir.filePath(u"bus.conf"_s));
        if (!config.open(QIODevice::WriteOnly))
            qFatal("cannot write the bus configuration");
        // Only what a test registers is on this bus: no service is ever activated.
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=");
        // With unix:dir= the daemon picks the socket's name inside this folder itself, so the
        // address is not known beforehand and has to be read back from its output.
        config.write(m_dir.path().toUtf8());
        config.write("</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n");
        // Closing writes out what QFile still buffers, so the daemon started next reads a complete
        // configuration.
        config.close();
        // Staying in the foreground keeps the daemon a child of this QProcess, which the
        // destructor can then terminate. A daemon that forked away would outlive the test.
        m_daemon.start(u"dbus-daemon"_s,
                       {u"--config-file="_s + config.fileName(), u"--nofork"_s, u"--print-address"_s});
        // The printed address is also the sign that the daemon is up, hence the second wait for
        // output after the one for the process.
        if (!m_daemon.waitForStarted(10000) || !m_daemon.waitForReadyRead(10000))
            qFatal("dbus-daemon did not start");
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Qt keeps connections by name for the whole process, and the tests use "server" and "client"
    // again and again. Without the disconnect the next test would be given the old connection, to
    // a bus that is gone.
    ~PrivateBus()
    {
        for (const QString& name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    // Opens a connection under `name` and remembers the name for the destructor. Two different
    // names give two separate connections, so a call from one to the other really passes through
    // the daemon.
    QDBusConnection connect(const QString& name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    // Declared before the daemon, so destroyed after it: the folder with the socket and the
    // configuration is still there while the process ends.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

} // namespace

// The desktop's notification service as the program sees it.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The three lists grow together, one entry for each call, so the same index in all of them
    // belongs to the same notification.
    QStringList summaries;
    QStringList bodies;
    QStringList apps;

public slots:
    // QtDBus derives the method's D-Bus signature from these parameter types. The unnamed ones
    // must stay too, or a caller's Notify would find no matching method. The id returned is the
    // number of calls so far: 1 for the first, and not 0, since the summary is appended before it
    // is counted.
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int)
    {
        apps << app;
        summaries << summary;
        bodies << body;
        return uint(summaries.size());
    }
};

// The settings interface of the XDG desktop portal.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keyed by the setting alone, without its group, because Read() turns down any group but
    // org.freedesktop.appearance.
    QHash<QString, QVariant> values;

    // Builds the D-Bus structure of three doubles in which the portal passes a colour. A plain
    // QVariant list would go out with another signature.
    static QVariant accent(double r, double g, double b)
    {
        QDBusArgument argument;
        argument.beginStructure();
        argument << r << g << b;
        argument.endStructure();
        return QVariant::fromValue(argument);
    }

public slots:
    // Answers from `values`. For an unknown group or key the error goes out through QDBusContext,
    // which also marks the call as answered, so the empty value returned afterwards is not sent.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group != u"org.freedesktop.appearance"_s || !values.contains(key)) {
            sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_s, u"Requested setting not found"_s);
            return {};
        }
        // Read wraps the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values.value(key))));
    }

signals:
    // The signal carries its value in one variant, unlike the reply of Read(), which has two. A
    // reader of both has to unwrap them differently.
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

class DesktopBusTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_bus = std::make_unique<PrivateBus>(); }
    // Runs after the locals of the test are gone, so the objects that held a connection no longer
    // use it when the bus goes down.
    void cleanup() { m_bus.reset(); }

    void textsAreCutAtACharacterBoundary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short text stays") << u"3 files added."_s << 255 << u"3 files added."_s;
        QTest::newRow("exactly the limit stays") << QString(255, u'a') << 255 << QString(255, u'a');
        QTest::newRow("ASCII is cut at the limit") << QString(300, u'a') << 255 << QString(255, u'a');
        // "é" is two bytes: 127 of them are 254 bytes, the 128th would pass 255.
        QTest::newRow("a two-byte letter is not split") << QString(200, u'é') << 255 << QString(127, u'é');
        // "€" is three bytes: 85 of them are exactly 255.
        QTest::newRow("three-byte signs fill the limit") << QString(90, u'€') << 255 << QString(85, u'€');
        // "ab" takes 2 bytes and the emoji 4, 6 in all. A cut at 4 would fall in the middle of the
        // emoji, so it goes as a whole and 2 bytes remain.
        QTest::newRow("a four-byte emoji is not split")
            << u"ab"_s + QString::fromUtf8("\xF0\x9F\x8E\xAC") << 4 << u"ab"_s;
        QTest::newRow("an empty text stays empty") << QString() << 255 << QString();
    }
    void textsAreCutAtACharacterBoundary()
    {
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QString, expected);
        const QString cut = notify::cutToUtf8Bytes(text, maxBytes);
        QCOMPARE(cut, expected);
        QVERIFY(cut.toUtf8().size() <= maxBytes);
    }

    void theDesktopServiceShowsNotificationsWhenItIsThere()
    {
        QDBusConnection server = m_bus->connect(u"server"_s);
        FakeNotifications service;
        // The object is registered before the name, so whoever sees the name on the bus finds the
        // object behind it.
        QVERIFY(server.registerObject(u"/org/freedesktop/Notifications"_s, &service,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(u"org.freedesktop.Notifications"_s));

        notify::Notifier notifier(m_bus->connect(u"client"_s));
        QSignalSpy delivered(&notifier, &notify::Notifier::delivered);
        QSignalSpy shown(&notifier, &notify::Notifier::shownInWindow);
        // 300 times "ü" are 600 bytes in UTF-8. The 127 expected below are 254 bytes, the most
        // whole letters that fit into 255.
        const QString longTitle = QString(300, u'ü');
        notifier.showNotification(longTitle, u"3 files added."_s, u"note"_s);
        QVERIFY(delivered.wait(10000));
        QCOMPARE(service.apps, QStringList{u"Kelvo"_s});
        QCOMPARE(service.summaries.first(), QString(127, u'ü'));
        QCOMPARE(service.bodies.first(), u"3 files added.\nnote"_s);
        QCOMPARE(shown.count(), 0);
        QVERIFY(!notifier.window());

        // Asked for, the own window shows it instead; the service hears nothing.
        notifier.settings().useOwnWindow = true;
        notifier.showNotification(u"Kelvo"_s, u"own"_s);
        // Checked without a wait: with useOwnWindow set, the window shows within the call itself.
        QCOMPARE(shown.count(), 1);
        QVERIFY(notifier.window());
        notifier.window()->close();
        // A notification through the service afterwards marks the end: anything the window's
        // one had sent would have arrived before it.
        notifier.settings().useOwnWindow = false;
        notifier.showNotification(u"after"_s, {});
        QVERIFY(delivered.wait(10000));
        QCOMPARE(service.summaries, (QStringList{QString(127, u'ü'), u"after"_s}));
    }

    void withoutAServiceTheOwnWindowShowsAndClosesByItself()
    {
        notify::Notifier notifier(m_bus->connect(u"client"_s));
        notifier.settings().displayTimeMs = 300;
        QSignalSpy shown(&notifier, &notify::Notifier::shownInWindow);
        notifier.showNotification(
            u"Failed to open Document"_s,
            u"For some reason the video file cannot be opened with a default Media Player"_s);
        // A spy's wait() counts signals from now on, so this relies on the window coming after
        // showNotification() has returned, once the bus has turned out to have no service.
        QVERIFY(shown.wait(10000));
        // The QPointer turns null when the window is deleted, which is how the test sees that it
        // has closed for good and was not just hidden.
        QPointer<notify::NotifyWindow> window = notifier.window();
        QVERIFY(window);
        QCOMPARE(window->objectName(), u"Tpvn_notifyForm"_s);
        QCOMPARE(window->width(), 320);
        QVERIFY(window->height() >= 50);
        QCOMPARE(window->findChild<QLabel*>(u"lblTitle"_s)->text(), u"Failed to open Document"_s);
        QVERIFY(window->findChild<QLabel*>(u"lblTitle"_s)->font().bold());
        QVERIFY(!window->findChild<QLabel*>(u"lblComment"_s)->isVisible());
        // Bottom right: 16 pixels from the right edge, 96 above the bottom.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // QRect::right() is the last pixel inside: on a screen 800 wide starting at 0 it is 799,
        // so the window's last column is expected at 783.
        QCOMPARE(window->geometry().right(), screen.right() - 16);
        QCOMPARE(window->geometry().bottom(), screen.bottom() - 96);
        // It closes by itself after the display time.
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);

        // At the top, and a click closes it at once.
        notifier.settings().atBottom = false;
        // A minute is longer than the rest of the test takes, so a window that goes away below was
        // closed by the click and not by its timer.
        notifier.settings().displayTimeMs = 60000;
        notifier.showNotification(u"Kelvo"_s, u"top"_s);
        QVERIFY(shown.wait(10000));
        window = notifier.window();
        QCOMPARE(window->geometry().top(), screen.top() + 16);
        // What comes while it shows joins it; nothing is dropped, and the window grows down.
        const int oneHigh = window->height();
        notifier.showNotification(u"TheTVDB is skipped"_s, u"no key"_s);
        notifier.showNotification(u"TMDB is skipped"_s, u"no key"_s);
        QTRY_COMPARE(window->count(), 3);
        QCOMPARE(notifier.window(), window.data());
        QStringList titles;
        for (const QLabel* label : window->findChildren<QLabel*>(u"lblTitle"_s))
            titles << label->text();
        QCOMPARE(titles, (QStringList{u"Kelvo"_s, u"TheTVDB is skipped"_s, u"TMDB is skipped"_s}));
        QTRY_VERIFY(window->height() > 2 * oneHigh);
        QCOMPARE(window->geometry().top(), screen.top() + 16);
        // findChild returns one of the three message labels; a click on it closes the window with
        // all its notices.
        QTest::mouseClick(window->findChild<QLabel*>(u"lblMessage"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
    }

    void aNewNotificationJoinsTheOwnWindowUntilItCloses()
    {
        // A connection by a name that was not opened is not connected, so no bus is asked and the
        // window is there as soon as showNotification() returns.
        notify::Notifier notifier(QDBusConnection(u"not connected"_s));
        notifier.showNotification(u"one"_s, {});
        QPointer<notify::NotifyWindow> first = notifier.window();
        QVERIFY(first);
        notifier.showNotification(u"two"_s, {});
        QCOMPARE(notifier.window(), first.data());
        QCOMPARE(first->count(), 2);
        first->close();
        QTRY_VERIFY(!first);
        notifier.showNotification(u"three"_s, {});
        QVERIFY(notifier.window());
        QCOMPARE(notifier.window()->count(), 1);
        QCOMPARE(notifier.window()->findChild<QLabel*>(u"lblTitle"_s)->text(), u"three"_s);
        notifier.window()->close();
    }

    // A notice said again is counted where it stands, not added once more. Notices beyond what
    // the screen holds scroll, the newest in view, none of them dropped or squeezed.
    void theOwnWindowCountsRepeatsAndScrollsWhatTheScreenCannotHold()
    {
        notify::Notifier notifier(QDBusConnection(u"not connected"_s));
        notifier.settings().displayTimeMs = 60000;
        const QString noAnswer = u"TVmaze did not answer."_s;
        notifier.showNotification(u"Kelvo"_s, noAnswer);
        QPointer<notify::NotifyWindow> window = notifier.window();
        QVERIFY(window);
        notifier.showNotification(u"Kelvo"_s, u"TMDB did not answer."_s);
        notifier.showNotification(u"Kelvo"_s, noAnswer);
        notifier.showNotification(u"Kelvo"_s, noAnswer);
        // count() counts notifications, not texts: three times the same and one other make 4, in
        // two entries.
        QCOMPARE(window->count(), 4);
        // Gives one text for each label of that name, with "-" for a hidden one, so texts and
        // visibility are checked in a single comparison.
        const auto texts = [&](const QString& name) {
            QStringList shown;
            for (const QLabel* label : window->findChildren<QLabel*>(name))
                shown << (label->isVisibleTo(window) ? label->text() : u"-"_s);
            return shown;
        };
        QCOMPARE(texts(u"lblMessage"_s), (QStringList{noAnswer, u"TMDB did not answer."_s}));
        QCOMPARE(texts(u"lblRepeats"_s), (QStringList{u"3 times"_s, u"-"_s}));

        for (int i = 1; i <= 200; ++i)
            notifier.showNotification(u"Kelvo"_s, u"Notice "_s + QString::number(i));
        // 4 from before and 200 new ones, no two alike, make 204 notifications. The two earlier
        // texts and the 200 new ones make 202 labels.
        QCOMPARE(window->count(), 204);
        const QList<QLabel*> messages = window->findChildren<QLabel*>(u"lblMessage"_s);
        QCOMPARE(messages.size(), 202);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QTRY_VERIFY2(screen.contains(window->frameGeometry()), qPrintable(QString::number(window->height())));
        QCOMPARE(window->geometry().bottom(), screen.bottom() - 96);
        const QScrollBar* bar = window->findChild<QScrollArea*>(u"scrTexts"_s)->verticalScrollBar();
        QVERIFY(bar->isVisible());
        // The maximum must be above 0 as well: a bar with nothing to scroll has value and maximum
        // both 0 and would pass as scrolled to the end.
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        const QWidget* viewport = window->findChild<QScrollArea*>(u"scrTexts"_s)->viewport();
        const auto newest = [&] {
            return QRect(messages.last()->mapTo(viewport, QPoint(0, 0)), messages.last()->size());
        };
        QTRY_VERIFY2(viewport->rect().contains(newest()), qPrintable(QString::number(newest().top())));
        for (const QLabel* label : messages)
            QVERIFY(label->height() >= label->heightForWidth(label->width()));
        window->close();
    }

    // Beside the program's icon a long text wraps into the narrower room, and the window is as
    // tall as the wrapped lines.
    void aLongNotificationBesideTheIconIsShownWhole()
    {
        QPixmap picture(32, 32);
        picture.fill(Qt::darkBlue);
        QApplication::setWindowIcon(QIcon(picture));
        notify::Notifier notifier(QDBusConnection(u"not connected"_s));
        notifier.settings().displayTimeMs = 60000;
        notifier.showNotification(u"Kelvo"_s, QString(u"Words that wrap in a narrow window. "_s).repeated(8));
        QPointer<notify::NotifyWindow> window = notifier.window();
        QVERIFY(window);
        // The icon belongs to the whole application. It is taken back as soon as the window is
        // made, so that the checks below cannot return early and leave it to later tests.
        QApplication::setWindowIcon(QIcon());
        const QLabel* message = window->findChild<QLabel*>(u"lblMessage"_s);
        QTRY_VERIFY(message->isVisible());
        // The text is 288 characters, eight times 36; more than three lines of height shows that
        // it did wrap.
        QVERIFY(message->height() > 3 * message->fontMetrics().height());
        const QWidget* viewport = window->findChild<QScrollArea*>(u"scrTexts"_s)->viewport();
        for (const QString& name : {u"lblTitle"_s, u"lblMessage"_s}) {
            const QLabel* label = window->findChild<QLabel*>(name);
            const QRect shown(label->mapTo(viewport, QPoint(0, 0)), label->size());
            QVERIFY2(viewport->rect().contains(shown), qPrintable(name));
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(name));
        }
        window->close();
    }

    void appearanceFollowsThePortal()
    {
        QDBusConnection server = m_bus->connect(u"server"_s);
        FakePortal portal;
        portal.values.insert(u"color-scheme"_s, QVariant::fromValue(uint(1)));
        portal.values.insert(u"accent-color"_s, FakePortal::accent(1.0, 0.5, 0.0));
        QVERIFY(server.registerObject(u"/org/freedesktop/portal/desktop"_s, &portal,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(server.registerService(u"org.freedesktop.portal.Desktop"_s));

        theme::Appearance appearance(m_bus->connect(u"client"_s));
        QSignalSpy changed(&appearance, &theme::Appearance::changed);
        // One change for each of the two settings read at the start, the scheme and the accent.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 10000);
        QVERIFY(appearance.portalAnswered());
        QVERIFY(appearance.isDark());
        // Half of 255 is 127.5, which rounds up to 128.
        QCOMPARE(appearance.accent(), QColor(255, 128, 0));

        // The desktop switches to light and drops its accent: followed at once.
        emit portal.SettingChanged(u"org.freedesktop.appearance"_s, u"color-scheme"_s,
                                   QDBusVariant(QVariant::fromValue(uint(2))));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, 10000);
        QVERIFY(!appearance.isDark());
        // Components outside 0 to 1 are the portal's way of saying that no accent is set, so the
        // palette's highlight colour takes over.
        emit portal.SettingChanged(u"org.freedesktop.appearance"_s, u"accent-color"_s,
                                   QDBusVariant(FakePortal::accent(-1, -1, -1)));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 4, 10000);
        QCOMPARE(appearance.accent(), QApplication::palette().color(QPalette::Highlight).toRgb());
        // "No preference" hands the choice back to the palette.
        emit portal.SettingChanged(u"org.freedesktop.appearance"_s, u"color-scheme"_s,
                                   QDBusVariant(QVariant::fromValue(uint(0))));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 5, 10000);
        QCOMPARE(appearance.isDark(),
                 theme::isDarkWindowColour(QApplication::palette().color(QPalette::Window)));
        // Other groups are not ours: a change of our group after it is the only one taken.
        emit portal.SettingChanged(u"org.gnome.desktop.interface"_s, u"color-scheme"_s,
                                   QDBusVariant(QVariant::fromValue(uint(1))));
        emit portal.SettingChanged(u"org.freedesktop.appearance"_s, u"accent-color"_s,
                                   QDBusVariant(FakePortal::accent(0.0, 0.0, 1.0)));
        QTRY_COMPARE_WITH_TIMEOUT(appearance.accent(), QColor(0, 0, 255), 10000);
        // Two changes at the start and four from our group since. Had the other group's signal
        // been taken, there would be more.
        QCOMPARE(changed.count(), 6);
    }

    void withoutAPortalThePaletteDecides()
    {
        theme::Appearance appearance(m_bus->connect(u"client"_s));
        QSignalSpy settled(&appearance, &theme::Appearance::settled);
        // settled also comes when nobody answers, so it, and not changed, is what can be waited
        // for here.
        QVERIFY(settled.wait(10000));
        QVERIFY(!appearance.portalAnswered());
        QCOMPARE(appearance.isDark(),
                 theme::isDarkWindowColour(QApplication::palette().color(QPalette::Window)));
        QCOMPARE(appearance.accent(), QApplication::palette().color(QPalette::Highlight).toRgb());
    }

private:
    std::unique_ptr<PrivateBus> m_bus;
};

// The tests need a QApplication for widgets and the palette, which this main function creates. The
// moc file is included below because the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(DesktopBusTest)
#include "tst_desktopbus.moc"

// The secondary windows (about, format help, episode details, AutoDetect log) and the export,
// opened from the main window by mouse and keyboard, against a real data folder and the mock
// catalogue on loopback.
#include "GuiFeedback.h"
#include "MockCatalogue.h"
#include "TestSupport.h"
#include "WindowFixture.h"
#include "app/Session.h"
#include "app/Version.h"
#include "db/Prefs.h"
#include "jobs/Worker.h"
#include "mainwindow/MainWindow.h"
#include "notify/NotifyWindow.h"
#include "widgets/Building.h"
#include "windows/EpisodeDetailsWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

// The main window over a data folder, shown and active.
struct Window : test::WindowFixture
{
    // setUp lets a test change the preferences of its window. Options is filled by position, so a
    // change to the order of its members has to be followed here.
    explicit Window(const QString& folder, std::function<void(db::Prefs&)> setUp = {})
        : WindowFixture(folder, Options{std::move(setUp), {}, true, false, true})
    {
    }

    // A key pressed in the main window, as the user does it.
    void key(QKeySequence sequence) const
    {
        // An earlier step may have left another window active, and a window shortcut fires only
        // while its own window is the active one.
        window->activateWindow();
        QTest::keySequence(window.get(), sequence);
    }
    // Chooses an item of the main menu with the mouse: the menu's title, then the item.
    bool clickMenuItem(const QString& menuName, const QString& actionName) const
    {
        auto* menu = get<QMenu>(menuName);
        QMenuBar* bar = window->menuBar();
        // actionGeometry is given in the bar's own coordinates, which are also the ones mouseClick
        // expects, so nothing has to be mapped.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        // The pop-up needs a moment to appear, and its items can be clicked only then. The wait
        // has a time limit, and false lets the caller's QVERIFY report the failure at its own
        // line.
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(get<QAction>(actionName)).center());
        // The menu closing is taken as the sign that the click chose an item. What the action
        // opens is left for the caller to check.
        return QTest::qWaitFor([menu] { return !menu->isVisible(); });
    }
};

// Every label, button and text field of `window` has a name a screen reader can say.
QStringList unnamedControls(const QWidget* window)
{
    // Looks at children of any depth, hidden ones too, but not at the window itself. Only an
    // accessible name set on the widget counts: a label's text does not, even though a screen
    // reader could fall back on it. The result gives class and object name, so a failing
    // comparison with the empty list shows which controls to fix.
    QStringList unnamed;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        const bool control =
            qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
            qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QLineEdit*>(widget);
        if (control && widget->accessibleName().isEmpty())
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + u" "_s + widget->objectName();
    }
    return unnamed;
}

// The picture goes beside the test program and replaces an earlier one of the same name. Failing
// to save it only warns, because the pictures are for looking at and no check depends on them.
void saveScreenshot(QWidget* window, const QString& name)
{
    const QString path = QCoreApplication::applicationDirPath() + u"/"_s + name + u".png"_s;
    if (!window->grab().save(path))
        qWarning("cannot save %s", qPrintable(path));
}

} // namespace

// Takes the addresses the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public slots:
    // QDesktopServices calls this by its name through the meta-object system, so it has to stay a
    // slot named open that takes a QUrl. Renaming it would still compile, and the address would no
    // longer arrive.
    void open(const QUrl& url) { opened << url; }

public:
    // Keeps the addresses in the order of the calls, with repeats, so a page opened twice does not
    // pass for one.
    QList<QUrl> opened;
};

// Drives the secondary windows through the main window and finds their widgets by object name, so
// renaming one in the program breaks the tests here. Qt Test calls init and cleanup around every
// test and every data row, which gives each of them a new folder and a new mock. Work started in
// the main window may still be running when a call returns; the tests wait for it with waitIdle or
// a QTRY macro before they read a result.
class WindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // The mock is set up completely, environment and routes included, before the test body builds
    // its Window.
    void init()
    {
        m_folder = std::make_unique<test::TempDataFolder>();
        m_mock = std::make_unique<test::MockCatalogue>();
        m_mock->applyEnvironment();
        m_mock->routeSiliconValley();
    }
    // Also runs after a failed test. The Window is a local of the test function and is already
    // destroyed by then, so the folder goes only after the window that used it.
    void cleanup()
    {
        m_mock.reset();
        m_folder.reset();
    }

    // Without a stored geometry the window opens at its default size, not its least one.
    void theWindowOpensAtItsDefaultSize()
    {
        Window w(m_folder->path(), [](db::Prefs& prefs) { prefs.SaveWindowsSizePosition = false; });
        QCOMPARE(w.window->size(), QSize(1277, 628));
        QVERIFY(w.window->minimumSize() != w.window->size());
    }

    // Assistive technology meets each of the program's top-level windows as a window or a
    // dialog with a name, never as a "filler" or a frame inside nothing.
    void everyWindowIsAnnouncedAsAWindow()
    {
        Window w(m_folder->path());
        // The secondary windows are built when first opened.
        for (const QString& action :
             {u"NotApple_About"_s, u"NotApple_FormatHelp"_s, u"NotApple_ShowAutoDetectLog"_s})
            w.get<QAction>(action)->trigger();
        // Called only for its effect: the preferences window has to exist to appear in the list
        // compared below.
        w.window->preferencesWindow();
        // Built by hand, since the program opens this window only for an episode. The main window
        // is its parent and deletes it; the object name is set here so that the list below can
        // name it.
        auto* details = new ui::EpisodeDetailsWindow(w.window.get());
        details->setObjectName(u"fmEpisodeDetails"_s);
        auto* note = new ui::notify::NotifyWindow(u"Kelvo"_s, u"A notice"_s, QString());
        note->show();
        QStringList wrong;
        QStringList seen;
        // topLevelWidgets also returns hidden windows, so the details window is checked although
        // it was never shown.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            const QString className = QString::fromLatin1(top->metaObject()->className());
            // Leaves out Qt's own top-level widgets, such as menus. The name comes from the
            // meta-object, so a window class without Q_OBJECT would report its Qt base class and
            // be skipped here.
            if (!className.startsWith(u"kelvo::"_s))
                continue;
            seen << top->objectName();
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(top);
            // A window without an accessible interface gets NoRole and so lands in the list of
            // wrong ones instead of being dereferenced.
            const QAccessible::Role role = accessible ? accessible->role() : QAccessible::NoRole;
            if (role != QAccessible::Window && role != QAccessible::Dialog)
                wrong << className + u" has the role "_s + QString::number(role, 16);
            else if (accessible->text(QAccessible::Name).isEmpty())
                wrong << className + u" has no name"_s;
        }
        note->close();
        seen.removeDuplicates(); // notifications of the start may still be on screen
        seen.sort();
        // Guards against a loop that silently checked too little: a new window of the program has
        // to be opened above and added here. The order is that of the character codes, so the
        // capital T comes before the f.
        QCOMPARE(seen,
                 QStringList({u"Tpvn_notifyForm"_s, u"fmAbout"_s, u"fmAutoDetectLog"_s, u"fmEpisodeDetails"_s,
                              u"fmFormatHelp"_s, u"fmKLVO"_s, u"fmPreferences"_s}));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_s)));
    }

    // Website hands the program's page to the desktop's browser.
    void websiteOpensTheHomePage()
    {
        Window w(m_folder->path());
        UrlCatcher catcher;
        // The handler replaces the desktop's browser for https addresses in the whole process, so
        // the click opens no real page.
        QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
        QTest::mouseClick(w.get<QPushButton>(u"btnWebsite"_s), Qt::LeftButton);
        // Removed before the comparison, because a failing QCOMPARE returns at once and would
        // leave the handler pointing at a local object that is gone.
        QDesktopServices::unsetUrlHandler(u"https"_s);
        // Comparing the whole list also shows that one click opens the page exactly once.
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(app::homePage())});
    }

    void aboutOpensShowsTheVersionsAndCopiesTheCliInfo()
    {
        Window w(m_folder->path());
        QVERIFY(!w.window->windowIcon().isNull());
        QVERIFY(w.window->windowIcon().availableSizes().contains(QSize(256, 256)));
        // Built when first opened: the start does not pay for it.
        QVERIFY(!w.window->findChild<QDialog*>(u"fmAbout"_s));
        QTest::mouseClick(w.get<QPushButton>(u"btnAbout"_s), Qt::LeftButton);
        auto* about = w.get<QDialog>(u"fmAbout"_s);
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), u"Kelvo - About"_s);
        QCOMPARE(about->size(), QSize(1336, 440));
        QCOMPARE(about->findChild<QLabel*>(u"lblVersion"_s)->text(), app::versionText(true));
        QCOMPARE(about->findChild<QLabel*>(u"lblSQLiteVersion"_s)->text(),
                 app::sqliteVersionText() + u" (DB version 2.1.1)"_s);
        QCOMPARE(about->findChild<QLabel*>(u"lblOSInfo"_s)->text(), app::systemInfo(true));
        // The licence notice is one line that the fixed-size window shows whole.
        const auto* notice = about->findChild<QLabel*>(u"lblFreeNotice"_s);
        QVERIFY(notice->text().contains(u"GNU General Public License, version 3 or later"_s));
        QVERIFY2(notice->width() >= notice->sizeHint().width(), "the notice is cut off");
        QCOMPARE(about->findChild<QLabel*>(u"lblCredit1"_s)->text(), u"Built with Qt"_s);
        QCOMPARE(about->findChild<QLabel*>(u"lblCredit6"_s)->text(), u"Powered by The Movie DB"_s);
        // Counts labels, not addresses: a label has to open external links by itself and hold an
        // https link, and it counts once however many links its text has.
        int links = 0;
        for (const QLabel* label : about->findChildren<QLabel*>())
            links += label->openExternalLinks() && label->text().contains(u"href=\"https://"_s) ? 1 : 0;
        QCOMPARE(links, 9);
        QCOMPARE(unnamedControls(about), QStringList());
        saveScreenshot(about, u"about"_s);

        // The four lines are those `kelvo-cli info` prints for this data folder.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(about->findChild<QPushButton*>(u"btnCopyInfo"_s), Qt::LeftButton);
        // Text copied without a final line break splits into exactly four parts; a trailing one
        // would add an empty fifth. The second line is not compared by itself but is covered by
        // the comparison with the CLI's output.
        const QString copied = QGuiApplication::clipboard()->text();
        const QStringList lines = copied.split(u'\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], u"Kelvo: "_s + app::versionText(true));
        QCOMPARE(lines[2], u"OS: "_s + app::systemInfo(false));
        QCOMPARE(lines[3], u"Data path: "_s + m_folder->path());
        QProcess cli;
        // KELVO_CLI has to name the command-line program. Without it the process does not start,
        // waitForFinished returns false and the test fails. The program runs while the window
        // still has the same data folder open.
        cli.start(qEnvironmentVariable("KELVO_CLI"), {u"--data-dir"_s, m_folder->path(), u"info"_s});
        QVERIFY(cli.waitForFinished(30000));
        // The CLI ends its output with a line break that the clipboard text does not have.
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), copied + u'\n');

        QTest::mouseClick(about->findChild<QPushButton*>(u"btnOK"_s), Qt::LeftButton);
        QVERIFY(!about->isVisible());
        // The same pointer is used again after OK and after Escape, so closing may only hide the
        // dialog. Deleting it would leave this and the later checks with a dangling pointer.
        w.key(QKeySequence(Qt::Key_F1));
        QVERIFY(about->isVisible());
        // Activation arrives as an event of its own, a little after the dialog is visible; Escape
        // is sent only once the dialog is active.
        QTRY_COMPARE(QApplication::activeWindow(), about);
        QTest::keyClick(about, Qt::Key_Escape);
        QVERIFY(!about->isVisible());
        QVERIFY(w.clickMenuItem(u"menuHelp"_s, u"NotApple_About"_s));
        QVERIFY(about->isVisible());
    }

    // The format help opens beside the preferences, never over the format field it explains.
    void theFormatHelpGoesBesideThePreferences_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("preferences");
        QTest::addColumn<QRect>("field");
        QTest::addColumn<QPoint>("placed");
        const QRect wide(0, 0, 1920, 1080);
        // The preferences end at 560 and a gap of 8 follows, so the help starts at 568. It is 1301
        // wide and ends at 1869, within the 1920 of the screen.
        QTest::newRow("room on the right")
            << wide << QRect(0, 0, 560, 400) << QRect(10, 100, 500, 24) << QPoint(568, 0);
        // On the left the help covers x from 0 to 1300, which ends before the field at 1310. On
        // the right it would start at 1908 and leave the screen.
        QTest::newRow("room on the left only")
            << wide << QRect(1300, 0, 600, 400) << QRect(1310, 100, 500, 24) << QPoint(0, 0);
        // Neither side has 1301 pixels free, so the help goes under the field: 300 + 24 + 8 = 332.
        // It ends at 332 + 634 = 966, above the screen's lower edge at 1080.
        QTest::newRow("no room beside: below the field")
            << wide << QRect(336, 200, 1247, 670) << QRect(500, 300, 700, 24) << QPoint(336, 332);
        // The help is wider than this screen, so its left edge is kept at 0. Below the field it
        // starts at 120 + 24 + 8 = 152 and ends at 786, just within 800.
        QTest::newRow("a small screen: below the field, on the screen")
            << QRect(0, 0, 1280, 800) << QRect(0, 0, 1247, 670) << QRect(100, 120, 700, 24) << QPoint(0, 152);
        // Below the field the help would end at 332 + 634 = 966 on a screen 700 high, and above it
        // there are only 300 pixels. It goes right as far as the screen lets it, 1301 − 1301 = 0,
        // and covers the field.
        QTest::newRow("nowhere free: to the right, on the screen")
            << QRect(0, 0, 1301, 700) << QRect(0, 0, 1247, 670) << QRect(0, 300, 1247, 24) << QPoint(0, 0);
    }
    void theFormatHelpGoesBesideThePreferences()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, preferences);
        QFETCH(QRect, field);
        // QTEST compares with the column named here, so the expected point needs no QFETCH of its
        // own.
        QTEST(ui::placeBeside(QSize(1301, 634), preferences, field, screen), "placed");
    }

    void formatHelpListsEveryCode()
    {
        Window w(m_folder->path());
        // The dialog is built when it is first asked for, so nothing of that name may exist before
        // the key is pressed.
        QVERIFY(!w.window->findChild<QDialog*>(u"fmFormatHelp"_s));
        w.key(QKeySequence(Qt::SHIFT | Qt::Key_F1));
        auto* help = w.get<QDialog>(u"fmFormatHelp"_s);
        QVERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), u"Kelvo - Filename Format Help"_s);
        QCOMPARE(help->size(), QSize(1299, 602));
        const auto cell = [help](const QString& name) { return help->findChild<QLabel*>(name)->text(); };
        QCOMPARE(cell(u"lblCode1"_s), u"%N"_s);
        QCOMPARE(cell(u"lblCode4Purpose"_s), u"TVDB ID number"_s);
        QCOMPARE(cell(u"lblCode14"_s), u"%A,  %.A"_s);
        QCOMPARE(cell(u"lblCode19Example"_s), u"E.g.: 1080p, .1080p"_s);
        // Nineteen is the last number in use. A further code in the dialog has to be reflected
        // here.
        QVERIFY(!help->findChild<QLabel*>(u"lblCode20"_s));
        QVERIFY(cell(u"lblAboutCodes"_s).contains(u"%SZx%EZ[x%EZ]"_s));
        QCOMPARE(unnamedControls(help), QStringList());
        saveScreenshot(help, u"formathelp"_s);
        QTest::mouseClick(help->findChild<QPushButton*>(u"btnClose"_s), Qt::LeftButton);
        QVERIFY(!help->isVisible());

        // By mouse through the Help menu; the preferences window calls the same.
        auto* menu = w.get<QMenu>(u"menuHelp"_s);
        QVERIFY(menu->actions().contains(w.get<QAction>(u"NotApple_FormatHelp"_s)));
        QVERIFY(w.clickMenuItem(u"menuHelp"_s, u"NotApple_FormatHelp"_s));
        QVERIFY(help->isVisible());
        // It does not take the focus from the format being edited; once the user is in it,
        // Escape closes it.
        help->activateWindow();
        // The click in the menu left the main window in front. Escape is sent only after the help
        // has really become the active window.
        QTRY_COMPARE(QApplication::activeWindow(), help);
        QTest::keyClick(help, Qt::Key_Escape);
        QVERIFY(!help->isVisible());
    }

    void episodeDetailsShowTheSelectedEpisode_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("projected");
        // The name is short enough for the window to stay at 486 pixels. In the next row %V adds
        // nothing and the blank before it goes too, which is why that name ends in " -.mp4".
        QTest::newRow("a short name keeps the least width") << u"%SZx%EZ"_s << u"01x01.mp4"_s;
        QTest::newRow("a long name widens the window")
            << u"%NFY - %SZx%EZ - %T - %T - %T - %D - %V"_s
            << u"Silicon Valley (2014) - 01x01 - Minimum Viable Product - Minimum Viable Product - "
               u"Minimum Viable Product - 2014-04-06 -.mp4"_s;
    }
    void episodeDetailsShowTheSelectedEpisode()
    {
        QFETCH(QString, format);
        QFETCH(QString, projected);
        // The format is set through the preferences of the window being built, so the projected
        // name below comes from the row's own format.
        Window w(m_folder->path(), [&](db::Prefs& prefs) { prefs.FileNameFormatString = format; });
        QVERIFY(w.listSiliconValley());
        auto* episodes = w.get<QListView>(u"lbEpisodesFound"_s);

        // A season header shows nothing.
        episodes->setCurrentIndex(episodes->model()->index(0, 0));
        w.key(QKeySequence(Qt::CTRL | Qt::Key_I));
        // Lets any work the key may have started finish first. Without the wait, the check that no
        // window appeared could pass merely because it came too early.
        QVERIFY(w.waitIdle());
        QVERIFY(!w.window->findChild<ui::EpisodeDetailsWindow*>(u"fmEpisodeDetails"_s));

        // Row 0 is the season header, so row 1 is the first episode of the season.
        episodes->setCurrentIndex(episodes->model()->index(1, 0));
        w.key(QKeySequence(Qt::CTRL | Qt::Key_I));
        // The details need not be there when the key press returns, so both the existence of the
        // window and its visibility are waited for.
        QTRY_VERIFY(w.window->findChild<ui::EpisodeDetailsWindow*>(u"fmEpisodeDetails"_s));
        auto* details = w.get<ui::EpisodeDetailsWindow>(u"fmEpisodeDetails"_s);
        QTRY_VERIFY(details->isVisible());
        const auto label = [details](const QString& name) { return details->findChild<QLabel*>(name); };
        QCOMPARE(label(u"lblTitle"_s)->text(), u"Minimum Viable Product"_s);
        QCOMPARE(label(u"lblAired"_s)->text(), u"2014-04-06"_s);
        QCOMPARE(label(u"lblAiredSeason"_s)->text(), u"1"_s);
        QCOMPARE(label(u"lblAiredEpisode"_s)->text(), u"1"_s);
        QVERIFY(label(u"lblPlot"_s)->text().contains(u"Richard"_s));
        QCOMPARE(label(u"lblProjectedFilename"_s)->text(), projected);
        QCOMPARE(unnamedControls(details), QStringList());
        // At least 486 wide, else the projected name and a 16-pixel margin.
        const QRect name = label(u"lblProjectedFilename"_s)->geometry();
        // Uses the width the text wants, not the width the label has, so a name that was cut off
        // would show up as a wrong window width.
        const int right = name.left() + label(u"lblProjectedFilename"_s)->sizeHint().width();
        // The two cases meet at the limit: a right edge of 470 still gives 486, which is 470 + 16,
        // and 471 gives 487.
        QCOMPARE(details->width(), right < 471 ? 486 : right + 16);
        // QRect::bottom() is the last row inside the rectangle, top + height − 1. The 1 brings it
        // to the lower edge and the 16 is the margin.
        QCOMPARE(details->height(), name.bottom() + 1 + 16);
        // The comparison becomes 0 or 1 in the file name, so the narrow and the wide window do not
        // overwrite each other's picture.
        saveScreenshot(details, u"episodedetails"_s + QString::number(details->width() > 486));
        // Beside the row when opened from the keyboard.
        const QRect row = episodes->visualRect(episodes->model()->index(1, 0));
        // The window opens 20 pixels to the right of the row's centre, measured on the screen,
        // because pos() of a top-level window is in screen coordinates.
        QCOMPARE(details->pos().x(), episodes->viewport()->mapToGlobal(row.center()).x() + 20);

        // A click elsewhere hides it, like a tooltip.
        QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!details->isVisible());

        // By mouse through the Episodes menu, and through the list's own pop-up menu.
        QVERIFY(w.clickMenuItem(u"menuEpisodesMain"_s, u"CommonMenu_ShowEpisodeDetails"_s));
        QTRY_VERIFY(details->isVisible());
        QTest::keyClick(details, Qt::Key_Escape);
        QTRY_VERIFY(!details->isVisible());
        // The pop-up menu has an action of its own beside the one in the main menu. It is
        // triggered directly, so this checks what the action does and not how the menu opens.
        w.window->findChild<QMenu*>(u"menuEpisodes"_s)
            ->findChild<QAction*>(u"menuEpisodesShowDetails"_s)
            ->trigger();
        QTRY_VERIFY(details->isVisible());
    }

    void episodeDetailsStayAboveTheMainWindowsBottom()
    {
        ui::EpisodeDetailsWindow details;
        // Eight texts by position. They are short, so the window has its least width of 486.
        details.setDetails(
            {u"Title"_s, u"2014-04-06"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"Plot"_s, u"name.mkv"_s});
        QCOMPARE(details.width(), 486);
        // The second argument is the lower limit on the screen, here 1000. At y = 100 there is
        // room enough, so the point is only moved 20 to the right.
        details.showAt(QPoint(100, 100), 1000);
        QCOMPARE(details.pos(), QPoint(120, 100));
        details.hide();
        details.showAt(QPoint(100, 900), 1000);
        // From y = 900 the window would pass the limit, so it moves up until it ends 4 pixels
        // above it: one 200 high would stand at 796.
        QCOMPARE(details.pos(), QPoint(120, 1000 - 4 - details.height()));
        details.hide();

        // The dark appearance arrives as a new palette: the window follows it at once.
        const QPalette light = QApplication::palette();
        // A copy with two roles changed. The light palette is kept because it belongs to the whole
        // application and has to be put back for the tests that follow.
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(0x2D, 0x2D, 0x2D));
        dark.setColor(QPalette::WindowText, Qt::white);
        QApplication::setPalette(dark);
        // Expects #1E1E1E although the new palette says #2D2D2D: the window picks a background of
        // its own in the dark, so simply inheriting the palette would fail here.
        QTRY_COMPARE(details.palette().color(QPalette::Window), QColor(0x1E, 0x1E, 0x1E));
        const QColor title = details.findChild<QLabel*>(u"lblTitle"_s)->palette().color(QPalette::WindowText);
        // Compares with the light palette's highlight, as the title has to become lighter than
        // that to stand out from the dark background.
        QVERIFY(title.lightness() > light.color(QPalette::Highlight).lightness());
        saveScreenshot(&details, u"episodedetails-dark"_s);
        QApplication::setPalette(light);
        // Back in the light appearance the window takes the palette's own colour again, so nothing
        // of the dark one may stick.
        QTRY_COMPARE(details.palette().color(QPalette::Window), light.color(QPalette::Window));
    }

    void theLogWindowFollowsARunningAutoDetect()
    {
        Window w(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = true; });
        w.key(QKeySequence(Qt::Key_F3));
        auto* log = w.get<QWidget>(u"fmAutoDetectLog"_s);
        auto* memo = log->findChild<QPlainTextEdit*>(u"MemoLog"_s);
        QVERIFY(log->isVisible());
        QCOMPARE(log->windowTitle(), u"Kelvo - AutoDetect Log"_s);
        QCOMPARE(unnamedControls(log), QStringList());
        QCOMPARE(memo->toPlainText(), QString());

        // Each answer of the catalogue is late: the first file's entries arrive while the
        // others still wait.
        m_mock->setDelay(300);
        // path() ends with a slash, which is why names are appended to it directly here and in the
        // other tests.
        const QString media = m_folder->path() + u"Silicon Valley"_s;
        for (const QString& name : {u"Silicon.Valley.S01E02.720p.mkv"_s, u"Silicon.Valley.S02E01.720p.mkv"_s,
                                    u"Silicon.Valley.S02E02.720p.mkv"_s})
            test::writeFile(media + u'/' + name, "video");
        // Only the folder is handed over; the three files in it have to be found by the program.
        w.window->addPaths({media});
        // The first file's entry shows while its catalogue answers are still on their way.
        QTRY_VERIFY_WITH_TIMEOUT(memo->toPlainText().contains(u"FILE: Silicon.Valley.S01E02.720p.mkv"_s),
                                 60000);
        // No request for the episode list has reached the mock yet, which shows that the entry was
        // written while the work was going on and not in one piece at the end. The delay set above
        // makes the gap long enough to see.
        QVERIFY(m_mock->requestsTo(u"/tvmaze/shows/143/episodes"_s).isEmpty());
        QVERIFY(w.waitIdle());
        const QString text = memo->toPlainText();
        // One success per file. The count would also show an entry that was written twice.
        QCOMPARE(text.count(u">> SUCCESS -- Episode added and linked to file"_s), 3);
        QVERIFY(text.contains(u"FILE: Silicon.Valley.S01E02.720p.mkv\n"_s + QString(58, u'-')));
        QVERIFY(text.contains(u"  Show    : silicon valley\n  Season  : 1\n  Episode : 2"_s));
        saveScreenshot(log, u"autodetectlog"_s);

        // Closing keeps the text; Clear empties it and the next file starts at the top.
        QTest::mouseClick(log->findChild<QPushButton*>(u"btnClose"_s), Qt::LeftButton);
        QVERIFY(!log->isVisible());
        QVERIFY(w.clickMenuItem(u"menuHelp"_s, u"NotApple_ShowAutoDetectLog"_s));
        QVERIFY(log->isVisible());
        // Compares with the text read before closing, so hiding the window may neither clear the
        // log nor add to it.
        QCOMPARE(memo->toPlainText(), text);
        QTest::mouseClick(log->findChild<QPushButton*>(u"btnClear"_s), Qt::LeftButton);
        QCOMPARE(memo->toPlainText(), QString());
        // The late answers have served their purpose, and the last file should not wait for them.
        m_mock->setDelay(0);
        test::writeFile(media + u"/Silicon.Valley.S03E01.mkv"_s, "video");
        w.window->addPaths({media + u"/Silicon.Valley.S03E01.mkv"_s});
        QVERIFY(w.waitIdle());
        // An entry begins with an empty line and 58 dashes. startsWith demands that nothing stands
        // before them, so a rest of the cleared text would fail.
        QVERIFY2(memo->toPlainText().startsWith(u'\n' + QString(58, u'-') +
                                                u"\nFILE: Silicon.Valley.S03E01.mkv"_s),
                 qPrintable(memo->toPlainText().left(200)));
    }

    void theLogKeepsWhatAutoDetectSaidBeforeItsWindowWasOpened()
    {
        Window w(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = true; });
        const QString media = m_folder->path() + u"Silicon Valley"_s;
        test::writeFile(media + u"/Silicon.Valley.S01E03.720p.mkv"_s, "video");
        w.window->addPaths({media});
        QVERIFY(w.waitIdle());
        // Has to be checked before the menu is used: it shows that the entry was written while no
        // log window existed.
        QVERIFY(!w.window->findChild<QWidget*>(u"fmAutoDetectLog"_s));
        QVERIFY(w.clickMenuItem(u"menuHelp"_s, u"NotApple_ShowAutoDetectLog"_s));
        QVERIFY(w.window->findChild<QWidget*>(u"fmAutoDetectLog"_s));
        const QString text =
            w.get<QWidget>(u"fmAutoDetectLog"_s)->findChild<QPlainTextEdit*>(u"MemoLog"_s)->toPlainText();
        QVERIFY2(text.contains(u"FILE: Silicon.Valley.S01E03.720p.mkv\n"_s + QString(58, u'-')),
                 qPrintable(text.left(300)));
        // Exactly one: the earlier entry is shown when the window opens and is not repeated.
        QCOMPARE(text.count(u">> SUCCESS -- Episode added and linked to file"_s), 1);
    }

    void exportSavesTheListedShow_data()
    {
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<QString>("secondSeason");
        QTest::newRow("numbers per season") << false << u"-- Season 2 --\n\n01\tSand Hill Shuffle\n"_s;
        // The first season has eight episodes, so with continuous numbers the second season begins
        // at 09 and not at 01.
        QTest::newRow("continuous numbers run on") << true << u"-- Season 2 --\n\n09\tSand Hill Shuffle\n"_s;
    }
    void exportSavesTheListedShow()
    {
        QFETCH(bool, continuous);
        QFETCH(QString, secondSeason);
        Window w(m_folder->path());
        QVERIFY(w.listSiliconValley());
        if (continuous) {
            // Changing the numbering may start work in the window. The export has to wait for it,
            // or it could still write the old numbers.
            w.get<QAbstractButton>(u"cbContinuousNumbering"_s)->click();
            QVERIFY(w.waitIdle());
        }
        const QString path = m_folder->path() + u"export/Silicon Valley (2014).txt"_s;
        // An older export, longer than the new one: nothing of it may stay behind.
        test::writeFile(path, QByteArray("older export\n").repeated(2000));

        QTest::mouseClick(w.get<QPushButton>(u"btnExportText"_s), Qt::LeftButton);
        QFileDialog* dialog = nullptr;
        // The macro evaluates the whole expression again and again, so the assignment searches
        // anew each time until the dialog exists and is visible. The search has to stand before
        // the && because the right side uses its result.
        QTRY_VERIFY((dialog = w.window->findChild<QFileDialog*>(u"SaveTXTDialog"_s)) && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), u"Save Text Export as ..."_s);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Only the file name is compared, since the folder the dialog suggests depends on the
        // machine.
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), u"Silicon Valley (2014).txt"_s);
        QVERIFY(!w.window->isBusy());                         // the dialog waits without a job
        dialog->setOption(QFileDialog::DontConfirmOverwrite); // the overwrite question is the dialog's own
        dialog->setDirectory(QFileInfo(path).absolutePath()); // the suggested name stays
        static_cast<QDialog*>(dialog)->accept();              // public there, as "Save" calls it
        QVERIFY(w.waitIdle());
        // Read only after waitIdle, because the file is written after the dialog has been
        // accepted.
        const QString text = QString::fromUtf8(test::contents(path));
        QVERIFY2(text.startsWith(
                     u"TV Show: Silicon Valley (2014)\n\n\n-- Season 1 --\n\n01\tMinimum Viable Product\n"_s),
                 qPrintable(text.left(200)));
        // Two empty lines separate the end of the first season from the heading of the second, as
        // they separate the title from the first season.
        QVERIFY2(text.contains(u"\n\n\n"_s + secondSeason), qPrintable(text));
        QVERIFY(text.endsWith(u'\n'));
        QVERIFY(!text.contains(u"older export"_s));
    }

    void anExportThatCannotBeWrittenSaysSo()
    {
        Window w(m_folder->path());
        QVERIFY(w.listSiliconValley());
        const QString folderInTheWay = m_folder->path() + u"taken.txt"_s;
        // A folder that has the name of the export file makes writing fail on every platform,
        // without touching any access rights.
        QVERIFY(QDir().mkpath(folderInTheWay));
        w.get<QPushButton>(u"btnExportText"_s)->click();
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = w.window->findChild<QFileDialog*>(u"SaveTXTDialog"_s)) && dialog->isVisible());
        // Chosen straight, as a desktop's own dialog may hand it back.
        emit dialog->fileSelected(folderInTheWay);
        // The signal has already delivered the choice. Rejecting only closes the dialog, so that
        // it does not stay open over the error message.
        dialog->reject();
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = w.window->findChild<QMessageBox*>(u"dlgExportError"_s)) && box->isVisible());
        QVERIFY2(box->text().startsWith(u"ERROR\n\nCannot write "_s + folderInTheWay),
                 qPrintable(box->text()));
        // Closes the message, so that no dialog is still open when the window is destroyed.
        box->accept();
    }

    void exportWithoutASelectedShowDoesNothing()
    {
        Window w(m_folder->path());
        w.get<QPushButton>(u"btnExportText"_s)->click();
        // Waits for work the click might have started, so that a dialog appearing late would be
        // noticed by the check that follows.
        QVERIFY(w.waitIdle());
        QVERIFY(!w.window->findChild<QFileDialog*>(u"SaveTXTDialog"_s));
    }

private:
    // Created anew in init and released in cleanup. Members are destroyed in reverse order, so the
    // mock would go before the folder here as well.
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<test::MockCatalogue> m_mock;
};

// Creates the QApplication that widgets, the clipboard and the palette need before any test runs.
QTEST_MAIN(WindowsTest)
#include "tst_windows.moc"

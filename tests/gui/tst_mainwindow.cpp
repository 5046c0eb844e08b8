// The main window on the offscreen platform, driven through its widgets (found by their
// object names) against a real data folder and the mock catalogue on loopback.
#include "GuiFeedback.h"
#include "MockCatalogue.h"
#include "TestSupport.h"
#include "WindowFixture.h"
#include "app/Session.h"
#include "app/Version.h"
#include "db/Database.h"
#include "db/Prefs.h"
#include "jobs/Worker.h"
#include "mainwindow/Actions.h"
#include "mainwindow/EpisodesPanel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/RenameListPanel.h"
#include "models/ListColumnModel.h"
#include "models/RowsModel.h"
#include "models/StatusTexts.h"
#include "notify/Notifier.h"
#include "theme/Appearance.h"
#include "theme/Contrast.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <thread>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

using Fixture = test::WindowFixture;

// Where a picture of the window goes: the build folder, named after the platform it was
// drawn on unless that is the offscreen one.
QString screenshotPath(const QString& name)
{
    // For example mainwindow.png on the offscreen platform and mainwindow-xcb.png under X, so
    // pictures of both can lie side by side in the build folder.
    const QString platform = QGuiApplication::platformName();
    return QCoreApplication::applicationDirPath() + u'/' + name +
           (platform == u"offscreen"_s ? QString() : u'-' + platform) + u".png"_s;
}

// Lists Silicon Valley (TVmaze 143) and its episodes: 38 and four season headers.
bool loadShow(const Fixture& f)
{
    // Reports failure by its result. A QVERIFY in here would return from this helper alone and let
    // the test go on, so callers wrap the call in QVERIFY themselves.
    return f.listSiliconValley();
}

// Selects rows [first, last] of a view.
void selectRows(QAbstractItemView* view, int first, int last)
{
    // Replaces the selection. In the list of episodes row 0 is a season header, so callers there
    // start at row 1.
    view->selectionModel()->select(
        QItemSelection(view->model()->index(first, 0), view->model()->index(last, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Opens the context menu of `view` over row `row` and returns the menu now shown.
QMenu* contextMenu(QAbstractItemView* view, int row, const QString& menuName)
{
    // A negative row stands for a list without rows, where there is no rectangle to aim at; a
    // point near the corner of the view does instead.
    const QPoint at = row >= 0 ? view->visualRect(view->model()->index(row, 0)).center() : QPoint(5, 5);
    // The signal is emitted by hand in place of a right click, and the menu has to be up when the
    // emit returns. The menu therefore must not run an event loop of its own, or this call would
    // not come back. Null means that no menu was shown. Callers close the menu they get.
    emit view->customContextMenuRequested(at);
    QMenu* menu = view->window()->findChild<QMenu*>(menuName);
    return menu && menu->isVisible() ? menu : nullptr;
}

// Creates the folder and the files, each with the five bytes "video" in it, and returns their full
// paths in the order of `names`. Content does not matter to tests that go by the file name; one
// that probes codecs has to make a real video itself.
QStringList makeFiles(const QString& folder, const QStringList& names)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (const QString& name : names) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::WriteOnly) || file.write("video") != 5)
            qFatal("cannot write %s", qPrintable(file.fileName()));
        paths << file.fileName();
    }
    return paths;
}

// The rename list as the worker reads it whole now, and the preferences its texts follow.
struct ListRead
{
    ui::ListSnapshot list;
    db::Prefs prefs;
};

// The list belongs to the worker, so a job copies it there and the result is handed back to this
// thread. The lambda writes into a local variable by reference; that holds because the function
// does not return before the value has arrived, and ends the run after 30 seconds without one.
ListRead readWholeList(const Fixture& f)
{
    std::optional<ListRead> read;
    f.worker->post<ListRead>(
        QString(),
        [](ui::Core& core) {
            // List and preferences are copied in one job, so they fit each other even if more jobs
            // are queued. The 0 in the last place of the snapshot does not matter here, as
            // entryLines() does not print it.
            return ListRead{{core.list.episodes(), core.list.files(), core.list.counts(), 0},
                            core.session.prefs()};
        },
        [&](ListRead whole) { read = std::move(whole); });
    if (!QTest::qWaitFor([&] { return read.has_value(); }, 30000))
        qFatal("the list was not read");
    return std::move(*read);
}

// Every field of every entry, one line each.
QStringList entryLines(const ui::ListSnapshot& list)
{
    // Turning the entries into text lets one comparison cover all these fields and makes a failure
    // readable. The texts go into a line through a single arg() call, which fills in all places at
    // once: a file name with "%7" in it stays as it is and is not taken for a place to fill.
    QStringList lines;
    for (const renamelist::EpisodeEntry& e : list.episodes)
        lines << u"episode %1 on row %2 with file %3, %4 linked, typed %5: %6 / %7"_s.arg(e.episodeId)
                     .arg(e.row)
                     .arg(e.fileId)
                     .arg(e.linkedCount)
                     .arg(int(e.titleManual))
                     .arg(e.gridText, e.cleanFileName);
    for (const renamelist::FileEntry& e : list.files)
        lines << u"file %1 on row %2: %3 / %4 / %5 / %6 / %7"_s.arg(e.fileId).arg(e.row).arg(
            e.cleanFileName, e.fullFileName, e.sortText, e.error, e.detectedTitle);
    lines << u"counts %1 %2 %3"_s.arg(list.counts.episodes).arg(list.counts.linked).arg(list.counts.files);
    return lines;
}

// What a grid's model gives for each row: text, id and tooltip.
QStringList gridLines(const QAbstractItemModel& model)
{
    // Goes by the model's row count, so rows that pad the shorter side are compared too. The row
    // number at the front keeps two equal rows apart.
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        lines << QString::number(row) + u": "_s + index.data().toString() + u" #"_s +
                     index.data(ui::RowsModel::IdRole).toString() + u" | "_s +
                     index.data(Qt::ToolTipRole).toString();
    }
    return lines;
}

// The first line where two lists of lines differ, or nothing.
QString firstDifference(const QString& what, const QStringList& shown, const QStringList& read)
{
    // value() gives an empty string past the end of a list. No line made by the two functions
    // above is empty, so a list that is too short shows up as a difference at its first missing
    // line.
    for (qsizetype i = 0; i < std::max(shown.size(), read.size()); ++i)
        if (shown.value(i) != read.value(i))
            return what + u" line "_s + QString::number(i) + u"\n  shown: "_s + shown.value(i) +
                   u"\n  read:  "_s + read.value(i);
    return {};
}

// Where the window's list and its grids differ from the list read whole from the database
// (and from grids over it), or nothing.
QString differenceFromTheDatabase(const Fixture& f)
{
    // Compares in two stages: first the entries the window holds with those of the worker, then
    // what its grids show with new models filled from the same reading. The first stage finds a
    // change the window missed, the second a model that was not updated although its list is
    // right.
    const ListRead read = readWholeList(f);
    const auto* panel = f.window->findChild<ui::RenameListPanel*>();
    QString difference = firstDifference(u"list"_s, entryLines(panel->list()), entryLines(read.list));
    // Both grids have as many rows as the longer side: 8 episodes and 12 files give 12 rows in
    // each, the last 4 of the episodes' grid being padding.
    const int rows = int(std::max(read.list.episodes.size(), read.list.files.size()));
    for (const renamelist::Side side : {renamelist::Side::Episodes, renamelist::Side::Files}) {
        ui::ListColumnModel fresh(side);
        fresh.setPrefs(read.prefs);
        fresh.setList(read.list, rows);
        // The grids are compared as long as nothing was found before, so the message names the
        // first place that went wrong and not what followed from it.
        if (difference.isEmpty())
            difference =
                firstDifference(side == renamelist::Side::Files ? u"files grid"_s : u"episodes grid"_s,
                                gridLines(*panel->grid(side)->model()), gridLines(fresh));
    }
    return difference;
}

} // namespace

// Each test opens a window on a new data folder with the mock catalogue behind it, works its
// widgets and reads back labels, grids, files or the database. The window posts its work to the
// worker, so a test calls waitIdle() before it looks at a result, or box() when the job asks
// something on its way. Tests reach the session and its database through jobs posted to the
// worker, not directly. A test about a restart closes the first fixture by ending its block and
// then opens another on the same folder.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // The environment is set before a fixture exists, because the session takes the catalogue's
    // addresses and keys from it when it starts.
    void init()
    {
        m_folder = std::make_unique<test::TempDataFolder>();
        m_mock = std::make_unique<test::MockCatalogue>();
        m_mock->applyEnvironment();
        m_mock->routeSiliconValley();
    }
    // The fixture is a local of the test and already gone here, so neither the mock nor the folder
    // is taken away from a running session.
    void cleanup()
    {
        m_mock.reset();
        m_folder.reset();
    }

    void startsShowsAndClosesCleanly()
    {
        {
            // The fixture lives in a block of its own: its end closes the session, and the same
            // folder can then be opened again below.
            Fixture f(m_folder->path());
            QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
            QCOMPARE(f.window->objectName(), u"fmKLVO"_s);
            QVERIFY(f.window->windowTitle().startsWith(u"Kelvo v"_s));
            QCOMPARE(f.text(u"LabelSelectedItemsWarning"_s), u"Both lists are empty  "_s);
            QCOMPARE(f.text(u"LabelSelectedItems"_s), u"(0 Episodes, 0 Files)"_s);
            QCOMPARE(f.get<QPushButton>(u"btnRename"_s)->text(), u"Cannot Rename"_s);
            QVERIFY(!f.get<QPushButton>(u"btnRename"_s)->isEnabled());
            QCOMPARE(f.text(u"LabelSeriesTitle"_s), u"Nothing Selected or Data Incomplete"_s);
            // The new database's notification reaches the window.
            QVERIFY(f.window->statusBar()->currentMessage().contains(
                u"Initial Database created successfully."_s));
            // Every control a screen reader needs is found by its name.
            const QList<std::pair<QString, QString>> accessible{
                {u"edSearchSeries"_s, u"Search TV shows"_s},
                {u"edFind"_s, u"Find episodes"_s},
                {u"edFindEpisode"_s, u"Find in selected episodes"_s},
                {u"edFindFile"_s, u"Find in selected files"_s},
                {u"lbSeriesFound"_s, u"TV shows found"_s},
                {u"lbEpisodesFound"_s, u"Episodes found"_s},
                {u"sgSelectedEpisodes"_s, u"Selected episodes"_s},
                {u"sgSelectedFiles"_s, u"Selected files"_s},
                {u"memoOverview"_s, u"Overview"_s},
                {u"BannerImage"_s, u"Banner"_s},
                {u"btnGetEpisodes"_s, u"Get Episodes"_s}};
            // The widget is checked before its name is read, and the message names it, so a
            // renamed control fails with its name and not with a crash.
            for (const auto& [name, accessibleName] : accessible) {
                QWidget* widget = f.get<QWidget>(name);
                QVERIFY2(widget, qPrintable(name));
                QCOMPARE(widget->accessibleName(), accessibleName);
            }
            // The find fields say what they find in.
            QCOMPARE(f.get<QLineEdit>(u"edFind"_s)->placeholderText(), u"Find in episodes"_s);
            QCOMPARE(f.get<QLineEdit>(u"edFindEpisode"_s)->placeholderText(), u"Find in selected episodes"_s);
            QCOMPARE(f.get<QLineEdit>(u"edFindFile"_s)->placeholderText(), u"Find in selected files"_s);
            QCOMPARE(f.get<QAction>(u"NotApple_Exit"_s)->shortcut(), QKeySequence(u"Ctrl+Q"_s));
            QCOMPARE(f.get<QAction>(u"CommonMenu_RenameFiles"_s)->shortcut(), QKeySequence(Qt::Key_F9));
            QCOMPARE(f.get<QAction>(u"NotApple_About"_s)->shortcut(), QKeySequence(Qt::Key_F1));
            QCOMPARE(f.get<QAction>(u"NotApple_ShowAutoDetectLog"_s)->shortcut(), QKeySequence(Qt::Key_F3));

            // A wider window widens the rename lists, not the left side; where the user moves
            // the splitter is kept for the next start.
            auto* split = f.get<QSplitter>(u"SplitterMain"_s);
            // The width is measured and not written as a number, since it depends on the size the
            // window starts with.
            const int left = split->sizes().value(0);
            f.window->resize(1500, 700);
            QTRY_COMPARE(split->sizes().value(0), left);
            f.window->resize(1300, 700);
            QTRY_COMPARE(split->width(), 1300);
            // The two panes and the handle have to add up to the splitter's width, 660 + handle +
            // rest = 1300. With any other sum QSplitter would scale both sizes and 660 would not
            // come out.
            split->setSizes({660, split->width() - split->handleWidth() - 660});
            QTRY_COMPARE(split->sizes().value(0), 660);
            f.get<QPushButton>(u"btnQuit"_s)->click();
            QVERIFY(!f.window->isVisible());
        }
        // The geometry was stored on the worker and the data folder released.
        app::SilentFeedback silent;
        QString error;
        auto reopened = app::Session::start(m_folder->path(), QRect(), silent, &error);
        QVERIFY2(reopened, qPrintable(error));
        // The last size counts: 1300 by 700, not the 1500 the window had in between.
        QCOMPARE(reopened->prefs().WindowWidth, 1300);
        QCOMPARE(reopened->prefs().WindowHeight, 700);
        QCOMPARE(reopened->prefs().WindowSplitLeft, 660);
        // Gives the data folder free before the next fixture starts a session on it.
        reopened.reset();
        {
            // The preference is set before the window starts, as that is when the stored position
            // of the splitter is applied.
            Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.SaveWindowsSizePosition = true; });
            QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
            QCOMPARE(f.get<QSplitter>(u"SplitterMain"_s)->sizes().value(0), 660);
            f.window->close();
        }
    }

    // Every menu and every item of it has a mnemonic of its own, so Alt+letter reaches all.
    void menusHaveMnemonics()
    {
        // In the order of the fields: no change of preferences, no SQL, catalogues and model
        // checks on, and the window made active, which Alt+F at the end needs to arrive as a
        // shortcut.
        Fixture f(m_folder->path(), test::WindowFixture::Options{{}, {}, true, true, true});
        QVERIFY(f.waitIdle());
        // Gives the letter after the first single "&" in lower case, or a null character. A
        // doubled "&&" is a plain ampersand on the screen and is taken out first: "Cut && &Paste"
        // gives "p". Lower case makes "&F" and "&f" count as the same key, as they are on the
        // keyboard.
        const auto mnemonic = [](const QString& text) {
            const QString plain = QString(text).replace(u"&&"_s, QString());
            const qsizetype at = plain.indexOf(u'&');
            return at < 0 || at + 1 >= plain.size() ? QChar() : plain[at + 1].toLower();
        };
        QSet<QChar> menuLetters;
        const QList<QAction*> menus = f.window->menuBar()->actions();
        QCOMPARE(menus.size(), 5);
        for (QAction* menuAction : menus) {
            const QChar letter = mnemonic(menuAction->text());
            QVERIFY2(!letter.isNull() && !menuLetters.contains(letter), qPrintable(menuAction->text()));
            menuLetters.insert(letter);
            QMenu* menu = menuAction->menu();
            // Menus that fill themselves as they open, as the one for the search language does,
            // would still be empty without this signal.
            emit menu->aboutToShow();
            QSet<QChar> itemLetters;
            for (QAction* item : menu->actions()) {
                if (item->isSeparator() || item->text().isEmpty())
                    continue;
                const QChar itemLetter = mnemonic(item->text());
                // The 186 languages outnumber the letters; the rest go without.
                if (itemLetter.isNull() && menu->objectName() == u"CommonMenu_SearchLanguage"_s)
                    continue;
                QVERIFY2(!itemLetter.isNull() && !itemLetters.contains(itemLetter),
                         qPrintable(menu->objectName() + u": "_s + item->text()));
                itemLetters.insert(itemLetter);
            }
        }
        // Alt+F opens the File menu instead of typing into the search field.
        f.get<QLineEdit>(u"edSearchSeries"_s)->setFocus();
        QTest::keyClick(f.window.get(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(f.get<QMenu>(u"menuFile"_s)->isVisible());
        // The key must not have reached the field that had the focus.
        QCOMPARE(f.get<QLineEdit>(u"edSearchSeries"_s)->text(), QString());
        f.get<QMenu>(u"menuFile"_s)->close();
    }

    // The button the menu bar shows for the menus that do not fit has the style's own arrow,
    // though the window reads it only when it is first needed.
    void theMenuOverflowButtonHasTheStylesArrow()
    {
        Fixture f(m_folder->path());
        QVERIFY(f.waitIdle());
        // This is the name Qt itself gives to the button in a QMenuBar.
        const auto* button = f.window->menuBar()->findChild<QToolButton*>(u"qt_menubar_ext_button"_s);
        QVERIFY(button);
        // The application's style is a proxy around the real one. The expected icon is taken from
        // the base style, so that the test does not compare the proxy with itself.
        const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
        QVERIFY(proxy);
        const QIcon expected = proxy->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        // Without this check two empty icons would have equal lists of sizes and the loop below
        // would compare nothing.
        QVERIFY(!expected.availableSizes().isEmpty());
        QCOMPARE(button->icon().availableSizes(), expected.availableSizes());
        // Icons cannot be compared directly, so their pictures are, in each size and at a device
        // pixel ratio of 1.
        for (const QSize& size : expected.availableSizes())
            QCOMPARE(button->icon().pixmap(size, 1.0).toImage(), expected.pixmap(size, 1.0).toImage());
    }

    // The way of a user through the program from end to end: search, choose a show, get its
    // episodes, select three, add three files, rename, undo. Each stage works on what the one
    // before has left, so the first failure is the one to look at.
    void searchFetchPairRenameAndUndo()
    {
        // With AutoDetect off the files are not matched by their names. The pairs below come from
        // the rows alone: first file with first episode, and so on.
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
        QTest::keyClicks(f.get<QLineEdit>(u"edSearchSeries"_s), u"silicon valley"_s);
        QTest::keyClick(f.get<QLineEdit>(u"edSearchSeries"_s), Qt::Key_Return);
        // The caption changes as the search is started, before the job has answered, so it is
        // checked ahead of waitIdle().
        QCOMPARE(f.text(u"HeaderTVShows"_s), u"Looking for TV Show(s)"_s);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.text(u"HeaderTVShows"_s), u"TV Shows"_s);
        QCOMPARE(f.rows(u"lbSeriesFound"_s), 3);
        QCOMPARE(f.row(u"lbSeriesFound"_s, 1), u"Silicon Valley (2014) [TVMAZE]"_s);

        auto* shows = f.get<QListView>(u"lbSeriesFound"_s);
        // The click goes to the viewport, the child widget in which an item view receives its
        // mouse events and to which visualRect() refers.
        QTest::mouseClick(shows->viewport(), Qt::LeftButton, {},
                          shows->visualRect(shows->model()->index(1, 0)).center());
        QVERIFY(f.waitIdle());
        QCOMPARE(f.text(u"LabelSeriesTitle"_s), u"Silicon Valley"_s);
        QCOMPARE(f.text(u"LabelNetwork"_s), u"HBO"_s);
        QCOMPARE(f.text(u"LabelFirstAired"_s), u"2014-04-06"_s);
        QVERIFY(f.text(u"lblCopyProviderIDToClipboard"_s).contains(u"Copy TVMAZE ID"_s));

        f.get<QPushButton>(u"btnGetEpisodes"_s)->click();
        QVERIFY(f.waitIdle());
        // 38 episodes and one header for each of the four seasons, 42 rows.
        QCOMPARE(f.rows(u"lbEpisodesFound"_s), 38 + 4);
        QCOMPARE(f.row(u"lbEpisodesFound"_s, 0), u"__Season 1"_s);
        QCOMPARE(f.row(u"lbEpisodesFound"_s, 1), u"01\tMinimum Viable Product"_s);

        // Season headers are never selected or counted.
        auto* episodes = f.get<QListView>(u"lbEpisodesFound"_s);
        episodes->selectAll();
        // selectAll() covers all 42 rows; the four headers drop out and 38 are left.
        QCOMPARE(f.text(u"LabelSelectedEpisodes"_s), u"38 Episodes Selected"_s);
        // The find text counts the titles it occurs in.
        f.get<QLineEdit>(u"edFind"_s)->setText(u"viable"_s);
        QCOMPARE(f.text(u"LabelMatchingEpisodes"_s), u"1 match"_s);
        f.get<QPushButton>(u"btnClearFind"_s)->click();
        QCOMPARE(f.text(u"LabelMatchingEpisodes"_s), QString());
        // The DVD order lists the episodes again.
        f.get<QAbstractButton>(u"rbDVDSortOrder"_s)->click();
        QCOMPARE(f.text(u"HeaderEpisodes"_s), u"Sorting Episodes"_s);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.text(u"HeaderEpisodes"_s), u"Episodes"_s);
        QCOMPARE(f.rows(u"lbEpisodesFound"_s), 38 + 4);
        f.get<QAbstractButton>(u"rbAirDateSort"_s)->click();
        QVERIFY(f.waitIdle());

        // Row 0 is the header of season 1, so rows 1 to 3 are its first three episodes. The
        // selection is kept in a variable because it is set again for the picture further down.
        QItemSelection three(episodes->model()->index(1, 0), episodes->model()->index(3, 0));
        episodes->selectionModel()->select(three, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(f.text(u"LabelSelectedEpisodes"_s), u"3 Episodes Selected"_s);
        f.get<QPushButton>(u"btnAddEpisodes"_s)->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.rows(u"sgSelectedEpisodes"_s), 3);
        QCOMPARE(f.rows(u"sgSelectedFiles"_s), 3); // padded
        QCOMPARE(f.text(u"LabelSelectedItemsWarning"_s), u"3 Files Missing  "_s);
        QCOMPARE(f.text(u"LabelSelectedItems"_s), u"(3 Episodes, 0 Files)"_s);
        // The button is enabled although three files are missing; what keeps it disabled at the
        // start is that both lists are empty.
        QVERIFY(!f.get<QPushButton>(u"btnRename"_s)->isEnabled());

        const QString media = m_folder->path() + u"media"_s;
        const QStringList files = makeFiles(media, {u"a.mkv"_s, u"b.mkv"_s, u"c.mkv"_s});
        // The folder is given, not the files: the import finds the three files in it.
        f.window->addPaths({media});
        QVERIFY(f.waitIdle());
        QCOMPARE(f.rows(u"sgSelectedFiles"_s), 3);
        QCOMPARE(f.row(u"sgSelectedFiles"_s, 0), u"a"_s);
        // Either side of a pair names the file's whole path now and after the rename.
        const QString pairTip =
            f.get<QTableView>(u"sgSelectedEpisodes"_s)->model()->index(0, 0).data(Qt::ToolTipRole).toString();
        QVERIFY2(pairTip.startsWith(u"Now: "_s + media + u"/a.mkv\nNew: "_s + media + u"/"_s),
                 qPrintable(pairTip));
        QCOMPARE(
            f.get<QTableView>(u"sgSelectedFiles"_s)->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
            pairTip);
        QCOMPARE(f.text(u"LabelSelectedItemsWarning"_s), QString());
        QCOMPARE(f.text(u"LabelSelectedItems"_s), u"3 Episodes, 3 Files"_s);
        auto* rename = f.get<QPushButton>(u"btnRename"_s);
        QCOMPARE(rename->text(), u"Rename Files"_s);
        QVERIFY(rename->isEnabled());
        // The menu item follows the caption of the button. Its mnemonic is stripped before the
        // comparison, as the "&" may stand anywhere in the text.
        QCOMPARE(ui::withoutMnemonic(f.get<QAction>(u"CommonMenu_RenameFiles"_s)->text()), u"Rename Files"_s);

        // A picture of the window to look at (under a real X server as well as offscreen).
        episodes->selectionModel()->select(three, QItemSelectionModel::ClearAndSelect);
        QVERIFY(f.window->grab().save(screenshotPath(u"mainwindow"_s)));

        // F9 renames; the run's warning and summary are asked by the window and answered back.
        f.window->activateWindow();
        // A key press reaches the shortcut when the window is the active one, so the test waits
        // until it is.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_F9);
        // box() waits until the question is on the screen. The job stands still on the worker
        // until a button is pressed.
        QMessageBox* warning = f.box(u"dlgJobQuestion"_s);
        QVERIFY(warning);
        QVERIFY(warning->text().contains(u"You are about to rename (at least) 3 files."_s));
        QVERIFY(Fixture::press(warning, u"OK"_s));
        // The summary is told by its text: the warning box is deleted once closed, and the
        // summary's box may be given the very address it had.
        QMessageBox* summary = nullptr;
        QTRY_VERIFY((summary = f.box(u"dlgJobQuestion"_s)) && summary->text().startsWith(u"Summary: "_s));
        QVERIFY(Fixture::press(summary, u"OK"_s));
        QVERIFY(f.waitIdle());
        for (const QString& old : files)
            QVERIFY2(!QFile::exists(old), qPrintable(old));
        // Sorted by name, so the first one belongs to the first of the three episodes.
        const QStringList renamed = QDir(media).entryList({u"*.mkv"_s}, QDir::Files, QDir::Name);
        QCOMPARE(renamed.size(), 3);
        QVERIFY2(renamed.first().contains(u"Minimum Viable Product"_s), qPrintable(renamed.join(u", "_s)));

        // Undo Last Rename asks first, naming what goes back, then reports what went back.
        f.get<QAction>(u"CommonMenu_UndoLastRename"_s)->trigger();
        QMessageBox* confirm = f.box(u"dlgUndoConfirm"_s);
        QVERIFY(confirm);
        QVERIFY2(
            confirm->text().startsWith(u"Move the 3 files of the last rename back where they were?\n\n"_s) &&
                confirm->text().contains(u" \u2192 a.mkv"_s),
            qPrintable(confirm->text()));
        // Some styles add a mnemonic to the standard buttons, so the caption is tried in both
        // forms; the second is pressed if the first was not found.
        QVERIFY(Fixture::press(confirm, u"&OK"_s) || Fixture::press(confirm, u"OK"_s));
        QMessageBox* result = f.box(u"dlgUndoResult"_s);
        QVERIFY(result);
        QCOMPARE(result->text(), u"3 of 3 files were moved back."_s);
        // The old names must be back on the disk itself, whatever the message says.
        for (const QString& old : files)
            QVERIFY2(QFile::exists(old), qPrintable(old));
        // The list shows the names that are on the disk again.
        QCOMPARE(f.row(u"sgSelectedFiles"_s, 0), u"a"_s);
    }

    // A job that fails says so, with SQLite's words; nothing is dropped on the way.
    void failuresOfJobsReachTheUser()
    {
        {
            // A list that refuses to lose rows, and a journal that cannot be read.
            test::RecordingFeedback feedback;
            // This session opens the folder ahead of the window to prepare the database, and the
            // end of the block closes it again so that the fixture can have the folder.
            auto session = test::startSession(*m_folder, feedback);
            QVERIFY(session);
            // The trigger makes SQLite refuse to delete a row of rename_files, with a text the
            // test can recognise. The view takes the journal's name but has a single column, run,
            // so a query for anything else in the journal fails.
            QVERIFY(session->database()
                        .execScript(u"CREATE TRIGGER keep BEFORE DELETE ON rename_files"
                                    u" BEGIN SELECT RAISE(ABORT, 'the list refuses'); END;"
                                    u"CREATE VIEW rename_journal AS SELECT 1 AS run;"_s)
                        .ok());
        }
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
        const QString media = m_folder->path() + u"in"_s;
        makeFiles(media, {u"a.mkv"_s});
        f.window->addPaths({media});
        QVERIFY(f.waitIdle());
        f.get<QTableView>(u"sgSelectedFiles"_s)->selectAll();
        f.get<QPushButton>(u"btnRemoveFile"_s)->click();
        QMessageBox* error = f.box(u"dlgJobError"_s);
        QVERIFY(error);
        QVERIFY2(error->text().startsWith(u"ERROR\n\n"_s) && error->text().contains(u"the list refuses"_s),
                 qPrintable(error->text()));
        error->accept();
        // The delete was refused, so the row has to be in the grid still: the window must not drop
        // it before the database has.
        QCOMPARE(f.rows(u"sgSelectedFiles"_s), 1);

        // A journal that cannot be read is an error before anything is asked, never "nothing
        // to undo".
        f.get<QAction>(u"CommonMenu_UndoLastRename"_s)->trigger();
        QMessageBox* journal = f.box(u"dlgJobError"_s);
        QVERIFY(journal);
        QVERIFY2(journal->text().startsWith(u"ERROR\n\n"_s) && !journal->text().contains(u"no rename"_s),
                 qPrintable(journal->text()));
        // findChild looks at once, without waiting as box() does: by the time the error is shown,
        // a question asked before it would already be there.
        QVERIFY(!f.window->findChild<QMessageBox*>(u"dlgUndoConfirm"_s));
    }

    void autoDetectsThePathsOfTheCommandLine()
    {
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = true; });
        const QString media = m_folder->path() + u"Silicon Valley"_s;
        // Everything AutoDetect needs is in these names: show, season and episode. S01E02 is "The
        // Cap Table" and S02E01 is "Sand Hill Shuffle", which the rows are checked for below.
        makeFiles(media, {u"Silicon.Valley.S01E02.720p.mkv"_s, u"Silicon.Valley.S02E01.720p.mkv"_s});
        f.window->addPaths({media});
        QVERIFY(f.waitIdle());
        QCOMPARE(f.rows(u"sgSelectedFiles"_s), 2);
        // No episode was chosen by hand: both rows come from the import, which looked the show up
        // in the mock catalogue.
        QCOMPARE(f.rows(u"sgSelectedEpisodes"_s), 2);
        // Paired by AutoDetect, named by the default format.
        QVERIFY2(f.row(u"sgSelectedEpisodes"_s, 0).contains(u"The Cap Table"_s),
                 qPrintable(f.row(u"sgSelectedEpisodes"_s, 0)));
        QVERIFY2(f.row(u"sgSelectedEpisodes"_s, 1).contains(u"Sand Hill Shuffle"_s),
                 qPrintable(f.row(u"sgSelectedEpisodes"_s, 1)));
        QCOMPARE(f.get<QPushButton>(u"btnRename"_s)->text(), u"Rename Files"_s);
    }

    void resetSizeSharesThePanesEqually()
    {
        Fixture f(m_folder->path());
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->resize(1500, 800);
        auto* main = f.get<QSplitter>(u"SplitterMain"_s);
        auto* lists = f.get<QSplitter>(u"SplitterSelectedLists"_s);
        auto* left = f.get<QSplitter>(u"SplitterShowsEpisodes"_s);
        // All three splitters are set well off their balance first, so that equal panes afterwards
        // can only be the work of the button.
        main->setSizes({900, 600});
        lists->setSizes({100, 500});
        left->setSizes({100, 500});
        f.get<QPushButton>(u"btnResetListSize"_s)->click();
        QCOMPARE(main->sizes().first(), 624);
        // One pixel of difference is allowed because an odd number of pixels cannot be halved: 601
        // gives 300 and 301.
        QVERIFY2(std::abs(lists->sizes()[0] - lists->sizes()[1]) <= 1,
                 qPrintable(QString::number(lists->sizes()[0])));
        QVERIFY(std::abs(left->sizes()[0] - left->sizes()[1]) <= 1);
        // A resize of the window shares the right side equally again.
        lists->setSizes({150, 450});
        f.window->resize(1400, 800);
        // Polled, as the new size may reach the splitters after resize() has returned.
        QTRY_VERIFY(std::abs(lists->sizes()[0] - lists->sizes()[1]) <= 1);
        // Default size: the minimum, centred.
        f.get<QAction>(u"NotApple_ResetWindowSize"_s)->trigger();
        QCOMPARE(f.window->size(), ui::MainWindow::minimumWindowSize);
    }

    void filesDroppedFromAFileManagerAreAdded()
    {
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
        const QString media = m_folder->path() + u"dropped"_s;
        const QStringList files = makeFiles(media, {u"a.mkv"_s, u"b.mkv"_s});
        QMimeData data;
        // A folder and a file as a file manager offers them (text/uri-list), and a web address.
        data.setUrls({QUrl::fromLocalFile(media), QUrl::fromLocalFile(files.first()),
                      QUrl(u"https://example.org/c.mkv"_s)});
        const QPoint at = f.window->rect().center();
        // The events are made by hand and sent straight to the window, since no other program
        // takes part that could start a drag. Enter comes first and has to be accepted: a real
        // drag that is refused there gets no drop.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.window.get(), &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(f.waitIdle());
        // The file named twice is listed once.
        QCOMPARE(f.text(u"LabelSelectedItems"_s), u"(0 Episodes, 2 Files)"_s);
    }

    // The files grid under the mouse: a click selects its row, Shift+click a range, and a drag
    // moves the selected files as one block, which the list keeps.
    void theMouseSelectsAndDragsRowsOfTheFilesGrid()
    {
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
        const QString media = m_folder->path() + u"grid"_s;
        // Rows 0 to 4 are a to e, the order that the checks below start from.
        makeFiles(media, {u"a.mkv"_s, u"b.mkv"_s, u"c.mkv"_s, u"d.mkv"_s, u"e.mkv"_s});
        f.window->addPaths({media});
        QVERIFY(f.waitIdle());
        auto* grid = f.get<QTableView>(u"sgSelectedFiles"_s);
        // Asks the view for the position each time it is called, so it stays right after rows have
        // moved.
        const auto at = [grid](int row) { return grid->visualRect(grid->model()->index(row, 0)).center(); };
        const auto selected = [grid] {
            QList<int> rows;
            for (const QModelIndex& index : grid->selectionModel()->selectedRows())
                rows << index.row();
            // selectedRows() promises no order, so the rows are sorted before they are compared.
            std::sort(rows.begin(), rows.end());
            return rows;
        };
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(3));
        QCOMPARE(selected(), (QList<int>{1, 2, 3}));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(0));
        // A plain click replaces the range instead of adding to it.
        QCOMPARE(selected(), QList<int>{0});
        // After Deselect All the first Shift+click only sets the anchor.
        f.get<QAction>(u"CommonMenu_DeselectAllFiles"_s)->trigger();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(2));
        // Nothing is selected yet, but row 2 is remembered: the next Shift+click on row 4 selects
        // 2 to 4.
        QCOMPARE(selected(), QList<int>{});
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(4));
        QCOMPARE(selected(), (QList<int>{2, 3, 4}));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(0));
        // Press on a (row 0), release on d (row 3): a lands after d.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at(0));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at(3));
        QVERIFY(f.waitIdle());
        QStringList order;
        for (int row = 0; row < 5; ++row)
            order << f.row(u"sgSelectedFiles"_s, row);
        QCOMPARE(order, (QStringList{u"b"_s, u"c"_s, u"d"_s, u"a"_s, u"e"_s}));
        // The selection goes with the file and not with the row: a was selected in row 0 and is
        // now in row 3.
        QCOMPARE(selected(), QList<int>{3});

        // While the mouse drags, a line shows where the block lands; Esc calls the drag off.
        auto* line = grid->viewport()->findChild<QWidget*>(u"dropIndicator"_s);
        QVERIFY(line);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at(0));
        QTest::mouseMove(grid->viewport(), at(1));
        QTest::mouseMove(grid->viewport(), at(2));
        QTRY_VERIFY(line->isVisible());
        // The block (b pressed on, and a) lands before d.
        QCOMPARE(line->geometry().center().y(), grid->visualRect(grid->model()->index(2, 0)).top());
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!line->isVisible());
        // After Esc the button is still down. Letting it go over another row must not move
        // anything, which the unchanged order below confirms.
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at(2));
        QVERIFY(f.waitIdle());
        order.clear();
        for (int row = 0; row < 5; ++row)
            order << f.row(u"sgSelectedFiles"_s, row);
        QCOMPARE(order, (QStringList{u"b"_s, u"c"_s, u"d"_s, u"a"_s, u"e"_s}));
        QCOMPARE(selected(), QList<int>{3});
    }

    // Moves and edits in place send the rows they change alone, which the window puts into
    // the list it shows: after each, its list and grids are what the database holds, the
    // selection stays with its entries, and a failing move says what failed.
    void aChangedListShowsWhatTheDatabaseHolds()
    {
        using renamelist::Side;
        // Inline editing is switched on for the name typed in place further down; without it a
        // grid need not accept the text.
        Fixture f(m_folder->path(), [](db::Prefs& prefs) {
            prefs.AutoDetectShow = false;
            prefs.EnableInlineFilenameEditing = true;
        });
        QVERIFY(loadShow(f));
        // Season 1's eight episodes beside twelve files: the episodes' grid is padded.
        selectRows(f.get<QListView>(u"lbEpisodesFound"_s), 1, 8);
        f.get<QPushButton>(u"btnAddEpisodes"_s)->click();
        QVERIFY(f.waitIdle());
        const QString media = m_folder->path() + u"media"_s;
        makeFiles(media, {u"a.mkv"_s, u"b.mkv"_s, u"c.mkv"_s, u"d.mkv"_s, u"e.mkv"_s, u"f.mkv"_s, u"g.mkv"_s,
                          u"h.mkv"_s, u"i.mkv"_s, u"j.mkv"_s, u"k.mkv"_s, u"l.mkv"_s});
        f.window->addPaths({media});
        QVERIFY(f.waitIdle());
        QCOMPARE(f.text(u"LabelSelectedItems"_s), u"(8 Episodes, 12 Files)"_s);
        auto* panel = f.window->findChild<ui::RenameListPanel*>();
        // Compared once before anything moves, so a later difference comes from the step it is
        // reported for.
        QString difference = differenceFromTheDatabase(f);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        struct Step
        {
            const char* name;
            Side side;
            QList<int> rows;
            int command; // -1 up, -2 down, else dragged to just above this row
        };
        // The steps run one after another on the same list, so the rows in each are those the step
        // before has left. In the first, c, d and e go from rows 2 to 4 to rows 3 to 5, and f
        // comes up to row 2. Target 8 in the sixth is one past the last of the eight episodes,
        // which is the end of that side. In the last, the file in row 7 moves to row 8, where no
        // episode stands beside it.
        const Step steps[] = {
            {"three files one down", Side::Files, {2, 3, 4}, -2},
            {"two episodes one up", Side::Episodes, {5, 6}, -1},
            {"files apart join one up", Side::Files, {3, 9}, -1},
            {"the last file down: nothing moves", Side::Files, {11}, -2},
            {"files beyond the episodes dragged to the top", Side::Files, {9, 10, 11}, 0},
            {"episodes dragged to the end", Side::Episodes, {0, 1}, 8},
            {"a file beside the last episode one down", Side::Files, {7}, -2},
        };
        // Selects row by row, as the rows of a step may lie apart, and returns the ids of the
        // entries. Ids stay the same when entries move, so they can be compared after the step,
        // which row numbers could not.
        const auto select = [&](Side side, const QList<int>& rows) {
            QTableView* grid = panel->grid(side);
            grid->clearSelection();
            for (const int row : rows)
                grid->selectionModel()->select(grid->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
            return panel->selectedIds(side);
        };
        // A target row is sent by the signal with which the panel asks for a block to be moved;
        // one row up or down goes through the window's own actions, as from its menus.
        const auto move = [&](Side side, int command) {
            const bool files = side == Side::Files;
            if (command >= 0)
                emit panel->moveBlockRequested(side, panel->selectedIds(side), command);
            else if (command == -1)
                f.window->actions()[files ? ui::Command::MoveFilesUp : ui::Command::MoveEpisodesUp]
                    ->trigger();
            else
                f.window->actions()[files ? ui::Command::MoveFilesDown : ui::Command::MoveEpisodesDown]
                    ->trigger();
        };
        for (const Step& step : steps) {
            const QList<qint64> chosen = select(step.side, step.rows);
            // The selection of the other side is noted as well: a move on one side may change
            // texts on both but must not disturb what is selected there.
            const QList<qint64> other =
                panel->selectedIds(step.side == Side::Files ? Side::Episodes : Side::Files);
            move(step.side, step.command);
            QVERIFY(f.waitIdle());
            difference = differenceFromTheDatabase(f);
            QVERIFY2(difference.isEmpty(), qPrintable(QString::fromUtf8(step.name) + u": "_s + difference));
            QCOMPARE(panel->selectedIds(step.side), chosen);
            QCOMPARE(panel->selectedIds(step.side == Side::Files ? Side::Episodes : Side::Files), other);
        }

        // A name typed in place.
        QAbstractItemModel* episodes = panel->grid(Side::Episodes)->model();
        // Goes in through the model with EditRole, the way an editor in the grid hands over its
        // text.
        QVERIFY(episodes->setData(episodes->index(3, 0), u"My own name"_s, Qt::EditRole));
        QVERIFY(f.waitIdle());
        QCOMPARE(f.row(u"sgSelectedEpisodes"_s, 3), u"My own name"_s);
        difference = differenceFromTheDatabase(f);
        QVERIFY2(difference.isEmpty(), qPrintable(u"an edit in place: "_s + difference));

        // The worker sent a list the window never took: the rows the next move sends are not
        // for the list shown, and the whole list is asked for.
        f.worker->post<ui::jobs::ListOutcome>(QString(), ui::jobs::readList, {});
        QVERIFY(f.waitIdle());
        select(Side::Files, {0, 1});
        // This move has to get by without the rows the worker sends alone, as the comparison below
        // covers the list as a whole.
        f.window->actions()[ui::Command::MoveFilesDown]->trigger();
        QVERIFY(f.waitIdle());
        difference = differenceFromTheDatabase(f);
        QVERIFY2(difference.isEmpty(), qPrintable(u"a list the window never took: "_s + difference));

        // A move that fails says so, and the list stays as the database holds it.
        f.worker->post(QString(), [](ui::Core& core) {
            test::failWrites(core.session.database(), u"rename_files"_s, u"UPDATE"_s);
        });
        QVERIFY(f.waitIdle());
        const QList<qint64> chosen = select(Side::Files, {4, 5});
        f.window->actions()[ui::Command::MoveFilesUp]->trigger();
        QMessageBox* error = f.box(u"dlgJobError"_s);
        QVERIFY(error);
        // The message begins with what was attempted and ends with the database's own words, and
        // both parts are checked.
        QVERIFY2(error->text().contains(u"The entries could not be moved: "_s) &&
                     error->text().endsWith(u"disk I/O error (provoked)"_s),
                 qPrintable(error->text()));
        error->accept();
        QVERIFY(f.waitIdle());
        difference = differenceFromTheDatabase(f);
        QVERIFY2(difference.isEmpty(), qPrintable(u"a failing move: "_s + difference));
        // The same entries are still selected, so the user can try the move again as it was.
        QCOMPARE(panel->selectedIds(Side::Files), chosen);
    }

    void aQuestionDuringAnImportIsAnsweredByTheWindow_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("files");
        // Yes empties the lists and goes on with the batch of one file. Cancel brings in none of
        // it, so the count of files stays 0.
        QTest::newRow("Yes clears both lists and imports") << u"Yes"_s << 1;
        QTest::newRow("Cancel abandons the batch") << u"Cancel"_s << 0;
    }
    void aQuestionDuringAnImportIsAnsweredByTheWindow()
    {
        QFETCH(QString, answer);
        QFETCH(int, files);
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
        f.get<QLineEdit>(u"edSearchSeries"_s)->setText(u"TVMAZE:143"_s);
        f.get<QPushButton>(u"btnSearchSeries"_s)->click();
        QVERIFY(f.waitIdle());
        f.get<QPushButton>(u"btnGetEpisodes"_s)->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.rows(u"lbEpisodesFound"_s), 42);
        auto* episodes = f.get<QListView>(u"lbEpisodesFound"_s);
        // Two episodes without files are what leads to the question: with empty lists there would
        // be nothing to clear.
        episodes->selectionModel()->select(
            QItemSelection(episodes->model()->index(1, 0), episodes->model()->index(2, 0)),
            QItemSelectionModel::ClearAndSelect);
        f.get<QPushButton>(u"btnAddEpisodes"_s)->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.rows(u"sgSelectedEpisodes"_s), 2);

        // AutoDetect warns before a batch while episodes wait for files.
        f.worker->post(QString(), [](ui::Core& core) { core.session.prefs().AutoDetectShow = true; });
        const QString media = m_folder->path() + u"more"_s;
        makeFiles(media, {u"Silicon.Valley.S01E03.mkv"_s});
        f.window->addPaths({media});
        QMessageBox* question = f.box(u"dlgJobQuestion"_s);
        QVERIFY(question);
        // Tells this question from any other the job might ask before it is answered.
        QVERIFY(question->text().contains(u"CLEAR BOTH LISTS"_s));
        // The window keeps working while the job waits for the answer.
        QVERIFY(f.window->isBusy());
        QVERIFY(Fixture::press(question, answer));
        QVERIFY(f.waitIdle());
        // The text ends without the "s", so one pattern fits both results: "1 File" and "0 Files".
        QCOMPARE(f.text(u"LabelSelectedItems"_s).contains(QString::number(files) + u" File"_s), true);
    }

    void closingWhileAQuestionWaitsEndsTheJob()
    {
        Fixture f(m_folder->path());
        // A job that asks and is never answered: closing answers with the safest button.
        int answer = -1;
        f.worker->post<int>(
            QString(),
            [](ui::Core& core) {
                return core.feedback.ask(u"t"_s, u"q"_s, app::Feedback::Kind::Warning, {u"Go"_s, u"Stop"_s});
            },
            [&answer](int a) { answer = a; });
        // Once the box is visible the job is really waiting inside ask(); closing any earlier
        // would test something else.
        QVERIFY(f.box(u"dlgJobQuestion"_s));
        QVERIFY(f.window->isBusy());
        QElapsedTimer timer;
        timer.start();
        f.window->close();
        // Closing has to release the worker from its question. If it did not, the job would wait
        // for an answer nobody can give any more.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(answer, -1); // nothing is delivered to a closed window
    }

    void cancelStopsAnImportBetweenTwoFiles()
    {
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = true; });
        // The first file waits for the catalogue; the cancel comes while it does, breaks the
        // request off and stops the import before the second file.
        m_mock->setDelay(1000);
        const QString media = m_folder->path() + u"Silicon Valley"_s;
        makeFiles(media, {u"Silicon.Valley.S01E01.mkv"_s, u"Silicon.Valley.S01E02.mkv"_s,
                          u"Silicon.Valley.S01E03.mkv"_s});
        f.window->addPaths({media});
        // Polled with the QTRY macro and not with waitIdle(), as the job must still be running
        // when the button is clicked.
        QTRY_COMPARE(f.text(u"HeaderSelectedFiles"_s), u"Importing File 1 of 3"_s);
        auto* cancel = f.get<QPushButton>(u"btnCancelJob"_s);
        QVERIFY(cancel->isVisible());
        QVERIFY(!f.get<QPushButton>(u"btnAddFile"_s)->isEnabled());
        cancel->click();
        QVERIFY(f.waitIdle());
        QVERIFY(!cancel->isVisible());
        QCOMPARE(f.text(u"HeaderSelectedFiles"_s), u"Selected Files"_s);
        // The first file was already in the list when its lookup was broken off, so it stays,
        // without an episode. The second and third were not begun.
        QCOMPARE(f.text(u"LabelSelectedItems"_s), u"(0 Episodes, 1 File)"_s);
        QVERIFY(f.get<QPushButton>(u"btnAddFile"_s)->isEnabled());

        // The next job runs in full; the file of the stopped one stays as it was left.
        m_mock->setDelay(0);
        f.window->addPaths({media});
        QVERIFY(f.waitIdle());
        // The same folder again adds the two files that were missing and finds their episodes. The
        // first one is already listed and is not looked up again, hence 3 files but 2 episodes.
        QCOMPARE(f.text(u"LabelSelectedItems"_s), u"(2 Episodes, 3 Files)"_s);
    }

    // Measures the longest gap between two ticks of a timer in the window's thread. While that
    // thread handles its events the gaps stay near 50 ms; one catalogue request made in it would
    // stop the ticks for the 2 seconds the mock takes.
    void theWindowIsNeverBlockedByAJob()
    {
        Fixture f(m_folder->path());
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        m_mock->setDelay(2000);
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer timer;
        timer.setInterval(50);
        // restart() returns the time since the last tick and begins the next measurement in one
        // call.
        connect(&timer, &QTimer::timeout, this, [&] { longest = std::max(longest, sinceTick.restart()); });
        sinceTick.start();
        timer.start();

        f.get<QLineEdit>(u"edSearchSeries"_s)->setText(u"silicon valley"_s);
        f.get<QPushButton>(u"btnSearchSeries"_s)->click();
        QVERIFY(f.waitIdle(120000));
        QCOMPARE(f.rows(u"lbSeriesFound"_s), 3);
        // Choosing the show by the current index leaves the mouse out of the measurement.
        f.window->findChild<QListView*>(u"lbSeriesFound"_s)
            ->setCurrentIndex(f.window->findChild<QListView*>(u"lbSeriesFound"_s)->model()->index(1, 0));
        f.get<QPushButton>(u"btnGetEpisodes"_s)->click();
        QVERIFY(f.waitIdle(120000));
        QCOMPARE(f.rows(u"lbEpisodesFound"_s), 42);
        timer.stop();
        // 300 ms is six ticks: room for a slow machine, yet far below the 2000 ms of a single
        // blocking request.
        QVERIFY2(longest < 300, qPrintable(QString::number(longest)));
        // Makes sure the delayed catalogue was really asked, as a quick result from elsewhere
        // would prove nothing about blocking.
        QVERIFY(m_mock->requests().size() >= 3);
    }

    void episodesMenuShowsWhatFitsTheSelection_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("visible");
        // The rows of the table are put together from these two groups: the commands that need
        // episodes in the list, and those that need some of them selected as well.
        const QStringList selectCommands{u"menuEpisodesSelectThisSeasonNow"_s,
                                         u"menuEpisodesSelectAllNormal"_s, u"menuEpisodesSelectAll"_s};
        const QStringList withSelection{u"menuEpisodesAdd"_s, u"menuEpisodesSelectInverse"_s,
                                        u"menuEpisodesDeselectAll"_s};
        QTest::newRow("an empty list has nothing to do") << false << 0 << QStringList{u"menuEpisodesEmpty"_s};
        QTest::newRow("nothing selected offers the selection commands") << true << 0 << selectCommands;
        QTest::newRow("one episode adds the details")
            << true << 1 << selectCommands + withSelection + QStringList{u"menuEpisodesShowDetails"_s};
        QTest::newRow("three episodes") << true << 3 << selectCommands + withSelection;
    }
    void episodesMenuShowsWhatFitsTheSelection()
    {
        QFETCH(bool, listed);
        QFETCH(int, selected);
        QFETCH(QStringList, visible);
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
        if (listed)
            QVERIFY(loadShow(f));
        auto* episodes = f.get<QListView>(u"lbEpisodesFound"_s);
        // Rows 1 to `selected`, that is the first episodes after the header of season 1.
        if (selected > 0)
            selectRows(episodes, 1, selected);
        // With the list filled the menu opens over row 2, an episode, as one of the commands is
        // about the season under the mouse. An empty list has no row to open it over.
        QMenu* menu = contextMenu(episodes, listed ? 2 : -1, u"menuEpisodes"_s);
        QVERIFY(menu);
        QStringList shown;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                shown << a->objectName();
        // Both lists are sorted, so the test is about which items show and not about their order
        // in the menu.
        shown.sort();
        visible.sort();
        QCOMPARE(shown, visible);
        menu->close();
    }

    void episodesMenuSelectsAndAdds()
    {
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
        QVERIFY(loadShow(f));
        auto* episodes = f.get<QListView>(u"lbEpisodesFound"_s);
        // "Select this Season" over an episode of season 2.
        int header = 0;
        // Finds the header of season 2 by its text, and then counts the rows up to the next
        // header. Both loops rely on the show having that season and another one after it; the
        // sizes are not written down as numbers.
        while (f.row(u"lbEpisodesFound"_s, header) != u"__Season 2"_s)
            ++header;
        int seasonSize = 0;
        while (!f.row(u"lbEpisodesFound"_s, header + 1 + seasonSize).startsWith(u"__"_s))
            ++seasonSize;
        // One row below the header is the season's first episode, so this is the second: the
        // command must find the season from any of its episodes.
        QMenu* menu = contextMenu(episodes, header + 2, u"menuEpisodes"_s);
        QVERIFY(menu);
        menu->findChild<QAction*>(u"menuEpisodesSelectThisSeasonNow"_s)->trigger();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.text(u"LabelSelectedEpisodes"_s), ui::selectedEpisodesText(seasonSize));
        // The first row of season 2 is selected, and the row just above its header, the last
        // episode of season 1, is not.
        QVERIFY(episodes->selectionModel()->isRowSelected(header + 1, {}));
        QVERIFY(!episodes->selectionModel()->isRowSelected(header - 1, {}));
        // The actions are triggered through the menu object, which works whether or not it is on
        // the screen, so one opening serves for all four commands.
        menu->findChild<QAction*>(u"menuEpisodesSelectInverse"_s)->trigger();
        // The inverse is taken over the 38 episodes and not over the 42 rows, as the headers do
        // not take part.
        QCOMPARE(f.text(u"LabelSelectedEpisodes"_s), ui::selectedEpisodesText(38 - seasonSize));
        menu->findChild<QAction*>(u"menuEpisodesDeselectAll"_s)->trigger();
        QCOMPARE(f.text(u"LabelSelectedEpisodes"_s), u"0 Episodes Selected"_s);
        menu->findChild<QAction*>(u"menuEpisodesSelectAll"_s)->trigger();
        QCOMPARE(f.text(u"LabelSelectedEpisodes"_s), u"38 Episodes Selected"_s);
        QVERIFY(!episodes->selectionModel()->isRowSelected(0, {})); // headers never
        menu->close();

        // Two episodes merged into one row: the first stays, with the mark for two.
        selectRows(episodes, 1, 3);
        f.get<QPushButton>(u"btnAddEpisodes"_s)->click();
        QVERIFY(f.waitIdle());
        auto* grid = f.get<QTableView>(u"sgSelectedEpisodes"_s);
        selectRows(grid, 0, 0);
        QMenu* merge = contextMenu(grid, 0, u"menuMergeEpisodes"_s);
        QVERIFY(merge);
        // The same action object is looked at again after the menu's second opening below; its
        // text and state are brought up to date each time the menu opens.
        QAction* mergeItem = merge->findChild<QAction*>(u"menuMergeEpisodes_Merge"_s);
        QCOMPARE(mergeItem->text(), u"Merge Episodes - You need to select at least 2 episodes"_s);
        QVERIFY(!mergeItem->isEnabled());
        merge->close();
        selectRows(grid, 0, 1);
        merge = contextMenu(grid, 0, u"menuMergeEpisodes"_s);
        QCOMPARE(mergeItem->text(), u"Merge 2 Episodes"_s);
        QVERIFY(mergeItem->isEnabled());
        mergeItem->trigger();
        merge->close();
        QVERIFY(f.waitIdle());
        // Three episodes were added and the first two merged: two rows remain, one of them with
        // one linked episode. mergeMark() takes the number of linked ones, 1, for a row that
        // stands for two.
        QCOMPARE(f.text(u"LabelSelectedItems"_s), u"(2 Episodes + 1 linked, 0 Files)"_s);
        QVERIFY2(f.row(u"sgSelectedEpisodes"_s, 0).startsWith(renamelist::mergeMark(1)),
                 qPrintable(f.row(u"sgSelectedEpisodes"_s, 0)));
    }

    void filesMenuEnablesByTheSelection()
    {
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = true; });
        const QString media = m_folder->path() + u"Silicon Valley"_s;
        // One name gives show, season and episode, the other nothing to go by, so exactly one of
        // the two files gets paired.
        makeFiles(media, {u"Silicon.Valley.S01E02.720p.mkv"_s, u"unknown.mkv"_s});
        f.window->addPaths({media});
        QVERIFY(f.waitIdle());
        QCOMPARE(f.rows(u"sgSelectedFiles"_s), 2);
        auto* files = f.get<QTableView>(u"sgSelectedFiles"_s);
        // Returns the names of the items that can be used, and closes the menu so that the next
        // call can open it afresh. Entries without an object name, such as separators, are passed
        // over.
        auto enabled = [&](QMenu* menu) {
            QStringList names;
            for (QAction* a : menu->actions())
                if (a->isEnabled() && !a->objectName().isEmpty())
                    names << a->objectName();
            menu->close();
            return names;
        };
        // These two work on the whole list, so they are enabled with nothing selected.
        const QStringList all{u"menuFiles_AddAllCombosToHardlinks"_s, u"menuFiles_AddAllCombosToHistory"_s};
        files->clearSelection();
        QCOMPARE(enabled(contextMenu(files, 0, u"menuSelectedFiles"_s)), all);
        // The paired file: everything.
        const int paired = f.row(u"sgSelectedEpisodes"_s, 0).isEmpty() ? 1 : 0;
        selectRows(files, paired, paired);
        QCOMPARE(enabled(contextMenu(files, paired, u"menuSelectedFiles"_s)).size(), 7);
        // The unpaired one: no match to link.
        selectRows(files, 1 - paired, 1 - paired);
        QVERIFY(!enabled(contextMenu(files, 1 - paired, u"menuSelectedFiles"_s))
                     .contains(u"menuFiles_AddComboToHardlinks"_s));
        // Copy the detected title of the paired file.
        selectRows(files, paired, paired);
        QMenu* menu = contextMenu(files, paired, u"menuSelectedFiles"_s);
        menu->findChild<QAction*>(u"menuFiles_CopyDetectedTitle"_s)->trigger();
        menu->close();
        // What is copied is the title as AutoDetect read it from the name: in small letters, with
        // spaces for the dots and without the episode's number.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"silicon valley"_s);
        // Without AutoDetect the menu is not offered.
        f.get<QLabel>(u"lblAutoDetectEnabled"_s);
        // A click on the label switches AutoDetect off, the same as in the preferences. The
        // context menu then does not open and contextMenu() returns null.
        QTest::mouseClick(f.get<QLabel>(u"lblAutoDetectEnabled"_s), Qt::LeftButton);
        QVERIFY(!contextMenu(files, paired, u"menuSelectedFiles"_s));
    }

    void historyAndLanguageMenus()
    {
        {
            Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
            auto* popup = f.get<QMenu>(u"menuHistoryList"_s);
            QVERIFY(popup->findChild<QAction*>(u"tmpHistory_popup_empty"_s));
            // Every language of the database, English ticked, in both menus.
            for (const QString& name : {u"menuLanguages"_s, u"CommonMenu_SearchLanguage"_s}) {
                QMenu* languages = f.get<QMenu>(name);
                emit languages->aboutToShow(); // the entries are made as the menu opens
                QCOMPARE(languages->actions().size(), 186);
                QAction* english = languages->findChild<QAction*>(u"menuLanguage_en"_s);
                QVERIFY(english && english->isChecked());
            }
            QCOMPARE(f.get<QToolButton>(u"btnChangeLanguage"_s)->text(), u"English"_s);
            // Get Episodes puts the show into both history menus.
            QVERIFY(loadShow(f));
            // Polled, since the menu may be filled after the job that listed the episodes has
            // already ended.
            QTRY_VERIFY(!popup->findChild<QAction*>(u"tmpHistory_popup_empty"_s));
            QAction* entry = popup->findChild<QAction*>(u"tmpHistory_popup4000000000143"_s);
            QVERIFY(entry);
            QCOMPARE(entry->text(), u"Silicon Valley (2014) [TVMAZE]"_s);
            QVERIFY(f.get<QMenu>(u"CommonMenu_History"_s)
                        ->findChild<QAction*>(u"tmpHistory_main4000000000143"_s));

            // Search options: both menus show the same state and edit the same preferences.
            QAction* tvmaze = f.get<QAction>(u"menuHistory_OptionTVMAZE"_s);
            QVERIFY(tvmaze->isChecked());
            // Switching the option in one menu must show in the other, as both edit one and the
            // same preference.
            tvmaze->trigger();
            QVERIFY(!f.get<QAction>(u"menuMain_OptionTVMaze"_s)->isChecked());
            // -1 has all its bits set, so -1 & 16 is 16 and the check below would fail if the job
            // had not delivered the preference.
            int providers = -1;
            f.worker->post<int>(
                QString(), [](ui::Core& core) { return core.session.prefs().DataProviders; },
                [&providers](int p) { providers = p; });
            QVERIFY(f.waitIdle());
            QCOMPARE(providers & 16, 0);
            f.get<QAction>(u"menuMain_OptionTVMaze"_s)->trigger();
            QVERIFY(tvmaze->isChecked());

            // Another language: both menus tick it and the button names it.
            f.get<QMenu>(u"CommonMenu_SearchLanguage"_s)
                ->findChild<QAction*>(u"menuLanguage_de"_s)
                ->trigger();
            // The button changes at once, before the worker has dealt with the new language; hence
            // no wait in front of this line.
            QCOMPARE(f.get<QToolButton>(u"btnChangeLanguage"_s)->text(), u"German"_s);
            QVERIFY(f.get<QMenu>(u"menuLanguages"_s)->findChild<QAction*>(u"menuLanguage_de"_s)->isChecked());
            QVERIFY(f.waitIdle());
        }
        // The next start lists the show in its history; picking it lists its episodes.
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
        QAction* entry =
            f.get<QMenu>(u"CommonMenu_History"_s)->findChild<QAction*>(u"tmpHistory_main4000000000143"_s);
        QVERIFY(entry);
        entry->trigger();
        // The title is put into the search field as the entry is chosen, while its episodes are
        // still on their way.
        QCOMPARE(f.get<QLineEdit>(u"edSearchSeries"_s)->text(), u"Silicon Valley"_s);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.text(u"LabelSeriesTitle"_s), u"Silicon Valley"_s);
        QCOMPARE(f.rows(u"lbEpisodesFound"_s), 42);
    }

    void togglesAndFindCounts()
    {
        // A known starting point for the three labels: detection on, sorting and codecs off. The
        // clicks below switch each of the last two on once.
        Fixture f(m_folder->path(), [](db::Prefs& prefs) {
            prefs.AutoDetectShow = true;
            prefs.AutoSortAddedFiles = false;
            prefs.EnableFFprobe = false;
        });
        // Whether a label is switched off can be told from its style sheet alone, where the grey
        // appears as a colour name.
        auto colourOf = [&](const QString& name) { return f.get<QLabel>(name)->styleSheet(); };
        // Grey, darkened until it reads on the window.
        const QString gray =
            u"color: "_s +
            ui::theme::readableOn(QColor(Qt::gray), f.window->palette().color(QPalette::Window)).name();
        QVERIFY(!colourOf(u"lblAutoDetectEnabled"_s).contains(gray));
        QVERIFY(colourOf(u"lblAutoSortEnabled"_s).contains(gray));
        // AutoSort on switches AutoDetect off, and the session's preferences follow.
        QTest::mouseClick(f.get<QLabel>(u"lblAutoSortEnabled"_s), Qt::LeftButton);
        QVERIFY(!colourOf(u"lblAutoSortEnabled"_s).contains(gray));
        QVERIFY(colourOf(u"lblAutoDetectEnabled"_s).contains(gray));
        // Both start with the opposite of what is expected, so the checks fail if the job did not
        // run.
        bool detect = true;
        bool sort = false;
        // The lambda writes to locals of this function from the worker's thread. They are read
        // after waitIdle(), when the job is done.
        f.worker->post(QString(), [&](ui::Core& core) {
            detect = core.session.prefs().AutoDetectShow;
            sort = core.session.prefs().AutoSortAddedFiles;
        });
        QVERIFY(f.waitIdle());
        QVERIFY(!detect);
        QVERIFY(sort);

        // Codec detection on scans the listed files with ffprobe.
        const QString media = m_folder->path() + u"media"_s;
        // ffmpeg does not create folders, so this one has to exist before it writes into it.
        QDir().mkpath(media);
        // Makes a real video of 64 by 48 pixels and 0.2 seconds, because ffprobe is going to read
        // it. The machine that runs the test needs ffmpeg for this.
        QVERIFY(QProcess::execute(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                                u"testsrc=size=64x48:duration=0.2"_s, u"-c:v"_s, u"mpeg4"_s,
                                                media + u"/b.mkv"_s}) == 0);
        // This file has the name of a video but five bytes of text in it, so the scan also meets a
        // file it can get no codec from.
        makeFiles(media, {u"a.mkv"_s});
        f.window->addPaths({media});
        QVERIFY(f.waitIdle());
        QTest::mouseClick(f.get<QLabel>(u"lblCodecDetect"_s), Qt::LeftButton);
        QVERIFY(f.waitIdle());
        // The caption must be back to its resting text once the scan is over.
        QCOMPARE(f.text(u"lblCodecDetect"_s), u"CodecDetect"_s);
        QString codec;
        f.worker->post(QString(), [&](ui::Core& core) {
            for (const renamelist::FileEntry& file : core.list.files())
                if (file.cleanFileName == u"b"_s) {
                    // The codec is read from the table itself, by the file's id, so the test sees
                    // what the scan stored and not what a label shows.
                    db::Statement read = core.session.database().prepare(
                        u"SELECT videocodec FROM rename_files WHERE fileid = :id"_s);
                    read.bind(":id", file.fileId);
                    if (read.next())
                        codec = read.text(0);
                }
        });
        QVERIFY(f.waitIdle());
        QCOMPARE(codec, u"MPEG4"_s);

        // Find texts under the grids count their rows.
        f.get<QLineEdit>(u"edFindFile"_s)->setText(u"A"_s);
        QCOMPARE(f.text(u"lblFoundMatches"_s), u"Matches: 1 file"_s);
        f.get<QLineEdit>(u"edFindEpisode"_s)->setText(u"zzz"_s);
        // With a text in both fields both counts are named, a zero as well. When neither field
        // finds anything, the short message takes their place.
        QCOMPARE(f.text(u"lblFoundMatches"_s), u"Matches: 0 episodes, 1 file"_s);
        f.get<QLineEdit>(u"edFindFile"_s)->setText(u"zzz"_s);
        QCOMPARE(f.text(u"lblFoundMatches"_s), u"No matches found"_s);
        f.get<QPushButton>(u"btnClearFindFile"_s)->click();
        f.get<QPushButton>(u"btnClearFindEpisode"_s)->click();
        QCOMPARE(f.text(u"lblFoundMatches"_s), QString());
    }

    // The Order row offers the show's other orders, looked up when the choice opens; the
    // choice lists the episodes in that order and is the show's from then on, after a restart
    // too, while other shows keep theirs.
    void theOrderRowOffersAndRemembersTheShowsOtherOrders()
    {
        // The routes for TMDB and for the episode orders are added to the one from init(), so both
        // shows of this test can be listed.
        m_mock->routeSiliconValleyTmdb();
        m_mock->routeEpisodeOrders();
        // Searches the show by its id and gets its episodes. False means that a job did not end in
        // time or that the list stayed short; more than 30 rows stands for a full one.
        const auto listTmdbShow = [](const Fixture& f) {
            f.get<QLineEdit>(u"edSearchSeries"_s)->setText(u"TMDB:60573"_s);
            f.get<QPushButton>(u"btnSearchSeries"_s)->click();
            if (!f.waitIdle())
                return false;
            f.get<QPushButton>(u"btnGetEpisodes"_s)->click();
            return f.waitIdle() && f.rows(u"lbEpisodesFound"_s) > 30;
        };
        {
            Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
            QVERIFY(listTmdbShow(f));
            QCOMPARE(f.row(u"lbEpisodesFound"_s, 0), u"__Specials"_s);
            auto* button = f.get<QToolButton>(u"btnEpisodeOrders"_s);
            auto* menu = f.get<QMenu>(u"menuEpisodeOrders"_s);
            const auto* panel = f.window->findChild<ui::EpisodesPanel*>();
            QCOMPARE(panel->orderCaption(), u"Others"_s);
            // Listing the episodes alone must not ask for the orders; that request is left until
            // the choice is opened.
            QVERIFY(m_mock->requestsTo(u"/tmdb/3/tv/60573/episode_groups"_s).isEmpty());

            // Opening the choice looks the orders up, once.
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            QVERIFY(f.waitIdle());
            QStringList offered;
            for (QAction* item : menu->actions())
                offered << item->text();
            QCOMPARE(offered, (QStringList{u"DVD Order"_s, u"Story arc: Pied Piper"_s}));
            QCOMPARE(m_mock->requestsTo(u"/tmdb/3/tv/60573/episode_groups"_s).size(), 1);
            menu->hide();
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            QVERIFY(f.waitIdle());
            // Still one request after the second opening: the orders found the first time are used
            // again.
            QCOMPARE(m_mock->requestsTo(u"/tmdb/3/tv/60573/episode_groups"_s).size(), 1);

            // The numbers in the names begin at 0, so this is the second entry, the story arc.
            f.get<QAction>(u"menuEpisodeOrder1"_s)->trigger();
            menu->hide();
            QVERIFY(f.waitIdle());
            QCOMPARE(f.row(u"lbEpisodesFound"_s, 0), u"__Season 1 - The Garage"_s);
            QCOMPARE(panel->orderCaption(), u"Story arc: Pied Piper"_s);
            // A third order is shown now, so neither of the two radio buttons may claim to be the
            // one in force.
            QVERIFY(!f.get<QRadioButton>(u"rbAirDateSort"_s)->isChecked());
            QVERIFY(!f.get<QRadioButton>(u"rbDVDSortOrder"_s)->isChecked());
            QVERIFY(f.get<QAction>(u"menuEpisodeOrder1"_s)->isChecked());
            // Seen by eye: the list in the story arc, with the choice open over it.
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            // The menu is a window of its own and is missing from the grab of the main window. It
            // is painted in at its place, with its position on the screen turned into the window's
            // coordinates.
            QPixmap shot = f.window->grab();
            {
                // The block ends the painter before the picture is saved, as a pixmap should not
                // be read while it is being painted on.
                QPainter painter(&shot);
                painter.drawPixmap(f.window->mapFromGlobal(menu->pos()), menu->grab());
            }
            QVERIFY(shot.save(screenshotPath(u"mainwindow-orders"_s)));
            menu->hide();

            // Aired takes the choice back; the other show stays aired whatever this one chose.
            f.get<QRadioButton>(u"rbAirDateSort"_s)->click();
            QVERIFY(f.waitIdle());
            QCOMPARE(f.row(u"lbEpisodesFound"_s, 0), u"__Specials"_s);
            QCOMPARE(panel->orderCaption(), u"Others"_s);
            // Chosen once more after Aired, so that there is an order to remember over the restart
            // below.
            f.get<QAction>(u"menuEpisodeOrder1"_s)->trigger();
            QVERIFY(f.waitIdle());
        }
        // After a restart: the show's choice is read back, and another show keeps its own.
        m_mock->clear();
        {
            Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
            QVERIFY(listTmdbShow(f));
            QCOMPARE(f.row(u"lbEpisodesFound"_s, 0), u"__Season 1 - The Garage"_s);
            QCOMPARE(f.window->findChild<ui::EpisodesPanel*>()->orderCaption(), u"Story arc: Pied Piper"_s);
            // The list comes up in the story arc without any request for that order, so it is
            // built from what the data folder holds.
            QVERIFY(m_mock->requestsTo(u"/tmdb/3/tv/episode_group"_s).isEmpty());
        }
        {
            Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
            QVERIFY(loadShow(f));
            // The other show has its usual first header and caption: the order is kept for each
            // show and not for the program as a whole.
            QCOMPARE(f.row(u"lbEpisodesFound"_s, 0), u"__Season 1"_s);
            QCOMPARE(f.window->findChild<ui::EpisodesPanel*>()->orderCaption(), u"Others"_s);
        }
    }

    void copyingTheIdNotifiesInTheOwnWindowWithoutADesktopService()
    {
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
        QVERIFY(loadShow(f));
        QSignalSpy shown(&f.window->notifier(), &ui::notify::Notifier::shownInWindow);
        // Stands for a click on the link in the label, without having to find where in the text
        // the link lies.
        emit f.get<QLabel>(u"lblCopyProviderIDToClipboard"_s)->linkActivated(u"id"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"TVMAZE:143"_s);
        // The window may have shown during the emit already or may still come. wait() counts new
        // signals only, so the number is looked at first.
        QVERIFY(shown.count() == 1 || shown.wait(10000));
        ui::notify::NotifyWindow* note = f.window->notifier().window();
        QVERIFY(note);
        QCOMPARE(note->findChild<QLabel*>(u"lblTitle"_s)->text(),
                 u"Copied the ID of \"Silicon Valley\" to your clipboard"_s);
        QCOMPARE(note->findChild<QLabel*>(u"lblMessage"_s)->text(), u"(TVMAZE:143)"_s);
        note->close();
    }

    void theDarkAppearanceColoursTheWindow()
    {
        // A desktop whose palette is dark (no portal on the test's bus): the window follows it.
        const QPalette light = QApplication::palette();
        // Set before the window is made, as the appearance takes light or dark from the palette
        // when no portal answers.
        QApplication::setPalette(ui::theme::Appearance::darkPalette(QColor(0x3D, 0xAE, 0xE9)));
        {
            Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
            QVERIFY(f.window->appearance().isDark());
            QVERIFY2(f.get<QLabel>(u"HeaderTVShows"_s)->styleSheet().contains(u"#393939"_s),
                     qPrintable(f.get<QLabel>(u"HeaderTVShows"_s)->styleSheet()));
            // The dark buttons: their gradient starts at 62 63 62 under the border.
            const QImage button = f.get<QPushButton>(u"btnRename"_s)->grab().toImage();
            // Row 0 of the picture is the border, so the gradient begins in row 1. The middle
            // column keeps clear of the corners.
            QCOMPARE(button.pixelColor(button.width() / 2, 1), QColor(0x62, 0x63, 0x62));
            QVERIFY(loadShow(f));
            auto* episodes = f.get<QListView>(u"lbEpisodesFound"_s);
            selectRows(episodes, 1, 3);
            f.get<QPushButton>(u"btnAddEpisodes"_s)->click();
            QVERIFY(f.waitIdle());
            makeFiles(m_folder->path() + u"media"_s, {u"Silicon.Valley.S01E01.mkv"_s, u"b.mkv"_s});
            f.window->addPaths({m_folder->path() + u"media"_s});
            QVERIFY(f.waitIdle());
            // The find texts and the selection put matching and selected rows into the picture, so
            // their dark colours can be looked at too.
            f.get<QLineEdit>(u"edFind"_s)->setText(u"valley"_s);
            f.get<QLineEdit>(u"edFindFile"_s)->setText(u"valley"_s);
            selectRows(episodes, 5, 6);
            QCoreApplication::sendPostedEvents(nullptr,
                                               QEvent::LayoutRequest); // labels take their new widths
            QVERIFY(f.window->grab().save(screenshotPath(u"mainwindow-dark"_s)));
        }
        // The palette belongs to the whole application, so it is put back before the next window
        // is made and the tests that follow run in light.
        QApplication::setPalette(light);
        // Light again: the light header.
        Fixture f(m_folder->path());
        QVERIFY(!f.window->appearance().isDark());
        // The light header's 97 97 97, darkened until its light font reads on it.
        QVERIFY(f.get<QLabel>(u"HeaderTVShows"_s)->styleSheet().contains(u"#6b6b6b"_s));
    }

    void stoppingARenameKeepsWhatWasDone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the Cancel button") << u"cancel"_s;
        QTest::newRow("the Esc key") << u"escape"_s;
        QTest::newRow("closing the window") << u"close"_s;
    }
    // Holds the worker at the first of 38 files, gives the stop in one of three ways and lets the
    // worker go on. In each case exactly one file must have been renamed, and a new window must be
    // able to undo it. Holding the worker makes the moment of the stop certain; otherwise all
    // files could be done before the click.
    void stoppingARenameKeepsWhatWasDone()
    {
        QFETCH(QString, how);
        const QString media = m_folder->path() + u"media"_s;
        QStringList names;
        // As many files as the show has episodes, so every row is a full pair. Starting at 100
        // gives all numbers three digits, so their order by name is their order by number.
        for (int i = 0; i < 38; ++i)
            names << u"file"_s + QString::number(100 + i) + u".mkv"_s;
        const QStringList files = makeFiles(media, names);
        // Counts the files that are no longer at their old path, straight from the disk.
        auto renamed = [&] {
            int count = 0;
            for (const QString& file : files)
                count += QFile::exists(file) ? 0 : 1;
            return count;
        };
        {
            Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
            QVERIFY(loadShow(f));
            f.get<QAction>(u"CommonMenu_SelectAllFoundEpisodes"_s)->trigger();
            f.get<QPushButton>(u"btnAddEpisodes"_s)->click();
            QVERIFY(f.waitIdle());
            f.window->addPaths({media});
            QVERIFY(f.waitIdle());
            QCOMPARE(f.get<QPushButton>(u"btnRename"_s)->text(), u"Rename Files"_s);

            // The worker is held at its first file until the stop was given.
            std::atomic<bool> held = false;
            QSemaphore reached;
            QSemaphore go;
            // The direct connection makes the lambda run on the worker's thread, inside the emit,
            // so that acquire() holds the worker. With a queued connection it would run here and
            // freeze the window instead.
            connect(
                &f.worker->feedback(), &ui::JobFeedback::progressChanged, this,
                [&](const QString& caption) {
                    if (caption.startsWith(u"Renaming file "_s) && !held.exchange(true)) {
                        reached.release();
                        go.acquire();
                    }
                },
                Qt::DirectConnection);
            f.get<QPushButton>(u"btnRename"_s)->click();
            QVERIFY(Fixture::press(f.box(u"dlgJobQuestion"_s), u"OK"_s));
            // Waits by polling and not with acquire(), so that the window goes on handling its
            // events and can show the caption checked next.
            QTRY_VERIFY_WITH_TIMEOUT(reached.available() > 0, 30000);
            QTRY_COMPARE(f.text(u"HeaderSelectedFiles"_s), u"Renaming file 1 of 38"_s);
            QVERIFY(f.get<QPushButton>(u"btnCancelJob"_s)->isVisible());
            QVERIFY(!f.get<QPushButton>(u"btnRename"_s)->isEnabled());
            if (how == u"close"_s) {
                // Closing cancels the job without waiting for it; the worker goes on after a
                // moment, stops after the file in hand and closes the session.
                std::thread release([&go] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    go.release();
                });
                // Made before close(), so that a stop during the call is not missed; the check
                // below then accepts either a worker that has already stopped or the signal still
                // to come.
                QSignalSpy stopped(f.worker.get(), &ui::Worker::stopped);
                QElapsedTimer timer;
                timer.start();
                f.window->close();
                QVERIFY2(timer.elapsed() < 1000, "closing waited for the job");
                QVERIFY(!f.window->isVisible());
                QVERIFY(f.worker->isStopped() || stopped.wait(2000));
                QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
                // The thread uses `go` by reference and has to be finished before the semaphore
                // goes away at the end of the block. Destroying a std::thread that was not joined
                // would also end the program.
                release.join();
            } else {
                if (how == u"cancel"_s) {
                    f.get<QPushButton>(u"btnCancelJob"_s)->click();
                } else {
                    f.window->activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
                    // Esc is sent to the window, not to the button, and needs the window active,
                    // as with any shortcut.
                    QTest::keyClick(f.window.get(), Qt::Key_Escape);
                }
                // Released after the stop was given, so the worker finds it as soon as it has
                // finished the file in hand.
                go.release();
                // The summary of the files that were done.
                QVERIFY(Fixture::press(f.box(u"dlgJobQuestion"_s), u"OK"_s));
                QVERIFY(f.waitIdle());
                QVERIFY(!f.get<QPushButton>(u"btnCancelJob"_s)->isVisible());
            }
            // The file in hand was finished; the others were never touched.
            QCOMPARE(renamed(), 1);
        }
        // What was renamed is in the journal: Undo brings it back, in this run or the next.
        Fixture f(m_folder->path(), [](db::Prefs& prefs) { prefs.AutoDetectShow = false; });
        f.get<QAction>(u"CommonMenu_UndoLastRename"_s)->trigger();
        QVERIFY(Fixture::press(f.box(u"dlgUndoConfirm"_s), u"&OK"_s) ||
                Fixture::press(f.box(u"dlgUndoConfirm"_s), u"OK"_s));
        QVERIFY(f.box(u"dlgUndoResult"_s));
        // Zero files missing from their old paths: the one that had been renamed is back.
        QCOMPARE(renamed(), 0);
    }

private:
    // Both are made anew by init() and dropped by cleanup(), so no test sees the data or the
    // requests of another.
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<test::MockCatalogue> m_mock;
};

// Creates the QApplication and runs the private slots in the order they are declared, with init()
// and cleanup() around each of them and around each row of a data table.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"

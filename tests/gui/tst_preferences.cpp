// The preferences window on the offscreen platform, opened from the main window and driven
// through its widgets (found by their object names) against a real data folder.
#include "GuiFeedback.h"
#include "TestSupport.h"
#include "WindowFixture.h"
#include "app/Session.h"
#include "db/History.h"
#include "db/Prefs.h"
#include "jobs/Worker.h"
#include "mainwindow/MainWindow.h"
#include "media/FFprobe.h"
#include "naming/FormatCheck.h"
#include "preferences/PreferenceGrids.h"
#include "preferences/PreferencesWindow.h"
#include "widgets/ShortenPath.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

// Checks the preferences window from three sides: what its widgets show, how the main window
// reacts, and what ends up in the database. A test builds a Fixture over a data folder, calls
// open() to wait for loading, changes widgets, then uses closeWith() or settle() so that the
// worker's jobs are done before stored() or an SQL query reads the result. Building a second
// Fixture over the same folder plays the part of a restart. The SQL below seeds two shows with one
// episode each, and a history in which id 7 occurs under two providers, so a removal by id alone
// would be noticed.
const QString cachedShows = uR"sql(
INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, tvdbid)
VALUES (7, 'TVMAZE', 'en', 'Show', 'Show (2001)', '2001', -1),
 (8, 'TMDB', 'en', 'Other', 'Other (2010)', '2010', -1);
INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider, airseason, airepisode,
 airepisode_cont, dvdseason, dvdepisode, title, firstaired)
VALUES (1, 1, 7, 'en', 'TVMAZE', 1, 1, 1, 1, 1, 'Pilot', '2001-03-04'),
 (2, 2, 8, 'en', 'TMDB', 1, 1, 1, 1, 1, 'Start', '2010-01-01');
INSERT INTO history (provider, providerid, nameyear)
VALUES ('TVMAZE', 7, 'Show (2001) [TVMAZE]'), ('TMDB', 7, 'Show (2001) [TMDB]'), ('TMDB', 8, 'Other (2010) [TMDB]');
)sql"_s;

// Keys kept in memory: the test machine has no desktop secret store.
class MemoryKeyStore : public ui::ApiKeyStore
{
public:
    // The map is borrowed, not owned: it belongs to the fixture, so a test can look up what the
    // window stored without going through the window.
    explicit MemoryKeyStore(QHash<int, QString>* keys) : m_keys(keys) {}
    // Returns the name of the variable, not its value, and an empty string when the variable is
    // unset or empty. The window can therefore say where a key comes from without handling the key
    // here.
    QString environmentVariable(providers::ApiKey catalogue) const override
    {
        const char* name =
            catalogue == providers::ApiKey::TheTVDB ? "KELVO_TVDB_API_KEY" : "KELVO_TMDB_API_KEY";
        return qEnvironmentVariableIsEmpty(name) ? QString() : QString::fromLatin1(name);
    }
    void isStored(providers::ApiKey catalogue, QObject*,
                  std::function<void(bool, const QString&)> done) override
    {
        // The callback runs before isStored() returns, as it does in store() and remove(). That is
        // why the key test can check the labels and the map straight after a click, without
        // waiting.
        done(m_keys->contains(int(catalogue)), {});
    }
    void store(providers::ApiKey catalogue, const QString& key, QObject*, Done done) override
    {
        // A second key for the same catalogue replaces the first, because the map holds one entry
        // per catalogue number.
        m_keys->insert(int(catalogue), key);
        done({});
    }
    void remove(providers::ApiKey catalogue, QObject*, Done done) override
    {
        // Removing a key that was not there changes nothing in the map, and the callback still
        // runs.
        m_keys->remove(int(catalogue));
        done({});
    }

private:
    QHash<int, QString>* m_keys;
};

// The main window over a data folder, and its preferences window with keys kept in memory.
struct Fixture : test::WindowFixture
{
    // The optional SQL seeds the data folder. Leave it out when a second fixture opens a folder
    // that was seeded before, since the rows are still there.
    explicit Fixture(const QString& folder, const QString& sql = {})
        : WindowFixture(folder, Options{{}, sql, false, false, false})
    {
        // Runs in the constructor body, when the member map already exists, so its address can be
        // handed out. It has to come before open(), so that the window works with these keys and
        // not with a desktop store.
        preferences()->setKeyStore(std::make_unique<MemoryKeyStore>(&keys));
    }

    // The preferences window is a child of the main window and exists before it is first shown. It
    // is the same object after closing and reopening, so widget pointers taken earlier in a test
    // stay usable.
    ui::PreferencesWindow* preferences() const { return window->findChild<ui::PreferencesWindow*>(); }
    // A control of the preferences window.
    template <class T> T* get(const QString& name) const
    {
        // Looks the control up by type and object name together, so a control that exists under
        // another class also counts as missing. Callers use the result unchecked; the warning
        // tells which name failed before the null pointer is used.
        T* widget = preferences()->findChild<T*>(name);
        if (!widget)
            qWarning("no %s", qPrintable(name));
        return widget;
    }
    // Goes through the button a user would press, then keeps the event loop running until the
    // window reports its settings as loaded. Returns false after 20 seconds. Changing controls
    // before that point could mix with the values being loaded.
    bool open() const
    {
        window->findChild<QPushButton*>(u"btnSettings"_s)->click();
        return QTest::qWaitFor([this] { return preferences()->isLoaded(); }, 20000);
    }
    // Waits for the jobs the window posted so far.
    bool settle() const
    {
        // Polls the worker while events are processed, so results sent back to the window can
        // arrive in the meantime. Returns false if the worker is still busy after 20 seconds.
        return QTest::qWaitFor([this] { return !worker->busy(); }, 20000);
    }
    // Presses the button and returns once the window has reported that it closed and the worker is
    // idle. Only then can a test read the database and expect the new values.
    bool closeWith(const QString& button) const
    {
        QSignalSpy closed(preferences(), &ui::PreferencesWindow::closed);
        get<QPushButton>(button)->click();
        // wait() counts only a signal that arrives while it runs, so closed has to come after the
        // click has returned. The settle() afterwards covers jobs that are still running when the
        // signal comes, such as a codec scan.
        return closed.wait(20000) && settle();
    }

    QHash<int, QString> keys;
};

// One value of the stored preferences row, or of the program's own settings.
QString stored(const QString& databasePath, const QString& name)
{
    // Opens the database file again for each call and reads the row from there, so the answer does
    // not depend on what the window holds in memory.
    auto database = test::openDatabase(databasePath);
    db::Prefs prefs;
    if (!db::loadPreferences(*database, prefs).ok())
        return u"<unreadable>"_s;
    // The name is looked up among the preference columns first, then among the program's own
    // settings. The value comes back as text, so a ticked box reads "1" and an unticked one "0".
    // The two texts in angle brackets match no expected value, which makes a failed comparison
    // explain itself.
    const db::PrefColumn* column = db::findPrefColumn(name);
    if (!column)
        column = db::findOwnSetting(name);
    return column ? db::prefToText(prefs, *column) : u"<unknown>"_s;
}

// Edits a cell through its real editor, so the grid's own conversions run as they do for a user. A
// failed QVERIFY in here leaves only this helper: the test is marked as failed, but the caller
// goes on with its next line.
void typeInto(QTableWidget* grid, int row, int column, const QString& text)
{
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    // The open editor is a child of the grid's viewport, and the cell has to be in edit mode for
    // it to be found. Selecting its text first makes the typed keys replace the old content
    // instead of adding to it.
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the text after the key was handled.
    QVERIFY(QTest::qWaitFor([editor = QPointer(editor)] { return !editor || !editor->isVisible(); }, 5000));
}

} // namespace

// Each test function, and each row of a data-driven one, starts with a new data folder from
// init(), so settings stored by one test cannot reach the next. Within one test, fixtures built
// over the same folder share the database.
class PreferencesTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_folder = std::make_unique<test::TempDataFolder>(); }
    // Runs after the test function has returned, when its local fixtures are already destroyed, so
    // no window is using the folder any more.
    void cleanup() { m_folder.reset(); }

    // Covers the fixed parts of the window: title, size, tabs, object names, accessible names and
    // the default examples, then closing by Escape and reopening from the menu. The other tests
    // find controls by object name, so a renamed control shows up here as well.
    void opensFromTheMainWindowWithEveryControlNamed()
    {
        Fixture f(m_folder->path());
        QVERIFY(f.open());
        ui::PreferencesWindow* window = f.preferences();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), u"Kelvo - Preferences"_s);
        QCOMPARE(window->size(), ui::PreferencesWindow::minimumWindowSize);
        auto* tabs = f.get<QTabWidget>(u"pcPreferences"_s);
        // The doubled ampersand is how Qt writes a literal "&" in a tab text; a single one would
        // mark a shortcut letter.
        QCOMPARE(tabs->tabText(0), u"  Generic && AutoDetect Settings  "_s);
        QCOMPARE(tabs->tabText(1), u"Show and Episode Info"_s);
        QCOMPARE(tabs->tabText(2), u"Renaming Rules"_s);
        QCOMPARE(tabs->currentWidget()->objectName(), u"tsGenericSettings"_s);
        for (const QString& name :
             {u"BoxMessages"_s, u"BoxFileHandling"_s, u"BoxEventLogging"_s, u"BoxMiscellaneous"_s,
              u"BoxAutoDetect"_s, u"BoxLanguages"_s, u"BoxSearchingTVShow"_s, u"BoxRetrievingData"_s,
              u"BoxInformationDisplay"_s, u"BoxDataProviders"_s, u"BoxTVShowHistory"_s,
              u"BoxFilenameFormat"_s, u"BoxRenamingOptions"_s, u"BoxMetadataoptions"_s, u"BoxSpecialChars"_s,
              u"menuFileFormatExamples"_s, u"menuDirFormatExamples"_s})
            QVERIFY2(window->findChild<QObject*>(name), qPrintable(name));
        // Every control can be told apart by a screen reader.
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // These five base classes cover what a user can operate. Labels and group boxes are
            // passed over, because they take no input.
            if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
                qobject_cast<QAbstractItemView*>(control)) {
                if (control->parentWidget() && qobject_cast<QAbstractSpinBox*>(control->parentWidget()))
                    continue; // the spin box's own line edit
                // A drop-down list opens in a window of its own, and names starting with "qt_"
                // belong to Qt's internal widgets. Neither can be named by the form, so they would
                // fail the check without reason.
                if (control->window() != window || control->objectName().startsWith(u"qt_"_s) ||
                    qobject_cast<QAbstractItemView*>(control->parentWidget()))
                    continue; // parts of composite widgets and their pop-ups
                QVERIFY2(!control->accessibleName().isEmpty(),
                         qPrintable(control->objectName() + u' ' +
                                    QString::fromLatin1(control->metaObject()->className()) + u' ' +
                                    control->parentWidget()->objectName()));
                QVERIFY2(!control->objectName().isEmpty(), qPrintable(control->accessibleName()));
            }
        }
        // The position in this list is what gets stored: choosing index 5 reads back as "5" in the
        // restart test. Inserting or reordering entries would change the meaning of values already
        // saved.
        QCOMPARE(f.get<QComboBox>(u"cbAfterFileMove"_s)->count(), 7);
        QCOMPARE(f.get<QComboBox>(u"cbAfterFileMove"_s)->itemText(5),
                 u"HARD LINK at the new location, original remains"_s);
        QCOMPARE(f.get<QComboBox>(u"cbAfterFileMove"_s)->itemText(6),
                 u"CLONE at the new location where the file system can (copy-on-write), else COPY"_s);
        QCOMPARE(f.get<QCheckBox>(u"cbAutoDetectExtended"_s)->text(),
                 u"Read more name forms (multi-episode files, air dates, folders)"_s);
        // The examples of the default format.
        QCOMPARE(f.get<QLabel>(u"lblFormatExample"_s)->text(),
                 u"Stargate SG-1 (1997) - 02x07 - Message in a bottle.mp4"_s);
        // The bracketed part of the format is written for the second episode of a file, which
        // turns 02x07 into 02x07x08. With a single episode it is left out.
        QCOMPARE(f.get<QLabel>(u"lblFormatExampleMulti"_s)->text(),
                 u"Stargate SG-1 (1997) - 02x07x08 - Message in a bottle.mp4"_s);
        QCOMPARE(f.get<QLabel>(u"lblPathExample"_s)->text(), u"[Base]/Stargate SG-1 (1997)/Season 02/"_s);
        // The format help is the main window's; it is not kept above every window, and it goes
        // with the preferences.
        QTest::mouseClick(f.get<QPushButton>(u"btnShowFormatHelp"_s), Qt::LeftButton);
        auto* help = f.window->findChild<QWidget*>(u"fmFormatHelp"_s);
        QTRY_VERIFY(help->isVisible());
        QVERIFY(!(help->windowFlags() & Qt::WindowStaysOnTopHint));

        // Escape closes like Close; the menu item opens the window again, on the tab asked for.
        QSignalSpy closed(window, &ui::PreferencesWindow::closed);
        // The value is a tab index: 2 is "Renaming Rules", the tab expected after reopening. The
        // window opened on the first tab before, so the last check cannot pass by chance.
        f.get<QComboBox>(u"cbOpenSettingsWith"_s)->setCurrentIndex(2);
        QTest::keyClick(window, Qt::Key_Escape);
        // Checked before waiting for closed, so the help has to disappear while the key press is
        // handled, not later when the settings have been stored.
        QVERIFY(!help->isVisible());
        QVERIFY(closed.wait(20000));
        QVERIFY(!window->isVisible());
        QVERIFY(f.settle());
        QCOMPARE(stored(m_folder->databasePath(), u"OpenSettingsWith"_s), u"2"_s);
        f.window->findChild<QAction*>(u"NotApple_Preferences"_s)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return window->isLoaded(); }, 20000));
        QCOMPARE(tabs->currentWidget()->objectName(), u"tsRenamingRules"_s);
    }

    // Changes one control of each kind, closes, and looks at the result twice: as raw values in
    // the database, then as widget states in a second fixture over the same folder. The inner
    // block ends the first program run before the second one starts.
    void everyKindOfSettingIsStoredAndStaysAfterARestart()
    {
        {
            Fixture f(m_folder->path(), cachedShows);
            QVERIFY(f.open());
            f.get<QCheckBox>(u"cbCompactDB"_s)->setChecked(true);
            f.get<QCheckBox>(u"cbAutoDetectExtended"_s)->setChecked(false);
            f.get<QCheckBox>(u"cbAutoDetectCurrentShowOnly"_s)->setChecked(true);
            f.get<QRadioButton>(u"rbDefaultDVDOrder"_s)->setChecked(true);
            f.get<QComboBox>(u"cbCapsTitles"_s)->setCurrentIndex(3);
            f.get<QComboBox>(u"cbAfterFileMove"_s)->setCurrentIndex(5);
            f.get<QSpinBox>(u"seCacheExpiresDays"_s)->setValue(30);
            auto* format = f.get<QLineEdit>(u"edFilenameFormat"_s);
            format->clear();
            QTest::keyClicks(format, u"%N s%SZe%EZ[e%EZ]"_s);
            // The capitals choice made above touches the show's name but not the format's own
            // letters: "%N s%SZe%EZ" gives "STARGATE SG-1 s02e07", with s and e still small. The
            // example follows the typing directly, without leaving the field.
            QCOMPARE(f.get<QLabel>(u"lblFormatExample"_s)->text(), u"STARGATE SG-1 s02e07.mp4"_s);
            f.get<QCheckBox>(u"cbTVMaze"_s)->setChecked(false);
            auto* links = f.get<ui::LinksGrid>(u"sgAutoDetectLinks"_s);
            f.get<QPushButton>(u"btnAddAutodetectRow"_s)->click();
            links->item(0, 0)->setText(u"My Show"_s);
            // Setting the show text fills the two columns behind it: "Show (2001) - TVMAZE:7" is
            // split into "TVMAZE" and "7". The title in column 0 is turned to lower case in the
            // same way, which is what later makes titles comparable regardless of case.
            links->item(0, 1)->setText(u"Show (2001) - TVMAZE:7"_s);
            QCOMPARE(links->item(0, 0)->text(), u"my show"_s);
            QCOMPARE(links->item(0, 2)->text(), u"TVMAZE"_s);
            QCOMPARE(links->item(0, 3)->text(), u"7"_s);
            QVERIFY(f.closeWith(u"btnClose"_s));
            // The main window follows at once.
            QCOMPARE(f.window->findChild<QLabel*>(u"lblAutoDetectEnabled"_s)->text(), u"AutoDetect*"_s);
        }
        const QString path = m_folder->databasePath();
        // The stored names differ from the object names of the controls, for example cbCompactDB
        // and CompactDBOnClose. These lines therefore also check that each control is tied to the
        // right column.
        QCOMPARE(stored(path, u"CompactDBOnClose"_s), u"1"_s);
        QCOMPARE(stored(path, u"AutoDetectExtended"_s), u"0"_s);
        QCOMPARE(stored(path, u"DefaultDVDSort"_s), u"1"_s);
        QCOMPARE(stored(path, u"SetCapsTitles"_s), u"3"_s);
        QCOMPARE(stored(path, u"AfterFileMove"_s), u"5"_s);
        QCOMPARE(stored(path, u"DateExpirationDays"_s), u"30"_s);
        QCOMPARE(stored(path, u"FileNameFormatString"_s), u"%N s%SZe%EZ[e%EZ]"_s);
        QCOMPARE(stored(path, u"DataProviders"_s), u"15"_s);
        {
            // The block closes this connection before the next fixture opens the same database.
            auto database = test::openDatabase(path);
            QList<db::AutoDetectLink> links;
            QVERIFY(db::loadLinks(*database, links).ok());
            QCOMPARE(links, (QList<db::AutoDetectLink>{
                                {u"my show"_s, u"Show (2001) - TVMAZE:7"_s, u"TVMAZE"_s, 7}}));
        }

        // Built without SQL, because the shows are in the folder from the first run. The label is
        // checked before the preferences are opened, so the main window must read the settings at
        // its own start.
        Fixture again(m_folder->path());
        QCOMPARE(again.window->findChild<QLabel*>(u"lblAutoDetectEnabled"_s)->text(), u"AutoDetect*"_s);
        QVERIFY(again.open());
        QVERIFY(!again.get<QCheckBox>(u"cbAutoDetectExtended"_s)->isChecked());
        QVERIFY(again.get<QRadioButton>(u"rbDefaultDVDOrder"_s)->isChecked());
        QCOMPARE(again.get<QComboBox>(u"cbAfterFileMove"_s)->currentIndex(), 5);
        QCOMPARE(again.get<QSpinBox>(u"seCacheExpiresDays"_s)->value(), 30);
        QCOMPARE(again.get<QLineEdit>(u"edFilenameFormat"_s)->text(), u"%N s%SZe%EZ[e%EZ]"_s);
        QVERIFY(!again.get<QCheckBox>(u"cbTVMaze"_s)->isChecked());
        QCOMPARE(again.get<ui::LinksGrid>(u"sgAutoDetectLinks"_s)->rowCount(), 1);
    }

    void aNewFormatRenamesTheListAtOnce()
    {
        Fixture f(m_folder->path(), cachedShows);
        // Episode 1 is "Pilot" of "Show". It is put in the list on the worker and waited for, so
        // the list already has a row when the format changes.
        f.worker->post(QString(), [](ui::Core& core) { core.list.addEpisodes({1}); });
        QVERIFY(f.settle());
        QVERIFY(f.open());
        auto* format = f.get<QLineEdit>(u"edFilenameFormat"_s);
        format->clear();
        QTest::keyClicks(format, u"%N - %SZx%EZ[x%EZ] - %T"_s);
        QVERIFY(f.closeWith(u"btnClose"_s));
        auto* episodes = f.window->findChild<QAbstractItemView*>(u"sgSelectedEpisodes"_s);
        QVERIFY(QTest::qWaitFor([&] { return episodes->model()->rowCount() == 1; }, 20000));
        // Season 1 and episode 1 are padded to "01x01", and the bracketed part drops out because
        // this is a single episode. No extension follows, unlike in the preferences' example, as
        // no file is attached to the row.
        QCOMPARE(episodes->model()->index(0, 0).data().toString(), u"Show - 01x01 - Pilot"_s);
    }

    // A scan leaves a trace in the error column of the listed file, so the test can tell from the
    // database whether one took place.
    void theCodecScanRunsOnlyWhenFFprobeWasSwitched()
    {
        if (media::locateExecutable(u"ffprobe"_s).isEmpty())
            QSKIP("ffprobe is not installed");
        const QString video = m_folder->path() + u"not-a-video.mkv"_s;
        // A text file under a video name makes ffprobe fail, and that failure is the trace the
        // test looks for. A real video might be scanned without leaving any text.
        test::writeFile(video, "text, not a video");
        Fixture f(m_folder->path());
        // The path is captured by value, since the job runs later on the worker.
        f.worker->post(QString(), [video](ui::Core& core) {
            QVERIFY(
                core.session.database()
                    .exec(
                        u"INSERT INTO rename_files (cleanfilename, fullfilename, row) VALUES ('x', :path, 0)"_s,
                        {{":path", video}})
                    .ok());
        });
        QVERIFY(f.settle());
        // Reads the column afresh on each call. ifnull turns a missing error into empty text, so
        // isEmpty() means that nothing was noted.
        const auto note = [&] {
            auto database = test::openDatabase(m_folder->databasePath());
            return test::column(*database, u"SELECT ifnull(error, '') FROM rename_files"_s).value(0);
        };
        // Switched on and off again: nothing to scan.
        QVERIFY(f.open());
        auto* ffprobe = f.get<QCheckBox>(u"cbEnableffProbe"_s);
        QVERIFY(ffprobe->isEnabled());
        ffprobe->setChecked(true);
        // What counts is the state at closing compared with the state at opening. Reacting to each
        // toggle instead would start a scan here, and the note would no longer be empty.
        ffprobe->setChecked(false);
        QVERIFY(f.closeWith(u"btnClose"_s));
        QVERIFY(note().isEmpty());
        // Switched on: the listed file is probed when the window closes.
        QVERIFY(f.open());
        ffprobe->setChecked(true);
        // closeWith() also waits for the worker, so the probe has finished by the time note() is
        // read.
        QVERIFY(f.closeWith(u"btnClose"_s));
        QVERIFY2(!note().isEmpty(), "the file was not probed");
        QCOMPARE(stored(m_folder->databasePath(), u"EnableFFprobe"_s), u"1"_s);
    }

    // Settings must survive two awkward ways of ending: with the preferences still open, and with
    // their save still queued. Each block destroys its fixture before the database is read, so
    // only what was written by the end of the program counts.
    void endingTheProgramKeepsWhatThePreferencesShow()
    {
        {
            // The window is still open when the program ends.
            Fixture f(m_folder->path());
            QVERIFY(f.open());
            f.get<QCheckBox>(u"cbClearListsAfterRename"_s)->setChecked(true);
            f.window->close();
        }
        QCOMPARE(stored(m_folder->databasePath(), u"ClearListsAfterRename"_s), u"1"_s);
        {
            // The window was closed, but its job waits behind a long one when the program ends.
            Fixture f(m_folder->path());
            QVERIFY(f.open());
            f.get<QCheckBox>(u"cbRenameSimilarFiles"_s)->setChecked(false);
            // The sleeping job keeps the worker occupied for 300 ms. The save triggered by the
            // next click has to queue behind it, and the main window is closed without waiting for
            // either.
            f.worker->post(QString(), [](ui::Core&) { QThread::msleep(300); });
            f.get<QPushButton>(u"btnClose"_s)->click();
            f.window->close();
        }
        QCOMPARE(stored(m_folder->databasePath(), u"RenameSimilarNamedFiles"_s), u"0"_s);
        // The value from the first run is checked again: the second run saved a different setting
        // and must not have put this one back to its default.
        QCOMPARE(stored(m_folder->databasePath(), u"ClearListsAfterRename"_s), u"1"_s);
    }

    // Ticking one of two conflicting options takes back the other at once, in both directions. The
    // second half checks settings that take effect while the window is still open.
    void boxesThatExcludeEachOther()
    {
        Fixture f(m_folder->path());
        QVERIFY(f.open());
        auto* autoDetect = f.get<QCheckBox>(u"cbAutoDetectShow"_s);
        auto* autoSort = f.get<QCheckBox>(u"cbAutoSortFiles"_s);
        QVERIFY(autoDetect->isChecked());
        autoSort->setChecked(true);
        QVERIFY(!autoDetect->isChecked());
        // With detection off there is nothing to add to the history, so the dependent box is
        // greyed out along with it.
        QVERIFY(!f.get<QCheckBox>(u"cbAutodetectAddToHistory"_s)->isEnabled());
        autoSort->setChecked(false);
        QVERIFY(!autoDetect->isChecked()); // unticking leaves the other as it is
        autoDetect->setChecked(true);
        QVERIFY(!autoSort->isChecked());

        auto* inlineEditing = f.get<QCheckBox>(u"cbEnableInlineFilenameEditing"_s);
        auto* displayAs = f.get<QComboBox>(u"cbDisplayNewFilename"_s);
        inlineEditing->setChecked(true);
        // A choice other than the first entry conflicts with editing names in the list, so it
        // unticks the box. Ticking the box again moves the drop-down back to index 0.
        displayAs->setCurrentIndex(2);
        QVERIFY(!inlineEditing->isChecked());
        inlineEditing->setChecked(true);
        QCOMPARE(displayAs->currentIndex(), 0);

        auto* log = f.get<QCheckBox>(u"cbRenameLog"_s);
        QVERIFY(!f.get<QPushButton>(u"btnSelectLogDir"_s)->isEnabled());
        log->setChecked(true);
        QVERIFY(f.get<QPushButton>(u"btnSelectLogDir"_s)->isEnabled());
        QVERIFY(f.get<QCheckBox>(u"cbDefaultLogDir"_s)->isEnabled());

        // A setting with an immediate effect reaches the record before the window closes.
        QVERIFY(f.settle());
        // Earlier changes are settled before the spy is created, so that the signal waited for
        // next belongs to the audio box and not to one of them.
        QSignalSpy applied(f.preferences(), &ui::PreferencesWindow::applied);
        f.get<QCheckBox>(u"cbAllowAudioFiles"_s)->setChecked(true);
        QVERIFY(applied.wait(20000));
        // Takes the most recent emission and reads the preferences from its first argument, so the
        // check is on the record that was passed on, not on the check box.
        QVERIFY(applied.last().first().value<db::Prefs>().AllowAudioFiles);
        f.get<QCheckBox>(u"cbEnableHints"_s)->setChecked(false);
        QVERIFY(applied.wait(20000));
        // The hint setting reaches the main window too: its button loses the tooltip, and gets the
        // same text back when hints are switched on again.
        QVERIFY(f.window->findChild<QPushButton*>(u"btnQuit"_s)->toolTip().isEmpty());
        f.get<QCheckBox>(u"cbEnableHints"_s)->setChecked(true);
        QVERIFY(applied.wait(20000));
        QCOMPARE(f.window->findChild<QPushButton*>(u"btnQuit"_s)->toolTip(), u"Close KLVO"_s);
    }

    void folderChoicesAndShortenedPaths()
    {
        Fixture f(m_folder->path());
        QVERIFY(f.open());
        f.get<QTabWidget>(u"pcPreferences"_s)->setCurrentIndex(2);
        f.get<QPushButton>(u"btnMoveToFolderBasePath"_s)->click();
        auto* dialog = f.preferences()->findChild<QFileDialog*>(u"dlgSelectBasePath"_s);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(f.window->isEnabled()); // window-modal to the preferences only
        const QString folder = m_folder->path() + u"Very/Long/Folder/Names/For/The/Library/Of/Shows"_s;
        QDir().mkpath(folder);
        // Emits the dialog's own signal in place of a user picking a folder, so the window's
        // handler runs without stepping through the file dialog. The dialog is then closed by
        // hand, because emitting the signal does not close it.
        emit dialog->fileSelected(folder);
        dialog->close();
        auto* base = f.get<QLabel>(u"lblBasePath"_s);
        // Two outcomes are accepted, as the width depends on the font: the text fits the label, or
        // it is already in the shortest form "/…/" plus the last folder, which is used even when
        // too wide.
        QVERIFY(base->fontMetrics().horizontalAdvance(base->text()) <= base->width() ||
                base->text().startsWith(u"/…/"_s));
        QVERIFY(base->text().contains(QChar(0x2026)) || base->text() == folder + u'/');
        QVERIFY(f.closeWith(u"btnClose"_s));
        // The label may be shortened, but the stored value is the full path with a slash at the
        // end.
        QCOMPARE(stored(m_folder->databasePath(), u"MoveToFolder_Base"_s), folder + u'/');
    }

    // The column "fits" holds a text whose width is the space available, and "expected" the result
    // for it. Describing the width by a text keeps the rows independent of the font.
    void shortenPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fits");
        QTest::addColumn<bool>("byFolders");
        QTest::addColumn<QString>("expected");
        const QString path = u"/Users/me/Movies/TV/Shows"_s;
        QTest::newRow("wide enough") << path << path << true << path;
        // Folders are dropped from the middle one at a time: first Movies, then me, then TV. With
        // room for "/Users/…/TV/Shows", two of them are gone and the result is exactly that text.
        QTest::newRow("one folder less")
            << path << u"/Users/me/…/TV/Shows"_s << true << u"/Users/me/…/TV/Shows"_s;
        QTest::newRow("two folders less") << path << u"/Users/…/TV/Shows"_s << true << u"/Users/…/TV/Shows"_s;
        QTest::newRow("three folders less") << path << u"/Users/…/Shows"_s << true << u"/Users/…/Shows"_s;
        // Even "/…/Shows" is wider than a single slash, but it is returned anyway: the last folder
        // name is never given up.
        QTest::newRow("the last try even when too wide") << path << u"/"_s << true << u"/…/Shows"_s;
        // Without folder steps, characters are taken from the middle, and the back keeps one more
        // than the front: three and four remain of twelve. At width 0 only the ellipsis is left.
        QTest::newRow("in the middle") << u"abcdefghijkl"_s << u"abc…ijkl"_s << false << u"abc…ijkl"_s;
        QTest::newRow("in the middle, down to nothing") << u"abcdefghijkl"_s << QString() << false << u"…"_s;
    }
    void shortenPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, fits);
        QFETCH(bool, byFolders);
        QFETCH(QString, expected);
        const QFontMetrics metrics(QApplication::font());
        // The width the expected text just fits in.
        const int width = fits.isEmpty() ? 0 : metrics.horizontalAdvance(fits) + 1;
        QCOMPARE(ui::shortenPath(path, metrics, width, byFolders), expected);
    }

    // Each row gives a format, the example for a file with one episode, the one for a file with
    // two, and whether a warning is due. The warning is about formats that give files of different
    // episodes the same name.
    void formatExamplesAndWarnings_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("single");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<bool>("warned");
        QTest::newRow("default") << u"%NFY - %SZx%EZ[x%EZ] - %T"_s
                                 << u"Stargate SG-1 (1997) - 02x07 - Message in a bottle.mp4"_s
                                 << u"Stargate SG-1 (1997) - 02x07x08 - Message in a bottle.mp4"_s << false;
        // The bracketed parts are filled in for the second episode: "[-e%E]" gives "-e8" and "[,
        // %T]" gives ", Family". %S and %E write plain numbers, where %SZ and %EZ pad them to two
        // digits.
        QTest::newRow("titles joined") << u"s%Se%E[-e%E] - %T[, %T]"_s << u"s2e7 - Message in a bottle.mp4"_s
                                       << u"s2e7-e8 - Message in a bottle, Family.mp4"_s << false;
        QTest::newRow("the show alone")
            << u"%N"_s << u"Stargate SG-1.mp4"_s << u"Stargate SG-1.mp4"_s << true;
        // Nothing in brackets means the second episode leaves no mark: a file with episodes 7 and
        // 8 gets the same name as one with episode 7 alone, hence the warning.
        QTest::newRow("single episodes only")
            << u"%N - %SZx%EZ - %T"_s << u"Stargate SG-1 - 02x07 - Message in a bottle.mp4"_s
            << u"Stargate SG-1 - 02x07 - Message in a bottle.mp4"_s << true;
        // A format without any code gives no example at all, so both labels stay empty, and it is
        // warned about too.
        QTest::newRow("no code") << u"Show"_s << QString() << QString() << true;
    }
    void formatExamplesAndWarnings()
    {
        QFETCH(QString, format);
        QFETCH(QString, single);
        QFETCH(QString, merged);
        QFETCH(bool, warned);
        Fixture f(m_folder->path());
        QVERIFY(f.open());
        // The tab has to be in front, because isVisible() is false for a widget on a hidden page
        // and the warning check below would fail.
        f.get<QTabWidget>(u"pcPreferences"_s)->setCurrentIndex(2);
        auto* field = f.get<QLineEdit>(u"edFilenameFormat"_s);
        field->clear();
        QTest::keyClicks(field, format);
        QCOMPARE(f.get<QLabel>(u"lblFormatExample"_s)->text(), single);
        QCOMPARE(f.get<QLabel>(u"lblFormatExampleMulti"_s)->text(), merged);
        auto* warning = f.get<QLabel>(u"lblFilenameFormatWarning"_s);
        QCOMPARE(warning->isVisible(), warned);
        // The text is compared for rows without a warning as well: the label keeps its text and is
        // only hidden.
        QCOMPARE(warning->text(), u"Files of different episodes would get the same name"_s);
    }

    void examplesFromTheMenus()
    {
        Fixture f(m_folder->path());
        QVERIFY(f.open());
        auto* menu = f.preferences()->findChild<QMenu*>(u"menuFileFormatExamples"_s);
        QCOMPARE(menu->actions().size(), 23);
        // Entries 0 and 12 are disabled and cannot be chosen, but they count as positions. Index 8
        // below is therefore counted with entry 0 included.
        QVERIFY(!menu->actions().at(0)->isEnabled());
        QVERIFY(!menu->actions().at(12)->isEnabled());
        menu->actions().at(8)->trigger();
        // Choosing an entry replaces the whole content of the field, and the examples follow at
        // once. For the second episode the bracketed part adds "-s02e08-Family".
        QCOMPARE(f.get<QLineEdit>(u"edFilenameFormat"_s)->text(), u"%N s%SZe%EZ-%T[-s%SZe%EZ-%T]"_s);
        QCOMPARE(f.get<QLabel>(u"lblFormatExampleMulti"_s)->text(),
                 u"Stargate SG-1 s02e07-Message in a bottle-s02e08-Family.mp4"_s);
        auto* folders = f.preferences()->findChild<QMenu*>(u"menuDirFormatExamples"_s);
        QCOMPARE(folders->actions().size(), 7);
        folders->actions().at(4)->trigger();
        QCOMPARE(f.get<QLineEdit>(u"edMoveToFolderFormat"_s)->text(), u"%N/Season %SZ (%F)"_s);
        QCOMPARE(f.get<QLabel>(u"lblPathExample"_s)->text(), u"[Base]/Stargate SG-1/Season 02 (720p)"_s);
    }

    // Follows one replacement from typing through storing to the example, then tries Remove, Clear
    // and Default. The database is read after each step, because these buttons store at once and
    // do not wait for the window to close.
    void replacementCharacters()
    {
        Fixture f(m_folder->path());
        QVERIFY(f.open());
        f.get<QTabWidget>(u"pcPreferences"_s)->setCurrentIndex(2);
        auto* grid = f.get<ui::ReplaceCharsGrid>(u"sgReplaceChars"_s);
        QCOMPARE(grid->rowCount(), 11);
        // "#" is removed: its replacement shows as the token.
        QCOMPARE(grid->item(5, 0)->text(), u"#"_s);
        QCOMPARE(grid->item(5, 1)->text(), u"[EMPTY]"_s);
        // The two helpers are opposites: a cell shows a token where a space or an empty text would
        // be invisible, and the editor shows the real character. Without this, a space and nothing
        // would look the same in the grid.
        QCOMPARE(ui::ReplaceCharsGrid::editorText(u"[SPACE]"_s), u" "_s);
        QCOMPARE(ui::ReplaceCharsGrid::editorText(u"[EMPTY]"_s), QString());
        QCOMPARE(ui::ReplaceCharsGrid::cellText(u" "_s), u"[SPACE]"_s);
        QCOMPARE(ui::ReplaceCharsGrid::cellText(QString()), u"[EMPTY]"_s);

        // A row added and typed into: one space becomes "_"; leaving the grid stores it.
        f.get<QPushButton>(u"btnAddChar"_s)->click();
        // The eleven default rows take the indexes 0 to 10, so the added row is number 11.
        QCOMPARE(grid->item(11, 0)->text(), u"[EMPTY]"_s);
        // The grid needs the focus first, since losing it is what triggers the store. The
        // setFocus() on the format field further down takes it away.
        grid->setFocus();
        typeInto(grid, 11, 0, u" "_s);
        QCOMPARE(grid->item(11, 0)->text(), u"[SPACE]"_s);
        typeInto(grid, 11, 1, u"_"_s);
        f.get<QLineEdit>(u"edFilenameFormat"_s)->setFocus();
        // Leaving the grid only starts the save, so the example changes a little later and has to
        // be waited for.
        QVERIFY(QTest::qWaitFor([&] { return f.get<QLabel>(u"lblFormatExample"_s)->text().contains(u'_'); },
                                20000));
        QCOMPARE(f.get<QLabel>(u"lblFormatExample"_s)->text(),
                 u"Stargate_SG-1_(1997)_-_02x07_-_Message_in_a_bottle.mp4"_s);
        // In SQL, joining text with NULL gives NULL, so ifnull keeps such a row readable instead
        // of losing its original character too.
        auto rows = [&] {
            auto database = test::openDatabase(m_folder->databasePath());
            return test::column(
                *database,
                u"SELECT original || '=' || ifnull(replacement, 'NULL') FROM replacechars ORDER BY id"_s);
        };
        QCOMPARE(rows().size(), 12);
        // The database holds the token "[SPACE]" and not the space itself.
        QCOMPARE(rows().last(), u"[SPACE]=_"_s);

        // Remove takes the selected rows out; Clear empties the table; Default brings the eleven back.
        grid->clearSelection();
        // The selection is cleared first, as Remove takes out whatever is selected, and a cell
        // left over from the typing could add to it.
        grid->selectRow(11);
        f.get<QPushButton>(u"btnRemoveChar"_s)->click();
        QVERIFY(f.settle());
        QCOMPARE(grid->rowCount(), 11);
        QCOMPARE(rows().size(), 11);
        QCOMPARE(f.get<QLabel>(u"lblFormatExample"_s)->text(),
                 u"Stargate SG-1 (1997) - 02x07 - Message in a bottle.mp4"_s);
        f.get<QPushButton>(u"btnClearCharGrid"_s)->click();
        QVERIFY(f.settle());
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(rows().isEmpty());
        f.get<QPushButton>(u"btnDefaultChar"_s)->click();
        QVERIFY(f.settle());
        QCOMPARE(grid->rowCount(), 11);
        QCOMPARE(rows().first(), u"*=x"_s);
    }

    void linksGrid()
    {
        {
            // Without a cached show there is nothing to link to, and closing keeps the stored links.
            Fixture empty(m_folder->path(), uR"sql(
INSERT INTO autodetect_links (detectedshowtitle, linked_showtitle, linked_provider, linked_providerid)
VALUES ('gone', 'Gone (1999) - TVMAZE:1', 'TVMAZE', 1);
)sql"_s);
            QVERIFY(empty.open());
            // The two rows are a notice, not links, and the grid is disabled. Closing must not
            // save them over the stored link, which the query at the end of the block confirms.
            auto* links = empty.get<ui::LinksGrid>(u"sgAutoDetectLinks"_s);
            QCOMPARE(links->rowCount(), 2);
            QCOMPARE(links->item(0, 0)->text(), u"No TV Shows available"_s);
            QCOMPARE(links->item(1, 0)->text(), u"Download at least one Show First"_s);
            QVERIFY(!links->isEnabled());
            QVERIFY(!empty.get<QPushButton>(u"btnAddAutodetectRow"_s)->isEnabled());
            QVERIFY(empty.closeWith(u"btnClose"_s));
            auto database = test::openDatabase(m_folder->databasePath());
            QCOMPARE(test::column(*database, u"SELECT detectedshowtitle FROM autodetect_links"_s),
                     QStringList{u"gone"_s});
        }
        // A second folder is used because the first one already holds the link "gone", which would
        // spoil the counts below.
        test::TempDataFolder folder;
        {
            QString error;
            test::RecordingFeedback feedback;
            // Seeds the folder through a session without a window. The block ends the session
            // before the fixture opens the same database.
            auto session = test::startSession(folder, feedback, &error);
            QVERIFY(session->database().execScript(cachedShows).ok());
            QVERIFY(db::saveLinks(session->database(),
                                  {{u"kept"_s, u"Other (2010) - TMDB:8"_s, u"TMDB"_s, u"8"_s}})
                        .ok());
        }
        Fixture f(folder.path());
        QVERIFY(f.open());
        auto* links = f.get<ui::LinksGrid>(u"sgAutoDetectLinks"_s);
        QVERIFY(links->isEnabled());
        // This order matters below: index 1 in the drop-down is "Show (2001) - TVMAZE:7".
        QCOMPARE(links->choices(), (QStringList{u"Other (2010) - TMDB:8"_s, u"Show (2001) - TVMAZE:7"_s}));
        QCOMPARE(links->rowCount(), 1);
        // The cell keeps the full text with catalogue and id, and only the displayed form is cut
        // to "Other (2010)". The cell text "0" means that no show has been chosen.
        QCOMPARE(ui::LinksGrid::shownShowText(links->item(0, 1)->text()), u"Other (2010)"_s);
        QCOMPARE(ui::LinksGrid::shownShowText(u"0"_s), u"No show selected"_s);

        // A new row: the show is chosen in the drop-down, which fills catalogue and id.
        f.get<QPushButton>(u"btnAddAutodetectRow"_s)->click();
        links->setFocus();
        typeInto(links, 1, 0, u"New Title"_s);
        QCOMPARE(links->item(1, 0)->text(), u"new title"_s);
        links->setCurrentCell(1, 1);
        links->editItem(links->item(1, 1));
        auto* choice = links->findChild<QComboBox*>(u"sgAutoDetectCombobox"_s);
        QVERIFY(choice);
        choice->setCurrentIndex(1);
        // Tab commits the choice and closes the editor, after which the catalogue and id cells can
        // be read. Setting the index alone would leave the value in the drop-down.
        QTest::keyClick(choice, Qt::Key_Tab);
        QCOMPARE(links->item(1, 1)->text(), u"Show (2001) - TVMAZE:7"_s);
        QCOMPARE(links->item(1, 2)->text(), u"TVMAZE"_s);
        QCOMPARE(links->item(1, 3)->text(), u"7"_s);

        // A title that differs only in case is refused for a second.
        auto* warning = f.get<QLabel>(u"lblAutoDetectDupsWarning"_s);
        QSignalSpy duplicate(links, &ui::LinksGrid::duplicateTitle);
        // Titles are kept in lower case, so "KEPT" becomes "kept" and collides with row 0. The
        // cell shows the error text and the warning turns red; when duplicateTitle arrives, the
        // title from before, "new title", is back and the colour is gone.
        links->item(1, 0)->setText(u"KEPT"_s);
        QCOMPARE(links->item(1, 0)->text(), u"ERROR - ALREADY IN LIST"_s);
        QVERIFY(warning->styleSheet().contains(u"red"_s));
        QVERIFY(duplicate.wait(3000));
        QCOMPARE(links->item(1, 0)->text(), u"new title"_s);
        QVERIFY(warning->styleSheet().isEmpty());

        // A row without an integer id is not stored; the others are.
        f.get<QPushButton>(u"btnAddAutodetectRow"_s)->click();
        links->item(2, 0)->setText(u"no id"_s);
        // This text has no ":id" at its end, so the row gets no number and is left out on closing,
        // without holding up the two valid ones.
        links->item(2, 1)->setText(u"typed by hand"_s);
        QVERIFY(f.closeWith(u"btnClose"_s));
        auto storedLinks = [&] {
            auto database = test::openDatabase(folder.databasePath());
            return test::column(
                *database,
                u"SELECT detectedshowtitle || '>' || linked_providerid FROM autodetect_links ORDER BY detectedshowtitle"_s);
        };
        QCOMPARE(storedLinks(), (QStringList{u"kept>8"_s, u"new title>7"_s}));

        // Remove deletes the current row's link at once; Clear all of them.
        QVERIFY(f.open());
        QCOMPARE(links->rowCount(), 2);
        links->setCurrentCell(0, 0);
        // The title is read from the row instead of being assumed, so the check does not depend on
        // the order in which the links were loaded. It has to be read before the click, because
        // the row is gone afterwards.
        const QString removed = links->currentTitle();
        f.get<QPushButton>(u"btnRemoveAutodetectRow"_s)->click();
        QVERIFY(f.settle());
        QCOMPARE(links->rowCount(), 1);
        QCOMPARE(storedLinks().size(), 1);
        QVERIFY(!storedLinks().first().startsWith(removed));
        f.get<QPushButton>(u"btnClearAutodetectRow"_s)->click();
        QVERIFY(f.settle());
        QCOMPARE(links->rowCount(), 0);
        QVERIFY(storedLinks().isEmpty());
    }

    // The window's list, the main window's menu and the table have to agree after removing one
    // entry and after clearing the rest.
    void historyList()
    {
        Fixture f(m_folder->path(), cachedShows);
        QVERIFY(f.open());
        f.get<QTabWidget>(u"pcPreferences"_s)->setCurrentIndex(1);
        auto* history = f.get<QListWidget>(u"lbHistory"_s);
        QCOMPARE(history->count(), 3);
        QCOMPARE(history->item(0)->text(), u"Other (2010) [TMDB]"_s);
        QCOMPARE(history->item(1)->text(), u"Show (2001) [TMDB]"_s);
        QSignalSpy changed(f.preferences(), &ui::PreferencesWindow::historyChanged);
        // The row under TMDB shares its id 7 and its show name with the one under TVMAZE. Deleting
        // by id or by name alone would take both.
        history->item(1)->setSelected(true);
        f.get<QPushButton>(u"btnRemoveHistoryLines"_s)->click();
        QVERIFY(changed.wait(20000));
        // Exactly that catalogue's row went; the same show at TVmaze stays.
        QCOMPARE(history->count(), 2);
        QCOMPARE(history->item(1)->text(), u"Show (2001) [TVMAZE]"_s);
        // The main window's History menu follows.
        const auto mainEntries = [&] {
            int entries = 0;
            for (const QAction* action : f.window->findChild<QMenu*>(u"CommonMenu_History"_s)->actions())
                entries += action->objectName().startsWith(u"tmpHistory_main"_s) ? 1 : 0;
            return entries;
        };
        // Retries until the menu has caught up, since the main window rebuilds it in its own time
        // after the change.
        QTRY_COMPARE(mainEntries(), 2);
        f.get<QPushButton>(u"btnClearHistory"_s)->click();
        QVERIFY(changed.wait(20000));
        QCOMPARE(history->count(), 0);
        QTRY_COMPARE(mainEntries(), 0);
        auto database = test::openDatabase(m_folder->databasePath());
        QCOMPARE(test::column(*database, u"SELECT count(*) FROM history"_s), QStringList{u"0"_s});
    }

    // Resetting restores the settings, the replacement table and the size of the main window, but
    // keeps the user's history. The changes are first saved and checked, so the reset has stored
    // values to overwrite.
    void resetAllSettingsToDefault()
    {
        Fixture f(m_folder->path(), cachedShows);
        QVERIFY(f.open());
        f.get<QCheckBox>(u"cbCompactDB"_s)->setChecked(true);
        f.get<QCheckBox>(u"cbAutoDetectExtended"_s)->setChecked(false);
        f.get<QComboBox>(u"cbCapsTitles"_s)->setCurrentIndex(4);
        QVERIFY(f.closeWith(u"btnClose"_s));
        QCOMPARE(stored(m_folder->databasePath(), u"CompactDBOnClose"_s), u"1"_s);
        // Made larger than the minimum, so that the return to the minimum size further down is
        // visible.
        f.window->resize(1400, 800);

        QVERIFY(f.open());
        // The table is emptied first; the eleven rows found later can then only come from the
        // reset.
        f.get<QPushButton>(u"btnClearCharGrid"_s)->click();
        QVERIFY(f.settle());
        QSignalSpy applied(f.preferences(), &ui::PreferencesWindow::applied);
        f.get<QPushButton>(u"btnResetToDefault"_s)->click();
        // The database is read below without a settle(), which relies on applied being sent after
        // the values were written.
        QVERIFY(applied.wait(20000));
        QVERIFY(!f.get<QCheckBox>(u"cbCompactDB"_s)->isChecked());
        QVERIFY(f.get<QCheckBox>(u"cbAutoDetectExtended"_s)->isChecked());
        QCOMPARE(f.get<QComboBox>(u"cbCapsTitles"_s)->currentIndex(), 0);
        QCOMPARE(f.get<ui::ReplaceCharsGrid>(u"sgReplaceChars"_s)->rowCount(), 11);
        QCOMPARE(f.window->size(), ui::MainWindow::minimumWindowSize);
        const QString path = m_folder->databasePath();
        QCOMPARE(stored(path, u"CompactDBOnClose"_s), u"0"_s);
        QCOMPARE(stored(path, u"AutoDetectExtended"_s), u"1"_s);
        QCOMPARE(stored(path, u"WindowWidth"_s), u"1247"_s);
        auto database = test::openDatabase(path);
        QCOMPARE(test::column(*database, u"SELECT count(*) FROM replacechars"_s), QStringList{u"11"_s});
        // History and links stay.
        QCOMPARE(test::column(*database, u"SELECT count(*) FROM history"_s), QStringList{u"3"_s});
    }

    // A key can come from the environment or from the key store, and the window shows neither. It
    // names the variable in the first case and says only whether a key is stored in the second.
    void apiKeysAreNeverShown()
    {
        // Set before the fixture is built, so the window finds the variable when it loads. While
        // it is set, the TMDB field is disabled and stays empty, and its label gives the
        // variable's name.
        qputenv("KELVO_TMDB_API_KEY", "0123456789abcdef0123456789abcdef");
        Fixture f(m_folder->path());
        QVERIFY(f.open());
        auto* tvdb = f.get<QLineEdit>(u"edTheTVDBApiKey"_s);
        auto* tmdb = f.get<QLineEdit>(u"edTMDBApiKey"_s);
        QCOMPARE(tvdb->echoMode(), QLineEdit::Password);
        QVERIFY(!tmdb->isEnabled());
        QVERIFY(f.get<QLabel>(u"lblTMDBApiKeyState"_s)->text().contains(u"KELVO_TMDB_API_KEY"_s));
        QVERIFY(tmdb->text().isEmpty());
        // The environment belongs to the whole process, so the variable has to go again or the
        // tests that follow would see it too.
        qunsetenv("KELVO_TMDB_API_KEY");

        QVERIFY(!f.get<QPushButton>(u"btnRemoveTheTVDBApiKey"_s)->isEnabled());
        QTest::keyClicks(tvdb, u"0123456789ABCDEF"_s);
        QTest::keyClick(tvdb, Qt::Key_Return);
        // Return hands the key to the store, which here answers immediately, so map, field and
        // label can be checked without waiting. The field is emptied so that the key does not stay
        // in the window.
        QCOMPARE(f.keys.value(int(providers::ApiKey::TheTVDB)), u"0123456789ABCDEF"_s);
        QVERIFY(tvdb->text().isEmpty());
        QCOMPARE(f.get<QLabel>(u"lblTheTVDBApiKeyState"_s)->text(),
                 u"A key is stored in the desktop's secret store."_s);
        QVERIFY(f.get<QPushButton>(u"btnRemoveTheTVDBApiKey"_s)->isEnabled());
        // Nothing of the key reaches the database.
        QVERIFY(f.settle());
        // Searches the whole content of the database file, so a key saved in any table would be
        // found. Pending jobs are settled first, or a late write would be missed.
        QVERIFY(!test::contents(m_folder->databasePath()).contains("0123456789ABCDEF"));
        f.get<QPushButton>(u"btnRemoveTheTVDBApiKey"_s)->click();
        QVERIFY(f.keys.isEmpty());
        QCOMPARE(f.get<QLabel>(u"lblTheTVDBApiKeyState"_s)->text(),
                 u"No key is stored: this catalogue is skipped."_s);
    }

    void screenshotsOfEveryTab_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Pictures to look at (in the temporary folder): nothing clipped, nothing on top of another.
    void screenshotsOfEveryTab()
    {
        QFETCH(bool, dark);
        // The palette applies to the whole application, so it is kept here and put back at the
        // end. It is changed before the window is built, and the inner block destroys the window
        // before the old colours return.
        const QPalette original = QApplication::palette();
        if (dark) {
            QPalette palette;
            palette.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
            palette.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
            palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
            palette.setColor(QPalette::AlternateBase, QColor(0x28, 0x28, 0x28));
            palette.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
            palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
            palette.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
            palette.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
            palette.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
            QApplication::setPalette(palette);
        }
        {
            Fixture f(m_folder->path(), cachedShows);
            QVERIFY(f.open());
            auto* tabs = f.get<QTabWidget>(u"pcPreferences"_s);
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                // Gives names such as kelvo-preferences-0.png and kelvo-preferences-0-dark.png.
                // They are the same on each run, so new pictures replace the old ones.
                const QString file = QDir::tempPath() + u"/kelvo-preferences-"_s + QString::number(i) +
                                     (dark ? u"-dark"_s : u""_s) + u".png"_s;
                QVERIFY(f.preferences()->grab().save(file));
            }
        }
        QApplication::setPalette(original);
    }

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
};

// Creates the application object and runs the private slots as tests. The include below is needed
// because a class with Q_OBJECT is defined in a .cpp file, and its generated code has to be
// compiled along with it.
QTEST_MAIN(PreferencesTest)
#include "tst_preferences.moc"

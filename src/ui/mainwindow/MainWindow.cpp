/*
 * Builds the main window and wires it up, then handles its placing, theming, keys, drops and
 * closing. Construction runs in a fixed order: the action collection comes first because the
 * panels and menus take their actions from it, then the two sides of the splitter, the menus, and
 * the connections from commands, panels and worker. From then on a triggered action or panel
 * signal reaches a handler, which either acts on the panels directly or posts work with its values
 * copied in and shows the result when it returns. The handlers share the record m_prefs, which is
 * replaced whole when the preferences window applies a new one.
 */
#include "MainWindow.h"

#include "Actions.h"
#include "EpisodesPanel.h"
#include "RenameListPanel.h"
#include "SearchMenus.h"
#include "SecondaryWindows.h"
#include "ShowPanel.h"
#include "app/Session.h"
#include "app/Version.h"
#include "catalogue/EpisodeSelection.h"
#include "jobs/Worker.h"
#include "notify/Notifier.h"
#include "preferences/PreferencesWindow.h"
#include "theme/Appearance.h"
#include "theme/WindowTheme.h"
#include "widgets/Building.h"
#include "widgets/Hints.h"
#include "widgets/ListDelegate.h"
#include "windows/AppIcon.h"
#include "windows/WindowAccessibility.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

// The order of the steps matters. Both panels take the actions, buildMenus() takes buttons from
// the show panel, and setUpPreferences() reaches into the rename list and the search menus, so
// each must exist before the next step runs. The preferences are copied into m_prefs, and the
// search language starts as the default language but is kept apart from then on.
MainWindow::MainWindow(Worker& worker, const db::Prefs& prefs, const QStringList& notices, QWidget* parent)
    : QMainWindow(parent), m_worker(worker), m_prefs(prefs), m_language(prefs.DefaultLanguage)
{
    installWindowAccessibility();
    setObjectName(u"fmKLVO"_s);
    setWindowTitle(app::productTitleLine(u"2013"_s));
    setMinimumSize(minimumWindowSize);
    setAcceptDrops(true);
    // The look comes first: a palette, style or style sheet given once the widgets are there
    // polishes each of them again, which would cost the start more than building them.
    m_appearance = new theme::Appearance(this);
    // The returned colour scheme is not kept here, because no panel exists yet to take it;
    // applyTheme() fetches it again at the end of the construction.
    theme::applyWindowTheme(this, *m_appearance);
    m_actions = new ActionCollection(this);

    auto* splitter = m_split = named(new QSplitter(Qt::Horizontal, this), u"SplitterMain"_s);
    QWidget* left = buildLeftSide(splitter);
    // The two minimum widths, 624 and 600, add up to 1224, which leaves 23 pixels of the window's
    // minimum width of 1247 for the splitter handle.
    left->setMinimumWidth(624);
    m_list = new RenameListPanel(*m_actions, splitter);
    m_list->setMinimumWidth(600);
    splitter->addWidget(left);
    splitter->addWidget(m_list);
    // Stretch 0 against 1: when the window grows, the rename lists take the new width and the left
    // side keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    // Gathered once from both panels; setBusy() disables these widgets while a job runs and
    // enables them afterwards.
    m_jobControls << m_episodes->jobControls() << m_list->jobControls();

    buildMenus();
    m_secondary = new SecondaryWindows(m_worker, this);
    // The bus only now: the program connects to it while the widgets are built, and the
    // portal answers after the window is shown either way.
    m_appearance->listen(QDBusConnection::sessionBus());
    m_notifier = new notify::Notifier(QDBusConnection::sessionBus(), this);
    // The preference decides about the sound only; the notification shows either way.
    m_notifier->settings().playSound = m_prefs.ShowNotifications;
    connectCommands();
    connectPanels();
    connectWorker();
    // Has to follow buildMenus(), since applying the preferences also sets the options shown in
    // m_searchMenus.
    setUpPreferences();

    connect(m_appearance, &theme::Appearance::changed, this, &MainWindow::applyTheme);
    applyTheme();
    // Showing an empty list gives the Rename action its first caption and its enabled state,
    // before a job has returned anything.
    showList({});
    // Posts the first jobs, so it stands after connectWorker(): the busy state and the failures of
    // these jobs then already reach the window.
    loadHistoryAndLanguages();
    if (!notices.isEmpty())
        statusBar()->showMessage(notices.join(u"   "_s), 10000);
    // Last: the program draws the icon meanwhile. The secondary windows take it from here.
    setWindowIcon(appIcon());
}

MainWindow::~MainWindow() = default;

// Returns the finished left side for the caller to put into the splitter, and sets m_leftPair,
// m_shows and m_episodes on the way. m_actions must exist, for the panels as well as for the
// buttons.
QWidget* MainWindow::buildLeftSide(QWidget* parent)
{
    auto* side = new QWidget(parent);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(4, 4, 4, 4);
    m_leftPair = named(new QSplitter(Qt::Vertical, side), u"SplitterShowsEpisodes"_s);
    // Neither the shows nor the episodes can be dragged down to nothing.
    m_leftPair->setChildrenCollapsible(false);
    m_shows = new ShowPanel(*m_actions, m_leftPair);
    m_episodes = new EpisodesPanel(*m_actions, m_leftPair);
    m_leftPair->addWidget(m_shows);
    m_leftPair->addWidget(m_episodes);
    m_leftPair->setStretchFactor(0, 2);
    m_leftPair->setStretchFactor(1, 3);
    layout->addWidget(m_leftPair, 1);

    auto* bottom = new QHBoxLayout;
    // Makes a button that stands for an action: the caption comes from the action's icon text, and
    // bindButton() ties the two together. The lambda captures by reference, so it must not be kept
    // beyond this function.
    const auto add = [&](const QString& name, Command command, const QString& tip = {}) {
        auto* b = pushButton(name, (*m_actions)[command]->iconText(), side);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        bindButton(b, (*m_actions)[command]);
        bottom->addWidget(b);
    };
    add(u"btnQuit"_s, Command::Exit, u"Close KLVO"_s);
    add(u"btnAbout"_s, Command::About);
    add(u"btnWebsite"_s, Command::Website);
    add(u"btnSettings"_s, Command::Preferences);
    // The stretch splits the row: the four buttons added before it stay at the left edge, the two
    // added after it go to the right.
    bottom->addStretch(1);
    add(u"btnForceRefresh"_s, Command::ForceRefresh,
        u"Force KLVO to update all show and episode information of the selected show"_s);
    add(u"btnExportText"_s, Command::Export);
    layout->addLayout(bottom);
    return side;
}

// The menus hold the same action objects as the buttons, so a command has one handler and one
// enabled state wherever it is offered. Needs m_shows, whose history and language buttons are
// handed to the search menus.
void MainWindow::buildMenus()
{
    ActionCollection& a = *m_actions;
    QMenu* file = named(menuBar()->addMenu(u"&File"_s), u"menuFile"_s);
    file->addActions({a[Command::AddFiles], a[Command::AddDir]});
    file->addSeparator();
    file->addActions({a[Command::SortFiles], a[Command::SelectAllFiles], a[Command::InverseFiles],
                      a[Command::DeselectAllFiles]});
    file->addSeparator();
    file->addActions({a[Command::RemoveSelectedFiles], a[Command::ClearFiles], a[Command::ClearLists]});
    file->addSeparator();
    file->addActions({a[Command::Rename], a[Command::Undo]});
    file->addSeparator();
    file->addActions({a[Command::Preferences], a[Command::Exit]});

    QMenu* episodes = named(menuBar()->addMenu(u"&Episodes"_s), u"menuEpisodesMain"_s);
    episodes->addActions(
        {a[Command::AddEpisodes], a[Command::AddAllEpisodes], a[Command::AddAllNormalEpisodes]});
    episodes->addSeparator();
    episodes->addActions({a[Command::SelectAllFound], a[Command::SelectAllNormalFound],
                          a[Command::DeselectAllFound], a[Command::InverseFound]});
    episodes->addSeparator();
    episodes->addActions({a[Command::SortEpisodes], a[Command::SelectAllEpisodes],
                          a[Command::DeselectAllEpisodes], a[Command::RemoveSelectedEpisodes],
                          a[Command::ClearEpisodes]});
    // Clearing both lists is offered in the File menu too; the alias gives the same command a
    // caption and an object name of its own here.
    episodes->addAction(a.alias(Command::ClearLists, u"CommonMenu_RemoveAllEpisodesFiles"_s,
                                u"Clear \"Selected Episodes\" and \"Selected Files\""_s, episodes));
    episodes->addSeparator();
    episodes->addAction(a[Command::ShowEpisodeDetails]);

    // These two menus start without entries. SearchMenus gets them together with the buttons of
    // the show panel and fills them when the history and the languages arrive from the worker.
    QMenu* history = named(menuBar()->addMenu(u"Hi&story"_s), u"CommonMenu_History"_s);
    QMenu* languages = named(menuBar()->addMenu(u"Search &Language"_s), u"CommonMenu_SearchLanguage"_s);
    m_searchMenus = new SearchMenus(m_shows->historyButton()->menu(), history, languages,
                                    m_shows->languageButton(), this);
    m_searchMenus->showOptions(m_prefs);

    QMenu* help = named(menuBar()->addMenu(u"&Help"_s), u"menuHelp"_s);
    help->addActions(
        {a[Command::ResetWindow], a[Command::AutoDetectLog], a[Command::FormatHelp], a[Command::About]});

    // The mnemonics are given again each time a menu is about to open, because the history and
    // language menus get their entries after this loop has run. The menu is also the context
    // object, so the connection ends with it.
    for (QMenu* menu : {file, episodes, history, languages, help}) {
        giveMnemonics(menu);
        connect(menu, &QMenu::aboutToShow, menu, [menu] { giveMnemonics(menu); });
    }
}

// Gives the commands their handlers. The lambdas look up the panels through this when they run, so
// a handler sees the panel's state at the moment of the trigger. Changes to the rename list go
// through listJob(), while plain selection changes stay in the window.
void MainWindow::connectCommands()
{
    using renamelist::Side;
    on(Command::AddFiles, [this] { addFilesDialog(); });
    on(Command::AddDir, [this] { addDirDialog(); });
    on(Command::SortFiles, [this] { listJob({}, jobs::sortFiles); });
    on(Command::SelectAllFiles, [this] { m_list->selectAll(Side::Files); });
    on(Command::InverseFiles, [this] { m_list->invertFileSelection(); });
    on(Command::DeselectAllFiles, [this] { m_list->clearSelection(Side::Files); });
    on(Command::RemoveSelectedFiles, [this] { removeSelected(Side::Files); });
    // The two flags of clearList() stand for episodes and files, in that order: this command
    // passes false and true, ClearEpisodes true and false, and ClearLists true for both.
    on(Command::ClearFiles,
       [this] { listJob({}, [](Core& core) { return jobs::clearList(core, false, true); }); });
    on(Command::ClearLists,
       [this] { listJob({}, [](Core& core) { return jobs::clearList(core, true, true); }); });
    on(Command::Rename, [this] { renameFiles(); });
    on(Command::Undo, [this] { undoLastRename(); });
    on(Command::Preferences, [this] { preferencesWindow()->open(); });
    on(Command::Exit, [this] { close(); });
    on(Command::AddEpisodes, [this] { addSelectedEpisodes(); });
    // The selection has to be made first, as addSelectedEpisodes() reads the selected ids from the
    // panel when it is called.
    on(Command::AddAllEpisodes, [this] {
        m_episodes->selectAll();
        addSelectedEpisodes();
    });
    on(Command::AddAllNormalEpisodes, [this] {
        m_episodes->applySelection(catalogue::selectAllNormal(m_episodes->entries()));
        addSelectedEpisodes();
    });
    on(Command::SelectAllFound,
       [this] { m_episodes->applySelection(catalogue::selectAll(m_episodes->entries())); });
    on(Command::SelectAllNormalFound,
       [this] { m_episodes->applySelection(catalogue::selectAllNormal(m_episodes->entries())); });
    on(Command::DeselectAllFound, [this] { m_episodes->clearSelection(); });
    on(Command::InverseFound, [this] {
        m_episodes->applySelection(catalogue::selectInverse(m_episodes->entries(), m_episodes->selection()));
    });
    on(Command::SortEpisodes, [this] { listJob({}, jobs::sortEpisodes); });
    on(Command::SelectAllEpisodes, [this] { m_list->selectAll(Side::Episodes); });
    on(Command::DeselectAllEpisodes, [this] { m_list->clearSelection(Side::Episodes); });
    on(Command::RemoveSelectedEpisodes, [this] { removeSelected(Side::Episodes); });
    on(Command::ClearEpisodes,
       [this] { listJob({}, [](Core& core) { return jobs::clearList(core, true, false); }); });
    on(Command::ShowEpisodeDetails, [this] { showEpisodeDetails(); });
    on(Command::ResetWindow, [this] { resetWindow(); });
    on(Command::AutoDetectLog, [this] { m_secondary->showAutoDetectLog(); });
    on(Command::FormatHelp, [this] { showFormatHelp(); });
    on(Command::About, [this] { m_secondary->showAbout(); });
    on(Command::Search, [this] { search(); });
    on(Command::GetEpisodes, [this] { getEpisodes(); });
    on(Command::ForceRefresh, [this] { forceRefresh(); });
    on(Command::Export, [this] { exportShow(); });
    // The browser is started by the desktop; nothing here waits for it.
    on(Command::Website, [] { QDesktopServices::openUrl(QUrl(app::homePage())); });
    on(Command::MoveEpisodesUp, [this] { moveSelected(Side::Episodes, true); });
    on(Command::MoveEpisodesDown, [this] { moveSelected(Side::Episodes, false); });
    on(Command::MoveFilesUp, [this] { moveSelected(Side::Files, true); });
    on(Command::MoveFilesDown, [this] { moveSelected(Side::Files, false); });
    on(Command::ResetListSize, [this] { resetListSize(); });
    // Calls the worker directly instead of posting a job, which would have to wait behind the very
    // job it is meant to stop.
    on(Command::Cancel, [this] { m_worker.cancel(); });
    // Esc stops the work under way; it is the Cancel button's key, alive while a job runs.
    QAction* cancel = (*m_actions)[Command::Cancel];
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    // A shortcut works only for an action that belongs to a widget. Cancel is in none of the menus
    // built here, so it is added to the window itself.
    addAction(cancel);
}

// Wraps the handler to drop the checked flag that triggered() carries. Connections add up: a
// second call for the same command would make both handlers run.
void MainWindow::on(Command command, std::function<void()> handler)
{
    connect((*m_actions)[command], &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
}

// Connects what the user does in the panels and search menus to jobs. The arguments of a signal
// are captured by value, because the work runs later on the worker, when the references passed to
// the slot are gone. m_searchMenus must exist, so buildMenus() comes before.
void MainWindow::connectPanels()
{
    connect(m_shows, &ShowPanel::searchEdited, this, [this](const QString& text) {
        // Only emptying the search field clears the episodes; while some text is left, the list
        // stays as it is.
        if (text.isEmpty())
            m_episodes->clear();
    });
    connect(m_shows, &ShowPanel::showClicked, this, &MainWindow::showClicked);
    connect(m_shows, &ShowPanel::idCopied, this, [this](const QString& title, const QString& id) {
        showNotification(u"Copied the ID of \""_s + title + u"\" to your clipboard"_s, u'(' + id + u')');
    });
    connect(m_episodes, &EpisodesPanel::orderChanged, this, &MainWindow::relistEpisodes);
    connect(m_episodes, &EpisodesPanel::ordersWanted, this, &MainWindow::lookUpOrders);
    connect(m_episodes, &EpisodesPanel::seasonRequested, this, &MainWindow::selectSeason);
    connect(m_list, &RenameListPanel::moveBlockRequested, this,
            [this](renamelist::Side side, const QList<qint64>& ids, int above) {
                listJob({},
                        [side, ids, above](Core& core) { return jobs::moveBlock(core, side, ids, above); });
            });
    connect(m_list, &RenameListPanel::editRequested, this, [this](qint64 id, const QString& text) {
        listJob({}, [id, text](Core& core) { return jobs::editName(core, id, text); });
    });
    connect(m_list, &RenameListPanel::mergeRequested, this, [this](const QList<qint64>& ids) {
        listJob({}, [ids](Core& core) { return jobs::mergeEpisodes(core, ids); });
    });
    connect(m_list, &RenameListPanel::toggleRequested, this, &MainWindow::toggleFeature);
    connect(m_list, &RenameListPanel::openFileRequested, this, &MainWindow::openFile);
    // Posted directly and not through listJob(), as the job returns a status instead of a list.
    // The empty last argument means that nothing happens here when it ends.
    connect(m_list, &RenameListPanel::hardLinksRequested, this, [this](std::optional<qint64> fileId) {
        m_worker.post<db::Status>(
            QString(), [fileId](Core& core) { return jobs::addCombosToHardLinks(core, fileId); }, {});
    });
    connect(m_list, &RenameListPanel::historyRequested, this, [this](std::optional<qint64> fileId) {
        m_worker.post<db::Status>(
            QString(), [fileId](Core& core) { return jobs::addCombosToHistory(core, fileId); },
            [this](db::Status) { reloadHistory(); });
    });
    connect(m_searchMenus, &SearchMenus::searchOptionChanged, this, &MainWindow::setSearchOption);
    connect(m_searchMenus, &SearchMenus::historyPicked, this, &MainWindow::pickHistory);
    connect(m_searchMenus, &SearchMenus::languageChosen, this, &MainWindow::chooseLanguage);
}

// Connects the worker's signals to the window. With this window as the context object the slots
// run on its thread, which widgets and the clipboard require, even when a signal is emitted from
// another thread.
void MainWindow::connectWorker()
{
    connect(&m_worker, &Worker::busyChanged, this, [this](bool busy) { setBusy(busy); });
    connect(&m_worker, &Worker::jobFailed, this, [this](const QString& message) { showError(message); });
    JobFeedback& feedback = m_worker.feedback();
    connect(&feedback, &JobFeedback::notified, this, &MainWindow::showNotification);
    connect(&feedback, &JobFeedback::asked, this, &MainWindow::askQuestion);
    connect(&feedback, &JobFeedback::progressChanged, this, &MainWindow::showProgress);
    connect(&feedback, &JobFeedback::clipboardText, this,
            [](const QString& text) { QGuiApplication::clipboard()->setText(text); });
}

// Sends the starting record through the same path as a record applied later, so both reach the
// list, the menus and the hints alike.
void MainWindow::setUpPreferences()
{
    applyPreferences(m_prefs);
}

// The connections are made inside the branch that creates the window, so opening the preferences
// again does not connect a signal twice.
PreferencesWindow* MainWindow::preferencesWindow()
{
    // Built when first opened, not at start; it then lives as long as this window.
    if (!m_preferences) {
        m_preferences = new PreferencesWindow(m_worker, this);
        connect(m_preferences, &PreferencesWindow::applied, this, &MainWindow::applyPreferences);
        connect(m_preferences, &PreferencesWindow::formatHelpRequested, this, [this] {
            m_secondary->showFormatHelpBeside(m_preferences->frameGeometry(),
                                              m_preferences->formatFieldArea());
        });
        // The help belongs to the preferences: it goes with them.
        connect(m_preferences, &PreferencesWindow::closing, m_secondary, &SecondaryWindows::hideFormatHelp);
        connect(m_preferences, &PreferencesWindow::historyChanged, this, &MainWindow::reloadHistory);
        connect(m_preferences, &PreferencesWindow::resetMainWindowRequested, this, &MainWindow::resetWindow);
        // The names are built again once, when the preferences close, and not on each apply;
        // applyPreferences() itself posts no job.
        connect(m_preferences, &PreferencesWindow::closed, this,
                [this] { listJob({}, jobs::regenerateNames); });
    }
    return m_preferences;
}

// Takes over a whole record, from the start or from the preferences window. m_language is left
// alone, so a new default language does not change the language the user is searching in.
void MainWindow::applyPreferences(const db::Prefs& prefs)
{
    m_prefs = prefs;
    m_list->applyPreferences(prefs);
    m_searchMenus->showOptions(prefs);
    setHintsEnabled(this, prefs.EnableHints);
}

void MainWindow::applyTheme()
{
    // The panels are given the address of m_scheme, not a copy, so it is a member that lives as
    // long as the window and is overwritten in place when the appearance changes.
    m_scheme = theme::applyWindowTheme(this, *m_appearance);
    m_shows->applyLook(m_appearance->isDark());
    // update() only schedules the repaint, so the found shows are painted after the delegate has
    // received the scheme further down.
    m_shows->foundShows()->viewport()->update();
    m_episodes->setScheme(&m_scheme);
    m_list->setScheme(&m_scheme);
    // The scheme is set only when the list uses a ListDelegate; with another delegate the cast
    // gives null and the step is skipped.
    if (auto* delegate = m_shows->foundShows()->itemDelegate())
        if (auto* list = qobject_cast<ListDelegate*>(delegate))
            list->setScheme(&m_scheme);
}

// Stored geometry counts only when the preference is on and both sizes are above zero. A record
// with a width of 0 therefore falls through to the default size, centred on the screen.
void MainWindow::placeWindow()
{
    if (m_prefs.SaveWindowsSizePosition && m_prefs.WindowWidth > 0 && m_prefs.WindowHeight > 0) {
        setGeometry(m_prefs.WindowLeft, m_prefs.WindowTop, m_prefs.WindowWidth, m_prefs.WindowHeight);
        // The splitter cannot be set yet, as it has no final width before the window is shown;
        // showEvent() picks the flag up. A stored width of 0 leaves the splitter as it is.
        m_splitPending = m_prefs.WindowSplitLeft > 0;
        return;
    }
    resize(defaultWindowSize);
    if (const QScreen* screen = this->screen())
        centreOn(this, screen->availableGeometry());
}

// The flag is cleared as it is read, so the stored split is applied once. Showing the window again
// later keeps whatever the user has dragged since.
void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (std::exchange(m_splitPending, false))
        restoreSplit();
}

void MainWindow::restoreSplit()
{
    // Sizes are shares of the splitter's width: it has its own only once the window is laid out.
    layout()->activate();
    // The right side gets what the left side and the handle leave. With a splitter 1277 wide, a
    // handle of 5 and a stored 700, that is 572. The lower bound of 1 keeps the size positive when
    // the stored width exceeds the splitter.
    m_split->setSizes({m_prefs.WindowSplitLeft,
                       std::max(1, m_split->width() - m_split->handleWidth() - m_prefs.WindowSplitLeft)});
}

// Each step builds on the one before: a maximised or minimised window is made normal before it is
// resized, centring needs the new size, and the list sizes are worked out from the resulting
// width.
void MainWindow::resetWindow()
{
    showNormal();
    resize(minimumWindowSize);
    if (const QScreen* screen = this->screen())
        centreOn(this, screen->availableGeometry());
    resetListSize();
}

void MainWindow::resetListSize()
{
    // The left side takes its least room; both pairs share theirs equally.
    if (auto* main = qobject_cast<QSplitter*>(centralWidget())) {
        // For a splitter 1247 wide with a handle of 5, the total is 1242, and the sides get 624
        // and 618.
        const int total = main->width() - main->handleWidth();
        main->setSizes({624, total - 624});
    }
    m_list->halveLists();
    // The height includes the handle, so two halves are slightly too much. QSplitter fits the
    // sizes to the room it has, and only their being equal matters.
    const int half = m_leftPair->height() / 2;
    m_leftPair->setSizes({half, half});
}

void MainWindow::showFormatHelp()
{
    m_secondary->showFormatHelp();
}

// The window sees a key only after the focused widget has let it pass. Delete removes the
// selection of the grid that has the focus; without one, the key goes on to the base class like
// the others.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // While a cell is edited the editor has the focus, not the grid.
        for (renamelist::Side side : {renamelist::Side::Episodes, renamelist::Side::Files}) {
            if (m_list->grid(side)->hasFocus()) {
                removeSelected(side);
                return;
            }
        }
    }
    QMainWindow::keyPressEvent(event);
}

// Takes a drag as soon as it carries URLs; whether they are local files is decided on the drop.
void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Keeps the local paths and leaves out other URLs: a file dropped together with a web address adds
// just the file. When no local path remains, the drop is not accepted and no job is posted.
void MainWindow::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    addPaths(paths);
}

// Saving and shutting down happen on the first close event only; m_closed makes a further one
// merely accept.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        // Position, size and split are read here because the function given to shutDown() runs on
        // the worker, where widgets must not be touched. geometry() leaves out the window frame,
        // which matches the setGeometry() call in placeWindow().
        const QRect window = geometry();
        const int splitLeft = m_split->sizes().value(0);
        // An open preferences window stores what it shows, as closing it would.
        const auto savePreferences =
            m_preferences ? m_preferences->pendingSave() : std::function<void(app::Session&)>();
        // The running job is stopped and the session closed on the worker; this window goes at
        // once and never waits for either.
        m_worker.shutDown([window, splitLeft, savePreferences](app::Session& session) {
            if (savePreferences)
                savePreferences(session);
            db::saveWindowGeometry(session.database(), window, splitLeft);
        });
        emit closing();
    }
    event->accept();
}

} // namespace kelvo::ui

/*
 * Builds the main window and turns clicks, menus, keys and drops into jobs for the worker. Each
 * job captures plain values, works on the Core off the window thread and returns a result, which a
 * second function shows in the widgets. Commands on the paired lists go through listJob, which
 * ends with a fresh snapshot that showList draws, so the grids mirror the tables and are not
 * changed by hand. Headers show a busy caption meanwhile, and setBusy switches the controls. The
 * construction order matters, because later steps find earlier widgets by object name.
 */
#include "MainWindow.h"

#include "app/Session.h"
#include "app/Version.h"
#include "catalogue/EpisodeSelection.h"
#include "jobs/Worker.h"
#include "models/RowsModel.h"
#include "models/StatusTexts.h"
#include "notify/Notifier.h"
#include "providers/Artwork.h"
#include "theme/WindowTheme.h"
#include "widgets/GridSelection.h"
#include "widgets/Hints.h"
#include "widgets/ListDelegate.h"
#include "windows/PreferencesWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

// Returns the widget it was given, so that a widget can be created, named and stored in one
// expression. The object names are more than labels: findChild looks several widgets up by them,
// so a renamed button silently loses its menu item.
template <class W> W* named(W* widget, const QString& name, const QString& accessibleName = {})
{
    widget->setObjectName(name);
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

// The background role shows because autoFillBackground is on; without it a label paints no
// background of its own. While a job runs, its header gets another text and style from job or
// showProgress.
QLabel* header(const QString& name, const QString& caption, QWidget* parent)
{
    auto* label = named(new QLabel(caption, parent), name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Mid);
    label->setContentsMargins(0, 3, 0, 3);
    return label;
}

// The caption doubles as the accessible name. Callers whose caption is a mere symbol, such as X or
// an arrow, set a spoken name afterwards.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAccessibleName(caption);
    return b;
}

// Both selected lists use this one setup, so their rows have the same height: the font height plus
// 6, for example 17 + 6 = 23 pixels. Equal heights and equal row counts are what keep a file
// beside its episode.
QTableView* grid(const QString& name, const QString& accessibleName, RowsModel* model, QWidget* parent)
{
    auto* view = named(new QTableView(parent), name, accessibleName);
    view->setModel(model);
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setShowGrid(false);
    view->setAlternatingRowColors(true);
    view->setMinimumWidth(120);
    return view;
}

// The id travels with the text into the model, and selectedIds reads it back from there. The third
// field, which holds the hint for files, stays empty here.
QList<ListRow> episodeRows(const QList<catalogue::EpisodeListEntry>& entries)
{
    QList<ListRow> rows;
    rows.reserve(entries.size());
    for (const catalogue::EpisodeListEntry& entry : entries)
        rows.append({entry.text, entry.episodeId, {}});
    return rows;
}

QString fileCell(const renamelist::FileEntry& file)
{
    return file.cleanFileName;
}

} // namespace

// The start language is a copy of the preference, and jobs are given copies of it in turn. The
// models come first because the two sides attach their views to them, then the sides, the menus
// and the preferences window.
MainWindow::MainWindow(Worker& worker, const db::Prefs& prefs, const QStringList& notices, QWidget* parent)
    : QMainWindow(parent), m_worker(worker), m_prefs(prefs), m_language(prefs.DefaultLanguage)
{
    setObjectName(u"fmKLVO"_s);
    setWindowTitle(app::productTitleLine(u"2013"_s));
    setMinimumSize(minimumWindowSize);
    setAcceptDrops(true);

    m_seriesModel = new RowsModel(this);
    m_episodesModel = new RowsModel(this);
    m_selectedEpisodesModel = new RowsModel(this);
    // An edited cell comes back through RowsModel::edited, and buildRightSide passes it on to the
    // list. The preferences applied further down may switch editing off again.
    m_selectedEpisodesModel->setEditable(true);
    m_selectedFilesModel = new RowsModel(this);

    auto* splitter = named(new QSplitter(Qt::Horizontal, this), u"SplitterMain"_s);
    auto* left = new QWidget(splitter);
    left->setMinimumWidth(624);
    auto* right = new QWidget(splitter);
    right->setMinimumWidth(600);
    buildLeftSide(left);
    buildRightSide(right);
    // Stretch 0 on the left and 1 on the right gives the extra width of a larger window to the
    // selected lists.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    // The menus must follow both sides: buildMenus reads the caption of the language button, and
    // showList below needs the rename action that is made here.
    buildMenus();
    buildSecondaryWindows();

    // The preferences window lives as long as this one; Settings and its menu item open it.
    auto* preferences = new PreferencesWindow(m_worker, this);
    // The lookup by name works because buildLeftSide has already made the button; its result is
    // used without a null check, so the name must match.
    connect(findChild<QPushButton*>(u"btnSettings"_s), &QPushButton::clicked, preferences,
            &PreferencesWindow::open);
    // One function serves the start and each later change, so the window state that depends on
    // preferences is derived in a single place. It stores the new preferences first, since
    // showDetails, addFilesDialog and placeWindow read them from the member.
    const auto applyPreferences = [this](const db::Prefs& changed) {
        m_prefs = changed;
        // Editing needs both conditions: display mode 0 and the inline editing preference. With
        // mode 1 the cells stay read-only even when the preference is on.
        m_selectedEpisodesModel->setEditable(changed.DisplayEpisodeInListAs == 0 &&
                                             changed.EnableInlineFilenameEditing);
        // The asterisk tells the user that AutoDetect is limited to the current show.
        findChild<QLabel*>(u"lblAutoDetectEnabled"_s)
            ->setText(changed.AutoDetectCurrentShowOnly ? u"AutoDetect*"_s : u"AutoDetect"_s);
        setHintsEnabled(this, changed.EnableHints);
    };
    applyPreferences(m_prefs);
    connect(preferences, &PreferencesWindow::applied, this, applyPreferences);
    connect(preferences, &PreferencesWindow::formatHelpRequested, this, &MainWindow::showFormatHelp);
    connect(preferences, &PreferencesWindow::historyChanged, this, &MainWindow::reloadHistory);
    // Closing the preferences rebuilds the names of the entries already in the list. As a list job
    // it also redraws the grids with the new texts.
    connect(preferences, &PreferencesWindow::closed, this, [this] {
        listJob(QString(), [](Core& core) {
            if (const db::Status status = core.list.regenerateEpisodeNames(); !status)
                core.feedback.error(status.message());
        });
    });

    // A running job cannot touch widgets from its own thread, so it reaches the user through these
    // signals. The clipboard text takes the same way, because Qt's GUI classes belong to the
    // window thread.
    connect(&m_worker, &Worker::busyChanged, this, &MainWindow::setBusy);
    JobFeedback& feedback = m_worker.feedback();
    connect(&feedback, &JobFeedback::notified, this, &MainWindow::showNotification);
    connect(&feedback, &JobFeedback::asked, this, &MainWindow::askQuestion);
    connect(&feedback, &JobFeedback::progressChanged, this, &MainWindow::showProgress);
    connect(&feedback, &JobFeedback::clipboardText, this,
            [](const QString& text) { QGuiApplication::clipboard()->setText(text); });

    clearDetails();
    // An empty snapshot sets the captions and switches Rename off, so the window starts in the
    // same state as after the lists are cleared.
    showList({});
    setUpExtras();
    if (!notices.isEmpty())
        statusBar()->showMessage(notices.join(u"   "_s), 10000);
}

MainWindow::~MainWindow() = default;

// Builds the side where a show is found and its episodes are chosen. The local widgets are owned
// by their Qt parents; the members keep pointers to those which later methods fill or read.
void MainWindow::buildLeftSide(QWidget* side)
{
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* pair = named(new QSplitter(Qt::Vertical, side), u"SplitterShowsEpisodes"_s);
    layout->addWidget(pair, 1);
    pair->setChildrenCollapsible(false);

    // Shows and their details.
    auto* shows = new QWidget(pair);
    auto* showsLayout = new QVBoxLayout(shows);
    showsLayout->setContentsMargins(0, 0, 0, 0);
    m_headerShows = header(u"HeaderTVShows"_s, u"TV Shows"_s, shows);
    showsLayout->addWidget(m_headerShows);
    auto* searchRow = new QHBoxLayout;
    m_search = named(new QLineEdit(shows), u"edSearchSeries"_s, u"Search TV shows"_s);
    m_search->setPlaceholderText(u"Search: leave out the year and special characters, \"%\" is a wildcard, "
                                 u"part of the name or the English name works; or TVDB:12345, TMDB:12345, "
                                 u"TVMAZE:12345"_s);
    // The placeholder disappears once text is typed, while the tooltip keeps the search hints
    // within reach.
    m_search->setToolTip(m_search->placeholderText());
    auto* searchButton = button(u"btnSearchSeries"_s, u"Search"_s, shows);
    auto* history = named(new QToolButton(shows), u"btnHistoryMenu"_s, u"History"_s);
    history->setText(u"History"_s);
    history->setPopupMode(QToolButton::InstantPopup);
    auto* historyMenu = named(new QMenu(history), u"menuHistoryList"_s);
    history->setMenu(historyMenu);
    auto* language = named(new QToolButton(shows), u"btnChangeLanguage"_s, u"Language"_s);
    language->setText(u"English"_s);
    language->setPopupMode(QToolButton::InstantPopup);
    auto* getEpisodesButton = button(u"btnGetEpisodes"_s, u"Get Episodes"_s, shows);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(searchButton);
    searchRow->addWidget(history);
    searchRow->addWidget(language);
    searchRow->addWidget(getEpisodesButton);
    showsLayout->addLayout(searchRow);
    m_seriesFound = named(new QListView(shows), u"lbSeriesFound"_s, u"TV shows found"_s);
    m_seriesFound->setModel(m_seriesModel);
    m_seriesFound->setAlternatingRowColors(true);
    showsLayout->addWidget(m_seriesFound, 1);

    m_headerDetails = header(u"HeaderTVShowDetails"_s, u"TV Show Details"_s, shows);
    showsLayout->addWidget(m_headerDetails);
    auto* details = new QHBoxLayout;
    auto* bannerFrame = named(new QFrame(shows), u"BannerFrame"_s);
    bannerFrame->setFrameShape(QFrame::StyledPanel);
    auto* bannerLayout = new QVBoxLayout(bannerFrame);
    bannerLayout->setContentsMargins(1, 1, 1, 1);
    m_banner = named(new QLabel(bannerFrame), u"BannerImage"_s, u"Banner"_s);
    m_banner->setAlignment(Qt::AlignCenter);
    // The fixed size is also the target in showDetails, which scales each banner to the size of
    // this label. A label that grew with its picture would change the result of the next scaling.
    m_banner->setFixedSize(300, 55);
    m_banner->setScaledContents(false);
    bannerLayout->addWidget(m_banner);
    auto* facts = new QVBoxLayout;
    m_seriesTitle = named(new QLabel(shows), u"LabelSeriesTitle"_s);
    QFont bold = m_seriesTitle->font();
    bold.setBold(true);
    m_seriesTitle->setFont(bold);
    m_status = named(new QLabel(u"(N/A)"_s, shows), u"LabelStatus"_s);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_seriesTitle);
    titleRow->addWidget(m_status);
    titleRow->addStretch(1);
    facts->addLayout(titleRow);
    auto* factRow = new QHBoxLayout;
    factRow->addWidget(named(new QLabel(u"First Aired:"_s, shows), u"LabelFirstAired_Label"_s));
    m_firstAired = named(new QLabel(u"N/A"_s, shows), u"LabelFirstAired"_s);
    factRow->addWidget(m_firstAired);
    factRow->addSpacing(12);
    factRow->addWidget(named(new QLabel(u"Network:"_s, shows), u"LabelNetwork_Label"_s));
    m_network = named(new QLabel(u"N/A"_s, shows), u"LabelNetwork"_s);
    factRow->addWidget(m_network);
    factRow->addStretch(1);
    facts->addLayout(factRow);
    auto* linkRow = new QHBoxLayout;
    // Both labels work as links: showDetails gives them anchor text, and the linkActivated
    // handlers below act on the stored address and id.
    m_providerPage = named(new QLabel(shows), u"urlProviderShow"_s);
    m_copyId = named(new QLabel(shows), u"lblCopyProviderIDToClipboard"_s);
    linkRow->addWidget(m_providerPage);
    linkRow->addSpacing(12);
    linkRow->addWidget(m_copyId);
    linkRow->addStretch(1);
    facts->addLayout(linkRow);
    details->addWidget(bannerFrame);
    details->addLayout(facts, 1);
    showsLayout->addLayout(details);
    m_overview = named(new QPlainTextEdit(shows), u"memoOverview"_s, u"Overview"_s);
    m_overview->setReadOnly(true);
    m_overview->setMaximumHeight(70);
    m_seriesFound->setMinimumHeight(60);
    showsLayout->addWidget(m_overview);

    // Episodes.
    auto* episodes = new QWidget(pair);
    auto* episodesLayout = new QVBoxLayout(episodes);
    episodesLayout->setContentsMargins(0, 0, 0, 0);
    m_headerEpisodes = header(u"HeaderEpisodes"_s, u"Episodes"_s, episodes);
    episodesLayout->addWidget(m_headerEpisodes);
    m_episodesFound = named(new QListView(episodes), u"lbEpisodesFound"_s, u"Episodes found"_s);
    m_episodesFound->setModel(m_episodesModel);
    m_episodesFound->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_episodesFound->setAlternatingRowColors(true);
    episodesLayout->addWidget(m_episodesFound, 1);
    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(new QLabel(u"Order"_s, episodes));
    // Set before the toggled signals are connected, so this first choice does not start a
    // relisting.
    m_aired = named(new QRadioButton(u"Aired"_s, episodes), u"rbAirDateSort"_s);
    m_aired->setChecked(true);
    m_dvd = named(new QRadioButton(u"DVD"_s, episodes), u"rbDVDSortOrder"_s);
    m_continuous = named(new QCheckBox(u"Continuous"_s, episodes), u"cbContinuousNumbering"_s);
    m_selectedEpisodesLabel =
        named(new QLabel(selectedEpisodesText(0), episodes), u"LabelSelectedEpisodes"_s);
    auto* find = named(new QLineEdit(episodes), u"edFind"_s, u"Find episodes"_s);
    auto* clearFind = button(u"btnClearFind"_s, u"X"_s, episodes);
    clearFind->setAccessibleName(u"Clear find episodes"_s);
    auto* matching = named(new QLabel(episodes), u"LabelMatchingEpisodes"_s);
    orderRow->addWidget(m_aired);
    orderRow->addWidget(m_dvd);
    orderRow->addWidget(m_continuous);
    orderRow->addWidget(m_selectedEpisodesLabel);
    orderRow->addStretch(1);
    orderRow->addWidget(find);
    orderRow->addWidget(clearFind);
    orderRow->addWidget(matching);
    episodesLayout->addLayout(orderRow);
    clearFind->setFixedWidth(32);
    connect(clearFind, &QPushButton::clicked, find, &QLineEdit::clear);
    // setItemDelegate does not take ownership, so the view is made the parent and deletes the
    // delegate with itself.
    auto* delegate = new ListDelegate(m_episodesFound);
    m_episodesFound->setItemDelegate(delegate);
    m_seriesFound->setItemDelegate(new ListDelegate(m_seriesFound));
    // Finding does not filter the list: the delegate receives the text, the rows stay as they are
    // and the matches are counted for the label. It runs in the window and posts no job.
    connect(find, &QLineEdit::textChanged, this, [this, delegate, matching](const QString& text) {
        delegate->setFindText(text);
        // The model has not changed, so nothing else would make the view paint its rows with the
        // new find text.
        m_episodesFound->viewport()->update();
        if (text.isEmpty()) {
            matching->clear();
            return;
        }
        int matches = 0;
        for (const ListRow& row : m_episodesModel->rows()) {
            // Just the part behind the first tab is searched. In "1x02", tab, "Pilot" the tab is
            // at index 4, so the text from index 5, "Pilot", is tested. A row without a tab gives
            // -1 and is not counted.
            const qsizetype tab = row.text.indexOf(u'\t');
            if (tab >= 0 && likeContains(row.text.mid(tab + 1), text))
                ++matches;
        }
        // One hit reads "1 match"; zero and two read "0 matches" and "2 matches".
        matching->setText(QString::number(matches) + (matches == 1 ? u" match"_s : u" matches"_s));
    });

    auto* bottom = new QHBoxLayout;
    auto* quit = button(u"btnQuit"_s, u"Quit"_s, side);
    quit->setToolTip(u"Close KLVO"_s);
    auto* forceRefresh = button(u"btnForceRefresh"_s, u"Force Refresh"_s, side);
    forceRefresh->setToolTip(u"Force KLVO to update all show and episode information of the selected show"_s);
    bottom->addWidget(quit);
    bottom->addWidget(button(u"btnAbout"_s, u"About"_s, side));
    bottom->addWidget(button(u"btnWebsite"_s, u"Website"_s, side));
    bottom->addWidget(button(u"btnSettings"_s, u"Settings"_s, side));
    bottom->addStretch(1);
    bottom->addWidget(forceRefresh);
    bottom->addWidget(button(u"btnExportText"_s, u"Export"_s, side));
    layout->addLayout(bottom);

    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_search, &QLineEdit::returnPressed, this, &MainWindow::search);
    connect(searchButton, &QPushButton::clicked, this, &MainWindow::search);
    // textEdited fires for typing and not for setText, so a text set by the program leaves the
    // current show alone.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Any typing forgets the current show; an empty field empties details and episodes.
        m_currentShow = {};
        m_providerLink.clear();
        m_providerIdText.clear();
        // The browser on the worker keeps a current show of its own, which getEpisodes reads
        // there. It has to hear of the edit as well, or the old show would still deliver its
        // episodes.
        m_worker.post(QString(), [](Core& core) { core.browser.searchTextEdited(); });
        if (text.isEmpty()) {
            clearDetails();
            m_episodesModel->setRows({});
            updateEpisodeSelection();
        }
    });
    connect(m_seriesFound, &QListView::clicked, this, &MainWindow::selectShow);
    connect(getEpisodesButton, &QPushButton::clicked, this, &MainWindow::getEpisodes);
    // Connecting the DVD button is enough for the pair: the radio buttons exclude each other, so a
    // switch either way toggles it exactly once. A connection to Aired too would list the episodes
    // twice.
    connect(m_dvd, &QRadioButton::toggled, this, &MainWindow::relistEpisodes);
    connect(m_continuous, &QCheckBox::toggled, this, &MainWindow::relistEpisodes);
    connect(m_episodesFound, &QListView::doubleClicked, this, &MainWindow::addSelectedEpisodes);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_episodesFound->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::updateEpisodeSelection);
    connect(forceRefresh, &QPushButton::clicked, this, [this] {
        if (m_currentShow.value < 0)
            return;
        // Copied now, because the member may change while the job waits or runs.
        const providers::LongShowId id = m_currentShow;
        const QString lang = m_language;
        job<ShowPanel>(
            m_headerDetails, u"Downloading TV Show Details"_s,
            [id, lang](Core& core) {
                ShowPanel panel{core.cache.forceRefresh(id, lang), {}};
                return panel;
            },
            [this](ShowPanel panel) {
                showDetails(panel);
                // The refreshed details are on screen first; then the episodes are listed again,
                // as a separate job with its own header.
                getEpisodes();
            });
    });
    // The anchor carries a mere marker as its target. The real address is m_providerLink, which is
    // emptied together with the current show, hence the two tests.
    connect(m_providerPage, &QLabel::linkActivated, this, [this] {
        if (m_currentShow.value >= 0 && !m_providerLink.isEmpty())
            QDesktopServices::openUrl(QUrl(m_providerLink));
    });
    connect(m_copyId, &QLabel::linkActivated, this, [this] {
        if (m_currentShow.value < 0 || m_providerIdText.isEmpty())
            return;
        // Copies the same provider and number text that showDetails composed, and the notification
        // repeats it so the user sees what was copied.
        QGuiApplication::clipboard()->setText(m_providerIdText);
        showNotification(u"Copied the ID of \""_s + m_seriesTitle->text() + u"\" to your clipboard"_s,
                         u'(' + m_providerIdText + u')');
    });
    pair->setStretchFactor(0, 2);
    pair->setStretchFactor(1, 3);
    // setBusy disables these while a job runs. The search field and the list of shows are not
    // among them, so typing and picking remain possible, and their jobs are posted to the worker
    // as well.
    m_jobControls << searchButton << getEpisodesButton << forceRefresh << m_aired << m_dvd << m_continuous;
}

// Builds the two paired grids with their row buttons, the command buttons and the status line. The
// members set in here are needed by showList and setBusy, so this must run before the first of
// them is called.
void MainWindow::buildRightSide(QWidget* side)
{
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* pair = named(new QSplitter(Qt::Horizontal, side), u"SplitterSelectedLists"_s);
    layout->addWidget(pair, 1);

    // Makes one pane; `episodes` picks the names, the model and the list side, so both panes
    // behave alike. It captures by reference because it runs within this method, while the
    // handlers inside it outlive the method and capture by value.
    auto column = [&](bool episodes) {
        auto* pane = new QWidget(pair);
        auto* paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        QLabel* head = episodes ? header(u"HeaderSelectedEpisodes"_s, u"Selected Episodes"_s, pane)
                                : header(u"HeaderSelectedFiles"_s, u"Selected Files"_s, pane);
        paneLayout->addWidget(head);
        QTableView* view =
            episodes ? grid(u"sgSelectedEpisodes"_s, u"Selected episodes"_s, m_selectedEpisodesModel, pane)
                     : grid(u"sgSelectedFiles"_s, u"Selected files"_s, m_selectedFilesModel, pane);
        paneLayout->addWidget(view, 1);
        // Clicks select as the grid rules say; a drag moves the selected rows as one block.
        new GridMouse(view, [this, view, episodes](int target) {
            // The view is passed along with its side, and moveSelectedTo turns the drop target
            // into the row that the list expects.
            moveSelectedTo(episodes ? renamelist::Side::Episodes : renamelist::Side::Files, view, target);
        });
        auto* findRow = new QHBoxLayout;
        auto* find = episodes ? named(new QLineEdit(pane), u"edFindEpisode"_s, u"Find in selected episodes"_s)
                              : named(new QLineEdit(pane), u"edFindFile"_s, u"Find in selected files"_s);
        auto* clear = button(episodes ? u"btnClearFindEpisode"_s : u"btnClearFindFile"_s, u"X"_s, pane);
        clear->setAccessibleName(episodes ? u"Clear find in selected episodes"_s
                                          : u"Clear find in selected files"_s);
        clear->setFixedWidth(32);
        connect(clear, &QPushButton::clicked, find, &QLineEdit::clear);
        findRow->addWidget(find, 1);
        findRow->addWidget(clear);
        paneLayout->addLayout(findRow);
        auto* rowButtons = new QHBoxLayout;
        const QString which = episodes ? u"Episodes"_s : u"Files"_s;
        // The object names are put together from parts: for the episodes this gives
        // "btnMoveSelEpisodesUP", for the files "btnMoveSelFilesUP".
        auto* up = button(u"btnMoveSel"_s + which + u"UP"_s, QString(QChar(0x25B2)), pane);
        up->setAccessibleName(u"Move selected "_s + which.toLower() + u" up"_s);
        auto* down = button(u"btnMoveSel"_s + which + u"DOWN"_s, QString(QChar(0x25BC)), pane);
        down->setAccessibleName(u"Move selected "_s + which.toLower() + u" down"_s);
        auto* remove = button(episodes ? u"btnRemoveEpisodes"_s : u"btnRemoveFile"_s, u"Remove"_s, pane);
        auto* clearList = button(episodes ? u"btnClearEpisodes"_s : u"btnClearFiles"_s, u"Clear"_s, pane);
        for (QPushButton* b : {up, down})
            b->setFixedWidth(32);
        rowButtons->addWidget(up);
        rowButtons->addWidget(down);
        rowButtons->addStretch(1);
        rowButtons->addWidget(remove);
        rowButtons->addWidget(clearList);
        paneLayout->addLayout(rowButtons);
        const renamelist::Side listSide = episodes ? renamelist::Side::Episodes : renamelist::Side::Files;
        connect(up, &QPushButton::clicked, this, [this, listSide] { moveSelected(listSide, true); });
        connect(down, &QPushButton::clicked, this, [this, listSide] { moveSelected(listSide, false); });
        connect(remove, &QPushButton::clicked, this, [this, listSide] { removeSelected(listSide); });
        connect(clearList, &QPushButton::clicked, this, [this, episodes] {
            // The two flags say which side is emptied: the episodes pane sends (true, false), the
            // files pane (false, true). The rows of the other side remain and are paired anew.
            listJob(QString(), [episodes](Core& core) { (void)core.list.clear(episodes, !episodes); });
        });
        m_jobControls << up << down << remove << clearList;
        if (episodes) {
            m_selectedEpisodes = view;
            m_headerSelectedEpisodes = head;
        } else {
            m_selectedFiles = view;
            m_headerFiles = head;
        }
    };
    // The order of the calls is the order in the splitter: episodes on the left, files on the
    // right.
    column(true);
    column(false);
    pair->setChildrenCollapsible(false);

    // Both grids show the same rows side by side: scrolling one scrolls the other.
    connect(m_selectedEpisodes->verticalScrollBar(), &QScrollBar::valueChanged,
            m_selectedFiles->verticalScrollBar(), &QScrollBar::setValue);
    // The two connections do not chase each other: setValue with the value a scroll bar already
    // has emits no valueChanged, so the echo ends after one step.
    connect(m_selectedFiles->verticalScrollBar(), &QScrollBar::valueChanged,
            m_selectedEpisodes->verticalScrollBar(), &QScrollBar::setValue);
    // The model reports the id of the entry and not its row, so the edit reaches the right episode
    // even if the rows have moved. An emptied cell brings back the built name, and the redraw
    // after the job shows it.
    connect(m_selectedEpisodesModel, &RowsModel::edited, this, [this](qint64 id, const QString& text) {
        listJob(QString(), [id, text](Core& core) { (void)core.list.editName(id, text); });
    });

    auto* commands = new QHBoxLayout;
    auto* addEpisodes = button(u"btnAddEpisodes"_s, u"Add Episodes"_s, side);
    auto* addDir = button(u"btnAddDir"_s, u"Add Dirs"_s, side);
    auto* addFile = button(u"btnAddFile"_s, u"Add Files"_s, side);
    auto* sortFiles = button(u"btnSortFiles"_s, u"Sort Files"_s, side);
    auto* sortEpisodes = button(u"btnSortEpisodes"_s, u"Sort Episodes"_s, side);
    m_rename = button(u"btnRename"_s, u"Cannot Rename"_s, side);
    m_rename->setToolTip(u"Rename the files of the list to the names beside them. Shortcut: F9"_s);
    auto* resetSize = button(u"btnResetListSize"_s, u"Reset Size"_s, side);
    auto* clearAll = button(u"btnClearAllSelectedItems"_s, u"Clear Lists"_s, side);
    m_cancel = button(u"btnCancelJob"_s, u"Cancel"_s, side);
    m_cancel->setToolTip(u"Stop the work under way (Esc)"_s);
    // setBusy shows the button as long as the worker has something to do.
    m_cancel->hide();
    for (QPushButton* b : {addEpisodes, addDir, addFile, sortFiles, sortEpisodes})
        commands->addWidget(b);
    commands->addStretch(1);
    layout->addLayout(commands);
    auto* finish = new QHBoxLayout;
    finish->addWidget(m_cancel);
    finish->addStretch(1);
    finish->addWidget(resetSize);
    finish->addWidget(clearAll);
    finish->addWidget(m_rename);
    m_rename->setMinimumWidth(140);
    layout->addLayout(finish);

    auto* status = new QHBoxLayout;
    m_selectedItemsWarning = named(new QLabel(side), u"LabelSelectedItemsWarning"_s);
    m_selectedItems = named(new QLabel(side), u"LabelSelectedItems"_s);
    status->addWidget(m_selectedItemsWarning);
    status->addWidget(m_selectedItems);
    status->addWidget(named(new QLabel(side), u"lblFoundMatches"_s));
    status->addStretch(1);
    // These labels are addressed by name later: the AutoDetect one by the preferences, the
    // CodecDetect one by showProgress, which borrows it for its counts.
    for (const auto& [name, caption] : {std::pair{u"lblAutoDetectEnabled"_s, u"AutoDetect"_s},
                                        std::pair{u"lblAutoSortEnabled"_s, u"AutoSort"_s},
                                        std::pair{u"lblCodecDetect"_s, u"CodecDetect"_s}})
        status->addWidget(named(new QLabel(caption, side), name, caption));
    layout->addLayout(status);

    connect(addEpisodes, &QPushButton::clicked, this, &MainWindow::addSelectedEpisodes);
    connect(addFile, &QPushButton::clicked, this, &MainWindow::addFilesDialog);
    connect(addDir, &QPushButton::clicked, this, &MainWindow::addDirDialog);
    connect(sortFiles, &QPushButton::clicked, this,
            [this] { listJob(QString(), [](Core& core) { (void)core.list.autoSortFiles(); }); });
    connect(sortEpisodes, &QPushButton::clicked, this,
            [this] { listJob(QString(), [](Core& core) { (void)core.list.sortEpisodes(); }); });
    connect(m_rename, &QPushButton::clicked, this, &MainWindow::renameFiles);
    connect(clearAll, &QPushButton::clicked, this,
            [this] { listJob(QString(), [](Core& core) { (void)core.list.clearAll(); }); });
    connect(m_cancel, &QPushButton::clicked, &m_worker, &Worker::cancel);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Without work under way the key does nothing here.
    connect(escape, &QShortcut::activated, this, [this] {
        if (isBusy())
            m_worker.cancel();
    });
    // Halves the two lists and gives the left side its 624 pixels. With a pair 1005 wide and a
    // handle of 5, each list gets 500; with 1305 for the whole and a handle of 5, the split is 624
    // and 676.
    connect(resetSize, &QPushButton::clicked, this, [this, pair] {
        const int half = (pair->width() - pair->handleWidth()) / 2;
        pair->setSizes({half, half});
        if (auto* main = qobject_cast<QSplitter*>(centralWidget())) {
            const int total = main->width() - main->handleWidth();
            main->setSizes({624, total - 624});
        }
    });
    // Rename is left out on purpose of this list's rule: it depends on the counts as well as on
    // the worker, so setBusy and showList decide it separately.
    m_jobControls << addEpisodes << addDir << addFile << sortFiles << sortEpisodes << clearAll;
}

// The window is the parent and deletes the action, and the object name makes it findable. Without
// a shortcut the action is reached through its menu alone.
QAction* MainWindow::action(const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

void MainWindow::buildMenus()
{
    // Returns a handler that presses the named button, so a menu item and its button share one
    // path and one enabled state. The button is looked up when the item is chosen; an unknown name
    // or a disabled button means that nothing happens.
    auto click = [this](const QString& buttonName) {
        return [this, buttonName] {
            if (auto* b = findChild<QPushButton*>(buttonName); b && b->isEnabled())
                b->click();
        };
    };
    QMenu* file = menuBar()->addMenu(u"File"_s);
    file->setObjectName(u"menuFile"_s);
    QAction* addFiles = action(u"CommonMenu_AddFiles"_s, u"Add File(s)"_s, QKeySequence(u"Ctrl+O"_s));
    connect(addFiles, &QAction::triggered, this, click(u"btnAddFile"_s));
    QAction* addDir = action(u"CommonMenu_AddDir"_s, u"Add Directory"_s, QKeySequence(u"Ctrl+Shift+O"_s));
    connect(addDir, &QAction::triggered, this, click(u"btnAddDir"_s));
    QAction* sortFiles =
        action(u"CommonMenu_SortFiles"_s, u"Sort \"Selected Files\""_s, QKeySequence(u"Ctrl+Shift+F"_s));
    connect(sortFiles, &QAction::triggered, this, click(u"btnSortFiles"_s));
    QAction* selectAllFiles =
        action(u"CommonMenu_SelectAllFiles"_s, u"Select All Files in \"Selected Files\""_s);
    // Selecting changes no table, so this acts on the view directly, without a job. That is also
    // why the select and deselect actions are not in m_jobActions.
    connect(selectAllFiles, &QAction::triggered, this, [this] { m_selectedFiles->selectAll(); });
    QAction* deselectFiles =
        action(u"CommonMenu_DeselectAllFiles"_s, u"Deselect All Files in \"Selected Files\""_s);
    connect(deselectFiles, &QAction::triggered, this, [this] { m_selectedFiles->clearSelection(); });
    QAction* removeFiles =
        action(u"CommonMenu_RemoveSelectedFiles"_s, u"Remove Selected Files from \"Selected Files\""_s);
    connect(removeFiles, &QAction::triggered, this, click(u"btnRemoveFile"_s));
    QAction* clearFiles = action(u"CommonMenu_RemoveAllFiles"_s, u"Clear \"Selected Files\""_s);
    connect(clearFiles, &QAction::triggered, this, click(u"btnClearFiles"_s));
    QAction* clearBoth =
        action(u"CommonMenu_RemoveAllFilesEpisodes"_s,
               u"Clear \"Selected Episodes\" and \"Selected Files\""_s, QKeySequence(u"Ctrl+Shift+Del"_s));
    connect(clearBoth, &QAction::triggered, this, click(u"btnClearAllSelectedItems"_s));
    m_renameAction = action(u"CommonMenu_RenameFiles"_s, u"Cannot Rename"_s, QKeySequence(Qt::Key_F9));
    // Goes to the method and not through the button; renameFiles checks the counts and the worker
    // itself.
    connect(m_renameAction, &QAction::triggered, this, &MainWindow::renameFiles);
    m_undoAction = action(u"CommonMenu_UndoLastRename"_s, u"Undo Last Rename"_s, QKeySequence::Undo);
    // Ctrl+Z belongs to a text field while one has the focus.
    connect(m_undoAction, &QAction::triggered, this, &MainWindow::undoLastRename);
    QAction* preferences = action(u"NotApple_Preferences"_s, u"Preferences"_s, QKeySequence(u"Ctrl+,"_s));
    connect(preferences, &QAction::triggered, this, click(u"btnSettings"_s));
    QAction* exit = action(u"NotApple_Exit"_s, u"Exit"_s, QKeySequence(u"Ctrl+Q"_s));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    file->addActions({addFiles, addDir});
    file->addSeparator();
    file->addActions({sortFiles, selectAllFiles, deselectFiles});
    file->addSeparator();
    file->addActions({removeFiles, clearFiles, clearBoth});
    file->addSeparator();
    file->addActions({m_renameAction, m_undoAction});
    file->addSeparator();
    file->addActions({preferences, exit});
    // A text field with the focus keeps Ctrl+Z for itself (it overrides window shortcuts).
    addAction(m_undoAction);
    // An action held by the window as well as by a menu keeps its shortcut independent of the
    // menu.
    addAction(m_renameAction);

    QMenu* episodes = menuBar()->addMenu(u"Episodes"_s);
    episodes->setObjectName(u"menuEpisodesMain"_s);
    QAction* addSelected =
        action(u"CommonMenu_AddEpisodes"_s, u"Add Selected Episodes to \"Selected Episodes\""_s);
    connect(addSelected, &QAction::triggered, this, &MainWindow::addSelectedEpisodes);
    QAction* addAll = action(u"CommonMenu_AddAllEpisodes"_s, u"Add All Episodes to \"Selected Episodes\""_s);
    // Selects everything and then adds the selection. The season headers get selected too, but
    // selectedIds leaves them out.
    connect(addAll, &QAction::triggered, this, [this] {
        m_episodesFound->selectAll();
        addSelectedEpisodes();
    });
    QAction* selectAll = action(u"CommonMenu_SelectAllFoundEpisodes"_s, u"Select All Episodes"_s);
    connect(selectAll, &QAction::triggered, this, [this] { m_episodesFound->selectAll(); });
    QAction* deselectAll = action(u"CommonMenu_DeselectAllFoundEpisodes"_s, u"Deselect All Episodes"_s);
    connect(deselectAll, &QAction::triggered, this, [this] { m_episodesFound->clearSelection(); });
    QAction* sortEpisodes = action(u"CommonMenu_SortEpisodes"_s, u"Sort \"Selected Episodes\""_s,
                                   QKeySequence(u"Ctrl+Shift+E"_s));
    connect(sortEpisodes, &QAction::triggered, this, click(u"btnSortEpisodes"_s));
    QAction* removeEpisodes = action(u"CommonMenu_RemoveSelectedEpisodes"_s,
                                     u"Remove Selected Episodes from \"Selected Episodes\""_s);
    connect(removeEpisodes, &QAction::triggered, this, click(u"btnRemoveEpisodes"_s));
    QAction* clearEpisodes = action(u"CommonMenu_RemoveAllEpisodes"_s, u"Clear \"Selected Episodes\""_s);
    connect(clearEpisodes, &QAction::triggered, this, click(u"btnClearEpisodes"_s));
    episodes->addActions({addSelected, addAll});
    episodes->addSeparator();
    episodes->addActions({selectAll, deselectAll});
    episodes->addSeparator();
    episodes->addActions({sortEpisodes, removeEpisodes, clearEpisodes});

    QMenu* history = menuBar()->addMenu(u"History"_s);
    history->setObjectName(u"menuHistory"_s);
    QMenu* options = history->addMenu(u"Search Options"_s);
    options->setObjectName(u"menuMain_SearchOptions"_s);
    QMenu* languages = menuBar()->addMenu(u"Search Language"_s);
    languages->setObjectName(u"CommonMenu_SearchLanguage"_s);
    // The caption is copied once from the button made by buildLeftSide, so that side must exist by
    // now.
    QAction* current = languages->addAction(findChild<QToolButton*>(u"btnChangeLanguage"_s)->text());
    current->setCheckable(true);
    current->setChecked(true);

    QMenu* help = menuBar()->addMenu(u"Help"_s);
    help->setObjectName(u"menuHelp"_s);
    QAction* resetWindow = action(u"NotApple_ResetWindowSize"_s, u"Default Window Size and Position"_s);
    // The steps build on each other: a maximized window is first made normal, then sized and
    // centred, and the lists are divided last, since that step computes from the widths then in
    // force.
    connect(resetWindow, &QAction::triggered, this, [this] {
        showNormal();
        resize(minimumWindowSize);
        if (const QScreen* screen = this->screen()) {
            QRect frame = geometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        findChild<QPushButton*>(u"btnResetListSize"_s)->click();
    });
    QAction* log =
        action(u"NotApple_ShowAutoDetectLog"_s, u"Open AutoDetect Log Window"_s, QKeySequence(Qt::Key_F3));
    QAction* about = action(u"NotApple_About"_s, u"About Kelvo"_s, QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, click(u"btnAbout"_s));
    help->addActions({resetWindow, log, about});

    // The menu counterpart of m_jobControls. The rename action is missing for the same reason as
    // its button: the counts have a say in it.
    m_jobActions << addFiles << addDir << sortFiles << removeFiles << clearFiles << clearBoth << m_undoAction
                 << addSelected << addAll << sortEpisodes << removeEpisodes << clearEpisodes;
}

// Runs `work` on the worker and hands its result to `done`, which may touch the widgets. `work`
// must not: it gets the Core and whatever values it captured. With a header and a caption the
// header shows the caption until the result arrives; a null header or an empty caption leaves the
// headers alone.
template <class Result>
void MainWindow::job(QLabel* head, const QString& busyCaption, std::function<Result(Core&)> work,
                     std::function<void(Result)> done)
{
    if (head && !busyCaption.isEmpty()) {
        // Keeps the resting caption once. If a second show is picked while the first still loads,
        // the header already reads "Downloading TV Show Details"; saving that would make it the
        // permanent text.
        if (!m_headerCaptions.contains(head))
            m_headerCaptions.insert(head, head->text());
        head->setText(busyCaption);
        theme::styleHeader(head, true);
    }
    m_worker.post<Result>(busyCaption, std::move(work), [this, head, done = std::move(done)](Result result) {
        // Taking the caption out of the map also marks the header as free, which showProgress
        // tests. A second job that ends on the same header finds no entry and changes nothing.
        if (head && m_headerCaptions.contains(head)) {
            head->setText(m_headerCaptions.take(head));
            theme::styleHeader(head, false);
        }
        // Runs after the header is restored, because `done` may post another job; restoring later
        // could wipe out the busy caption of that job.
        done(std::move(result));
    });
}

// The common path of the commands on the selected lists. The snapshot is taken in the same job,
// right after the work, so no other job comes between them. It is taken after a failed command
// too, and then shows what the tables still hold.
void MainWindow::listJob(const QString& busyCaption, std::function<void(Core&)> work, QLabel* head)
{
    job<ListSnapshot>(
        head, busyCaption,
        [work = std::move(work)](Core& core) {
            work(core);
            return core.listSnapshot();
        },
        [this](ListSnapshot list) { showList(list); });
}

// A field with nothing but blanks starts no search, and blanks around the text are cut off. The
// found shows replace the earlier ones.
void MainWindow::search()
{
    const QString text = m_search->text().trimmed();
    if (text.isEmpty())
        return;
    // The job gets copies of the text and the language, since the members belong to the window
    // thread and may change before the worker gets to it.
    const QString lang = m_language;
    job<QList<providers::SearchResultEntry>>(
        m_headerShows, u"Looking for TV Show(s)"_s,
        [text, lang](Core& core) { return core.browser.search(text, lang); },
        [this](QList<providers::SearchResultEntry> found) {
            QList<ListRow> rows;
            for (const providers::SearchResultEntry& entry : found)
                rows.append({entry.text, entry.id.value, {}});
            m_seriesModel->setRows(rows);
            // The details belonged to a show of the earlier result. This also forgets the window's
            // current show, so nothing acts on a show that is no longer chosen.
            clearDetails();
            // A single hit is opened at once. setCurrentIndex emits no clicked signal, so
            // selectShow has to be called as well.
            if (rows.size() == 1) {
                m_seriesFound->setCurrentIndex(m_seriesModel->index(0));
                selectShow(m_seriesModel->index(0));
            }
        });
}

// Loads the details of the clicked show and makes it the current one, for the worker and for the
// window. It does not list the episodes; that is left to getEpisodes.
void MainWindow::selectShow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const providers::LongShowId id{index.data(RowsModel::IdRole).toLongLong()};
    const QString lang = m_language;
    job<ShowPanel>(
        m_headerDetails, u"Downloading TV Show Details"_s,
        [id, lang](Core& core) {
            ShowPanel panel{core.browser.select(id, lang), {}};
            // The list keeps the show for its own commands. When no details came, the empty id is
            // stored, so a failed choice does not leave the previous show in force.
            core.list.context().currentShow = panel.details ? id : providers::LongShowId{};
            if (panel.details) {
                // The banner is read here, off the window thread; nothing is downloaded.
                const QString banner =
                    providers::artworkFileName(core.session.dataFolder(), id, providers::ArtworkKind::Banner);
                // The image is loaded here as a QImage, which may be used outside the window
                // thread; showDetails turns it into a QPixmap, which belongs to that thread.
                if (!banner.isEmpty())
                    panel.banner.load(banner);
            }
            return panel;
        },
        [this, id](ShowPanel panel) {
            // The window's copy follows when the result arrives. Until then m_currentShow still
            // holds the earlier value, so a job queued behind this one has to ask the browser
            // instead.
            m_currentShow = panel.details ? id : providers::LongShowId{};
            showDetails(panel);
        });
}

// Lists the episodes of the current show, in the order chosen by the buttons. Without a current
// show it falls back on the highlighted row of the found shows and selects that first.
void MainWindow::getEpisodes()
{
    if (m_currentShow.value < 0) {
        if (const QModelIndex index = m_seriesFound->currentIndex(); index.isValid())
            selectShow(index);
    }
    const QString lang = m_language;
    const naming::EpisodeOrder ord = order();
    // Queued after a selection the line above may have posted: the show is known by then.
    job<std::pair<providers::LongShowId, QList<catalogue::EpisodeListEntry>>>(
        m_headerEpisodes, u"Retrieving TV Show Episode(s)"_s,
        [lang, ord](Core& core) {
            // Asked on the worker, because the selection posted just before has updated the
            // browser by now but not yet m_currentShow in the window.
            const providers::LongShowId id = core.browser.currentShow();
            // No show, or a selection that failed: the empty list travels back and clears the rows
            // of the earlier show.
            if (id.value < 0)
                return std::pair{id, QList<catalogue::EpisodeListEntry>{}};
            core.cache.getEpisodes(id, lang);
            // The list remembers the order too, so the entries added from these episodes are
            // numbered as they are shown.
            core.list.context().order = ord;
            return std::pair{id, core.cache.episodeList(id, lang, ord.dvd, ord.continuous)};
        },
        [this](std::pair<providers::LongShowId, QList<catalogue::EpisodeListEntry>> result) {
            m_episodesModel->setRows(episodeRows(result.second));
            updateEpisodeSelection();
            // Get Episodes recorded the show in the history.
            reloadHistory();
        });
}

// Runs when the order or the numbering is switched. It lists the episodes from the cache without
// fetching them again; with an empty list there is nothing to sort, and getEpisodes reads the
// buttons itself later.
void MainWindow::relistEpisodes()
{
    if (m_episodesModel->rowCount() == 0)
        return;
    const QString lang = m_language;
    const naming::EpisodeOrder ord = order();
    // The old rows go at once, so none can be picked in the old order while the list context
    // changes to the new one.
    m_episodesModel->setRows({});
    job<QList<catalogue::EpisodeListEntry>>(
        m_headerEpisodes, u"Sorting Episodes"_s,
        [lang, ord](Core& core) {
            core.list.context().order = ord;
            const providers::LongShowId id = core.browser.currentShow();
            // The user may have typed in the search field in the meantime, which leaves the
            // browser without a show; the list then stays empty.
            return id.value < 0 ? QList<catalogue::EpisodeListEntry>{}
                                : core.cache.episodeList(id, lang, ord.dvd, ord.continuous);
        },
        [this](QList<catalogue::EpisodeListEntry> entries) {
            m_episodesModel->setRows(episodeRows(entries));
            updateEpisodeSelection();
        });
}

// The first member is the DVD order, the second the continuous numbering. Both unchecked means the
// aired order, so that button need not be read.
naming::EpisodeOrder MainWindow::order() const
{
    return {m_dvd->isChecked(), m_continuous->isChecked()};
}

// Gives the ids of the selected entries from top to bottom. The list commands work with ids
// because rows are renumbered by each command, while an id stays with its entry.
QList<qint64> MainWindow::selectedIds(QAbstractItemView* view) const
{
    QModelIndexList rows = view->selectionModel()->selectedRows();
    // The selection model does not promise an order by row. Rows selected as 5, 2, 9 are put back
    // to 2, 5, 9, so episodes are added and blocks are moved in the order seen.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<qint64> ids;
    for (const QModelIndex& index : rows) {
        const qint64 id = index.data(RowsModel::IdRole).toLongLong();
        // Id 0 and the header marker stand for rows without an entry, which the user can select
        // but no command may receive.
        if (id != 0 && id != catalogue::EpisodeListEntry::headerMarker)
            ids << id;
    }
    return ids;
}

void MainWindow::addSelectedEpisodes()
{
    // A selection of headers alone gives an empty list, and no job is posted.
    const QList<qint64> ids = selectedIds(m_episodesFound);
    if (ids.isEmpty())
        return;
    listJob(
        u"Adding Episode(s)"_s, [ids](Core& core) { core.list.addEpisodes(ids); }, m_headerSelectedEpisodes);
}

// The shared end of both dialogs and of dropping; files and folders may be mixed.
void MainWindow::addPaths(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    listJob(
        u"Importing Video File(s)"_s,
        [paths](Core& core) {
            // Folders are scanned here, on the worker: the window never reads the disk.
            QList<renamelist::NotImported> skipped;
            // collect fills `skipped` while it scans, so it has to run before the report below,
            // which then comes when the import is done.
            core.intake.importFiles(core.intake.collect(paths, &skipped));
            core.intake.reportNotImported(skipped);
            // The entries AutoDetect added get their names and texts after the batch.
            (void)core.list.regenerateEpisodeNames(); // a failure was reported to the user
        },
        m_headerFiles);
}

void MainWindow::addFilesDialog()
{
    auto* dialog = new QFileDialog(this, u"Add File(s)"_s);
    dialog->setObjectName(u"dlgAddFiles"_s);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    QString filter = renamelist::addFilesFilter(m_prefs.AllowAudioFiles);
    // Turns the filter into Qt's form. "Video|*.mkv;*.avi" becomes "Video (*.mkv *.avi", and the
    // closing bracket is added in the next line.
    filter.replace(u'|', u" ("_s).replace(u';', u' ');
    dialog->setNameFilters({filter + u')', u"All Files (*)"_s});
    // The dialog is opened without waiting for it, so it cannot live on the stack; it deletes
    // itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::filesSelected, this, &MainWindow::addPaths);
    dialog->open();
}

void MainWindow::addDirDialog()
{
    auto* dialog = new QFileDialog(this, u"Add Directory"_s);
    dialog->setObjectName(u"dlgAddDir"_s);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // In directory mode the same signal delivers the chosen folder as its path, so addPaths needs
    // no second form; the folder is searched on the worker.
    connect(dialog, &QFileDialog::filesSelected, this, &MainWindow::addPaths);
    dialog->open();
}

// Serves the Remove buttons, their menu items and the Delete key. The ids are taken now, so a
// later change of selection does not alter what is removed.
void MainWindow::removeSelected(renamelist::Side side)
{
    const bool episodes = side == renamelist::Side::Episodes;
    const QList<qint64> ids = selectedIds(episodes ? m_selectedEpisodes : m_selectedFiles);
    if (ids.isEmpty())
        return;
    listJob(QString(), [ids, episodes](Core& core) {
        (void)(episodes ? core.list.removeEpisodes(ids) : core.list.removeFiles(ids));
    });
}

// Moves the selected entries of one side by a row; the other side keeps its order, so the files
// get other names beside them.
void MainWindow::moveSelected(renamelist::Side side, bool up)
{
    QTableView* view = side == renamelist::Side::Episodes ? m_selectedEpisodes : m_selectedFiles;
    const QList<qint64> ids = selectedIds(view);
    if (ids.isEmpty())
        return;
    // The rebuilt grid selects the moved block again by its ids.
    listJob(QString(), [ids, side, up](Core& core) {
        (void)(up ? core.list.moveUp(side, ids) : core.list.moveDown(side, ids));
    });
}

// Handles a drop. A drop during a job is ignored, since the rows under the mouse may no longer
// match the tables when the move would run.
void MainWindow::moveSelectedTo(renamelist::Side side, QTableView* view, int target)
{
    const QList<qint64> ids = selectedIds(view);
    if (ids.isEmpty() || isBusy())
        return;
    // One flag for each row of the grid as it stands, so the flags can be indexed with the row
    // numbers in `order`.
    QList<bool> selected(view->model()->rowCount(), false);
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        selected[index.row()] = true;
    // The list puts the block just above the row it is given: the row that follows the block
    // once it has moved, or the end.
    const QList<int> order = GridSelection::movedOrder(selected, target);
    // Walks back from the end past the rows that follow the block. With rows 1 and 2 selected and
    // the order 0, 3, 1, 2, 4, `end` goes from 5 to 4 and the block belongs above row 4. With 0,
    // 3, 4, 1, 2 it stays 5, which means the end.
    qsizetype end = order.size();
    while (end > 0 && !selected[order[end - 1]])
        --end;
    const int above = end < order.size() ? order[end] : int(order.size());
    // The rebuilt grid selects the moved block again by its ids.
    listJob(QString(), [ids, side, above](Core& core) { (void)core.list.moveTo(side, ids, above); });
}

// The shortcut and the menu come here directly, so the conditions are tested again: both lists
// equally long, not empty, and no job running. The counts are those of the last snapshot shown.
void MainWindow::renameFiles()
{
    if (!m_list.counts.canRename() || isBusy())
        return;
    // The warning and the summary are asked by the run itself and answered by this window.
    listJob(
        u"Renaming File(s)"_s, [](Core& core) { core.renameRun.run(); }, m_headerFiles);
}

// Asks first and starts the undo from the answer. The box is opened without blocking, so this
// method returns before the user has decided.
void MainWindow::undoLastRename()
{
    if (isBusy())
        return;
    auto* box = new QMessageBox(QMessageBox::Question, u"Kelvo"_s,
                                u"Move the files of the last rename back where they were?"_s,
                                QMessageBox::Ok | QMessageBox::Cancel, this);
    box->setObjectName(u"dlgUndoConfirm"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this](int result) {
        // Escape and closing the box count as a refusal, as only OK goes on.
        if (result != QMessageBox::Ok)
            return;
        undoJob(false);
    });
    box->open();
}

// Undoes the last rename and reports the outcome. The first call comes with false; the result box
// may call it again with true, to give up on the files that could not be moved back.
void MainWindow::undoJob(bool giveUp)
{
    job<std::pair<rename::UndoReport, ListSnapshot>>(
        m_headerFiles, u"Undoing Last Rename"_s,
        [giveUp](Core& core) {
            rename::UndoReport report = core.renameRun.undoLastRun(false, giveUp);
            // The list is read in the same job, so the grids show the state right after the undo.
            return std::pair{report, core.listSnapshot()};
        },
        [this](std::pair<rename::UndoReport, ListSnapshot> outcome) {
            showList(outcome.second);
            const rename::UndoReport& report = outcome.first;
            // A file with an empty problem text was moved back; the others are listed with their
            // path.
            QStringList problems;
            for (const rename::UndoneFile& file : report.files)
                if (!file.problem.isEmpty())
                    problems << file.path + u": "_s + file.problem;
            // A failed status comes first, since the counts mean nothing then; run 0 means there
            // was nothing to undo. Otherwise a total of 10 with 2 problems reads "8 of 10 files
            // were moved back."
            QString text;
            if (!report.status)
                text = u"The rename journal could not be read or written:\n"_s + report.status.message();
            else if (report.run == 0)
                text = u"There is no rename to undo."_s;
            else
                text = QString::number(report.total - problems.size()) + u" of "_s +
                       QString::number(report.total) + u" files were moved back."_s;
            if (!problems.isEmpty())
                text += u"\n\nNot moved back:\n"_s + problems.join(u'\n');
            // Giving up is offered when the journal worked, the run is not complete and at least
            // one file has a problem. In the other cases there are no files left to decide about.
            const bool partial = report.status && !report.complete && !problems.isEmpty();
            if (partial)
                text += u"\n\nThe run stays the last one: Undo tries these files again once the problems are"
                        u" mended. Give up on them to leave them where they are."_s;
            // Information stands for a good status without problems, Warning for a good status
            // with some, Critical for a failed status.
            auto* done = new QMessageBox(report.status && problems.isEmpty()
                                             ? QMessageBox::Information
                                             : (report.status ? QMessageBox::Warning : QMessageBox::Critical),
                                         u"Undo Last Rename"_s, text, QMessageBox::Ok, this);
            QPushButton* giveUpButton =
                partial ? done->addButton(u"Give Up on Them"_s, QMessageBox::DestructiveRole) : nullptr;
            done->setObjectName(u"dlgUndoResult"_s);
            done->setAttribute(Qt::WA_DeleteOnClose);
            // The result code does not identify a button added by hand, so the clicked button
            // itself is compared. The null test comes first, for a box without the extra button.
            connect(done, &QMessageBox::finished, this, [this, done, giveUpButton] {
                if (giveUpButton && done->clickedButton() == giveUpButton)
                    undoJob(true);
            });
            done->open();
        });
}

// Puts the panel into its state without a show. The stored link and id are emptied along with the
// texts, so the link handlers have nothing to act on. The list of episodes is not touched; a
// caller who wants it empty does that itself.
void MainWindow::clearDetails()
{
    m_currentShow = {};
    m_providerLink.clear();
    m_providerIdText.clear();
    m_banner->clear();
    m_banner->setText(u"Banner not available"_s);
    m_seriesTitle->setText(u"Nothing Selected or Data Incomplete"_s);
    m_firstAired->setText(u"---"_s);
    m_network->setText(u"---"_s);
    m_status->setText(u"---"_s);
    m_overview->setPlainText(u"(no overview)"_s);
    m_providerPage->setText(u" "_s);
    // A disabled label does not react to clicks, so the blank links are dead until showDetails
    // enables them.
    m_providerPage->setEnabled(false);
    m_copyId->setText(u" "_s);
    m_copyId->setEnabled(false);
}

// Fills the panel from a finished job. A panel without details is the sign of a failed selection
// or refresh and gives the empty state.
void MainWindow::showDetails(const ShowPanel& panel)
{
    if (!panel.details) {
        clearDetails();
        return;
    }
    const catalogue::ShowDetails& show = *panel.details;
    QString title = show.name;
    // With the preference on, "Show: Part Two" is displayed as "Show Part Two". The local copy is
    // changed, not the details.
    if (m_prefs.ShowNameStripColon)
        title.remove(u':');
    m_seriesTitle->setText(title);
    m_firstAired->setText(show.firstAired);
    m_network->setText(show.network);
    m_status->setText(catalogue::statusText(show.status));
    if (panel.banner.isNull()) {
        m_banner->setText(u"Banner not available"_s);
    } else {
        // The banner keeps its proportions within 300 by 55. A picture of 600 by 100 is limited by
        // the width and becomes 300 by 50.
        m_banner->setPixmap(QPixmap::fromImage(
            panel.banner.scaled(m_banner->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    m_providerLink = show.providerLink;
    // Joins the provider and the number as in "TVDB:12345", the form that the hint of the search
    // field names.
    m_providerIdText = show.provider + u':' + QString::number(show.providerId);
    m_providerPage->setText(u"<a href=\"page\">Open "_s + show.provider + u" page</a>"_s);
    m_providerPage->setEnabled(true);
    m_copyId->setText(u"<a href=\"id\">Copy "_s + show.provider + u" ID</a>"_s);
    m_copyId->setEnabled(true);
    m_overview->setPlainText(show.overview.isEmpty() ? u"(no overview)"_s : show.overview);
}

// Draws a snapshot: both grids, the status line and the state of Rename. The order inside counts,
// as the selection must be read before the rows are replaced and set again after the padding.
void MainWindow::showList(const ListSnapshot& list)
{
    // Kept because renameFiles and setBusy need the counts later, when no snapshot is at hand.
    m_list = list;
    QList<ListRow> episodes;
    for (const renamelist::EpisodeEntry& entry : list.episodes)
        episodes.append({entry.text(), entry.episodeId, {}});
    QList<ListRow> files;
    for (const renamelist::FileEntry& entry : list.files)
        files.append({fileCell(entry), entry.fileId, entry.hint()});
    // The longer side sets the height: with 12 episodes and 10 files both grids get 12 rows.
    const int rows = int(std::max(episodes.size(), files.size()));
    // The grids are rebuilt from the database; the rows that were selected stay selected,
    // found by their ids (a moved block too).
    const QList<qint64> keptEpisodes = selectedIds(m_selectedEpisodes);
    const QList<qint64> keptFiles = selectedIds(m_selectedFiles);
    m_selectedEpisodesModel->setRows(episodes);
    m_selectedFilesModel->setRows(files);
    // Equal row counts give both scroll bars the same range, so that the linked scrolling keeps
    // the pairs on one line down to the last row.
    m_selectedEpisodesModel->padTo(rows);
    m_selectedFilesModel->padTo(rows);
    // Looks through the new rows for the kept ids. An id whose entry was removed is simply not
    // found, and without ids the loop is skipped.
    const auto reselect = [](QTableView* view, const QList<qint64>& ids) {
        QItemSelection selection;
        for (int row = 0; row < view->model()->rowCount() && !ids.isEmpty(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            if (ids.contains(index.data(RowsModel::IdRole).toLongLong()))
                selection.select(index, index);
        }
        // ClearAndSelect replaces the selection, so an empty result leaves nothing selected. The
        // index of column 0 is extended to its whole row by the Rows flag.
        view->selectionModel()->select(selection,
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    reselect(m_selectedEpisodes, keptEpisodes);
    reselect(m_selectedFiles, keptFiles);

    const QString warning = selectedItemsWarning(list.counts);
    m_selectedItemsWarning->setText(warning);
    m_selectedItems->setText(selectedItemsText(list.counts));
    const QString caption = renameCaption(list.counts);
    // The button, its accessible name and the menu item change together, so the reason why
    // renaming is impossible reads the same everywhere.
    m_rename->setText(caption);
    m_rename->setAccessibleName(caption);
    m_renameAction->setText(caption);
    // setBusy applies the same rule, because the counts and the state of the worker change at
    // different times.
    const bool enabled = list.counts.canRename() && !isBusy();
    m_rename->setEnabled(enabled);
    m_renameAction->setEnabled(enabled);
}

// Counts the selected episodes for the label. Rows with a double underscore in their text are
// headers: three episodes selected together with the header above them count as 3.
void MainWindow::updateEpisodeSelection()
{
    int selected = 0;
    for (const QModelIndex& index : m_episodesFound->selectionModel()->selectedRows())
        if (!index.data(Qt::DisplayRole).toString().contains(u"__"_s))
            ++selected;
    m_selectedEpisodesLabel->setText(selectedEpisodesText(selected));
}

bool MainWindow::isBusy() const
{
    return m_worker.busy();
}

// Called by the worker when work begins and when it ends. Renaming is decided apart from the other
// controls, from the counts of the last snapshot.
void MainWindow::setBusy(bool busy, const QString&)
{
    for (QWidget* control : std::as_const(m_jobControls))
        control->setEnabled(!busy);
    for (QAction* a : std::as_const(m_jobActions))
        a->setEnabled(!busy);
    m_cancel->setVisible(busy);
    const bool rename = !busy && m_list.counts.canRename();
    m_rename->setEnabled(rename);
    m_renameAction->setEnabled(rename);
    if (!busy) {
        // Resets the labels that borrowed a progress text before idle is emitted, so whoever waits
        // for that signal finds the window at rest.
        showProgress({});
        emit idle();
    }
}

// Shows the progress text of a running job, or takes it back when the caption is empty.
void MainWindow::showProgress(const QString& caption)
{
    // Counts of the running job ("Importing File 120 of 5000") go to the header of the files.
    auto* codecDetect = findChild<QLabel*>(u"lblCodecDetect"_s);
    if (caption.isEmpty()) {
        // If job still holds a saved caption for this header, it will restore the text itself.
        // Otherwise no one else would, so the resting text is set here.
        if (m_progressHeader && !m_headerCaptions.contains(m_progressHeader)) {
            m_progressHeader->setText(u"Selected Files"_s);
            theme::styleHeader(m_progressHeader, false);
        }
        m_progressHeader = nullptr;
        codecDetect->setText(u"CodecDetect"_s);
        return;
    }
    // The codec scan counts on its toggle label; everything else on the files header.
    if (caption.startsWith(u"Scanning File "_s)) {
        // Shortens the text to fit a label: "Scanning File 3 of 20 with FFprobe" becomes "Scanning
        // File 3 of 20".
        codecDetect->setText(QString(caption).remove(u" with FFprobe"_s));
        return;
    }
    // Remembered so that the call with an empty caption knows there is a header to reset.
    m_progressHeader = m_headerFiles;
    m_headerFiles->setText(caption);
    theme::styleHeader(m_headerFiles, true);
}

void MainWindow::showNotification(const QString& title, const QString& message)
{
    // The status bar shows the title alone when there is no message, so no colon is left hanging.
    // The text disappears after ten seconds.
    statusBar()->showMessage(message.isEmpty() ? title : title + u": "_s + message, 10000);
    m_notifier->showNotification(title, message);
}

// Asks the user on behalf of a job. The answer goes back through the worker's feedback as the
// index of the button, counted in the order of the captions given.
void MainWindow::askQuestion(const QString& title, const QString& text, int kind, const QStringList& buttons)
{
    // Shown without a nested event loop: the job waits until the answer is handed back.
    auto* box = new QMessageBox(this);
    box->setObjectName(u"dlgJobQuestion"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->setText(text);
    // The kind arrives as a plain int from the signal and is turned back into the enumeration
    // here.
    switch (app::Feedback::Kind(kind)) {
    case app::Feedback::Kind::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case app::Feedback::Kind::Error:
        box->setIcon(QMessageBox::Critical);
        break;
    case app::Feedback::Kind::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case app::Feedback::Kind::Confirmation:
        box->setIcon(QMessageBox::Question);
        break;
    }
    QList<QAbstractButton*> added;
    for (const QString& caption : buttons)
        added << box->addButton(caption, QMessageBox::AcceptRole);
    // A question without captions still needs a button, or it could not be answered.
    if (added.isEmpty())
        added << box->addButton(QMessageBox::Ok);
    // Escape presses the last button, so callers should put the cautious choice there: with Yes
    // and No it answers 1. Qt finds no escape button by itself among several buttons of the same
    // role.
    if (added.size() > 1)
        box->setEscapeButton(added.last());
    connect(box, &QMessageBox::buttonClicked, this, [this, added](QAbstractButton* clicked) {
        // An unknown button would give -1, which is raised to 0, so the job receives a valid
        // index.
        m_worker.feedback().answer(int(std::max<qsizetype>(added.indexOf(clicked), 0)));
    });
    box->open();
}

void MainWindow::placeWindow()
{
    // The stored geometry counts if the user wants it and its size is positive; a width of 0 means
    // that nothing usable was saved. It fits setGeometry because closeEvent stores geometry(),
    // both without the window frame.
    if (m_prefs.SaveWindowsSizePosition && m_prefs.WindowWidth > 0 && m_prefs.WindowHeight > 0) {
        setGeometry(m_prefs.WindowLeft, m_prefs.WindowTop, m_prefs.WindowWidth, m_prefs.WindowHeight);
        return;
    }
    resize(minimumWindowSize);
    if (const QScreen* screen = this->screen()) {
        QRect frame = geometry();
        // The available area leaves out panels and docks, so the window is centred in the space
        // that can be used.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Delete removes the selected rows of the grid that has the focus. Other keys, and Delete
// elsewhere, go on to the base class.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // While a cell is edited the editor has the focus, not the grid.
        if (m_selectedEpisodes->hasFocus()) {
            removeSelected(renamelist::Side::Episodes);
            return;
        }
        if (m_selectedFiles->hasFocus()) {
            removeSelected(renamelist::Side::Files);
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts whatever carries addresses; whether they are local files is decided on the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // Web addresses are skipped one by one, so a mixed drop still adds its local files and
    // folders.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    // Accepted once there is something to import; a drop without local paths returns above and
    // stays refused.
    event->acceptProposedAction();
    addPaths(paths);
}

// Stores the preferences and the window's place, then lets the window close.
void MainWindow::closeEvent(QCloseEvent* event)
{
    // A window can receive more than one close event; the worker is to be shut down once.
    if (!m_closed) {
        m_closed = true;
        const QRect window = geometry();
        // An open preferences window stores what it shows, as closing it would.
        auto* preferences = findChild<PreferencesWindow*>();
        // Fetched now, while the preferences window exists; the result may be empty, hence the
        // test inside the function.
        const auto savePreferences = preferences ? preferences->pendingSave() : nullptr;
        // The geometry and the save function are captured by value, so the final step does not
        // reach back into the widgets for them.
        m_worker.shutDown([window, savePreferences](app::Session& session) {
            if (savePreferences)
                savePreferences(session);
            db::saveWindowGeometry(session.database(), window);
        });
    }
    event->accept();
}

} // namespace kelvo::ui

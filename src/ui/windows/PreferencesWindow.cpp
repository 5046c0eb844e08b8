#include "PreferencesWindow.h"

#include "app/Session.h"
#include "jobs/Worker.h"
#include "media/FFprobe.h"
#include "naming/FormatCheck.h"
#include "naming/NameBuilder.h"
#include "rename/Metadata.h"
#include "widgets/PreferenceGrids.h"
#include "widgets/ShortenPath.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <span>
#include <tuple>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

// DataProviders bits of the three catalogues.
constexpr int tmdbBit = 8;
constexpr int tvdbBit = 4;
constexpr int tvmazeBit = 16;
constexpr int providerRole = Qt::UserRole;
constexpr int providerIdRole = Qt::UserRole + 1;

const QString sampleNote =
    u"* Based on \"Stargate SG-1\", 1997, Season 2, Episode 7, \"Message in a bottle\", 5.1 AC3 (6ch), 720p "
    u"(1280x720) H264, MP4 file (2nd: Season 2, Episode 8, \"Family\")"_s;

const QString hardLinksExplanation =
    u"Hard Links allows you to link a Show to specific TV Shows from TheTVDB, TheMovieDB or TVMaze. The idea "
    u"is to improve AutoDetect speed and accuracy, or override an automatic selection with your preference. "
    u"Before you can use this, you will have to manually search of the desired TV Show and download its "
    u"episodes.\n\nTip: The \"Show title\" is the title as it has been detected by AutoDetect. You can "
    u"retrieve this name. after an AutoDetect, by right clicking a filename in \"Selected Files\" and "
    u"selecting \"Copy Detected Show Title to clipboard\"."_s;

struct Example
{
    const char16_t* caption;
    const char16_t* format; // null: a header item
};

const Example fileFormatExamples[] = {
    {u"-- SINGLE AND MULTIPLE EPISODES --", nullptr},
    {u"Stargate SG-1 (1997) - 02x07x08 - Message in a bottle", u"%NFY - %SZx%EZ[x%EZ] - %T"},
    {u"Stargate SG-1 (1997) - 02x07x08 - Message in a bottle, Family", u"%NFY - %SZx%EZ[x%EZ] - %T[, %T]"},
    {u"Stargate SG-1 (1997) - 02x07-02x08 - Message in a bottle", u"%NFY - %SZx%EZ[-%SZx%EZ] - %T"},
    {u"Stargate SG-1 - 02x07-02x08 - Message in a bottle, Family", u"%N - %SZx%EZ[-%SZx%EZ] - %T[, %T]"},
    {u"Stargate SG-1 - s02e07-s02e08 - Message in a bottle", u"%N - s%SZe%EZ[-%SZe%EZ] - %T"},
    {u"Stargate SG-1 - s02e07-s02e08 - Message in a bottle - Family", u"%N s%SZe%EZ[-%SZe%EZ] - %T[, %T]"},
    {u"Stargate SG-1 s02e07e08 - Message in a bottle", u"%N s%SZe%EZ[e%EZ] - %T"},
    {u"Stargate SG-1 s02e07-Message in a bottle-s02e08-Family", u"%N s%SZe%EZ-%T[-s%SZe%EZ-%T]"},
    {u"Stargate SG-1 s02e07-08 - Message in a bottle", u"%N s%SZe%EZ[-%EZ] - %T"},
    {u"Stargate SG-1 ep07-08 - Message in a bottle", u"%N ep%EZ[-%EZ] - %T"},
    {u"Stargate SG-1 ep07-ep08 - Message in a bottle", u"%N ep%EZ[-ep%EZ] - %T"},
    {u"-- SINGLE EPISODE ONLY --", nullptr},
    {u"Stargate SG-1 - 02x07 - Message in a bottle", u"%N - %SZx%EZ - %T"},
    {u"Stargate SG-1 - s02e07 - Message in a bottle", u"%N - s%SZe%EZ - %T"},
    {u"Stargate SG-1 S02E07 Message in a Bottle", u"%N S%SZE%EZ %T"},
    {u"Stargate SG-1 (1997) - 02x07 - Message in a bottle", u"%NFY - %SZx%EZ - %T"},
    {u"Stargate SG-1 (1997) - s02e07 - Message in a bottle", u"%NFY - s%SZe%EZ - %T"},
    {u"Stargate SG-1 - 02x07 - Message in a bottle.720p.H264.AC3", u"%N - %SZx%EZ - %T%.F%.V%.A"},
    {u"Stargate SG-1 - s02e07 - Message in a bottle.720p.H264.AC3", u"%N - s%SZe%EZ - %T%.F%.V%.A"},
    {u"Stargate SG-1, Season 02 Episode 07, Message in a bottle", u"%N, Season %SZ Episode %EZ, %T"},
    {u"02x07 - Message in a bottle", u"%SZx%EZ - %T"},
    {u"s02e07 - Message in a bottle", u"s%SZe%EZ - %T"},
};

const Example folderFormatExamples[] = {
    {u"Stargate SG-1/Season 02", u"%N/Season %SZ"},
    {u"Stargate SG-1 (1997)/Season 02", u"%N (%Y)/Season %SZ"},
    {u"Stargate SG-1/Season 2", u"%N/Season %S"},
    {u"Stargate SG-1 (1997)/Season 2", u"%N (%Y)/Season %S"},
    {u"Stargate SG-1/Season 02 (720p)", u"%N/Season %SZ (%F)"},
    {u"Stargate SG-1/02", u"%N/%SZ"},
    {u"Stargate SG-1 (1997)/02", u"%N (%Y)/%SZ"},
};

template <class W> W* named(W* widget, const QString& name, const QString& accessibleName = {})
{
    widget->setObjectName(name);
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

QLabel* caption(const QString& text, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    if (stretch)
        layout->addStretch(1);
    return layout;
}

QMenu* exampleMenu(const QString& name, std::span<const Example> examples, QLineEdit* field, QWidget* parent)
{
    auto* menu = named(new QMenu(parent), name);
    for (const Example& example : examples) {
        QAction* item = menu->addAction(QString::fromUtf16(example.caption));
        if (!example.format) {
            item->setEnabled(false);
            continue;
        }
        const QString format = QString::fromUtf16(example.format);
        // The caption is only an example; the format is what is applied.
        QObject::connect(item, &QAction::triggered, field, [field, format] {
            field->setText(format);
            emit field->textEdited(format);
        });
    }
    return menu;
}

void report(Core& core, const db::Status& status)
{
    if (!status)
        core.feedback.error(status.message());
}

} // namespace

// What the window reads from the worker when it opens.
struct PreferencesWindow::Loaded
{
    db::Prefs prefs;
    QList<db::ReplaceCharRow> replaceChars;
    QList<db::HistoryEntry> history;
    QStringList linkChoices;
    QList<db::AutoDetectLink> links;
    QList<providers::Language> languages;
};

PreferencesWindow::PreferencesWindow(Worker& worker, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), m_worker(worker), m_mainWindow(mainWindow),
      m_keys(ApiKeyStore::desktop())
{
    setObjectName(u"fmPreferences"_s);
    setWindowTitle(u"Kelvo - Preferences"_s);
    setMinimumSize(minimumWindowSize);
    resize(minimumWindowSize);

    // The examples are built from the sample episode only: a scratch database in memory
    // stands behind the name builder, never the user's.
    QString error;
    m_sampleDb = db::Database::open(u":memory:"_s, db::Database::Mode::ReadWriteCreate, &error);
    if (m_sampleDb)
        m_sampleNames = std::make_unique<naming::NameBuilder>(*m_sampleDb, m_samplePrefs, u"en"_s);

    auto* layout = new QVBoxLayout(this);
    m_tabs = named(new QTabWidget(this), u"pcPreferences"_s, u"Preferences"_s);
    auto* generic = named(new QWidget, u"tsGenericSettings"_s);
    auto* dataTab = named(new QWidget, u"tsDataSettings"_s);
    auto* renaming = named(new QWidget, u"tsRenamingRules"_s);
    // "&&" shows one ampersand in a tab caption.
    m_tabs->addTab(generic, u"  Generic && AutoDetect Settings  "_s);
    m_tabs->addTab(dataTab, u"Show and Episode Info"_s);
    m_tabs->addTab(renaming, u"Renaming Rules"_s);
    buildGenericTab(generic);
    buildDataTab(dataTab);
    buildRenamingTab(renaming);
    layout->addWidget(m_tabs, 1);
    auto* bottom = new QHBoxLayout;
    QPushButton* reset = button(u"btnResetToDefault"_s, u"Reset All Settings to Default"_s);
    QPushButton* close = button(u"btnClose"_s, u"Close"_s);
    bottom->addWidget(reset);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(reset, &QPushButton::clicked, this, &PreferencesWindow::resetToDefault);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connectImmediateEffects();
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible() && m_loaded)
            activate();
    });
}

PreferencesWindow::~PreferencesWindow()
{
    // Hidden before it goes: destroying the window while shown leaves an allocation of the
    // window system behind (16 bytes, seen by the leak checker).
    hide();
}

void PreferencesWindow::setKeyStore(std::unique_ptr<ApiKeyStore> store)
{
    m_keys = std::move(store);
}

QFrame* PreferencesWindow::box(const QString& name, const QString& text, QWidget* parent,
                               QVBoxLayout** layout)
{
    auto* frame = named(new QFrame(parent), name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    const QColor window = palette.color(QPalette::Window);
    palette.setColor(QPalette::Window, window.lightness() < 128 ? window.lighter(110) : window.darker(106));
    frame->setPalette(palette);
    *layout = new QVBoxLayout(frame);
    (*layout)->setContentsMargins(0, 0, 0, 6);
    auto* head = named(new QLabel(text, frame), name + u"_Header"_s);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    head->setAlignment(Qt::AlignCenter);
    head->setAutoFillBackground(true);
    head->setBackgroundRole(QPalette::Mid);
    head->setContentsMargins(0, 3, 0, 3);
    head->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    (*layout)->addWidget(head);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(8, 2, 8, 0);
    (*layout)->addLayout(inner, 1);
    *layout = inner;
    return frame;
}

QCheckBox* PreferencesWindow::check(const QString& name, const QString& text, bool db::Prefs::*field)
{
    auto* box = named(new QCheckBox(text), name, text);
    if (field)
        m_checks.append({box, field});
    return box;
}

QPushButton* PreferencesWindow::button(const QString& name, const QString& text)
{
    return named(new QPushButton(text), name, text);
}

QLabel* PreferencesWindow::note(const QString& name, const QString& text)
{
    auto* label = named(new QLabel(text), name);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::Highlight);
    return label;
}

void PreferencesWindow::buildGenericTab(QWidget* tab)
{
    auto* columns = new QHBoxLayout(tab);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    QVBoxLayout* in = nullptr;

    left->addWidget(box(u"BoxMessages"_s, u"Messages"_s, tab, &in));
    in->addWidget(check(u"cbShowNotifications"_s, u"Show Notifications"_s, &db::Prefs::ShowNotifications));
    in->addWidget(check(u"cbEnableHints"_s, u"Enable Application Hints (explain functions)"_s,
                        &db::Prefs::EnableHints));
    in->addWidget(check(u"cbDisplayRenameWarning"_s, u"Display warning before renaming files"_s,
                        &db::Prefs::ShowRenameWarning));
    in->addWidget(check(u"cbShowRenameSummary"_s, u"Display summary after renaming files"_s,
                        &db::Prefs::ShowRenameSummary));

    left->addWidget(box(u"BoxFileHandling"_s, u"File Handling"_s, tab, &in));
    in->addWidget(
        check(u"cbAllwaysOverwrite"_s,
              u"Always overwrite existing files (otherwise renaming files will fail if file already "
              u"exists)"_s,
              &db::Prefs::AllwaysOverwrite));
    m_autoSort = check(u"cbAutoSortFiles"_s,
                       u"Always sort \"Selected Files\" when adding new files (by Season and Episode!)"_s,
                       &db::Prefs::AutoSortAddedFiles);
    in->addWidget(m_autoSort);
    in->addWidget(note(u"lblAutoSortFilesSub"_s,
                       u"Note: This will DISABLE  \"Attempt AutoDetect when adding file(s)\""_s));
    in->addWidget(check(u"cbAllowAudioFiles"_s,
                        u"Treat Audio files as if the were video files (allows renaming Audio files)"_s,
                        &db::Prefs::AllowAudioFiles));

    left->addWidget(box(u"BoxEventLogging"_s, u"Event Logging"_s, tab, &in));
    m_renameLog = check(u"cbRenameLog"_s,
                        u"Create log file of renamed files (default: you will be asked where to store it)"_s,
                        &db::Prefs::CreateLogFile);
    in->addWidget(m_renameLog);
    m_defaultLogDir = check(u"cbDefaultLogDir"_s, u"Auto save Log in:"_s, &db::Prefs::AutoLog);
    m_logDir = named(new QLabel, u"lblRenameLogDir"_s, u"Log folder"_s);
    m_logDir->setToolTip(u"Click to switch how a long path is shortened"_s);
    m_logDir->setCursor(Qt::PointingHandCursor);
    m_logDir->setMinimumWidth(60);
    m_logDir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_logDir->setForegroundRole(QPalette::Highlight);
    m_logDir->installEventFilter(this);
    m_selectLogDir = button(u"btnSelectLogDir"_s, u"Select Directory"_s);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(m_defaultLogDir);
    logRow->addWidget(m_logDir, 1);
    logRow->addWidget(m_selectLogDir);
    in->addLayout(logRow);

    left->addWidget(box(u"BoxMiscellaneous"_s, u"Miscellaneous"_s, tab, &in));
    in->addWidget(check(u"cbClearListsAfterRename"_s,
                        u"Clear \"Selected Episodes\" and \"Selected Files\" after renaming files"_s,
                        &db::Prefs::ClearListsAfterRename));
    QPushButton* resetWindows = button(u"btnResetWindowPosition"_s, u"Reset windows"_s);
    in->addLayout(
        row({check(u"cbSaveWindowPosition"_s, u"Save Window Size/Position when closing Application"_s,
                   &db::Prefs::SaveWindowsSizePosition),
             resetWindows}));
    connect(resetWindows, &QPushButton::clicked, this, &PreferencesWindow::resetWindows);
    in->addWidget(check(u"cbCompactDB"_s, u"Compact SQLite Database on application Close"_s,
                        &db::Prefs::CompactDBOnClose));
    m_openSettingsWith = named(new QComboBox, u"cbOpenSettingsWith"_s, u"Open the settings with the tab"_s);
    m_openSettingsWith->addItems(
        {u"Generic Settings (default)"_s, u"Show and Episode Info"_s, u"Renaming Rules"_s});
    in->addLayout(row({caption(u"When opening \"Settings\" right away show the tab:"_s, m_openSettingsWith),
                       m_openSettingsWith}));
    left->addStretch(1);

    right->addWidget(box(u"BoxAutoDetect"_s, u"AutoDetect Options"_s, tab, &in), 1);
    m_autoDetect =
        check(u"cbAutoDetectShow"_s, u"Attempt AutoDetect when adding file(s)"_s, &db::Prefs::AutoDetectShow);
    in->addWidget(m_autoDetect);
    in->addWidget(note(u"lblAutoDetectShowSub"_s,
                       u"Note: This will disable \"Always sort 'Selected Files' when adding new files\"!"_s));
    m_addToHistory =
        check(u"cbAutodetectAddToHistory"_s, u"Add matches to History"_s, &db::Prefs::AutodetectAddToHistory);
    in->addWidget(m_addToHistory);
    in->addWidget(check(u"cbAutodetectAddToHardLinks"_s, u"Add matches to Hard links"_s,
                        &db::Prefs::AutodetectAddToHardLinks));
    in->addWidget(check(u"cbAutoDetectCurrentShowOnly"_s, u"AutoDetect only for selected TV Show (*)"_s,
                        &db::Prefs::AutoDetectCurrentShowOnly));
    in->addWidget(check(u"cbAutoDetectExtended"_s,
                        u"Read more name forms (multi-episode files, air dates, folders)"_s,
                        &db::Prefs::AutoDetectExtended));
    in->addWidget(named(new QLabel(u"AutoDetect Hard Links:"_s), u"lblHardLinks"_s));
    m_links = named(new LinksGrid, u"sgAutoDetectLinks"_s, u"AutoDetect hard links"_s);
    m_links->setMinimumHeight(120);
    in->addWidget(m_links, 1);
    QPushButton* addLink = button(u"btnAddAutodetectRow"_s, u"Add"_s);
    QPushButton* removeLink = button(u"btnRemoveAutodetectRow"_s, u"Remove"_s);
    QPushButton* clearLinks = button(u"btnClearAutodetectRow"_s, u"Clear"_s);
    m_linkButtons = {addLink, removeLink, clearLinks};
    m_dupsWarning = named(new QLabel(u"Caution: \"Show Title\" is case-insensitive and must be unique!"_s),
                          u"lblAutoDetectDupsWarning"_s);
    in->addLayout(row({addLink, removeLink, clearLinks, m_dupsWarning}));
    auto* explain = note(u"lblAutoDetectExplain"_s, hardLinksExplanation);
    in->addWidget(explain);
    connect(addLink, &QPushButton::clicked, m_links, &LinksGrid::addEmptyRow);
    connect(removeLink, &QPushButton::clicked, this, [this] {
        const QString title = m_links->currentTitle();
        if (!title.isEmpty())
            loadLinks([title](const db::Database& db) { (void)db::removeLink(db, title); });
    });
    connect(clearLinks, &QPushButton::clicked, this,
            [this] { loadLinks([](const db::Database& db) { (void)db::clearLinks(db); }); });
    connect(m_links, &LinksGrid::duplicateTitle, this,
            [this](bool refused) { m_dupsWarning->setStyleSheet(refused ? u"color: red;"_s : QString()); });

    right->addWidget(box(u"BoxLanguages"_s, u"Languages"_s, tab, &in));
    QPushButton* onlyUsed = button(u"btnRemoveUnusedLanguages"_s, u"Only Used Languages"_s);
    QPushButton* defaults = button(u"btnResetLanguages"_s, u"Default Languages"_s);
    in->addLayout(row({onlyUsed, defaults}));
    in->addWidget(note(u"lblLanguagesHint"_s,
                       u"Before using \"Only Used Languages\", open at least one TV Show "
                       u"for each preferred language!"_s));
    connect(onlyUsed, &QPushButton::clicked, this, [this] { languagesJob(true); });
    connect(defaults, &QPushButton::clicked, this, [this] { languagesJob(false); });
}

void PreferencesWindow::buildDataTab(QWidget* tab)
{
    auto* grid = new QGridLayout(tab);
    QVBoxLayout* in = nullptr;

    grid->addWidget(box(u"BoxSearchingTVShow"_s, u"Searching TV Shows"_s, tab, &in), 0, 0);
    m_defaultLanguage = named(new QComboBox, u"cbDefaultLanguage"_s, u"Default search language"_s);
    in->addLayout(
        row({caption(u"Default language for searching TV Shows:"_s, m_defaultLanguage), m_defaultLanguage}));
    in->addWidget(
        check(u"cbEnhancedSearch"_s,
              u"Cleanup Search Results (filters more strict, stripping guesswork from data providers)"_s,
              &db::Prefs::EnhancedSearch));
    in->addWidget(
        check(u"cbAutoDownloadEpisodes"_s,
              u"Automatically download all Episodes info, when selecting a TV Show or for the first "
              u"search result"_s,
              &db::Prefs::AutoDownloadEpisodes));
    in->addWidget(check(u"cbClearListsOnNewShow"_s,
                        u"Clear lists when selecting (or searching for) a new TV Show"_s,
                        &db::Prefs::ClearListsOnNewShow));
    in->addStretch(1);

    grid->addWidget(box(u"BoxRetrievingData"_s, u"Retrieving Show Data"_s, tab, &in), 1, 0);
    in->addWidget(check(u"cbTVShowYearFirstSeasonFirstEpisode"_s,
                        u"TV Show Start Year: use First Aired Date of Episode 1 of Season 1"_s,
                        &db::Prefs::TVShowYearFirstSeasonFirstEpisode));
    in->addWidget(check(u"cbGrabMissingFromTVDB"_s,
                        u"Automatically retrieve missing Images from TVDB (if available)"_s,
                        &db::Prefs::GrabMissingFromTVDB));
    m_cacheDays = named(new QSpinBox, u"seCacheExpiresDays"_s, u"Cache expiry in days"_s);
    m_cacheDays->setRange(-1, 365);
    in->addLayout(row({caption(u"Cached Episodes/Show data (DB) expire/refresh after"_s, m_cacheDays),
                       m_cacheDays, new QLabel(u"days"_s)}));

    grid->addWidget(box(u"BoxInformationDisplay"_s, u"Information Display"_s, tab, &in), 2, 0);
    m_dvdOrder = named(new QRadioButton(u"by DVD order (Caution: Not always available or reliable)"_s),
                       u"rbDefaultDVDOrder"_s, u"Default sort order by DVD order"_s);
    m_airedOrder = named(new QRadioButton(u"by Air Date"_s), u"rbDefaultAiredOrder"_s,
                         u"Default sort order by Air Date"_s);
    auto* order = new QButtonGroup(this);
    order->addButton(m_dvdOrder);
    order->addButton(m_airedOrder);
    in->addWidget(new QLabel(u"Default Sort Order:"_s));
    in->addLayout(row({m_airedOrder, m_dvdOrder}));
    m_continuous = named(new QRadioButton(u"Continious numbering"_s), u"rbDefaultContEpisodeNumbering"_s,
                         u"Continious episode numbering"_s);
    m_bySeason = named(new QRadioButton(u"by Season (each season starts with episode 1)"_s),
                       u"rbNumberingBySeason"_s, u"Episode numbering by Season"_s);
    auto* numbering = new QButtonGroup(this);
    numbering->addButton(m_continuous);
    numbering->addButton(m_bySeason);
    in->addWidget(new QLabel(u"Episode numbering:"_s));
    in->addLayout(row({m_bySeason, m_continuous}));
    in->addWidget(check(u"cbRemoveColonFromShowName"_s,
                        u"Remove colon (:) from TV Show name (Display Only!)"_s,
                        &db::Prefs::ShowNameStripColon));
    m_displayAs = named(new QComboBox, u"cbDisplayNewFilename"_s, u"Display episodes as"_s);
    m_displayAs->addItems(
        {u"New filename (formatted)"_s, u"Show Name, Season, Episode, Title"_s, u"Season, Episode, Title"_s});
    in->addLayout(
        row({caption(u"Display Episodes in \"Selected Episodes\" list, as:"_s, m_displayAs), m_displayAs}));
    in->addWidget(note(u"lblEDisplayEpisodesAsSub"_s,
                       u"Note: \"Inline Filename Editing\" only works with \"New filename (formatted)\""_s));
    in->addStretch(1);

    grid->addWidget(box(u"BoxDataProviders"_s, u"Data Sources"_s, tab, &in), 0, 1);
    in->addWidget(
        named(new QLabel(u"Select at least one of these services (to retrieve Show information)."_s),
              u"lblSelectDataProviders"_s));
    auto* providers = new QGridLayout;
    m_theMovieDB = check(u"cbTheMovieDB"_s, u"The MovieDB"_s);
    m_theTVDB = check(u"cbTheTVDB"_s, u"TheTVDB"_s);
    m_tvMaze = check(u"cbTVMaze"_s, u"TVMaze"_s);
    const std::pair<QCheckBox*, QString> described[] = {
        {m_theMovieDB, u"Reliable access, good selection, limited language support"_s},
        {m_theTVDB, u"Access not always reliable, best selection and language support"_s},
        {m_tvMaze, u"Reliable and fast access, good selection, English language only"_s}};
    int line = 0;
    for (const auto& [checkBox, description] : described) {
        providers->addWidget(checkBox, line, 0);
        providers->addWidget(note(u"lbl"_s + checkBox->objectName().mid(2) + u"Description"_s, description),
                             line, 1);
        ++line;
    }
    providers->setColumnStretch(1, 1);
    in->addLayout(providers);
    buildApiKeyRow(in, ApiKeyStore::Catalogue::TheTVDB);
    buildApiKeyRow(in, ApiKeyStore::Catalogue::TMDB);
    in->addStretch(1);

    // The history ends where the information display ends.
    grid->addWidget(box(u"BoxTVShowHistory"_s, u"TV Show History"_s, tab, &in), 1, 1, 2, 1);
    m_history = named(new QListWidget, u"lbHistory"_s, u"TV show history"_s);
    m_history->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_history->setAlternatingRowColors(true);
    in->addWidget(m_history, 1);
    QPushButton* removeHistory = button(u"btnRemoveHistoryLines"_s, u"Remove Selected"_s);
    QPushButton* clearHistory = button(u"btnClearHistory"_s, u"Clear All"_s);
    in->addLayout(row({removeHistory, clearHistory}));
    const auto removeSelected = [this] {
        QList<std::pair<QString, qint64>> selected;
        for (const QListWidgetItem* item : m_history->selectedItems())
            selected.append({item->data(providerRole).toString(), item->data(providerIdRole).toLongLong()});
        if (selected.isEmpty())
            return;
        loadHistory([selected](const db::Database& db) {
            for (const auto& [provider, id] : selected)
                (void)db::removeHistoryEntry(db, provider, id);
        });
    };
    connect(removeHistory, &QPushButton::clicked, this, removeSelected);
    connect(m_history, &QListWidget::itemDoubleClicked, this, removeSelected);
    connect(clearHistory, &QPushButton::clicked, this,
            [this] { loadHistory([](const db::Database& db) { (void)db::clearHistory(db); }); });
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void PreferencesWindow::buildApiKeyRow(QVBoxLayout* layout, ApiKeyStore::Catalogue catalogue)
{
    const int i = int(catalogue);
    const QString name = catalogue == ApiKeyStore::Catalogue::TheTVDB ? u"TheTVDB"_s : u"TMDB"_s;
    auto* field = named(new QLineEdit, u"ed"_s + name + u"ApiKey"_s, name + u" API key"_s);
    field->setEchoMode(QLineEdit::Password);
    field->setToolTip(u"The key is kept in the desktop's secret store and never shown. Type a new key and "
                      u"press Enter to replace it."_s);
    auto* state = named(new QLabel, u"lbl"_s + name + u"ApiKeyState"_s);
    state->setForegroundRole(QPalette::Highlight);
    auto* remove = named(new QPushButton(u"Remove Key"_s), u"btnRemove"_s + name + u"ApiKey"_s,
                         u"Remove the "_s + name + u" API key"_s);
    auto* line = new QHBoxLayout;
    auto* label = caption(name + u" API key:"_s, field);
    label->setMinimumWidth(110);
    line->addWidget(label);
    line->addWidget(field, 1);
    line->addWidget(remove);
    layout->addLayout(line);
    layout->addWidget(state);
    m_keyFields[i] = field;
    m_keyStates[i] = state;
    m_keyRemove[i] = remove;
    connect(field, &QLineEdit::returnPressed, this, [this, catalogue] { storeKey(catalogue); });
    connect(remove, &QPushButton::clicked, this, [this, catalogue] { removeKey(catalogue); });
}

void PreferencesWindow::buildRenamingTab(QWidget* tab)
{
    auto* grid = new QGridLayout(tab);
    QVBoxLayout* in = nullptr;

    grid->addWidget(box(u"BoxFilenameFormat"_s, u"Filename Format"_s, tab, &in), 0, 0, 1, 2);
    m_fileFormat = named(new QLineEdit, u"edFilenameFormat"_s, u"Filename format"_s);
    auto* predefined =
        named(new QToolButton, u"btnSelectPredefinedFormat"_s, u"Predefined filename formats"_s);
    predefined->setText(u"Examples"_s);
    predefined->setPopupMode(QToolButton::InstantPopup);
    m_fileFormats = exampleMenu(u"menuFileFormatExamples"_s, fileFormatExamples, m_fileFormat, this);
    predefined->setMenu(m_fileFormats);
    QPushButton* help = button(u"btnShowFormatHelp"_s, u"Show Format Help"_s);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(caption(u"Filename format:"_s, m_fileFormat));
    formatRow->addWidget(m_fileFormat, 1);
    formatRow->addWidget(predefined);
    formatRow->addWidget(help);
    in->addLayout(formatRow);
    m_fileFormatWarning =
        named(new QLabel(QString::fromLatin1(naming::sameNameWarning)), u"lblFilenameFormatWarning"_s);
    m_fileFormatWarning->setStyleSheet(u"color: #d04020;"_s);
    m_fileFormatWarning->hide();
    in->addWidget(m_fileFormatWarning);
    auto* examples = new QGridLayout;
    examples->addWidget(named(new QLabel(u"Filename format Example:"_s), u"lblFormatExample1"_s), 0, 0, 1, 2);
    m_example = named(new QLabel, u"lblFormatExample"_s, u"Example for one episode"_s);
    m_exampleMulti = named(new QLabel, u"lblFormatExampleMulti"_s, u"Example for two episodes"_s);
    for (QLabel* label : {m_example, m_exampleMulti}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setForegroundRole(QPalette::Highlight);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* one = named(new QLabel(u"(1)"_s), u"lblOneEpisode"_s);
    auto* two = named(new QLabel(u"(2)"_s), u"lblTwoEpisodes"_s);
    one->setForegroundRole(QPalette::Highlight);
    two->setForegroundRole(QPalette::Highlight);
    examples->addWidget(one, 1, 0);
    examples->addWidget(m_example, 1, 1);
    examples->addWidget(two, 2, 0);
    examples->addWidget(m_exampleMulti, 2, 1);
    examples->setColumnStretch(1, 1);
    in->addLayout(examples);
    in->addWidget(note(u"lblFormatExampleBasedOn"_s, sampleNote));
    connect(help, &QPushButton::clicked, this, &PreferencesWindow::formatHelpRequested);

    grid->addWidget(box(u"BoxRenamingOptions"_s, u"Renaming Options"_s, tab, &in), 1, 0);
    m_inlineEditing = check(u"cbEnableInlineFilenameEditing"_s,
                            u"Enable Inline Filename editing, overriding the auto generated filename"_s,
                            &db::Prefs::EnableInlineFilenameEditing);
    in->addWidget(m_inlineEditing);
    in->addWidget(note(u"lblInlineFilenameEditingSub"_s,
                       u"Note: This will force \"Display Episodes as\" to \"New filename (formatted)\""_s));
    in->addWidget(check(u"cbRenameSimilarFiles"_s,
                        u"Rename files starting with same text (eg. subtitles, etc.)"_s,
                        &db::Prefs::RenameSimilarNamedFiles));
    m_minimumWidth = check(u"cbSeasonsMinimumLen"_s, u"Force minimum width of 2 digits for %SZ and %EZ"_s,
                           &db::Prefs::SeasonNrAtLeast2Chars);
    in->addWidget(m_minimumWidth);
    in->addWidget(check(u"cbNoLeadingZeroSeasonZero"_s, u"No leading zero's for Season 0 season number"_s,
                        &db::Prefs::NoZerosForSeason0));
    in->addWidget(check(u"cbIgnoreSeason0forEpisodesNumber"_s,
                        u"Ignore Specials (Season 0) when determining maximum number width"_s,
                        &db::Prefs::IgnoreSeason0ForEpisodes));
    m_capsTitles = named(new QComboBox, u"cbCapsTitles"_s, u"Filename capitalization"_s);
    m_capsTitles->addItems({u"Do not change"_s, u"First character of the first word"_s,
                            u"First Letter Of All Words"_s, u"ALL UPPERCASE"_s, u"all lowercase"_s});
    in->addLayout(row({caption(u"Capitalization:"_s), caption(u"Filename"_s, m_capsTitles), m_capsTitles}));
    m_extLower =
        named(new QRadioButton(u"All LowerCase"_s), u"cbExtAllLowerCase"_s, u"Extension All LowerCase"_s);
    m_extUpper =
        named(new QRadioButton(u"All UpperCase"_s), u"cbExtAllUpperCase"_s, u"Extension All UpperCase"_s);
    auto* extension = new QButtonGroup(this);
    extension->addButton(m_extLower);
    extension->addButton(m_extUpper);
    in->addLayout(row({caption(u"File Extension"_s), m_extLower, m_extUpper}));
    m_moveToFolder = check(u"cbMoveToFolder"_s, u"Move to folder:"_s, &db::Prefs::MoveToFolder);
    m_folderFormat = named(new QLineEdit, u"edMoveToFolderFormat"_s, u"Folder format"_s);
    auto* predefinedDir =
        named(new QToolButton, u"btnSelectPredefinedDirFormat"_s, u"Predefined folder formats"_s);
    predefinedDir->setText(u"Examples"_s);
    predefinedDir->setPopupMode(QToolButton::InstantPopup);
    m_folderFormats = exampleMenu(u"menuDirFormatExamples"_s, folderFormatExamples, m_folderFormat, this);
    predefinedDir->setMenu(m_folderFormats);
    auto* moveRow = new QHBoxLayout;
    moveRow->addWidget(m_moveToFolder);
    moveRow->addWidget(m_folderFormat, 1);
    moveRow->addWidget(predefinedDir);
    in->addLayout(moveRow);
    m_basePath = named(new QLabel, u"lblBasePath"_s, u"Base path"_s);
    m_pathExample = named(new QLabel, u"lblPathExample"_s, u"Folder example"_s);
    for (QLabel* label : {m_basePath, m_pathExample}) {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(60);
        label->setForegroundRole(QPalette::Highlight);
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(u"Click to switch how a long path is shortened"_s);
        label->installEventFilter(this);
    }
    QPushButton* noBase = button(u"btnMoveToFolderDefault"_s, u"X"_s);
    noBase->setAccessibleName(u"Base path: the file's own folder"_s);
    noBase->setToolTip(u"Use the folder each file is in"_s);
    noBase->setFixedWidth(32);
    QPushButton* selectBase = button(u"btnMoveToFolderBasePath"_s, u"Select Dir"_s);
    auto* baseRow = new QHBoxLayout;
    baseRow->addWidget(caption(u"Base Path:"_s));
    baseRow->addWidget(m_basePath, 1);
    baseRow->addWidget(noBase);
    baseRow->addWidget(selectBase);
    in->addLayout(baseRow);
    auto* exampleRow = new QHBoxLayout;
    exampleRow->addWidget(caption(u"Example:"_s));
    exampleRow->addWidget(m_pathExample, 1);
    in->addLayout(exampleRow);
    m_afterFileMove = named(new QComboBox, u"cbAfterFileMove"_s, u"Move action"_s);
    m_afterFileMove->addItems(
        {u"MOVE original to the new location"_s, u"COPY to the new location, original remains UNTOUCHED"_s,
         u"COPY to the new location, original gets PREFIX \"Already moved - \""_s,
         u"COPY to the new location, MOVE original to subdirectory \"KLVO\""_s,
         u"COPY to the new location, MOVE original to TrashCan/RecycleBin"_s,
         u"HARD LINK at the new location, original remains"_s,
         u"CLONE at the new location where the file system can (copy-on-write), else COPY"_s});
    m_afterFileMove->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_afterFileMove->setMinimumContentsLength(30);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(caption(u"Move action:"_s, m_afterFileMove));
    actionRow->addWidget(m_afterFileMove, 1);
    in->addLayout(actionRow);
    in->addStretch(1);
    connect(noBase, &QPushButton::clicked, this, [this] {
        m_record.MoveToFolder_Base = u"(currentdir)"_s;
        showBasePath(true);
        redoFileAndFolderName();
    });
    connect(selectBase, &QPushButton::clicked, this, [this] {
        chooseFolder(u"dlgSelectBasePath"_s, u"Select Base Path"_s, [this](const QString& folder) {
            m_record.MoveToFolder_Base = folder.endsWith(u'/') ? folder : folder + u'/';
            showBasePath(true);
        });
    });

    grid->addWidget(box(u"BoxMetadataoptions"_s, u"Metadata Options"_s, tab, &in), 1, 1);
    m_ffprobe = check(u"cbEnableffProbe"_s, u"Enable FFprobe (slower, required for Audio/Video detection)"_s,
                      &db::Prefs::EnableFFprobe);
    in->addWidget(m_ffprobe);
    m_replaceH264 =
        check(u"cbReplaceH264"_s, u"Video Codec: Replace H26x with x26x"_s, &db::Prefs::ReplaceH264);
    in->addWidget(m_replaceH264);
    in->addWidget(check(u"cbSetDateEpisode"_s, u"Set Creation Date of Files to First Aired Date"_s,
                        &db::Prefs::CreationDate_EspisodeFirstAired));
    m_addMetaData =
        check(u"cbAddMetaData"_s, u"Update or Add MetaData in video file"_s, &db::Prefs::AddMetaData);
    in->addWidget(m_addMetaData);
    m_addMetaDataLabel = named(new QLabel(u"Set TITLE to:"_s), u"lblAddMetaData"_s);
    m_titleIsFilename =
        named(new QRadioButton(u"Filename"_s), u"cbMetaDataTitleIsFilename"_s, u"Title is the filename"_s);
    m_titleIsFormat =
        named(new QRadioButton(u"Format"_s), u"cbMetaDataTitleIsFormatString"_s, u"Title from a format"_s);
    auto* title = new QButtonGroup(this);
    title->addButton(m_titleIsFilename);
    title->addButton(m_titleIsFormat);
    in->addLayout(row({m_addMetaDataLabel, m_titleIsFilename, m_titleIsFormat}));
    m_titleFormat = named(new QLineEdit, u"edMetaDataTitleFormatString"_s, u"Title format"_s);
    in->addWidget(m_titleFormat);
    m_titleFormatWarning =
        named(new QLabel(QString::fromLatin1(naming::sameNameWarning)), u"lblMetaDataTitleFormatWarning"_s);
    m_titleFormatWarning->setStyleSheet(u"color: #d04020;"_s);
    m_titleFormatWarning->hide();
    in->addWidget(m_titleFormatWarning);
    in->addWidget(new QLabel(u"Save additional files:"_s));
    auto* extras = new QGridLayout;
    const std::tuple<QString, QString, bool db::Prefs::*, QString> savedExtras[] = {
        {u"cbSaveBannerAndNFO"_s, u"SHOW:"_s, &db::Prefs::SaveExtra_ShowBannerAndNFO,
         u"Save Banner/FanArt/Post and show information (NFO) in parent directory of the Episode directory"_s},
        {u"cbSaveEpisodeNFO"_s, u"EPISODE:"_s, &db::Prefs::SaveExtra_EpsiodeNFO,
         u"Save Episode information (NFO) with Episode"_s}};
    int line = 0;
    for (const auto& [name, text, field, description] : savedExtras) {
        QCheckBox* extra = check(name, text, field);
        extra->setAccessibleName(description);
        auto* explained = new QLabel(description);
        explained->setWordWrap(true);
        explained->setBuddy(extra);
        extras->addWidget(extra, line, 0, Qt::AlignTop);
        extras->addWidget(explained, line, 1);
        ++line;
    }
    extras->setColumnStretch(1, 1);
    in->addLayout(extras);
    in->addWidget(check(u"cbNeverOverwriteNFOandIMG"_s, u"Never overwrite existing NFO and Image files"_s,
                        &db::Prefs::NeverOverwriteNFOandIMG));
    in->addWidget(note(u"lblNeverOverwriteNFOandIMGSub"_s,
                       u"This will ignores the \"Always overwrite existing files\" setting!"_s));
    in->addStretch(1);

    QFrame* specialChars = box(u"BoxSpecialChars"_s, u"Replace Special Characters"_s, tab, &in);
    specialChars->setMaximumWidth(290);
    grid->addWidget(specialChars, 0, 2, 2, 1);
    m_replaceChars = named(new ReplaceCharsGrid, u"sgReplaceChars"_s, u"Replacement characters"_s);
    in->addWidget(m_replaceChars, 1);
    QPushButton* defaultChars = button(u"btnDefaultChar"_s, u"Default"_s);
    QPushButton* addChar = button(u"btnAddChar"_s, u"Add"_s);
    QPushButton* removeChar = button(u"btnRemoveChar"_s, u"Remove"_s);
    QPushButton* clearChars = button(u"btnClearCharGrid"_s, u"Clear"_s);
    in->addLayout(row({defaultChars, addChar, removeChar, clearChars}, false));
    connect(addChar, &QPushButton::clicked, m_replaceChars, &ReplaceCharsGrid::addEmptyRow);
    connect(removeChar, &QPushButton::clicked, this,
            [this] { saveReplaceChars(m_replaceChars->rowsWithoutSelection()); });
    connect(clearChars, &QPushButton::clicked, this, [this] { saveReplaceChars({}); });
    connect(defaultChars, &QPushButton::clicked, this, [this] {
        replaceCharsJob([](const db::Database& db) { (void)db::insertDefaultReplaceChars(db); });
    });
    connect(m_replaceChars, &QTableWidget::itemChanged, this, [this] {
        if (!m_showing)
            m_replaceCharsDirty = true;
    });
    // Leaving the grid stores what was typed in it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inGrid = [this](QWidget* w) {
            return w && (w == m_replaceChars || m_replaceChars->isAncestorOf(w));
        };
        if (m_replaceCharsDirty && inGrid(old) && !inGrid(now))
            saveReplaceChars(m_replaceChars->rows());
    });
    grid->setColumnStretch(0, 11);
    grid->setColumnStretch(1, 9);
    grid->setRowStretch(1, 1);
}

void PreferencesWindow::connectImmediateEffects()
{
    const auto now = [this](QCheckBox* box, bool db::Prefs::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (!m_showing)
                applyNow([field, on](db::Prefs& prefs) { prefs.*field = on; });
        });
    };
    now(findChild<QCheckBox*>(u"cbShowNotifications"_s), &db::Prefs::ShowNotifications);
    now(findChild<QCheckBox*>(u"cbEnableHints"_s), &db::Prefs::EnableHints);
    now(findChild<QCheckBox*>(u"cbAllowAudioFiles"_s), &db::Prefs::AllowAudioFiles);
    connect(m_autoSort, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_autoDetect->setChecked(false);
    });
    connect(m_autoDetect, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_autoSort->setChecked(false);
        m_addToHistory->setEnabled(on);
    });
    connect(m_renameLog, &QCheckBox::toggled, this, [this](bool on) {
        m_defaultLogDir->setEnabled(on);
        m_selectLogDir->setEnabled(on);
    });
    connect(m_selectLogDir, &QPushButton::clicked, this, [this] {
        chooseFolder(u"dlgSelectLogDir"_s, u"Select Directory"_s, [this](const QString& folder) {
            m_record.AutoLogPath = folder;
            showLogPath();
        });
    });
    for (QCheckBox* provider : {m_theMovieDB, m_theTVDB, m_tvMaze}) {
        connect(provider, &QCheckBox::toggled, this, [this] {
            if (m_showing)
                return;
            int bits = m_record.DataProviders & ~(tmdbBit | tvdbBit | tvmazeBit);
            bits |= (m_theMovieDB->isChecked() ? tmdbBit : 0) | (m_theTVDB->isChecked() ? tvdbBit : 0) |
                    (m_tvMaze->isChecked() ? tvmazeBit : 0);
            applyNow([bits](db::Prefs& prefs) { prefs.setDataProviders(bits); });
        });
    }
    connect(m_displayAs, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index > 0)
            m_inlineEditing->setChecked(false);
    });
    connect(m_inlineEditing, &QCheckBox::toggled, this, [this](bool on) {
        if (!on || m_showing)
            return;
        m_displayAs->setCurrentIndex(0);
        applyNow([](db::Prefs& prefs) { prefs.DisplayEpisodeInListAs = 0; });
    });
    connect(m_addMetaData, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_addMetaDataLabel, m_titleIsFilename,
                                                          m_titleIsFormat, m_titleFormat})
            w->setEnabled(on);
    });
    for (QRadioButton* radio : {m_dvdOrder, m_continuous, m_extLower})
        connect(radio, &QRadioButton::toggled, this, &PreferencesWindow::redoFileAndFolderName);
    for (QCheckBox* box : {m_replaceH264, m_minimumWidth, m_moveToFolder})
        connect(box, &QCheckBox::toggled, this, &PreferencesWindow::redoFileAndFolderName);
    connect(m_capsTitles, &QComboBox::currentIndexChanged, this, &PreferencesWindow::redoFileAndFolderName);
    for (QLineEdit* field : {m_fileFormat, m_folderFormat, m_titleFormat})
        connect(field, &QLineEdit::textChanged, this, &PreferencesWindow::redoFileAndFolderName);
}

template <class Result>
void PreferencesWindow::job(std::function<Result(Core&)> work, std::function<void(Result)> done)
{
    m_worker.post<Result>(QString(), std::move(work), [window = QPointer(this), done](Result result) {
        if (!window)
            return;
        if (done)
            done(std::move(result));
        emit window->jobDone();
    });
}

void PreferencesWindow::open()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    m_loaded = false;
    m_tabs->setEnabled(false);
    if (m_mainWindow) {
        QRect frame(QPoint(), size());
        frame.moveCenter(m_mainWindow->geometry().center());
        move(frame.topLeft());
    }
    show();
    for (ApiKeyStore::Catalogue catalogue : {ApiKeyStore::Catalogue::TheTVDB, ApiKeyStore::Catalogue::TMDB})
        showKeyState(catalogue);
    job<Loaded>(
        [](Core& core) {
            const db::Database& db = core.session.database();
            Loaded loaded;
            loaded.prefs = core.session.prefs();
            report(core, db::loadReplaceCharRows(db, loaded.replaceChars));
            report(core, db::loadHistory(db, loaded.history));
            report(core, db::linkChoices(db, loaded.linkChoices));
            report(core, db::loadLinks(db, loaded.links));
            report(core, providers::loadLanguages(db, loaded.languages));
            return loaded;
        },
        [this](Loaded loaded) {
            applyLoaded(loaded);
            const int tab = m_record.OpenSettingsWith;
            m_tabs->setCurrentIndex(tab == 1 || tab == 2 ? tab : 0);
            m_tabs->setEnabled(true);
            m_loaded = true;
            activate();
        });
}

void PreferencesWindow::applyLoaded(const Loaded& loaded)
{
    m_record = loaded.prefs;
    m_storedCacheDays = m_record.DateExpirationDays;
    m_storedFFprobe = m_record.EnableFFprobe;
    fillLanguages(loaded.languages);
    {
        const QScopedValueRollback<bool> showing(m_showing, true);
        m_replaceChars->setRows(loaded.replaceChars);
        m_replaceCharsDirty = false;
        m_links->setContents(loaded.linkChoices, loaded.links);
        for (QPushButton* b : std::as_const(m_linkButtons))
            b->setEnabled(m_links->hasChoices());
        fillHistory(loaded.history);
    }
    showRecord();
}

void PreferencesWindow::fillLanguages(const QList<providers::Language>& languages)
{
    const QScopedValueRollback<bool> showing(m_showing, true);
    m_languages = languages;
    m_defaultLanguage->clear();
    for (const providers::Language& language : languages)
        m_defaultLanguage->addItem(language.english);
    m_defaultLanguage->setCurrentIndex(providers::findLanguageIndex(languages, m_record.DefaultLanguage));
}

void PreferencesWindow::showRecord()
{
    const QScopedValueRollback<bool> showing(m_showing, true);
    const db::Prefs& p = m_record;
    for (const CheckBinding& binding : std::as_const(m_checks))
        binding.box->setChecked(p.*binding.field);
    m_theMovieDB->setChecked(p.DataProviders & tmdbBit);
    m_theTVDB->setChecked(p.DataProviders & tvdbBit);
    m_tvMaze->setChecked(p.DataProviders & tvmazeBit);
    m_openSettingsWith->setCurrentIndex(std::clamp(p.OpenSettingsWith, 0, 2));
    m_defaultLanguage->setCurrentIndex(providers::findLanguageIndex(m_languages, p.DefaultLanguage));
    m_cacheDays->setValue(p.DateExpirationDays);
    (p.DefaultDVDSort ? m_dvdOrder : m_airedOrder)->setChecked(true);
    (p.DefaultContinousNumbering ? m_continuous : m_bySeason)->setChecked(true);
    m_displayAs->setCurrentIndex(std::clamp(p.DisplayEpisodeInListAs, 0, 2));
    m_inlineEditing->setChecked(p.EnableInlineFilenameEditing);
    m_inlineEditing->setEnabled(p.DisplayEpisodeInListAs == 0);
    (p.MetaDataTitleIsFilename ? m_titleIsFilename : m_titleIsFormat)->setChecked(true);
    m_titleFormat->setText(p.MetaDataTitleFormatString);
    m_capsTitles->setCurrentIndex(std::clamp(p.SetCapsTitles, 0, 4));
    (p.SetCapsExtensions == 0 ? m_extLower : m_extUpper)->setChecked(true);
    m_fileFormat->setText(p.FileNameFormatString);
    m_folderFormat->setText(p.MoveToFolder_PathFormat);
    m_afterFileMove->setCurrentIndex(std::clamp(p.AfterFileMove, 0, m_afterFileMove->count() - 1));
    m_defaultLogDir->setEnabled(p.CreateLogFile);
    m_selectLogDir->setEnabled(p.CreateLogFile);
    m_addToHistory->setEnabled(p.AutoDetectShow);
    for (QWidget* w : std::initializer_list<QWidget*>{m_addMetaDataLabel, m_titleIsFilename, m_titleIsFormat,
                                                      m_titleFormat})
        w->setEnabled(m_addMetaData->isChecked());
    showLogPath();
    showBasePath(false);
    redoFileAndFolderName();
}

db::Prefs PreferencesWindow::recordFromControls() const
{
    db::Prefs p = m_record;
    for (const CheckBinding& binding : m_checks)
        p.*binding.field = binding.box->isChecked();
    int bits = p.DataProviders & ~(tmdbBit | tvdbBit | tvmazeBit);
    bits |= (m_theMovieDB->isChecked() ? tmdbBit : 0) | (m_theTVDB->isChecked() ? tvdbBit : 0) |
            (m_tvMaze->isChecked() ? tvmazeBit : 0);
    p.setDataProviders(bits);
    p.OpenSettingsWith = m_openSettingsWith->currentIndex();
    // Only a position inside the language list names a language.
    if (const int at = m_defaultLanguage->currentIndex(); at >= 0 && at < m_languages.size())
        p.DefaultLanguage = m_languages[at].abbreviation;
    p.DateExpirationDays = m_cacheDays->value();
    p.DefaultDVDSort = m_dvdOrder->isChecked();
    p.DefaultContinousNumbering = m_continuous->isChecked();
    p.DisplayEpisodeInListAs = m_displayAs->currentIndex();
    p.MetaDataTitleIsFilename = m_titleIsFilename->isChecked();
    p.MetaDataTitleFormatString = m_titleFormat->text();
    p.SetCapsTitles = m_capsTitles->currentIndex();
    p.SetCapsExtensions = m_extLower->isChecked() ? 0 : 1;
    p.FileNameFormatString = m_fileFormat->text();
    p.MoveToFolder_PathFormat = m_folderFormat->text();
    p.AfterFileMove = m_afterFileMove->currentIndex();
    if (m_mainWindow) {
        const QRect window = m_mainWindow->geometry();
        p.WindowLeft = window.x();
        p.WindowTop = window.y();
        p.WindowWidth = window.width();
        p.WindowHeight = window.height();
    }
    return p;
}

void PreferencesWindow::applyNow(const std::function<void(db::Prefs&)>& change)
{
    change(m_record);
    job<db::Prefs>(
        [change](Core& core) {
            change(core.session.prefs());
            core.session.applyPreferences();
            return core.session.prefs();
        },
        [this](db::Prefs prefs) { emit applied(prefs); });
}

void PreferencesWindow::activate()
{
    job<std::pair<bool, bool>>(
        [](Core& core) {
            return std::pair{core.ffprobe.available(), rename::FFmpeg().available()};
        },
        [this](std::pair<bool, bool> available) {
            const auto [ffprobe, ffmpeg] = available;
            const QScopedValueRollback<bool> showing(m_showing, true);
            if (ffmpeg) {
                if (!m_addMetaData->isEnabled())
                    m_addMetaData->setChecked(m_record.AddMetaData);
                m_addMetaData->setEnabled(true);
                m_addMetaData->setText(u"Update or Add MetaData in video file"_s);
            } else {
                m_addMetaData->setChecked(false);
                m_addMetaData->setText(
                    u"[DISABLED - ffMPEG is missing] Update or Add MetaData in video file"_s);
                m_addMetaData->setEnabled(false);
            }
            m_ffprobe->setEnabled(ffprobe);
            m_ffprobe->setText(ffprobe ? u"Enable FFprobe (slower, required for Audio/Video detection)"_s
                                       : u"[DISABLED - ffProbe is missing] Enable FFprobe"_s);
            for (QAbstractButton* b :
                 {static_cast<QAbstractButton*>(m_addMetaData), static_cast<QAbstractButton*>(m_ffprobe)})
                b->setAccessibleName(b->text());
            redoFileAndFolderName();
        });
}

void PreferencesWindow::redoFileAndFolderName()
{
    if (!m_sampleNames)
        return;
    // The examples follow the controls, not the stored record.
    m_samplePrefs = m_record;
    m_samplePrefs.SetCapsTitles = m_capsTitles->currentIndex();
    m_samplePrefs.SetCapsExtensions = m_extLower->isChecked() ? 0 : 1;
    m_samplePrefs.SeasonNrAtLeast2Chars = m_minimumWidth->isChecked();
    m_samplePrefs.ReplaceH264 = m_replaceH264->isChecked();
    const naming::EpisodeOrder order{m_dvdOrder->isChecked(), m_continuous->isChecked()};
    m_example->setText(m_sampleNames->buildNewName(m_fileFormat->text(), naming::NameBuilder::singlePreview,
                                                   false, order, true, false));
    m_exampleMulti->setText(m_sampleNames->buildNewName(
        m_fileFormat->text(), naming::NameBuilder::mergedPreview, false, order, true, false));
    m_pathExample->setText(u"[Base]/"_s + m_sampleNames->buildNewName(m_folderFormat->text(),
                                                                      naming::NameBuilder::singlePreview,
                                                                      false, order, false, true));
    showFormatWarnings();
}

void PreferencesWindow::showFormatWarnings()
{
    const auto show = [](QLabel* label, naming::FormatClash clash) {
        label->setVisible(clash != naming::FormatClash::None);
        label->setToolTip(
            clash == naming::FormatClash::Merged
                ? u"A file of merged episodes would get the name of its first episode alone: add a "
                  u"repeat block such as [x%EZ]."_s
                : u"Add the season and episode numbers (%SZ and %EZ), the title (%T) or the air date "
                  u"(%D)."_s);
    };
    show(m_fileFormatWarning,
         naming::checkFormat(m_fileFormat->text(),
                             m_moveToFolder->isChecked() ? m_folderFormat->text() : QString()));
    show(m_titleFormatWarning, naming::checkFormat(m_titleFormat->text()));
}

void PreferencesWindow::showLogPath()
{
    const QString path = m_record.AutoLogPath;
    m_logDir->setText(path.isEmpty() ? QString()
                                     : shortenPath(path, m_logDir->fontMetrics(), m_logDir->width(),
                                                   m_record.AutoLogPath_ShortPathEfficient));
    m_logDir->setToolTip(path);
}

void PreferencesWindow::showBasePath(bool storedExample)
{
    const bool byFolders = m_record.MoveToFolder_ShortPathEfficient;
    const QFontMetrics metrics = m_basePath->fontMetrics();
    m_basePath->setText(shortenPath(m_record.MoveToFolder_Base, metrics, m_basePath->width(), byFolders));
    if (!storedExample || !m_sampleNames)
        return;
    // The example of the stored folder format, shortened like the base path.
    m_samplePrefs = m_record;
    const QString example = u"[Base]/"_s + m_sampleNames->buildNewName(m_record.MoveToFolder_PathFormat,
                                                                       naming::NameBuilder::singlePreview,
                                                                       false, {}, false, true);
    m_pathExample->setText(shortenPath(example, metrics, m_basePath->width(), byFolders));
}

void PreferencesWindow::chooseFolder(const QString& name, const QString& title,
                                     const std::function<void(QString)>& chosen)
{
    // The desktop's folder dialog, window-modal: the main window stays usable.
    auto* dialog = new QFileDialog(this, title);
    dialog->setObjectName(name);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [chosen](const QString& folder) {
        if (!folder.isEmpty())
            chosen(folder);
    });
    dialog->open();
}

bool PreferencesWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool click = event->type() == QEvent::MouseButtonRelease;
    if (watched == m_logDir) {
        if (click) {
            m_record.AutoLogPath_ShortPathEfficient = !m_record.AutoLogPath_ShortPathEfficient;
            showLogPath();
            if (m_record.AutoLogPath.isEmpty())
                m_logDir->setText(u"<none>"_s);
        } else if (event->type() == QEvent::Resize) {
            showLogPath();
        }
    } else if (watched == m_basePath || watched == m_pathExample) {
        if (click) {
            m_record.MoveToFolder_ShortPathEfficient = !m_record.MoveToFolder_ShortPathEfficient;
            showBasePath(true);
        } else if (event->type() == QEvent::Resize && watched == m_basePath) {
            showBasePath(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreferencesWindow::saveReplaceChars(const QList<db::ReplaceCharRow>& rows)
{
    m_replaceCharsDirty = false;
    replaceCharsJob([rows](const db::Database& db) { (void)db::saveReplaceChars(db, rows); });
}

void PreferencesWindow::replaceCharsJob(std::function<void(const db::Database&)> change)
{
    job<QList<db::ReplaceCharRow>>(
        [change](Core& core) {
            const db::Database& db = core.session.database();
            change(db);
            QList<db::ReplaceCharRow> rows;
            report(core, db::loadReplaceCharRows(db, rows));
            core.session.prefs().ReplaceChars = db::replaceCharsFromRows(rows);
            return rows;
        },
        [this](QList<db::ReplaceCharRow> rows) {
            {
                const QScopedValueRollback<bool> showing(m_showing, true);
                m_replaceChars->setRows(rows);
            }
            m_record.ReplaceChars = db::replaceCharsFromRows(rows);
            redoFileAndFolderName();
        });
}

void PreferencesWindow::loadLinks(std::function<void(const db::Database&)> change)
{
    job<std::pair<QStringList, QList<db::AutoDetectLink>>>(
        [change](Core& core) {
            const db::Database& db = core.session.database();
            if (change)
                change(db);
            std::pair<QStringList, QList<db::AutoDetectLink>> result;
            report(core, db::linkChoices(db, result.first));
            report(core, db::loadLinks(db, result.second));
            return result;
        },
        [this](std::pair<QStringList, QList<db::AutoDetectLink>> result) {
            m_links->setContents(result.first, result.second);
            for (QPushButton* b : std::as_const(m_linkButtons))
                b->setEnabled(m_links->hasChoices());
        });
}

void PreferencesWindow::loadHistory(std::function<void(const db::Database&)> change)
{
    job<QList<db::HistoryEntry>>(
        [change](Core& core) {
            const db::Database& db = core.session.database();
            if (change)
                change(db);
            QList<db::HistoryEntry> entries;
            report(core, db::loadHistory(db, entries));
            return entries;
        },
        [this](QList<db::HistoryEntry> entries) {
            fillHistory(entries);
            emit historyChanged();
        });
}

void PreferencesWindow::fillHistory(const QList<db::HistoryEntry>& entries)
{
    m_history->clear();
    for (const db::HistoryEntry& entry : entries) {
        auto* item = new QListWidgetItem(entry.nameyear, m_history);
        item->setData(providerRole, entry.provider);
        item->setData(providerIdRole, entry.providerId);
    }
}

void PreferencesWindow::languagesJob(bool reduce)
{
    job<std::pair<QList<providers::Language>, db::Prefs>>(
        [reduce](Core& core) {
            app::Session& session = core.session;
            QList<providers::Language> languages;
            report(core, reduce ? providers::reduceLanguages(session.database(), session.prefs(), languages,
                                                             core.feedback)
                                : providers::resetLanguages(session.database(), session.prefs(), languages,
                                                            core.feedback));
            return std::pair{languages, session.prefs()};
        },
        [this](std::pair<QList<providers::Language>, db::Prefs> result) {
            // The list changed underneath the drop-down: it is filled again and shows English.
            m_record.DefaultLanguage = result.second.DefaultLanguage;
            fillLanguages(result.first);
            emit applied(result.second);
        });
}

void PreferencesWindow::resetWindows()
{
    if (m_mainWindow) {
        if (auto* reset = m_mainWindow->findChild<QAction*>(u"NotApple_ResetWindowSize"_s))
            reset->trigger();
    }
    showNormal();
    resize(minimumWindowSize);
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        move(available.x() + (available.width() - width()) / 2,
             available.y() + (available.height() - height()) / 2);
    }
}

void PreferencesWindow::resetToDefault()
{
    resetWindows();
    const QRect window = m_mainWindow ? m_mainWindow->geometry() : QRect();
    job<Loaded>(
        [window](Core& core) {
            app::Session& session = core.session;
            const db::Database& db = session.database();
            Loaded loaded;
            report(core, providers::resetLanguages(db, session.prefs(), loaded.languages, core.feedback));
            report(core, db::insertDefaultPreferences(db, window));
            report(core, db::insertDefaultReplaceChars(db));
            report(core, session.loadPreferences());
            // The settings of the program's own table go back to their defaults too.
            const db::Prefs defaults;
            for (const db::PrefColumn& setting : db::ownSettings())
                std::visit([&](auto member) { session.prefs().*member = defaults.*member; }, setting.member);
            report(core, db::savePreferences(db, session.prefs()));
            loaded.prefs = session.prefs();
            report(core, db::loadReplaceCharRows(db, loaded.replaceChars));
            report(core, db::loadHistory(db, loaded.history));
            report(core, db::linkChoices(db, loaded.linkChoices));
            report(core, db::loadLinks(db, loaded.links));
            return loaded;
        },
        [this](Loaded loaded) {
            applyLoaded(loaded);
            emit applied(m_record);
        });
}

void PreferencesWindow::showKeyState(ApiKeyStore::Catalogue catalogue)
{
    const int i = int(catalogue);
    QLineEdit* field = m_keyFields[i];
    QLabel* state = m_keyStates[i];
    field->clear();
    if (const QString variable = m_keys->environmentVariable(catalogue); !variable.isEmpty()) {
        field->setEnabled(false);
        m_keyRemove[i]->setEnabled(false);
        field->setPlaceholderText(u"Set by the environment"_s);
        state->setText(u"Set by the environment variable "_s + variable + u" (not editable here)."_s);
        return;
    }
    field->setEnabled(true);
    state->setText(u"Looking in the desktop's secret store…"_s);
    m_keys->isStored(catalogue, this, [this, i](bool stored, const QString& error) {
        m_keyRemove[i]->setEnabled(stored);
        m_keyFields[i]->setPlaceholderText(stored ? u"A key is stored: type a new key to replace it"_s
                                                  : u"Type your API key and press Enter"_s);
        if (!error.isEmpty())
            m_keyStates[i]->setText(u"The desktop's secret store did not answer: "_s + error);
        else
            m_keyStates[i]->setText(stored ? u"A key is stored in the desktop's secret store."_s
                                           : u"No key is stored: this catalogue is skipped."_s);
    });
}

void PreferencesWindow::storeKey(ApiKeyStore::Catalogue catalogue)
{
    const int i = int(catalogue);
    const QString key = m_keyFields[i]->text().trimmed();
    if (key.isEmpty() || !m_keyFields[i]->isEnabled())
        return;
    m_keyFields[i]->clear();
    m_keyStates[i]->setText(u"Storing the key…"_s);
    m_keys->store(catalogue, key, this, [this, catalogue, key](const QString& error) {
        if (!error.isEmpty()) {
            m_keyStates[int(catalogue)]->setText(u"The key could not be stored: "_s + error);
            return;
        }
        useKeyNow(catalogue, key);
        showKeyState(catalogue);
    });
}

void PreferencesWindow::removeKey(ApiKeyStore::Catalogue catalogue)
{
    m_keys->remove(catalogue, this, [this, catalogue](const QString& error) {
        if (!error.isEmpty()) {
            m_keyStates[int(catalogue)]->setText(u"The key could not be removed: "_s + error);
            return;
        }
        useKeyNow(catalogue, {});
        showKeyState(catalogue);
    });
}

void PreferencesWindow::useKeyNow(ApiKeyStore::Catalogue catalogue, const QString& key)
{
    job<bool>(
        [catalogue, key](Core& core) {
            providers::CatalogueConfig config = core.catalogues.context().config;
            (catalogue == ApiKeyStore::Catalogue::TheTVDB ? config.tvdbApiKey : config.tmdbApiKey) = key;
            core.catalogues.setApiKeys(config.tvdbApiKey, config.tmdbApiKey);
            return true;
        },
        {});
}

std::function<void(app::Session&)> PreferencesWindow::pendingSave()
{
    if (!isVisible() || !m_loaded)
        return {};
    const db::Prefs edited = recordFromControls();
    const bool writeLinks = m_links->hasChoices();
    const QList<db::LinkGridRow> links = m_links->rows();
    const QList<db::ReplaceCharRow> chars = m_replaceChars->rows();
    const bool charsEdited = m_replaceCharsDirty;
    return [edited, writeLinks, links, chars, charsEdited](app::Session& session) {
        const db::Database& db = session.database();
        if (charsEdited)
            (void)db::saveReplaceChars(db, chars); // the program is ending: nobody to tell
        db::Prefs record = edited;
        record.ReplaceChars = session.prefs().ReplaceChars;
        session.prefs() = record;
        if (writeLinks)
            (void)db::saveLinks(db, links);
        (void)db::savePreferences(db, record);
    };
}

void PreferencesWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (!m_loaded)
        return;
    m_loaded = false;
    if (m_replaceCharsDirty)
        saveReplaceChars(m_replaceChars->rows());
    const db::Prefs edited = recordFromControls();
    const bool scan = m_ffprobe->isChecked() != m_storedFFprobe;
    const bool writeLinks = m_links->hasChoices();
    const QList<db::LinkGridRow> links = m_links->rows();
    job<db::Prefs>(
        [edited, scan, writeLinks, links](Core& core) {
            app::Session& session = core.session;
            const db::Database& db = session.database();
            if (scan)
                media::scanAllFiles(db, core.ffprobe, core.feedback);
            db::Prefs record = edited;
            record.ReplaceChars = session.prefs().ReplaceChars;
            session.prefs() = record;
            session.applyPreferences();
            if (writeLinks)
                report(core, db::saveLinks(db, links));
            report(core, db::savePreferences(db, record));
            return record;
        },
        [this](db::Prefs prefs) {
            m_record = prefs;
            emit applied(prefs);
            emit closed();
        });
}

void PreferencesWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreferencesWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded)
        activate();
    QWidget::changeEvent(event);
}

} // namespace kelvo::ui

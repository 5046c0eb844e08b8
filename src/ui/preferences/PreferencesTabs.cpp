// The three tabs of the preferences window: their boxes, controls and captions, and what the
// buttons of the lists do.
#include "PreferencesWindow.h"

#include "PreferencesParts.h"
#include "naming/FormatCheck.h"
#include "preferences/PreferenceGrids.h"
#include "theme/Contrast.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <span>
#include <tuple>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

using preferences::caption;
using preferences::named;
using preferences::providerIdRole;
using preferences::providerRole;
using preferences::row;

namespace {

// A _s literal refers to static data, so this constant at namespace scope costs no allocation at
// start-up. fillAutoDetectBox shows it as a note under the grid of links.
const QString hardLinksExplanation =
    u"Hard Links allows you to link a Show to specific TV Shows from TheTVDB, TheMovieDB or TVMaze. The idea "
    u"is to improve AutoDetect speed and accuracy, or override an automatic selection with your preference. "
    u"Before you can use this, you will have to manually search of the desired TV Show and download its "
    u"episodes.\n\nTip: The \"Show title\" is the title as it has been detected by AutoDetect. You can "
    u"retrieve this name. after an AutoDetect, by right clicking a filename in \"Selected Files\" and "
    u"selecting \"Copy Detected Show Title to clipboard\"."_s;

} // namespace

// Returns the frame and hands back, through layout, the inner layout that the caller has to fill.
// The pointer first holds the outer layout, which stacks the heading on the inner one, and is
// replaced just before the return. It must not be null, and the caller still has to place the
// returned frame in the tab.
QFrame* PreferencesWindow::box(const QString& name, const QString& text, QWidget* parent,
                               QVBoxLayout** layout)
{
    auto* frame = named(new QFrame(parent), name);
    frame->setFrameShape(QFrame::StyledPanel);
    // A child widget normally lets its parent's background show through. Without this line the
    // shade that shadeBox puts in the frame's palette would not be painted.
    frame->setAutoFillBackground(true);
    // shadeBoxes walks this list, so a frame created without this function would keep the plain
    // window colour.
    m_boxes << frame;
    *layout = new QVBoxLayout(frame);
    (*layout)->setContentsMargins(0, 0, 0, 6);
    // The heading is named after its box: "BoxMessages" gives "BoxMessages_Header".
    auto* head = named(new QLabel(text, frame), name + u"_Header"_s);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    head->setAlignment(Qt::AlignCenter);
    // The heading paints the Mid colour over the frame's own shade. As the outer layout has no
    // side margins, the bar runs across the full width of the box.
    head->setAutoFillBackground(true);
    head->setBackgroundRole(QPalette::Mid);
    head->setContentsMargins(0, 3, 0, 3);
    // With a fixed height the heading stays one bar, and spare height goes to the inner layout,
    // which is added with stretch 1.
    head->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    (*layout)->addWidget(head);
    // The side margins belong to this second layout, so they indent the controls without narrowing
    // the heading.
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(8, 2, 8, 0);
    (*layout)->addLayout(inner, 1);
    *layout = inner;
    return frame;
}

// Creates a check box and, when a field is given, records the pair in m_checks. showRecord and
// recordFromControls run through that list, so a bound box is filled and read back without code of
// its own. A box without a field, such as those of the data providers, has to be handled by name
// in both. The layout that receives the box becomes responsible for giving it a parent.
QCheckBox* PreferencesWindow::check(const QString& name, const QString& text, bool db::Prefs::*field)
{
    auto* box = named(new QCheckBox(text), name, text);
    if (field)
        m_checks.append({box, field});
    return box;
}

// Has to run after the tabs are built, since it reaches the frames gathered by box and the notes
// already inside them. It runs again whenever the palette of the window or the application
// changes.
void PreferencesWindow::shadeBoxes() const
{
    for (QFrame* frame : std::as_const(m_boxes))
        shadeBox(frame);
}

// Starts from the palette of the window and not from that of the frame. Repeated calls therefore
// give the same shade instead of getting darker or lighter each time.
void PreferencesWindow::shadeBox(QFrame* frame) const
{
    // A shade off the window, lighter in a dark palette and darker in a light one; its texts,
    // notes included (drawn in the link colour), made to read on it.
    QPalette palette = this->palette();
    // The three groups are changed alike, or a box would jump back to the unshaded colour when the
    // window loses the focus or the box is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor window = palette.color(group, QPalette::Window);
        // lightness() runs from 0 to 255, so 128 is the middle. A light grey of 240 is divided by
        // 1.06 and becomes about 226, while a dark grey of 40 is multiplied by 1.1 and becomes 44.
        palette.setColor(group, QPalette::Window,
                         window.lightness() < 128 ? window.lighter(110) : window.darker(106));
        // Notes take the highlight colour of the theme in place of its usual link colour. This is
        // set before readablePalette is called, so that the function receives the colour that will
        // be drawn.
        palette.setColor(group, QPalette::Link, palette.color(group, QPalette::Highlight));
    }
    const QPalette shaded = theme::readablePalette(palette);
    frame->setPalette(shaded);
    // The notes are written in the link colour of the box. A style sheet states it: the main
    // window's style sheet reaches these labels and keeps them on the application's palette.
    const QString link = u"color: "_s + shaded.color(QPalette::Active, QPalette::Link).name() + u';';
    // The search goes through all levels below the frame. The foreground role tells notes from
    // ordinary labels and headings, and a label that already has the right sheet is skipped, which
    // spares it a needless restyling on later palette changes.
    for (QLabel* label : frame->findChildren<QLabel*>())
        if (label->foregroundRole() == QPalette::Link && label->styleSheet() != link)
            label->setStyleSheet(link);
}

// The button has no parent yet: it gets one from the layout it is put in. Connecting its click is
// left to the caller.
QPushButton* PreferencesWindow::button(const QString& name, const QString& text)
{
    return named(new QPushButton(text), name, text);
}

// The Link role does more than pick a colour: shadeBox recognises the labels it has to restyle by
// it. A hint made as a plain QLabel would be passed over.
QLabel* PreferencesWindow::note(const QString& name, const QString& text)
{
    auto* label = named(new QLabel(text), name);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::Link);
    return label;
}

// Lays out two columns of equal width. The variable in is overwritten by each call of box, so a
// fill function has to follow its box at once; moved further down, it would put its controls into
// a later box.
void PreferencesWindow::buildGenericTab(QWidget* tab)
{
    auto* columns = new QHBoxLayout(tab);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    QVBoxLayout* in = nullptr;

    left->addWidget(box(u"BoxMessages"_s, u"Messages"_s, tab, &in));
    fillMessagesBox(in);
    left->addWidget(box(u"BoxFileHandling"_s, u"File Handling"_s, tab, &in));
    fillFileHandlingBox(in);
    left->addWidget(box(u"BoxEventLogging"_s, u"Event Logging"_s, tab, &in));
    fillEventLoggingBox(in);
    left->addWidget(box(u"BoxMiscellaneous"_s, u"Miscellaneous"_s, tab, &in));
    fillMiscellaneousBox(in);
    // Spare height gathers below the last box on the left. On the right the AutoDetect box takes
    // it instead, so that its grid of links grows with the window.
    left->addStretch(1);

    right->addWidget(box(u"BoxAutoDetect"_s, u"AutoDetect Options"_s, tab, &in), 1);
    fillAutoDetectBox(in);
    right->addWidget(box(u"BoxLanguages"_s, u"Languages"_s, tab, &in));
    fillLanguagesBox(in);
}

// Places the boxes in a grid of two columns, so that boxes in the same row line up. As in
// buildGenericTab, each box is filled before the next call of box replaces the layout in in.
void PreferencesWindow::buildDataTab(QWidget* tab)
{
    auto* grid = new QGridLayout(tab);
    QVBoxLayout* in = nullptr;

    grid->addWidget(box(u"BoxSearchingTVShow"_s, u"Searching TV Shows"_s, tab, &in), 0, 0);
    fillSearchingTVShowBox(in);
    grid->addWidget(box(u"BoxRetrievingData"_s, u"Retrieving Show Data"_s, tab, &in), 1, 0);
    fillRetrievingDataBox(in);
    grid->addWidget(box(u"BoxInformationDisplay"_s, u"Information Display"_s, tab, &in), 2, 0);
    fillInformationDisplayBox(in);
    grid->addWidget(box(u"BoxDataProviders"_s, u"Data Sources"_s, tab, &in), 0, 1);
    fillDataProvidersBox(in);
    // The history ends where the information display ends.
    grid->addWidget(box(u"BoxTVShowHistory"_s, u"TV Show History"_s, tab, &in), 1, 1, 2, 1);
    fillTVShowHistoryBox(in);
    // Row 3 holds nothing. Its stretch draws the spare height to the bottom, so the boxes above
    // are not pulled apart in a tall window.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

// Builds the field, the state line and the Remove button for one catalogue and keeps them in three
// arrays under the number of the enumerator. showKeyState, storeKey and removeKey find them by the
// same number, so an enumerator used here has to be a valid index into these arrays.
void PreferencesWindow::buildApiKeyRow(QVBoxLayout* layout, providers::ApiKey catalogue)
{
    const int i = int(catalogue);
    // The name is part of the captions and of the object names: for TheTVDB they are
    // edTheTVDBApiKey, lblTheTVDBApiKeyState and btnRemoveTheTVDBApiKey. A value other than
    // TheTVDB is treated as TMDB.
    const QString name = catalogue == providers::ApiKey::TheTVDB ? u"TheTVDB"_s : u"TMDB"_s;
    auto* field = named(new QLineEdit, u"ed"_s + name + u"ApiKey"_s, name + u" API key"_s);
    field->setEchoMode(QLineEdit::Password);
    field->setToolTip(u"The key is kept in the desktop's secret store and never shown. Type a new key and "
                      u"press Enter to replace it."_s);
    auto* state = named(new QLabel, u"lbl"_s + name + u"ApiKeyState"_s);
    state->setForegroundRole(QPalette::Link);
    auto* remove = named(new QPushButton(u"Remove Key"_s), u"btnRemove"_s + name + u"ApiKey"_s,
                         u"Remove the "_s + name + u" API key"_s);
    auto* line = new QHBoxLayout;
    auto* label = caption(name + u" API key:"_s, field);
    // The same minimum width in both rows makes their fields start at the same place, although the
    // captions differ in length.
    label->setMinimumWidth(110);
    line->addWidget(label);
    line->addWidget(field, 1);
    line->addWidget(remove);
    layout->addLayout(line);
    layout->addWidget(state);
    m_keyFields[i] = field;
    m_keyStates[i] = state;
    m_keyRemove[i] = remove;
    // A key is taken on Enter and not when the window closes: recordFromControls does not read
    // this field, and showKeyState empties it when the window is next opened. The catalogue is
    // captured by value because the parameter is gone when the signal arrives.
    connect(field, &QLineEdit::returnPressed, this, [this, catalogue] { storeKey(catalogue); });
    connect(remove, &QPushButton::clicked, this, [this, catalogue] { removeKey(catalogue); });
}

// These boxes need nothing beyond their binding. The first two also take effect as soon as they
// are clicked, through connectImmediateEffects, while the two about renaming wait until the window
// closes.
void PreferencesWindow::fillMessagesBox(QVBoxLayout* in)
{
    in->addWidget(check(u"cbShowNotifications"_s, u"Show Notifications"_s, &db::Prefs::ShowNotifications));
    in->addWidget(check(u"cbEnableHints"_s, u"Enable Application Hints (explain functions)"_s,
                        &db::Prefs::EnableHints));
    in->addWidget(check(u"cbDisplayRenameWarning"_s, u"Display warning before renaming files"_s,
                        &db::Prefs::ShowRenameWarning));
    in->addWidget(check(u"cbShowRenameSummary"_s, u"Display summary after renaming files"_s,
                        &db::Prefs::ShowRenameSummary));
}

void PreferencesWindow::fillFileHandlingBox(QVBoxLayout* in)
{
    in->addWidget(
        check(u"cbAllwaysOverwrite"_s,
              u"Always overwrite existing files (otherwise renaming files will fail if file already "
              u"exists)"_s,
              &db::Prefs::AlwaysOverwrite));
    // Kept as a member because connectImmediateEffects ties it to m_autoDetect: checking one of
    // the two unchecks the other, as the note below announces.
    m_autoSort = check(u"cbAutoSortFiles"_s,
                       u"Always sort \"Selected Files\" when adding new files (by Season and Episode!)"_s,
                       &db::Prefs::AutoSortAddedFiles);
    in->addWidget(m_autoSort);
    in->addWidget(note(u"lblAutoSortFilesSub"_s,
                       u"Note: This will DISABLE  \"Attempt AutoDetect when adding file(s)\""_s));
    in->addWidget(check(u"cbAllowAudioFiles"_s,
                        u"Treat Audio files as if the were video files (allows renaming Audio files)"_s,
                        &db::Prefs::AllowAudioFiles));
}

// The folder row depends on m_renameLog: the "Auto save" box and the folder button are enabled
// while a log is wanted. showRecord sets that state from the record and connectImmediateEffects
// keeps it up to date on clicks.
void PreferencesWindow::fillEventLoggingBox(QVBoxLayout* in)
{
    m_renameLog = check(u"cbRenameLog"_s,
                        u"Create log file of renamed files (default: you will be asked where to store it)"_s,
                        &db::Prefs::CreateLogFile);
    in->addWidget(m_renameLog);
    m_defaultLogDir = check(u"cbDefaultLogDir"_s, u"Auto save Log in:"_s, &db::Prefs::AutoLog);
    m_logDir = named(new QLabel, u"lblRenameLogDir"_s, u"Log folder"_s);
    m_logDir->setToolTip(u"Click to switch how a long path is shortened"_s);
    m_logDir->setCursor(Qt::PointingHandCursor);
    m_logDir->setMinimumWidth(60);
    // With the Ignored policy the length of the path does not count for the layout, so a deep
    // folder cannot force the window wider. The label takes what the row has left and keeps at
    // least the 60 pixels set above.
    m_logDir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_logDir->setForegroundRole(QPalette::Link);
    // A QLabel has no clicked signal, so the window watches the events of the label to notice the
    // click that the tool tip speaks of.
    m_logDir->installEventFilter(this);
    m_selectLogDir = button(u"btnSelectLogDir"_s, u"Select Directory"_s);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(m_defaultLogDir);
    logRow->addWidget(m_logDir, 1);
    logRow->addWidget(m_selectLogDir);
    in->addLayout(logRow);
}

void PreferencesWindow::fillMiscellaneousBox(QVBoxLayout* in)
{
    in->addWidget(check(u"cbClearListsAfterRename"_s,
                        u"Clear \"Selected Episodes\" and \"Selected Files\" after renaming files"_s,
                        &db::Prefs::ClearListsAfterRename));
    // Resetting acts on the click, unlike the check box beside it, which is an ordinary bound
    // setting. The button needs no member, as nothing refers to it after the connection.
    QPushButton* resetWindows = button(u"btnResetWindowPosition"_s, u"Reset windows"_s);
    in->addLayout(
        row({check(u"cbSaveWindowPosition"_s, u"Save Window Size/Position when closing Application"_s,
                   &db::Prefs::SaveWindowsSizePosition),
             resetWindows}));
    connect(resetWindows, &QPushButton::clicked, this, &PreferencesWindow::resetWindows);
    in->addWidget(check(u"cbCompactDB"_s, u"Compact SQLite Database on application Close"_s,
                        &db::Prefs::CompactDBOnClose));
    m_openSettingsWith = named(new QComboBox, u"cbOpenSettingsWith"_s, u"Open the settings with the tab"_s);
    // The position in this list is the stored value and also the index of the tab that open
    // selects. The items must therefore stay in the order in which the constructor adds the tabs:
    // index 2 means "Renaming Rules" in both places.
    m_openSettingsWith->addItems(
        {u"Generic Settings (default)"_s, u"Show and Episode Info"_s, u"Renaming Rules"_s});
    in->addLayout(row({caption(u"When opening \"Settings\" right away show the tab:"_s, m_openSettingsWith),
                       m_openSettingsWith}));
}

// Builds the options and the grid of links. Adding a row touches just the grid and is stored when
// the window closes, whereas Remove and Clear hand a database function to loadLinks.
void PreferencesWindow::fillAutoDetectBox(QVBoxLayout* in)
{
    m_autoDetect =
        check(u"cbAutoDetectShow"_s, u"Attempt AutoDetect when adding file(s)"_s, &db::Prefs::AutoDetectShow);
    in->addWidget(m_autoDetect);
    in->addWidget(note(u"lblAutoDetectShowSub"_s,
                       u"Note: This will disable \"Always sort 'Selected Files' when adding new files\"!"_s));
    // Kept as a member because it can be used only while AutoDetect is on; connectImmediateEffects
    // and showRecord set its enabled state.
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
    // The minimum keeps some rows in view in a small window; the stretch given below lets the grid
    // take the height that is left.
    m_links->setMinimumHeight(120);
    in->addWidget(m_links, 1);
    QPushButton* addLink = button(u"btnAddAutodetectRow"_s, u"Add"_s);
    QPushButton* removeLink = button(u"btnRemoveAutodetectRow"_s, u"Remove"_s);
    QPushButton* clearLinks = button(u"btnClearAutodetectRow"_s, u"Clear"_s);
    // applyLoaded disables these three together when the grid has no shows to choose from.
    m_linkButtons = {addLink, removeLink, clearLinks};
    m_dupsWarning = named(new QLabel(u"Caution: \"Show Title\" is case-insensitive and must be unique!"_s),
                          u"lblAutoDetectDupsWarning"_s);
    in->addLayout(row({addLink, removeLink, clearLinks, m_dupsWarning}));
    auto* explain = note(u"lblAutoDetectExplain"_s, hardLinksExplanation);
    in->addWidget(explain);
    connect(addLink, &QPushButton::clicked, m_links, &LinksGrid::addEmptyRow);
    // The title is read from the current row and copied into the function, which then depends on
    // the database alone and not on what the grid shows later. With an empty title nothing is
    // asked of the database.
    connect(removeLink, &QPushButton::clicked, this, [this] {
        const QString title = m_links->currentTitle();
        if (!title.isEmpty())
            loadLinks([title](const db::Database& db) { return db::removeLink(db, title); });
    });
    connect(clearLinks, &QPushButton::clicked, this,
            [this] { loadLinks([](const db::Database& db) { return db::clearLinks(db); }); });
    // The caution is always visible and turns red while the grid refuses a title. An empty style
    // sheet gives it back its normal colour. As its foreground role is not Link, shadeBox leaves
    // this sheet alone.
    connect(m_links, &LinksGrid::duplicateTitle, this,
            [this](bool refused) { m_dupsWarning->setStyleSheet(refused ? u"color: red;"_s : QString()); });
}

// Both buttons start the same job, and the flag tells them apart: true keeps the languages in use,
// false asks for the default ones.
void PreferencesWindow::fillLanguagesBox(QVBoxLayout* in)
{
    QPushButton* onlyUsed = button(u"btnRemoveUnusedLanguages"_s, u"Only Used Languages"_s);
    QPushButton* defaults = button(u"btnResetLanguages"_s, u"Default Languages"_s);
    in->addLayout(row({onlyUsed, defaults}));
    in->addWidget(note(u"lblLanguagesHint"_s,
                       u"Before using \"Only Used Languages\", open at least one TV Show "
                       u"for each preferred language!"_s));
    connect(onlyUsed, &QPushButton::clicked, this, [this] { languagesJob(true); });
    connect(defaults, &QPushButton::clicked, this, [this] { languagesJob(false); });
}

void PreferencesWindow::fillSearchingTVShowBox(QVBoxLayout* in)
{
    // Stays empty here. fillLanguages adds the entries once the languages have been read from the
    // database.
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
    // Keeps the controls at the top when the grid row is made taller by the box beside it.
    in->addStretch(1);
}

void PreferencesWindow::fillRetrievingDataBox(QVBoxLayout* in)
{
    in->addWidget(check(u"cbTVShowYearFirstSeasonFirstEpisode"_s,
                        u"TV Show Start Year: use First Aired Date of Episode 1 of Season 1"_s,
                        &db::Prefs::TVShowYearFirstSeasonFirstEpisode));
    in->addWidget(check(u"cbGrabMissingFromTVDB"_s,
                        u"Automatically retrieve missing Images from TVDB (if available)"_s,
                        &db::Prefs::GrabMissingFromTVDB));
    m_cacheDays = named(new QSpinBox, u"seCacheExpiresDays"_s, u"Cache expiry in days"_s);
    // The spin box limits what it is given: a stored 400 would show as 365, and 365 is what
    // recordFromControls would then read back.
    m_cacheDays->setRange(-1, 365);
    in->addLayout(row({caption(u"Cached Episodes/Show data (DB) expire/refresh after"_s, m_cacheDays),
                       m_cacheDays, new QLabel(u"days"_s)}));
}

// Holds two independent choices made of radio buttons, and the display mode of the episode list.
// showRecord checks one button of each pair, and recordFromControls reads one, since the other is
// its opposite.
void PreferencesWindow::fillInformationDisplayBox(QVBoxLayout* in)
{
    m_dvdOrder = named(new QRadioButton(u"by DVD order (Caution: Not always available or reliable)"_s),
                       u"rbDefaultDVDOrder"_s, u"Default sort order by DVD order"_s);
    m_airedOrder = named(new QRadioButton(u"by Air Date"_s), u"rbDefaultAiredOrder"_s,
                         u"Default sort order by Air Date"_s);
    // Radio buttons with the same parent exclude one another, and both pairs end up in this box.
    // Without a group for each pair, choosing "by Season" would uncheck "by Air Date".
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
    // The position is stored as DisplayEpisodeInListAs, so the order has to stay. Position 0 is
    // the one that goes with inline editing; connectImmediateEffects relies on that.
    m_displayAs->addItems(
        {u"New filename (formatted)"_s, u"Show Name, Season, Episode, Title"_s, u"Season, Episode, Title"_s});
    in->addLayout(
        row({caption(u"Display Episodes in \"Selected Episodes\" list, as:"_s, m_displayAs), m_displayAs}));
    in->addWidget(note(u"lblEDisplayEpisodesAsSub"_s,
                       u"Note: \"Inline Filename Editing\" only works with \"New filename (formatted)\""_s));
    in->addStretch(1);
}

void PreferencesWindow::fillDataProvidersBox(QVBoxLayout* in)
{
    in->addWidget(
        named(new QLabel(u"Select at least one of these services (to retrieve Show information)."_s),
              u"lblSelectDataProviders"_s));
    auto* providers = new QGridLayout;
    // The three provider boxes are bound to no field because they share one integer,
    // DataProviders, with a bit for each. showRecord splits the bits and recordFromControls joins
    // them.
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
        // mid(2) drops the "cb" of the check box, so cbTVMaze gets a description label named
        // lblTVMazeDescription. A box whose name lacks a prefix of two letters would lose part of
        // its name here.
        providers->addWidget(note(u"lbl"_s + checkBox->objectName().mid(2) + u"Description"_s, description),
                             line, 1);
        ++line;
    }
    // The descriptions take the spare width and wrap within it, while the check boxes keep the
    // width of their texts.
    providers->setColumnStretch(1, 1);
    in->addLayout(providers);
    buildApiKeyRow(in, providers::ApiKey::TheTVDB);
    buildApiKeyRow(in, providers::ApiKey::TMDB);
    in->addStretch(1);
}

// Builds the list and its two buttons. The entries come later through fillHistory, and each
// carries its provider and id as item data, which is what identifies a row for removal.
void PreferencesWindow::fillTVShowHistoryBox(QVBoxLayout* in)
{
    m_history = named(new QListWidget, u"lbHistory"_s, u"TV show history"_s);
    m_history->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_history->setAlternatingRowColors(true);
    in->addWidget(m_history, 1);
    QPushButton* removeHistory = button(u"btnRemoveHistoryLines"_s, u"Remove Selected"_s);
    QPushButton* clearHistory = button(u"btnClearHistory"_s, u"Clear All"_s);
    in->addLayout(row({removeHistory, clearHistory}));
    // Shared by the button and the double click. A double click has already selected the item
    // under the mouse, so the function ignores the item passed by the signal and works from the
    // selection in both cases.
    const auto removeSelected = [this] {
        QList<std::pair<QString, qint64>> selected;
        // Provider and id are copied out first, so that the function given to loadHistory holds
        // plain values and no pointers to list items, which stop being valid when the list is
        // filled again.
        for (const QListWidgetItem* item : m_history->selectedItems())
            selected.append({item->data(providerRole).toString(), item->data(providerIdRole).toLongLong()});
        if (selected.isEmpty())
            return;
        // Stops at the first entry that cannot be removed and returns its status, leaving the rest
        // untried. A default Status stands for success.
        loadHistory([selected](const db::Database& db) {
            for (const auto& [provider, id] : selected)
                if (db::Status status = db::removeHistoryEntry(db, provider, id); !status)
                    return status;
            return db::Status();
        });
    };
    connect(removeHistory, &QPushButton::clicked, this, removeSelected);
    connect(m_history, &QListWidget::itemDoubleClicked, this, removeSelected);
    connect(clearHistory, &QPushButton::clicked, this,
            [this] { loadHistory([](const db::Database& db) { return db::clearHistory(db); }); });
}

} // namespace kelvo::ui

// The three tabs of the preferences window: their boxes, controls and captions, and what the
// buttons of the lists do.
#include "PreferencesWindow.h"

#include "PreferencesParts.h"
#include "naming/FormatCheck.h"
#include "widgets/PreferenceGrids.h"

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

using preferences::named;
using preferences::providerIdRole;
using preferences::providerRole;

namespace {

// Initialised from a u""_s literal, so no text is copied to the heap at start-up. It describes the
// sample data that the example captions below also use: season 2, episodes 7 and 8, which is why
// they read 02x07 and 02x08.
const QString sampleNote =
    u"* Based on \"Stargate SG-1\", 1997, Season 2, Episode 7, \"Message in a bottle\", 5.1 AC3 (6ch), 720p "
    u"(1280x720) H264, MP4 file (2nd: Season 2, Episode 8, \"Family\")"_s;

// Kept as one string with a blank line before the tip. It is shown in a word-wrapping label, so
// apart from that \n\n the line breaks depend on the width of the window.
const QString hardLinksExplanation =
    u"Hard Links allows you to link a Show to specific TV Shows from TheTVDB, TheMovieDB or TVMaze. The idea "
    u"is to improve AutoDetect speed and accuracy, or override an automatic selection with your preference. "
    u"Before you can use this, you will have to manually search of the desired TV Show and download its "
    u"episodes.\n\nTip: The \"Show title\" is the title as it has been detected by AutoDetect. You can "
    u"retrieve this name. after an AutoDetect, by right clicking a filename in \"Selected Files\" and "
    u"selecting \"Copy Detected Show Title to clipboard\"."_s;

// One line of an example menu. Both members point to string literals, so the tables need no
// construction and no clean-up; exampleMenu() makes the QStrings when it builds the menu.
struct Example
{
    const char16_t* caption;
    // exampleMenu() tests this pointer, so null, not an empty string, is what turns an entry into
    // a header.
    const char16_t* format; // null: a header item
};

// Captions are written by hand and not worked out from the formats, so a changed format needs a
// changed caption. Square brackets enclose the part for a further episode: "%N s%SZe%EZ[e%EZ] -
// %T" stands beside "Stargate SG-1 s02e07e08 - Message in a bottle", where [e%EZ] accounts for
// "e08".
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

// No entry has a null format, so the whole menu can be chosen from. A slash starts a deeper
// folder, and the Z in %SZ marks the padded number: "%N/Season %SZ" goes with "Stargate
// SG-1/Season 02", "%N/Season %S" with "Stargate SG-1/Season 2".
const Example folderFormatExamples[] = {
    {u"Stargate SG-1/Season 02", u"%N/Season %SZ"},
    {u"Stargate SG-1 (1997)/Season 02", u"%N (%Y)/Season %SZ"},
    {u"Stargate SG-1/Season 2", u"%N/Season %S"},
    {u"Stargate SG-1 (1997)/Season 2", u"%N (%Y)/Season %S"},
    {u"Stargate SG-1/Season 02 (720p)", u"%N/Season %SZ (%F)"},
    {u"Stargate SG-1/02", u"%N/%SZ"},
    {u"Stargate SG-1 (1997)/02", u"%N (%Y)/%SZ"},
};

// The label is created without a parent. It gets one when the layout it is put into belongs to a
// widget, so a caller must place it in a layout or it is never deleted.
QLabel* caption(const QString& text, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text);
    // The buddy links the label with its control, which lets assistive tools read the two
    // together. Captions that head a group of controls or a plain label pass none.
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// The widgets are placed from left to right in list order. The returned layout has no parent yet,
// so the caller has to hand it to addLayout(), which takes ownership and gives the widgets their
// parent.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // The trailing stretch swallows spare width and keeps the widgets packed to the left. Without
    // it they share the width, as the four buttons under the replacement grid do.
    if (stretch)
        layout->addStretch(1);
    return layout;
}

// Used for both the file and the folder formats. The menu belongs to parent, and choosing an entry
// writes to field, which therefore has to exist before the menu is built.
QMenu* exampleMenu(const QString& name, std::span<const Example> examples, QLineEdit* field, QWidget* parent)
{
    auto* menu = named(new QMenu(parent), name);
    for (const Example& example : examples) {
        QAction* item = menu->addAction(QString::fromUtf16(example.caption));
        if (!example.format) {
            // A disabled action cannot be triggered, so a header needs no connection and the loop
            // can go on to the next entry.
            item->setEnabled(false);
            continue;
        }
        // Captured by value in the lambda below, because this string is gone after the loop step
        // while the action lives as long as the menu.
        const QString format = QString::fromUtf16(example.format);
        // The caption is only an example; the format is what is applied.
        QObject::connect(item, &QAction::triggered, field, [field, format] {
            // The text is set first, so a slot that reads the field during the signal already
            // finds the new format.
            field->setText(format);
            // setText() emits textChanged but not textEdited. Sending textEdited by hand makes a
            // chosen example look like typing to whatever listens for the user's edits.
            emit field->textEdited(format);
        });
    }
    return menu;
}

} // namespace

// Builds a titled frame and returns it for the caller to place. Through layout the caller receives
// the inner layout below the title, not the frame's own one, so controls added later cannot end up
// above or beside the header. The incoming value of *layout is not read, which lets callers reuse
// one variable for box after box.
QFrame* PreferencesWindow::box(const QString& name, const QString& text, QWidget* parent,
                               QVBoxLayout** layout)
{
    auto* frame = named(new QFrame(parent), name);
    frame->setFrameShape(QFrame::StyledPanel);
    // Without this the frame would not paint its Window colour and the shade chosen below would
    // not show.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    const QColor window = palette.color(QPalette::Window);
    // Lifts the box off the tab in both dark and light themes. A dark grey of value 50 has a
    // lightness below 128 and becomes about 55; a light grey of value 240 becomes about 226, since
    // darker(106) divides by 1.06. Shading both the same way would lose contrast in one of them.
    palette.setColor(QPalette::Window, window.lightness() < 128 ? window.lighter(110) : window.darker(106));
    frame->setPalette(palette);
    *layout = new QVBoxLayout(frame);
    (*layout)->setContentsMargins(0, 0, 0, 6);
    // The header's object name is derived from the box: "BoxMessages" gives "BoxMessages_Header".
    // Renaming a box therefore renames its header for style sheets and lookups as well.
    auto* head = named(new QLabel(text, frame), name + u"_Header"_s);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    head->setAlignment(Qt::AlignCenter);
    head->setAutoFillBackground(true);
    head->setBackgroundRole(QPalette::Mid);
    head->setContentsMargins(0, 3, 0, 3);
    // A fixed height keeps the title a narrow strip when the box is stretched; the spare height
    // goes to the inner layout, which is added with stretch 1.
    head->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    (*layout)->addWidget(head);
    // The outer layout has no side margins, so the header runs from edge to edge. The controls get
    // their 8 pixel indent from this second layout instead.
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(8, 2, 8, 0);
    (*layout)->addLayout(inner, 1);
    *layout = inner;
    return frame;
}

// Creates a check box and, where a field is given, records the pair in m_checks, tying the box to
// one bool of db::Prefs. That list is how a box that is not kept in a member stays reachable. The
// visible text doubles as the accessible name.
QCheckBox* PreferencesWindow::check(const QString& name, const QString& text, bool db::Prefs::*field)
{
    auto* box = named(new QCheckBox(text), name, text);
    // A null field leaves the box out of m_checks. The three data source boxes are made without a
    // field, so what they show has to be set and read through their own members.
    if (field)
        m_checks.append({box, field});
    return box;
}

// The caption is also the accessible name. Where it says too little, as with the "X" button for
// the base path, the caller sets a better one afterwards.
QPushButton* PreferencesWindow::button(const QString& name, const QString& text)
{
    return named(new QPushButton(text), name, text);
}

// Wrapping lets a long note grow downwards, so it does not force its column to the width of one
// long line.
QLabel* PreferencesWindow::note(const QString& name, const QString& text)
{
    auto* label = named(new QLabel(text), name);
    label->setWordWrap(true);
    // Takes the text colour from the palette's highlight colour instead of a fixed one, so notes
    // follow the desktop theme.
    label->setForegroundRole(QPalette::Highlight);
    return label;
}

// Two columns of equal stretch, each a stack of boxes. Every box() call overwrites in, so the
// matching fill method has to run straight after it; swapping two of these lines would put
// controls into the wrong box.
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
    // Takes the height left over in the column, so the four boxes keep their own height and stay
    // at the top.
    left->addStretch(1);

    // This box gets the spare height of the right column because it holds the links grid, which
    // can use it. The languages box below has no stretch and stays as low as its contents allow.
    right->addWidget(box(u"BoxAutoDetect"_s, u"AutoDetect Options"_s, tab, &in), 1);
    fillAutoDetectBox(in);
    right->addWidget(box(u"BoxLanguages"_s, u"Languages"_s, tab, &in));
    fillLanguagesBox(in);
}

// A grid is used here so that boxes side by side start and end on the same lines. As on the other
// tabs, each box is filled before in is overwritten by the next one.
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
    // Row 3 holds no widget. Giving it the stretch makes it take the surplus height, so the boxes
    // in rows 0 to 2 are not pulled apart in a tall window.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

// Adds one line with field and remove button and a state label under it. It is called once for
// each catalogue that has a key here, and both the object names and the slots are derived from
// catalogue.
void PreferencesWindow::buildApiKeyRow(QVBoxLayout* layout, providers::ApiKey catalogue)
{
    // The enum value is the index into m_keyFields, m_keyStates and m_keyRemove, so the values of
    // ApiKey have to stay within the size of those arrays.
    const int i = int(catalogue);
    // Any value other than TheTVDB takes the TMDB name, so a third key would need its own case
    // here. The name goes into the object names: "TheTVDB" gives "edTheTVDBApiKey",
    // "lblTheTVDBApiKeyState" and "btnRemoveTheTVDBApiKey".
    const QString name = catalogue == providers::ApiKey::TheTVDB ? u"TheTVDB"_s : u"TMDB"_s;
    auto* field = named(new QLineEdit, u"ed"_s + name + u"ApiKey"_s, name + u" API key"_s);
    // What is typed appears as dots, so a new key cannot be read off the screen.
    field->setEchoMode(QLineEdit::Password);
    field->setToolTip(u"The key is kept in the desktop's secret store and never shown. Type a new key and "
                      u"press Enter to replace it."_s);
    auto* state = named(new QLabel, u"lbl"_s + name + u"ApiKeyState"_s);
    state->setForegroundRole(QPalette::Highlight);
    auto* remove = named(new QPushButton(u"Remove Key"_s), u"btnRemove"_s + name + u"ApiKey"_s,
                         u"Remove the "_s + name + u" API key"_s);
    auto* line = new QHBoxLayout;
    auto* label = caption(name + u" API key:"_s, field);
    // The two captions differ in length. A common minimum width lets the fields of both rows start
    // at the same place as long as neither caption needs more than 110 pixels.
    label->setMinimumWidth(110);
    line->addWidget(label);
    line->addWidget(field, 1);
    line->addWidget(remove);
    layout->addLayout(line);
    layout->addWidget(state);
    m_keyFields[i] = field;
    m_keyStates[i] = state;
    m_keyRemove[i] = remove;
    // Typing alone stores nothing through this connection; it takes Enter, as the tooltip says.
    // catalogue is captured by value because the parameter is gone by the time the key is pressed.
    connect(field, &QLineEdit::returnPressed, this, [this, catalogue] { storeKey(catalogue); });
    connect(remove, &QPushButton::clicked, this, [this, catalogue] { removeKey(catalogue); });
}

// The format box spans the first two columns, with the renaming and metadata boxes side by side
// below it. The special characters box stands in a third column over both rows.
void PreferencesWindow::buildRenamingTab(QWidget* tab)
{
    auto* grid = new QGridLayout(tab);
    QVBoxLayout* in = nullptr;

    grid->addWidget(box(u"BoxFilenameFormat"_s, u"Filename Format"_s, tab, &in), 0, 0, 1, 2);
    fillFilenameFormatBox(in);
    grid->addWidget(box(u"BoxRenamingOptions"_s, u"Renaming Options"_s, tab, &in), 1, 0);
    fillRenamingOptionsBox(in);
    grid->addWidget(box(u"BoxMetadataoptions"_s, u"Metadata Options"_s, tab, &in), 1, 1);
    fillMetadataoptionsBox(in);
    // The frame is kept in a variable here, unlike the others, because its width is limited before
    // it goes into the grid.
    QFrame* specialChars = box(u"BoxSpecialChars"_s, u"Replace Special Characters"_s, tab, &in);
    fillSpecialCharsBox(in);
    specialChars->setMaximumWidth(290);
    grid->addWidget(specialChars, 0, 2, 2, 1);
    // Columns 0 and 1 share the spare width 11 to 9, so of 1000 pixels they get about 550 and 450
    // unless a minimum width demands otherwise. Column 2 has no stretch and keeps to the width its
    // grid asks for, up to the 290 set above.
    grid->setColumnStretch(0, 11);
    grid->setColumnStretch(1, 9);
    grid->setRowStretch(1, 1);
}

// No pointer is kept for these four boxes; the entries check() adds to m_checks are what connects
// them to the preferences.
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
    // Kept in a member, unlike its neighbours, as is its counterpart m_autoDetect. The notes under
    // the two boxes each name the other option as the one that gets switched off.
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
    // With the Ignored policy the label's text has no say in its width, so a long path cannot
    // widen the window. The label takes what the row leaves over, down to the 60 pixels set above.
    m_logDir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_logDir->setForegroundRole(QPalette::Highlight);
    // QLabel has no clicked signal. Clicks on the path reach the window through its event filter,
    // which is also why the cursor and the tooltip have to be set by hand.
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
    // This local variable has the same name as the member function connected below; the qualified
    // &PreferencesWindow::resetWindows there still refers to the function.
    QPushButton* resetWindows = button(u"btnResetWindowPosition"_s, u"Reset windows"_s);
    in->addLayout(
        row({check(u"cbSaveWindowPosition"_s, u"Save Window Size/Position when closing Application"_s,
                   &db::Prefs::SaveWindowsSizePosition),
             resetWindows}));
    connect(resetWindows, &QPushButton::clicked, this, &PreferencesWindow::resetWindows);
    in->addWidget(check(u"cbCompactDB"_s, u"Compact SQLite Database on application Close"_s,
                        &db::Prefs::CompactDBOnClose));
    m_openSettingsWith = named(new QComboBox, u"cbOpenSettingsWith"_s, u"Open the settings with the tab"_s);
    // The entries carry no data, so code can tell them apart just by position or text: 0 is the
    // generic tab, 1 the show and episode one, 2 the renaming rules. Inserting or reordering
    // entries shifts those positions.
    m_openSettingsWith->addItems(
        {u"Generic Settings (default)"_s, u"Show and Episode Info"_s, u"Renaming Rules"_s});
    in->addLayout(row({caption(u"When opening \"Settings\" right away show the tab:"_s, m_openSettingsWith),
                       m_openSettingsWith}));
}

// Besides the check boxes this sets up the hard links. Adding a row happens in the grid alone,
// while removing and clearing run as database jobs passed to loadLinks().
void PreferencesWindow::fillAutoDetectBox(QVBoxLayout* in)
{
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
    // The grid takes the box's spare height; the minimum above keeps some rows visible when there
    // is none.
    in->addWidget(m_links, 1);
    QPushButton* addLink = button(u"btnAddAutodetectRow"_s, u"Add"_s);
    QPushButton* removeLink = button(u"btnRemoveAutodetectRow"_s, u"Remove"_s);
    QPushButton* clearLinks = button(u"btnClearAutodetectRow"_s, u"Clear"_s);
    // The three buttons are also kept as a group, so they can be handled together after the tab is
    // built.
    m_linkButtons = {addLink, removeLink, clearLinks};
    m_dupsWarning = named(new QLabel(u"Caution: \"Show Title\" is case-insensitive and must be unique!"_s),
                          u"lblAutoDetectDupsWarning"_s);
    in->addLayout(row({addLink, removeLink, clearLinks, m_dupsWarning}));
    auto* explain = note(u"lblAutoDetectExplain"_s, hardLinksExplanation);
    in->addWidget(explain);
    connect(addLink, &QPushButton::clicked, m_links, &LinksGrid::addEmptyRow);
    connect(removeLink, &QPushButton::clicked, this, [this] {
        // The title identifies the link in the database. It is empty when there is no stored link
        // to speak of, for example without a current row, and then no job is started.
        const QString title = m_links->currentTitle();
        if (!title.isEmpty())
            loadLinks([title](const db::Database& db) { return db::removeLink(db, title); });
    });
    connect(clearLinks, &QPushButton::clicked, this,
            [this] { loadLinks([](const db::Database& db) { return db::clearLinks(db); }); });
    // The caution is permanently visible and merely changes colour: true turns it red, false sets
    // an empty style sheet, which brings back the normal text colour.
    connect(m_links, &LinksGrid::duplicateTitle, this,
            [this](bool refused) { m_dupsWarning->setStyleSheet(refused ? u"color: red;"_s : QString()); });
}

void PreferencesWindow::fillLanguagesBox(QVBoxLayout* in)
{
    QPushButton* onlyUsed = button(u"btnRemoveUnusedLanguages"_s, u"Only Used Languages"_s);
    QPushButton* defaults = button(u"btnResetLanguages"_s, u"Default Languages"_s);
    in->addLayout(row({onlyUsed, defaults}));
    in->addWidget(note(u"lblLanguagesHint"_s,
                       u"Before using \"Only Used Languages\", open at least one TV Show "
                       u"for each preferred language!"_s));
    // Both buttons run the same job; true keeps just the languages in use and false brings back
    // the default set.
    connect(onlyUsed, &QPushButton::clicked, this, [this] { languagesJob(true); });
    connect(defaults, &QPushButton::clicked, this, [this] { languagesJob(false); });
}

void PreferencesWindow::fillSearchingTVShowBox(QVBoxLayout* in)
{
    // The list starts without entries; this method creates the box and places it but does not fill
    // it.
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
    // Keeps the controls at the top when the neighbouring box in the same grid row is taller.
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
    // Besides a number of days the range admits 0 and -1, so code that reads the value has to cope
    // with both. A value outside it is clamped when set: 400 becomes 365.
    m_cacheDays->setRange(-1, 365);
    in->addLayout(row({caption(u"Cached Episodes/Show data (DB) expire/refresh after"_s, m_cacheDays),
                       m_cacheDays, new QLabel(u"days"_s)}));
}

void PreferencesWindow::fillInformationDisplayBox(QVBoxLayout* in)
{
    m_dvdOrder = named(new QRadioButton(u"by DVD order (Caution: Not always available or reliable)"_s),
                       u"rbDefaultDVDOrder"_s, u"Default sort order by DVD order"_s);
    m_airedOrder = named(new QRadioButton(u"by Air Date"_s), u"rbDefaultAiredOrder"_s,
                         u"Default sort order by Air Date"_s);
    // Radio buttons under one parent exclude each other by default, and all four in this box end
    // up under the same frame. Without the two groups, choosing an episode numbering would clear
    // the sort order. A group does not own its buttons, so giving it the window as parent just
    // settles the group's own lifetime.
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
    // As these entries have no data attached, their order matters to code that goes by index.
    // Entry 0, the formatted filename, is the one the inline editing note below refers to.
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
    // Made without a preferences field, so these three do not enter m_checks and are reached
    // through their members.
    m_theMovieDB = check(u"cbTheMovieDB"_s, u"The MovieDB"_s);
    m_theTVDB = check(u"cbTheTVDB"_s, u"TheTVDB"_s);
    m_tvMaze = check(u"cbTVMaze"_s, u"TVMaze"_s);
    // Pairs each box with its description so that the loop can lay out both. The order here is the
    // order on screen.
    const std::pair<QCheckBox*, QString> described[] = {
        {m_theMovieDB, u"Reliable access, good selection, limited language support"_s},
        {m_theTVDB, u"Access not always reliable, best selection and language support"_s},
        {m_tvMaze, u"Reliable and fast access, good selection, English language only"_s}};
    int line = 0;
    for (const auto& [checkBox, description] : described) {
        providers->addWidget(checkBox, line, 0);
        // The description's object name comes from the box: mid(2) drops the "cb" of
        // "cbTheMovieDB", giving "lblTheMovieDBDescription". A box whose name had a prefix of
        // another length would get a garbled label name.
        providers->addWidget(note(u"lbl"_s + checkBox->objectName().mid(2) + u"Description"_s, description),
                             line, 1);
        ++line;
    }
    providers->setColumnStretch(1, 1);
    in->addLayout(providers);
    // Two of the three services get a key row; TVMaze has none.
    buildApiKeyRow(in, providers::ApiKey::TheTVDB);
    buildApiKeyRow(in, providers::ApiKey::TMDB);
    in->addStretch(1);
}

void PreferencesWindow::fillTVShowHistoryBox(QVBoxLayout* in)
{
    m_history = named(new QListWidget, u"lbHistory"_s, u"TV show history"_s);
    // Lets Shift and Ctrl select several shows, which the removal below handles in one job.
    m_history->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_history->setAlternatingRowColors(true);
    in->addWidget(m_history, 1);
    QPushButton* removeHistory = button(u"btnRemoveHistoryLines"_s, u"Remove Selected"_s);
    QPushButton* clearHistory = button(u"btnClearHistory"_s, u"Clear All"_s);
    in->addLayout(row({removeHistory, clearHistory}));
    // Shared by the remove button and by a double click on an entry. Either way the whole
    // selection is removed, not just the entry under the pointer.
    const auto removeSelected = [this] {
        // The ids are copied out of the list before the job starts, so the job touches no widgets
        // and does not depend on items that may be gone once the list is reloaded.
        QList<std::pair<QString, qint64>> selected;
        for (const QListWidgetItem* item : m_history->selectedItems())
            selected.append({item->data(providerRole).toString(), item->data(providerIdRole).toLongLong()});
        // Without this check the button would start a database job and a reload even with nothing
        // selected.
        if (selected.isEmpty())
            return;
        // Removes the entries one after another and stops at the first that fails, returning its
        // status. With three entries selected and the second failing, the third is not attempted.
        // If all succeed, a default status reports success.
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

void PreferencesWindow::fillFilenameFormatBox(QVBoxLayout* in)
{
    m_fileFormat = named(new QLineEdit, u"edFilenameFormat"_s, u"Filename format"_s);
    auto* predefined =
        named(new QToolButton, u"btnSelectPredefinedFormat"_s, u"Predefined filename formats"_s);
    predefined->setText(u"Examples"_s);
    // A click anywhere on the button opens the menu at once; the button has no action of its own.
    predefined->setPopupMode(QToolButton::InstantPopup);
    // Has to come after m_fileFormat is created, because the menu's entries are connected to that
    // field.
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
    // The label starts hidden and takes no room in the layout until it is shown.
    m_fileFormatWarning->hide();
    in->addWidget(m_fileFormatWarning);
    auto* examples = new QGridLayout;
    examples->addWidget(named(new QLabel(u"Filename format Example:"_s), u"lblFormatExample1"_s), 0, 0, 1, 2);
    m_example = named(new QLabel, u"lblFormatExample"_s, u"Example for one episode"_s);
    m_exampleMulti = named(new QLabel, u"lblFormatExampleMulti"_s, u"Example for two episodes"_s);
    // Both examples get the same look. Selecting with the mouse is switched on explicitly, as a
    // QLabel does not offer it by default, so a sample name can be copied.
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
    // Column 0 holds the episode count and column 1 the example, so the two examples line up below
    // each other. The stretch on column 1 gives them the remaining width.
    examples->addWidget(one, 1, 0);
    examples->addWidget(m_example, 1, 1);
    examples->addWidget(two, 2, 0);
    examples->addWidget(m_exampleMulti, 2, 1);
    examples->setColumnStretch(1, 1);
    in->addLayout(examples);
    in->addWidget(note(u"lblFormatExampleBasedOn"_s, sampleNote));
    // The click is simply passed on; the help itself is not opened in this method.
    connect(help, &QPushButton::clicked, this, &PreferencesWindow::formatHelpRequested);
}

void PreferencesWindow::fillRenamingOptionsBox(QVBoxLayout* in)
{
    // Kept in a member because it reaches beyond this tab: according to the note below, it forces
    // the choice in the "Display Episodes" list on the data tab.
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
    // The five entries have no data attached, so their positions 0 to 4 are part of their meaning
    // for code that reads the index.
    m_capsTitles->addItems({u"Do not change"_s, u"First character of the first word"_s,
                            u"First Letter Of All Words"_s, u"ALL UPPERCASE"_s, u"all lowercase"_s});
    in->addLayout(row({caption(u"Capitalization:"_s), caption(u"Filename"_s, m_capsTitles), m_capsTitles}));
    // The object names start with "cb" although these are radio buttons, so a typed lookup has to
    // ask for QRadioButton and not for QCheckBox.
    m_extLower =
        named(new QRadioButton(u"All LowerCase"_s), u"cbExtAllLowerCase"_s, u"Extension All LowerCase"_s);
    m_extUpper =
        named(new QRadioButton(u"All UpperCase"_s), u"cbExtAllUpperCase"_s, u"Extension All UpperCase"_s);
    // Keeps the two extension buttons a pair of their own, whatever other radio buttons the box
    // may come to hold.
    auto* extension = new QButtonGroup(this);
    extension->addButton(m_extLower);
    extension->addButton(m_extUpper);
    in->addLayout(row({caption(u"File Extension"_s), m_extLower, m_extUpper}));
    // Adds its rows to the same layout, so they appear between the file extension row and the
    // closing stretch.
    fillMoveToFolderRows(in);
    in->addStretch(1);
}

// Where renamed files go: the folder format, the base path, its example and the file action.
void PreferencesWindow::fillMoveToFolderRows(QVBoxLayout* in)
{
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
    // Both labels show paths that can be long. As with the log folder, their text does not
    // influence the width, and clicks reach the window through the event filter.
    for (QLabel* label : {m_basePath, m_pathExample}) {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(60);
        label->setForegroundRole(QPalette::Highlight);
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(u"Click to switch how a long path is shortened"_s);
        label->installEventFilter(this);
    }
    QPushButton* noBase = button(u"btnMoveToFolderDefault"_s, u"X"_s);
    // Replaces the accessible name "X" that button() has just set, which would tell a screen
    // reader nothing.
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
    // The seven actions are distinguished by position or text, as the items carry no data. A new
    // action belongs at the end if the existing positions are to keep their meaning.
    m_afterFileMove->addItems(
        {u"MOVE original to the new location"_s, u"COPY to the new location, original remains UNTOUCHED"_s,
         u"COPY to the new location, original gets PREFIX \"Already moved - \""_s,
         u"COPY to the new location, MOVE original to subdirectory \"KLVO\""_s,
         u"COPY to the new location, MOVE original to TrashCan/RecycleBin"_s,
         u"HARD LINK at the new location, original remains"_s,
         u"CLONE at the new location where the file system can (copy-on-write), else COPY"_s});
    // Together with the minimum length below, this makes the box ask for the width of about 30
    // characters. By default it would size itself by its content, and these long entries would
    // widen the whole tab.
    m_afterFileMove->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_afterFileMove->setMinimumContentsLength(30);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(caption(u"Move action:"_s, m_afterFileMove));
    actionRow->addWidget(m_afterFileMove, 1);
    in->addLayout(actionRow);
    connect(noBase, &QPushButton::clicked, this, [this] {
        // This is a marker, not a path: it stands for the folder each file is in, as the button's
        // tooltip says. Code that uses the base path has to recognise exactly this text, so it
        // cannot be changed here alone.
        m_record.MoveToFolder_Base = u"(currentdir)"_s;
        // The record is changed first, so that the display and the recalculated names that follow
        // are based on the new value.
        showBasePath(true);
        redoFileAndFolderName();
    });
    connect(selectBase, &QPushButton::clicked, this, [this] {
        chooseFolder(u"dlgSelectBasePath"_s, u"Select Base Path"_s, [this](const QString& folder) {
            // The base path is stored with a closing slash, so a folder can be appended directly.
            // "/media/tv" becomes "/media/tv/", while "/" already ends in one and stays as it is.
            m_record.MoveToFolder_Base = folder.endsWith(u'/') ? folder : folder + u'/';
            showBasePath(true);
        });
    });
}

void PreferencesWindow::fillMetadataoptionsBox(QVBoxLayout* in)
{
    m_ffprobe = check(u"cbEnableffProbe"_s, u"Enable FFprobe (slower, required for Audio/Video detection)"_s,
                      &db::Prefs::EnableFFprobe);
    in->addWidget(m_ffprobe);
    m_replaceH264 =
        check(u"cbReplaceH264"_s, u"Video Codec: Replace H26x with x26x"_s, &db::Prefs::ReplaceH264);
    in->addWidget(m_replaceH264);
    in->addWidget(check(u"cbSetDateEpisode"_s, u"Set Creation Date of Files to First Aired Date"_s,
                        &db::Prefs::CreationDate_EpisodeFirstAired));
    m_addMetaData =
        check(u"cbAddMetaData"_s, u"Update or Add MetaData in video file"_s, &db::Prefs::AddMetaData);
    in->addWidget(m_addMetaData);
    m_addMetaDataLabel = named(new QLabel(u"Set TITLE to:"_s), u"lblAddMetaData"_s);
    m_titleIsFilename =
        named(new QRadioButton(u"Filename"_s), u"cbMetaDataTitleIsFilename"_s, u"Title is the filename"_s);
    m_titleIsFormat =
        named(new QRadioButton(u"Format"_s), u"cbMetaDataTitleIsFormatString"_s, u"Title from a format"_s);
    // Groups the two choices for the title, so exactly these two exclude each other.
    auto* title = new QButtonGroup(this);
    title->addButton(m_titleIsFilename);
    title->addButton(m_titleIsFormat);
    in->addLayout(row({m_addMetaDataLabel, m_titleIsFilename, m_titleIsFormat}));
    m_titleFormat = named(new QLineEdit, u"edMetaDataTitleFormatString"_s, u"Title format"_s);
    in->addWidget(m_titleFormat);
    m_titleFormatWarning =
        named(new QLabel(QString::fromLatin1(naming::sameNameWarning)), u"lblMetaDataTitleFormatWarning"_s);
    m_titleFormatWarning->setStyleSheet(u"color: #d04020;"_s);
    // Hidden at first, like the warning under the filename format, which shows the same text.
    m_titleFormatWarning->hide();
    in->addWidget(m_titleFormatWarning);
    in->addWidget(new QLabel(u"Save additional files:"_s));
    auto* extras = new QGridLayout;
    // One entry for each extra: object name, short caption, preferences field and full
    // description. Because the field is a pointer to member, check() can bind these boxes in a
    // loop like any other.
    const std::tuple<QString, QString, bool db::Prefs::*, QString> savedExtras[] = {
        {u"cbSaveBannerAndNFO"_s, u"SHOW:"_s, &db::Prefs::SaveExtra_ShowBannerAndNFO,
         u"Save Banner/FanArt/Post and show information (NFO) in parent directory of the Episode directory"_s},
        {u"cbSaveEpisodeNFO"_s, u"EPISODE:"_s, &db::Prefs::SaveExtra_EpisodeNFO,
         u"Save Episode information (NFO) with Episode"_s}};
    int line = 0;
    for (const auto& [name, text, field, description] : savedExtras) {
        QCheckBox* extra = check(name, text, field);
        // check() has used the short caption, here "SHOW:" or "EPISODE:", as accessible name. The
        // full description says what the box does, so it takes that place.
        extra->setAccessibleName(description);
        auto* explained = new QLabel(description);
        // The explanation is a label of its own because the text of a QCheckBox does not wrap; the
        // buddy ties the two together again.
        explained->setWordWrap(true);
        explained->setBuddy(extra);
        // A wrapped description can take several lines. Aligning to the top keeps the box beside
        // the first of them instead of in the middle.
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
}

// Edits reach the database in two ways: the buttons other than Add store at once, while typed
// changes are only marked and get stored when the focus leaves the grid.
void PreferencesWindow::fillSpecialCharsBox(QVBoxLayout* in)
{
    m_replaceChars = named(new ReplaceCharsGrid, u"sgReplaceChars"_s, u"Replacement characters"_s);
    in->addWidget(m_replaceChars, 1);
    QPushButton* defaultChars = button(u"btnDefaultChar"_s, u"Default"_s);
    QPushButton* addChar = button(u"btnAddChar"_s, u"Add"_s);
    QPushButton* removeChar = button(u"btnRemoveChar"_s, u"Remove"_s);
    QPushButton* clearChars = button(u"btnClearCharGrid"_s, u"Clear"_s);
    // Without the stretch the four buttons share the full width of this narrow box.
    in->addLayout(row({defaultChars, addChar, removeChar, clearChars}, false));
    connect(addChar, &QPushButton::clicked, m_replaceChars, &ReplaceCharsGrid::addEmptyRow);
    // Removing means saving what is left: the rows outside the selection become the complete new
    // set.
    connect(removeChar, &QPushButton::clicked, this,
            [this] { saveReplaceChars(m_replaceChars->rowsWithoutSelection()); });
    // An empty list saved as the complete set is what clears the table.
    connect(clearChars, &QPushButton::clicked, this, [this] { saveReplaceChars({}); });
    connect(defaultChars, &QPushButton::clicked, this, [this] {
        replaceCharsJob([](const db::Database& db) { return db::insertDefaultReplaceChars(db); });
    });
    // itemChanged is also emitted when the program fills the table. m_showing tells the two apart,
    // so showing stored rows does not count as an edit and does not lead to a needless save.
    connect(m_replaceChars, &QTableWidget::itemChanged, this, [this] {
        if (!m_showing)
            m_replaceCharsDirty = true;
    });
    // Leaving the grid stores what was typed in it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Counts the grid and anything inside it. A null widget, which Qt reports when no widget
        // of the application has the focus, counts as outside.
        const auto inGrid = [this](QWidget* w) {
            return w && (w == m_replaceChars || m_replaceChars->isAncestorOf(w));
        };
        // Going from the grid to one of its cell editors is not leaving, so nothing is saved in
        // the middle of an edit. Going to a button, or to another application (now is null), saves
        // the rows, provided something was changed.
        if (m_replaceCharsDirty && inGrid(old) && !inGrid(now))
            saveReplaceChars(m_replaceChars->rows());
    });
}

} // namespace kelvo::ui

// The Renaming tab of the preferences window: the formats with their examples, the renaming,
// folder and metadata options, and the special characters.
#include "PreferencesWindow.h"

#include "PreferencesParts.h"
#include "naming/FormatCheck.h"
#include "preferences/PreferenceGrids.h"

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
using preferences::row;

namespace {

// Fixed text that nothing ties to the renderer: if the sample values of NameRenderer::preview
// change, this note and the captions below have to be changed by hand.
const QString sampleNote =
    u"* Based on \"Stargate SG-1\", 1997, Season 2, Episode 7, \"Message in a bottle\", 5.1 AC3 (6ch), 720p "
    u"(1280x720) H264, MP4 file (2nd: Season 2, Episode 8, \"Family\")"_s;

// Holds pointers to literals, so the tables need no allocation; exampleMenu makes the strings when
// it builds a menu.
struct Example
{
    // Written by hand, not rendered from `format`, so the two must be kept in step.
    const char16_t* caption;
    const char16_t* format; // null: a header item
};

// The part in square brackets is repeated for a further episode. "%N s%SZe%EZ[e%EZ] - %T" takes
// s02e07 from the first episode and adds e08 from the second, giving "s02e07e08"; [, %T] adds ",
// Family" in the same way. The formats under the second header have no such block, so a file of
// merged episodes would be named like its first one.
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

// %S gives the season as 2 where %SZ gives 02, and a slash starts a subfolder. The formats carry
// no leading slash because the base path goes in front of them.
const Example folderFormatExamples[] = {
    {u"Stargate SG-1/Season 02", u"%N/Season %SZ"},
    {u"Stargate SG-1 (1997)/Season 02", u"%N (%Y)/Season %SZ"},
    {u"Stargate SG-1/Season 2", u"%N/Season %S"},
    {u"Stargate SG-1 (1997)/Season 2", u"%N (%Y)/Season %S"},
    {u"Stargate SG-1/Season 02 (720p)", u"%N/Season %SZ (%F)"},
    {u"Stargate SG-1/02", u"%N/%SZ"},
    {u"Stargate SG-1 (1997)/02", u"%N (%Y)/%SZ"},
};

// The menu belongs to `parent` and its actions to the menu. A tool button does not take ownership
// in setMenu, so the parent is what frees it. Each action is connected with `field` as context,
// which ends the connection if the field is destroyed.
QMenu* exampleMenu(const QString& name, std::span<const Example> examples, QLineEdit* field, QWidget* parent)
{
    auto* menu = named(new QMenu(parent), name);
    for (const Example& example : examples) {
        QAction* item = menu->addAction(QString::fromUtf16(example.caption));
        // A header cannot be picked, and skipping the rest keeps its null format from being
        // connected to the field.
        if (!example.format) {
            item->setEnabled(false);
            continue;
        }
        const QString format = QString::fromUtf16(example.format);
        // The caption is only an example; the format is what is applied.
        QObject::connect(item, &QAction::triggered, field, [field, format] {
            field->setText(format);
            // setText emits textChanged but not textEdited, which Qt keeps for typing. Emitting it
            // here makes a picked format reach the same listeners as a typed one.
            emit field->textEdited(format);
        });
    }
    return menu;
}

} // namespace

// The four boxes create controls that other methods use without a null check.
// redoFileAndFolderName, for one, reads the file format from the first box, the capitalization
// from the second and the codec option from the third, so it must not run before this has
// finished.
void PreferencesWindow::buildRenamingTab(QWidget* tab)
{
    auto* grid = new QGridLayout(tab);
    // Each call of box() points this at the layout of the new box. The matching fill call
    // therefore has to come straight after it, before the next box() replaces the pointer.
    QVBoxLayout* in = nullptr;

    grid->addWidget(box(u"BoxFilenameFormat"_s, u"Filename Format"_s, tab, &in), 0, 0, 1, 2);
    fillFilenameFormatBox(in);
    grid->addWidget(box(u"BoxRenamingOptions"_s, u"Renaming Options"_s, tab, &in), 1, 0);
    fillRenamingOptionsBox(in);
    grid->addWidget(box(u"BoxMetadataoptions"_s, u"Metadata Options"_s, tab, &in), 1, 1);
    fillMetadataoptionsBox(in);
    QFrame* specialChars = box(u"BoxSpecialChars"_s, u"Replace Special Characters"_s, tab, &in);
    fillSpecialCharsBox(in);
    // Keeps the grid of characters narrow, so that extra width goes to the two option columns.
    specialChars->setMaximumWidth(290);
    // Column 2, spanning both rows, beside the format box and the options under it.
    grid->addWidget(specialChars, 0, 2, 2, 1);
    // Columns 0 and 1 share the width left by the third as 11 to 9, about 55 and 45 percent, as
    // far as their minimum widths allow.
    grid->setColumnStretch(0, 11);
    grid->setColumnStretch(1, 9);
    // Extra height goes to the options row; the format box on top keeps the height it needs.
    grid->setRowStretch(1, 1);
}

// The widgets are created without a parent and get one when their layout is added to the box. The
// examples stay empty here, as redoFileAndFolderName sets their text.
void PreferencesWindow::fillFilenameFormatBox(QVBoxLayout* in)
{
    m_fileFormat = named(new QLineEdit, u"edFilenameFormat"_s, u"Filename format"_s);
    auto* predefined =
        named(new QToolButton, u"btnSelectPredefinedFormat"_s, u"Predefined filename formats"_s);
    predefined->setText(u"Examples"_s);
    // The button has no action of its own, so a press opens the menu at once.
    predefined->setPopupMode(QToolButton::InstantPopup);
    // The field has to exist by now, since the menu's actions write into it. The window is the
    // menu's parent, not the button.
    m_fileFormats = exampleMenu(u"menuFileFormatExamples"_s, fileFormatExamples, m_fileFormat, this);
    predefined->setMenu(m_fileFormats);
    QPushButton* help = button(u"btnShowFormatHelp"_s, u"Show Format Help"_s);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(caption(u"Filename format:"_s, m_fileFormat));
    formatRow->addWidget(m_fileFormat, 1);
    formatRow->addWidget(predefined);
    formatRow->addWidget(help);
    in->addLayout(formatRow);
    // The text stays the same; showFormatWarnings changes the visibility and puts the advice in
    // the tooltip. The label starts hidden because no format has been checked yet.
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
        // A palette role follows the colours of the desktop theme, unlike the fixed colour of the
        // warning.
        label->setForegroundRole(QPalette::Link);
        // Lets the user mark an example and copy it.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* one = named(new QLabel(u"(1)"_s), u"lblOneEpisode"_s);
    auto* two = named(new QLabel(u"(2)"_s), u"lblTwoEpisodes"_s);
    one->setForegroundRole(QPalette::Link);
    two->setForegroundRole(QPalette::Link);
    examples->addWidget(one, 1, 0);
    examples->addWidget(m_example, 1, 1);
    examples->addWidget(two, 2, 0);
    examples->addWidget(m_exampleMulti, 2, 1);
    examples->setColumnStretch(1, 1);
    in->addLayout(examples);
    in->addWidget(note(u"lblFormatExampleBasedOn"_s, sampleNote));
    // The click is passed on as a signal of the window, which leaves showing the help to whoever
    // is connected to it.
    connect(help, &QPushButton::clicked, this, &PreferencesWindow::formatHelpRequested);
}

// Each check box is made with a pointer to the field of db::Prefs it stands for, so a new
// yes-or-no option needs one more check() call here besides its field.
void PreferencesWindow::fillRenamingOptionsBox(QVBoxLayout* in)
{
    m_inlineEditing = check(u"cbEnableInlineFilenameEditing"_s,
                            u"Enable Inline Filename editing, overriding the auto generated filename"_s,
                            &db::Prefs::EnableInlineFilenameEditing);
    in->addWidget(m_inlineEditing);
    in->addWidget(note(u"lblInlineFilenameEditingSub"_s,
                       u"Note: This will force \"Display Episodes as\" to \"New filename (formatted)\""_s));
    in->addWidget(check(u"cbRenameSimilarFiles"_s,
                        u"Rename files starting with same text (eg. subtitles, etc.)"_s,
                        &db::Prefs::RenameSimilarNamedFiles));
    // Kept in a member because redoFileAndFolderName reads the box itself, so the examples follow
    // it before the setting is stored.
    m_minimumWidth = check(u"cbSeasonsMinimumLen"_s, u"Force minimum width of 2 digits for %SZ and %EZ"_s,
                           &db::Prefs::SeasonNrAtLeast2Chars);
    in->addWidget(m_minimumWidth);
    in->addWidget(check(u"cbNoLeadingZeroSeasonZero"_s, u"No leading zero's for Season 0 season number"_s,
                        &db::Prefs::NoZerosForSeason0));
    in->addWidget(check(u"cbIgnoreSeason0forEpisodesNumber"_s,
                        u"Ignore Specials (Season 0) when determining maximum number width"_s,
                        &db::Prefs::IgnoreSeason0ForEpisodes));
    m_capsTitles = named(new QComboBox, u"cbCapsTitles"_s, u"Filename capitalization"_s);
    // The position of an entry is the value of SetCapsTitles, from 0 for no change to 4 for all
    // lower case. Inserting or moving an entry would give stored values another meaning: 3 would
    // no longer be upper case.
    m_capsTitles->addItems({u"Do not change"_s, u"First character of the first word"_s,
                            u"First Letter Of All Words"_s, u"ALL UPPERCASE"_s, u"all lowercase"_s});
    in->addLayout(row({caption(u"Capitalization:"_s), caption(u"Filename"_s, m_capsTitles), m_capsTitles}));
    m_extLower =
        named(new QRadioButton(u"All LowerCase"_s), u"cbExtAllLowerCase"_s, u"Extension All LowerCase"_s);
    m_extUpper =
        named(new QRadioButton(u"All UpperCase"_s), u"cbExtAllUpperCase"_s, u"Extension All UpperCase"_s);
    // Makes the two buttons exclude each other whatever other radio buttons share their parent.
    // The group belongs to the window and does not own the buttons.
    auto* extension = new QButtonGroup(this);
    extension->addButton(m_extLower);
    extension->addButton(m_extUpper);
    in->addLayout(row({caption(u"File Extension"_s), m_extLower, m_extUpper}));
    fillMoveToFolderRows(in);
    // Takes up the spare height, so the controls stay together at the top.
    in->addStretch(1);
}

// Where renamed files go: the folder format, the base path, its example and the file action.
void PreferencesWindow::fillMoveToFolderRows(QVBoxLayout* in)
{
    // Also read by showFormatWarnings, which takes the folder format into account only while this
    // is checked.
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
        // Keeps the text from deciding the width. Otherwise a shortened path would change the
        // label's size hint, and with it the very width it was shortened to fit.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // An ignored size hint would let the layout squeeze the label down to nothing, so a
        // minimum is set by hand.
        label->setMinimumWidth(60);
        label->setForegroundRole(QPalette::Link);
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(u"Click to switch how a long path is shortened"_s);
        // A QLabel has no clicked signal, and its text must be fitted again when the width
        // changes; eventFilter handles both.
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
    // By default the box would ask for room for its longest entry and widen the whole column. It
    // asks for about 30 characters instead and grows with the stretch of its row.
    m_afterFileMove->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_afterFileMove->setMinimumContentsLength(30);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(caption(u"Move action:"_s, m_afterFileMove));
    actionRow->addWidget(m_afterFileMove, 1);
    in->addLayout(actionRow);
    connect(noBase, &QPushButton::clicked, this, [this] {
        // A marker instead of a path, which stands for the folder each file is in.
        m_record.MoveToFolder_Base = u"(currentdir)"_s;
        // The order decides what the example shows: this call renders the stored folder format,
        // and the next one replaces it with the format now in the field.
        showBasePath(true);
        redoFileAndFolderName();
    });
    connect(selectBase, &QPushButton::clicked, this, [this] {
        // The click handler ends while the dialog is still open; the record changes in the inner
        // callback, so cancelling keeps the old base path.
        chooseFolder(u"dlgSelectBasePath"_s, u"Select Base Path"_s, [this](const QString& folder) {
            // The stored base ends in a slash, so a folder can be appended directly: "/media/tv"
            // becomes "/media/tv/", while "/" stays as it is.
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
    // Read by redoFileAndFolderName. The sample episode is H264, so a format with the codec in it
    // shows the effect at once.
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
    // A group of its own, so that this choice and the one of the extension's case do not affect
    // each other.
    auto* title = new QButtonGroup(this);
    title->addButton(m_titleIsFilename);
    title->addButton(m_titleIsFormat);
    in->addLayout(row({m_addMetaDataLabel, m_titleIsFilename, m_titleIsFormat}));
    // Checked by showFormatWarnings without a folder format, because a title has no folder that
    // could tell two episodes apart.
    m_titleFormat = named(new QLineEdit, u"edMetaDataTitleFormatString"_s, u"Title format"_s);
    in->addWidget(m_titleFormat);
    m_titleFormatWarning =
        named(new QLabel(QString::fromLatin1(naming::sameNameWarning)), u"lblMetaDataTitleFormatWarning"_s);
    m_titleFormatWarning->setStyleSheet(u"color: #d04020;"_s);
    m_titleFormatWarning->hide();
    in->addWidget(m_titleFormatWarning);
    in->addWidget(new QLabel(u"Save additional files:"_s));
    auto* extras = new QGridLayout;
    // One entry for each line of the grid: object name, short caption, field of db::Prefs and
    // description. A further entry is all that another option of this kind needs.
    const std::tuple<QString, QString, bool db::Prefs::*, QString> savedExtras[] = {
        {u"cbSaveBannerAndNFO"_s, u"SHOW:"_s, &db::Prefs::SaveExtra_ShowBannerAndNFO,
         u"Save Banner/FanArt/Post and show information (NFO) in parent directory of the Episode directory"_s},
        {u"cbSaveEpisodeNFO"_s, u"EPISODE:"_s, &db::Prefs::SaveExtra_EpisodeNFO,
         u"Save Episode information (NFO) with Episode"_s}};
    int line = 0;
    for (const auto& [name, text, field, description] : savedExtras) {
        QCheckBox* extra = check(name, text, field);
        // "SHOW:" or "EPISODE:" alone says little to a screen reader, so the box is announced with
        // its full description.
        extra->setAccessibleName(description);
        auto* explained = new QLabel(description);
        // A check box does not wrap its own text, so the long description is a separate label tied
        // to the box as its buddy.
        explained->setWordWrap(true);
        explained->setBuddy(extra);
        // Keeps the box level with the first line of a description that wraps.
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

// Add works on the grid alone. Remove, Clear and Default run as jobs on the database, after which
// replaceCharsJob fills the grid again from what is stored.
void PreferencesWindow::fillSpecialCharsBox(QVBoxLayout* in)
{
    m_replaceChars = named(new ReplaceCharsGrid, u"sgReplaceChars"_s, u"Replacement characters"_s);
    in->addWidget(m_replaceChars, 1);
    QPushButton* defaultChars = button(u"btnDefaultChar"_s, u"Default"_s);
    QPushButton* addChar = button(u"btnAddChar"_s, u"Add"_s);
    QPushButton* removeChar = button(u"btnRemoveChar"_s, u"Remove"_s);
    QPushButton* clearChars = button(u"btnClearCharGrid"_s, u"Clear"_s);
    in->addLayout(row({defaultChars, addChar, removeChar, clearChars}, false));
    connect(addChar, &QPushButton::clicked, m_replaceChars, &ReplaceCharsGrid::addEmptyRow);
    // Sends the remaining rows as they stand in the grid, so text typed in them and not yet stored
    // is saved too.
    connect(removeChar, &QPushButton::clicked, this,
            [this] { saveReplaceChars(m_replaceChars->rowsWithoutSelection()); });
    connect(clearChars, &QPushButton::clicked, this, [this] { saveReplaceChars({}); });
    connect(defaultChars, &QPushButton::clicked, this, [this] {
        // The grid's rows are not sent here; the defaults are inserted in the database and appear
        // with the reload.
        replaceCharsJob([](const db::Database& db) { return db::insertDefaultReplaceChars(db); });
    });
    connect(m_replaceChars, &QTableWidget::itemChanged, this, [this] {
        // m_showing is set while replaceCharsJob fills the grid, so what comes from the database
        // is not taken for an edit and saved back.
        if (!m_showing)
            m_replaceCharsDirty = true;
    });
    // Leaving the grid stores what was typed in it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The editor of a cell is a child of the grid, so moving between the grid and an editor is
        // not leaving it. The pointer is null when the focus comes from or goes to no widget of
        // this application.
        const auto inGrid = [this](QWidget* w) {
            return w && (w == m_replaceChars || m_replaceChars->isAncestorOf(w));
        };
        // This runs for focus changes anywhere in the application, so the flag is tested first. A
        // null `now`, as when the user switches to another program, counts as leaving and stores
        // the rows; moving from one cell editor to another does not.
        if (m_replaceCharsDirty && inGrid(old) && !inGrid(now))
            saveReplaceChars(m_replaceChars->rows());
    });
}

} // namespace kelvo::ui

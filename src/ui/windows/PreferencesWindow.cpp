/*
 * Builds the settings window, fills it from the worker and hands the edited settings back.
 * Database and session access goes through job(), whose first function runs with the worker's Core
 * and whose second brings the result back to the widgets. m_record is the window's own copy of the
 * settings. A few controls change it and publish it to the session at once, while the others are
 * read from the widgets when the window closes. m_showing marks times when code rather than the
 * user sets controls, and m_loaded marks that the controls hold real values; before that, closing
 * stores nothing.
 */
#include "PreferencesWindow.h"

#include "PreferencesParts.h"

#include "app/Session.h"
#include "db/PrefsStore.h"
#include "jobs/Worker.h"
#include "media/FFprobe.h"
#include "naming/FormatCheck.h"
#include "naming/NameBuilder.h"
#include "rename/Metadata.h"
#include "widgets/PreferenceGrids.h"
#include "widgets/ShortenPath.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

using preferences::named;
using preferences::providerIdRole;
using preferences::providerRole;

namespace {

// DataProviders bits of the three catalogues.
constexpr int tmdbBit = 8;
constexpr int tvdbBit = 4;
constexpr int tvmazeBit = 16;

// A failed step is shown to the user and the job goes on, so one unreadable table does not stop
// the remaining ones from loading.
void report(Core& core, const db::Status& status)
{
    if (!status)
        core.feedback.error(status.message());
}

} // namespace

// What the window reads from the worker when it opens.
struct PreferencesWindow::Loaded
{
    // Both open() and resetToDefault() fill this structure in the worker and pass it to
    // applyLoaded(), so both paths refresh the same set of controls.
    db::Prefs prefs;
    QList<db::ReplaceCharRow> replaceChars;
    QList<db::HistoryEntry> history;
    QStringList linkChoices;
    QList<db::AutoDetectLink> links;
    QList<providers::Language> languages;
};

// The tabs are built before connectImmediateEffects(), because that method uses the member widgets
// and looks up check boxes by object name. Nothing is read from the database here: the controls
// hold no settings until open() is called.
PreferencesWindow::PreferencesWindow(Worker& worker, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), m_worker(worker), m_mainWindow(mainWindow),
      m_keys(ApiKeyStore::desktop())
{
    setObjectName(u"fmPreferences"_s);
    setWindowTitle(u"Kelvo - Preferences"_s);
    setMinimumSize(minimumWindowSize);
    resize(minimumWindowSize);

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
    // Coming back to the program from another one checks the external tools again, as one may have
    // been installed meanwhile. The m_loaded test keeps this from running before the record has
    // arrived.
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible() && m_loaded)
            activate();
    });
}

// hide() sends no close event, so destroying the window stores nothing; at the end of the program
// the caller gets unsaved settings through pendingSave().
PreferencesWindow::~PreferencesWindow()
{
    // Hidden before it goes: destroying the window while shown leaves an allocation of the
    // window system behind (16 bytes, seen by the leak checker).
    hide();
}

// The window takes ownership of the store. The key fields are not refreshed here, so a replacement
// has to be in place before open() asks for the key states.
void PreferencesWindow::setKeyStore(std::unique_ptr<ApiKeyStore> store)
{
    m_keys = std::move(store);
}

// Wires controls to three kinds of effect: settings that go to the session immediately, controls
// that enable or uncheck one another, and inputs that redraw the example names. A setting not
// published here waits in its control until the window closes.
void PreferencesWindow::connectImmediateEffects()
{
    // Binds a check box to one boolean field of the record by member pointer. The m_showing test
    // stops the filling of the controls from publishing the record that is being shown.
    const auto now = [this](QCheckBox* box, bool db::Prefs::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (!m_showing)
                applyNow([field, on](db::Prefs& prefs) { prefs.*field = on; });
        });
    };
    now(findChild<QCheckBox*>(u"cbShowNotifications"_s), &db::Prefs::ShowNotifications);
    now(findChild<QCheckBox*>(u"cbEnableHints"_s), &db::Prefs::EnableHints);
    now(findChild<QCheckBox*>(u"cbAllowAudioFiles"_s), &db::Prefs::AllowAudioFiles);
    // Auto sort and auto detect exclude each other, though both may be off. The two handlers do
    // not loop, since the unchecking arrives in the other one with on == false, which unchecks
    // nothing further.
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
        // The chosen folder goes into m_record alone, as the label shows a shortened text that
        // cannot be read back. It reaches the session with the next publish() or when the window
        // closes.
        chooseFolder(u"dlgSelectLogDir"_s, u"Select Directory"_s, [this](const QString& folder) {
            m_record.AutoLogPath = folder;
            showLogPath();
        });
    });
    for (QCheckBox* provider : {m_theMovieDB, m_theTVDB, m_tvMaze}) {
        connect(provider, &QCheckBox::toggled, this, [this] {
            if (m_showing)
                return;
            // Replaces the three catalogue bits and keeps any others. With DataProviders 13 (8 + 4
            // + 1) and TheTVDB just unticked, masking out 28 leaves 1, and adding 8 for TheMovieDB
            // gives 9.
            int bits = m_record.DataProviders & ~(tmdbBit | tvdbBit | tvmazeBit);
            bits |= (m_theMovieDB->isChecked() ? tmdbBit : 0) | (m_theTVDB->isChecked() ? tvdbBit : 0) |
                    (m_tvMaze->isChecked() ? tvmazeBit : 0);
            applyNow([bits](db::Prefs& prefs) { prefs.setDataProviders(bits); });
        });
    }
    // Inline editing goes with the first display choice only, so picking a later entry unchecks
    // it; the next handler covers the opposite direction.
    connect(m_displayAs, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index > 0)
            m_inlineEditing->setChecked(false);
    });
    connect(m_inlineEditing, &QCheckBox::toggled, this, [this](bool on) {
        if (!on || m_showing)
            return;
        // Setting index 0 fires the handler above, which does nothing for 0, so the box just
        // checked stays checked.
        m_displayAs->setCurrentIndex(0);
        applyNow([](db::Prefs& prefs) { prefs.DisplayEpisodeInListAs = 0; });
    });
    connect(m_addMetaData, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_addMetaDataLabel, m_titleIsFilename,
                                                          m_titleIsFormat, m_titleFormat})
            w->setEnabled(on);
    });
    // One button of each pair is enough: in an exclusive pair, choosing the other button unchecks
    // this one, and that also fires toggled.
    for (QRadioButton* radio : {m_dvdOrder, m_continuous, m_extLower})
        connect(radio, &QRadioButton::toggled, this, &PreferencesWindow::redoFileAndFolderName);
    for (QCheckBox* box : {m_replaceH264, m_minimumWidth, m_moveToFolder})
        connect(box, &QCheckBox::toggled, this, &PreferencesWindow::redoFileAndFolderName);
    connect(m_capsTitles, &QComboBox::currentIndexChanged, this, &PreferencesWindow::redoFileAndFolderName);
    for (QLineEdit* field : {m_fileFormat, m_folderFormat, m_titleFormat})
        connect(field, &QLineEdit::textChanged, this, &PreferencesWindow::redoFileAndFolderName);
}

// Runs work with the worker's Core and then done with its result. The QPointer covers a window
// destroyed while the job was waiting or running: the result is then dropped. done may be empty,
// and jobDone is emitted in that case too, so it marks the end of any job of a living window.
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

// Shows the window at once with its tabs disabled and fills it when the worker answers. Calling it
// while the window is visible only brings it to the front, so edits in progress are not
// overwritten.
void PreferencesWindow::open()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // Must be cleared before the request: closeEvent(), activate() through its callers and
    // pendingSave() rely on it to ignore controls that still hold values from an earlier opening.
    m_loaded = false;
    m_tabs->setEnabled(false);
    if (m_mainWindow) {
        QRect frame(QPoint(), size());
        frame.moveCenter(m_mainWindow->geometry().center());
        move(frame.topLeft());
    }
    show();
    // The keys come from the key store and not from the worker's database, so their state is asked
    // for separately and may arrive before or after the settings.
    for (providers::ApiKey catalogue : {providers::ApiKey::TheTVDB, providers::ApiKey::TMDB})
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
            // A stored tab number outside the range falls back to the first tab: 2 opens Renaming
            // Rules, while 7 or -1 opens the generic tab.
            const int tab = m_record.OpenSettingsWith;
            m_tabs->setCurrentIndex(tab == 1 || tab == 2 ? tab : 0);
            m_tabs->setEnabled(true);
            // Set only after the controls are filled, because from here on closing the window
            // writes their contents to the database.
            m_loaded = true;
            activate();
        });
}

void PreferencesWindow::applyLoaded(const Loaded& loaded)
{
    // The record comes first: fillLanguages() selects the entry by m_record.DefaultLanguage, and
    // showRecord() reads everything from it.
    m_record = loaded.prefs;
    m_storedCacheDays = m_record.DateExpirationDays;
    // The value at loading time is kept so that closeEvent() can tell whether the FFprobe box was
    // changed and the files need a new scan.
    m_storedFFprobe = m_record.EnableFFprobe;
    fillLanguages(loaded.languages);
    {
        // Filling the tables counts as showing, not editing. The dirty flag is cleared after
        // setRows(), so that rows just read from the database are not written back on closing.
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
    // The drop-down and m_languages must keep the same order and length, since
    // recordFromControls() turns the selected position back into an abbreviation through this
    // list.
    m_languages = languages;
    m_defaultLanguage->clear();
    for (const providers::Language& language : languages)
        m_defaultLanguage->addItem(language.english);
    m_defaultLanguage->setCurrentIndex(providers::findLanguageIndex(languages, m_record.DefaultLanguage));
}

// Copies m_record into the controls. Handlers that test m_showing stay quiet meanwhile, but those
// that only link controls still run, which makes the order of some lines below matter.
void PreferencesWindow::showRecord()
{
    // The rollback restores the earlier value rather than false, so this may be called inside
    // another showing block without ending it early.
    const QScopedValueRollback<bool> showing(m_showing, true);
    const db::Prefs& p = m_record;
    for (const CheckBinding& binding : std::as_const(m_checks))
        binding.box->setChecked(p.*binding.field);
    m_theMovieDB->setChecked(p.DataProviders & tmdbBit);
    m_theTVDB->setChecked(p.DataProviders & tvdbBit);
    m_tvMaze->setChecked(p.DataProviders & tvmazeBit);
    // A stored number outside the list is moved to the nearest entry, so 5 selects entry 2.
    // Without the clamp the drop-down would show no selection and hand back -1 on closing.
    m_openSettingsWith->setCurrentIndex(std::clamp(p.OpenSettingsWith, 0, 2));
    m_defaultLanguage->setCurrentIndex(providers::findLanguageIndex(m_languages, p.DefaultLanguage));
    m_cacheDays->setValue(p.DateExpirationDays);
    (p.DefaultDVDSort ? m_dvdOrder : m_airedOrder)->setChecked(true);
    (p.DefaultContinuousNumbering ? m_continuous : m_bySeason)->setChecked(true);
    m_displayAs->setCurrentIndex(std::clamp(p.DisplayEpisodeInListAs, 0, 2));
    // Comes after the display choice, whose handler unchecks this box for an index above 0; in
    // this order the box ends up as the record has it. The box's own handler returns early while
    // m_showing is set.
    m_inlineEditing->setChecked(p.EnableInlineFilenameEditing);
    m_inlineEditing->setEnabled(p.DisplayEpisodeInListAs == 0);
    (p.MetaDataTitleIsFilename ? m_titleIsFilename : m_titleIsFormat)->setChecked(true);
    m_titleFormat->setText(p.MetaDataTitleFormatString);
    m_capsTitles->setCurrentIndex(std::clamp(p.SetCapsTitles, 0, 4));
    (p.SetCapsExtensions == 0 ? m_extLower : m_extUpper)->setChecked(true);
    m_fileFormat->setText(p.FileNameFormatString);
    m_folderFormat->setText(p.MoveToFolder_PathFormat);
    // The upper bound follows the number of entries, so the list has to be filled before this
    // runs: std::clamp requires an upper bound that is not below the lower one.
    m_afterFileMove->setCurrentIndex(std::clamp(p.AfterFileMove, 0, m_afterFileMove->count() - 1));
    // The dependent controls are set explicitly because toggled fires only on a change. A box that
    // already had the right state would otherwise leave them as they were.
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

// Starts from m_record, so that values without a readable control, such as the log folder, the
// path shortening flags and the replacement characters, survive. The controls then overwrite their
// own fields.
db::Prefs PreferencesWindow::recordFromControls() const
{
    db::Prefs p = m_record;
    for (const CheckBinding& binding : m_checks)
        p.*binding.field = binding.box->isChecked();
    // The same masking as in the catalogue handler: bits other than the three shown here pass
    // through unchanged.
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
    p.DefaultContinuousNumbering = m_continuous->isChecked();
    p.DisplayEpisodeInListAs = m_displayAs->currentIndex();
    p.MetaDataTitleIsFilename = m_titleIsFilename->isChecked();
    p.MetaDataTitleFormatString = m_titleFormat->text();
    p.SetCapsTitles = m_capsTitles->currentIndex();
    // Only 0 and 1 come back: a stored 2 is shown as upper case by showRecord() and is returned as
    // 1.
    p.SetCapsExtensions = m_extLower->isChecked() ? 0 : 1;
    p.FileNameFormatString = m_fileFormat->text();
    p.MoveToFolder_PathFormat = m_folderFormat->text();
    p.AfterFileMove = m_afterFileMove->currentIndex();
    // The main window's place and size travel with the settings, so closing this window records
    // them too. Without a main window the values already in the record stay.
    if (m_mainWindow) {
        const QRect window = m_mainWindow->geometry();
        p.WindowLeft = window.x();
        p.WindowTop = window.y();
        p.WindowWidth = window.width();
        p.WindowHeight = window.height();
    }
    return p;
}

// Changes one setting in m_record and sends the record to the session. Edits still waiting in
// other controls are not included, and nothing is written to the database here; that happens on
// closing.
void PreferencesWindow::applyNow(const std::function<void(db::Prefs&)>& change)
{
    change(m_record);
    publish();
}

// The record is copied into the job, because m_record may change again before the worker gets to
// it. applied is emitted once the session has taken it over, with the record that was sent.
void PreferencesWindow::publish()
{
    // The worker's record is replaced whole by the one shown here: it never mixes the two.
    job<db::Prefs>(
        [record = m_record](Core& core) {
            core.session.prefs() = record;
            core.session.applyPreferences();
            return record;
        },
        [this](db::Prefs prefs) { emit applied(prefs); });
}

// Asks the worker whether the external tools are present and adapts the two controls that need
// them. It runs after loading and whenever the window or program becomes active again, so a tool
// installed meanwhile is noticed without reopening.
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
                // A disabled box was unchecked by the branch below, so its value is taken from the
                // record again. An enabled box is left alone, or returning to the window would
                // undo an edit that has not been saved yet.
                if (!m_addMetaData->isEnabled())
                    m_addMetaData->setChecked(m_record.AddMetaData);
                m_addMetaData->setEnabled(true);
                m_addMetaData->setText(u"Update or Add MetaData in video file"_s);
            } else {
                // Unchecking fires the toggled handler, which greys out the title controls as
                // well. m_record.AddMetaData is left untouched, so the branch above can restore
                // the check.
                m_addMetaData->setChecked(false);
                m_addMetaData->setText(
                    u"[DISABLED - ffMPEG is missing] Update or Add MetaData in video file"_s);
                m_addMetaData->setEnabled(false);
            }
            // Only the enabled state changes, not the check mark. closeEvent() compares that mark
            // with the loaded value, so a missing tool does not by itself start a scan.
            m_ffprobe->setEnabled(ffprobe);
            m_ffprobe->setText(ffprobe ? u"Enable FFprobe (slower, required for Audio/Video detection)"_s
                                       : u"[DISABLED - ffProbe is missing] Enable FFprobe"_s);
            // The captions above change at run time, so the accessible names have to follow them.
            // The casts give both elements the one type that an initializer list needs.
            for (QAbstractButton* b :
                 {static_cast<QAbstractButton*>(m_addMetaData), static_cast<QAbstractButton*>(m_ffprobe)})
                b->setAccessibleName(b->text());
            redoFileAndFolderName();
        });
}

// Redraws the example names and the warnings after any change to a format or to a setting that
// affects them. It writes only to labels, so it may be called at any time after the tabs are
// built.
void PreferencesWindow::redoFileAndFolderName()
{
    // The examples follow the controls, not the stored record; they are the sample episode's,
    // rendered here from values alone.
    db::Prefs sample = m_record;
    // Just these settings are taken from controls; the others the renderer reads, such as the
    // replacement characters, come from m_record, which has to be updated before this is called.
    sample.SetCapsTitles = m_capsTitles->currentIndex();
    sample.SetCapsExtensions = m_extLower->isChecked() ? 0 : 1;
    sample.SeasonNrAtLeast2Chars = m_minimumWidth->isChecked();
    sample.ReplaceH264 = m_replaceH264->isChecked();
    const naming::NameRenderer names(sample);
    const QList<naming::NameValues> single = naming::NameRenderer::preview(false);
    m_example->setText(names.render(m_fileFormat->text(), single, {.addExtension = true}));
    m_exampleMulti->setText(
        names.render(m_fileFormat->text(), naming::NameRenderer::preview(true), {.addExtension = true}));
    // The folder format describes a path, so its slashes are kept as separators. "[Base]/" stands
    // for the base folder, which is shown separately.
    m_pathExample->setText(u"[Base]/"_s +
                           names.render(m_folderFormat->text(), single, {.keepSlashes = true}));
    showFormatWarnings();
}

void PreferencesWindow::showFormatWarnings()
{
    // A hidden label also gets a tooltip, but it cannot be seen; the text matters only for the two
    // kinds of clash.
    const auto show = [](QLabel* label, naming::FormatClash clash) {
        label->setVisible(clash != naming::FormatClash::None);
        label->setToolTip(
            clash == naming::FormatClash::Merged
                ? u"A file of merged episodes would get the name of its first episode alone: add a "
                  u"repeat block such as [x%EZ]."_s
                : u"Add the season and episode numbers (%SZ and %EZ), the title (%T) or the air date "
                  u"(%D)."_s);
    };
    // The folder format counts only if files are moved: otherwise an empty string is passed and
    // the file name is judged by itself. The title format is checked without any folder.
    show(m_fileFormatWarning,
         naming::checkFormat(m_fileFormat->text(),
                             m_moveToFolder->isChecked() ? m_folderFormat->text() : QString()));
    show(m_titleFormatWarning, naming::checkFormat(m_titleFormat->text()));
}

// Fits the path to the label's present width, so it has to be called again when the label is
// resized. The tooltip keeps the full path.
void PreferencesWindow::showLogPath()
{
    const QString path = m_record.AutoLogPath;
    m_logDir->setText(path.isEmpty() ? QString()
                                     : shortenPath(path, m_logDir->fontMetrics(), m_logDir->width(),
                                                   m_record.AutoLogPath_ShortPathEfficient));
    m_logDir->setToolTip(path);
}

// Shows the base path shortened to its label. With storedExample it also replaces the live folder
// example by one made from the stored format; that lasts until redoFileAndFolderName() next runs.
void PreferencesWindow::showBasePath(bool storedExample)
{
    const bool byFolders = m_record.MoveToFolder_ShortPathEfficient;
    const QFontMetrics metrics = m_basePath->fontMetrics();
    m_basePath->setText(shortenPath(m_record.MoveToFolder_Base, metrics, m_basePath->width(), byFolders));
    if (!storedExample)
        return;
    // The example of the stored folder format, shortened like the base path.
    const QString example = u"[Base]/"_s + naming::NameRenderer(m_record).render(
                                               m_record.MoveToFolder_PathFormat,
                                               naming::NameRenderer::preview(false), {.keepSlashes = true});
    // Uses the base path label's font and width for the example too, so both lines are cut by the
    // same measure.
    m_pathExample->setText(shortenPath(example, metrics, m_basePath->width(), byFolders));
}

// Returns at once; chosen is called later, and only if a folder was accepted, so cancelling
// changes nothing. The dialog deletes itself on closing, which is why a new one is made for each
// call.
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

// Makes the path labels clickable: a click switches between the two ways of shortening, and a
// resize fits the text again. The event is passed on in every case, so the labels still handle it
// themselves.
bool PreferencesWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool click = event->type() == QEvent::MouseButtonRelease;
    if (watched == m_logDir) {
        if (click) {
            m_record.AutoLogPath_ShortPathEfficient = !m_record.AutoLogPath_ShortPathEfficient;
            // showLogPath() leaves the label blank for an empty path, so the placeholder has to be
            // set after it. The next call to showLogPath() removes it again.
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
            // A resize passes false, so that the example of a format being typed is not replaced
            // by the stored one.
            showBasePath(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// These rows are on their way to the database, so the flag is cleared and closing will not write
// them a second time. Any edit made after this has to set it again.
void PreferencesWindow::saveReplaceChars(const QList<db::ReplaceCharRow>& rows)
{
    m_replaceCharsDirty = false;
    replaceCharsJob([rows](const db::Database& db) { return db::saveReplaceChars(db, rows); });
}

// Applies a change to the replacement characters and then reads the table back, so the grid shows
// what the database holds even if the change failed. change must not be empty, as it is called
// without a test.
void PreferencesWindow::replaceCharsJob(std::function<db::Status(const db::Database&)> change)
{
    job<QList<db::ReplaceCharRow>>(
        [change](Core& core) {
            const db::Database& db = core.session.database();
            report(core, change(db));
            QList<db::ReplaceCharRow> rows;
            report(core, db::loadReplaceCharRows(db, rows));
            return rows;
        },
        [this](QList<db::ReplaceCharRow> rows) {
            {
                const QScopedValueRollback<bool> showing(m_showing, true);
                m_replaceChars->setRows(rows);
            }
            // The record's form of the characters is derived from the rows just read and must be
            // updated before the next two calls: publish() sends it to the session and the
            // examples render with it.
            m_record.ReplaceChars = db::replaceCharsFromRows(rows);
            publish();
            redoFileAndFolderName();
        });
}

// Applies an optional change to the links and reads the table back; an empty change just reloads.
// The buttons are updated as well, since the change may have added the first choice or removed the
// last.
void PreferencesWindow::loadLinks(std::function<db::Status(const db::Database&)> change)
{
    job<std::pair<QStringList, QList<db::AutoDetectLink>>>(
        [change](Core& core) {
            const db::Database& db = core.session.database();
            if (change)
                report(core, change(db));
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

// Works like loadLinks() for the history. historyChanged is emitted after a plain reload too, so a
// receiver must not take it as proof of a change.
void PreferencesWindow::loadHistory(std::function<db::Status(const db::Database&)> change)
{
    job<QList<db::HistoryEntry>>(
        [change](Core& core) {
            const db::Database& db = core.session.database();
            if (change)
                report(core, change(db));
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
        // Creating the item with the list as parent appends it and gives the list ownership, so
        // clear() above also deletes the old items. The provider and its id are attached because
        // the visible text holds only the name and year.
        auto* item = new QListWidgetItem(entry.nameyear, m_history);
        item->setData(providerRole, entry.provider);
        item->setData(providerIdRole, entry.providerId);
    }
}

void PreferencesWindow::languagesJob(bool reduce)
{
    job<std::pair<QList<providers::Language>, QString>>(
        [reduce](Core& core) {
            const db::Database& db = core.session.database();
            // The language functions work on a copy of the session's record. Only the resulting
            // default language goes back to the window, and publish() below then brings it into
            // the session.
            db::Prefs changed = core.session.prefs();
            QList<providers::Language> languages;
            report(core, reduce ? providers::reduceLanguages(db, changed, languages, core.feedback)
                                : providers::resetLanguages(db, changed, languages, core.feedback));
            return std::pair{languages, changed.DefaultLanguage};
        },
        [this](std::pair<QList<providers::Language>, QString> result) {
            // The list changed underneath the drop-down: it is filled again and shows English.
            m_record.DefaultLanguage = result.second;
            // fillLanguages() picks the entry by m_record.DefaultLanguage, so the new language has
            // to be in the record before this call.
            fillLanguages(result.first);
            publish();
        });
}

void PreferencesWindow::resetWindows()
{
    // The main window is reset through its own action, found by object name. If there is no main
    // window or no such action, only this window is reset.
    if (m_mainWindow) {
        if (auto* reset = m_mainWindow->findChild<QAction*>(u"NotApple_ResetWindowSize"_s))
            reset->trigger();
    }
    // Leaves the maximized or minimized state first, so that the size and position set below take
    // effect.
    showNormal();
    resize(minimumWindowSize);
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // Centres the window in the usable part of its screen. For an area of 1920 x 1040 starting
        // at x = 1920, a window of 1000 x 700 goes to x = 1920 + 460 = 2380 and y = 170.
        move(available.x() + (available.width() - width()) / 2,
             available.y() + (available.height() - height()) / 2);
    }
}

void PreferencesWindow::resetToDefault()
{
    // Runs before the geometry is read, so that the reset position of the main window, not the old
    // one, goes into the default record.
    resetWindows();
    const QRect window = m_mainWindow ? m_mainWindow->geometry() : QRect();
    job<Loaded>(
        [window](Core& core) {
            app::Session& session = core.session;
            const db::Database& db = session.database();
            Loaded loaded;
            loaded.prefs = session.prefs();
            // Both resets work on the same record, one after the other, and the session receives
            // it only when they are done. The remaining lists are read again because applyLoaded()
            // replaces the contents of every tab.
            report(core, providers::resetLanguages(db, loaded.prefs, loaded.languages, core.feedback));
            report(core, db::PrefsStore(db).reset(loaded.prefs, window, &loaded.replaceChars));
            session.prefs() = loaded.prefs;
            session.applyPreferences();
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

// Refreshes the row of one catalogue. The text field is for input only: it is emptied, and a key
// that exists is reported in words instead of being shown.
void PreferencesWindow::showKeyState(providers::ApiKey catalogue)
{
    const int i = int(catalogue);
    QLineEdit* field = m_keyFields[i];
    QLabel* state = m_keyStates[i];
    field->clear();
    // A key from the environment takes precedence: the field and the remove button are disabled,
    // and the secret store is not asked.
    if (const QString variable = m_keys->environmentVariable(catalogue); !variable.isEmpty()) {
        field->setEnabled(false);
        m_keyRemove[i]->setEnabled(false);
        field->setPlaceholderText(u"Set by the environment"_s);
        state->setText(u"Set by the environment variable "_s + variable + u" (not editable here)."_s);
        return;
    }
    field->setEnabled(true);
    state->setText(u"Looking in the desktop's secret store…"_s);
    // The answer may come later, so the row says that it is looking until then. Removing is
    // possible only if a key is stored; an error replaces the state text.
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

void PreferencesWindow::storeKey(providers::ApiKey catalogue)
{
    const int i = int(catalogue);
    // Spaces around a pasted key are dropped. An input that is then empty is ignored, so pressing
    // Enter in an empty field does not erase a stored key; that is what removeKey() is for.
    const QString key = m_keyFields[i]->text().trimmed();
    if (key.isEmpty() || !m_keyFields[i]->isEnabled())
        return;
    m_keyFields[i]->clear();
    m_keyStates[i]->setText(u"Storing the key…"_s);
    // The key is captured because the field has already been emptied. It is put to use only after
    // the store has accepted it; after a failure the old key stays in use and the new one has to
    // be typed again.
    m_keys->store(catalogue, key, this, [this, catalogue, key](const QString& error) {
        if (!error.isEmpty()) {
            m_keyStates[int(catalogue)]->setText(u"The key could not be stored: "_s + error);
            return;
        }
        useKeyNow(catalogue, key);
        showKeyState(catalogue);
    });
}

void PreferencesWindow::removeKey(providers::ApiKey catalogue)
{
    m_keys->remove(catalogue, this, [this, catalogue](const QString& error) {
        if (!error.isEmpty()) {
            m_keyStates[int(catalogue)]->setText(u"The key could not be removed: "_s + error);
            return;
        }
        // An empty key takes the removed one out of use in the running program too, not just in
        // the store.
        useKeyNow(catalogue, {});
        showKeyState(catalogue);
    });
}

void PreferencesWindow::useKeyNow(providers::ApiKey catalogue, const QString& key)
{
    job<bool>(
        [catalogue, key](Core& core) {
            // setApiKeys() takes both keys together, so the present configuration is copied and
            // one key replaced; passing the new key alone would lose the other catalogue's.
            providers::CatalogueConfig config = core.catalogues.context().config;
            (catalogue == providers::ApiKey::TheTVDB ? config.tvdbApiKey : config.tmdbApiKey) = key;
            core.catalogues.setApiKeys(config.tvdbApiKey, config.tmdbApiKey);
            return true;
        },
        {});
}

// Gathers everything that closing has to write into plain values, so that store() can run in the
// worker, or at the end of the program, without touching a widget.
PreferencesWindow::Closing PreferencesWindow::closingState() const
{
    Closing closing;
    closing.edited = recordFromControls();
    closing.writeLinks = m_links->hasChoices();
    closing.links = m_links->rows();
    // The replacement rows are included only if they were edited since they were last loaded or
    // saved.
    if (m_replaceCharsDirty)
        closing.replaceChars = m_replaceChars->rows();
    return closing;
}

db::Status PreferencesWindow::store(app::Session& session, const Closing& closing)
{
    const db::Database& db = session.database();
    // The record is in force either way, stored or not: the user chose it.
    db::Prefs record = closing.edited;
    db::Status status = db::PrefsStore(db).save(record, closing.replaceChars);
    session.prefs() = record;
    session.applyPreferences();
    if (closing.writeLinks) {
        // The links are written even if saving the record failed. The first failure is the one
        // returned: if both steps fail, the message of the record is reported.
        if (db::Status saved = db::saveLinks(db, closing.links); !saved && status)
            status = saved;
    }
    return status;
}

// Returns a function that stores what is still unsaved, or an empty one if there is nothing, so
// the caller has to test it before calling.
std::function<void(app::Session&)> PreferencesWindow::pendingSave()
{
    // A window closed a moment ago may still wait for its job, which the end of the program
    // drops: its record is stored here instead (storing it twice does no harm).
    std::optional<Closing> closing = m_closing;
    // A window that is open and loaded has newer values than an earlier closing still waiting, so
    // its present state replaces that one.
    if (isVisible() && m_loaded)
        closing = closingState();
    if (!closing)
        return {};
    // The function holds copies and not the window, so it can still run after the window is gone.
    return [closing = *closing](app::Session& session) {
        (void)store(session, closing); // the program is ending: there is nobody to tell
    };
}

// Closes the window at once and leaves the saving to the worker. If the settings had not arrived
// yet, nothing is stored, as the controls do not show them.
void PreferencesWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (!m_loaded)
        return;
    m_loaded = false;
    // Kept until the job reports back, so that pendingSave() can still store it if the program
    // ends first. It must be taken before the dirty flag is cleared on the next line, because
    // closingState() reads that flag.
    m_closing = closingState();
    m_replaceCharsDirty = false;
    // A changed FFprobe box calls for a new scan of the files, whether it was switched on or off;
    // switching it twice before closing does not.
    const bool scan = m_ffprobe->isChecked() != m_storedFFprobe;
    job<db::Prefs>(
        [closing = *m_closing, scan](Core& core) {
            if (scan) {
                const media::ScanResult scanned =
                    media::scanAllFiles(core.session.database(), core.ffprobe, core.feedback);
                if (!scanned.status)
                    core.feedback.error(scanned.message());
            }
            report(core, store(core.session, closing));
            return core.session.prefs();
        },
        [this](db::Prefs prefs) {
            // The record has been handed to the database and the session, so pendingSave() no
            // longer needs it. applied is emitted before closed, so a receiver of closed finds the
            // settings already announced.
            m_closing.reset();
            m_record = prefs;
            emit applied(prefs);
            emit closed();
        });
}

void PreferencesWindow::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget does not close on Escape as a QDialog does. close() leads through
    // closeEvent(), so Escape saves the settings just as the Close button does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreferencesWindow::changeEvent(QEvent* event)
{
    // This event comes both when the window gains and when it loses activation; isActiveWindow()
    // picks out the gain. It covers switching between windows of the program, which leaves the
    // application state unchanged.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded)
        activate();
    QWidget::changeEvent(event);
}

} // namespace kelvo::ui

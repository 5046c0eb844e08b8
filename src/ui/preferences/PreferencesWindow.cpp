/*
 * Fills the preferences window from the database, applies some changes at once and stores the rest
 * when it closes. The window works on its own copy of the settings, m_record: open loads it on the
 * worker, showRecord puts it into the controls and recordFromControls reads it back. Work with the
 * session goes through job, whose first function runs with the Core and whose second receives the
 * result in the window. m_loaded tells that the controls hold real values, and m_showing that the
 * code and not the user is changing them. Closing takes a snapshot, kept in m_closing until the
 * worker has stored it.
 */
#include "PreferencesWindow.h"

#include "PreferencesParts.h"

#include "app/Session.h"
#include "db/PrefsStore.h"
#include "jobs/Worker.h"
#include "media/FFprobe.h"
#include "naming/FormatCheck.h"
#include "naming/NameBuilder.h"
#include "preferences/PreferenceGrids.h"
#include "rename/Metadata.h"
#include "widgets/ShortenPath.h"

#include "widgets/Building.h"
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
using preferences::report;

namespace {

// DataProviders bits of the three catalogues.
constexpr int tmdbBit = 8;
constexpr int tvdbBit = 4;
// Together the three make the mask 28. DataProviders may carry other bits, which the code that
// changes these has to leave as they are.
constexpr int tvmazeBit = 16;

} // namespace

// Builds the controls without values; open loads those. The main window is the parent and so owns
// this one, while Qt::Window still makes it a window of its own.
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
    // The order of the tabs is part of the stored settings: OpenSettingsWith holds an index into
    // it.
    m_tabs->addTab(dataTab, u"Show and Episode Info"_s);
    m_tabs->addTab(renaming, u"Renaming Rules"_s);
    buildGenericTab(generic);
    buildDataTab(dataTab);
    buildRenamingTab(renaming);
    // Comes after the three tabs, because it shades the boxes that they have registered by then.
    shadeBoxes();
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
    // Needs the controls of all three tabs to exist, as it connects to them through their member
    // pointers.
    connectImmediateEffects();
    // Coming back from another program asks again whether FFmpeg and FFprobe are there, as they
    // may have been installed meanwhile. Before the load is done there is nothing to update, and
    // open calls activate itself at that point.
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

// Replaces the store chosen by the constructor, which is destroyed here. The new one must not be
// null, since showKeyState uses it unchecked, and it should be set before open asks it for the
// keys.
void PreferencesWindow::setKeyStore(std::unique_ptr<ApiKeyStore> store)
{
    m_keys = std::move(store);
}

// Connects the controls that act before the window closes: some publish a setting at once, others
// enable or uncheck their neighbours or renew the sample names. Handlers that publish look at
// m_showing first, or filling the controls from the record would send that record back to the
// worker.
void PreferencesWindow::connectImmediateEffects()
{
    const auto now = [this](QCheckBox* box, bool db::Prefs::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (!m_showing)
                applyNow([field, on](db::Prefs& prefs) { prefs.*field = on; });
        });
    };
    // Finds the boxes through their field in m_checks, so they need no members of their own. A
    // field without a box would just connect nothing.
    for (bool db::Prefs::*field :
         {&db::Prefs::ShowNotifications, &db::Prefs::EnableHints, &db::Prefs::AllowAudioFiles})
        for (const CheckBinding& binding : std::as_const(m_checks))
            if (binding.field == field)
                now(binding.box, field);
    // This handler and the next keep sorting and AutoDetect from being on together. The unchecking
    // triggers the other handler with false, which unchecks nothing in turn, so they cannot chase
    // each other. Both may be off.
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
    // The folder has no control that could be read back, so it goes straight into m_record. It
    // reaches the session with the next publish or when the window closes, because
    // recordFromControls starts from that record.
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
            // Clears the three provider bits, then sets those that are checked. With DataProviders
            // at 13 (8 + 4 + 1) and TVMaze alone checked, 13 & ~28 leaves 1, and adding 16 gives
            // 17: the bit that belongs to none of the boxes survives.
            int bits = m_record.DataProviders & ~(tmdbBit | tvdbBit | tvmazeBit);
            bits |= (m_theMovieDB->isChecked() ? tmdbBit : 0) | (m_theTVDB->isChecked() ? tvdbBit : 0) |
                    (m_tvMaze->isChecked() ? tvmazeBit : 0);
            applyNow([bits](db::Prefs& prefs) { prefs.setDataProviders(bits); });
        });
    }
    // Inline editing goes with the first display mode, so choosing another one turns it off. The
    // next handler covers the opposite direction.
    connect(m_displayAs, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index > 0)
            m_inlineEditing->setChecked(false);
    });
    connect(m_inlineEditing, &QCheckBox::toggled, this, [this](bool on) {
        if (!on || m_showing)
            return;
        // Going back to index 0 triggers the handler above, which reacts to indexes over 0 and so
        // does not uncheck the box that was just checked.
        m_displayAs->setCurrentIndex(0);
        applyNow([](db::Prefs& prefs) { prefs.DisplayEpisodeInListAs = 0; });
    });
    connect(m_addMetaData, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_addMetaDataLabel, m_titleIsFilename,
                                                          m_titleIsFormat, m_titleFormat})
            w->setEnabled(on);
    });
    // One button of each pair is enough: when its partner is chosen, this one is unchecked and
    // sends toggled too.
    for (QRadioButton* radio : {m_dvdOrder, m_continuous, m_extLower})
        connect(radio, &QRadioButton::toggled, this, &PreferencesWindow::redoFileAndFolderName);
    for (QCheckBox* box : {m_replaceH264, m_minimumWidth, m_moveToFolder})
        connect(box, &QCheckBox::toggled, this, &PreferencesWindow::redoFileAndFolderName);
    connect(m_capsTitles, &QComboBox::currentIndexChanged, this, &PreferencesWindow::redoFileAndFolderName);
    for (QLineEdit* field : {m_fileFormat, m_folderFormat, m_titleFormat})
        connect(field, &QLineEdit::textChanged, this, &PreferencesWindow::redoFileAndFolderName);
}

// Shows the window at once with its tabs disabled and fills it when the worker has read the data.
// A window that is already open is brought to the front without loading, which would overwrite
// what the user has changed.
void PreferencesWindow::open()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // Until the load is done, closeEvent and pendingSave must not take the controls for settings,
    // or empty or outdated values would be stored.
    m_loaded = false;
    m_tabs->setEnabled(false);
    if (m_mainWindow)
        centreOn(this, m_mainWindow->geometry());
    show();
    // The keys are kept outside the database, so their state is looked up apart from the job below
    // and may arrive before or after it.
    for (providers::ApiKey catalogue : {providers::ApiKey::TheTVDB, providers::ApiKey::TMDB})
        showKeyState(catalogue);
    job<Loaded>(
        [](Core& core) {
            const db::Database& db = core.session.database();
            Loaded loaded;
            loaded.prefs = core.session.prefs();
            // Each result is reported on its own. A list that fails to load does not keep the
            // others from being read, and the window opens in any case.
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
            // Accepts 1 and 2 and turns everything else into the first tab, so a stored 7 opens
            // tab 0.
            m_tabs->setCurrentIndex(tab == 1 || tab == 2 ? tab : 0);
            m_tabs->setEnabled(true);
            m_loaded = true;
            activate();
        });
}

// Takes over what the worker has read. m_record has to be set first, because fillLanguages looks
// up the default language in it, and showRecord comes last, when the lists it selects from are
// filled.
void PreferencesWindow::applyLoaded(const Loaded& loaded)
{
    m_record = loaded.prefs;
    m_storedCacheDays = m_record.DateExpirationDays;
    // Remembered so that closeEvent can tell whether the user switched FFprobe on or off while the
    // window was open.
    m_storedFFprobe = m_record.EnableFFprobe;
    fillLanguages(loaded.languages);
    {
        const QScopedValueRollback<bool> showing(m_showing, true);
        m_replaceChars->setRows(loaded.replaceChars);
        // Reset after the rows are set, so that loading them does not count as an edit.
        // closingState passes the rows on only when this flag is set.
        m_replaceCharsDirty = false;
        m_links->setContents(loaded.linkChoices, loaded.links);
        for (QPushButton* b : std::as_const(m_linkButtons))
            b->setEnabled(m_links->hasChoices());
        fillHistory(loaded.history);
    }
    showRecord();
}

// The combo box and m_languages are filled from the same list in the same order, because
// recordFromControls turns the position in the box into an entry of m_languages.
void PreferencesWindow::fillLanguages(const QList<providers::Language>& languages)
{
    // clear and the first addItem change the current index by themselves. The flag marks those
    // changes as not made by the user and returns to its former value when the function ends.
    const QScopedValueRollback<bool> showing(m_showing, true);
    m_languages = languages;
    m_defaultLanguage->clear();
    for (const providers::Language& language : languages)
        m_defaultLanguage->addItem(language.english);
    m_defaultLanguage->setCurrentIndex(providers::findLanguageIndex(languages, m_record.DefaultLanguage));
}

// Copies m_record into the controls. m_showing is set throughout, so the signals caused on the way
// do not publish anything. The enabled states are set as well, since they follow from the values.
void PreferencesWindow::showRecord()
{
    const QScopedValueRollback<bool> showing(m_showing, true);
    const db::Prefs& p = m_record;
    for (const CheckBinding& binding : std::as_const(m_checks))
        binding.box->setChecked(p.*binding.field);
    m_theMovieDB->setChecked(p.DataProviders & tmdbBit);
    m_theTVDB->setChecked(p.DataProviders & tvdbBit);
    m_tvMaze->setChecked(p.DataProviders & tvmazeBit);
    // A stored number outside the list is moved to the nearest valid one: 5 shows the last entry,
    // -1 the first.
    m_openSettingsWith->setCurrentIndex(std::clamp(p.OpenSettingsWith, 0, 2));
    m_defaultLanguage->setCurrentIndex(providers::findLanguageIndex(m_languages, p.DefaultLanguage));
    m_cacheDays->setValue(p.DateExpirationDays);
    (p.DefaultDVDSort ? m_dvdOrder : m_airedOrder)->setChecked(true);
    (p.DefaultContinuousNumbering ? m_continuous : m_bySeason)->setChecked(true);
    m_displayAs->setCurrentIndex(std::clamp(p.DisplayEpisodeInListAs, 0, 2));
    m_inlineEditing->setChecked(p.EnableInlineFilenameEditing);
    // Set here because the handlers of connectImmediateEffects change the check mark of this box
    // and not whether it is enabled.
    m_inlineEditing->setEnabled(p.DisplayEpisodeInListAs == 0);
    (p.MetaDataTitleIsFilename ? m_titleIsFilename : m_titleIsFormat)->setChecked(true);
    m_titleFormat->setText(p.MetaDataTitleFormatString);
    m_capsTitles->setCurrentIndex(std::clamp(p.SetCapsTitles, 0, 4));
    (p.SetCapsExtensions == 0 ? m_extLower : m_extUpper)->setChecked(true);
    m_fileFormat->setText(p.FileNameFormatString);
    m_folderFormat->setText(p.MoveToFolder_PathFormat);
    // std::clamp needs an upper bound that is not below the lower one, so the list must have at
    // least one entry by now.
    m_afterFileMove->setCurrentIndex(std::clamp(p.AfterFileMove, 0, m_afterFileMove->count() - 1));
    // These states cannot be left to the toggled handlers: a box that already has the stored value
    // sends no signal, and the controls that depend on it would stay as they were.
    m_defaultLogDir->setEnabled(p.CreateLogFile);
    m_selectLogDir->setEnabled(p.CreateLogFile);
    m_addToHistory->setEnabled(p.AutoDetectShow);
    for (QWidget* w : std::initializer_list<QWidget*>{m_addMetaDataLabel, m_titleIsFilename, m_titleIsFormat,
                                                      m_titleFormat})
        w->setEnabled(m_addMetaData->isChecked());
    showLogPath();
    showBasePath(false);
    // The texts set above have triggered this function while other controls still held old values.
    // The last call sees them all in place.
    redoFileAndFolderName();
}

// Reads the controls into a copy of m_record, so settings without a control here, such as
// AutoLogPath, keep their values. The member itself is not changed. It makes sense only after a
// load, which its users ensure through m_loaded.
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
    p.DefaultContinuousNumbering = m_continuous->isChecked();
    p.DisplayEpisodeInListAs = m_displayAs->currentIndex();
    p.MetaDataTitleIsFilename = m_titleIsFilename->isChecked();
    p.MetaDataTitleFormatString = m_titleFormat->text();
    p.SetCapsTitles = m_capsTitles->currentIndex();
    // Two values are written, 0 and 1. showRecord treats anything but 0 as upper case, so another
    // stored number comes back as 1.
    p.SetCapsExtensions = m_extLower->isChecked() ? 0 : 1;
    p.FileNameFormatString = m_fileFormat->text();
    p.MoveToFolder_PathFormat = m_folderFormat->text();
    p.AfterFileMove = m_afterFileMove->currentIndex();
    // The place of the main window is taken along, as it stands at this moment. Without a main
    // window the stored numbers remain.
    if (m_mainWindow) {
        const QRect window = m_mainWindow->geometry();
        p.WindowLeft = window.x();
        p.WindowTop = window.y();
        p.WindowWidth = window.width();
        p.WindowHeight = window.height();
    }
    return p;
}

// Changes one setting in m_record and sends the record. Edits in other controls are not part of it
// yet: they are read when the window closes.
void PreferencesWindow::applyNow(const std::function<void(db::Prefs&)>& change)
{
    change(m_record);
    publish();
}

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

// Asks on the worker whether FFprobe and FFmpeg can be used, then enables or disables their boxes
// and rewrites their texts. It runs after loading and each time the window or the application
// becomes active, so it must not disturb what the user has checked.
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
                // A disabled box means that FFmpeg was missing until now and that the check mark
                // was removed for it, so the stored choice is put back. If the box was enabled,
                // its mark may be a fresh edit and is left alone.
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
            // The names read out by assistive programs have to follow the texts just changed. The
            // casts give both pointers one type, which the braced list needs.
            for (QAbstractButton* b :
                 {static_cast<QAbstractButton*>(m_addMetaData), static_cast<QAbstractButton*>(m_ffprobe)})
                b->setAccessibleName(b->text());
            redoFileAndFolderName();
        });
}

// Shows where the key of a catalogue comes from, without showing the key. A key from the
// environment takes precedence: the row is locked and the secret store is not asked. Otherwise the
// answer arrives later through the callback, and until then the label says that the search is
// going on.
void PreferencesWindow::showKeyState(providers::ApiKey catalogue)
{
    const int i = int(catalogue);
    QLineEdit* field = m_keyFields[i];
    QLabel* state = m_keyStates[i];
    // Whatever was typed and not confirmed with Enter is dropped here.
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

// Stores the typed key and puts it to use only after the store has accepted it. Blanks around the
// key are cut off, and an empty field does nothing, so Enter cannot delete a key; removeKey is
// there for that.
void PreferencesWindow::storeKey(providers::ApiKey catalogue)
{
    const int i = int(catalogue);
    const QString key = m_keyFields[i]->text().trimmed();
    if (key.isEmpty() || !m_keyFields[i]->isEnabled())
        return;
    // Emptied before the answer comes, so the key does not stay in the field. If storing fails, it
    // has to be typed again.
    m_keyFields[i]->clear();
    m_keyStates[i]->setText(u"Storing the key…"_s);
    m_keys->store(catalogue, key, this, [this, catalogue, key](const QString& error) {
        if (!error.isEmpty()) {
            m_keyStates[int(catalogue)]->setText(u"The key could not be stored: "_s + error);
            return;
        }
        useKeyNow(catalogue, key);
        // Asks the store again, which renews the label, the placeholder and the Remove button from
        // what is really there.
        showKeyState(catalogue);
    });
}

// The key stays in use if the store reports an error. After a removal an empty key replaces it on
// the worker, so the running program stops using it without a restart.
void PreferencesWindow::removeKey(providers::ApiKey catalogue)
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

// setApiKeys takes both keys together. The current configuration is therefore copied and one key
// replaced in it: a new TMDB key travels with the TheTVDB key that was in use before.
void PreferencesWindow::useKeyNow(providers::ApiKey catalogue, const QString& key)
{
    job<bool>(
        [catalogue, key](Core& core) {
            providers::CatalogueConfig config = core.catalogues.context().config;
            (catalogue == providers::ApiKey::TheTVDB ? config.tvdbApiKey : config.tmdbApiKey) = key;
            core.catalogues.setApiKeys(config.tvdbApiKey, config.tmdbApiKey);
            return true;
        },
        {});
}

// Gathers everything that closing has to store as plain values, so that the job does not touch the
// widgets.
PreferencesWindow::Closing PreferencesWindow::closingState() const
{
    Closing closing;
    closing.edited = recordFromControls();
    // Without shows to choose from, the grid cannot speak for the links in the database, so store
    // leaves them untouched.
    closing.writeLinks = m_links->hasChoices();
    closing.links = m_links->rows();
    if (m_replaceCharsDirty)
        closing.replaceChars = m_replaceChars->rows();
    return closing;
}

// Works from the session and the snapshot alone, because pendingSave has it run without the
// window. The links are written even when saving the record failed.
db::Status PreferencesWindow::store(app::Session& session, const Closing& closing)
{
    const db::Database& db = session.database();
    // The record is in force either way, stored or not: the user chose it.
    db::Prefs record = closing.edited;
    db::Status status = db::PrefsStore(db).save(record, closing.replaceChars);
    session.prefs() = record;
    session.applyPreferences();
    if (closing.writeLinks) {
        // The first failure is the one returned: an error of the links is passed on if the record
        // was saved, and otherwise the earlier status stands.
        if (db::Status saved = db::saveLinks(db, closing.links); !saved && status)
            status = saved;
    }
    return status;
}

std::function<void(app::Session&)> PreferencesWindow::pendingSave()
{
    // A window closed a moment ago may still wait for its job, which the end of the program
    // drops: its record is stored here instead (storing it twice does no harm).
    std::optional<Closing> closing = m_closing;
    // An open window comes before an earlier snapshot, since its controls are newer. If it is
    // still loading, its controls are ignored and a waiting snapshot is used if there is one.
    if (isVisible() && m_loaded)
        closing = closingState();
    // The empty function tells the caller that there is nothing to store.
    if (!closing)
        return {};
    return [closing = *closing](app::Session& session) {
        (void)store(session, closing); // the program is ending: there is nobody to tell
    };
}

// Gives the area of the file name format field in screen coordinates, so that it can be compared
// with the place of other windows.
QRect PreferencesWindow::formatFieldArea() const
{
    return QRect(m_fileFormat->mapToGlobal(QPoint(0, 0)), m_fileFormat->size());
}

// The window goes away at once and the storing follows on the worker. closing is sent in any case,
// closed only after the job has finished, so a window closed before its data arrived sends the
// first without the second.
void PreferencesWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closing();
    if (!m_loaded)
        return;
    // Keeps a second close event from storing again and activate from running on a closed window.
    // closingState does not look at it, so the order of these two lines is free.
    m_loaded = false;
    m_closing = closingState();
    m_replaceCharsDirty = false;
    // A switch in either direction counts: the files are scanned again when FFprobe was turned on
    // and also when it was turned off.
    const bool scan = m_ffprobe->isChecked() != m_storedFFprobe;
    job<db::Prefs>(
        [closing = *m_closing, scan](Core& core) {
            if (scan) {
                // A failed scan is reported and does not keep the settings from being stored
                // below.
                const media::ScanResult scanned =
                    media::scanAllFiles(core.session.database(), core.ffprobe, core.feedback);
                if (!scanned.status)
                    core.feedback.error(scanned.message());
            }
            report(core, store(core.session, closing));
            return core.session.prefs();
        },
        [this](db::Prefs prefs) {
            // From here on the settings are stored, and pendingSave has nothing left to do for
            // this closing.
            m_closing.reset();
            m_record = prefs;
            emit applied(prefs);
            emit closed();
        });
}

void PreferencesWindow::keyPressEvent(QKeyEvent* event)
{
    // Goes through closeEvent like the Close button, so Escape stores the changes and does not
    // discard them.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Shading gives new palettes to the frames and not to the window, so it does not bring this event
// about again.
bool PreferencesWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // After the window took the new palette: the boxes shade from it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        shadeBoxes();
    return handled;
}

void PreferencesWindow::changeEvent(QEvent* event)
{
    // The event comes when the window gains the focus and also when it loses it; isActiveWindow
    // picks out the first case.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded)
        activate();
    QWidget::changeEvent(event);
}

} // namespace kelvo::ui

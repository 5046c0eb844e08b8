#pragma once

#include "ApiKeyStore.h"
#include "db/History.h"
#include "db/Prefs.h"
#include "providers/Languages.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace kelvo::app {
class Session;
}
namespace kelvo::db {
class Database;
}

namespace kelvo::ui {

struct Core;
class LinksGrid;
class ReplaceCharsGrid;
class Worker;

// Every setting of the program, on three tabs. The window shows the record as the worker
// holds it, changes a few things at once (see applyNow()), and stores the whole record when
// it closes; the lists it manages (history, links, replacement characters, languages) are
// written as their buttons act. It never blocks the main window: all database and disk work
// is a job on the worker.
class PreferencesWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{1247, 670};

    PreferencesWindow(Worker& worker, QWidget* mainWindow);
    ~PreferencesWindow() override;

    // Replaces the desktop's secret store (tests).
    void setKeyStore(std::unique_ptr<ApiKeyStore> store);

    // Shows the window centred on the main window (or raises it), with the record read anew.
    void open();
    // Whether the record and the lists have arrived since the window was opened.
    bool isLoaded() const { return m_loaded; }

    // What closing would store, for the end of the program: run on the worker's session
    // before it closes. Empty when the window is not open.
    std::function<void(app::Session&)> pendingSave();
    // Where the file-name format field is on the screen: what its help must leave free.
    QRect formatFieldArea() const;

signals:
    // The record changed (a setting with an immediate effect, a reset, or the window closed).
    void applied(const kelvo::db::Prefs& prefs);
    // The window is closing; its record is being stored.
    void closing();
    // The window closed and the record is stored.
    void closed();
    // The history list changed; the history menus follow it.
    void historyChanged();
    void formatHelpRequested();
    // "Reset window sizes": the main window goes back to its default size and place too.
    void resetMainWindowRequested();
    // A job of the window ended (tests wait for it).
    void jobDone();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Loaded;
    // What closing stores: the record as the controls show it, the links, and the replacement
    // characters when they were typed into and not stored yet.
    struct Closing
    {
        db::Prefs edited;
        bool writeLinks = false;
        QList<db::LinkGridRow> links;
        std::optional<QList<db::ReplaceCharRow>> replaceChars;
    };
    struct CheckBinding
    {
        QCheckBox* box;
        bool db::Prefs::*field;
    };

    void buildGenericTab(QWidget* tab);
    void buildDataTab(QWidget* tab);
    void buildRenamingTab(QWidget* tab);
    // The contents of each box of the tabs.
    void fillMessagesBox(QVBoxLayout* in);
    void fillFileHandlingBox(QVBoxLayout* in);
    void fillEventLoggingBox(QVBoxLayout* in);
    void fillMiscellaneousBox(QVBoxLayout* in);
    void fillAutoDetectBox(QVBoxLayout* in);
    void fillLanguagesBox(QVBoxLayout* in);
    void fillSearchingTVShowBox(QVBoxLayout* in);
    void fillRetrievingDataBox(QVBoxLayout* in);
    void fillInformationDisplayBox(QVBoxLayout* in);
    void fillDataProvidersBox(QVBoxLayout* in);
    void fillTVShowHistoryBox(QVBoxLayout* in);
    void fillFilenameFormatBox(QVBoxLayout* in);
    void fillRenamingOptionsBox(QVBoxLayout* in);
    void fillMoveToFolderRows(QVBoxLayout* in);
    void fillMetadataoptionsBox(QVBoxLayout* in);
    void fillSpecialCharsBox(QVBoxLayout* in);

    QFrame* box(const QString& name, const QString& caption, QWidget* parent, QVBoxLayout** layout);
    // Gives the boxes their background and colours from the window's palette, at the start
    // and at every change of the palette.
    void shadeBoxes() const;
    void shadeBox(QFrame* frame) const;
    QCheckBox* check(const QString& name, const QString& caption, bool db::Prefs::*field = nullptr);
    QPushButton* button(const QString& name, const QString& caption);
    QLabel* note(const QString& name, const QString& text);
    void buildApiKeyRow(QVBoxLayout* layout, providers::ApiKey catalogue);
    void connectImmediateEffects();

    void showRecord();
    Closing closingState() const;
    static db::Status store(app::Session& session, const Closing& closing);
    db::Prefs recordFromControls() const;
    void applyLoaded(const Loaded& loaded);
    void fillLanguages(const QList<providers::Language>& languages);

    // Changes the record here, then hands it to the worker whole.
    void applyNow(const std::function<void(db::Prefs&)>& change);
    void publish();
    // Runs `work` on the worker, then `done` here, unless the window is gone.
    template <class Result> void job(std::function<Result(Core&)> work, std::function<void(Result)> done);
    void activate();

    // Format examples and path labels.
    void redoFileAndFolderName();
    void showLogPath();
    void showBasePath(bool storedExample);
    void chooseFolder(const QString& name, const QString& caption,
                      const std::function<void(QString)>& chosen);
    void showFormatWarnings();

    // The lists.
    void saveReplaceChars(const QList<db::ReplaceCharRow>& rows);
    void replaceCharsJob(std::function<db::Status(const db::Database&)> change);
    void loadLinks(std::function<db::Status(const db::Database&)> change = {});
    void loadHistory(std::function<db::Status(const db::Database&)> change = {});
    void fillHistory(const QList<db::HistoryEntry>& entries);
    void languagesJob(bool reduce);
    void resetToDefault();
    void resetWindows();

    // API keys.
    void showKeyState(providers::ApiKey catalogue);
    void storeKey(providers::ApiKey catalogue);
    void removeKey(providers::ApiKey catalogue);
    void useKeyNow(providers::ApiKey catalogue, const QString& key);

    Worker& m_worker;
    QWidget* m_mainWindow;
    std::unique_ptr<ApiKeyStore> m_keys;
    db::Prefs m_record; // the record as shown; the worker's copy is the one in force
    QList<providers::Language> m_languages;
    QList<CheckBinding> m_checks;
    QList<QFrame*> m_boxes;
    bool m_loaded = false;
    bool m_showing = false; // controls are being filled: no immediate effects
    int m_storedCacheDays = 0;
    bool m_storedFFprobe = false;
    bool m_replaceCharsDirty = false;
    std::optional<Closing> m_closing; // closed, and its job has not come back yet

    QTabWidget* m_tabs = nullptr;
    QCheckBox* m_autoSort = nullptr;
    QCheckBox* m_autoDetect = nullptr;
    QCheckBox* m_addToHistory = nullptr;
    QCheckBox* m_renameLog = nullptr;
    QCheckBox* m_defaultLogDir = nullptr;
    QPushButton* m_selectLogDir = nullptr;
    QLabel* m_logDir = nullptr;
    QComboBox* m_openSettingsWith = nullptr;
    QComboBox* m_defaultLanguage = nullptr;
    QSpinBox* m_cacheDays = nullptr;
    QRadioButton* m_dvdOrder = nullptr;
    QRadioButton* m_airedOrder = nullptr;
    QRadioButton* m_continuous = nullptr;
    QRadioButton* m_bySeason = nullptr;
    QComboBox* m_displayAs = nullptr;
    QCheckBox* m_theMovieDB = nullptr;
    QCheckBox* m_theTVDB = nullptr;
    QCheckBox* m_tvMaze = nullptr;
    QLineEdit* m_keyFields[2] = {};
    QLabel* m_keyStates[2] = {};
    QPushButton* m_keyRemove[2] = {};
    QListWidget* m_history = nullptr;
    LinksGrid* m_links = nullptr;
    QList<QPushButton*> m_linkButtons;
    QLabel* m_dupsWarning = nullptr;
    ReplaceCharsGrid* m_replaceChars = nullptr;
    QLineEdit* m_fileFormat = nullptr;
    QLabel* m_fileFormatWarning = nullptr;
    QLabel* m_example = nullptr;
    QLabel* m_exampleMulti = nullptr;
    QCheckBox* m_ffprobe = nullptr;
    QCheckBox* m_replaceH264 = nullptr;
    QCheckBox* m_addMetaData = nullptr;
    QLabel* m_addMetaDataLabel = nullptr;
    QRadioButton* m_titleIsFilename = nullptr;
    QRadioButton* m_titleIsFormat = nullptr;
    QLineEdit* m_titleFormat = nullptr;
    QLabel* m_titleFormatWarning = nullptr;
    QCheckBox* m_inlineEditing = nullptr;
    QCheckBox* m_minimumWidth = nullptr;
    QComboBox* m_capsTitles = nullptr;
    QRadioButton* m_extLower = nullptr;
    QRadioButton* m_extUpper = nullptr;
    QCheckBox* m_moveToFolder = nullptr;
    QLineEdit* m_folderFormat = nullptr;
    QLabel* m_basePath = nullptr;
    QLabel* m_pathExample = nullptr;
    QComboBox* m_afterFileMove = nullptr;
    QMenu* m_fileFormats = nullptr;
    QMenu* m_folderFormats = nullptr;
};

} // namespace kelvo::ui

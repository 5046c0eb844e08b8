#pragma once

#include "catalogue/ShowCache.h"
#include "db/History.h"
#include "db/Prefs.h"
#include "jobs/Core.h"
#include "providers/Languages.h"
#include "theme/Colours.h"

#include <QImage>
#include <QMainWindow>

class QAbstractItemView;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace kelvo::ui {

class AboutWindow;
class AutoDetectLogWindow;
class EpisodeDetailsWindow;
class FormatHelpWindow;
class GridDelegate;
class RowsModel;
class Worker;
namespace notify {
class Notifier;
}
namespace theme {
class Appearance;
}

// The main window: renders the values the worker's jobs return and sends commands to it.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{1247, 628};
    static constexpr QSize defaultWindowSize{1277, 628};

    // `prefs` is the preferences record as the session started with it.
    MainWindow(Worker& worker, const db::Prefs& prefs, const QStringList& notices = {},
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Takes the stored position and size when the preferences ask for it, else centres.
    void placeWindow();
    // Adds files and folders as if they were dropped onto the window.
    void addPaths(const QStringList& paths);
    bool isBusy() const;
    // The format-code reference, centred on this window; the preferences window opens it
    // beside the format being edited.
    void showFormatHelp();

    // The notifications of the window (tests look at where they went).
    notify::Notifier& notifier() { return *m_notifier; }
    // The appearance the window follows.
    theme::Appearance& appearance() { return *m_appearance; }

signals:
    // The last job ended; the window shows its results.
    void idle();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct ShowPanel
    {
        std::optional<catalogue::ShowDetails> details;
        QImage banner;
    };

    void buildLeftSide(QWidget* side);
    void buildRightSide(QWidget* side);
    void buildMenus();
    // The secondary windows and the commands that open them (MainWindowDialogs.cpp).
    void buildSecondaryWindows();
    void showEpisodeDetails();
    void exportShow();
    QAction* action(const QString& name, const QString& caption, const QKeySequence& shortcut = {});

    // Runs `work` on the worker with `header` showing `busyCaption` until it is done.
    template <class Result>
    void job(QLabel* header, const QString& busyCaption, std::function<Result(Core&)> work,
             std::function<void(Result)> done);
    void listJob(const QString& busyCaption, std::function<void(Core&)> work, QLabel* header = nullptr);

    void search();
    void selectShow(const QModelIndex& index);
    void getEpisodes();
    void relistEpisodes();
    void addSelectedEpisodes();
    void addFilesDialog();
    void addDirDialog();
    void renameFiles();
    void undoLastRename();
    // Moves the last run's files back; `giveUp` counts the run as undone even where some
    // files cannot go back.
    void undoJob(bool giveUp);
    void removeSelected(renamelist::Side side);
    void moveSelected(renamelist::Side side, bool up);
    // Moves the selected rows of a grid as one block onto row `target` (a drag).
    void moveSelectedTo(renamelist::Side side, QTableView* view, int target);

    void showDetails(const ShowPanel& panel);
    void clearDetails();
    void showList(const ListSnapshot& list);
    void updateEpisodeSelection();
    void setBusy(bool busy, const QString& caption);
    void showProgress(const QString& caption);
    void showNotification(const QString& title, const QString& message);
    void askQuestion(const QString& title, const QString& text, int kind, const QStringList& buttons);
    QList<qint64> selectedIds(QAbstractItemView* view) const;
    naming::EpisodeOrder order() const;

    // Appearance, notifications, pop-up and history menus, languages, toggles, find counts
    // and sizes: menus/PopupMenus.cpp.
    void setUpExtras();
    void applyTheme();
    void buildPopupMenus();
    void fillSearchOptions(QMenu* menu, bool popup);
    void refreshSearchOptions();
    void setSearchOption(int bit, bool on);
    void loadHistoryAndLanguages();
    void reloadHistory();
    void showHistory(const QList<db::HistoryEntry>& entries);
    void pickHistory(qint64 longId, const QString& caption);
    void showLanguages(const QList<providers::Language>& languages);
    void chooseLanguage(int index);
    void episodesMenu(const QPoint& pos);
    void selectedFilesMenu(const QPoint& pos);
    void mergeMenu(const QPoint& pos);
    void applyEpisodeSelection(const QList<bool>& selection);
    QList<catalogue::EpisodeListEntry> foundEpisodeEntries() const;
    QList<bool> foundEpisodeSelection() const;
    void toggleFeature(const QString& label);
    void refreshToggles();
    void updateFoundMatches();
    void resetListSize();
    void openSelectedFile();
    const renamelist::FileEntry* firstSelectedFile(bool needsEpisode) const;

    theme::Appearance* m_appearance = nullptr;
    theme::ColourScheme m_scheme;
    notify::Notifier* m_notifier = nullptr;
    GridDelegate* m_episodesGridDelegate = nullptr;
    GridDelegate* m_filesGridDelegate = nullptr;
    QMenu* m_episodesMenu = nullptr;
    QMenu* m_filesMenu = nullptr;
    QMenu* m_mergeMenu = nullptr;
    QList<providers::Language> m_languages;
    int m_languageIndex = -1;
    int m_menuRow = -1;

    Worker& m_worker;
    db::Prefs m_prefs;
    providers::LongShowId m_currentShow;
    QString m_providerLink;
    QString m_providerIdText;
    QString m_language;
    ListSnapshot m_list;

    RowsModel* m_seriesModel = nullptr;
    RowsModel* m_episodesModel = nullptr;
    RowsModel* m_selectedEpisodesModel = nullptr;
    RowsModel* m_selectedFilesModel = nullptr;

    QLineEdit* m_search = nullptr;
    QListView* m_seriesFound = nullptr;
    QListView* m_episodesFound = nullptr;
    QTableView* m_selectedEpisodes = nullptr;
    QTableView* m_selectedFiles = nullptr;
    QLabel* m_headerFiles = nullptr;
    QLabel* m_headerEpisodes = nullptr;
    QLabel* m_headerShows = nullptr;
    QLabel* m_headerDetails = nullptr;
    QLabel* m_headerSelectedEpisodes = nullptr;
    QLabel* m_seriesTitle = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_firstAired = nullptr;
    QLabel* m_network = nullptr;
    QLabel* m_providerPage = nullptr;
    QLabel* m_copyId = nullptr;
    QLabel* m_banner = nullptr;
    QPlainTextEdit* m_overview = nullptr;
    QRadioButton* m_aired = nullptr;
    QRadioButton* m_dvd = nullptr;
    QCheckBox* m_continuous = nullptr;
    QLabel* m_selectedEpisodesLabel = nullptr;
    QLabel* m_selectedItemsWarning = nullptr;
    QLabel* m_selectedItems = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_cancel = nullptr;
    QAction* m_renameAction = nullptr;
    QAction* m_undoAction = nullptr;
    QList<QWidget*> m_jobControls;
    QList<QAction*> m_jobActions;
    QHash<QLabel*, QString> m_headerCaptions;
    QLabel* m_progressHeader = nullptr;
    bool m_closed = false;

    AboutWindow* m_about = nullptr;
    FormatHelpWindow* m_formatHelp = nullptr;
    EpisodeDetailsWindow* m_episodeDetails = nullptr;
    AutoDetectLogWindow* m_autoDetectLog = nullptr;
};

} // namespace kelvo::ui

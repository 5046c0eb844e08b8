#pragma once

#include "db/Prefs.h"
#include "jobs/Jobs.h"
#include "theme/Colours.h"

#include <QHash>
#include <QMainWindow>

class QLabel;
class QSplitter;

namespace kelvo::ui {

class ActionCollection;
class EpisodesPanel;
class PreferencesWindow;
class RenameListPanel;
class SearchMenus;
class SecondaryWindows;
class ShowPanel;
class Worker;
enum class Command;
namespace notify {
class Notifier;
}
namespace theme {
class Appearance;
}

// The main window: the show search and its details, the episodes, and the rename list, each a
// panel of its own; the menus and the commands (one action each) wired to the panels and to
// the jobs the worker runs. It renders the values the jobs return and never touches the
// database, the disk, the network or a child process itself.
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

    ActionCollection& actions() { return *m_actions; }
    // The preferences window, built on first use.
    PreferencesWindow* preferencesWindow();
    // The notifications of the window (tests look at where they went).
    notify::Notifier& notifier() { return *m_notifier; }
    // The appearance the window follows.
    theme::Appearance& appearance() { return *m_appearance; }

signals:
    // The last job ended; the window shows its results.
    void idle();
    // The window closed: the worker is stopping, and the program ends once it has.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Construction (MainWindow.cpp)
    QWidget* buildLeftSide(QWidget* parent);
    void buildMenus();
    void connectCommands();
    void connectPanels();
    void connectWorker();
    void setUpPreferences();
    void applyPreferences(const db::Prefs& prefs);
    void applyTheme();
    void resetWindow();
    void resetListSize();

    // Jobs (MainWindowJobs.cpp): `work` runs on the worker with `header` showing
    // `busyCaption` until `done` has the result here.
    template <class Result>
    void job(QLabel* header, const QString& busyCaption, std::function<Result(Core&)> work,
             std::function<void(Result)> done);
    void listJob(const QString& busyCaption, std::function<jobs::ListOutcome(Core&)> work,
                 QLabel* header = nullptr);
    void on(Command command, std::function<void()> handler);

    void search();
    void chooseShow(providers::LongShowId id);
    // A show clicked in the found shows.
    void showClicked(providers::LongShowId id);
    void getEpisodes();
    void relistEpisodes();
    // The alternative orders of the episode list's show, for the order choice the user opened.
    void lookUpOrders(providers::LongShowId show);
    void forceRefresh();
    void addSelectedEpisodes();
    void addFilesDialog();
    void addDirDialog();
    void removeSelected(renamelist::Side side);
    void moveSelected(renamelist::Side side, bool up);
    void renameFiles();
    void undoLastRename();
    void undoJob(bool giveUp);
    void showUndoReport(const rename::UndoReport& report);
    void selectSeason(qint64 episodeId);
    void toggleFeature(const QString& name);
    void setSearchOption(int bit, bool on);
    void chooseLanguage(const providers::Language& language);
    void pickHistory(providers::LongShowId id, const QString& nameyear);
    void reloadHistory();
    void loadHistoryAndLanguages();
    void openFile(const QString& path);
    void showEpisodeDetails();
    void exportShow();
    // The window's record changed (a toggle, a search option): the worker's copy is replaced.
    void usePreferences();

    void showList(const ListSnapshot& list);
    void patchList(const ListPatch& patch);
    void setBusy(bool busy);
    void showProgress(const QString& caption);
    void showNotification(const QString& title, const QString& message);
    // The program's error box, not waited for; `name` tells the boxes apart.
    void showError(const QString& message, const QString& name = QStringLiteral("dlgJobError"));
    void askQuestion(const QString& title, const QString& text, int kind, const QStringList& buttons);

    Worker& m_worker;
    db::Prefs m_prefs;
    QString m_language;
    ActionCollection* m_actions = nullptr;
    QSplitter* m_leftPair = nullptr;
    QSplitter* m_split = nullptr; // the left side and the rename lists
    bool m_splitPending = false;  // the stored width of the left side, to be given once shown
    // The left side as wide as the user left it, when the window keeps its size and place.
    void restoreSplit();
    ShowPanel* m_shows = nullptr;
    EpisodesPanel* m_episodes = nullptr;
    RenameListPanel* m_list = nullptr;
    SearchMenus* m_searchMenus = nullptr;
    SecondaryWindows* m_secondary = nullptr;
    PreferencesWindow* m_preferences = nullptr;
    theme::Appearance* m_appearance = nullptr;
    theme::ColourScheme m_scheme;
    notify::Notifier* m_notifier = nullptr;
    QList<QWidget*> m_jobControls;
    // The headers that show a job's caption: their own caption, and how many posted jobs
    // still use them (the last to end gives the caption back).
    struct BusyHeader
    {
        QString idleCaption;
        int jobs = 0;
    };
    QHash<QLabel*, BusyHeader> m_headerCaptions;
    void showIdle(QLabel* head);
    QLabel* m_progressHeader = nullptr;
    bool m_wholeListAsked = false;
    bool m_closed = false;
};

} // namespace kelvo::ui

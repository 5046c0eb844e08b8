#pragma once

#include "db/Prefs.h"
#include "jobs/Core.h"
#include "theme/Colours.h"

#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QSplitter;
class QTableView;

namespace kelvo::ui {

class ActionCollection;
class GridDelegate;
class ListColumnModel;

// The right side of the main window: the two columns of the rename list (episodes and files,
// paired row by row) with their find fields and row buttons, the commands that fill and
// rename the list, and the status line with the feature toggles.
class RenameListPanel : public QWidget
{
    Q_OBJECT
public:
    RenameListPanel(ActionCollection& actions, QWidget* parent = nullptr);

    QLabel* header(renamelist::Side side) const;
    QTableView* grid(renamelist::Side side) const;
    QLabel* toggle(const QString& name) const;
    // Controls a running job may not change.
    QList<QWidget*> jobControls() const;

    // The list as a job left it; the rows that were selected stay selected, by their ids.
    void showList(const ListSnapshot& list);
    // The rows a command changed, put into the list shown, selections kept as showList keeps
    // them. False, with nothing changed, when the patch is not for the list shown.
    bool patchList(const ListPatch& patch);
    const ListSnapshot& list() const { return m_list; }
    QList<qint64> selectedIds(renamelist::Side side) const;
    int selectedCount(renamelist::Side side) const;
    void selectAll(renamelist::Side side);
    void clearSelection(renamelist::Side side);
    void invertFileSelection();
    // The file of the first selected row (optionally only one paired with an episode).
    const renamelist::FileEntry* firstSelectedFile(bool needsEpisode) const;

    // What the preferences change here: editing in place, the toggles and the files' menu.
    void applyPreferences(const db::Prefs& prefs);
    void setScheme(const theme::ColourScheme* scheme);
    // While a job runs, merging waits.
    void setBusy(bool busy) { m_busy = busy; }
    // Both pairs share their room equally again.
    void halveLists();

signals:
    void moveBlockRequested(kelvo::renamelist::Side side, const QList<qint64>& ids, int above);
    void editRequested(qint64 episodeId, const QString& text);
    void toggleRequested(const QString& name);
    void mergeRequested(const QList<qint64>& episodeIds);
    void openFileRequested(const QString& path);
    // AutoDetect's combinations of one row (a file id) or of all rows (none).
    void hardLinksRequested(std::optional<qint64> fileId);
    void historyRequested(std::optional<qint64> fileId);

private:
    QWidget* buildColumn(ActionCollection& actions, renamelist::Side side);
    QLayout* buildCommands(ActionCollection& actions);
    QLayout* buildStatus();
    void buildMenus();
    void moveSelectedTo(renamelist::Side side, int target);
    // Selects again the rows of the entries `kept` (ids, per side) in the list now shown.
    void reselect(const QList<qint64> (&kept)[2]);
    void showCounts();
    // The selected rows of a grid, in order.
    QList<int> selectedRowNumbers(renamelist::Side side) const;
    void filesMenu(const QPoint& pos);
    void mergeMenu(const QPoint& pos);
    void updateFoundMatches();
    void refreshToggles();

    ListSnapshot m_list;
    db::Prefs m_prefs;
    const theme::ColourScheme* m_scheme = nullptr;
    bool m_busy = false;
    ListColumnModel* m_models[2] = {};
    QTableView* m_grids[2] = {};
    GridDelegate* m_delegates[2] = {};
    QLabel* m_headers[2] = {};
    QSplitter* m_columns = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_items = nullptr;
    QLabel* m_foundMatches = nullptr;
    QLabel* m_toggles[3] = {};
    QMenu* m_filesMenu = nullptr;
    QMenu* m_mergeMenu = nullptr;
};

} // namespace kelvo::ui

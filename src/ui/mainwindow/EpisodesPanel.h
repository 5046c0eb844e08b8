#pragma once

#include "catalogue/ShowCache.h"
#include "naming/NameBuilder.h"
#include "theme/Colours.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QListView;
class QMenu;
class QRadioButton;

namespace kelvo::ui {

class ActionCollection;
class ListDelegate;
class RowsModel;

// The lower left of the main window: the episodes of the current show with their season
// headers, the order they are numbered in, the find field and the pop-up menu of the list.
class EpisodesPanel : public QWidget
{
    Q_OBJECT
public:
    EpisodesPanel(ActionCollection& actions, QWidget* parent = nullptr);

    QLabel* header() const { return m_header; }
    QListView* list() const { return m_list; }
    naming::EpisodeOrder order() const;
    // Controls a running job may not change (the order is the list's while it works).
    QList<QWidget*> jobControls() const;
    void setScheme(const theme::ColourScheme* scheme);

    void setEntries(const QList<catalogue::EpisodeListEntry>& entries);
    void clear();
    QList<catalogue::EpisodeListEntry> entries() const;
    int rowCount() const;
    // The selected episodes in list order; headers are left out.
    QList<qint64> selectedIds() const;
    QList<bool> selection() const;
    // One change of the selection, so that the counters update once.
    void applySelection(const QList<bool>& selection);
    void selectAll();
    void clearSelection();
    // The one selected episode and where its details should appear, for Show Episode Details.
    std::optional<std::pair<qint64, QPoint>> detailsTarget() const;

signals:
    void orderChanged();
    // "Select this Season" on the episode under the pointer.
    void seasonRequested(qint64 episodeId);

private:
    void buildMenu(ActionCollection& actions);
    void showMenu(const QPoint& pos);
    void updateSelectionCount();
    void updateMatches(const QString& text);

    RowsModel* m_model = nullptr;
    ListDelegate* m_delegate = nullptr;
    QLabel* m_header = nullptr;
    QListView* m_list = nullptr;
    QRadioButton* m_aired = nullptr;
    QRadioButton* m_dvd = nullptr;
    QCheckBox* m_continuous = nullptr;
    QLabel* m_selected = nullptr;
    QLabel* m_matching = nullptr;
    QMenu* m_menu = nullptr;
    int m_menuRow = -1;
};

} // namespace kelvo::ui

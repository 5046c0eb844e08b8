#pragma once

#include "catalogue/EpisodeOrders.h"
#include "catalogue/ShowCache.h"
#include "naming/NameBuilder.h"
#include "theme/Colours.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QListView;
class QMenu;
class QRadioButton;
class QToolButton;

namespace kelvo::ui {

class ActionCollection;
class OrderButton;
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
    // The order the list of `show` is in, and the show's alternative orders as far as they are
    // known; the Order row shows them without announcing a change.
    void setOrderChoice(providers::LongShowId show, const naming::EpisodeOrder& order,
                        const catalogue::ShowOrders& orders);
    // The show's alternative orders, looked up after the order choice asked for them.
    void setShowOrders(const catalogue::ShowOrders& orders);
    // The drop-down of the show's alternative orders (opened by `orderButton`).
    QMenu* orderMenu() const { return m_orderMenu; }
    QToolButton* orderButton() const;
    // The caption of the order button, whole (the button may show it cut).
    QString orderCaption() const;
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
    // The order choice was opened for a show whose alternative orders are not known yet.
    void ordersWanted(providers::LongShowId show);
    // "Select this Season" on the episode under the pointer.
    void seasonRequested(qint64 episodeId);

private:
    void buildMenu(ActionCollection& actions);
    void showMenu(const QPoint& pos);
    void updateSelectionCount();
    void updateMatches(const QString& text);
    void fillOrderMenu();
    void chooseAlternative(const QString& key);
    // Shows `key` (empty: none) as the chosen alternative order; the radio buttons are cleared
    // for one and left as they are without.
    void showAlternative(const QString& key);

    RowsModel* m_model = nullptr;
    ListDelegate* m_delegate = nullptr;
    QLabel* m_header = nullptr;
    QListView* m_list = nullptr;
    QRadioButton* m_aired = nullptr;
    QRadioButton* m_dvd = nullptr;
    QCheckBox* m_continuous = nullptr;
    OrderButton* m_orderButton = nullptr;
    QMenu* m_orderMenu = nullptr;
    catalogue::ShowOrders m_orders; // of the show the list is of
    QString m_alternative;          // the key of the chosen alternative order, or empty
    bool m_lookUpFailed = false;    // the last look-up brought no list
    QLabel* m_selected = nullptr;
    QLabel* m_matching = nullptr;
    QMenu* m_menu = nullptr;
    int m_menuRow = -1;
};

} // namespace kelvo::ui

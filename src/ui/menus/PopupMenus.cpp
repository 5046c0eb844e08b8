// The main window's pop-up and history menus, search options and languages, the feature
// toggles, the find counts of the grids, the sizes of its panes, and its appearance and
// notifications. Kept apart from MainWindow.cpp, which builds the panes.
#include "MainWindow.h"

#include "app/Session.h"
#include "catalogue/EpisodeSelection.h"
#include "jobs/Worker.h"
#include "media/FFprobe.h"
#include "models/RowsModel.h"
#include "models/StatusTexts.h"
#include "notify/Notifier.h"
#include "theme/Appearance.h"
#include "theme/WindowTheme.h"
#include "widgets/EventHook.h"
#include "widgets/GridDelegate.h"
#include "widgets/ListDelegate.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

// Zero has no bit set, so it cannot be mistaken for a provider's bit; setSearchOption compares
// with it before it touches the mask.
constexpr int enhancedSearchOption = 0; // not a provider bit: "Clean up Search Results"

// The object name matters as much as the caption: later code finds, shows, enables or removes
// these actions by name.
QAction* namedAction(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

// A disabled action serves as a heading or a notice inside a menu. It is returned so that a caller
// can name it and find it again.
QAction* label(QMenu* menu, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setEnabled(false);
    return a;
}

void halves(QSplitter* splitter)
{
    // Half is rounded down: a width of 901 gives 450 and 450. QSplitter treats the sizes as
    // proportions of the room it has, so the odd pixel and the handle's width do not matter.
    const int half = (splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height()) / 2;
    splitter->setSizes({half, half});
}

} // namespace

// Completes the window once its panes exist, as the grids, fields, labels and splitters used here
// are looked up or already held as members. The order inside matters too: the grid delegates come
// before applyTheme, which uses them without a check, and the menus are built before the history
// and languages that fill them are requested.
void MainWindow::setUpExtras()
{
    m_appearance = new theme::Appearance(QDBusConnection::sessionBus(), this);
    m_notifier = new notify::Notifier(QDBusConnection::sessionBus(), this);
    // The preference decides about the sound only; the notification shows either way.
    m_notifier->settings().playSound = m_prefs.ShowNotifications;

    m_episodesGridDelegate = new GridDelegate(m_selectedEpisodes);
    m_selectedEpisodes->setItemDelegate(m_episodesGridDelegate);
    m_filesGridDelegate = new GridDelegate(m_selectedFiles);
    m_selectedFiles->setItemDelegate(m_filesGridDelegate);
    for (auto [fieldName, delegate, view] :
         {std::tuple{u"edFindEpisode"_s, m_episodesGridDelegate, m_selectedEpisodes},
          std::tuple{u"edFindFile"_s, m_filesGridDelegate, m_selectedFiles}}) {
        connect(findChild<QLineEdit*>(fieldName), &QLineEdit::textChanged, this,
                [this, delegate, view](const QString& text) {
                    // The delegate gets the text first, since the repaint and the count both work
                    // from what it holds.
                    delegate->setFindText(text);
                    view->viewport()->update();
                    updateFoundMatches();
                });
    }
    // The counts are taken from the list's entries, so they are renewed when the episode rows are
    // replaced and not only when a find text changes.
    connect(m_selectedEpisodesModel, &QAbstractItemModel::modelReset, this, &MainWindow::updateFoundMatches);

    for (const QString& name : {u"lblAutoDetectEnabled"_s, u"lblAutoSortEnabled"_s, u"lblCodecDetect"_s}) {
        auto* toggle = findChild<QLabel*>(name);
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setToolTip(u"Click to switch on or off"_s);
        // A QLabel has no clicked signal, so the release of the mouse button is caught as an
        // event. The label's name is passed on to tell toggleFeature which setting to switch.
        new EventHook(toggle, QEvent::MouseButtonRelease, [this, name] { toggleFeature(name); });
    }
    // Only this toggle joins the job controls here. toggleFeature refuses all three while a job
    // runs.
    m_jobControls << findChild<QLabel*>(u"lblCodecDetect"_s);

    // A resize of the window shares the right side equally between the two grids again.
    auto* lists = findChild<QSplitter*>(u"SplitterSelectedLists"_s);
    new EventHook(lists, QEvent::Resize, [lists] { halves(lists); });
    connect(findChild<QPushButton*>(u"btnResetListSize"_s), &QPushButton::clicked, this,
            &MainWindow::resetListSize);

    buildPopupMenus();
    connect(m_appearance, &theme::Appearance::changed, this, &MainWindow::applyTheme);
    // The first call gives the delegates their colours at start; later calls come from the changed
    // signal.
    applyTheme();
    refreshToggles();
    loadHistoryAndLanguages();
}

// Works out the colour scheme again and hands it to whatever paints with it. The result is
// assigned to the same member each time, so the pointers given to the delegates keep pointing at
// the current scheme.
void MainWindow::applyTheme()
{
    m_scheme = theme::applyWindowTheme(this, *m_appearance);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_seriesFound), static_cast<QAbstractItemView*>(m_episodesFound)}) {
        // The cast skips a view that has some other delegate or none.
        if (auto* delegate = qobject_cast<ListDelegate*>(view->itemDelegate()))
            delegate->setScheme(&m_scheme);
        view->viewport()->update();
    }
    m_episodesGridDelegate->setScheme(&m_scheme);
    m_filesGridDelegate->setScheme(&m_scheme);
    m_selectedEpisodes->viewport()->update();
    m_selectedFiles->viewport()->update();
    // The toggles take their "on" colour from m_scheme through a style sheet, so they are written
    // again after the scheme has changed.
    refreshToggles();
}

void MainWindow::resetListSize()
{
    // The button's own handler shrinks the left side; both pairs share their room equally.
    halves(findChild<QSplitter*>(u"SplitterSelectedLists"_s));
    halves(findChild<QSplitter*>(u"SplitterShowsEpisodes"_s));
}

// --- Pop-up menus -------------------------------------------------------------------------

void MainWindow::buildPopupMenus()
{
    // Found episodes: shown by the right mouse button only.
    m_episodesMenu = new QMenu(this);
    // The entries are created once and then shown, hidden or enabled each time a menu opens. Many
    // handlers work on the selection at the moment of the click, so nothing about the rows is
    // stored here.
    m_episodesMenu->setObjectName(u"menuEpisodes"_s);
    QAction* add = namedAction(m_episodesMenu, u"menuEpisodesAdd"_s, u"Add Selected Episode(s)"_s);
    connect(add, &QAction::triggered, this, &MainWindow::addSelectedEpisodes);
    m_episodesMenu->addSeparator()->setObjectName(u"menuEpisodesSeparatorAdd"_s);
    QAction* details = namedAction(m_episodesMenu, u"menuEpisodesShowDetails"_s, u"Show Episode Details"_s);
    connect(details, &QAction::triggered, this, &MainWindow::showEpisodeDetails);
    QAction* season =
        namedAction(m_episodesMenu, u"menuEpisodesSelectThisSeasonNow"_s, u"Select this Season"_s);
    connect(season, &QAction::triggered, this, [this] {
        // m_menuRow is the row under the pointer when the menu opened, or -1 for empty space. The
        // upper bound covers a list that has become shorter since then.
        if (m_menuRow < 0 || m_menuRow >= m_episodesModel->rowCount())
            return;
        const qint64 id = m_episodesModel->rows().at(m_menuRow).id;
        // Rows that stand for no episode, such as headers, have no season to select.
        if (id < 0 || id == catalogue::EpisodeListEntry::headerMarker)
            return;
        // The lambda for the worker gets copies of the entries, the selection and the order,
        // because the models belong to the window's thread.
        const QList<catalogue::EpisodeListEntry> entries = foundEpisodeEntries();
        const QList<bool> selection = foundEpisodeSelection();
        const bool dvd = order().dvd;
        // The season is the cache's to say: asked on the worker.
        m_worker.post<QList<bool>>(
            QString(),
            [entries, selection, id, dvd](Core& core) {
                return catalogue::selectSeason(core.session.database(), entries, selection, id, dvd);
            },
            [this, entries](QList<bool> chosen) {
                // The list may have been replaced while the worker was busy. The answer is matched
                // to rows by position, so it is applied only if the entries are still the ones it
                // was worked out for.
                if (foundEpisodeEntries() == entries)
                    applyEpisodeSelection(chosen);
            });
    });
    QAction* normal =
        namedAction(m_episodesMenu, u"menuEpisodesSelectAllNormal"_s, u"Select All Normal Episodes"_s);
    connect(normal, &QAction::triggered, this,
            [this] { applyEpisodeSelection(catalogue::selectAllNormal(foundEpisodeEntries())); });
    QAction* all = namedAction(m_episodesMenu, u"menuEpisodesSelectAll"_s, u"Select All Episodes"_s);
    connect(all, &QAction::triggered, this,
            [this] { applyEpisodeSelection(catalogue::selectAll(foundEpisodeEntries())); });
    m_episodesMenu->addSeparator()->setObjectName(u"menuEpisodesSeparatorSelection"_s);
    QAction* inverse = namedAction(m_episodesMenu, u"menuEpisodesSelectInverse"_s, u"Select Inverse"_s);
    connect(inverse, &QAction::triggered, this, [this] {
        applyEpisodeSelection(catalogue::selectInverse(foundEpisodeEntries(), foundEpisodeSelection()));
    });
    QAction* none = namedAction(m_episodesMenu, u"menuEpisodesDeselectAll"_s, u"Deselect All"_s);
    connect(none, &QAction::triggered, this, [this] { m_episodesFound->clearSelection(); });
    // This entry is the counterpart of all the others: episodesMenu shows it only when the list
    // has no rows.
    label(m_episodesMenu, u"Nothing to do here - your list is empty"_s)
        ->setObjectName(u"menuEpisodesEmpty"_s);
    // With this policy the view emits customContextMenuRequested, and episodesMenu can adjust the
    // entries before it opens the menu.
    m_episodesFound->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_episodesFound, &QWidget::customContextMenuRequested, this, &MainWindow::episodesMenu);

    // Selected Files.
    m_filesMenu = new QMenu(this);
    m_filesMenu->setObjectName(u"menuSelectedFiles"_s);
    QAction* open =
        namedAction(m_filesMenu, u"menuFiles_OpenFile"_s, u"Open File with default Media Player"_s);
    connect(open, &QAction::triggered, this, &MainWindow::openSelectedFile);
    m_filesMenu->addSeparator();
    label(m_filesMenu, u"AutoDetect Hard Links"_s);
    QAction* link = namedAction(m_filesMenu, u"menuFiles_AddComboToHardlinks"_s,
                                u"    Add Match from selected row (1)"_s);
    connect(link, &QAction::triggered, this, [this] {
        // Only a row that also has an episode qualifies, since it is the match of the two that is
        // added.
        if (const renamelist::FileEntry* file = firstSelectedFile(true)) {
            // The id is copied out because the pointer leads into m_list, which may have been
            // replaced by the time the worker runs.
            const qint64 id = file->fileId;
            m_worker.post(QString(), [id](Core& core) { core.autoDetect.addCombosToHardLinks(id); });
        }
    });
    QAction* links =
        namedAction(m_filesMenu, u"menuFiles_AddAllCombosToHardlinks"_s, u"    Add All Matched rows"_s);
    // Called without an id, addCombosToHardLinks is not limited to one file; the entry above
    // passes the id of a single row.
    connect(links, &QAction::triggered, this,
            [this] { m_worker.post(QString(), [](Core& core) { core.autoDetect.addCombosToHardLinks(); }); });
    m_filesMenu->addSeparator();
    label(m_filesMenu, u"AutoDetect Log"_s);
    QAction* copyTitle = namedAction(m_filesMenu, u"menuFiles_CopyDetectedTitle"_s,
                                     u"    Copy Detected Show Title of selected row (1)"_s);
    connect(copyTitle, &QAction::triggered, this, [this] {
        if (const renamelist::FileEntry* file = firstSelectedFile(false))
            QGuiApplication::clipboard()->setText(file->detectedTitle);
    });
    QAction* copyLog =
        namedAction(m_filesMenu, u"menuFiles_CopyLog"_s, u"    Copy Detection Log of selected row (1)"_s);
    connect(copyLog, &QAction::triggered, this, [this] {
        if (const renamelist::FileEntry* file = firstSelectedFile(false))
            QGuiApplication::clipboard()->setText(file->hint().trimmed());
    });
    m_filesMenu->addSeparator();
    label(m_filesMenu, u"History"_s);
    // Shared by the two history entries below: a file id stands for one row, std::nullopt for all
    // matched rows. The addition is posted before the reload, so that the reload can read what was
    // added.
    auto addToHistory = [this](std::optional<qint64> fileId) {
        m_worker.post(QString(), [fileId](Core& core) { core.autoDetect.addCombosToHistory(fileId); });
        reloadHistory();
    };
    QAction* show =
        namedAction(m_filesMenu, u"menuFiles_AddComboToHistory"_s, u"    Add Show of selected row (1)"_s);
    connect(show, &QAction::triggered, this, [this, addToHistory] {
        if (const renamelist::FileEntry* file = firstSelectedFile(false))
            addToHistory(file->fileId);
    });
    QAction* shows = namedAction(m_filesMenu, u"menuFiles_AddAllCombosToHistory"_s,
                                 u"    Add All Shows of Matched rows"_s);
    // addToHistory is copied into the lambda, because the local variable is gone when the action
    // is triggered.
    connect(shows, &QAction::triggered, this, [addToHistory] { addToHistory(std::nullopt); });
    m_selectedFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_selectedFiles, &QWidget::customContextMenuRequested, this, &MainWindow::selectedFilesMenu);

    // Selected Episodes: merging.
    m_mergeMenu = new QMenu(this);
    m_mergeMenu->setObjectName(u"menuMergeEpisodes"_s);
    QAction* merge = namedAction(m_mergeMenu, u"menuMergeEpisodes_Merge"_s, u"Merge Episodes"_s);
    connect(merge, &QAction::triggered, this, [this] {
        const QList<qint64> ids = selectedIds(m_selectedEpisodes);
        // The window counts selected rows and the job counts ids. Both have to reach two, so merge
        // is not called with a single episode even if rows and ids differ in number.
        if (m_selectedEpisodes->selectionModel()->selectedRows().size() < 2)
            return;
        listJob(QString(), [ids](Core& core) {
            if (ids.size() >= 2)
                (void)core.list.merge(ids); // its failure was reported by the list itself
        });
    });
    m_selectedEpisodes->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_selectedEpisodes, &QWidget::customContextMenuRequested, this, &MainWindow::mergeMenu);

    // History: search options, then the shows worked with.
    auto* historyPopup = findChild<QMenu*>(u"menuHistoryList"_s);
    // The search options and the separator come first. showHistory appends the shows, so they
    // follow below.
    fillSearchOptions(historyPopup->addMenu(u"Search Options"_s), true);
    historyPopup->addSeparator();
    auto* historyMain = findChild<QMenu*>(u"menuHistory"_s);
    // From here on the menu goes by its new name, and showHistory looks it up by that name. A
    // search for "menuHistory" has to come before this line.
    historyMain->setObjectName(u"CommonMenu_History"_s);
    // Unlike the pop-up's submenu, this one already exists in the main menu and is only filled
    // here.
    fillSearchOptions(findChild<QMenu*>(u"menuMain_SearchOptions"_s), false);
    historyMain->addSeparator();

    // Languages: the button's menu and the main menu list the same ones.
    auto* languageButton = findChild<QToolButton*>(u"btnChangeLanguage"_s);
    auto* languages = new QMenu(languageButton);
    // showLanguages and chooseLanguage find the menu by this name. findChild searches through all
    // levels, so the button as parent is no obstacle.
    languages->setObjectName(u"menuLanguages"_s);
    languageButton->setMenu(languages);

    // Items of the main menus that act on the selections.
    auto* episodesMain = findChild<QMenu*>(u"menuEpisodesMain"_s);
    QAction* addAll = findChild<QAction*>(u"CommonMenu_AddAllEpisodes"_s);
    auto* addNormal = new QAction(u"Add All Normal Episodes to \"Selected Episodes\""_s, this);
    addNormal->setObjectName(u"CommonMenu_AddAllNormalEpisodes"_s);
    connect(addNormal, &QAction::triggered, this, [this] {
        // The selection is replaced first, since addSelectedEpisodes works from it. Whatever the
        // user had selected among the found episodes is lost.
        applyEpisodeSelection(catalogue::selectAllNormal(foundEpisodeEntries()));
        addSelectedEpisodes();
    });
    const QList<QAction*> mainEpisodeActions = episodesMain->actions();
    // Inserting before the action that follows addAll places the new one right after it. In a list
    // A, addAll, B the position is 1, so the new action goes before position 2, which is B. If
    // addAll is last, value() returns null and insertAction appends.
    episodesMain->insertAction(mainEpisodeActions.value(mainEpisodeActions.indexOf(addAll) + 1), addNormal);
    QAction* deselectFound = findChild<QAction*>(u"CommonMenu_DeselectAllFoundEpisodes"_s);
    auto* selectNormal = new QAction(u"Select All Normal Episodes (exclude Specials)"_s, this);
    selectNormal->setObjectName(u"CommonMenu_SelectAllNormalEpisodes"_s);
    // The main menu's entry triggers the pop-up's action, so both run the same handler.
    connect(selectNormal, &QAction::triggered, normal, &QAction::trigger);
    episodesMain->insertAction(deselectFound, selectNormal);
    auto* inverseFound = new QAction(u"Inverse Selection"_s, this);
    inverseFound->setObjectName(u"CommonMenu_SelectInverseEpisodes"_s);
    connect(inverseFound, &QAction::triggered, inverse, &QAction::trigger);
    // The list is read again because the insertions above have moved the positions. The result is
    // selectNormal, deselectFound, inverseFound.
    const QList<QAction*> afterDeselect = episodesMain->actions();
    episodesMain->insertAction(afterDeselect.value(afterDeselect.indexOf(deselectFound) + 1), inverseFound);
    auto* selectAllEpisodes = new QAction(u"Select All Episodes in \"Selected Episodes\""_s, this);
    selectAllEpisodes->setObjectName(u"CommonMenu_SelectAllEpisodes"_s);
    connect(selectAllEpisodes, &QAction::triggered, m_selectedEpisodes, &QAbstractItemView::selectAll);
    auto* deselectAllEpisodes = new QAction(u"Deselect All Episodes in \"Selected Episodes\""_s, this);
    deselectAllEpisodes->setObjectName(u"CommonMenu_DeselectAllEpisodes"_s);
    connect(deselectAllEpisodes, &QAction::triggered, m_selectedEpisodes, &QAbstractItemView::clearSelection);
    auto* clearBoth = new QAction(u"Clear \"Selected Episodes\" and \"Selected Files\""_s, this);
    clearBoth->setObjectName(u"CommonMenu_RemoveAllEpisodesFiles"_s);
    // Clearing both lists is already done by an existing action, so this entry only triggers it.
    connect(clearBoth, &QAction::triggered, findChild<QAction*>(u"CommonMenu_RemoveAllFilesEpisodes"_s),
            &QAction::trigger);
    QAction* removeEpisodes = findChild<QAction*>(u"CommonMenu_RemoveSelectedEpisodes"_s);
    episodesMain->insertActions(removeEpisodes, {selectAllEpisodes, deselectAllEpisodes});
    episodesMain->addAction(clearBoth);
    auto* fileMenu = findChild<QMenu*>(u"menuFile"_s);
    auto* inverseFiles = new QAction(u"Inverse Selection"_s, this);
    inverseFiles->setObjectName(u"CommonMenu_SelectInverseFiles"_s);
    connect(inverseFiles, &QAction::triggered, this, [this] {
        // Every row toggles, padding rows too.
        const QItemSelection rows(m_selectedFilesModel->index(0),
                                  m_selectedFilesModel->index(m_selectedFilesModel->rowCount() - 1));
        m_selectedFiles->selectionModel()->select(rows,
                                                  QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    });
    fileMenu->insertAction(findChild<QAction*>(u"CommonMenu_DeselectAllFiles"_s), inverseFiles);
    // These two change the rename list, so they join the actions that depend on whether a job is
    // running.
    m_jobActions << addNormal << clearBoth;
}

QList<catalogue::EpisodeListEntry> MainWindow::foundEpisodeEntries() const
{
    // One entry is made per row, in the model's order, so an index in this list is also a row
    // number. The selection functions and applyEpisodeSelection rely on that.
    QList<catalogue::EpisodeListEntry> entries;
    for (const ListRow& row : m_episodesModel->rows())
        entries.append({row.text, row.id});
    return entries;
}

QList<bool> MainWindow::foundEpisodeSelection() const
{
    // The list has one flag per row, all false at first, so it always matches foundEpisodeEntries
    // in length. With rows 0 and 2 of 3 selected it holds true, false, true.
    QList<bool> selection(m_episodesModel->rowCount(), false);
    for (const QModelIndex& index : m_episodesFound->selectionModel()->selectedRows())
        selection[index.row()] = true;
    return selection;
}

void MainWindow::applyEpisodeSelection(const QList<bool>& selection)
{
    // One change of the selection model, so the counters update once.
    QItemSelection chosen;
    // The shorter of the two lengths ends the loop, so flags beyond the last row are ignored and
    // rows without a flag end up unselected. For example, true, false, true on a model with two
    // rows selects row 0 only.
    for (int row = 0; row < int(selection.size()) && row < m_episodesModel->rowCount(); ++row)
        if (selection[row])
            chosen.select(m_episodesModel->index(row), m_episodesModel->index(row));
    // ClearAndSelect replaces the old selection. If no flag is set, chosen is empty and everything
    // is deselected.
    m_episodesFound->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    updateEpisodeSelection();
}

void MainWindow::episodesMenu(const QPoint& pos)
{
    // The row under the pointer is recorded before the menu opens, as "Select this Season" needs
    // it and that row need not be selected.
    const QModelIndex under = m_episodesFound->indexAt(pos);
    m_menuRow = under.isValid() ? under.row() : -1;
    const qsizetype selected = m_episodesFound->selectionModel()->selectedRows().size();
    const int count = m_episodesModel->rowCount();
    // Visibility follows the two counts. An empty list shows only the notice. Five rows with none
    // selected show the entries for selecting a season, all normal episodes or all episodes. One
    // selected row adds the remaining entries, and with two or more the details entry disappears
    // again.
    for (QAction* a : m_episodesMenu->actions()) {
        const QString name = a->objectName();
        if (name == u"menuEpisodesAdd"_s || name == u"menuEpisodesSeparatorAdd"_s ||
            name == u"menuEpisodesSelectInverse"_s || name == u"menuEpisodesDeselectAll"_s ||
            name == u"menuEpisodesSeparatorSelection"_s)
            a->setVisible(selected > 0);
        else if (name == u"menuEpisodesShowDetails"_s)
            a->setVisible(selected == 1);
        else if (name == u"menuEpisodesEmpty"_s)
            a->setVisible(count == 0);
        else
            a->setVisible(count > 0);
    }
    m_episodesMenu->popup(m_episodesFound->viewport()->mapToGlobal(pos));
}

// Returns a pointer into m_list.files, or null if no selected row qualifies. It holds only until
// the list is replaced, so callers copy what they need before they hand work to the worker.
const renamelist::FileEntry* MainWindow::firstSelectedFile(bool needsEpisode) const
{
    QModelIndexList rows = m_selectedFiles->selectionModel()->selectedRows();
    // The selection model promises no order for its rows, so they are sorted for "first" to mean
    // the topmost one.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        const qint64 id = index.data(RowsModel::IdRole).toLongLong();
        if (id == 0)
            continue; // a padding row
        // Episodes and files are paired by row number. An empty text in the same row of the
        // episode grid means that the file has no partner.
        if (needsEpisode && m_selectedEpisodesModel->index(index.row()).data().toString().isEmpty())
            continue;
        // If no entry has this id, the outer loop goes on with the next selected row.
        for (const renamelist::FileEntry& file : m_list.files)
            if (file.fileId == id)
                return &file;
    }
    return nullptr;
}

void MainWindow::selectedFilesMenu(const QPoint& pos)
{
    // The menu belongs to AutoDetect and is offered only while it is on.
    if (!m_prefs.AutoDetectShow)
        return;
    const bool one = m_selectedFiles->selectionModel()->selectedRows().size() == 1;
    const bool bothHaveRows = m_selectedEpisodesModel->rowCount() > 0 && m_selectedFilesModel->rowCount() > 0;
    // These entries act on a single file, so exactly one selected row is required.
    for (const QString& name : {u"menuFiles_OpenFile"_s, u"menuFiles_CopyDetectedTitle"_s,
                                u"menuFiles_CopyLog"_s, u"menuFiles_AddComboToHistory"_s})
        m_filesMenu->findChild<QAction*>(name)->setEnabled(one);
    // One row is not enough here: it also has to hold a file with an episode beside it, which the
    // same call checks that the handler makes later.
    m_filesMenu->findChild<QAction*>(u"menuFiles_AddComboToHardlinks"_s)
        ->setEnabled(one && firstSelectedFile(true));
    // The entries for all matched rows ignore the selection and need only rows in both grids.
    for (const QString& name : {u"menuFiles_AddAllCombosToHardlinks"_s, u"menuFiles_AddAllCombosToHistory"_s})
        m_filesMenu->findChild<QAction*>(name)->setEnabled(bothHaveRows);
    m_filesMenu->popup(m_selectedFiles->viewport()->mapToGlobal(pos));
}

void MainWindow::mergeMenu(const QPoint& pos)
{
    const qsizetype selected = m_selectedEpisodes->selectionModel()->selectedRows().size();
    QAction* merge = m_mergeMenu->findChild<QAction*>(u"menuMergeEpisodes_Merge"_s);
    // A merge changes the list, so it also waits for a running job. The caption depends on the
    // count alone: one row gives the hint to select two, three rows give "Merge 3 Episodes".
    merge->setEnabled(selected >= 2 && !isBusy());
    merge->setText(selected < 2 ? u"Merge Episodes - You need to select at least 2 episodes"_s
                                : u"Merge "_s + QString::number(selected) + u" Episodes"_s);
    m_mergeMenu->popup(m_selectedEpisodes->viewport()->mapToGlobal(pos));
}

void MainWindow::openSelectedFile()
{
    const renamelist::FileEntry* file = firstSelectedFile(false);
    if (!file)
        return;
    // The path is copied, because the entry may be gone by the time the worker's answer returns.
    const QString path = file->fullFileName;
    // Whether it exists is asked on the worker: the window thread never waits for a disk.
    m_worker.post<bool>(
        QString(), [path](Core&) { return QFileInfo::exists(path); },
        [this, path](bool exists) {
            // This part runs with the worker's answer. The message appears only if the file exists
            // and the desktop declines to open it; for a missing file nothing is opened or shown.
            if (exists && !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                showNotification(
                    u"Failed to open Document"_s,
                    u"For some reason the video file cannot be opened with a default Media Player"_s);
        });
}

// --- History, search options and languages ------------------------------------------------

void MainWindow::fillSearchOptions(QMenu* menu, bool popup)
{
    // The two menus use different prefixes, so each option has its own name, such as
    // menuHistory_OptionTMDB and menuMain_OptionTMDB. refreshSearchOptions builds the same names
    // to find them again.
    const QString prefix = popup ? u"menuHistory_Option"_s : u"menuMain_Option"_s;
    menu->setObjectName(popup ? u"menuHistory_SearchOptions"_s : u"menuMain_SearchOptions"_s);
    auto option = [&](const QString& name, const QString& caption, int bit) {
        QAction* a = namedAction(menu, prefix + name, caption);
        a->setCheckable(true);
        // triggered follows a user's choice and not setChecked, so the ticking in
        // refreshSearchOptions does not lead back into setSearchOption.
        connect(a, &QAction::triggered, this, [this, bit](bool on) { setSearchOption(bit, on); });
    };
    option(u"EnhancedSearch"_s, u"Clean up Search Results"_s, enhancedSearchOption);
    label(menu, u"Search using:"_s);
    option(u"TMDB"_s, u"   The MovieDB"_s, providers::providerBit(providers::Provider::TheMovieDB));
    option(u"TVDB"_s, popup ? u"   The TVDB"_s : u"   TheTVDB"_s,
           providers::providerBit(providers::Provider::TheTVDB));
    // The name is spelt differently in the two menus, which is why refreshSearchOptions tries both
    // spellings.
    option(popup ? u"TVMAZE"_s : u"TVMaze"_s, u"   TVMaze"_s,
           providers::providerBit(providers::Provider::TVMaze));
    refreshSearchOptions();
}

void MainWindow::refreshSearchOptions()
{
    const int bits = m_prefs.DataProviders;
    for (const QString& prefix : {u"menuHistory_Option"_s, u"menuMain_Option"_s}) {
        auto tick = [&](const QString& name, bool on) {
            // A name that does not exist under this prefix is skipped. This happens for one of the
            // two TVMaze spellings in each menu, and for a whole menu that is not filled yet.
            if (QAction* a = findChild<QAction*>(prefix + name))
                a->setChecked(on);
        };
        tick(u"EnhancedSearch"_s, m_prefs.EnhancedSearch);
        // The mask test gives a non-zero number if the provider's bit is set, and that converts to
        // true. With bits at 5 (binary 101), a provider with bit 4 is ticked and one with bit 2 is
        // not.
        tick(u"TMDB"_s, bits & providers::providerBit(providers::Provider::TheMovieDB));
        tick(u"TVDB"_s, bits & providers::providerBit(providers::Provider::TheTVDB));
        tick(u"TVMAZE"_s, bits & providers::providerBit(providers::Provider::TVMaze));
        tick(u"TVMaze"_s, bits & providers::providerBit(providers::Provider::TVMaze));
    }
}

void MainWindow::setSearchOption(int bit, bool on)
{
    // A provider's bit is added or removed without touching the others: from 5, switching bit 2 on
    // passes 7 to the setter, and switching bit 4 off passes 1.
    if (bit == enhancedSearchOption)
        m_prefs.EnhancedSearch = on;
    else
        m_prefs.setDataProviders(on ? m_prefs.DataProviders | bit : m_prefs.DataProviders & ~bit);
    // Both values are read back after the change, so the worker receives what m_prefs now holds,
    // and they are copied so that it never reads m_prefs itself.
    const bool enhanced = m_prefs.EnhancedSearch;
    const int providers = m_prefs.DataProviders;
    // The session's preferences live on the worker; the next search reads them there.
    m_worker.post(QString(), [enhanced, providers](Core& core) {
        core.session.prefs().EnhancedSearch = enhanced;
        core.session.prefs().setDataProviders(providers);
    });
    // The click has changed the tick in one menu only. Writing all ticks from m_prefs brings the
    // other menu in line.
    refreshSearchOptions();
}

void MainWindow::loadHistoryAndLanguages()
{
    using Lists = std::pair<QList<db::HistoryEntry>, QList<providers::Language>>;
    // Both lists are read in one visit to the worker, as the database is used there, and the menus
    // are filled when the result comes back.
    m_worker.post<Lists>(
        QString(),
        [](Core& core) {
            Lists lists;
            if (!db::loadHistory(core.session.database(), lists.first))
                lists.first.clear(); // an unreadable history shows as an empty one
            if (!providers::loadLanguages(core.session.database(), lists.second))
                lists.second.clear(); // English stays the only choice
            return lists;
        },
        [this](Lists lists) {
            showHistory(lists.first);
            showLanguages(lists.second);
        });
}

void MainWindow::reloadHistory()
{
    // Only the history is read again. The languages stay as they are, so the chosen one keeps its
    // tick.
    m_worker.post<QList<db::HistoryEntry>>(
        QString(),
        [](Core& core) {
            QList<db::HistoryEntry> entries;
            if (!db::loadHistory(core.session.database(), entries))
                entries.clear(); // the menus then show an empty history
            return entries;
        },
        [this](QList<db::HistoryEntry> entries) { showHistory(entries); });
}

void MainWindow::showHistory(const QList<db::HistoryEntry>& entries)
{
    auto* popup = findChild<QMenu*>(u"menuHistoryList"_s);
    auto* main = findChild<QMenu*>(u"CommonMenu_History"_s);
    // actions() returns a copy of the list, so deleting an action, which also removes it from its
    // menu, does not disturb the loop. Only entries with the tmpHistory_ mark go; the search
    // options and separators remain.
    for (QMenu* menu : {popup, main})
        for (QAction* a : menu->actions())
            if (a->objectName().contains(u"tmpHistory_"_s))
                delete a;
    refreshSearchOptions();
    if (entries.isEmpty()) {
        // The notice goes into the pop-up only, and carries the mark so that the next call removes
        // it.
        QAction* empty = label(popup, u"No TV Shows in History yet"_s);
        empty->setObjectName(u"tmpHistory_popup_empty"_s);
        return;
    }
    for (const db::HistoryEntry& entry : entries) {
        const providers::LongShowId id =
            providers::makeLongShowId(entry.providerId, providers::providerFromString(entry.provider));
        // An entry that gives no usable id could not be opened again, so it gets no menu item.
        if (id.value < 0)
            continue;
        const QString caption = historyMenuCaption(entry.nameyear);
        for (auto [menu, prefix] :
             {std::pair{popup, u"tmpHistory_popup"_s}, std::pair{main, u"tmpHistory_main"_s}}) {
            // Id 42 becomes tmpHistory_popup42 in one menu and tmpHistory_main42 in the other.
            QAction* a = namedAction(menu, prefix + QString::number(id.value), caption);
            // The id and the name are copied into the lambda, since the entries are gone when the
            // user picks one.
            connect(a, &QAction::triggered, this,
                    [this, id, nameyear = entry.nameyear] { pickHistory(id.value, nameyear); });
        }
    }
}

void MainWindow::pickHistory(qint64 longId, const QString& nameyear)
{
    // Picking a show replaces the search results and fetches episodes, so it is ignored while a
    // job runs.
    if (isBusy())
        return;
    clearDetails();
    m_search->setText(historySearchText(nameyear));
    // The show becomes the only row and then the current one, as if it had been searched for and
    // chosen. Both steps have to come before getEpisodes.
    m_seriesModel->setRows({ListRow{nameyear, longId, {}}});
    m_seriesFound->setCurrentIndex(m_seriesModel->index(0));
    // Get Episodes makes the show current first, then lists and records its episodes.
    getEpisodes();
}

void MainWindow::showLanguages(const QList<providers::Language>& languages)
{
    // The menu actions carry only an index, so the list they were built from is kept for
    // chooseLanguage.
    m_languages = languages;
    auto* popup = findChild<QMenu*>(u"menuLanguages"_s);
    auto* main = findChild<QMenu*>(u"CommonMenu_SearchLanguage"_s);
    for (QMenu* menu : {popup, main}) {
        menu->clear();
        auto* group = new QActionGroup(menu);
        // In an exclusive group, ticking one language unticks the one before. Each menu has its
        // own group.
        group->setExclusive(true);
        for (int i = 0; i < int(languages.size()); ++i) {
            // The menu was cleared and gets one action per language, so the action at position i
            // belongs to language i. The lookups with at(index) depend on this, so a separator or
            // heading must not be added in front.
            QAction* a = menu->addAction(languages[i].english);
            a->setObjectName(u"menuLanguage_"_s + languages[i].abbreviation);
            a->setCheckable(true);
            a->setData(i);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, i] { chooseLanguage(i); });
        }
    }
    const int index = providers::findLanguageIndex(languages, m_prefs.DefaultLanguage);
    m_languageIndex = index;
    // If the preferred language is not in the list, the index is negative, the button keeps its
    // caption and nothing is ticked.
    if (index >= 0) {
        findChild<QToolButton*>(u"btnChangeLanguage"_s)->setText(languages[index].english);
        for (QMenu* menu : {popup, main})
            menu->actions().at(index)->setChecked(true);
    }
}

void MainWindow::chooseLanguage(int index)
{
    if (index < 0 || index >= int(m_languages.size()))
        return;
    // The old index is kept so that choosing the same language again can be told from a change.
    const int previous = m_languageIndex;
    m_languageIndex = index;
    const providers::Language& language = m_languages[index];
    findChild<QToolButton*>(u"btnChangeLanguage"_s)->setText(language.english);
    // Both menus are ticked, because the click reached only one of them. This also happens when
    // the language stays the same.
    for (const QString& name : {u"menuLanguages"_s, u"CommonMenu_SearchLanguage"_s})
        findChild<QMenu*>(name)->actions().at(index)->setChecked(true);
    if (index == previous)
        return;
    m_language = language.abbreviation;
    // The episodes found so far are in the old language, so they are removed and the selection
    // counters updated.
    m_episodesModel->setRows({});
    updateEpisodeSelection();
    // The job gets its own copies, as it must not read m_languages or m_prefs from the worker.
    const QString code = language.abbreviation;
    const bool clearLists = m_prefs.ClearListsOnNewShow;
    listJob(QString(), [code, clearLists](Core& core) {
        core.list.context().language = code;
        if (clearLists)
            (void)core.list.clear(true, true); // its failure was reported by the list itself
    });
    // A current show is listed again, fetched in the new language when the cache lacks it.
    if (m_currentShow.value >= 0)
        search();
}

// --- Toggles and find counts --------------------------------------------------------------

void MainWindow::toggleFeature(const QString& name)
{
    // A job reads these settings as it goes; they change only between jobs.
    if (isBusy())
        return;
    // AutoDetect and AutoSort exclude each other: switching one on switches the other off, while
    // switching one off leaves the other alone. With AutoSort on, a click on AutoDetect gives
    // AutoDetect on and AutoSort off. Both may be off together.
    if (name == u"lblAutoDetectEnabled"_s) {
        m_prefs.AutoDetectShow = !m_prefs.AutoDetectShow;
        if (m_prefs.AutoDetectShow)
            m_prefs.AutoSortAddedFiles = false;
    } else if (name == u"lblAutoSortEnabled"_s) {
        m_prefs.AutoSortAddedFiles = !m_prefs.AutoSortAddedFiles;
        if (m_prefs.AutoSortAddedFiles)
            m_prefs.AutoDetectShow = false;
    } else if (name == u"lblCodecDetect"_s) {
        m_prefs.EnableFFprobe = !m_prefs.EnableFFprobe;
    }
    // All three settings are sent whichever was clicked, because a click can change two of them.
    const bool detect = m_prefs.AutoDetectShow;
    const bool sort = m_prefs.AutoSortAddedFiles;
    const bool probe = m_prefs.EnableFFprobe;
    m_worker.post(QString(), [detect, sort, probe](Core& core) {
        core.session.prefs().AutoDetectShow = detect;
        core.session.prefs().AutoSortAddedFiles = sort;
        core.session.prefs().EnableFFprobe = probe;
    });
    // The settings are posted before this job, and only the codec toggle needs one, as the other
    // two do not touch names already in the list.
    if (name == u"lblCodecDetect"_s) {
        // Switched on, the files without codec information are probed; either way the new
        // names are built again, as they may use the codec tokens.
        listJob(QString(), [probe](Core& core) {
            if (probe)
                media::scanAllFiles(core.session.database(), core.ffprobe, core.feedback);
            (void)core.list.regenerateEpisodeNames(); // a failure was reported to the user
        });
    }
    refreshToggles();
}

void MainWindow::refreshToggles()
{
    const QColor off(Qt::gray);
    for (auto [name, on] : {std::pair{u"lblAutoDetectEnabled"_s, m_prefs.AutoDetectShow},
                            std::pair{u"lblAutoSortEnabled"_s, m_prefs.AutoSortAddedFiles},
                            std::pair{u"lblCodecDetect"_s, m_prefs.EnableFFprobe}}) {
        auto* toggle = findChild<QLabel*>(name);
        // A setting that is on takes the scheme's selection colour, and one that is off is grey.
        toggle->setStyleSheet(u"color: "_s + (on ? m_scheme.selection : off).name() + u';');
        // The state is otherwise visible only as a colour, so it is also given in words for
        // assistive technology.
        toggle->setAccessibleDescription(on ? u"on"_s : u"off"_s);
    }
    // This caption depends on a second preference, whether detection is limited to the current
    // show, and is written on each refresh.
    findChild<QLabel*>(u"lblAutoDetectEnabled"_s)
        ->setText(autoDetectCaption(m_prefs.AutoDetectCurrentShowOnly));
}

void MainWindow::updateFoundMatches()
{
    // The find texts come from the delegates, so the count uses the same text as the painting.
    const QString episodesFind = m_episodesGridDelegate->findText();
    const QString filesFind = m_filesGridDelegate->findText();
    int episodes = 0;
    int files = 0;
    // An empty find text counts nothing, and the flag passed below tells "no search" from "no
    // match". If three episodes match and the file field is empty, foundMatchesText receives true,
    // 3, false, 0.
    if (!episodesFind.isEmpty())
        for (const renamelist::EpisodeEntry& entry : std::as_const(m_list.episodes))
            episodes += likeContains(entry.gridText, episodesFind) ? 1 : 0;
    // Counting goes over the entries of m_list and not over the grid's rows, so padding rows do
    // not take part.
    if (!filesFind.isEmpty())
        for (const renamelist::FileEntry& entry : std::as_const(m_list.files))
            files += likeContains(entry.cleanFileName, filesFind) ? 1 : 0;
    findChild<QLabel*>(u"lblFoundMatches"_s)
        ->setText(foundMatchesText(!episodesFind.isEmpty(), episodes, !filesFind.isEmpty(), files));
}

} // namespace kelvo::ui

/*
 * Builds a panel with two grids side by side, selected episodes on the left and selected files on
 * the right, where entries on the same row belong together. List data comes in whole through
 * showList or as a block of replaced rows through patchList; the panel keeps it in m_list and
 * passes it to the two column models. Buttons are bound to shared actions, while drags, menu
 * items, inline edits and toggle clicks leave as signals, so the rows change only when new data is
 * handed in. Selections are carried across each update by entry id, not by row number. The stored
 * preferences and colour scheme feed the toggle labels, which are repainted whenever either is
 * set.
 */
#include "RenameListPanel.h"

#include "Actions.h"
#include "models/ListColumnModel.h"
#include "models/StatusTexts.h"
#include "theme/Contrast.h"
#include "widgets/Building.h"
#include "widgets/EventHook.h"
#include "widgets/GridDelegate.h"
#include "widgets/GridSelection.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

using renamelist::Side;

// The index shared by m_models, m_headers, m_grids and m_delegates: 0 for episodes, 1 for files.
// Code that writes [0] or [1] directly relies on the same order.
int at(Side side)
{
    return side == Side::Episodes ? 0 : 1;
}

// The two sizes need not add up to the exact width: QSplitter scales what it is given to the room
// it has, so equal numbers give equal panes.
void halves(QSplitter* splitter)
{
    const int half = (splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height()) / 2;
    splitter->setSizes({half, half});
}

// The order must match the captions in buildStatus and the on[] array in refreshToggles. Each name
// is the label's object name, the key that toggle() looks up and the argument of toggleRequested.
const QString toggleNames[3] = {u"lblAutoDetectEnabled"_s, u"lblAutoSortEnabled"_s, u"lblCodecDetect"_s};

} // namespace

RenameListPanel::RenameListPanel(ActionCollection& actions, QWidget* parent) : QWidget(parent)
{
    // The build order matters. buildColumn hands these models to the grids, and both buildMenus
    // and the scroll bar connections below need the grids to exist.
    m_models[0] = new ListColumnModel(Side::Episodes, this);
    m_models[1] = new ListColumnModel(Side::Files, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_columns = named(new QSplitter(Qt::Horizontal, this), u"SplitterSelectedLists"_s);
    m_columns->addWidget(buildColumn(actions, Side::Episodes));
    m_columns->addWidget(buildColumn(actions, Side::Files));
    // Dragging the handle can narrow a column but not hide it altogether.
    m_columns->setChildrenCollapsible(false);
    layout->addWidget(m_columns, 1);
    layout->addLayout(buildCommands(actions));
    layout->addLayout(buildStatus());
    buildMenus();

    // Both grids show the same rows side by side: scrolling one scrolls the other.
    QScrollBar* episodesBar = m_grids[0]->verticalScrollBar();
    QScrollBar* filesBar = m_grids[1]->verticalScrollBar();
    // The pair of connections does not loop, because a scroll bar emits valueChanged only when its
    // value really changes. If episodes goes to 120, files is set to 120 and sends 120 back, which
    // episodes already holds. Equal row counts in both models keep the two positions meaning the
    // same row.
    connect(episodesBar, &QScrollBar::valueChanged, filesBar, &QScrollBar::setValue);
    connect(filesBar, &QScrollBar::valueChanged, episodesBar, &QScrollBar::setValue);
    // Only the episodes model is relayed, as it is the only one applyPreferences can make
    // editable.
    connect(m_models[0], &ListColumnModel::edited, this, &RenameListPanel::editRequested);
    // A resize of the window shares the room equally between the two grids again.
    new EventHook(m_columns, QEvent::Resize, [this] { halves(m_columns); });
}

// Builds one column and fills the header, grid and delegate slots for its side. m_models must
// already hold that side's model. The find field, buttons and names differ by side, the layout
// does not.
QWidget* RenameListPanel::buildColumn(ActionCollection& actions, Side side)
{
    const bool episodes = side == Side::Episodes;
    const int i = at(side);
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    m_headers[i] = episodes ? sectionHeader(u"HeaderSelectedEpisodes"_s, u"Selected Episodes"_s, pane)
                            : sectionHeader(u"HeaderSelectedFiles"_s, u"Selected Files"_s, pane);
    layout->addWidget(m_headers[i]);
    m_grids[i] = episodes ? listGrid(u"sgSelectedEpisodes"_s, u"Selected episodes"_s, m_models[i], pane)
                          : listGrid(u"sgSelectedFiles"_s, u"Selected files"_s, m_models[i], pane);
    m_delegates[i] = new GridDelegate(m_grids[i]);
    m_grids[i]->setItemDelegate(m_delegates[i]);
    layout->addWidget(m_grids[i], 1);
    // Clicks select as the grid rules say; a drag moves the selected rows as one block.
    new GridMouse(m_grids[i], [this, side](int target) { moveSelectedTo(side, target); });

    auto* findRow = new QHBoxLayout;
    auto* find = episodes ? named(new QLineEdit(pane), u"edFindEpisode"_s, u"Find in selected episodes"_s)
                          : named(new QLineEdit(pane), u"edFindFile"_s, u"Find in selected files"_s);
    find->setPlaceholderText(find->accessibleName());
    auto* clear = pushButton(episodes ? u"btnClearFindEpisode"_s : u"btnClearFindFile"_s, u"X"_s, pane);
    clear->setAccessibleName(episodes ? u"Clear find in selected episodes"_s
                                      : u"Clear find in selected files"_s);
    clear->setFixedWidth(32);
    connect(clear, &QPushButton::clicked, find, &QLineEdit::clear);
    // The find text is kept in the delegate, and updateFoundMatches reads it back from there, so
    // it has to be set before the count. Rows are not filtered, only repainted and counted. The X
    // button empties the field and so comes through here too, which resets the count.
    connect(find, &QLineEdit::textChanged, this, [this, i](const QString& text) {
        m_delegates[i]->setFindText(text);
        m_grids[i]->viewport()->update();
        updateFoundMatches();
    });
    findRow->addWidget(find, 1);
    findRow->addWidget(clear);
    layout->addLayout(findRow);

    auto* rowButtons = new QHBoxLayout;
    // Used to assemble both names: "btnMoveSel" + "Episodes" + "UP" gives btnMoveSelEpisodesUP,
    // and the lower-case form gives "Move selected episodes up".
    const QString which = episodes ? u"Episodes"_s : u"Files"_s;
    auto* up = pushButton(u"btnMoveSel"_s + which + u"UP"_s, QString(QChar(0x25B2)), pane);
    up->setAccessibleName(u"Move selected "_s + which.toLower() + u" up"_s);
    bindButton(up, actions[episodes ? Command::MoveEpisodesUp : Command::MoveFilesUp]);
    auto* down = pushButton(u"btnMoveSel"_s + which + u"DOWN"_s, QString(QChar(0x25BC)), pane);
    down->setAccessibleName(u"Move selected "_s + which.toLower() + u" down"_s);
    bindButton(down, actions[episodes ? Command::MoveEpisodesDown : Command::MoveFilesDown]);
    auto* remove = pushButton(episodes ? u"btnRemoveEpisodes"_s : u"btnRemoveFile"_s, u"Remove"_s, pane);
    bindButton(remove, actions[episodes ? Command::RemoveSelectedEpisodes : Command::RemoveSelectedFiles]);
    auto* clearList = pushButton(episodes ? u"btnClearEpisodes"_s : u"btnClearFiles"_s, u"Clear"_s, pane);
    bindButton(clearList, actions[episodes ? Command::ClearEpisodes : Command::ClearFiles]);
    for (QPushButton* b : {up, down})
        b->setFixedWidth(32);
    rowButtons->addWidget(up);
    rowButtons->addWidget(down);
    rowButtons->addStretch(1);
    rowButtons->addWidget(remove);
    rowButtons->addWidget(clearList);
    layout->addLayout(rowButtons);
    return pane;
}

QLayout* RenameListPanel::buildCommands(ActionCollection& actions)
{
    auto* layout = new QVBoxLayout;
    auto* commands = new QHBoxLayout;
    // The order here is the order of the buttons from left to right. Captions come from the
    // actions, so a new entry needs only an object name and a command.
    const std::pair<QString, Command> fill[] = {{u"btnAddEpisodes"_s, Command::AddEpisodes},
                                                {u"btnAddDir"_s, Command::AddDir},
                                                {u"btnAddFile"_s, Command::AddFiles},
                                                {u"btnSortFiles"_s, Command::SortFiles},
                                                {u"btnSortEpisodes"_s, Command::SortEpisodes}};
    for (const auto& [name, command] : fill) {
        auto* b = pushButton(name, actions[command]->iconText(), this);
        bindButton(b, actions[command]);
        commands->addWidget(b);
    }
    commands->addStretch(1);
    layout->addLayout(commands);

    auto* finish = new QHBoxLayout;
    auto* cancel = pushButton(u"btnCancelJob"_s, u"Cancel"_s, this);
    cancel->setToolTip(u"Stop the work under way (Esc)"_s);
    bindButton(cancel, actions[Command::Cancel]);
    auto* resetSize = pushButton(u"btnResetListSize"_s, u"Reset Size"_s, this);
    bindButton(resetSize, actions[Command::ResetListSize]);
    auto* clearAll = pushButton(u"btnClearAllSelectedItems"_s, u"Clear Lists"_s, this);
    bindButton(clearAll, actions[Command::ClearLists]);
    auto* rename = pushButton(u"btnRename"_s, u"Cannot Rename"_s, this);
    rename->setToolTip(u"Rename the files of the list to the names beside them. Shortcut: F9"_s);
    rename->setMinimumWidth(140);
    bindButton(rename, actions[Command::Rename], true);
    finish->addWidget(cancel);
    finish->addStretch(1);
    finish->addWidget(resetSize);
    finish->addWidget(clearAll);
    finish->addWidget(rename);
    layout->addLayout(finish);
    return layout;
}

// Creates the labels that showCounts, updateFoundMatches and refreshToggles write to, so it has to
// run before any list, preference or scheme is set.
QLayout* RenameListPanel::buildStatus()
{
    auto* status = new QHBoxLayout;
    m_warning = named(new QLabel(this), u"LabelSelectedItemsWarning"_s);
    m_items = named(new QLabel(this), u"LabelSelectedItems"_s);
    m_foundMatches = named(new QLabel(this), u"lblFoundMatches"_s);
    status->addWidget(m_warning);
    status->addWidget(m_items);
    status->addWidget(m_foundMatches);
    status->addStretch(1);
    const QString captions[3] = {u"AutoDetect"_s, u"AutoSort"_s, u"CodecDetect"_s};
    for (int i = 0; i < 3; ++i) {
        m_toggles[i] = named(new QLabel(captions[i], this), toggleNames[i], captions[i]);
        m_toggles[i]->setCursor(Qt::PointingHandCursor);
        m_toggles[i]->setToolTip(u"Click to switch on or off"_s);
        // A QLabel has no clicked signal, hence the event hook. The click only reports the name;
        // the label changes its look when new preferences arrive through applyPreferences.
        new EventHook(m_toggles[i], QEvent::MouseButtonRelease,
                      [this, name = toggleNames[i]] { emit toggleRequested(name); });
        status->addWidget(m_toggles[i]);
    }
    return status;
}

// Both menus are built once and kept; filesMenu and mergeMenu adjust their items each time they
// open. The object names given here decide which rule filesMenu applies to an item.
void RenameListPanel::buildMenus()
{
    // Selected Files: AutoDetect's hard links and log, and the history.
    m_filesMenu = named(new QMenu(this), u"menuSelectedFiles"_s);
    const auto item = [this](const QString& name, const QString& caption, auto handler) {
        QAction* a = m_filesMenu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
    };
    // A caption inside the menu: a disabled action without an object name. filesMenu skips unnamed
    // actions, so captions stay disabled.
    const auto label = [this](const QString& caption) { m_filesMenu->addAction(caption)->setEnabled(false); };
    // The handlers look up the file when the item is triggered and do nothing if there is none,
    // for example when the one selected row is padding.
    item(u"menuFiles_OpenFile"_s, u"Open File with default Media Player"_s, [this] {
        if (const renamelist::FileEntry* file = firstSelectedFile(false))
            emit openFileRequested(file->fullFileName);
    });
    m_filesMenu->addSeparator();
    label(u"AutoDetect Hard Links"_s);
    item(u"menuFiles_AddComboToHardlinks"_s, u"    Add Match from selected row (1)"_s, [this] {
        if (const renamelist::FileEntry* file = firstSelectedFile(true))
            emit hardLinksRequested(file->fileId);
    });
    // An empty optional stands for all matched rows, where the item above sends the id of one
    // file. The history items below use the same convention.
    item(u"menuFiles_AddAllCombosToHardlinks"_s, u"    Add All Matched rows"_s,
         [this] { emit hardLinksRequested(std::nullopt); });
    m_filesMenu->addSeparator();
    label(u"AutoDetect Log"_s);
    item(u"menuFiles_CopyDetectedTitle"_s, u"    Copy Detected Show Title of selected row (1)"_s, [this] {
        if (const renamelist::FileEntry* file = firstSelectedFile(false))
            QGuiApplication::clipboard()->setText(file->detectedTitle);
    });
    item(u"menuFiles_CopyLog"_s, u"    Copy Detection Log of selected row (1)"_s, [this] {
        if (const renamelist::FileEntry* file = firstSelectedFile(false))
            QGuiApplication::clipboard()->setText(file->hint().trimmed());
    });
    m_filesMenu->addSeparator();
    label(u"History"_s);
    item(u"menuFiles_AddComboToHistory"_s, u"    Add Show of selected row (1)"_s, [this] {
        if (const renamelist::FileEntry* file = firstSelectedFile(false))
            emit historyRequested(file->fileId);
    });
    item(u"menuFiles_AddAllCombosToHistory"_s, u"    Add All Shows of Matched rows"_s,
         [this] { emit historyRequested(std::nullopt); });
    m_grids[1]->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grids[1], &QWidget::customContextMenuRequested, this, &RenameListPanel::filesMenu);

    // Selected Episodes: merging.
    m_mergeMenu = named(new QMenu(this), u"menuMergeEpisodes"_s);
    QAction* merge = m_mergeMenu->addAction(u"Merge Episodes"_s);
    merge->setObjectName(u"menuMergeEpisodes_Merge"_s);
    connect(merge, &QAction::triggered, this, [this] {
        if (selectedCount(Side::Episodes) >= 2)
            emit mergeRequested(selectedIds(Side::Episodes));
    });
    m_grids[0]->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grids[0], &QWidget::customContextMenuRequested, this, &RenameListPanel::mergeMenu);
}

QLabel* RenameListPanel::header(Side side) const
{
    return m_headers[at(side)];
}

QTableView* RenameListPanel::grid(Side side) const
{
    return m_grids[at(side)];
}

// Returns null for a name that is not in toggleNames.
QLabel* RenameListPanel::toggle(const QString& name) const
{
    for (int i = 0; i < 3; ++i)
        if (toggleNames[i] == name)
            return m_toggles[i];
    return nullptr;
}

// Of the three toggles only CodecDetect, at index 2, is handed out here.
QList<QWidget*> RenameListPanel::jobControls() const
{
    return {m_toggles[2]};
}

void RenameListPanel::showList(const ListSnapshot& list)
{
    m_list = list;
    // Both models get the row count of the longer side, so the shorter one ends in padding rows.
    // With 5 episodes and 3 files both grids have 5 rows, and file rows 3 and 4 are padding.
    const int rows = int(std::max(list.episodes.size(), list.files.size()));
    // The rows that were selected stay selected, found by their ids (a moved block too).
    const QList<qint64> kept[2] = {selectedIds(Side::Episodes), selectedIds(Side::Files)};
    for (ListColumnModel* model : m_models)
        model->setList(list, rows);
    reselect(kept);
    showCounts();
}

// Replaces a block of rows in place and never makes a side longer or shorter. It returns false,
// with nothing changed, if the patch was made for another version of the list or reaches past the
// end of a side. Each accepted patch moves the version on, so the next one must name that version
// as its base.
bool RenameListPanel::patchList(const ListPatch& patch)
{
    const renamelist::SpanEntries& rows = patch.rows;
    // A side may end above the rows: it has none of them.
    const auto fits = [&rows](qsizetype patched, qsizetype held) {
        return patched == 0 || (rows.first >= 0 && rows.first + patched <= held);
    };
    if (patch.base != m_list.version || !fits(rows.episodes.size(), m_list.episodes.size()) ||
        !fits(rows.files.size(), m_list.files.size()))
        return false;
    const QList<qint64> kept[2] = {selectedIds(Side::Episodes), selectedIds(Side::Files)};
    std::copy(rows.episodes.cbegin(), rows.episodes.cend(), m_list.episodes.begin() + rows.first);
    std::copy(rows.files.cbegin(), rows.files.cend(), m_list.files.begin() + rows.first);
    m_list.version = patch.version;
    // The last row is inclusive and follows the longer side: first 4 with 3 episodes and 2 files
    // gives 4 + 3 - 1 = 6, so both models refresh rows 4 to 6.
    const int last = rows.first + int(std::max(rows.episodes.size(), rows.files.size())) - 1;
    for (ListColumnModel* model : m_models)
        model->setRows(m_list, rows.first, last);
    reselect(kept);
    // New row texts can change how many entries match the find fields, so the counts are worked
    // out again.
    showCounts();
    return true;
}

// Selects the rows that now hold the kept ids, replacing the selection the grid has. Ids no longer
// in the list drop out. Padding rows are not selected again, because selectedIds leaves their id 0
// out of the kept list.
void RenameListPanel::reselect(const QList<qint64> (&kept)[2])
{
    // One count serves both sides, because the models are given the same number of rows.
    const int rows = m_models[0]->rowCount();
    for (int i = 0; i < 2; ++i) {
        QItemSelectionModel* selection = m_grids[i]->selectionModel();
        if (kept[i].isEmpty()) {
            if (selection->hasSelection())
                selection->clearSelection();
            continue;
        }
        // Neighbouring rows go in as one range: a block of thousands is one range, not
        // thousands the selection has to merge.
        const QSet<qint64> ids(kept[i].begin(), kept[i].end());
        QItemSelection rowsToSelect;
        int runStart = -1;
        // The loop runs one step past the last row so that a run reaching the end is closed too.
        // With 5 rows and 1, 2 and 4 wanted, row 3 closes the range 1-2, row 4 opens a new run and
        // step 5 closes it as 4-4. The row < rows test keeps idAt from being asked about that
        // extra step.
        for (int row = 0; row <= rows; ++row) {
            const bool on = row < rows && ids.contains(m_models[i]->idAt(row));
            if (on && runStart < 0)
                runStart = row;
            if (!on && runStart >= 0) {
                rowsToSelect.select(m_models[i]->index(runStart), m_models[i]->index(row - 1));
                runStart = -1;
            }
        }
        selection->select(rowsToSelect, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void RenameListPanel::showCounts()
{
    m_warning->setText(selectedItemsWarning(m_list.counts));
    m_items->setText(selectedItemsText(m_list.counts));
    updateFoundMatches();
}

QList<int> RenameListPanel::selectedRowNumbers(Side side) const
{
    // Read from the selection's ranges: a grid of 50,000 selected rows makes no index per row.
    QList<int> rows;
    for (const QItemSelectionRange& range : m_grids[at(side)]->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    // Ranges come in no promised row order, and one row can lie in several of them. Ranges 7-8 and
    // 2-3 become 2, 3, 7, 8. firstSelectedFile needs this ascending order to find the topmost row,
    // and selectedIds passes it on.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Ids in row order from top to bottom. Id 0 marks a padding row and is left out.
QList<qint64> RenameListPanel::selectedIds(Side side) const
{
    QList<qint64> ids;
    for (const int row : selectedRowNumbers(side))
        if (const qint64 id = m_models[at(side)]->idAt(row); id != 0)
            ids << id;
    return ids;
}

// Counts selected rows, padding rows included, so the number can be larger than the number of ids
// from selectedIds.
int RenameListPanel::selectedCount(Side side) const
{
    return int(selectedRowNumbers(side).size());
}

void RenameListPanel::selectAll(Side side)
{
    m_grids[at(side)]->selectAll();
}

void RenameListPanel::clearSelection(Side side)
{
    m_grids[at(side)]->clearSelection();
}

void RenameListPanel::invertFileSelection()
{
    // Every row toggles, padding rows too.
    ListColumnModel* model = m_models[1];
    const QItemSelection rows(model->index(0), model->index(model->rowCount() - 1));
    // A single Toggle over the full range flips every row in one selection change instead of one
    // per row.
    m_grids[1]->selectionModel()->select(rows, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

// Finds the topmost selected row that holds a file, or returns null if there is none. With
// needsEpisode, rows without an episode beside them are passed over as well. The pointer leads
// into m_list, so use it at once and do not keep it past the next showList or patchList.
const renamelist::FileEntry* RenameListPanel::firstSelectedFile(bool needsEpisode) const
{
    for (const int row : selectedRowNumbers(Side::Files)) {
        const qint64 id = m_models[1]->idAt(row);
        if (id == 0)
            continue; // a padding row
        // A match is a matter of position: the episode belonging to a file is the one on the same
        // row of the other model, and an empty text there means no episode.
        if (needsEpisode && m_models[0]->index(row).data().toString().isEmpty())
            continue;
        for (const renamelist::FileEntry& file : m_list.files)
            if (file.fileId == id)
                return &file;
    }
    return nullptr;
}

// Turns a drop at a target row into a request that names the block by ids and the row it should
// stand above. With no entries selected, nothing is sent.
void RenameListPanel::moveSelectedTo(Side side, int target)
{
    QTableView* view = m_grids[at(side)];
    const QList<qint64> ids = selectedIds(side);
    if (ids.isEmpty())
        return;
    QList<bool> selected(view->model()->rowCount(), false);
    for (const int row : selectedRowNumbers(side))
        selected[row] = true;
    // The list puts the block just above the row it is given: the row that follows the block
    // once it has moved, or the end.
    const QList<int> order = GridSelection::movedOrder(selected, target);
    // Steps back from the end of the new order over unselected rows to find what follows the
    // block. With rows 1 and 2 selected and the order 0, 3, 1, 2, 4, end goes from 5 to 4 and
    // order[4], row 4, is sent. With 0, 3, 4, 1, 2 it stays at 5 and the row count is sent,
    // meaning the end. The row sent is numbered as before the move.
    qsizetype end = order.size();
    while (end > 0 && !selected[order[end - 1]])
        --end;
    emit moveBlockRequested(side, ids, end < order.size() ? order[end] : int(order.size()));
}

void RenameListPanel::applyPreferences(const db::Prefs& prefs)
{
    m_prefs = prefs;
    // Inline editing needs both the preference and display mode 0; in other modes the episode
    // cells are read-only.
    m_models[0]->setEditable(prefs.DisplayEpisodeInListAs == 0 && prefs.EnableInlineFilenameEditing);
    for (ListColumnModel* model : m_models)
        model->setPrefs(prefs);
    refreshToggles();
}

// The scheme is kept as a pointer and read again by later refreshToggles calls, so it must outlive
// its use here. It must not be null, as it is read straight away.
void RenameListPanel::setScheme(const theme::ColourScheme* scheme)
{
    m_scheme = scheme;
    m_warning->setStyleSheet(u"color: "_s + scheme->selectionOnWindow.name() + u';');
    for (int i = 0; i < 2; ++i) {
        m_delegates[i]->setScheme(scheme);
        m_grids[i]->viewport()->update();
    }
    refreshToggles();
}

void RenameListPanel::halveLists()
{
    halves(m_columns);
}

void RenameListPanel::filesMenu(const QPoint& pos)
{
    // The menu belongs to AutoDetect and is offered only while it is on.
    if (!m_prefs.AutoDetectShow)
        return;
    const bool one = selectedCount(Side::Files) == 1;
    const bool bothHaveRows = m_models[0]->rowCount() > 0 && m_models[1]->rowCount() > 0;
    // The hard link item needs one selected row with an episode beside it, the "AddAll" items need
    // only rows in both grids, and every other named item needs exactly one selected row. A new
    // item's object name therefore decides when it is enabled; captions and separators have none
    // and are left alone.
    for (QAction* a : m_filesMenu->actions()) {
        const QString name = a->objectName();
        if (name == u"menuFiles_AddComboToHardlinks"_s)
            a->setEnabled(one && firstSelectedFile(true));
        else if (name.startsWith(u"menuFiles_AddAll"_s))
            a->setEnabled(bothHaveRows);
        else if (!name.isEmpty())
            a->setEnabled(one);
    }
    // For a scrolling view the requested position is in viewport coordinates, so it is mapped from
    // the viewport; mapping from the grid would shift the menu by the size of its headers.
    m_filesMenu->popup(m_grids[1]->viewport()->mapToGlobal(pos));
}

void RenameListPanel::mergeMenu(const QPoint& pos)
{
    const int selected = selectedCount(Side::Episodes);
    // Merge is the only action in this menu, so first() finds it. An action added ahead of it
    // would break this.
    QAction* merge = m_mergeMenu->actions().first();
    merge->setEnabled(selected >= 2 && !m_busy);
    merge->setText(selected < 2 ? u"Merge Episodes - You need to select at least 2 episodes"_s
                                : u"Merge "_s + QString::number(selected) + u" Episodes"_s);
    m_mergeMenu->popup(m_grids[0]->viewport()->mapToGlobal(pos));
}

// Counts over the whole list, not just the rows in view. Episodes are compared by their grid text,
// files by their clean file name. An empty find text skips its side, and the flags passed on let
// the text tell "not searching" from "nothing found".
void RenameListPanel::updateFoundMatches()
{
    const QString episodesFind = m_delegates[0]->findText();
    const QString filesFind = m_delegates[1]->findText();
    int episodes = 0;
    int files = 0;
    if (!episodesFind.isEmpty())
        for (const renamelist::EpisodeEntry& entry : std::as_const(m_list.episodes))
            episodes += likeContains(entry.gridText, episodesFind) ? 1 : 0;
    if (!filesFind.isEmpty())
        for (const renamelist::FileEntry& entry : std::as_const(m_list.files))
            files += likeContains(entry.cleanFileName, filesFind) ? 1 : 0;
    m_foundMatches->setText(foundMatchesText(!episodesFind.isEmpty(), episodes, !filesFind.isEmpty(), files));
}

void RenameListPanel::refreshToggles()
{
    // Same order as toggleNames: AutoDetect, AutoSort, CodecDetect.
    const bool on[3] = {m_prefs.AutoDetectShow, m_prefs.AutoSortAddedFiles, m_prefs.EnableFFprobe};
    // Grey and the selection colour as the scheme made them readable on the window.
    const QColor window = palette().color(QPalette::Window);
    const QColor off = theme::readableOn(QColor(Qt::gray), window);
    // Until setScheme has been called there is no scheme, so the palette's highlight colour is
    // made readable on the window instead.
    const QColor lit = m_scheme ? m_scheme->selectionOnWindow
                                : theme::readableOn(palette().color(QPalette::Highlight), window);
    for (int i = 0; i < 3; ++i) {
        m_toggles[i]->setStyleSheet(u"color: "_s + (on[i] ? lit : off).name() + u';');
        // On and off otherwise differ only in colour, which a screen reader cannot convey.
        m_toggles[i]->setAccessibleDescription(on[i] ? u"on"_s : u"off"_s);
    }
    // Only the first label's caption depends on a preference; the other two keep the text from
    // buildStatus.
    m_toggles[0]->setText(autoDetectCaption(m_prefs.AutoDetectCurrentShowOnly));
}

} // namespace kelvo::ui

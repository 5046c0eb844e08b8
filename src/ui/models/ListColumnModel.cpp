/*
 * Serves one side of a list snapshot to a grid, working out texts, ids and tooltips from m_list
 * when the view asks. A new snapshot enters through setList, which resets the model if the row
 * count changed and otherwise hands the full range to setRows. That narrows the range with sameRow
 * before announcing it. Edits travel the other way: setData emits a signal and leaves m_list
 * alone, so a new text appears only with a later snapshot.
 */
#include "ListColumnModel.h"

#include "RowsModel.h"
#include "StatusTexts.h"

namespace kelvo::ui {

ListColumnModel::ListColumnModel(renamelist::Side side, QObject* parent)
    : QAbstractListModel(parent), m_side(side)
{
}

qsizetype ListColumnModel::entries(const ListSnapshot& list) const
{
    return m_side == renamelist::Side::Episodes ? list.episodes.size() : list.files.size();
}

// Compares what is drawn, so a field that starts to affect the drawing must be added here or its
// changes would not be repainted. A row that is an entry in one list and padding in the other
// counts as different: with 5 and 8 entries, row 6 differs while row 9 is padding in both.
bool ListColumnModel::sameRow(const ListSnapshot& a, const ListSnapshot& b, int row) const
{
    const bool inA = row < entries(a);
    if (inA != (row < entries(b)))
        return false;
    if (!inA)
        return true; // padding in both
    if (m_side == renamelist::Side::Episodes) {
        const renamelist::EpisodeEntry& x = a.episodes[row];
        const renamelist::EpisodeEntry& y = b.episodes[row];
        return x.episodeId == y.episodeId && x.linkedCount == y.linkedCount && x.gridText == y.gridText;
    }
    // What the grid draws; the hint is read when it is shown, from the list of the moment.
    const renamelist::FileEntry& x = a.files[row];
    const renamelist::FileEntry& y = b.files[row];
    return x.fileId == y.fileId && x.cleanFileName == y.cleanFileName;
}

void ListColumnModel::setList(const ListSnapshot& list, int rows)
{
    if (rows != m_rows) {
        // Rows came or went (an import, a removal): the grid starts over, and still reads
        // only the rows it shows.
        beginResetModel();
        m_list = list;
        m_rows = rows;
        endResetModel();
        return;
    }
    // With no rows the range is 0 to -1: the snapshot is still stored and no signal is sent.
    setRows(list, 0, rows - 1);
}

// Rows outside the given range are not compared, so the caller must name every row that changed.
void ListColumnModel::setRows(const ListSnapshot& list, int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, m_rows - 1);
    // Trims equal rows from both ends. If only rows 3 and 5 of 2 to 6 differ, 3 to 5 is announced,
    // row 4 included. The second loop may stop at `first`, which is already known to differ.
    while (first <= last && sameRow(m_list, list, first))
        ++first;
    while (last > first && sameRow(m_list, list, last))
        --last;
    // Stored after the comparison, which needs the old list, and before the signal, because a view
    // may read the new data as soon as it hears of it.
    m_list = list;
    if (first <= last)
        emit dataChanged(index(first), index(last));
}

qint64 ListColumnModel::idAt(int row) const
{
    if (row < 0 || row >= entries(m_list))
        return 0;
    return m_side == renamelist::Side::Episodes ? m_list.episodes[row].episodeId : m_list.files[row].fileId;
}

// Checks the upper bound alone, so callers must pass a row that is not negative; data() and
// flags() test the index first.
QString ListColumnModel::text(int row) const
{
    if (row >= entries(m_list))
        return {};
    return m_side == renamelist::Side::Episodes ? m_list.episodes[row].text()
                                                : m_list.files[row].cleanFileName;
}

int ListColumnModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QString ListColumnModel::tooltip(int row) const
{
    // Names are cut to fit the grid: either side of a pair names both wholly. Made when it is
    // shown, so the partner is looked for then.
    if (row >= entries(m_list))
        return {};
    if (m_side == renamelist::Side::Files) {
        const renamelist::FileEntry& file = m_list.files[row];
        const auto episode =
            std::find_if(m_list.episodes.cbegin(), m_list.episodes.cend(),
                         [&](const renamelist::EpisodeEntry& e) { return e.fileId == file.fileId; });
        return pairTooltip(&file, episode == m_list.episodes.cend() ? nullptr : &*episode, m_prefs);
    }
    const renamelist::EpisodeEntry& episode = m_list.episodes[row];
    const auto file =
        std::find_if(m_list.files.cbegin(), m_list.files.cend(),
                     [&](const renamelist::FileEntry& f) { return f.fileId == episode.fileId; });
    // An episode with file id 0 counts as unpaired, whatever the search found.
    return pairTooltip(file == m_list.files.cend() || episode.fileId == 0 ? nullptr : &*file, &episode,
                       m_prefs);
}

QVariant ListColumnModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() != 0)
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return text(row);
    case Qt::ToolTipRole:
        return tooltip(row);
    case RowsModel::IdRole:
        return idAt(row);
    case RowsModel::HeaderRole:
        // Judged by the text in either column; a padding row has empty text and so is no header.
        return RowsModel::isHeader(text(row));
    default:
        return {};
    }
}

Qt::ItemFlags ListColumnModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() != 0)
        return Qt::NoItemFlags;
    // Headers can be neither selected nor edited, even when editing is on.
    if (RowsModel::isHeader(text(index.row())))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Padding rows have id 0 and stay uneditable, since an edit could not be tied to an entry.
    if (m_editable && idAt(index.row()) != 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ListColumnModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // True means that the edit was passed on, not that the row has changed; no dataChanged follows
    // from here.
    emit edited(idAt(index.row()), value.toString());
    return true;
}

} // namespace kelvo::ui

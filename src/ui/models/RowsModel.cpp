/*
 * Serves a flat snapshot of rows to Qt's item views. The whole list is swapped under a model
 * reset, and an edit goes out as a signal while the stored text stays as it was until a new
 * snapshot arrives. What a row may do is decided in flags(), which setData() asks again before it
 * reports an edit.
 */
#include "RowsModel.h"

using namespace Qt::StringLiterals;

namespace kelvo::ui {

RowsModel::RowsModel(QObject* parent) : QAbstractListModel(parent) {}

bool RowsModel::isHeader(const QString& text)
{
    return text.startsWith(u"__"_s);
}

void RowsModel::setRows(QList<ListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int RowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() != 0)
        return {};
    const ListRow& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return row.text;
    case Qt::ToolTipRole:
        return row.hint.isEmpty() ? QVariant() : QVariant(row.hint);
    case IdRole:
        return row.id;
    case HeaderRole:
        return isHeader(row.text);
    default:
        return {};
    }
}

Qt::ItemFlags RowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() != 0)
        return Qt::NoItemFlags;
    const ListRow& row = m_rows[index.row()];
    if (isHeader(row.text))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A row with id 0 has no id to report with an edit, so it can be selected but not edited.
    if (m_editable && row.id != 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool RowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags() returns none for an invalid or out-of-range index, so this test also guards the
    // m_rows access below.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    emit edited(m_rows[index.row()].id, value.toString());
    return true;
}

} // namespace kelvo::ui

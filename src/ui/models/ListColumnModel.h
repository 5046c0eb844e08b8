#pragma once

#include "db/Prefs.h"
#include "jobs/Core.h"

#include <QAbstractListModel>

namespace kelvo::ui {

// One column of the rename list (its episodes or its files) over the list as the last job
// returned it. The grid asks only for the rows it shows, so the texts and hints of the others
// are never made; a new list of as many rows tells the grid only the rows between the first
// and the last that differ. The shorter column is padded with empty rows (id 0) so that both
// grids have as many rows and scroll together.
class ListColumnModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ListColumnModel(renamelist::Side side, QObject* parent = nullptr);

    // The new list, padded to `rows` rows.
    void setList(const ListSnapshot& list, int rows);
    // The list after a command that changed rows `first`…`last` alone (rows as many as before):
    // only those among them that show anew are told about.
    void setRows(const ListSnapshot& list, int first, int last);
    // The core's id behind a row; 0 for a padding row.
    qint64 idAt(int row) const;
    // Whether rows may be edited in place; an edit is only reported, the core decides.
    void setEditable(bool editable) { m_editable = editable; }
    // What the tooltips name: the new file name follows these settings.
    void setPrefs(const db::Prefs& prefs) { m_prefs = prefs; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void edited(qint64 id, const QString& text);

private:
    qsizetype entries(const ListSnapshot& list) const;
    // Whether row `row` shows the same in both lists.
    bool sameRow(const ListSnapshot& a, const ListSnapshot& b, int row) const;
    QString text(int row) const;
    QString tooltip(int row) const;

    renamelist::Side m_side;
    ListSnapshot m_list;
    int m_rows = 0;
    bool m_editable = false;
    db::Prefs m_prefs;
};

} // namespace kelvo::ui

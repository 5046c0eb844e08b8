#pragma once

#include <QAbstractListModel>
#include <QList>

namespace kelvo::ui {

// One row of a list the window shows: its text, the core's id behind it and its hint.
struct ListRow
{
    QString text;
    qint64 id = 0;
    QString hint;
    friend bool operator==(const ListRow&, const ListRow&) = default;
};

// A list model over a snapshot of rows (found shows, found episodes with their season
// headers). Rows are replaced as a whole: each job returns a complete new snapshot.
class RowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        HeaderRole,
    };

    explicit RowsModel(QObject* parent = nullptr);

    void setRows(QList<ListRow> rows);
    const QList<ListRow>& rows() const { return m_rows; }
    // Whether rows may be edited in place; an edit is only reported, the core decides.
    void setEditable(bool editable) { m_editable = editable; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // A season header row: its text begins with "__".
    static bool isHeader(const QString& text);

signals:
    void edited(qint64 id, const QString& text);

private:
    QList<ListRow> m_rows;
    bool m_editable = false;
};

} // namespace kelvo::ui

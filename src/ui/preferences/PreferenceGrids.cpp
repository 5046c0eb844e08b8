/*
 * Implements two editable preference tables, one of character replacements and one linking
 * detected titles to shows. Their delegates translate between what a cell stores, what it shows
 * and what its editor holds. In the links table each item change reaches cellEdited(), which fills
 * the source and id columns from the chosen show and refuses duplicate titles; m_updating keeps
 * the grid's own writes from being handled as edits. The last accepted title lives in a role of
 * its own, which rows() and currentTitle() read instead of the visible text.
 */
#include "PreferenceGrids.h"

#include "theme/Contrast.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTimer>

#include <array>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

const QString spaceToken = u"[SPACE]"_s;
const QString emptyToken = u"[EMPTY]"_s;
constexpr int idRole = Qt::UserRole;       // replacement rows: the `replacechars` id
constexpr int acceptedRole = Qt::UserRole; // link titles: the last accepted title

// Keeps the visible tokens in the model and the real characters in the editor: "[SPACE]" opens as
// one blank, and a typed blank is stored as "[SPACE]" again.
class ReplaceCharsDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        return ReplaceCharsGrid::cellText(value.toString());
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(ReplaceCharsGrid::editorText(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            model->setData(index, ReplaceCharsGrid::cellText(line->text()), Qt::EditRole);
    }
};

// Markers that end the show part of a link's show text, in the order they are tried.
const std::array<std::pair<QString, QString>, 3> providerMarkers{{
    {u" - TMDB:"_s, u"TMDB"_s},
    {u" - TVDB:"_s, u"TVDB"_s},
    {u" - TVMAZE:"_s, u"TVMAZE"_s},
}};

// Shortens the linked show for display only; the model keeps the full text, since its marker and
// id are needed by cellEdited(). That column is edited by picking from a list, the others with the
// standard editor.
class LinksDelegate : public QStyledItemDelegate
{
public:
    LinksDelegate(LinksGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Without choices the rows hold notices, and their empty second cell would otherwise read
        // "No show selected".
        if (index.column() == 1 && m_grid->hasChoices())
            option->text = LinksGrid::shownShowText(index.data().toString());
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        if (index.column() != 1)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setObjectName(u"sgAutoDetectCombobox"_s);
        box->setAccessibleName(u"Linked to Show"_s);
        box->addItems(m_grid->choices());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const int at = box->findText(index.data().toString());
            // findText() gives -1 for a show that is not among the choices, for instance in a new
            // row; the first choice is then preselected.
            box->setCurrentIndex(std::max(at, 0));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // An empty choice is not written, so the cell keeps the show it had.
            if (!box->currentText().isEmpty())
                model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    LinksGrid* m_grid;
};

void styleGrid(QTableWidget* grid)
{
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    // selectedRows() lists a row only when all its columns are selected, which selecting by rows
    // ensures for rowsWithoutSelection().
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setAlternatingRowColors(true);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    QPalette palette = grid->horizontalHeader()->palette();
    // A mid grey darkened as far as the white captions need.
    palette.setColor(QPalette::Button, theme::readableOn(QColor(0x80, 0x80, 0x80), QColor(Qt::white)));
    palette.setColor(QPalette::ButtonText, Qt::white);
    grid->horizontalHeader()->setPalette(palette);
}

} // namespace

ReplaceCharsGrid::ReplaceCharsGrid(QWidget* parent) : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({u"Character"_s, u"Replacement"_s});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    styleGrid(this);
    setItemDelegate(new ReplaceCharsDelegate(this));
}

// Makes texts visible that would look like a blank cell: "" becomes "[EMPTY]" and one space
// "[SPACE]". Two spaces, and the tokens themselves, pass through unchanged, so applying it twice
// gives the same result.
QString ReplaceCharsGrid::cellText(const QString& typed)
{
    if (typed.isEmpty())
        return emptyToken;
    if (typed == u" "_s)
        return spaceToken;
    return typed;
}

// The inverse of cellText() for the two tokens; any other text is edited as it stands.
QString ReplaceCharsGrid::editorText(const QString& cell)
{
    if (cell == emptyToken)
        return {};
    if (cell == spaceToken)
        return u" "_s;
    return cell;
}

void ReplaceCharsGrid::setRows(const QList<db::ReplaceCharRow>& rows)
{
    setRowCount(0);
    setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* original = new QTableWidgetItem(cellText(rows[r].original));
        // The id travels with the first column's item, from which rows() reads it back.
        original->setData(idRole, rows[r].id);
        setItem(r, 0, original);
        setItem(r, 1, new QTableWidgetItem(cellText(rows[r].replacement)));
    }
}

// Returns the texts as the cells hold them, tokens included. A missing item gives an empty text,
// and a missing first item also id 0.
QList<db::ReplaceCharRow> ReplaceCharsGrid::rows() const
{
    QList<db::ReplaceCharRow> result;
    for (int r = 0; r < rowCount(); ++r) {
        const QTableWidgetItem* original = item(r, 0);
        const QTableWidgetItem* replacement = item(r, 1);
        result.append({original ? original->data(idRole).toLongLong() : 0,
                       original ? original->text() : QString(),
                       replacement ? replacement->text() : QString()});
    }
    return result;
}

// Computes the list that would remain; the grid itself is not changed.
QList<db::ReplaceCharRow> ReplaceCharsGrid::rowsWithoutSelection() const
{
    QList<db::ReplaceCharRow> result = rows();
    QList<int> selected;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        selected << index.row();
    // Removing from the highest row down keeps the remaining indexes valid: with rows 1 and 3
    // selected, taking out 1 first would move row 3 to 2.
    std::sort(selected.begin(), selected.end(), std::greater<>());
    for (int r : selected)
        result.removeAt(r);
    return result;
}

void ReplaceCharsGrid::addEmptyRow()
{
    const int r = rowCount();
    insertRow(r);
    auto* original = new QTableWidgetItem(emptyToken);
    // Id 0 marks a row that did not come in through setRows() with an id of its own.
    original->setData(idRole, qint64(0));
    setItem(r, 0, original);
    setItem(r, 1, new QTableWidgetItem(emptyToken));
    setCurrentCell(r, 0);
}

LinksGrid::LinksGrid(QWidget* parent) : QTableWidget(0, 4, parent)
{
    setHorizontalHeaderLabels({u"Show Title"_s, u"Linked to Show"_s, u"Data source"_s, u"Show ID"_s});
    styleGrid(this);
    // Must follow styleGrid(), which sets extended selection.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new LinksDelegate(this));
    connect(this, &QTableWidget::itemChanged, this, &LinksGrid::cellEdited);
}

// Cuts the text at the first marker found in the order of providerMarkers: "Some Show - TVDB:123"
// is shown as "Some Show". An empty text or "0" means that no show is linked, and a text without a
// marker is shown whole.
QString LinksGrid::shownShowText(const QString& showText)
{
    if (showText.isEmpty() || showText == u"0"_s)
        return u"No show selected"_s;
    for (const auto& [marker, provider] : providerMarkers) {
        Q_UNUSED(provider);
        if (const qsizetype at = showText.indexOf(marker); at >= 0)
            return showText.left(at);
    }
    return showText;
}

// Fills all four cells of a row. value() gives an empty text past the end of the list, so callers
// may pass fewer cells or none.
void LinksGrid::setRowCells(int row, const QStringList& cells)
{
    for (int c = 0; c < 4; ++c) {
        auto* cell = new QTableWidgetItem(cells.value(c));
        // Source and id follow from the show chosen in column 1, so they cannot be typed.
        if (c >= 2)
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        if (c == 0)
            cell->setData(acceptedRole, cells.value(0));
        setItem(row, c, cell);
    }
}

void LinksGrid::setContents(const QStringList& choices, const QList<db::AutoDetectLink>& links)
{
    // Filling cells raises itemChanged, which cellEdited() must ignore here. The rollback restores
    // the flag on the early return as well.
    const QScopedValueRollback<bool> updating(m_updating, true);
    m_choices = choices;
    setRowCount(0);
    if (choices.isEmpty()) {
        // These two rows are notices, not links; the hasChoices() test in rows() keeps them out of
        // the result.
        setRowCount(2);
        setRowCells(0, {u"No TV Shows available"_s});
        setRowCells(1, {u"Download at least one Show First"_s});
        setEnabled(false);
        return;
    }
    setEnabled(true);
    setRowCount(int(links.size()));
    for (int r = 0; r < links.size(); ++r) {
        const db::AutoDetectLink& link = links[r];
        setRowCells(r, {link.detectedShowTitle, link.linkedShowTitle, link.linkedProvider,
                        QString::number(link.linkedProviderId)});
    }
}

void LinksGrid::addEmptyRow()
{
    const QScopedValueRollback<bool> updating(m_updating, true);
    const int r = rowCount();
    insertRow(r);
    setRowCells(r, {});
    setCurrentCell(r, 0);
}

QString LinksGrid::currentTitle() const
{
    // currentRow() is -1 while no cell is current, which gives an empty title.
    const QTableWidgetItem* title = currentRow() >= 0 ? item(currentRow(), 0) : nullptr;
    return title ? title->data(acceptedRole).toString() : QString();
}

QList<db::LinkGridRow> LinksGrid::rows() const
{
    QList<db::LinkGridRow> result;
    if (!hasChoices())
        return result;
    for (int r = 0; r < rowCount(); ++r) {
        const auto text = [&](int c) { return item(r, c) ? item(r, c)->text() : QString(); };
        // A title being refused counts with the title it falls back to.
        result.append(
            {item(r, 0) ? item(r, 0)->data(acceptedRole).toString() : QString(), text(1), text(2), text(3)});
    }
    return result;
}

void LinksGrid::cellEdited(QTableWidgetItem* cell)
{
    if (m_updating || !hasChoices())
        return;
    // The writes below raise itemChanged again; the flag makes those nested calls return at once.
    const QScopedValueRollback<bool> updating(m_updating, true);
    const int row = cell->row();
    if (cell->column() == 1) {
        // The chosen show names its catalogue and id.
        const QString text = cell->text();
        for (const auto& [marker, provider] : providerMarkers) {
            // The marker splits the text: "Some Show - TMDB:123" puts "TMDB" in column 2 and "123"
            // in column 3.
            if (const qsizetype at = text.indexOf(marker); at >= 0) {
                item(row, 2)->setText(provider);
                item(row, 3)->setText(text.mid(at + marker.size()));
                break;
            }
        }
        return;
    }
    if (cell->column() != 0)
        return;
    // Titles are compared and stored in lower case, so "Lost" and "LOST" are duplicates.
    const QString title = cell->text().toLower();
    bool duplicate = false;
    // An empty title skips the search, so several rows may be empty at once.
    for (int r = 0; r < rowCount() && !title.isEmpty(); ++r) {
        // Compares with the accepted titles, so a row just showing its refusal still counts with
        // the title it will return to.
        if (r != row && item(r, 0) && item(r, 0)->data(acceptedRole).toString().toLower() == title) {
            duplicate = true;
            break;
        }
    }
    if (!duplicate) {
        cell->setText(title);
        cell->setData(acceptedRole, title);
        return;
    }
    // Refused: the cell says so for a second, then shows the title it had.
    QApplication::beep();
    // This changes the visible text only; the accepted title stays in its role for the timer to
    // restore.
    cell->setText(u"ERROR - ALREADY IN LIST"_s);
    emit duplicateTitle(true);
    // The row is looked up again when the timer fires, because the item may be gone by then.
    // Comparing the text leaves a cell alone that was changed meanwhile, and with the grid as
    // context nothing runs once it is destroyed.
    QTimer::singleShot(refusalMilliseconds, this, [this, row] {
        if (QTableWidgetItem* refused = item(row, 0);
            refused && refused->text() == u"ERROR - ALREADY IN LIST"_s) {
            // The flag set by cellEdited() has been rolled back by now, so it must be set again
            // for this write.
            const QScopedValueRollback<bool> restoring(m_updating, true);
            refused->setText(refused->data(acceptedRole).toString());
        }
        emit duplicateTitle(false);
    });
}

void LinksGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    const int w = viewport()->width();
    // The last two columns take 100 pixels each and the first two share the rest, at least 40
    // each. At a width of 601 they get 200 and 201, the odd pixel going to the second.
    const int titles = std::max(40, (w - 200) / 2);
    setColumnWidth(0, titles);
    setColumnWidth(1, std::max(40, w - 200 - titles));
    setColumnWidth(2, 100);
    setColumnWidth(3, 100);
}

} // namespace kelvo::ui

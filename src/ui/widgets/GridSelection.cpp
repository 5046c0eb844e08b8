#include "GridSelection.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>

namespace kelvo::ui {

void GridSelection::noteClick(int row)
{
    m_previous = row == m_previous ? -1 : m_last;
    m_last = row;
}

void GridSelection::forgetClicks()
{
    m_previous = m_last = -1;
}

void GridSelection::forgetRange()
{
    m_rangeStart = m_rangeEnd = -1;
    m_previous = -1;
}

void GridSelection::selectRange(QList<bool>& selected, int row)
{
    if (m_previous < 0 || m_last < 0)
        return;
    const auto fill = [&](int from, int to, bool on) {
        for (int r = std::max(0, std::min(from, to)); r <= std::max(from, to) && r < selected.size(); ++r)
            selected[r] = on;
    };
    if (m_rangeStart >= 0 && m_rangeEnd >= 0)
        fill(m_rangeStart, m_rangeEnd, false);
    m_rangeStart = m_previous;
    m_rangeEnd = row;
    fill(m_previous, row, true);
    // The anchor stays: the next Shift+click ranges from it again.
    noteClick(m_previous);
}

void GridSelection::press(QList<bool>& selected, int row, Modifier modifier, bool leftButton)
{
    if (selected.isEmpty() || row < 0 || row >= selected.size())
        return;
    switch (modifier) {
    case Modifier::Toggle:
        selected[row] = !selected[row];
        if (selected[row])
            noteClick(row);
        else
            takeBackClick();
        forgetRange();
        return;
    case Modifier::Range:
        noteClick(row);
        selectRange(selected, row);
        return;
    case Modifier::None:
        if (leftButton) {
            m_dragging = true;
            selected[row] = true;
            m_dragOrigin = row;
        }
        return;
    }
}

std::optional<int> GridSelection::release(QList<bool>& selected, int row, Modifier modifier)
{
    if (selected.isEmpty())
        return std::nullopt;
    std::optional<int> moveTo;
    if (modifier == Modifier::None) {
        if (m_dragging && row != m_dragOrigin) {
            // Outside the grid the drag ends without moving anything.
            if (row >= 0 && row < selected.size())
                moveTo = row;
        } else {
            std::fill(selected.begin(), selected.end(), false);
            if (row >= 0 && row < selected.size())
                selected[row] = true;
            noteClick(row);
            forgetRange();
        }
    }
    m_dragging = false;
    m_dragOrigin = -1;
    return moveTo;
}

QList<int> GridSelection::movedOrder(const QList<bool>& selected, int target)
{
    QList<int> block, order;
    for (int r = 0; r < selected.size(); ++r)
        (selected[r] ? block : order) << r;
    if (block.isEmpty() || target < 0 || target >= selected.size())
        return identity(int(selected.size()));
    // Before the target row, or after it when it lies below the block; the unselected rows
    // above that point stay above it.
    const int end = target <= block.last() ? target : target + 1;
    const int above = end - int(std::count(selected.begin(), selected.begin() + end, true));
    for (qsizetype i = 0; i < block.size(); ++i)
        order.insert(above + i, block[i]);
    return order;
}

QList<int> GridSelection::identity(int rows)
{
    QList<int> order;
    for (int r = 0; r < rows; ++r)
        order << r;
    return order;
}

GridMouse::GridMouse(QTableView* view, Move move) : QObject(view), m_view(view), m_move(std::move(move))
{
    view->viewport()->installEventFilter(this);
    // Select All, Deselect All, a cleared or rebuilt grid: the clicks before no longer count.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_selecting)
            m_rules.forgetClicks();
    });
}

int GridMouse::rowAt(int y) const
{
    const int rows = m_view->model() ? m_view->model()->rowCount() : 0;
    if (rows == 0)
        return -1;
    const int row = m_view->rowAt(y);
    return row >= 0 ? row : rows - 1; // below the last row counts as the last row
}

QList<bool> GridMouse::selectedRows() const
{
    const int rows = m_view->model() ? m_view->model()->rowCount() : 0;
    QList<bool> selected(rows, false);
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        if (index.row() < rows)
            selected[index.row()] = true;
    return selected;
}

void GridMouse::select(const QList<bool>& rows)
{
    QItemSelection selection;
    const int columns = std::max(1, m_view->model()->columnCount());
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r])
            selection.select(m_view->model()->index(r, 0), m_view->model()->index(r, columns - 1));
    m_selecting = true;
    m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_selecting = false;
}

bool GridMouse::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::KeyboardModifiers keys = mouse->modifiers();
    const GridSelection::Modifier modifier = keys & Qt::ControlModifier ? GridSelection::Modifier::Toggle
                                             : keys & Qt::ShiftModifier ? GridSelection::Modifier::Range
                                                                        : GridSelection::Modifier::None;
    const QPoint at = mouse->position().toPoint();
    QList<bool> selected = selectedRows();
    if (event->type() == QEvent::MouseButtonPress) {
        if (at.x() >= m_view->viewport()->width())
            return true;
        const int row = rowAt(at.y());
        m_rules.press(selected, row, modifier, mouse->button() == Qt::LeftButton);
        if (row >= 0)
            m_view->selectionModel()->setCurrentIndex(m_view->model()->index(row, 0),
                                                      QItemSelectionModel::NoUpdate);
        select(selected);
        return true;
    }
    const QRect inside = m_view->viewport()->rect();
    const int row =
        inside.contains(at) || (at.y() >= inside.bottom() && at.x() >= 0 && at.x() < inside.width())
            ? rowAt(at.y())
            : -1;
    const std::optional<int> target = m_rules.release(selected, row, modifier);
    select(selected);
    if (target && m_move)
        m_move(*target);
    return true;
}

} // namespace kelvo::ui

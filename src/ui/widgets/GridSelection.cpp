/*
 * Turns mouse presses and releases on a table view into row selection and block moves. GridMouse
 * filters the events, copies the view's selection into one flag per row, lets GridSelection change
 * the flags and writes them back. A press toggles a row, extends a range or starts a drag; the
 * release then decides whether that drag was a plain click, a move or a cancelled drag. Between
 * events GridSelection keeps the anchor, the last range and the drag state, so a press needs its
 * release passed on as well.
 */
#include "GridSelection.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>

namespace kelvo::ui {

// Shifts the click history by one, except that noting m_previous again drops it: after clicks on 2
// and 5, noteClick(2) leaves m_last at 2 and m_previous at -1. selectRange relies on this to make
// the anchor the last click again.
void GridSelection::noteClick(int row)
{
    m_previous = row == m_previous ? -1 : m_last;
    m_last = row;
}

void GridSelection::forgetClicks()
{
    m_previous = m_last = -1;
}

void GridSelection::cancelDrag()
{
    // Without a drag the flag must stay clear, or the next release would be swallowed as a
    // cancelled one.
    if (m_dragging)
        m_dragCancelled = true;
}

std::optional<int> GridSelection::dragOrigin() const
{
    return m_dragging && !m_dragCancelled ? std::optional<int>(m_dragOrigin) : std::nullopt;
}

// Drops m_previous too but leaves m_last, the row the next Shift+click ranges from.
void GridSelection::forgetRange()
{
    m_rangeStart = m_rangeEnd = -1;
    m_previous = -1;
}

void GridSelection::selectRange(QList<bool>& selected, int row)
{
    // With no anchor nothing is selected, but the row that press has just noted becomes the
    // anchor.
    if (m_previous < 0 || m_last < 0)
        return;
    // Takes its ends in either order and clips them to the grid, which may have fewer rows than
    // when the range was remembered.
    const auto fill = [&](int from, int to, bool on) {
        for (int r = std::max(0, std::min(from, to)); r <= std::max(from, to) && r < selected.size(); ++r)
            selected[r] = on;
    };
    // The old range is cleared first so that overlapping rows survive: with anchor 2 and range 2
    // to 8, a Shift+click on 5 clears 2 to 8 and then sets 2 to 5.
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
            // Copied before the pressed row is added, so that a cancelled drag can give back the
            // earlier selection. An unselected row joins the rows already selected and moves with
            // them.
            m_beforeDrag = selected;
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
    if (m_dragCancelled) {
        // If the row count changed during the drag, the old flags no longer match the rows and the
        // current selection stays.
        if (m_beforeDrag.size() == selected.size())
            selected = m_beforeDrag;
        m_dragCancelled = m_dragging = false;
        m_dragOrigin = -1;
        return std::nullopt;
    }
    if (modifier == Modifier::None) {
        // A release on the starting row, or one with no drag begun (as after a right button
        // press), counts as a plain click.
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
    // With rows 1 and 3 of six selected and target 4, order holds 0 2 4 5 and end is 5. Two
    // selected rows lie before end, so the block goes in at 3, giving 0 2 4 1 3 5.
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

// The view needs its model first: setModel() gives a view a new selection model, which the
// connection made here would not follow.
GridMouse::GridMouse(QTableView* view, Move move)
    : QObject(view), m_view(view), m_dropLine(new QWidget(view->viewport())), m_move(std::move(move))
{
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this); // Esc reaches the view, not its viewport
    m_dropLine->setObjectName(QStringLiteral("dropIndicator"));
    // The line lies over the rows as a child of the viewport, so it has to let the mouse through.
    m_dropLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropLine->setAutoFillBackground(true);
    m_dropLine->setBackgroundRole(QPalette::Highlight);
    m_dropLine->hide();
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
    // Qt lists a row here only when all its columns are selected, which is why select() covers the
    // full width.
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
    // selectionChanged is emitted from within select(); without the flag its handler would forget
    // the anchor just noted.
    m_selecting = true;
    m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_selecting = false;
}

void GridMouse::showDropLine(int y)
{
    const std::optional<int> origin = m_rules.dragOrigin();
    const int row = rowAt(y);
    if (!origin || row < 0 || row == *origin || !m_view->viewport()->rect().contains(0, y)) {
        m_dropLine->hide();
        return;
    }
    // As the block lands: before the target row, or after it below the block's last row.
    const QList<bool> selected = selectedRows();
    const int last = int(selected.lastIndexOf(true));
    const QRect rect = m_view->visualRect(m_view->model()->index(row, 0));
    // The same test as in movedOrder, so the line shows where the block will land. It straddles
    // the row's edge; for row 0 at the very top, -1 is raised to 0.
    const int lineY = row > last ? rect.bottom() - 1 : rect.top() - 1;
    m_dropLine->setGeometry(0, std::max(0, lineY), m_view->viewport()->width(), 3);
    m_dropLine->show();
    m_dropLine->raise();
}

bool GridMouse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        // While a drag is under way Esc is the drag's: it calls it off, and no window shortcut
        // takes the key first.
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape || !m_rules.dragOrigin())
            return false;
        event->accept();
        // ShortcutOverride comes before the key press and is only claimed. Cancelling there would
        // end the drag early, and the key press would then pass on to the view.
        if (event->type() == QEvent::KeyPress) {
            m_rules.cancelDrag();
            m_dropLine->hide();
        }
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        showDropLine(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        return false;
    }
    // Double clicks pass through here, but the release that follows one is still handled, as a
    // plain click without a press.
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
        // The press is consumed, so the view does not move its current index itself; NoUpdate
        // leaves the selection to select().
        if (row >= 0)
            m_view->selectionModel()->setCurrentIndex(m_view->model()->index(row, 0),
                                                      QItemSelectionModel::NoUpdate);
        select(selected);
        return true;
    }
    const QRect inside = m_view->viewport()->rect();
    // A release below the viewport still counts, through rowAt(); above it or to either side it is
    // outside the grid.
    const int row =
        inside.contains(at) || (at.y() >= inside.bottom() && at.x() >= 0 && at.x() < inside.width())
            ? rowAt(at.y())
            : -1;
    m_dropLine->hide();
    const std::optional<int> target = m_rules.release(selected, row, modifier);
    select(selected);
    // The callback gets only the target, so the selection is written back before it runs.
    if (target && m_move)
        m_move(*target);
    return true;
}

} // namespace kelvo::ui

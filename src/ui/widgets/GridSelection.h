#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class QTableView;

namespace kelvo::ui {

// The mouse rules of the two rename grids, kept apart from any widget so they can be tested
// row by row. A plain click selects exactly its row; Ctrl+click toggles a row; Shift+click
// selects from the anchor (the click before) to the row, giving up the rows of the previous
// Shift range; pressing on a row and releasing on another moves the whole selection there
// as one block.
class GridSelection
{
public:
    enum class Modifier
    {
        None,
        Toggle, // Ctrl
        Range,  // Shift
    };

    // `selected` holds one flag per row of the grid.
    void press(QList<bool>& selected, int row, Modifier modifier, bool leftButton);
    // `row` is -1 for a release outside the grid. Returns the row the selection is to be
    // moved to, when the press began a drag that ends on another row.
    std::optional<int> release(QList<bool>& selected, int row, Modifier modifier);
    // Select All, Deselect All and a cleared grid forget the clicks.
    void forgetClicks();
    // Esc during a drag: the release that follows moves nothing and gives the selection back
    // as it was before the press.
    void cancelDrag();
    // The row a drag started on, while a drag is under way.
    std::optional<int> dragOrigin() const;

    // Where a block of selected rows moved onto row `target` ends up: the new order of the
    // old row numbers. The block keeps its order and lands before the target row, or after
    // it when the target lies below the block's last row.
    static QList<int> movedOrder(const QList<bool>& selected, int target);
    // The row numbers in order, where nothing moves.
    static QList<int> identity(int rows);

private:
    void noteClick(int row);
    void takeBackClick() { m_last = m_previous; }
    void forgetRange();
    void selectRange(QList<bool>& selected, int row);

    int m_last = -1, m_previous = -1;
    int m_rangeStart = -1, m_rangeEnd = -1;
    bool m_dragging = false;
    bool m_dragCancelled = false;
    QList<bool> m_beforeDrag;
    int m_dragOrigin = -1;
};

// Puts the rules on a table view: its mouse presses and releases on rows go through
// GridSelection and into the view's selection model; a drag asks `move` to move the selected
// rows (the rename list does that and shows the result), with a line where the block would land
// while the mouse moves, and Esc calls the drag off. Double clicks still reach the view, so
// inline editing keeps working.
class GridMouse : public QObject
{
public:
    using Move = std::function<void(int target)>;
    GridMouse(QTableView* view, Move move);
    void forgetClicks() { m_rules.forgetClicks(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowAt(int y) const;
    QList<bool> selectedRows() const;
    void select(const QList<bool>& rows);
    // The drop line for the mouse at `y`, hidden while the mouse is over the row it started on.
    void showDropLine(int y);

    QTableView* m_view;
    QWidget* m_dropLine;
    Move m_move;
    GridSelection m_rules;
    bool m_selecting = false; // the selection changes because of the mouse
};

} // namespace kelvo::ui

// The mouse rules of the rename grids: clicks, Ctrl and Shift clicks, and dragging a block of
// rows. Played as scripts of clicks over a grid of 15 rows.
#include "widgets/GridSelection.h"

#include <QTest>

using namespace Qt::StringLiterals;
using kelvo::ui::GridSelection;

namespace {

// Turns the flags into row numbers in ascending order, so a result can be compared with a short
// list instead of 15 booleans.
QList<int> selectedRows(const QList<bool>& selected)
{
    QList<int> rows;
    for (int r = 0; r < selected.size(); ++r)
        if (selected[r])
            rows << r;
    return rows;
}

} // namespace

// The selection flags belong to the test and are passed to GridSelection with each press and
// release; the object itself keeps only what must last between them, such as the anchor of a
// range. The rules are therefore tested without a view.
class GridSelectionTest : public QObject
{
    Q_OBJECT
private slots:
    // Steps: c3 click row 3, s3 Shift+click, t3 Ctrl+click, p3 press alone, q3 Shift+press
    // alone, r3 release, rx release outside the grid, A Select All, N Deselect All, E Esc.
    void clicksSelectAsTheRulesSay_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("movedTo"); // -1: nothing moves
        QTest::newRow("a click selects exactly its row") << u"c3 c5"_s << QList<int>{5} << -1;
        QTest::newRow("Shift ranges from the click before") << u"c3 s7"_s << QList<int>{3, 4, 5, 6, 7} << -1;
        QTest::newRow("a second Shift range gives up the first; the anchor stays")
            << u"c3 s7 s5"_s << QList<int>{3, 4, 5} << -1;
        // Row 3 is the anchor, so s7 gives 3 to 7 and s5 shrinks that to 3 to 5. t10 adds row 10
        // and makes it the anchor, and s12 adds 10 to 12 while 3 to 5 stay.
        QTest::newRow("Ctrl adds, and Shift then ranges from there")
            << u"c3 s7 s5 t10 s12"_s << QList<int>{3, 4, 5, 10, 11, 12} << -1;
        QTest::newRow("Ctrl on a selected row clears only that row") << u"c2 t5 t2"_s << QList<int>{5} << -1;
        QTest::newRow("after Deselect All the first Shift+click only sets the anchor")
            << u"c3 N s4"_s << QList<int>{} << -1;
        QTest::newRow("after Deselect All a second Shift+click ranges")
            << u"c3 N s4 s8"_s << QList<int>{4, 5, 6, 7, 8} << -1;
        QTest::newRow("after Select All a Shift+click changes nothing")
            << u"A s4"_s << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14} << -1;
        QTest::newRow("a press on one row and a release on another moves the selection")
            << u"c1 t4 p4 r6"_s << QList<int>{1, 4} << 6;
        // Row 4 is not selected when it is pressed, yet the drag takes it along: rows 1 and 4 both
        // end up selected and move to row 6.
        QTest::newRow("the pressed row joins the moved block") << u"c1 p4 r6"_s << QList<int>{1, 4} << 6;
        QTest::newRow("a drag released outside moves nothing and keeps the selection")
            << u"c3 t5 p5 rx"_s << QList<int>{3, 5} << -1;
        QTest::newRow("Esc calls a drag off: nothing moves, the selection stays as it was")
            << u"c3 p5 E r7"_s << QList<int>{3} << -1;
        QTest::newRow("after Esc the next drag moves again") << u"c3 p5 E r7 p3 r7"_s << QList<int>{3} << 7;
        QTest::newRow("a release outside after a Shift press selects nothing")
            << u"c3 q5 rx"_s << QList<int>{} << -1;
    }
    void clicksSelectAsTheRulesSay()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, selected);
        QFETCH(int, movedTo);
        // One object and one list serve all steps of a script, since a step depends on the anchor
        // and the press left by those before it.
        GridSelection rules;
        QList<bool> rows(15, false);
        int moved = -1;
        using M = GridSelection::Modifier;
        // release() gives a target row only when a drag ended on another row. Without one, moved
        // keeps its value, so -1 at the end means that no step moved anything.
        const auto release = [&](int row, M modifier) {
            if (const auto target = rules.release(rows, row, modifier))
                moved = *target;
        };
        for (const QString& step : steps.split(u' ')) {
            const QChar kind = step[0];
            // "t10" gives 10 and "rx" gives -1 for outside the grid. A, N and E have no number;
            // toInt() makes that 0, and their branches do not use it.
            const int row = step.mid(1) == u"x"_s ? -1 : step.mid(1).toInt();
            if (kind == u'c') {
                rules.press(rows, row, M::None, true);
                release(row, M::None);
            } else if (kind == u's' || kind == u't') {
                const M modifier = kind == u's' ? M::Range : M::Toggle;
                rules.press(rows, row, modifier, true);
                release(row, modifier);
            } else if (kind == u'p' || kind == u'q') {
                // The press is left open on purpose. A later r ends it as a drag, and E calls it
                // off.
                rules.press(rows, row, kind == u'p' ? M::None : M::Range, true);
            } else if (kind == u'r') {
                release(row, M::None);
            } else if (kind == u'E') {
                rules.cancelDrag();
            } else {
                // A fills the list with true and N with false. The clicks are forgotten as well,
                // so the anchor of c3 is gone when "c3 N s4" reaches s4.
                rows.fill(kind == u'A');
                rules.forgetClicks();
            }
        }
        QCOMPARE(selectedRows(rows), selected);
        QCOMPARE(moved, movedTo);
    }

    // Row 0 does not exist in an empty list. Press and release must notice that before they touch
    // a flag.
    void anEmptyGridIgnoresTheMouse()
    {
        GridSelection rules;
        QList<bool> rows;
        rules.press(rows, 0, GridSelection::Modifier::None, true);
        QCOMPARE(rules.release(rows, 0, GridSelection::Modifier::None), std::nullopt);
        QVERIFY(rows.isEmpty());
    }

    void aMovedBlockLandsNextToItsTarget_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("order"); // the old row numbers, top to bottom
        // Taking out 1 and 4 leaves 0 2 3 5 6 7. The target lies below the first row of the block,
        // so the block goes in after 6.
        QTest::newRow("rows 1 and 4 onto row 6: after it, in their order")
            << QList<int>{1, 4} << 6 << QList<int>{0, 2, 3, 5, 6, 1, 4, 7};
        QTest::newRow("rows 6 and 7 onto row 1: before it")
            << QList<int>{6, 7} << 1 << QList<int>{0, 6, 7, 1, 2, 3, 4, 5};
        QTest::newRow("onto the last row: the bottom, in order")
            << QList<int>{2, 3} << 7 << QList<int>{0, 1, 4, 5, 6, 7, 2, 3};
        // The target is itself part of the block. The rows outside it keep their order, 0 1 3 4
        // and 6 7, and the block closes up between them as 2 5.
        QTest::newRow("onto a row of the block: the rows that were apart close up")
            << QList<int>{2, 5} << 5 << QList<int>{0, 1, 3, 4, 2, 5, 6, 7};
    }
    void aMovedBlockLandsNextToItsTarget()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, target);
        QFETCH(QList<int>, order);
        QList<bool> rows(8, false);
        for (const int r : selected)
            rows[r] = true;
        QCOMPARE(GridSelection::movedOrder(rows, target), order);
    }
};

// No widgets are involved, so a core application without a display is enough.
QTEST_GUILESS_MAIN(GridSelectionTest)
#include "tst_gridselection.moc"

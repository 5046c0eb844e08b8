// The find highlighting of the lists and grids: which letters match, and that the match is
// drawn on the highlight colours while the rest of the row keeps its own.
#include "models/RowsModel.h"
#include "widgets/GridDelegate.h"
#include "widgets/RowPainting.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo::ui;

class RowPaintingTest : public QObject
{
    Q_OBJECT

private slots:
    void findFoldsOnlyAToZ_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("at");
        QTest::newRow("lower case finds upper case") << u"The Cap Table"_s << u"cap"_s << 4;
        QTest::newRow("only the first occurrence") << u"aXa xa"_s << u"XA"_s << 1;
        QTest::newRow("an accented letter matches only itself") << u"ÉCOLE école"_s << u"é"_s << 6;
        QTest::newRow("no match") << u"Pilot"_s << u"pilots"_s << -1;
        QTest::newRow("an empty find text marks nothing") << u"Pilot"_s << QString() << -1;
    }
    void findFoldsOnlyAToZ()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QTEST(int(findAsciiFolded(text, find)), "at");
    }

    void theMatchIsDrawnOnTheHighlightColours()
    {
        RowsModel model;
        model.setRows({{u"WWWWWWWW"_s, 1, {}}, {u"MMMMMMMM"_s, 2, {}}});
        QTableView view;
        view.setModel(&model);
        view.horizontalHeader()->hide();
        view.verticalHeader()->hide();
        view.horizontalHeader()->setStretchLastSection(true);
        view.setShowGrid(false);
        auto* delegate = new GridDelegate(&view);
        view.setItemDelegate(delegate);
        const theme::ColourScheme scheme{
            Qt::blue,  Qt::white, Qt::darkBlue, Qt::white, QColor(250, 250, 250), QColor(240, 240, 240),
            Qt::black, Qt::blue};
        delegate->setScheme(&scheme);
        QPalette palette = view.palette();
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(255, 200, 0));
        view.setPalette(palette);
        delegate->setFindText(u"mm"_s);
        view.resize(300, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QImage image = view.viewport()->grab().toImage();
        const QRect row0 = view.visualRect(model.index(0, 0));
        const QRect row1 = view.visualRect(model.index(1, 0));
        const QFontMetrics fm = view.fontMetrics();
        // Row 1 (odd) matches from its first letter: the band starts after the inset.
        const int bandMiddle = row1.left() + 2 + fm.horizontalAdvance(u"MM"_s) / 2;
        QCOMPARE(image.pixelColor(bandMiddle, row1.top() + 1), QColor(255, 200, 0));
        // After the match the row's own colour stands again; row 0 (even) has no match.
        QCOMPARE(image.pixelColor(row1.right() - 2, row1.top() + 1), scheme.oddRow);
        QCOMPARE(image.pixelColor(bandMiddle, row0.top() + 1), scheme.evenRow);
    }
};

QTEST_MAIN(RowPaintingTest)
#include "tst_rowpainting.moc"

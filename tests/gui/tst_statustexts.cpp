// The counts and captions under the rename list.
#include "models/StatusTexts.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;

class StatusTextsTest : public QObject
{
    Q_OBJECT
private slots:
    void statusLine_data()
    {
        QTest::addColumn<int>("episodes");
        QTest::addColumn<int>("linked");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("rename");
        QTest::newRow("both lists empty")
            << 0 << 0 << 0 << u"(0 Episodes, 0 Files)"_s << u"Both lists are empty  "_s << u"Cannot Rename"_s;
        QTest::newRow("one pair") << 1 << 0 << 1 << u"1 Episode, 1 File"_s << QString() << u"Rename File"_s;
        QTest::newRow("several pairs with merged episodes")
            << 3 << 2 << 3 << u"3 Episodes + 2 linked, 3 Files"_s << QString() << u"Rename Files"_s;
        QTest::newRow("one file missing")
            << 2 << 0 << 1 << u"(2 Episodes, 1 File)"_s << u"1 File Missing  "_s << u"Cannot Rename"_s;
        QTest::newRow("episodes missing")
            << 0 << 0 << 5 << u"(0 Episodes, 5 Files)"_s << u"5 Episodes Missing  "_s << u"Cannot Rename"_s;
        QTest::newRow("one episode missing")
            << 1 << 0 << 2 << u"(1 Episode, 2 Files)"_s << u"1 Episode Missing  "_s << u"Cannot Rename"_s;
    }
    void statusLine()
    {
        QFETCH(int, episodes);
        QFETCH(int, linked);
        QFETCH(int, files);
        const renamelist::ListCounts counts{episodes, linked, files};
        QTEST(ui::selectedItemsText(counts), "items");
        QTEST(ui::selectedItemsWarning(counts), "warning");
        QTEST(ui::renameCaption(counts), "rename");
    }

    void selectedEpisodes()
    {
        QCOMPARE(ui::selectedEpisodesText(0), u"0 Episodes Selected"_s);
        QCOMPARE(ui::selectedEpisodesText(1), u"1 Episode Selected"_s);
        QCOMPARE(ui::selectedEpisodesText(38), u"38 Episodes Selected"_s);
    }
};

QTEST_GUILESS_MAIN(StatusTextsTest)
#include "tst_statustexts.moc"

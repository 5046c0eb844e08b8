// The way from a search to a show's episodes, as the preferences shape it: which show becomes
// current, when its episodes come, and what happens to the rename lists on the way.
#include "MockCatalogue.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;

class ShowFlowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<test::MockCatalogue> m_mock;

    static void click(QListView* view, int row)
    {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempDataFolder>();
        m_mock = std::make_unique<test::MockCatalogue>();
        m_mock->applyEnvironment();
        m_mock->routeSiliconValley();
        // The second hit of the search, a show with one episode.
        QByteArray other = test::contents(qEnvironmentVariable("KELVO_TEST_SOURCE_DIR") +
                                          u"/data/catalogue/tvmaze/shows_143__silicon_valley.json"_s);
        other.replace("\"id\": 143", "\"id\": 30927")
            .replace("\"name\": \"Silicon Valley\"", "\"name\": \"Secrets of Silicon Valley\"");
        m_mock->route("GET", u"/tvmaze/shows/30927"_s, 200, other);
        m_mock->route("GET", u"/tvmaze/shows/30927/episodes"_s, 200,
                      R"([{"id": 9001, "name": "The Disruptors", "season": 1, "number": 1,
                          "airdate": "2017-08-07", "summary": ""}])");
    }
    void cleanup()
    {
        m_mock.reset();
        m_folder.reset();
    }

    void searchAndChoiceFollowThePreferences_data()
    {
        QTest::addColumn<bool>("autoDownload");
        QTest::addColumn<bool>("clearLists");
        QTest::newRow("episodes at once, lists cleared") << true << true;
        QTest::newRow("episodes at once, lists kept") << true << false;
        QTest::newRow("episodes on request, lists cleared") << false << true;
        QTest::newRow("episodes on request, lists kept") << false << false;
    }
    void searchAndChoiceFollowThePreferences()
    {
        QFETCH(bool, autoDownload);
        QFETCH(bool, clearLists);
        test::WindowFixture f(m_folder->path(), [&](db::Prefs& prefs) {
            prefs.AutoDetectShow = false;
            prefs.AutoDownloadEpisodes = autoDownload;
            prefs.ClearListsOnNewShow = clearLists;
            prefs.setDataProviders(providers::providerBit(providers::Provider::TVMaze));
        });
        const auto addFile = [&] {
            test::writeFile(m_folder->file(u"in/a.mkv"_s), "video");
            f.window->addPaths({m_folder->file(u"in/a.mkv"_s)});
            return f.waitIdle() && f.rows(u"sgSelectedFiles"_s) == 1;
        };
        QVERIFY(addFile());

        // A search chooses its first hit; with the episodes wanted at once, it is current and
        // its episodes are listed.
        f.get<QLineEdit>(u"edSearchSeries"_s)->setText(u"silicon valley"_s);
        f.get<QPushButton>(u"btnSearchSeries"_s)->click();
        QVERIFY(f.waitIdle());
        auto* found = f.get<QListView>(u"lbSeriesFound"_s);
        QCOMPARE(found->model()->rowCount(), 3);
        QCOMPARE(found->currentIndex().row(), 0); // the hits come by title
        QCOMPARE(f.text(u"LabelSeriesTitle"_s) == u"Secrets of Silicon Valley"_s, autoDownload);
        QCOMPARE(f.rows(u"lbEpisodesFound"_s), autoDownload ? 2 : 0); // a season header and its episode
        QCOMPARE(f.rows(u"sgSelectedFiles"_s), clearLists ? 0 : 1);
        if (!autoDownload) {
            f.get<QPushButton>(u"btnGetEpisodes"_s)->click();
            QVERIFY(f.waitIdle());
            QCOMPARE(f.text(u"LabelSeriesTitle"_s), u"Secrets of Silicon Valley"_s);
            QCOMPARE(f.rows(u"lbEpisodesFound"_s), 2);
        }
        QVERIFY(addFile());

        // Another show chosen: the episodes listed are never the show before's.
        QCOMPARE(found->model()->index(1, 0).data().toString(), u"Silicon Valley (2014)"_s);
        click(found, 1);
        QCOMPARE(f.rows(u"lbEpisodesFound"_s), 0);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.text(u"LabelSeriesTitle"_s), u"Silicon Valley"_s);
        QCOMPARE(f.rows(u"lbEpisodesFound"_s), autoDownload ? 42 : 0);
        QCOMPARE(f.rows(u"sgSelectedFiles"_s), clearLists ? 0 : 1);
    }
};

QTEST_MAIN(ShowFlowTest)
#include "tst_showflow.moc"

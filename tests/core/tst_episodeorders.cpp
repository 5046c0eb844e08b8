// A show's alternative episode orders (TMDB's episode groups, TVmaze's alternate lists) over
// real HTTPS against the mock catalogue: fetched, chosen, remembered, and followed by the
// episode list, the names, the rename list, NFO files and the export.
#include "CatalogueFixture.h"
#include "TestSupport.h"
#include "catalogue/EpisodeOrders.h"
#include "catalogue/ShowCache.h"
#include "naming/NameBuilder.h"
#include "providers/Catalogues.h"
#include "rename/Export.h"
#include "rename/Nfo.h"
#include "renamelist/RenameList.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;
using providers::LongShowId;
using providers::Provider;
using test::column;
using test::MockCatalogue;

namespace {

const LongShowId tmdbShow = providers::makeLongShowId(60573, Provider::TheMovieDB);
const LongShowId tvmazeShow = providers::makeLongShowId(143, Provider::TVMaze);
const QString tmdbQuery = u"?api_key="_s + QString::fromLatin1(MockCatalogue::tmdbKey) + u"&language=en"_s;
const QString storyKey = u"TMDB:"_s + QLatin1StringView(MockCatalogue::tmdbStoryGroup);

QStringList headers(const QList<catalogue::EpisodeListEntry>& entries)
{
    QStringList texts;
    for (const catalogue::EpisodeListEntry& entry : entries)
        if (entry.isHeader())
            texts << entry.text.mid(2);
    return texts;
}

// The numbered line of an episode by its title ("05\tHomicide"), or "" when it is not listed.
QString lineOf(const QList<catalogue::EpisodeListEntry>& entries, const QString& title)
{
    for (const catalogue::EpisodeListEntry& entry : entries)
        if (!entry.isHeader() && entry.text.section(u'\t', 1) == title)
            return entry.text;
    return {};
}

} // namespace

class TestEpisodeOrders : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::CatalogueFixture> m_f;
    std::unique_ptr<catalogue::ShowCache> m_cache;

    const db::Database& db() const { return m_f->db(); }
    db::Prefs& prefs() { return m_f->prefs(); }
    catalogue::EpisodeOrders orders() { return {db(), prefs(), m_f->catalogues.get()}; }

    void cacheShows()
    {
        m_f->mock.routeSiliconValley();
        m_f->mock.routeSiliconValleyTmdb();
        QVERIFY(m_f->catalogues->getProviderData(143, u"TVMAZE"_s, u"en"_s,
                                                 providers::FetchPart::ShowAndEpisodes));
        QVERIFY(m_f->catalogues->getProviderData(60573, u"TMDB"_s, u"en"_s,
                                                 providers::FetchPart::ShowAndEpisodes));
        // Numbered and measured as Get Episodes leaves them.
        m_cache->renumberEpisodes(143, u"TVMAZE"_s, u"en"_s);
        m_cache->renumberEpisodes(60573, u"TMDB"_s, u"en"_s);
        m_f->mock.routeEpisodeOrders();
        m_f->mock.clear();
    }
    qint64 episodeId(const QString& provider, const QString& title)
    {
        return db()
            .scalar(u"SELECT episodeid FROM episodes WHERE provider = :provider AND title = :title"
                    u" AND language = 'en'"_s,
                    {{":provider", provider}, {":title", title}})
            ->toLongLong();
    }

private slots:
    void init()
    {
        m_f = std::make_unique<test::CatalogueFixture>();
        prefs().GrabMissingFromTVDB = false;
        m_cache = std::make_unique<catalogue::ShowCache>(db(), prefs(), *m_f->catalogues);
        cacheShows();
    }
    void cleanup()
    {
        m_cache.reset();
        m_f.reset();
    }

    // One request lists a show's orders, by name, catalogue, type and id; another fetches the
    // numbers of the one used. Asking again within the cache's days asks nothing.
    void listsAndNumbersAreFetchedOnceEach()
    {
        catalogue::EpisodeOrders o = orders();
        QVERIFY(!o.orders(tmdbShow, u"en"_s, false).listKnown); // the cache alone knows nothing yet
        QVERIFY(m_f->mock.requests().isEmpty());
        const catalogue::ShowOrders tmdb = o.orders(tmdbShow, u"en"_s, true);
        QVERIFY(tmdb.listKnown);
        QCOMPARE(tmdb.orders.size(), 2);
        QCOMPARE(tmdb.orders[0].name, u"DVD Order"_s);
        QCOMPARE(tmdb.orders[0].kind, u"DVD"_s);
        QCOMPARE(tmdb.orders[0].episodeCount, 28);
        QCOMPARE(tmdb.orders[1].name, u"Story arc: Pied Piper"_s);
        QCOMPARE(tmdb.orders[1].key, storyKey);
        QCOMPARE(tmdb.orders[1].catalogueId, QString::fromLatin1(MockCatalogue::tmdbStoryGroup));
        QVERIFY(!tmdb.orders[1].numbersCached);
        const catalogue::ShowOrders tvmaze = o.orders(tvmazeShow, u"en"_s, true);
        QCOMPARE(tvmaze.orders.size(), 1);
        QCOMPARE(tvmaze.orders[0].name, u"DVD (TVmaze)"_s);
        QCOMPARE(tvmaze.orders[0].key, u"TVMAZE:12"_s);
        QCOMPARE(m_f->mock.requests().size(), 2);

        QVERIFY(o.ensureNumbers(tmdbShow, storyKey, u"en"_s));
        QVERIFY(o.ensureNumbers(tmdbShow, storyKey, u"en"_s));
        QCOMPARE(o.orders(tmdbShow, u"en"_s, true), o.orders(tmdbShow, u"en"_s, false));
        QCOMPARE(m_f->mock.requestsTo(u"/tmdb/3/tv/episode_group/"_s).size(), 1);
        QCOMPARE(m_f->mock.requests().size(), 3);
        // An order of another show is none of this one's.
        QVERIFY(!o.ensureNumbers(tvmazeShow, storyKey, u"en"_s));
        QCOMPARE(m_f->mock.requests().size(), 3);
    }

    // The list shows the order's groups as its seasons and its numbers; the episodes it leaves
    // out keep their aired numbers under headers that say so, and none is dropped.
    void theListFollowsTheOrder()
    {
        catalogue::EpisodeOrders o = orders();
        const auto story = o.find(tmdbShow, u"story arc: pied piper"_s, {}, u"en"_s);
        QVERIFY(story);
        QCOMPARE(story->alternative, storyKey);
        const auto aired = m_cache->episodeList(tmdbShow, u"en"_s, {});
        const auto entries = m_cache->episodeList(tmdbShow, u"en"_s, *story);
        QCOMPARE(headers(entries),
                 (QStringList{u"Season 1 - The Garage"_s, u"Season 2 - Hooli Versus Pied Piper"_s,
                              u"Specials (aired numbers, not in this order)"_s,
                              u"Season 3 (aired numbers, not in this order)"_s}));
        QCOMPARE(entries.size() - headers(entries).size(), aired.size() - headers(aired).size());
        QCOMPARE(lineOf(entries, u"Sand Hill Shuffle"_s), u"09\tSand Hill Shuffle"_s); // aired 2x01
        QCOMPARE(lineOf(entries, u"Bad Money"_s), u"01\tBad Money"_s);                 // aired 2x03
        QCOMPARE(lineOf(entries, u"Two in the Box"_s), u"10\tTwo in the Box"_s);       // aired 3x02
        QCOMPARE(lineOf(entries, u"The Empty Chair"_s), u"05\tThe Empty Chair"_s);     // not in it
        // Continuous numbers count the order's places.
        naming::EpisodeOrder continuous = *story;
        continuous.continuous = true;
        const auto counted = m_cache->episodeList(tmdbShow, u"en"_s, continuous);
        QCOMPARE(lineOf(counted, u"Bad Money"_s), u"11\tBad Money"_s);
        // The export reads the same list.
        const QString text = rename::exportShowText(db(), tmdbShow, u"en"_s, *story);
        QVERIFY2(text.contains(u"\n\n-- Season 2 - Hooli Versus Pied Piper --\n\n01\tBad Money\n"_s),
                 qPrintable(text));

        // TVmaze's DVD list swaps two episodes of season 2 and lacks season 4.
        const auto dvd = o.find(tvmazeShow, u"12"_s, {}, u"en"_s);
        QVERIFY(dvd);
        const auto tvmaze = m_cache->episodeList(tvmazeShow, u"en"_s, *dvd);
        QCOMPARE(lineOf(tvmaze, u"Homicide"_s), u"05\tHomicide"_s);
        QCOMPARE(lineOf(tvmaze, u"Server Space"_s), u"06\tServer Space"_s);
        QVERIFY(headers(tvmaze).contains(u"Season 4 (aired numbers, not in this order)"_s));
        QVERIFY(!o.find(tvmazeShow, u"Story arc: Pied Piper"_s, {}, u"en"_s));
    }

    // The chosen order is the show's: it is kept in the database, read back after a restart
    // without asking a catalogue, and it names, lists and writes NFO files in that order.
    void theChoiceIsRememberedAndNamesFollowIt()
    {
        {
            catalogue::EpisodeOrders o = orders();
            const auto story = o.find(tmdbShow, storyKey, {}, u"en"_s);
            QVERIFY(story);
            QVERIFY(o.remember(tmdbShow, *story).ok());
            QVERIFY(o.remember(tvmazeShow, {.dvd = true, .continuous = false, .alternative = {}}).ok());
        }
        // A restart: a new session on the same data folder, no catalogue at all.
        m_cache.reset();
        m_f->catalogues.reset();
        m_f->session.session.reset();
        m_f->session.session = test::startSession(m_f->session.folder, m_f->session.feedback);
        QVERIFY(m_f->session.session);
        m_f->mock.clear();
        catalogue::EpisodeOrders o(db(), prefs(), nullptr);
        QCOMPARE(o.orders(tmdbShow, u"en"_s, false).chosen, storyKey);
        QCOMPARE(o.orders(tvmazeShow, u"en"_s, false).chosen, u"dvd"_s);
        const naming::EpisodeOrder order = o.resolve(tmdbShow, {}, u"en"_s);
        QCOMPARE(order.alternative, storyKey);
        // The remembered choice holds over what the window asks for, numbering aside.
        QCOMPARE(o.resolve(tmdbShow, {.dvd = true, .continuous = true, .alternative = {}}, u"en"_s),
                 (naming::EpisodeOrder{false, true, storyKey}));
        QVERIFY(o.resolve(tvmazeShow, {}, u"en"_s).dvd);
        QVERIFY(m_f->mock.requests().isEmpty());

        const qint64 badMoney = episodeId(u"TMDB"_s, u"Bad Money"_s);
        const qint64 emptyChair = episodeId(u"TMDB"_s, u"The Empty Chair"_s);
        naming::NameBuilder names(db(), prefs(), u"en"_s);
        const QString format = u"%N - S%S2E%E2 - %T"_s;
        QCOMPARE(names.episodeName(format, badMoney, order), u"Silicon Valley - S02E01 - Bad Money"_s);
        QCOMPARE(names.episodeName(format, badMoney, {}), u"Silicon Valley - S02E03 - Bad Money"_s);
        QCOMPARE(names.episodeName(format, emptyChair, order),
                 u"Silicon Valley - S03E05 - The Empty Chair"_s);

        // A rename-list entry keeps the order it was added in, whatever the list's order is
        // later, and so does its NFO file; it stays the same episode for the duplicate check.
        prefs().FileNameFormatString = format;
        renamelist::RenameList list(db(), prefs(), m_f->session.feedback);
        list.context().language = u"en"_s;
        list.context().order = order;
        QCOMPARE(list.addEpisodes({badMoney}), 1);
        QCOMPARE(column(db(), u"SELECT season || 'x' || episode FROM rename_episodes"_s),
                 QStringList{u"2x1"_s});
        list.context().order = {};
        QVERIFY(list.regenerateEpisodeNames().ok());
        QCOMPARE(list.episodes().first().cleanFileName, u"Silicon Valley - S02E01 - Bad Money"_s);
        QCOMPARE(list.countEpisodeInList(badMoney).direct, 1);
        const QString nfo = rename::episodeNfoText(db(), prefs(), badMoney);
        QVERIFY2(nfo.contains(u"<season>2</season>"_s) && nfo.contains(u"<episode>1</episode>"_s),
                 qPrintable(nfo));
    }

    // Shows without orders cost one small request, once per cache period; TheTVDB's ask
    // nothing (their DVD order is the built-in choice).
    void showsWithoutOrders()
    {
        m_f->mock.route("GET", u"/tvmaze/shows/143/alternatelists"_s, 200, "[]");
        catalogue::EpisodeOrders o = orders();
        const catalogue::ShowOrders none = o.orders(tvmazeShow, u"en"_s, true);
        QVERIFY(none.listKnown);
        QVERIFY(none.orders.isEmpty());
        QVERIFY(o.orders(tvmazeShow, u"en"_s, true).orders.isEmpty());
        QCOMPARE(m_f->mock.requests().size(), 1);
        QVERIFY(!o.find(tvmazeShow, u"DVD (TVmaze)"_s, {}, u"en"_s));
        QCOMPARE(
            o.resolve(tvmazeShow, {.dvd = false, .continuous = true, .alternative = u"TVMAZE:12"_s}, u"en"_s),
            (naming::EpisodeOrder{false, true, {}}));

        const LongShowId tvdb = providers::makeLongShowId(75397, Provider::TheTVDB);
        const catalogue::ShowOrders builtIn = o.orders(tvdb, u"en"_s, true);
        QVERIFY(builtIn.listKnown);
        QVERIFY(builtIn.orders.isEmpty());
        QCOMPARE(o.find(tvdb, u"DVD"_s, {}, u"en"_s), (naming::EpisodeOrder{true, false, {}}));
        QCOMPARE(m_f->mock.requests().size(), 1);

        // A Force Refresh makes the lists old: the next look asks again.
        catalogue::EpisodeOrders::forgetDates(db(), u"TVMAZE"_s, 143);
        (void)o.orders(tvmazeShow, u"en"_s, true);
        QCOMPARE(m_f->mock.requests().size(), 2);
    }

    // Whatever a catalogue sends for the orders, what is read stays bounded and well-typed,
    // and an answer that cannot be read leaves the cache as it was.
    void hostileOrderAnswers_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("notice");

        QByteArray endless = "{\"id\":60573,\"results\":[";
        for (int i = 0; i < 5000; ++i)
            endless += QByteArray(i ? "," : "") + "{\"id\":\"g" + QByteArray::number(i) +
                       "\",\"name\":\"Cut " + QByteArray::number(i) +
                       "\",\"type\":4,\"episode_count\":1,\"group_count\":1}";
        endless += "]}";
        QStringList fifty;
        for (int i = 0; i < 50; ++i)
            fifty << u"Digital: Cut "_s + QString::number(i);
        QTest::newRow("an endless list of orders is cut at 50, and the user is told")
            << u"/tmdb/3/tv/60573/episode_groups"_s + tmdbQuery << endless << fifty << true;
        QTest::newRow("a list larger than a megabyte is not read, and the user is told")
            << u"/tmdb/3/tv/60573/episode_groups"_s + tmdbQuery
            << QByteArray("{\"id\":60573,\"results\":[{\"id\":\"a\",\"name\":\"" + QByteArray(2 << 20, 'x') +
                          "\",\"type\":3}]}")
            << QStringList{u"DVD Order"_s, u"Story arc: Pied Piper"_s} << true;
        QTest::newRow("results that are no list leave the cached orders")
            << u"/tmdb/3/tv/60573/episode_groups"_s + tmdbQuery
            << QByteArray("{\"status_code\":25,\"status_message\":\"Your request count is over the limit.\"}")
            << QStringList{u"DVD Order"_s, u"Story arc: Pied Piper"_s} << false;
        QTest::newRow("orders of the wrong types are passed over, odd names made fit to show")
            << u"/tmdb/3/tv/60573/episode_groups"_s + tmdbQuery
            << QByteArray(
                   "{\"id\":60573,\"results\":[7,\"text\",null,{\"id\":12,\"name\":\"Number id\"},"
                   "{\"id\":{\"x\":1},\"name\":\"Object id\"},{\"id\":\"../../x\",\"name\":\"Path id\"},"
                   "{\"id\":\"ok1\",\"name\":{\"x\":\"object\"},\"type\":\"5\"},"
                   "{\"id\":\"ok2\",\"name\":\"Line\\nbreak\\u0007\",\"type\":2.5,\"episode_count\":-3},"
                   "{\"id\":\"ok2\",\"name\":\"Repeated id\",\"type\":5}]}")
            << QStringList{u"Other"_s, u"Other: Line break"_s} << false;
        QTest::newRow("TVmaze lists of the wrong types are passed over")
            << u"/tvmaze/shows/143/alternatelists"_s
            << QByteArray("[{\"id\":\"12\",\"dvd_release\":true},{\"id\":-5},{\"id\":1.5},[],"
                          "{\"id\":13,\"dvd_release\":\"yes\",\"streaming_premiere\":true,\"webChannel\":{"
                          "\"name\":\"Netflix\"}}]")
            << QStringList{u"Streaming premiere on Netflix (TVmaze)"_s} << false;
    }
    void hostileOrderAnswers()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, names);
        QFETCH(bool, notice);
        const LongShowId show = target.startsWith(u"/tvmaze"_s) ? tvmazeShow : tmdbShow;
        catalogue::EpisodeOrders o = orders();
        (void)o.orders(show, u"en"_s, true); // the recorded orders, cached
        catalogue::EpisodeOrders::forgetDates(db(), show == tmdbShow ? u"TMDB"_s : u"TVMAZE"_s,
                                              show == tmdbShow ? 60573 : 143);
        m_f->mock.route("GET", target, 200, body);
        m_f->session.feedback.notifications.clear();
        QStringList shown;
        for (const catalogue::AlternativeOrder& order : o.orders(show, u"en"_s, true).orders)
            shown << order.name;
        if (show == tvmazeShow && names.size() == 1)
            QVERIFY(shown.size() == 1);
        QCOMPARE(shown, names);
        QCOMPARE(m_f->session.feedback.notifications.size(), notice ? 1 : 0);
        for (const catalogue::AlternativeOrder& order : o.orders(show, u"en"_s, false).orders)
            QVERIFY2(order.episodeCount >= -1, qPrintable(order.name));
    }

    // An order's episodes of the wrong types are passed over; an endless order is cut at its
    // limits and a huge one is not read, and the episodes it does not list keep their aired
    // numbers.
    void hostileOrderNumbers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<QString>("badMoney");
        QTest::addColumn<bool>("notice");
        QByteArray endless = "{\"id\":\"x\",\"groups\":[";
        for (int i = 0; i < 1000; ++i)
            endless += QByteArray(i ? "," : "") + "{\"name\":\"Part " + QByteArray::number(i) +
                       "\",\"order\":" + QByteArray::number(i + 1) +
                       ",\"episodes\":[{\"id\":1047148,\"order\":0}]}";
        endless += "]}";
        QTest::newRow("an endless list of groups is cut at 500, and the user is told")
            << endless << true << u"1\tBad Money"_s << true;
        QTest::newRow("an answer above the size limit is not read, and the user is told")
            << QByteArray("{\"groups\":[{\"name\":\"" + QByteArray(9 << 20, 'x') +
                          "\",\"order\":1,\"episodes\":[]}]}")
            << false << u"03\tBad Money"_s << true;
        QTest::newRow("episodes of the wrong types are passed over")
            << QByteArray("{\"groups\":[{\"name\":\"A\",\"order\":\"1\",\"episodes\":[{\"id\":\"1047148\","
                          "\"order\":0}]},"
                          "{\"name\":7,\"order\":2,\"episodes\":[null,{\"id\":1047148.5},{\"id\":-1},"
                          "{\"id\":1047147,\"order\":-4},{\"id\":1047148,\"order\":1e9},{\"id\":1047148,"
                          "\"order\":6}]},"
                          "{\"name\":\"B\",\"order\":3,\"episodes\":{\"id\":1047148}}]}")
            << true << u"5\tBad Money"_s << false;
    }
    void hostileOrderNumbers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, numbers);
        QFETCH(QString, badMoney);
        QFETCH(bool, notice);
        m_f->mock.route("GET",
                        u"/tmdb/3/tv/episode_group/"_s + QLatin1StringView(MockCatalogue::tmdbStoryGroup) +
                            tmdbQuery,
                        200, body);
        catalogue::EpisodeOrders o = orders();
        QVERIFY(o.orders(tmdbShow, u"en"_s, true).orders.size() == 2);
        m_f->session.feedback.notifications.clear();
        QCOMPARE(o.ensureNumbers(tmdbShow, storyKey, u"en"_s), numbers);
        QCOMPARE(m_f->session.feedback.notifications.size(), notice ? 1 : 0);
        const auto entries = m_cache->episodeList(tmdbShow, u"en"_s, {false, false, storyKey});
        QCOMPARE(lineOf(entries, u"Bad Money"_s), badMoney);
        QCOMPARE(
            entries.size() - headers(entries).size(),
            db().scalar(u"SELECT count(*) FROM episodes WHERE provider = 'TMDB' AND title <> ''"_s)->toInt());
    }
};

QTEST_GUILESS_MAIN(TestEpisodeOrders)
#include "tst_episodeorders.moc"

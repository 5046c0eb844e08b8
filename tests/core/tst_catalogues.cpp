// The three catalogue clients over real HTTPS against the local mock catalogue, the rows
// they write, artwork, and the cache rules on top of them.
#include "CatalogueFixture.h"
#include "TestSupport.h"
#include "catalogue/ShowBrowser.h"
#include "catalogue/ShowCache.h"
#include "providers/CatalogueConfig.h"
#include "providers/CatalogueRows.h"
#include "providers/Catalogues.h"
#include "providers/Http.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <link.h>

using namespace Qt::StringLiterals;
using namespace kelvo;
using providers::LongShowId;
using providers::Provider;
using test::column;
using test::MockCatalogue;

namespace {

// One canned GET answer in the table of endlessAnswersAreBounded. The test registers it as a
// prefix route when the target ends in "=" or "/", and as an exact route otherwise, so the last
// character of the target decides how much it catches.
struct Route
{
    QString target; // ending in "=" or "/": every target that starts with it
    int status = 200;
    QByteArray body;
};

} // namespace

// Declared before any test table uses it: a later declaration clashes with the one the
// compiler has already made for the table.
Q_DECLARE_METATYPE(Route)

namespace {

// The query part of a TMDB target, in the order the client sends it. Exact routes compare the
// whole target, so a test that asks for another language than "en", or a client that reorders the
// parameters, finds no route.
const QString tmdbQuery = u"?api_key="_s + QString::fromLatin1(MockCatalogue::tmdbKey) + u"&language=en"_s;

// Makes a 64 by 48 picture that passes for real artwork. Quality 0 asks Qt's PNG writer for the
// smallest file, so the compression is on and only the noise keeps the size up. Other tests rely
// on the width of 64.
QByteArray pngBytes()
{
    // Noise does not compress: the picture stays well above the 400-byte error-page size.
    QImage image(64, 48, QImage::Format_RGB32);
    // A fixed seed gives the same bytes on every run. The unsigned arithmetic wraps at 32 bits by
    // definition, and the shift by 8 drops the low bits, which repeat soonest in such a generator,
    // and leaves a 24-bit colour.
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (seed = seed * 1103515245u + 12345u) >> 8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return bytes;
}

// Looks through the shared objects mapped into this process, so it finds the library however it
// came in: linked, brought along by another library, or opened at run time. Linking the test
// program to libcurl would make this true from the start and fail the first test.
bool libcurlLoaded()
{
    // A match returns 1, which ends the walk and becomes the result of dl_iterate_phdr; after a
    // walk without a match the result is 0. A path such as "/usr/lib/libcurl.so.4" matches,
    // version suffix included.
    const auto visit = [](dl_phdr_info* info, size_t, void*) -> int {
        return QByteArray(info->dlpi_name).contains("/libcurl.so");
    };
    return ::dl_iterate_phdr(visit, nullptr) != 0;
}

} // namespace

// Each test sets up routes on the mock, runs one operation and then compares three things: the
// requests the mock saw, the rows in the database and the notifications. Qt Test calls init() and
// cleanup() around every function and every data row, so routes and request counts start anew each
// time. What belongs to the process, such as a loaded library, does not start anew.
class CataloguesTest : public QObject
{
    Q_OBJECT
private:
    // Set only between init() and cleanup(). The accessors and route helpers below dereference it
    // without a check, so they may be called from inside a test, but not from a _data function's
    // static state or a constructor.
    std::unique_ptr<test::CatalogueFixture> m_f;

    const db::Database& db() const { return m_f->db(); }
    db::Prefs& prefs() { return m_f->prefs(); }

    // Routes one complete TheTVDB show: login, search, the show record and two pages of episodes.
    // No pictures are routed, so artwork downloads fail. A test that needs one answer to differ
    // calls this first and then routes the same target again, which replaces the answer.
    void routeTvdb()
    {
        m_f->mock.routeFile("POST", u"/tvdb/login"_s, 200, u"thetvdb/login__ok.json"_s);
        m_f->mock.routeFile("GET", u"/tvdb/search/series?name=My%20Name%20Is%20Earl"_s, 200,
                            u"thetvdb/search_series__my_name_is_earl.json"_s);
        m_f->mock.routeFile("GET", u"/tvdb/series/75397"_s, 200,
                            u"thetvdb/series_75397__my_name_is_earl.json"_s);
        m_f->mock.routeFile("GET", u"/tvdb/series/75397/episodes/query?page=1"_s, 200,
                            u"thetvdb/series_75397_episodes__page1.json"_s);
        m_f->mock.routeFile("GET", u"/tvdb/series/75397/episodes/query?page=2"_s, 200,
                            u"thetvdb/series_75397_episodes__page2.json"_s);
    }

    // Routes one TMDB show with specials and three seasons. Season 4 answers 404, which lets a
    // test see whether the client stops there.
    void routeTmdb()
    {
        m_f->mock.routeFile("GET", u"/tmdb/3/tv/60573/external_ids"_s + tmdbQuery, 200,
                            u"tmdb/tv_60573_external_ids.json"_s);
        m_f->mock.routeFile("GET", u"/tmdb/3/tv/60573"_s + tmdbQuery, 200,
                            u"tmdb/tv_60573__silicon_valley.json"_s);
        const QStringList seasons = {u"tv_60573_season_0__specials"_s, u"tv_60573_season_1"_s,
                                     u"tv_60573_season_2"_s, u"tv_60573_season_3"_s};
        // The index in the list is the season number in the target, so the specials must stay
        // first as season 0 and the order must not change.
        for (int season = 0; season < seasons.size(); ++season)
            m_f->mock.routeFile("GET", u"/tmdb/3/tv/60573/season/"_s + QString::number(season) + tmdbQuery,
                                200, u"tmdb/"_s + seasons[season] + u".json"_s);
        m_f->mock.routeFile("GET", u"/tmdb/3/tv/60573/season/4"_s + tmdbQuery, 404,
                            u"tmdb/error_404_status34__resource_not_found.json"_s);
    }

    // Routes a TVmaze search, show 143 with its episodes, and show 999 as one the catalogue does
    // not know. As with the other helpers, a later route for the same target takes the place of
    // the one set here.
    void routeTvmaze()
    {
        m_f->mock.routeFile("GET", u"/tvmaze/search/shows?q=silicon%20valley"_s, 200,
                            u"tvmaze/search_shows__silicon_valley.json"_s);
        m_f->mock.routeFile("GET", u"/tvmaze/shows/143"_s, 200, u"tvmaze/shows_143__silicon_valley.json"_s);
        m_f->mock.routeFile("GET", u"/tvmaze/shows/143/episodes"_s, 200,
                            u"tvmaze/shows_143_episodes__silicon_valley.json"_s);
        m_f->mock.routeFile("GET", u"/tvmaze/shows/999"_s, 404, u"tvmaze/error_404__unknown_episode.json"_s);
    }

private slots:
    void init() { m_f = std::make_unique<test::CatalogueFixture>(); }
    void cleanup() { m_f.reset(); }

    // Loading libcurl and the libraries it brings would lengthen every start; the fixture's
    // transport is made, and the library comes with the first request only. First in this
    // suite, before any request.
    void libcurlIsLoadedByTheFirstRequest()
    {
        QVERIFY(!libcurlLoaded());
        m_f->mock.route("GET", u"/tvmaze/x"_s, 200, "{}");
        QCOMPARE(providers::httpText(*m_f->http, m_f->mock.baseUrl() + u"/tvmaze/x"_s), QByteArray("{}"));
        QVERIFY(libcurlLoaded());
    }

    // Sends one request with a language and a token and one without, then compares the headers as
    // an ordered list: a missing, additional or moved header fails the test. The second request
    // shows that the two optional headers do not linger on the kept connection.
    void requestsCarryTheFixedHeaders()
    {
        m_f->mock.route("GET", u"/tvmaze/headers"_s, 200, "{}");
        // section(':', 2) takes what follows the second colon of the base address, which is the
        // port, and the address is rebuilt with plain http. The mock speaks HTTPS, so the request
        // arrives only if the transport raises the scheme. The single connection counted at the
        // end shows that both forms lead to the same one.
        providers::httpText(
            *m_f->http, u"http://127.0.0.1:"_s + m_f->mock.baseUrl().section(u':', 2) + u"/tvmaze/headers"_s,
            {}, u"de"_s, u"TOKEN"_s);
        providers::httpText(*m_f->http, m_f->mock.baseUrl() + u"/tvmaze/headers"_s);
        const auto requests = m_f->mock.requests();
        QCOMPARE(requests.size(), 2);
        const QList<std::pair<QByteArray, QByteArray>> expected = {
            {"Content-Type", "application/json; charset=utf-8"},
            {"Accept", "application/json"},
            {"Accept-Language", "de"},
            {"Authorization", "Bearer TOKEN"}};
        QList<std::pair<QByteArray, QByteArray>> sent;
        // Host follows the address of the mock and Accept-Encoding is left to the transport, so
        // neither is part of the fixed set. Any other header takes part in the comparison.
        for (const auto& header : requests[0].headers)
            if (header.first != "Host" && header.first != "Accept-Encoding")
                sent << header;
        QCOMPARE(sent, expected);
        QVERIFY(requests[1].header("Accept-Language").isEmpty());
        QVERIFY(requests[1].header("Authorization").isEmpty());
        QCOMPARE(m_f->mock.connections(), 1); // the connection was kept
    }

    // httpText gives the body of a 404 back unchanged, so a caller cannot take a non-empty text
    // for a success and has to look at its content. An empty result is what the tests below get
    // for an unverified server or an answer over the limit.
    void errorAnswersAreReturnedInFull()
    {
        const QByteArray body = MockCatalogue::fixture(u"tmdb/error_404_status34__resource_not_found.json"_s);
        m_f->mock.route("GET", u"/tmdb/missing"_s, 404, body);
        QCOMPARE(providers::httpText(*m_f->http, m_f->mock.baseUrl() + u"/tmdb/missing"_s), body);
    }

    // The route exists, so only the certificate check can make the text empty. The empty request
    // list shows that the exchange ended in the handshake, before a header or a token was sent.
    void serversAreVerified()
    {
        providers::CurlTransport untrusting; // no test authority
        m_f->mock.route("GET", u"/tvmaze/x"_s, 200, "{}");
        QCOMPARE(providers::httpText(untrusting, m_f->mock.baseUrl() + u"/tvmaze/x"_s), QByteArray());
        QVERIFY(m_f->mock.requests().isEmpty());
    }

    // A body is saved when three conditions hold together: a success status, more than 400 bytes,
    // and the opening bytes of a known picture format. Each refused row breaks one or two of them.
    void downloadsKeepOnlyRealPictures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("saved");
        const QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
        // 12 + 680 + 14 = 706 bytes, well over the size limit, so in the rows that use it the
        // refusal must come from the status or the content.
        const QByteArray html = "<html><body>" + QByteArray(680, 'x') + "</body></html>";
        // The four signature bytes count towards the size: 4 + 396 = 400 is still refused, 4 + 397
        // = 401 is the smallest body accepted.
        QTest::newRow("400 bytes is an error page") << 200 << jpeg + QByteArray(396, 'x') << false;
        QTest::newRow("401 bytes of JPEG are saved") << 200 << jpeg + QByteArray(397, 'x') << true;
        QTest::newRow("PNG is saved") << 200 << pngBytes() << true;
        // The explicit length of 16 is needed because the literal contains zero bytes, which would
        // otherwise end it after the fifth byte. The format name stands at bytes 8 to 11, behind
        // the size field. That field says 16 while the body has 516 bytes, and the row still
        // expects a saved file, so the field is not checked.
        QTest::newRow("WebP is saved")
            << 200 << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) + QByteArray(500, 'x') << true;
        // Other RIFF files are not pictures.
        QTest::newRow("an AVI is not")
            << 200 << QByteArray("RIFF\x10\0\0\0AVI LIST", 16) + QByteArray(500, 'x') << false;
        QTest::newRow("a WAVE is not")
            << 200 << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) + QByteArray(500, 'x') << false;
        QTest::newRow("an error page of 700 bytes is not") << 404 << html << false;
        QTest::newRow("a web page answered as a success is not") << 200 << html << false;
        // 904 bytes with a valid JPEG start: size and content both pass, which leaves the status
        // as the only reason to refuse.
        QTest::newRow("a picture sent with an error status is not")
            << 404 << jpeg + QByteArray(900, 'x') << false;
    }
    // The return value and the file on disk are checked against the same expectation, so a refused
    // body must not leave a partial file behind. The name ends in .bin, which tells nothing about
    // the format: the content has to decide.
    void downloadsKeepOnlyRealPictures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, saved);
        m_f->mock.route("GET", u"/tmdbimg/x.bin"_s, status, body);
        const QString file = m_f->session.folder.file(u"x.bin"_s);
        QCOMPARE(providers::httpDownload(*m_f->http, m_f->mock.baseUrl() + u"/tmdbimg/x.bin"_s, file), saved);
        QCOMPARE(QFile::exists(file), saved);
    }

    // Puts an HTML page where the poster belongs and expects download() to replace it. The page
    // has 39 + 700 = 739 bytes, so a look at the size alone would take it for a picture.
    void anErrorPageStoredAsArtworkIsFetchedAgain()
    {
        const QString file = m_f->session.folder.file(u"Posters/TMDB-1-poster.jpg"_s);
        // QFile does not create folders, so the open below would fail without this.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile page(file);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body>404 Not Found</body></html>" + QByteArray(700, ' '));
        page.close();
        m_f->mock.route("GET", u"/tmdbimg/poster.jpg"_s, 200, pngBytes());
        providers::Artwork& artwork = m_f->catalogues->artwork();
        QVERIFY(artwork.download(m_f->mock.baseUrl() + u"/tmdbimg/poster.jpg"_s, file, false));
        // 64 is the width of the picture from pngBytes(). Had the page stayed on disk, QImage
        // would load nothing and report a width of 0.
        QVERIFY(QImage(file).width() == 64);
        // A real picture is kept without asking again.
        QVERIFY(artwork.download(m_f->mock.baseUrl() + u"/tmdbimg/poster.jpg"_s, file, false));
        // Two calls but one request: the first call fetched the picture, the second found it in
        // place.
        QCOMPARE(m_f->mock.requestsTo(u"/tmdbimg"_s).size(), 1);
    }

    // The body has 2002 bytes. With a limit of 1000 the text is empty, not cut off, and the
    // outcome tells this case from other empty results. Without an explicit limit the same address
    // is read in full.
    void answersLargerThanTheLimitAreNotRead()
    {
        m_f->mock.route("GET", u"/tvmaze/big"_s, 200, QByteArray(2000, ' ') + "[]");
        // Starts as Received, a value the call must overwrite, so the check for TooLarge cannot
        // pass by accident.
        providers::HttpAnswer::Outcome outcome = providers::HttpAnswer::Outcome::Received;
        QCOMPARE(providers::httpText(*m_f->http, m_f->mock.baseUrl() + u"/tvmaze/big"_s, {}, {}, {}, false,
                                     1000, &outcome),
                 QByteArray());
        QCOMPARE(outcome, providers::HttpAnswer::Outcome::TooLarge);
        QCOMPARE(providers::httpText(*m_f->http, m_f->mock.baseUrl() + u"/tvmaze/big"_s).size(), 2002);

        // A search answer of 9 MB (40 MB made the program take gigabytes) adds nothing.
        const QByteArray hit = R"({"score":1,"show":{"id":1,"name":"A"}},)";
        // One hit has 39 bytes, and 9,437,184 / 39 gives 241,978 repeats, about 9 MB. Each repeat
        // ends in a comma and the last hit closes the list, so the answer is valid JSON and
        // nothing but its size can keep the hits out.
        m_f->mock.route("GET", u"/tvmaze/search/shows?q=a"_s, 200,
                        "[" + hit.repeated((9 << 20) / hit.size()) + R"({"show":{"id":2,"name":"B"}}])");
        // The mask 16 asks TVmaze alone, so the one notification below can be compared as a whole
        // list.
        QCOMPARE(m_f->catalogues->searchAllProviders(u"a"_s, 16, u"en"_s, false), 0);
        QCOMPARE(m_f->session.feedback.notifications,
                 QStringList{u"Kelvo: TVmaze: an answer larger than 8 MB was not read."_s});
    }

    // A usable id is a positive number of at most twelve digits. 1,000,000,000,000 is one too
    // many, 999,999,999,999 is the largest accepted, and a number given as text ("82") counts as
    // well. One bad hit does not spoil the others in the same answer.
    void searchHitsWithoutAUsableIdAreSkipped()
    {
        m_f->mock.route("GET", u"/tvmaze/search/shows?q=x"_s, 200,
                        R"([{"show":{"id":1000000000000,"name":"Too Large"}},{"show":{"name":"None"}},)"
                        R"({"show":{"id":-4,"name":"Negative"}},{"show":{"id":"82","name":"Text"}},)"
                        R"({"show":{"id":999999999999,"name":"Largest"}}])");
        QCOMPARE(m_f->catalogues->searchAllProviders(u"x"_s, 16, u"en"_s, false), 2);
        QCOMPARE(column(db(), u"SELECT providerid FROM searchresults ORDER BY providerid"_s),
                 (QStringList{u"82"_s, u"999999999999"_s}));
        // The same limit holds where ids are built and where one is typed into the search field.
        // The value -1 stands for "no show", so callers must test for it before using an id.
        QCOMPARE(providers::makeLongShowId(1'000'000'000'000, Provider::TheTVDB).value, -1);
        QCOMPARE(providers::parseProviderIdSearch(u"TVDB:1000000000001"_s).value, -1);
    }

    // However a catalogue pages, an operation ends: at the catalogue's own end markers, at
    // 500 search pages, at the show's last season, and at the request cap; stopping early
    // keeps what was read and says so.
    void endlessAnswersAreBounded_data()
    {
        // "operation" picks the call to make, "counted" is the target prefix whose requests are
        // counted, "rows" is the number of rows left in the table, and "notice" says whether the
        // user is told that reading stopped early.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QList<Route>>("routes");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("notice");
        const QString pages = u"/tvdb/series/5/episodes/query?page="_s;
        // Only the "data" member, without the outer braces: each row adds its own "links". Every
        // page repeats the ids 51 and 52, so the table ends with two rows however many pages are
        // read, and the request count alone shows the paging.
        const QByteArray twoEpisodes =
            R"("data":[{"id":51,"airedSeason":1,"airedEpisodeNumber":1,"episodeName":"One"},)"
            R"({"id":52,"airedSeason":1,"airedEpisodeNumber":2,"episodeName":"Two"}])";
        // No "last" and never an empty page, so nothing in the answers ends the loop. The fetch
        // stops after 600 page requests, keeps the two episodes and gives a notice.
        QTest::newRow("TheTVDB pages that always name a next page stop at the request cap")
            << u"tvdb episodes"_s << QList<Route>{{pages, 200, "{" + twoEpisodes + R"(,"links":{"next":2}})"}}
            << pages << 600 << 2 << true;
        // Pages 1, 2 and 3 are read and page 4 is not, although each answer still names a next
        // page. Reaching the catalogue's own end is a normal finish, so there is no notice.
        QTest::newRow("TheTVDB pages stop past links.last")
            << u"tvdb episodes"_s
            << QList<Route>{{pages, 200, "{" + twoEpisodes + R"(,"links":{"next":2,"last":3}})"}} << pages
            << 3 << 2 << false;
        // The first target ends in "1" and is an exact route for page 1; the second is a prefix
        // that catches the other pages. Page 2 is empty and ends the loop even though it names
        // page 3. The padding makes the answer long enough to be taken as one, so that the empty
        // list is what stops the reading and not the short text.
        QTest::newRow("TheTVDB pages stop at an empty page")
            << u"tvdb episodes"_s
            << QList<Route>{{pages + u'1', 200, "{" + twoEpisodes + R"(,"links":{"next":2}})"},
                            {pages, 200,
                             R"({"data":[],"links":{"next":3},"padding":"to pass the 64 characters"})"}}
            << pages << 2 << 2 << false;
        const QString search = u"/tmdb/3/search/tv"_s + tmdbQuery + u"&query=x&page="_s;
        // Each page holds the same hit, so 500 pages leave one row. The announced 100,000 pages
        // are cut to 500, and because hits may be missing the user is told.
        QTest::newRow("a TMDB search of 100,000 pages stops at page 500")
            << u"tmdb search"_s
            << QList<Route>{{search, 200,
                             R"({"page":1,"total_pages":100000,"results":[{"id":7,"name":"Hit"}]})"}}
            << search << 500 << 1 << true;
        // With total_pages missing, the page just read counts as the last one. Its two hits must
        // still be written.
        QTest::newRow("a TMDB search page without total_pages keeps its hits and stops")
            << u"tmdb search"_s
            << QList<
                   Route>{{search, 200,
                           R"({"page":1,"results":[{"id":7,"name":"Hit"},{"id":8,"name":"Two"}],"total_results":2})"}}
            << search << 1 << 2 << false;
        const QString seasons = u"/tmdb/3/tv/6/season/"_s;
        const QByteArray season =
            R"({"episodes":[{"id":61,"episode_number":1,"name":"One","air_date":"2001-01-01"}]})";
        // A count of 3 means seasons 0 to 3, as the specials come on top: four requests. The
        // season answers all carry episode 61, which leaves one row.
        QTest::newRow("TMDB seasons end at the show's number of seasons")
            << u"tmdb episodes"_s
            << QList<Route>{{u"/tmdb/3/tv/6"_s + tmdbQuery, 200, R"({"id":6,"number_of_seasons":3})"},
                            {seasons, 200, season}}
            << seasons << 4 << 1 << false;
        // The show itself has no route here, so its number of seasons stays unknown. Asking for it
        // still costs one request, which does not match the counted prefix: 1 + 599 reaches the
        // same cap of 600 as the TheTVDB row above.
        QTest::newRow("TMDB seasons without a known count stop at the request cap")
            << u"tmdb episodes"_s << QList<Route>{{seasons, 200, season}} << seasons << 599 << 1 << true;
    }
    void endlessAnswersAreBounded()
    {
        QFETCH(QString, operation);
        QFETCH(QList<Route>, routes);
        QFETCH(QString, counted);
        QFETCH(int, requests);
        QFETCH(int, rows);
        QFETCH(bool, notice);
        m_f->mock.routeFile("POST", u"/tvdb/login"_s, 200, u"thetvdb/login__ok.json"_s);
        for (const Route& route : routes) {
            // Applies the convention noted at Route::target. An exact route has to win over a
            // prefix that also fits, or the row with an empty second page would get that page as
            // its first.
            if (route.target.endsWith(u'=') || route.target.endsWith(u'/'))
                m_f->mock.routePrefix("GET", route.target, route.status, route.body);
            else
                m_f->mock.route("GET", route.target, route.status, route.body);
        }
        // An operation that was cut short still reports success, because what it read is kept. The
        // search is checked with >= since it returns the hits it met, and a hit repeated on many
        // pages may count more than once while it fills a single row.
        if (operation == u"tvdb episodes"_s)
            QVERIFY(m_f->catalogues->getProviderData(5, u"TVDB"_s, u"en"_s, providers::FetchPart::Episodes));
        else if (operation == u"tmdb episodes"_s)
            QVERIFY(m_f->catalogues->getProviderData(6, u"TMDB"_s, u"en"_s, providers::FetchPart::Episodes));
        else
            QVERIFY(m_f->catalogues->client(Provider::TheMovieDB)->search(u"x"_s, u"en"_s) >= rows);
        QCOMPARE(m_f->mock.requestsTo(counted).size(), requests);
        const QString table = operation.endsWith(u"search"_s) ? u"searchresults"_s : u"episodes"_s;
        QCOMPARE(db().scalar(u"SELECT count(*) FROM "_s + table)->toInt(), rows);
        QCOMPARE(m_f->session.feedback.notifications.size(), notice ? 1 : 0);
    }

    // An answer of the wrong shape (an object where the list belongs: a rate-limit notice,
    // a proxy's page) is a failed fetch that leaves the cache as it was.
    void wrongShapesLeaveTheCacheAsItWas_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<qint64>("showId");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        // The answer comes with status 200 in the test, so neither the status nor a JSON error
        // gives it away: only the object in place of the list does.
        QTest::newRow("TVmaze's rate-limit answer for the episodes")
            << u"TVMAZE"_s << qint64(143) << u"/tvmaze/shows/143/episodes"_s
            << QByteArray(
                   R"({"name":"Too Many Requests","message":"Too many requests","code":0,"status":429})");
        // Page 1 stays good and only page 2 is wrong. The episodes of the first page must
        // therefore not reach the cache either, or the comparison of the rows would show it.
        QTest::newRow("a TheTVDB page whose episodes are an object")
            << u"TVDB"_s << qint64(75397) << u"/tvdb/series/75397/episodes/query?page=2"_s
            << QByteArray(R"({"data":{"id":1,"episodeName":"Odd episode"},"links":{"next":null,"last":2}})");
        QTest::newRow("a TMDB season whose episodes are an object")
            << u"TMDB"_s << qint64(60573) << u"/tmdb/3/tv/60573/season/2"_s + tmdbQuery
            << QByteArray(R"({"episodes":{"id":1,"episode_number":1,"name":"Odd"},"name":"Season 2"})");
        QTest::newRow("a TMDB season that is a list")
            << u"TMDB"_s << qint64(60573) << u"/tmdb/3/tv/60573/season/1"_s + tmdbQuery
            << QByteArray(R"([{"id":1,"episode_number":1,"name":"Odd","air_date":"2001-01-01"}])");
    }
    // Fills the cache from good answers, swaps one answer for the row's odd one and fetches the
    // episodes again. The second fetch must report failure and leave both the episode rows and the
    // update mark alone.
    void wrongShapesLeaveTheCacheAsItWas()
    {
        QFETCH(QString, provider);
        QFETCH(qint64, showId);
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        routeTvdb();
        routeTmdb();
        routeTvmaze();
        // Keeps the fetch to the catalogue under test: with this on, missing details would be
        // looked up at TheTVDB too.
        prefs().GrabMissingFromTVDB = false;
        QVERIFY(m_f->catalogues->getProviderData(showId, provider, u"en"_s,
                                                 providers::FetchPart::ShowAndEpisodes));
        // A real date would not show a change, since a refresh on the same day writes the same one
        // again. A text that no fetch would write does.
        QVERIFY(db().exec(u"UPDATE tvshows SET lastupdated_episodes = 'before'"_s).ok());
        // The episodeid is part of the comparison, so deleting the rows and inserting equal ones
        // would be noticed. ifnull is needed because joining with NULL makes the whole line NULL
        // in SQL, which would hide the other columns of an episode without a title.
        const QString everything =
            u"SELECT episodeid || '|' || providerepisodeid || '|' || airseason || '|' || airepisode || '|' ||"
            u" airepisode_cont || '|' || ifnull(title, '') FROM episodes ORDER BY episodeid"_s;
        const QStringList before = column(db(), everything);
        // Guards the comparison below: two empty lists would be equal as well.
        QVERIFY(before.size() > 10);
        m_f->mock.route("GET", target, 200, body);
        QVERIFY(!m_f->catalogues->getProviderData(showId, provider, u"en"_s, providers::FetchPart::Episodes));
        QCOMPARE(column(db(), everything), before);
        QCOMPARE(db().scalar(u"SELECT lastupdated_episodes FROM tvshows"_s)->toString(), u"before"_s);
    }

    void artworkFromTheTVDBOnlyWhileItIsSwitchedOn_data()
    {
        QTest::addColumn<int>("dataProviders");
        QTest::addColumn<bool>("asked");
        QTest::newRow("every catalogue") << providers::providerBit(Provider::All) << true;
        QTest::newRow("TVmaze alone") << providers::providerBit(Provider::TVMaze) << false;
    }
    // The TVmaze show names its id at TheTVDB, and that record can supply missing artwork. The
    // preference for this is on in both rows, so only the set of switched-on catalogues differs.
    // The record has no route, and the fetch must succeed all the same: borrowed artwork is
    // optional.
    void artworkFromTheTVDBOnlyWhileItIsSwitchedOn()
    {
        QFETCH(int, dataProviders);
        QFETCH(bool, asked);
        routeTvdb();
        routeTvmaze();
        prefs().GrabMissingFromTVDB = true;
        prefs().setDataProviders(dataProviders);
        QVERIFY(m_f->catalogues->getProviderData(143, u"TVMAZE"_s, u"en"_s,
                                                 providers::FetchPart::ShowAndEpisodes));
        // Silicon Valley is 277165 at TheTVDB.
        QCOMPARE(!m_f->mock.requestsTo(u"/tvdb/series/277165"_s).isEmpty(), asked);
    }

    // The name of the target file decides the stored format, not the address or the bytes
    // received. The first three bytes prove that the picture was converted and not just renamed,
    // and the last check that no PNG was left beside it.
    void pngUnderAJpegNameBecomesJpeg()
    {
        m_f->mock.route("GET", u"/tmdbimg/poster.png"_s, 200, pngBytes());
        const QString file = m_f->session.folder.file(u"Posters/TMDB-1-poster.jpg"_s);
        QVERIFY(providers::httpDownload(*m_f->http, m_f->mock.baseUrl() + u"/tmdbimg/poster.png"_s, file));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.read(3), QByteArray("\xFF\xD8\xFF", 3));
        QVERIFY(!QFile::exists(m_f->session.folder.file(u"Posters/TMDB-1-poster.png"_s)));
    }

    // The login token is kept in the client and sent with both searches. The second search reports
    // its hit again, yet the table holds one row, so a repeated hit does not pile up.
    void tvdbLogsInOnceForTwoSearches()
    {
        routeTvdb();
        auto& tvdb = *m_f->catalogues->client(Provider::TheTVDB);
        QCOMPARE(tvdb.search(u"My Name Is Earl"_s, u"en"_s), 1);
        QCOMPARE(tvdb.search(u"My Name Is Earl"_s, u"en"_s), 1);
        const auto logins = m_f->mock.requestsTo(u"/tvdb/login"_s);
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.first().body, QByteArray("{\"apikey\":\"0123456789ABCDEF\"}"));
        const auto searches = m_f->mock.requestsTo(u"/tvdb/search"_s);
        QCOMPARE(searches.size(), 2);
        QVERIFY(searches.first().header("Authorization").startsWith("Bearer eyJ"));
        QCOMPARE(searches.first().header("Accept-Language"), QByteArray("en"));
        QCOMPARE(column(db(), u"SELECT title || '|' || premiereyear || '|' || provider FROM searchresults"_s),
                 QStringList{u"My Name Is Earl|2005|TVDB"_s});
    }

    // The refusal is a readable JSON answer without a usable token. The client must stop there: a
    // search sent without a token would show up in the request list.
    void tvdbRefusedLoginAddsNothing()
    {
        m_f->mock.routeFile("POST", u"/tvdb/login"_s, 401,
                            u"thetvdb/error_401_login__api_key_required.json"_s);
        QCOMPARE(m_f->catalogues->client(Provider::TheTVDB)->search(u"My Name Is Earl"_s, u"en"_s), 0);
        QVERIFY(m_f->mock.requestsTo(u"/tvdb/search"_s).isEmpty());
    }

    // Follows a show through the database after a fetch of two pages. The link, the banner address
    // and the name with the year are composed by the client, so they are compared as finished
    // text. The update mark is a UTC date, which is why the expected value is not taken from local
    // time.
    void tvdbShowAndEpisodesFollowThePages()
    {
        routeTvdb();
        QVERIFY(m_f->catalogues->getProviderData(75397, u"TVDB"_s, u"en"_s,
                                                 providers::FetchPart::ShowAndEpisodes));
        QCOMPARE(m_f->mock.requestsTo(u"/tvdb/series/75397/episodes"_s).size(), 2);
        QCOMPARE(
            column(db(),
                   u"SELECT name || '|' || nameyear || '|' || network || '|' || providerlink || '|' || tvdbid"
                   u" || '|' || lastupdated_episodes FROM tvshows"_s),
            QStringList{u"My Name Is Earl|My Name Is Earl (2005)|NBC|"_s + m_f->mock.baseUrl() +
                        u"/tvdbsite/series/my-name-is-earl|75397|"_s +
                        QDateTime::currentDateTimeUtc().date().toString(u"yyyy-MM-dd"_s)});
        // The catalogue gives picture paths relative to its banner folder; the row must hold the
        // complete address.
        QCOMPARE(db().scalar(u"SELECT bannerurl FROM tvshows"_s)->toString(),
                 m_f->mock.baseUrl() + u"/tvdbsite/banners/graphical/75397-g.jpg"_s);
        QCOMPARE(db().scalar(u"SELECT count(*) FROM episodes"_s)->toInt(), 104);
        // The running number goes on across pages.
        QCOMPARE(db().scalar(u"SELECT max(airepisode_cont) FROM episodes"_s)->toInt(), 104);
        // Artwork whose download failed (the mock has no pictures) leaves no file.
        QVERIFY(QDir(m_f->session.folder.file(u"Banners"_s)).isEmpty());
    }

    // The record has an id, a name and a date but no network, and that alone makes getShow() fail.
    // Nothing may be written in that case, not even a partial row.
    void tvdbShowWithoutNetworkIsNotWritten()
    {
        routeTvdb();
        m_f->mock.route(
            "GET", u"/tvdb/series/75397"_s, 200,
            R"({"data":{"id":75397,"seriesName":"No Network","firstAired":"2005-09-20","overview":"x"}})");
        QVERIFY(!m_f->catalogues->client(Provider::TheTVDB)->getShow(75397, u"en"_s));
        QCOMPARE(db().scalar(u"SELECT count(*) FROM tvshows"_s)->toInt(), 0);
    }

    // The mask 31 asks all three catalogues. Those without a key drop out before the login, so no
    // request reaches them, and TVmaze still delivers its three hits. The notices appear once for
    // two searches, so the clients have to remember that they were given.
    void missingKeysSkipTheirCataloguesOnce()
    {
        providers::CatalogueConfig config = providers::CatalogueConfig::withEnvironment();
        config.tvdbApiKey.clear();
        config.tmdbApiKey.clear();
        m_f->remake(config);
        routeTvmaze();
        QCOMPARE(m_f->catalogues->searchAllProviders(u"silicon valley"_s, 31, u"en"_s, false), 3);
        QCOMPARE(m_f->catalogues->searchAllProviders(u"silicon valley"_s, 31, u"en"_s, false), 3);
        QVERIFY(m_f->mock.requestsTo(u"/tvdb"_s).isEmpty());
        QVERIFY(m_f->mock.requestsTo(u"/tmdb"_s).isEmpty());
        QCOMPARE(m_f->session.feedback.notifications,
                 (QStringList{u"Kelvo: TheTVDB is skipped: no TheTVDB API key is set."_s,
                              u"Kelvo: TMDB is skipped: no TMDB API key is set."_s}));
    }

    // The reference to the client is taken once and used across both key changes, so setApiKeys()
    // must change the existing client and not put a new one in its place.
    void keysEnteredWhileRunningAreUsedAtOnce()
    {
        providers::CatalogueConfig config = providers::CatalogueConfig::withEnvironment();
        config.tvdbApiKey.clear();
        m_f->remake(config);
        routeTvdb();
        auto& tvdb = *m_f->catalogues->client(Provider::TheTVDB);
        QCOMPARE(tvdb.search(u"My Name Is Earl"_s, u"en"_s), 0);
        QVERIFY(m_f->mock.requestsTo(u"/tvdb"_s).isEmpty());
        m_f->catalogues->setApiKeys(u"AAAAAAAAAAAAAAAA"_s, config.tmdbApiKey);
        QCOMPARE(tvdb.search(u"My Name Is Earl"_s, u"en"_s), 1);
        // A replaced key logs in again instead of going on with the old login.
        m_f->catalogues->setApiKeys(u"BBBBBBBBBBBBBBBB"_s, config.tmdbApiKey);
        QCOMPARE(tvdb.search(u"My Name Is Earl"_s, u"en"_s), 1);
        const auto logins = m_f->mock.requestsTo(u"/tvdb/login"_s);
        QCOMPARE(logins.size(), 2);
        QCOMPARE(logins.first().body, QByteArray("{\"apikey\":\"AAAAAAAAAAAAAAAA\"}"));
        QCOMPARE(logins.last().body, QByteArray("{\"apikey\":\"BBBBBBBBBBBBBBBB\"}"));
    }

    // The first page announces the second, and the reading stops there without trying a third: two
    // requests. The result is the sum over both pages, and the 21 rows show that no hit of the
    // second page replaced one of the first.
    void tmdbSearchReadsEveryPage()
    {
        const QString search = u"/tmdb/3/search/tv"_s + tmdbQuery + u"&query=dallas&page="_s;
        m_f->mock.routeFile("GET", search + u'1', 200, u"tmdb/search_tv__dallas__page1_of_2.json"_s);
        m_f->mock.routeFile("GET", search + u'2', 200, u"tmdb/search_tv__dallas__page2_of_2.json"_s);
        QCOMPARE(m_f->catalogues->client(Provider::TheMovieDB)->search(u"dallas"_s, u"en"_s), 21);
        QCOMPARE(m_f->mock.requestsTo(u"/tmdb/3/search"_s).size(), 2);
        QCOMPARE(db().scalar(u"SELECT count(*) FROM searchresults WHERE provider = 'TMDB'"_s)->toInt(), 21);
    }

    // The four seasons with an answer are kept, and the 404 for season 4 ends the loop without
    // making the fetch fail.
    void tmdbSeasonsEndAtTheFirstError()
    {
        routeTmdb();
        prefs().GrabMissingFromTVDB = false;
        QVERIFY(m_f->catalogues->getProviderData(60573, u"TMDB"_s, u"en"_s,
                                                 providers::FetchPart::ShowAndEpisodes));
        QStringList seasons;
        // The target "/tmdb/3/tv/60573/season/4?api_key=..." starts with a slash, so field 0 is
        // empty and field 6 is "4?api_key=...". Cutting at the question mark leaves "4".
        for (const auto& request : m_f->mock.requestsTo(u"/tmdb/3/tv/60573/season/"_s))
            seasons << request.target.section(u'/', 6, 6).section(u'?', 0, 0);
        QCOMPARE(seasons, (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
        // Specials and seasons 1 to 3: 33 episodes in all.
        QCOMPARE(db().scalar(u"SELECT count(*) FROM episodes"_s)->toInt(), 5 + 8 + 10 + 10);
        // The last field is an empty text. It has to be empty and not NULL, since a NULL in any
        // column would turn the whole joined line into NULL.
        QCOMPARE(
            column(db(),
                   u"SELECT nameyear || '|' || network || '|' || tvdbid || '|' || bannerurl FROM tvshows"_s),
            QStringList{u"Silicon Valley (2014)|HBO|277165|"_s});
    }

    // Text that is not JSON ends the seasons just as an error does: seasons 0, 1 and 2 are asked
    // for, season 3 is not, and the call still succeeds. This differs from JSON of the wrong
    // shape, which makes the whole fetch fail in wrongShapesLeaveTheCacheAsItWas.
    void tmdbStopsAtAnAnswerThatIsNotJson()
    {
        routeTmdb();
        m_f->mock.route(
            "GET", u"/tmdb/3/tv/60573/season/2"_s + tmdbQuery, 200,
            "<html><body>A proxy says hello, and this page is long enough to count.</body></html>");
        QVERIFY(m_f->catalogues->client(Provider::TheMovieDB)->getEpisodes(60573, u"en"_s));
        QCOMPARE(m_f->mock.requestsTo(u"/tmdb/3/tv/60573/season/"_s).size(), 3);
    }

    // With another language the catalogue is left out before a request is made, so the result of 0
    // does not come from a failed search. The same search in English proves that the route was
    // there.
    void tvmazeIsEnglishOnly()
    {
        routeTvmaze();
        QCOMPARE(m_f->catalogues->searchAllProviders(u"silicon valley"_s, 16, u"de"_s, false), 0);
        QVERIFY(m_f->mock.requests().isEmpty());
        QCOMPARE(m_f->catalogues->searchAllProviders(u"silicon valley"_s, 16, u"en"_s, false), 3);
    }

    // TVmaze supplies the show, its episodes and the poster, and TheTVDB the banner that TVmaze
    // lacks. The id that leads from one to the other is stored as tvdbid.
    void tvmazeShowEpisodesAndBorrowedArtwork()
    {
        routeTvmaze();
        routeTvdb();
        m_f->mock.route("GET", u"/tvmazeimg/uploads/images/original_untouched/104/261725.jpg"_s, 200,
                        pngBytes());
        // Only the banner is there to be borrowed: the fanart is empty, and the poster is already
        // supplied by TVmaze. The poster path has no route either.
        m_f->mock.route(
            "GET", u"/tvdb/series/277165"_s, 200,
            R"({"data":{"id":277165,"seriesName":"Silicon Valley","firstAired":"2014-04-06","network":"HBO",)"
            R"("banner":"graphical/277165-g.jpg","fanart":"","poster":"posters/277165-1.jpg","slug":"silicon-valley"}})");
        m_f->mock.route("GET", u"/tvdbsite/banners/graphical/277165-g.jpg"_s, 200, pngBytes());
        QVERIFY(m_f->catalogues->getProviderData(143, u"TVMAZE"_s, u"en"_s,
                                                 providers::FetchPart::ShowAndEpisodes));

        QCOMPARE(column(db(), u"SELECT tvdbid || '|' || lastupdated_provider || '|' || bannerurl FROM tvshows"
                              u" WHERE provider = 'TVMAZE'"_s),
                 QStringList{u"277165|2017-06-26|"_s + m_f->mock.baseUrl() +
                             u"/tvdbsite/banners/graphical/277165-g.jpg"_s});
        // The running number written by this client starts at 0. It is provisional:
        // ShowCache::renumberEpisodes assigns numbers from 1, as the renumbering test shows.
        QCOMPARE(
            column(
                db(),
                u"SELECT airepisode_cont FROM episodes WHERE provider = 'TVMAZE' ORDER BY episodeid LIMIT 2"_s),
            (QStringList{u"0"_s, u"1"_s}));
        const providers::Artwork& artwork = m_f->catalogues->artwork();
        const LongShowId id = providers::makeLongShowId(143, Provider::TVMaze);
        // These names are worked out from the show id and the kind of picture, so the files can be
        // found without the database. The missing fanart must not leave an empty file.
        QVERIFY(QFile::exists(artwork.fileName(id, providers::ArtworkKind::Poster)));
        QVERIFY(QFile::exists(artwork.fileName(id, providers::ArtworkKind::Banner)));
        QVERIFY(!QFile::exists(artwork.fileName(id, providers::ArtworkKind::Fanart)));

        // A second fetch downloads nothing again.
        const int before = int(m_f->mock.requestsTo(u"/tvmazeimg"_s).size());
        QVERIFY(m_f->catalogues->getProviderData(143, u"TVMAZE"_s, u"en"_s, providers::FetchPart::Show));
        QCOMPARE(m_f->mock.requestsTo(u"/tvmazeimg"_s).size(), before);
    }

    // Entries of an episode list that are not episodes (null, a number, a text, a list) are
    // skipped: they never become an episode with the id 0.
    void tvmazeEpisodeListsSkipWhatIsNoEpisode()
    {
        routeTvmaze();
        // The junk stands between two real episodes, so the test also shows that reading goes on
        // after it. Unlike an object in place of the list, odd entries do not make the fetch fail.
        m_f->mock.route("GET", u"/tvmaze/shows/143/episodes"_s, 200,
                        R"([{"id":11,"season":1,"number":1,"name":"First","airdate":"2014-04-06"},)"
                        R"(null,7,"junk",[1,2],)"
                        R"({"id":12,"season":1,"number":2,"name":"Second","airdate":"2014-04-13"}])");
        QVERIFY(m_f->catalogues->getProviderData(143, u"TVMAZE"_s, u"en"_s, providers::FetchPart::Episodes));
        QCOMPARE(column(db(), u"SELECT providerepisodeid || '|' || airseason || '|' || airepisode || '|' ||"
                              u" title FROM episodes ORDER BY airepisode"_s),
                 (QStringList{u"11|1|1|First"_s, u"12|1|2|Second"_s}));
    }

    // Addresses a catalogue gives as http are stored as https: the pictures and the show's
    // page are then fetched and opened over a secure connection.
    void catalogueLinksAreStoredAsHttps()
    {
        // The row is written without a client, so the change of scheme must happen in
        // writeShowRow() and holds for every caller of it. Only the scheme may change: the banner,
        // already https, stays as it is.
        providers::ShowRow show = providers::ShowRow::of(u"TVMAZE"_s, 5, u"en"_s);
        show.name = u"Show"_s;
        show.nameYear = u"Show (2001)"_s;
        show.posterUrl = u"http://static.tvmaze.com/uploads/images/original_untouched/1/2.jpg"_s;
        show.bannerUrl = u"https://already.secure/banner.jpg"_s;
        show.providerLink = u"http://www.tvmaze.com/shows/5/show"_s;
        QVERIFY(providers::writeShowRow(db(), show).ok());
        QCOMPARE(column(db(), u"SELECT posterurl || ' ' || bannerurl || ' ' || providerlink FROM tvshows"_s),
                 QStringList{u"https://static.tvmaze.com/uploads/images/original_untouched/1/2.jpg"
                             u" https://already.secure/banner.jpg https://www.tvmaze.com/shows/5/show"_s});
    }

    // The episodes are asked for only after the show itself was read. A fetch that went on
    // regardless would store episodes without a show.
    void tvmazeUnknownShowFetchesNoEpisodes()
    {
        routeTvmaze();
        QVERIFY(!m_f->catalogues->getProviderData(999, u"TVMAZE"_s, u"en"_s,
                                                  providers::FetchPart::ShowAndEpisodes));
        QVERIFY(m_f->mock.requestsTo(u"/tvmaze/shows/999/episodes"_s).isEmpty());
    }

    // A second fetch must update the rows it finds by the catalogue's episode id and keep their
    // episodeid. The final count of 38 makes sure that two empty lists were not compared.
    void episodeIdsStayStableOverARefresh()
    {
        routeTvmaze();
        QVERIFY(m_f->catalogues->getProviderData(143, u"TVMAZE"_s, u"en"_s, providers::FetchPart::Episodes));
        const QStringList before =
            column(db(), u"SELECT providerepisodeid || ':' || episodeid FROM episodes ORDER BY 1"_s);
        QVERIFY(m_f->catalogues->getProviderData(143, u"TVMAZE"_s, u"en"_s, providers::FetchPart::Episodes));
        QCOMPARE(column(db(), u"SELECT providerepisodeid || ':' || episodeid FROM episodes ORDER BY 1"_s),
                 before);
        QCOMPARE(before.size(), 38);
    }

    void searchCleanUpAndEntries()
    {
        // Several catalogues are switched on, so the entries carry the catalogue's name in
        // brackets. Further down a single one is on and the name is left out.
        prefs().setDataProviders(31);
        QVERIFY(
            db().execScript(u"INSERT INTO searchresults (providerid, provider, title, premiereyear) VALUES"
                            u" (1, 'TVDB', 'Stargate SG-1', '1997'), (2, 'TMDB', 'Doctor Who', '2005'),"
                            u" (3, 'TVMAZE', 'abc', ''), (4, 'TVDB', 'Abd', '2001');"_s)
                .ok());
        m_f->catalogues->cleanUpSearchResults(u"(unbalanced [pattern"_s); // must not fail
        QCOMPARE(db().scalar(u"SELECT count(*) FROM searchresults"_s)->toInt(), 0);
        QVERIFY(
            db().execScript(u"INSERT INTO searchresults (providerid, provider, title, premiereyear) VALUES"
                            u" (1, 'TVDB', 'Stargate SG-1', '1997'), (2, 'TMDB', 'Doctor Who', '2005'),"
                            u" (3, 'TVMAZE', 'abc', ''), (4, 'TVDB', 'Abd', '2001');"_s)
                .ok());
        const QList<providers::SearchResultEntry> all = m_f->catalogues->searchResultEntries();
        QCOMPARE(all.size(), 4);
        QCOMPARE(all[0].text, u"Abd (2001) [TVDB]"_s); // byte order: upper case first
        QCOMPARE(all[1].text, u"Doctor Who (2005) [TMDB]"_s);
        QCOMPARE(all[2].id, providers::makeLongShowId(1, Provider::TheTVDB));
        // Without a premiere year the brackets for the year are dropped instead of being shown
        // empty.
        QCOMPARE(all[3].text, u"abc [TVMAZE]"_s);
        // Rows whose title does not contain the text are deleted. The text is lower case and the
        // title is not, so the comparison ignores case.
        m_f->catalogues->cleanUpSearchResults(u"sg-1"_s);
        QCOMPARE(column(db(), u"SELECT title FROM searchresults"_s), QStringList{u"Stargate SG-1"_s});
        // The value 4 has a single bit set, so one catalogue is on and the entry needs no name
        // behind it to be clear.
        prefs().setDataProviders(4);
        QCOMPARE(m_f->catalogues->searchResultEntries().first().text, u"Stargate SG-1 (1997)"_s);
        // With its first episode cached, a hit takes that episode's year when asked to.
        QVERIFY(
            db().exec(
                    u"INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason,"
                    u" airepisode, firstaired, title) VALUES (9, 1, 'en', 'TVDB', 1, 1, '1998-07-27', 'x')"_s)
                .ok());
        // The cached episode 1 of season 1 aired in 1998 while the search hit says 1997. The
        // setting alone decides which year is shown, so the test reads the entry with it off and
        // on.
        prefs().TVShowYearFirstSeasonFirstEpisode = false;
        QCOMPARE(m_f->catalogues->searchResultEntries().first().text, u"Stargate SG-1 (1997)"_s);
        prefs().TVShowYearFirstSeasonFirstEpisode = true;
        QCOMPARE(m_f->catalogues->searchResultEntries().first().text, u"Stargate SG-1 (1998)"_s);
    }

    // Checks the running numbers, the whole numbers and the column widths that renumberEpisodes()
    // derives from the fractional numbers. Season 0 has 2 episodes, season 1 has 10 and season 2
    // has 12. The specials have their own count, so season 2 begins at 10 + 1 = 11 and ends at 10
    // + 12 = 22.
    void renumberingCountsRegularEpisodes()
    {
        QVERIFY(
            db().exec(
                    u"INSERT INTO tvshows (providerid, provider, language, name) VALUES (1, 'TVDB', 'en', 'S')"_s)
                .ok());
        // Only the fractional numbers are filled in. The columns airepisode, dvdepisode and both
        // running numbers are left to renumberEpisodes(), so the values read later cannot come
        // from here.
        db::Statement insert = db().prepare(
            u"INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason, "
            u"airepisode_float,"
            u" dvdseason, dvdepisode_float, title) VALUES (:pe, 1, 'en', 'TVDB', :s, :e, :s, :dvd, 't')"_s);
        int pe = 0;
        // Each season is inserted last episode first, so row ids run against the numbers.
        for (const auto& [season, count] : {std::pair{0, 2}, std::pair{1, 10}, std::pair{2, 12}}) {
            for (int e = count; e >= 1; --e) {
                // SQLite does not accept new values for a statement that has run until it is
                // reset.
                insert.reset();
                QVERIFY(insert.bind(":pe", ++pe)
                            .bind(":s", season)
                            .bind(":e", e)
                            .bind(":dvd", e == 2 ? 1.5 : e)
                            .run()
                            .ok());
            }
        }
        // The same show in another language: renumbering English gives it plain numbers.
        QVERIFY(db().exec(uR"sql(
INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason, airepisode_float,
                      airepisode_cont, dvdseason, dvdepisode_float, dvdepisode_cont, title)
VALUES (1000, 1, 'de', 'TVDB', 2, 3.5, 77, 2, 4, 78, 't')
)sql"_s)
                    .ok());
        catalogue::ShowCache cache(db(), prefs(), *m_f->catalogues);
        cache.renumberEpisodes(1, u"TVDB"_s, u"en"_s);
        // Without the filter on the language the German episode of season 2 would be in the list
        // too.
        QCOMPARE(column(db(), u"SELECT airepisode_cont FROM episodes WHERE language = 'en' AND airseason = 2"
                              u" ORDER BY airepisode LIMIT 2"_s),
                 (QStringList{u"11"_s, u"12"_s}));
        QCOMPARE(
            db().scalar(u"SELECT airepisode_cont FROM episodes WHERE airseason = 2 AND airepisode = 12"_s)
                ->toInt(),
            22);
        // The DVD numbers of season 1 are 1, 1.5, 3 and so on. Episode 1.5 takes a place of its
        // own in the running count, so the first three are 1, 2 and 3.
        QCOMPARE(column(db(), u"SELECT dvdepisode_cont FROM episodes WHERE language = 'en' AND dvdseason = 1"
                              u" ORDER BY dvdepisode_float LIMIT 3"_s),
                 (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        // The air number 3.5 is cut to 3, and the running numbers 77 and 78 give way to the
        // episode's own numbers 3 and 4.
        QCOMPARE(column(db(), u"SELECT airepisode || ' ' || airepisode_cont || ' ' || dvdepisode_cont"
                              u" FROM episodes WHERE language = 'de'"_s),
                 QStringList{u"3 3 4"_s});
        // The specials count 1 and 2 by themselves. Were they part of the main count, season 2
        // would begin at 13.
        QCOMPARE(column(db(), u"SELECT airepisode_cont FROM episodes WHERE airseason = 0 ORDER BY 1"_s),
                 (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(
            db().scalar(u"SELECT dvdepisode FROM episodes WHERE dvdepisode_float = 1.5 AND dvdseason = 1"_s)
                ->toInt(),
            1);
        // Three widths written side by side: the largest running number 22 and the largest episode
        // number 12 have two digits, the largest season number 2 has one.
        QCOMPARE(
            column(db(),
                   u"SELECT maxlen_airepisode_cont || maxlen_airepisode || maxlen_airseason FROM tvshows"_s),
            QStringList{u"221"_s});

        // A long season of specials widens the numbers only when season 0 counts.
        QVERIFY(db().exec(u"UPDATE episodes SET airepisode_float = 100, dvdepisode_float = 100"
                          u" WHERE language = 'en' AND airseason = 0 AND airepisode = 2"_s)
                    .ok());
        // The widths are stored with the show, so a changed setting takes effect only after the
        // next renumbering. With specials counted, the number 100 raises both episode widths from
        // 2 to 3; the season width stays 1.
        for (const bool ignored : {true, false}) {
            prefs().IgnoreSeason0ForEpisodes = ignored;
            cache.renumberEpisodes(1, u"TVDB"_s, u"en"_s);
            QCOMPARE(db().scalar(u"SELECT maxlen_airepisode || maxlen_dvdepisode || maxlen_airseason"
                                 u" FROM tvshows"_s)
                         ->toString(),
                     ignored ? u"221"_s : u"331"_s);
        }
        // Back to two digits, which the padded "01" in the list below depends on.
        prefs().IgnoreSeason0ForEpisodes = true;
        cache.renumberEpisodes(1, u"TVDB"_s, u"en"_s);

        // Headers are entries of the same list: index 0 is the header of the specials, 1 and 2 are
        // the two specials, and 3 is the header of season 1. Code that goes by the index has to
        // ask isHeader() first.
        const QList<catalogue::EpisodeListEntry> list =
            cache.episodeList(providers::makeLongShowId(1, Provider::TheTVDB), u"en"_s, {});
        QCOMPARE(list.first().text, u"__Specials"_s);
        QVERIFY(list.first().isHeader());
        QCOMPARE(list[1].text, u"01\tt"_s);
        QCOMPARE(list[3].text, u"__Season 1"_s);
    }

    // A negative number of days switches expiry off, 0 keeps a show for the rest of the day it was
    // fetched, and a positive number is an age in days. The rows stay a day away from the limit of
    // seven, so they do not settle what happens on the seventh day itself.
    void freshnessFollowsTheExpiryDays_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("fetched");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("never expires") << -1 << u"2001-01-01"_s << true;
        QTest::newRow("same day only: today") << 0 << u"today"_s << true;
        QTest::newRow("same day only: yesterday") << 0 << u"-1 day"_s << false;
        QTest::newRow("seven days: six ago") << 7 << u"-6 days"_s << true;
        QTest::newRow("seven days: eight ago") << 7 << u"-8 days"_s << false;
    }
    void freshnessFollowsTheExpiryDays()
    {
        QFETCH(int, days);
        QFETCH(QString, fetched);
        QFETCH(bool, fresh);
        // Turns the table's text into an SQL expression: "today" becomes date('now'), "-6 days"
        // becomes date('now', '-6 days'), and anything else a quoted date. The database works out
        // the relative dates when the row is inserted, so the table holds no date that grows old.
        const QString date = fetched == u"today"_s      ? u"date('now')"_s
                             : fetched.startsWith(u'-') ? u"date('now', '"_s + fetched + u"')"_s
                                                        : u"'"_s + fetched + u"'"_s;
        QVERIFY(db().exec(u"INSERT INTO tvshows (providerid, provider, language, name, lastupdated_local)"
                          u" VALUES (5, 'TVMAZE', 'en', 'S', "_s +
                          date + u")"_s)
                    .ok());
        prefs().DateExpirationDays = days;
        catalogue::ShowCache cache(db(), prefs(), *m_f->catalogues);
        QCOMPARE(cache.freshShow(u"TVMAZE"_s, 5, u"en"_s).has_value(), fresh);
        // A stale show is fetched again when its details are asked for.
        (void)cache.showDetails(providers::makeLongShowId(5, Provider::TVMaze), u"en"_s, false);
        // Show 5 has no route, so the new fetch fails, but the mock still records the attempt.
        // That is enough to tell a stale show from a fresh one.
        QCOMPARE(m_f->mock.requestsTo(u"/tvmaze/shows/5"_s).size(), fresh ? 0 : 1);
    }

    // Two calls of getEpisodes() lead to one request and one line in the history. The width of 2
    // shows that the episodes were also renumbered on the way, as the clients do not fill it in
    // the other tests.
    void getEpisodesUsesTheCacheAndRecordsHistory()
    {
        routeTvmaze();
        catalogue::ShowCache cache(db(), prefs(), *m_f->catalogues);
        const LongShowId id = providers::makeLongShowId(143, Provider::TVMaze);
        QVERIFY(cache.showDetails(id, u"en"_s, false));
        cache.getEpisodes(id, u"en"_s);
        cache.getEpisodes(id, u"en"_s);
        QCOMPARE(m_f->mock.requestsTo(u"/tvmaze/shows/143/episodes"_s).size(), 1);
        QCOMPARE(column(db(), u"SELECT nameyear FROM history"_s),
                 QStringList{u"Silicon Valley (2014) [TVMAZE]"_s});
        QCOMPARE(db().scalar(u"SELECT maxlen_airepisode FROM tvshows WHERE provider = 'TVMAZE'"_s)->toInt(),
                 2);

        (void)cache.forceRefresh(id, u"en"_s);
        // forceRefresh() goes to the catalogue although the cache is fresh.
        QCOMPARE(m_f->mock.requestsTo(u"/tvmaze/shows/143/episodes"_s).size(), 2);
        // The prefix also matches the two requests for the episodes, so they are taken off: 4 - 2
        // leaves two requests for the show, one from showDetails() and one from forceRefresh().
        QCOMPARE(m_f->mock.requestsTo(u"/tvmaze/shows/143"_s).size() - 2, 2);
    }

    // Walks through the states of the browser: a search, a chosen show, an edited text, no
    // catalogue switched on, and a choice that fails. The single search request counted near the
    // end shows that the later searches were answered without asking TVmaze again.
    void searchCommandListsTheCurrentShowAlone()
    {
        routeTvmaze();
        catalogue::ShowCache cache(db(), prefs(), *m_f->catalogues);
        catalogue::ShowBrowser browser(db(), prefs(), *m_f->catalogues, cache);
        const auto found = browser.search(u"silicon valley"_s, u"en"_s);
        QCOMPARE(found.size(), 3);
        QVERIFY(browser.select(found[1].id, u"en"_s));
        QCOMPARE(browser.currentShow(), providers::makeLongShowId(143, Provider::TVMaze));
        // Search again without typing: that show alone, with its catalogue.
        const auto again = browser.search(u"silicon valley"_s, u"en"_s);
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first().text, u"Silicon Valley (2014) [TVMAZE]"_s);
        // Once the text was edited, the chosen show no longer stands in for the result, and an
        // empty text finds nothing.
        browser.searchTextEdited();
        QCOMPARE(browser.search(QString(), u"en"_s).size(), 0);
        prefs().setDataProviders(0);
        QCOMPARE(browser.search(u"silicon valley"_s, u"en"_s).size(), 0);
        QCOMPARE(m_f->mock.requestsTo(u"/tvmaze/search"_s).size(), 1);
        // Show 999 is answered with 404. A failed choice also clears the show chosen before, so
        // the browser does not go on showing 143 as the current one.
        QVERIFY(!browser.select(providers::makeLongShowId(999, Provider::TVMaze), u"en"_s));
        QCOMPARE(browser.currentShow().value, -1);
    }

    // Only two states have a text, and "Continuing" is shown under another word. Any other state,
    // such as "Returning Series", gives an empty text, as does a missing one, so the caller can
    // append the result without a check.
    void statusTexts()
    {
        QCOMPARE(catalogue::statusText(u"Continuing"_s), u"(Running)"_s);
        QCOMPARE(catalogue::statusText(u"Ended"_s), u"(Ended)"_s);
        QCOMPARE(catalogue::statusText(u"Returning Series"_s), QString());
        QCOMPARE(catalogue::statusText(QString()), QString());
    }
};

// Runs the slots in the order they are declared, which keeps the libcurl test ahead of every
// request, and creates an application object without a GUI; QImage needs none. The class is
// declared in a source file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(CataloguesTest)
#include "tst_catalogues.moc"

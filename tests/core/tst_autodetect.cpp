// AutoDetect on real files and real database rows, with the catalogues served by the mock.
#include "CatalogueFixture.h"
#include "TestSupport.h"
#include "autodetect/AutoDetect.h"
#include "catalogue/EpisodeOrders.h"
#include "catalogue/ShowCache.h"
#include "media/FFprobe.h"
#include "providers/CatalogueConfig.h"
#include "providers/Catalogues.h"
#include "renamelist/FileIntake.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;
using test::column;
using test::MockCatalogue;

// Checks pairing of files with episodes end to end: a test routes catalogue answers on the mock or
// writes rows straight into the database, imports file names, then reads the rename tables, the
// notes and the log back. Each test, and each data row, gets its own fixture and a new chain of
// cache, list, detector and intake from init(), so nothing carries over. The settings and the
// list's context have to be set before the import, since that is the call that detects and pairs.
// Requests recorded by the mock show whether an answer came from the cache or from a catalogue.
class AutoDetectTest : public QObject
{
    Q_OBJECT
private:
    // Owns the database, the settings, the catalogues and the mock that the members below are
    // built on. It is declared first, so that plain destruction in reverse order would also take
    // it away last.
    std::unique_ptr<test::CatalogueFixture> m_f;
    std::unique_ptr<catalogue::ShowCache> m_cache;
    std::unique_ptr<renamelist::RenameList> m_list;
    std::unique_ptr<autodetect::AutoDetect> m_autoDetect;
    // Points at a program that does not exist, so no media data can come from it.
    std::unique_ptr<media::FFprobe> m_ffprobe;
    // The entry point of nearly every test. It is built from the list, the prober and the
    // detector, so it has to go before any of them.
    std::unique_ptr<renamelist::FileIntake> m_intake;

    const db::Database& db() const { return m_f->db(); }
    db::Prefs& prefs() { return m_f->prefs(); }

    // Puts the files into the folder "in" of the session's temporary place and hands them over in
    // one call, which makes them one batch. Several tests depend on that: what the detector
    // remembers between files lasts for one call of this helper. The order of the names is the
    // order in which the files are taken in.
    renamelist::ImportResult import(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names) {
            paths << m_f->session.folder.file(u"in/"_s + name);
            // The files must exist but are left empty, so the name is the one thing that can tell
            // which episode a file holds.
            test::writeFile(paths.last(), {});
        }
        return m_intake->importFiles(paths);
    }
    // Each file with the new name of its paired episode (or "-").
    QStringList outcome() const
    {
        // The left join keeps files that have no episode, and ifnull turns their missing name into
        // "-". Sorting by row gives the order of the list after the import, which puts paired
        // files first, so expected values often differ from the order the names were passed in.
        return column(db(),
                      u"SELECT f.cleanfilename || ' => ' || ifnull(r.cleanfilename, '-') FROM rename_files f"
                      u" LEFT JOIN rename_episodes r ON r.fileid = f.fileid ORDER BY f.row"_s);
    }
    // Reads the account that detection left for one file. The key is the name without folder and
    // extension, spelled as in the file: "silicon valley 2x01.avi" is found as "silicon valley
    // 2x01".
    QString note(const QString& clean) const
    {
        return db()
            .scalar(u"SELECT error FROM rename_files WHERE cleanfilename = :c"_s, {{":c", clean}})
            ->toString();
    }
    // Gives the mock the show and its episode list but no search answer, so a test that goes
    // through the online search has to route that itself.
    void routeSiliconValley()
    {
        m_f->mock.routeFile("GET", u"/tvmaze/shows/143"_s, 200, u"tvmaze/shows_143__silicon_valley.json"_s);
        m_f->mock.routeFile("GET", u"/tvmaze/shows/143/episodes"_s, 200,
                            u"tvmaze/shows_143_episodes__silicon_valley.json"_s);
    }
    // Fills the cache the way the program does, through the catalogues, so the rows carry today's
    // update dates and a later import has no reason to refresh them.
    void cacheSiliconValley()
    {
        routeSiliconValley();
        QVERIFY(m_f->catalogues->getProviderData(143, u"TVMAZE"_s, u"en"_s,
                                                 providers::FetchPart::ShowAndEpisodes));
        // Forgets the requests made while filling the cache, so that a test can demand that the
        // import made none. The routes stay: missingEpisodeIsFetchedAndDuplicatesAreRefused has
        // its episodes fetched again without routing them anew.
        m_f->mock.clear();
    }

    // Routes one language of the TMDB show. The key and the language are part of each address, so
    // the answers for "en" and "de" are separate and a request in a language that was not routed
    // finds nothing here. With a `showStatus` other than 200 the show itself is refused, while its
    // external ids, seasons and search are still answered.
    void routeTmdb(const QString& language, int showStatus = 200)
    {
        const QString query =
            u"?api_key="_s + QString::fromLatin1(MockCatalogue::tmdbKey) + u"&language="_s + language;
        m_f->mock.routeFile("GET", u"/tmdb/3/tv/60573/external_ids"_s + query, 200,
                            u"tmdb/tv_60573_external_ids.json"_s);
        // The body has to go with the status: an error status is sent with the catalogue's error
        // document, not with the show.
        m_f->mock.routeFile("GET", u"/tmdb/3/tv/60573"_s + query, showStatus,
                            showStatus == 200 ? u"tmdb/tv_60573__silicon_valley.json"_s
                                              : u"tmdb/error_404_status34__resource_not_found.json"_s);
        const QStringList seasons = {u"tv_60573_season_0__specials"_s, u"tv_60573_season_1"_s,
                                     u"tv_60573_season_2"_s, u"tv_60573_season_3"_s};
        // The index in the list is the season's number in the address, so the specials must stay
        // first: index 0 becomes /season/0 and index 3 becomes /season/3.
        for (int season = 0; season < seasons.size(); ++season)
            m_f->mock.routeFile("GET", u"/tmdb/3/tv/60573/season/"_s + QString::number(season) + query, 200,
                                u"tmdb/"_s + seasons[season] + u".json"_s);
        // The season after the last one in the list is answered as not found, so asking one season
        // too far gets a proper error document.
        m_f->mock.routeFile("GET", u"/tmdb/3/tv/60573/season/4"_s + query, 404,
                            u"tmdb/error_404_status34__resource_not_found.json"_s);
        // The search text arrives percent-encoded: %25 is a percent sign and %20 a space, so the
        // title asked for is "%silicon valley%". One page with one result leaves nothing to choose
        // between.
        m_f->mock.route("GET", u"/tmdb/3/search/tv"_s + query + u"&query=%25silicon%20valley%25&page=1"_s,
                        200,
                        R"({"page":1,"total_pages":1,"total_results":1,"results":[{"id":60573,)"
                        R"("name":"Silicon Valley","first_air_date":"2014-04-06","overview":"x"}]})");
    }

private slots:
    // Qt Test calls this before every test function and again before every row of a data-driven
    // one. The objects are made in the order they need each other: the detector takes the cache
    // and the list, and the intake takes the list, the prober and the detector.
    void init()
    {
        m_f = std::make_unique<test::CatalogueFixture>();
        // Set before the objects are built and before any import. A test that wants other settings
        // changes them afterwards in its own body, and the next init() starts from a new fixture.
        prefs().AutoDetectShow = true;
        prefs().GrabMissingFromTVDB = false;
        m_cache = std::make_unique<catalogue::ShowCache>(db(), prefs(), *m_f->catalogues);
        m_list = std::make_unique<renamelist::RenameList>(db(), prefs(), m_f->session.feedback);
        m_autoDetect = std::make_unique<autodetect::AutoDetect>(db(), prefs(), *m_f->catalogues, *m_cache,
                                                                *m_list, m_f->session.feedback);
        // The path leads nowhere on purpose: the tests are about names, and must not depend on a
        // prober being installed on the machine.
        m_ffprobe = std::make_unique<media::FFprobe>(u"/nonexistent/ffprobe"_s);
        m_intake = std::make_unique<renamelist::FileIntake>(db(), prefs(), *m_list, *m_ffprobe,
                                                            m_autoDetect.get(), m_f->session.feedback);
    }
    // Takes the objects down in the reverse order of init(), users before what they use, with the
    // fixture and its database last. The prober is left standing; init() replaces it at a time
    // when no intake exists any more.
    void cleanup()
    {
        m_intake.reset();
        m_autoDetect.reset();
        m_list.reset();
        m_cache.reset();
        m_f.reset();
    }

    void localPassPairsFromTheCache()
    {
        cacheSiliconValley();
        // Three cases in one batch: a dotted name with SxxEyy, a lower-case name with the 2x01
        // form, and a name that gives neither show nor number.
        QVERIFY(import({u"Silicon.Valley.S01E02.720p.mkv"_s, u"silicon valley 2x01.avi"_s, u"holiday.mkv"_s})
                    .imported);
        QCOMPARE(
            outcome(),
            (QStringList{u"Silicon.Valley.S01E02.720p => Silicon Valley (2014) - 01x02 - The Cap Table"_s,
                         u"silicon valley 2x01 => Silicon Valley (2014) - 02x01 - Sand Hill Shuffle"_s,
                         u"holiday => -"_s}));
        // The show was stored a moment ago and so counts as updated today. Any request here would
        // mean that the local pass refreshed or searched without need.
        QVERIFY(m_f->mock.requests().isEmpty());
        const QString paired = note(u"Silicon.Valley.S01E02.720p"_s);
        QVERIFY2(paired.contains(u"(LOCAL SEARCH WITH UPDATES)"_s), qPrintable(paired));
        QVERIFY(paired.contains(u"UPDATE - TV Show and Episodes have already been updated today"_s));
        QVERIFY(paired.contains(
            u"\nEPISODE DETAILS:\n     Show: 'Silicon Valley'\n     Title: 'The Cap Table'\n"_s));
        QVERIFY(note(u"holiday"_s)
                    .contains(u"ERROR - AutoDetect could not determine Show, Season, or Episode"_s));
        const QString log = m_list->autoDetectLog().join(u'\n');
        QVERIFY(log.contains(u"  SEARCH: Initial search - Found: 1 TV Show"_s));
        QVERIFY(log.contains(u">> SUCCESS -- Episode added and linked to file"_s));
        // The title is kept in lower case with the dots turned into spaces. Hard links are looked
        // up by this form, as the 'sv' link in hardLinkSkipsTheSearch shows.
        QCOMPARE(column(db(), u"SELECT detectedtitle FROM rename_files ORDER BY row LIMIT 1"_s),
                 QStringList{u"silicon valley"_s});
        // The pairs became history and hard links.
        QVERIFY(m_f->session.feedback.notifications.contains(
            u"AutoDetect History: Added 1 AutoDetected Show to History"_s));
        // Two files were paired, yet one link is added, because both names give the same title,
        // "silicon valley", and lead to the same show.
        QVERIFY(m_f->session.feedback.notifications.contains(
            u"AutoDetect Hard Links: Added 1 AutoDetect hard link"_s));
        // The import has stored the link already, so asking again finds nothing new. A count above
        // 0 would mean that links are added twice.
        QCOMPARE(m_autoDetect->addCombosToHardLinks(), 0);
    }

    void onlinePassSearchesTheCatalogues()
    {
        // Routed but not cached: with an empty cache the local pass cannot find the show, which
        // forces the online search.
        routeSiliconValley();
        m_f->mock.routeFile("GET", u"/tvmaze/search/shows?q=%25silicon%20valley%25"_s, 200,
                            u"tvmaze/search_shows__silicon_valley.json"_s);
        QVERIFY(import({u"Silicon Valley - 1x03 - Articles of Incorporation.mkv"_s}).imported);
        QCOMPARE(outcome(), QStringList{u"Silicon Valley - 1x03 - Articles of Incorporation => "
                                        u"Silicon Valley (2014) - 01x03 - Articles of Incorporation"_s});
        const QString paired = note(u"Silicon Valley - 1x03 - Articles of Incorporation"_s);
        QVERIFY2(paired.contains(u"(ONLINE SEARCH)"_s), qPrintable(paired));
        // The mock's search document gives three candidates. The pair above shows that the right
        // one was picked out of them, and the update line below that its data was then fetched.
        QVERIFY(paired.contains(u"Found 3 possible matches online ..."_s));
        QVERIFY(paired.contains(u"UPDATE - Updating TV Show and Episodes information"_s));
    }

    // A title the catalogues cannot settle is asked for once in a batch, not once for each of
    // its files: a library of thousands would ask thousands of times, at TVmaze's pace. Each
    // file still gets the whole account, in any order of the files.
    void aTitleIsSearchedOnlineOncePerBatch_data()
    {
        QTest::addColumn<QByteArray>("answer"); // TVmaze's answer to every search
        QTest::addColumn<QString>("outcome");   // the file note's word on the online search
        QByteArray fiveShows = "[";
        // Builds five shows that share one name and differ in id and year, the id being the year
        // itself: 2001 to 2005. The comma goes before every entry but the first, which keeps the
        // JSON valid. A file name without a year gives no ground for choosing one of them.
        for (int year = 2001; year <= 2005; ++year)
            fiveShows += QByteArray(year > 2001 ? "," : "") +
                         "{\"score\":1,\"show\":{\"id\":" + QByteArray::number(year) +
                         ",\"name\":\"Nowhere Show\",\"premiered\":\"" + QByteArray::number(year) +
                         "-01-01\",\"summary\":\"x\"}}";
        fiveShows += "]";
        QTest::newRow("nothing found") << QByteArray("[]") << u"ERROR - No online results found"_s;
        QTest::newRow("too many found") << fiveShows << u"Narrow search: Unable to find online matches ..."_s;
    }
    void aTitleIsSearchedOnlineOncePerBatch()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, outcome);
        // A prefix route answers whatever title and spelling is asked for, so the widened forms of
        // a title get the same answer as the first.
        m_f->mock.routePrefix("GET", u"/tvmaze/search/shows"_s, 200, answer);
        // Counts the searches recorded since the last mock.clear(). Requests for shows or episodes
        // do not contain "search" in their address and are left out.
        const auto searches = [&] {
            int count = 0;
            for (const MockCatalogue::Request& request : m_f->mock.requests())
                count += request.target.contains(u"search"_s) ? 1 : 0;
            return count;
        };
        // Cuts the note down to the online part, which is what has to be equal between files.
        // Without the marker indexOf gives -1 and mid returns the whole note, which the startsWith
        // check below then refuses.
        const auto online = [&](const QString& clean) {
            const QString text = note(clean);
            return text.mid(text.indexOf(u"(ONLINE SEARCH)"_s));
        };
        QVERIFY(import({u"Nowhere.Show.S01E01.mkv"_s}).imported);
        // One title may take several requests as its search is widened, so the number is measured
        // with a single file and used as the unit below instead of being written down.
        const int once = searches();
        QVERIFY(once > 0);
        const QString account = online(u"Nowhere.Show.S01E01"_s);
        QVERIFY2(account.startsWith(u"(ONLINE SEARCH)"_s) && account.contains(outcome), qPrintable(account));

        // Empties the list so that the same file can be imported once more. The log is not emptied
        // by this, which matters for the count at the end of the batch.
        QVERIFY(m_list->clearAll().ok());
        m_f->mock.clear();
        // The two titles alternate, so remembering only the last title asked for would not be
        // enough: "Nowhere Show" comes back after "Elsewhere" twice.
        QVERIFY(import({u"Nowhere.Show.S01E01.mkv"_s, u"Elsewhere.S01E01.mkv"_s, u"Nowhere.Show.S01E02.mkv"_s,
                        u"Elsewhere.S01E02.mkv"_s, u"Nowhere.Show.S01E03.mkv"_s})
                    .imported);
        // Five files but two titles, so twice the unit. Asking for each file would give five times
        // the unit.
        QCOMPARE(searches(), 2 * once);
        // Files answered from memory must read exactly like the file that did the asking, down to
        // the last word, and like the single file of the first import.
        for (const QString& clean :
             {u"Nowhere.Show.S01E01"_s, u"Nowhere.Show.S01E02"_s, u"Nowhere.Show.S01E03"_s})
            QCOMPARE(online(clean), account);
        // This title was not measured alone before, so its two files are compared with each other.
        QCOMPARE(online(u"Elsewhere.S01E02"_s), online(u"Elsewhere.S01E01"_s));
        // One entry from the first import, whose log is still there, and one for each of the five
        // files of the batch, whether or not the file caused a request.
        QCOMPARE(m_list->autoDetectLog().join(u'\n').count(u"ONLINE SEARCH :"_s), 1 + 5);

        // The next batch asks again: the catalogues may know the show by then.
        m_f->mock.clear();
        // Without emptying the list this time: it is the new import call that ends the memory, so
        // the full number of requests is due again.
        QVERIFY(import({u"Nowhere.Show.S01E04.mkv"_s}).imported);
        QCOMPARE(searches(), once);
    }

    // Files of a season the catalogue lacks have the show's episodes fetched once in a batch,
    // not once each: what the catalogue answered for the first file holds for the others.
    void aShowIsFetchedOncePerBatch()
    {
        cacheSiliconValley();
        routeSiliconValley();
        const auto fetches = [&] { return m_f->mock.requestsTo(u"/tvmaze/shows/143/episodes"_s).size(); };
        // The file of season 1 stands between those of season 9 and is served from the cache. It
        // shows that a pair in between does not make the detector forget that the episodes were
        // fetched.
        QVERIFY(import({u"Silicon.Valley.S09E01.mkv"_s, u"Silicon.Valley.S01E01.mkv"_s,
                        u"Silicon.Valley.S09E02.mkv"_s, u"Silicon.Valley.S09E03.mkv"_s})
                    .imported);
        // Only the first file of season 9 causes the fetch. The answer has no season 9, and the
        // two later files accept that instead of asking again.
        QCOMPARE(fetches(), 1);
        QCOMPARE(
            outcome(),
            (QStringList{u"Silicon.Valley.S01E01 => Silicon Valley (2014) - 01x01 - Minimum Viable Product"_s,
                         u"Silicon.Valley.S09E01 => -"_s, u"Silicon.Valley.S09E02 => -"_s,
                         u"Silicon.Valley.S09E03 => -"_s}));
        const QString log = m_list->autoDetectLog().join(u'\n');
        // Saving requests must not save words: each of the three files of season 9 has its own
        // entry about the missing episode.
        QCOMPARE(log.count(u"OHOH - Unable to find particular Season/Episode for this Show"_s), 3);

        // A new batch with a single file fetches once more, since the catalogue may have gained
        // the season meanwhile.
        QVERIFY(m_list->clearAll().ok());
        m_f->mock.clear();
        QVERIFY(import({u"Silicon.Valley.S09E01.mkv"_s}).imported);
        QCOMPARE(fetches(), 1);
    }

    // A failed fetch settles nothing for later needs of the show in the batch: the show's own
    // request failing leaves its episodes unasked, so a file whose episode the cache lacks still
    // has them fetched; and each file that asks for the show again reads of the failure, as it
    // would had the request been made again.
    void aFailedFetchSettlesNothingInTheBatch()
    {
        cacheSiliconValley();
        // Old dates make both the show and its episodes due for a refresh, so each file has a
        // reason to ask for the show.
        QVERIFY(db().exec(u"UPDATE tvshows SET lastupdated_local = '2001-01-01',"
                          u" lastupdated_episodes = '2001-01-01'"_s)
                    .ok());
        // The first file now needs an episode that is not in the cache, while the episodes of the
        // other two are still there. This is what tells apart the need for episodes from the mere
        // refresh of the show.
        QVERIFY(db().exec(u"DELETE FROM episodes WHERE airseason = 1 AND airepisode = 1"_s).ok());
        // Takes the place of the answer routed while filling the cache: the show is refused from
        // here on, and only its episode list can be had.
        m_f->mock.route("GET", u"/tvmaze/shows/143"_s, 404, R"({"status":404})");
        m_f->mock.routeFile("GET", u"/tvmaze/shows/143/episodes"_s, 200,
                            u"tvmaze/shows_143_episodes__silicon_valley.json"_s);
        QVERIFY(import({u"Silicon.Valley.S01E01.mkv"_s, u"Silicon.Valley.S01E02.mkv"_s,
                        u"Silicon.Valley.S01E03.mkv"_s})
                    .imported);
        // All three pair in spite of the refused show: the first with the episode just fetched,
        // the others with what the cache holds. The name and year come from the show's old row,
        // which the failure must leave in place.
        QCOMPARE(
            outcome(),
            (QStringList{
                u"Silicon.Valley.S01E01 => Silicon Valley (2014) - 01x01 - Minimum Viable Product"_s,
                u"Silicon.Valley.S01E02 => Silicon Valley (2014) - 01x02 - The Cap Table"_s,
                u"Silicon.Valley.S01E03 => Silicon Valley (2014) - 01x03 - Articles of Incorporation"_s}));
        QCOMPARE(m_f->mock.requestsTo(u"/tvmaze/shows/143/episodes"_s).size(), 1);
        // The show and its episodes for the first file, the show alone for each of the others.
        const QString log = m_list->autoDetectLog().join(u'\n');
        QCOMPARE(log.count(u"UPDATE: The update from TVMAZE failed"_s), 3);
    }

    // With another episode order chosen for the show, a name's numbers are read in it; an
    // episode the order lacks is still found by its aired numbers.
    void pairsInTheOrderChosenForTheShow()
    {
        cacheSiliconValley();
        m_f->mock.routeEpisodeOrders();
        catalogue::EpisodeOrders orders(db(), prefs(), m_f->catalogues.get());
        const providers::LongShowId show = providers::makeLongShowId(143, providers::Provider::TVMaze);
        // Looks the order up by its name among those the catalogue offers for the show. Nothing
        // changes for the detector until remember() stores it as the show's choice.
        const auto dvd = orders.find(show, u"DVD (TVmaze)"_s, {}, u"en"_s);
        QVERIFY(dvd);
        QVERIFY(orders.remember(show, *dvd).ok());
        // The first number exists in the chosen order and means another episode there than when
        // aired. The second is one the order lacks, so it has to be found by its aired season 4,
        // episode 1.
        QVERIFY(import({u"Silicon.Valley.S02E05.mkv"_s, u"Silicon.Valley.S04E01.mkv"_s}).imported);
        QCOMPARE(
            outcome(),
            (QStringList{u"Silicon.Valley.S02E05 => Silicon Valley (2014) - 02x05 - Homicide"_s,
                         u"Silicon.Valley.S04E01 => Silicon Valley (2014) - 04x01 - Success Failure"_s}));
        QVERIFY(note(u"Silicon.Valley.S02E05"_s)
                    .contains(u"ORDER - Numbers are read in the show's episode order \"DVD (TVmaze)\""_s));

        // Back to aired, the same name is another episode.
        QVERIFY(orders.remember(show, {}).ok());
        QVERIFY(m_list->clearAll().ok());
        QVERIFY(import({u"Silicon.Valley.S02E05.mkv"_s}).imported);
        QCOMPARE(outcome(),
                 QStringList{u"Silicon.Valley.S02E05 => Silicon Valley (2014) - 02x05 - Server Space"_s});
    }

    // Switched off, AutoDetect's pairs become neither history nor hard links.
    void pairsStayOutOfHistoryAndLinksWhenAsked()
    {
        cacheSiliconValley();
        // Both settings must be off before the import, as the import itself stores history and
        // links right after pairing.
        prefs().AutodetectAddToHistory = false;
        prefs().AutodetectAddToHardLinks = false;
        QVERIFY(import({u"Silicon.Valley.S01E02.720p.mkv"_s}).imported);
        QCOMPARE(outcome().size(), 1);
        // Checked first, because without a pair the empty tables below would prove nothing.
        QVERIFY(!outcome().first().endsWith(u" => -"_s));
        QCOMPARE(db().scalar(u"SELECT count(*) FROM history"_s)->toInt(), 0);
        QCOMPARE(db().scalar(u"SELECT count(*) FROM autodetect_links"_s)->toInt(), 0);
        // Nothing was added, so nothing may be announced either, not even a message with a count
        // of 0.
        QVERIFY(!m_f->session.feedback.notifications.join(u'\n').contains(u"AutoDetect"_s));
    }

    // A pair that cannot be written is a failure to tell, not "nothing to add".
    void pairsThatCannotBeStoredAreReported()
    {
        cacheSiliconValley();
        // Keeps the import from storing the pairs, so they are still waiting when the two calls
        // below try to add them with the tables refusing.
        prefs().AutodetectAddToHistory = false;
        prefs().AutodetectAddToHardLinks = false;
        QVERIFY(import({u"Silicon.Valley.S01E02.720p.mkv"_s}).imported);
        // Set up after the import, so that the pairing itself runs undisturbed and only the
        // inserts of the two calls fail.
        test::failWrites(db(), u"history"_s, u"INSERT"_s);
        test::failWrites(db(), u"autodetect_links"_s, u"INSERT"_s);
        m_f->session.feedback.questions.clear();
        // The result is 0 here as it is when there is nothing to add, so the number alone does not
        // tell a failure. The error put to the user does, which is why the questions are compared
        // next.
        QCOMPARE(m_autoDetect->addCombosToHistory(), 0);
        QCOMPARE(m_autoDetect->addCombosToHardLinks(), 0);
        QCOMPARE(m_f->session.feedback.questions,
                 (QStringList{u"Kelvo: ERROR\n\nThe AutoDetected shows could not be added to the history: "
                              u"step: disk I/O error (provoked)"_s,
                              u"Kelvo: ERROR\n\nThe AutoDetect hard links could not be added: "
                              u"step: disk I/O error (provoked)"_s}));
        // No message of success may follow the failure, although both calls ran to their end.
        QVERIFY(!m_f->session.feedback.notifications.join(u'\n').contains(u"AutoDetect"_s));
    }

    void hardLinkSkipsTheSearch()
    {
        cacheSiliconValley();
        // The row holds the title in lower case, the text shown for the show, its catalogue and
        // its id. "SV" resembles no show name, so the pair can come from the link alone.
        QVERIFY(db().exec(u"INSERT INTO autodetect_links VALUES ('sv', 'Silicon Valley (2014) - TVMAZE:143',"
                          u" 'TVMAZE', 143)"_s)
                    .ok());
        QVERIFY(import({u"SV.S02E03.mkv"_s}).imported);
        QCOMPARE(outcome(), QStringList{u"SV.S02E03 => Silicon Valley (2014) - 02x03 - Bad Money"_s});
        QVERIFY(note(u"SV.S02E03"_s)
                    .contains(u"PREFERRED CHECK - A preferred TV Show was found (Silicon Valley (2014)"
                              u" - TVMAZE:143)"_s));
        // A linked show that is cached and up to date costs no request, neither for a search nor
        // for its data.
        QVERIFY(m_f->mock.requests().isEmpty());
    }

    void narrowingByTheYearOfTheTitle()
    {
        // The value is a set of bits, one for each catalogue: 4 is TheTVDB, 8 is TMDB and 16 is
        // TVmaze, as the cases of localMatchPicksByCatalogueAndWidens use them.
        prefs().setDataProviders(4);
        // Two shows share the name "Doctor Who" and both have an episode 1x01, so only the year
        // can decide. Today's dates keep the detector from trying to refresh them, as no answer is
        // routed.
        QVERIFY(
            db().execScript(
                    u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear,"
                    u" lastupdated_local, lastupdated_episodes) VALUES"
                    u" (76107, 'TVDB', 'en', 'Doctor Who', 'Doctor Who (1963)', '1963', date('now'), "
                    u"date('now')),"
                    u" (78804, 'TVDB', 'en', 'Doctor Who', 'Doctor Who (2005)', '2005', date('now'), "
                    u"date('now'));"
                    u"INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason, "
                    u"airepisode,"
                    u" title) VALUES (1, 76107, 'en', 'TVDB', 1, 1, 'An Unearthly Child'),"
                    u" (2, 78804, 'en', 'TVDB', 1, 1, 'Rose');"_s)
                .ok());
        QVERIFY(import({u"Doctor.Who.2005.S01E01.mkv"_s}).imported);
        QCOMPARE(outcome(), QStringList{u"Doctor.Who.2005.S01E01 => Doctor Who (2005) - 01x01 - Rose"_s});
        const QString log = m_list->autoDetectLog().join(u'\n');
        // Leaving the year out of the title finds both shows. The year is then held against their
        // premiere years: 2005 fits id 78804 and rules out id 76107, so the pair is 'Rose' and not
        // 'An Unearthly Child'.
        QVERIFY2(log.contains(u"  SEARCH: Widening criteria (Level 8) - Too many results found (2)"_s),
                 qPrintable(log));
        QVERIFY(log.contains(u"HAS PREMIERE YEAR: doctor who (2005) --> 2005"_s));
    }

    void narrowingByProvider()
    {
        // 4 + 16: TheTVDB and TVmaze take part.
        prefs().setDataProviders(4 | 16);
        // All three shows agree in name and year. TheTVDB has two of them, so neither can be
        // preferred and both drop out, which leaves id 3 of TVmaze. It is also the only one with
        // an episode, so a wrong choice would leave the file unpaired.
        QVERIFY(
            db().execScript(
                    u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear,"
                    u" lastupdated_local, lastupdated_episodes) VALUES"
                    u" (1, 'TVDB', 'en', 'Show A', 'Show A (2001)', '2001', date('now'), date('now')),"
                    u" (2, 'TVDB', 'en', 'Show A', 'Show A (2001)', '2001', date('now'), date('now')),"
                    u" (3, 'TVMAZE', 'en', 'Show A', 'Show A (2001)', '2001', date('now'), date('now'));"
                    u"INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason, "
                    u"airepisode,"
                    u" title) VALUES (9, 3, 'en', 'TVMAZE', 1, 1, 'Pilot');"_s)
                .ok());
        QVERIFY(import({u"Show A S01E01.mkv"_s}).imported);
        QCOMPARE(outcome(), QStringList{u"Show A S01E01 => Show A (2001) - 01x01 - Pilot"_s});
        QVERIFY(m_list->autoDetectLog().join(u'\n').contains(
            u"  SEARCH: Narrowing criteria (Eliminate multiple results from same data provider) - Found: 1 TV Show"_s));
    }

    // Candidates of several catalogues rank TheTVDB, TMDB, TVmaze, then by year, then by id;
    // a title is widened level by level up to the last before the search gives up.
    void localMatchPicksByCatalogueAndWidens_data()
    {
        QTest::addColumn<int>("providers");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("same show in TheTVDB and TVmaze: TheTVDB")
            << (4 | 16) << u"Show A S01E01.mkv"_s << u"Show A S01E01 => Show A (2001) - 01x01 - Pilot TVDB"_s
            << u"FOUND - TVSHOW : Data from TVDB, ID = 1"_s;
        QTest::newRow("same show in TMDB and TVmaze: TMDB")
            << (8 | 16) << u"Show A S01E01.mkv"_s << u"Show A S01E01 => Show A (2001) - 01x01 - Pilot TMDB"_s
            << u"FOUND - TVSHOW : Data from TMDB, ID = 2"_s;
        QTest::newRow("all three: TheTVDB")
            << 31 << u"Show A S01E01.mkv"_s << u"Show A S01E01 => Show A (2001) - 01x01 - Pilot TVDB"_s
            << u"FOUND - TVSHOW : Data from TVDB, ID = 1"_s;
        // Only TVmaze is switched on, and it has a single show in the rows below, so the misspelt
        // title has one possible match once the search is wide enough.
        QTest::newRow("title only the last level matches")
            << 16 << u"Shwa.S01E01.mkv"_s << u"Shwa.S01E01 => Show A (2001) - 01x01 - Pilot TVMAZE"_s
            << u"  SEARCH: Widening criteria (Going nuts) - Found: 1 TV Show"_s;
        // Ids 11 and 12 agree in catalogue, name and year, so the id is the last thing left to
        // decide, and 11 comes first.
        QTest::newRow("two shows of one catalogue and year: the lower id")
            << 31 << u"Show B S01E01.mkv"_s << u"Show B S01E01 => Show B (2001) - 01x01 - Pilot B11"_s
            << u"FOUND - TVSHOW : Data from TVDB, ID = 11"_s;
        // Id 22 of 2010 wins over id 21 of 1999, which shows that the year is looked at before the
        // id: by id alone 21 would come first.
        QTest::newRow("two shows of one catalogue: the later year")
            << 31 << u"Show C S01E01.mkv"_s << u"Show C S01E01 => Show C (2010) - 01x01 - Pilot C22"_s
            << u"FOUND - TVSHOW : Data from TVDB, ID = 22"_s;
        // Id 31 has no year and id 32 has 1990. The lower id would win if a missing year were
        // treated as equal to any other.
        QTest::newRow("a show without a year comes after one with a year")
            << 31 << u"Show D S01E01.mkv"_s << u"Show D S01E01 => Show D (1990) - 01x01 - Pilot D32"_s
            << u"FOUND - TVSHOW : Data from TVDB, ID = 32"_s;
        QTest::newRow("an empty year still comes before no year")
            << 31 << u"Show E S01E01.mkv"_s << u"Show E S01E01 => Show E - 01x01 - Pilot E52"_s
            << u"FOUND - TVSHOW : Data from TVDB, ID = 52"_s;
        // TMDB's show is of 2010 and TheTVDB's of 1999. By year alone TMDB would win, so the pair
        // with id 61 shows that the catalogue is compared first.
        QTest::newRow("the catalogue's rank goes before the year")
            << 31 << u"Show F S01E01.mkv"_s << u"Show F S01E01 => Show F (1999) - 01x01 - Pilot F61"_s
            << u"FOUND - TVSHOW : Data from TVDB, ID = 61"_s;
    }
    void localMatchPicksByCatalogueAndWidens()
    {
        QFETCH(int, providers);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QFETCH(QString, logLine);
        prefs().setDataProviders(providers);
        // Every candidate has its own title for episode 1x01, so the outcome tells which row was
        // chosen even where name and year are the same. The expected winner stands after its
        // rivals in the list of shows, so a search that took the first row inserted would fail. A
        // new case should keep both habits.
        QVERIFY(db().execScript(uR"sql(
INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, lastupdated_local,
                     lastupdated_episodes)
VALUES (3, 'TVMAZE', 'en', 'Show A', 'Show A (2001)', '2001', date('now'), date('now')),
       (2, 'TMDB', 'en', 'Show A', 'Show A (2001)', '2001', date('now'), date('now')),
       (1, 'TVDB', 'en', 'Show A', 'Show A (2001)', '2001', date('now'), date('now')),
       (12, 'TVDB', 'en', 'Show B', 'Show B (2001)', '2001', date('now'), date('now')),
       (11, 'TVDB', 'en', 'Show B', 'Show B (2001)', '2001', date('now'), date('now')),
       (21, 'TVDB', 'en', 'Show C', 'Show C (1999)', '1999', date('now'), date('now')),
       (22, 'TVDB', 'en', 'Show C', 'Show C (2010)', '2010', date('now'), date('now')),
       (31, 'TVDB', 'en', 'Show D', 'Show D', NULL, date('now'), date('now')),
       (32, 'TVDB', 'en', 'Show D', 'Show D (1990)', '1990', date('now'), date('now')),
       (51, 'TVDB', 'en', 'Show E', 'Show E', NULL, date('now'), date('now')),
       (52, 'TVDB', 'en', 'Show E', 'Show E', '', date('now'), date('now')),
       (62, 'TMDB', 'en', 'Show F', 'Show F (2010)', '2010', date('now'), date('now')),
       (61, 'TVDB', 'en', 'Show F', 'Show F (1999)', '1999', date('now'), date('now'));
INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason, airepisode, title)
VALUES (9, 3, 'en', 'TVMAZE', 1, 1, 'Pilot TVMAZE'),
       (8, 2, 'en', 'TMDB', 1, 1, 'Pilot TMDB'),
       (7, 1, 'en', 'TVDB', 1, 1, 'Pilot TVDB'),
       (6, 12, 'en', 'TVDB', 1, 1, 'Pilot B12'),
       (5, 11, 'en', 'TVDB', 1, 1, 'Pilot B11'),
       (4, 21, 'en', 'TVDB', 1, 1, 'Pilot C21'),
       (3, 22, 'en', 'TVDB', 1, 1, 'Pilot C22'),
       (2, 31, 'en', 'TVDB', 1, 1, 'Pilot D31'),
       (1, 32, 'en', 'TVDB', 1, 1, 'Pilot D32'),
       (10, 51, 'en', 'TVDB', 1, 1, 'Pilot E51'),
       (11, 52, 'en', 'TVDB', 1, 1, 'Pilot E52'),
       (12, 62, 'en', 'TMDB', 1, 1, 'Pilot F62'),
       (13, 61, 'en', 'TVDB', 1, 1, 'Pilot F61');
)sql"_s)
                    .ok());
        QVERIFY(import({file}).imported);
        QCOMPARE(outcome(), QStringList{expected});
        const QString log = m_list->autoDetectLog().join(u'\n');
        QVERIFY2(log.contains(logLine), qPrintable(log));
        // Every date is today's, so the choice has to be made from the cache alone. A request
        // would mean that the title was taken online or a show refreshed.
        QVERIFY(m_f->mock.requests().isEmpty());
    }

    void missingEpisodeIsFetchedAndDuplicatesAreRefused()
    {
        cacheSiliconValley();
        // The show is still fresh, so what prompts the fetch is the missing row and not its age.
        QVERIFY(db().exec(u"DELETE FROM episodes WHERE airseason = 1 AND airepisode = 5"_s).ok());
        // Both names mean episode 1x05. The first has it fetched and takes it; the second finds it
        // in the list and stays without a pair.
        QVERIFY(import({u"Silicon Valley S01E05.mkv"_s, u"Silicon.Valley.1x05.copy.mkv"_s}).imported);
        // One fetch for both files: the second looks for the episode after the first has brought
        // it into the cache.
        QCOMPARE(m_f->mock.requestsTo(u"/tvmaze/shows/143/episodes"_s).size(), 1);
        QCOMPARE(outcome().first(),
                 u"Silicon Valley S01E05 => Silicon Valley (2014) - 01x05 - Signaling Risk"_s);
        QVERIFY(note(u"Silicon.Valley.1x05.copy"_s)
                    .contains(u"DUPLICATE - This episode (Season 1, Episode 5) is already in your list"_s));
    }

    // A file of several episodes gets one entry that carries the others merged into it, named
    // after all of them; switched off, the same name pairs its first episode only.
    void multiEpisodeFilesGetOneMergedEntry()
    {
        cacheSiliconValley();
        // Two ways of writing several episodes: numbers strung together (E01E02) and a range
        // (1x03-04).
        QVERIFY(import({u"Silicon.Valley.S01E01E02.720p.mkv"_s, u"Silicon Valley 1x03-04.avi"_s}).imported);
        // Each name lists all its numbers, as in 01x01x02, but carries the title of the first
        // episode only.
        QCOMPARE(outcome(),
                 (QStringList{u"Silicon.Valley.S01E01E02.720p => Silicon Valley (2014) - 01x01x02 - "
                              u"Minimum Viable Product"_s,
                              u"Silicon Valley 1x03-04 => Silicon Valley (2014) - 01x03x04 - "
                              u"Articles of Incorporation"_s}));
        // The ids are given by the database, so the expected pairs are worked out from the
        // episodes table: 1x01 leads to 1x02 and 1x03 to 1x04. The entry's own episode stands
        // left, the one merged into it right.
        QCOMPARE(column(db(), u"SELECT episodeid || '>' || linked_episodeid FROM rename_linked ORDER BY 1"_s),
                 column(db(),
                        u"SELECT a.episodeid || '>' || b.episodeid FROM episodes a, episodes b"
                        u" WHERE a.airseason = 1 AND b.airseason = 1 AND ((a.airepisode = 1 AND"
                        u" b.airepisode = 2) OR (a.airepisode = 3 AND b.airepisode = 4)) ORDER BY 1"_s));
        // Two entries in the list, not four, and their counts of merged episodes add up to 2, one
        // for each.
        QCOMPARE(column(db(), u"SELECT count(*) || ' ' || sum(linked_episode_count) FROM rename_episodes"_s),
                 QStringList{u"2 2"_s});
        QVERIFY(note(u"Silicon.Valley.S01E01E02.720p"_s).contains(u"    Episodes : 1, 2"_s));
        // A merged episode counts as in the list.
        QVERIFY(import({u"Silicon.Valley.S01E02.Again.mkv"_s}).imported);
        QVERIFY(
            note(u"Silicon.Valley.S01E02.Again"_s)
                .contains(u"DUPLICATE - This episode (Season 1, Episode 2) is already in your list (merged "
                          u"to another episode)"_s));

        // The first name is used again below, and its episodes would be refused as duplicates if
        // the list still held them.
        QVERIFY(m_list->clearAll().ok());
        prefs().AutoDetectExtended = false;
        QVERIFY(import({u"Silicon.Valley.S01E01E02.720p.mkv"_s}).imported);
        QCOMPARE(outcome(), QStringList{u"Silicon.Valley.S01E01E02.720p => Silicon Valley (2014) - 01x01 - "
                                        u"Minimum Viable Product"_s});
        QCOMPARE(column(db(), u"SELECT count(*) FROM rename_linked"_s), QStringList{u"0"_s});
    }

    // A file named by the day it aired pairs with the episode first aired that day; a day
    // without an episode, or an episode missing from a multi-episode file, leaves it unpaired.
    void dateNamesPairWithTheEpisodeAiredThatDay()
    {
        cacheSiliconValley();
        // The date is read with the year first and with the day first: 20.04.2014 can only be 20
        // April. The third date is the day after an episode aired, which must not be taken for a
        // near miss. The last name asks for episode 9 of a season that ends with 8.
        QVERIFY(import({u"Silicon.Valley.2014.04.13.HDTV.mkv"_s, u"Silicon Valley 20.04.2014.avi"_s,
                        u"Silicon.Valley.2014.04.14.HDTV.mkv"_s, u"Silicon.Valley.S01E08E09.mkv"_s})
                    .imported);
        // The paired files come first in episode order, so the first two rows can be compared
        // exactly. The unpaired ones are only looked for, whatever their order.
        const QStringList pairs = outcome();
        QCOMPARE(
            pairs.mid(0, 2),
            (QStringList{u"Silicon.Valley.2014.04.13.HDTV => Silicon Valley (2014) - 01x02 - The Cap Table"_s,
                         u"Silicon Valley 20.04.2014 => Silicon Valley (2014) - 01x03 - Articles of "
                         u"Incorporation"_s}));
        QVERIFY(pairs.contains(u"Silicon.Valley.2014.04.14.HDTV => -"_s));
        // Episode 8 exists, but pairing the file with it alone would hide that the second half was
        // not found.
        QVERIFY(pairs.contains(u"Silicon.Valley.S01E08E09 => -"_s));
        QVERIFY(note(u"Silicon.Valley.2014.04.13.HDTV"_s).contains(u"    Aired : 2014-04-13"_s));
        QVERIFY(note(u"Silicon.Valley.2014.04.14.HDTV"_s)
                    .contains(u"EPISODE MISSING - Found show, but we could not find this particular episode "
                              u"(Aired 2014-04-14)"_s));
        QVERIFY(note(u"Silicon.Valley.S01E08E09"_s).contains(u"EPISODE MISSING"_s));
    }

    // A name without numbers pairs with the one episode whose title it gives; the show is
    // written before " - ", or is a cached show the name begins with.
    void titleNamesPairByEpisodeTitle()
    {
        cacheSiliconValley();
        // Three forms: the show set off by " - ", a name of dotted words where the show is known
        // from the cache, and one with tags in brackets whose title is slightly wrong, "Products"
        // for "Product", and still close enough.
        QVERIFY(import({u"Silicon Valley - The Cap Table.mkv"_s,
                        u"Silicon.Valley.Articles.of.Incorporation.720p.HDTV.mkv"_s,
                        u"[Grp] Silicon Valley - Minimum Viable Products [1080p].mkv"_s})
                    .imported);
        QCOMPARE(outcome(),
                 (QStringList{
                     u"[Grp] Silicon Valley - Minimum Viable Products [1080p] => Silicon Valley (2014) "
                     u"- 01x01 - Minimum Viable Product"_s,
                     u"Silicon Valley - The Cap Table => Silicon Valley (2014) - 01x02 - The Cap Table"_s,
                     u"Silicon.Valley.Articles.of.Incorporation.720p.HDTV => Silicon Valley (2014) - 01x03 "
                     u"- Articles of Incorporation"_s}));
        const QString log = m_list->autoDetectLog().join(u'\n');
        QVERIFY2(log.contains(u"TITLE MATCH - 'The Cap Table' paired by title with Season 1, Episode 2 "
                              u"'The Cap Table'"_s),
                 qPrintable(log));
        QVERIFY(log.contains(u"DETECTION : Possible TV Show and Episode Title Detected\n  Show    : "
                             u"silicon valley\n  Title   : Articles of Incorporation"_s));
        QVERIFY(note(u"Silicon Valley - The Cap Table"_s).contains(u"    Title : 'The Cap Table'"_s));
        // Titles are compared with the cached episodes only, so a match needs no catalogue.
        QVERIFY(m_f->mock.requests().isEmpty());

        // Switched off, such names are not read.
        QVERIFY(m_list->clearAll().ok());
        // The same setting also governs files of several episodes, as
        // multiEpisodeFilesGetOneMergedEntry shows. With it off, a name without numbers gives
        // nothing to search for.
        prefs().AutoDetectExtended = false;
        QVERIFY(import({u"Silicon Valley - The Cap Table.mkv"_s}).imported);
        QCOMPARE(outcome(), QStringList{u"Silicon Valley - The Cap Table => -"_s});
        QVERIFY(note(u"Silicon Valley - The Cap Table"_s)
                    .contains(u"ERROR - AutoDetect could not determine Show, Season, or Episode"_s));
    }

    // A name of words only is split at a show of the cache as it is at that moment; within the
    // chosen show the whole name may be the title.
    void wordsOnlyNamesFollowTheCache()
    {
        // The cache is still empty here, so no show is known at which the words could be split,
        // and the file stays unpaired although its title is a real one.
        QVERIFY(import({u"Silicon.Valley.Sand.Hill.Shuffle.HDTV.mkv"_s}).imported);
        QCOMPARE(outcome(), QStringList{u"Silicon.Valley.Sand.Hill.Shuffle.HDTV => -"_s});
        // Filled between two imports on the same detector: the names of the cached shows must be
        // read anew, not kept from the first import.
        cacheSiliconValley();
        QVERIFY(import({u"Silicon.Valley.Bad.Money.HDTV.mkv"_s}).imported);
        // The unpaired file of the first import is still in the list. The new pair moves ahead of
        // it, so it is the first row.
        QCOMPARE(outcome().first(),
                 u"Silicon.Valley.Bad.Money.HDTV => Silicon Valley (2014) - 02x03 - Bad Money"_s);

        QVERIFY(m_list->clearAll().ok());
        // With the search tied to the show chosen in the list's context, the name need not contain
        // the show, and all of it is taken as the title.
        prefs().AutoDetectCurrentShowOnly = true;
        m_list->context().currentShow = providers::makeLongShowId(143, providers::Provider::TVMaze);
        QVERIFY(import({u"the cap table.mkv"_s}).imported);
        QCOMPARE(outcome(), QStringList{u"the cap table => Silicon Valley (2014) - 01x02 - The Cap Table"_s});
        QVERIFY(m_f->mock.requests().isEmpty());
    }

    // Which episode is meant must be clear: a tie or a weak match is said and left unpaired.
    void unclearTitlesStayUnpaired()
    {
        // Episode 1 of season 0 and of season 1 are both called 'Pilot', which makes the tie.
        // 'Homecoming' is only part of "The Homecoming Party" and too far from it, while "The Long
        // Nights" differs from 'The Long Night' by one letter and is accepted.
        QVERIFY(db().execScript(uR"sql(
INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, lastupdated_local,
                     lastupdated_episodes)
VALUES (7, 'TVMAZE', 'en', 'Garden Club', 'Garden Club (2010)', '2010', date('now'), date('now'));
INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason, airepisode,
                      airepisode_float, title)
VALUES (1, 7, 'en', 'TVMAZE', 0, 1, 1, 'Pilot'),
       (2, 7, 'en', 'TVMAZE', 1, 1, 1, 'Pilot'),
       (3, 7, 'en', 'TVMAZE', 1, 2, 2, 'The Long Night'),
       (4, 7, 'en', 'TVMAZE', 1, 3, 3, 'Homecoming');
)sql"_s)
                    .ok());
        QVERIFY(import({u"Garden Club - Pilot.mkv"_s, u"Garden Club - The Homecoming Party.mkv"_s,
                        u"Garden Club - The Long Nights.mkv"_s})
                    .imported);
        QCOMPARE(outcome(),
                 (QStringList{u"Garden Club - The Long Nights => Garden Club (2010) - 01x02 - The "
                              u"Long Night"_s,
                              u"Garden Club - Pilot => -"_s, u"Garden Club - The Homecoming Party => -"_s}));
        // The note must give the reason and not just the failure: a tie can be settled by the
        // user, who is told how many episodes compete.
        QVERIFY2(
            note(u"Garden Club - Pilot"_s)
                .contains(u"TITLE TIE - Found show, but 2 episodes match the title 'Pilot' about equally "
                          u"well; not paired"_s),
            qPrintable(note(u"Garden Club - Pilot"_s)));
        QVERIFY(
            note(u"Garden Club - The Homecoming Party"_s)
                .contains(
                    u"TITLE WEAK - Found show, but no episode title matches 'The Homecoming Party' closely "
                    u"enough (closest: Season 1, Episode 3 'Homecoming'); not paired"_s));
        const QString log = m_list->autoDetectLog().join(u'\n');
        // The log goes further than the note and names the competing episodes with season and
        // number.
        QVERIFY2(
            log.contains(u"FAIL - Not paired by title, a tie: 2 episodes match 'Pilot' about equally well"
                         u" (Season 0, Episode 1 'Pilot'; Season 1, Episode 1 'Pilot')"_s),
            qPrintable(log));
    }

    // Absolute numbers count the regular episodes over all seasons.
    void absoluteNumbersPairThroughContinuousNumbering()
    {
        cacheSiliconValley();
        // Season 1 has eight episodes, so 8 is 1x08, 9 is 2x01 and 10 is 2x02. The number in the
        // brackets, 720p, must not be read as an episode.
        QVERIFY(import({u"[Grp] Silicon Valley - 08-10 [720p].mkv"_s}).imported);
        // The name has the season and number of the first episode and then the numbers of the
        // merged ones, 1 and 2, without their season: 01x08x01x02.
        QCOMPARE(outcome(), QStringList{u"[Grp] Silicon Valley - 08-10 [720p] => Silicon Valley (2014) - "
                                        u"01x08x01x02 - Optimal Tip-to-Tip Efficiency"_s});
        const QString log = m_list->autoDetectLog().join(u'\n');
        QVERIFY2(log.contains(u"ABSOLUTE - Episode 9 is Season 2, Episode 1 (continuous numbering)"_s),
                 qPrintable(log));
        QVERIFY(note(u"[Grp] Silicon Valley - 08-10 [720p]"_s).contains(u"    Absolute : 8, 9, 10"_s));
        // Of the three episodes the first is the entry itself, so two are merged into it.
        QCOMPARE(column(db(), u"SELECT count(*) FROM rename_linked"_s), QStringList{u"2"_s});
    }

    void currentShowOnlyNeedsNoTitle()
    {
        cacheSiliconValley();
        prefs().AutoDetectCurrentShowOnly = true;
        // The chosen show has to be in the context before the import: the name holds a season and
        // an episode but no title.
        m_list->context().currentShow = providers::makeLongShowId(143, providers::Provider::TVMaze);
        QVERIFY(import({u"S01E05.mkv"_s}).imported);
        QCOMPARE(outcome(), QStringList{u"S01E05 => Silicon Valley (2014) - 01x05 - Signaling Risk"_s});
        QVERIFY(note(u"S01E05"_s).contains(u"SEARCH SELECTED SHOW ONLY: Found 'silicon valley'"_s));
        QVERIFY(m_f->mock.requests().isEmpty());
    }

    void batchWarningCanAbandonTheBatch()
    {
        cacheSiliconValley();
        // Puts episodes into the list without files, by their database ids. Pairing needs the list
        // to itself, so an import now has to ask first.
        m_list->addEpisodes({1, 2});
        m_f->session.feedback.answer = 1; // Cancel
        QVERIFY(!import({u"Silicon Valley S01E03.mkv"_s}).imported);
        // Cancelling comes before anything is stored: not even the file's row may be left behind.
        QCOMPARE(db().scalar(u"SELECT count(*) FROM rename_files"_s)->toInt(), 0);
        QCOMPARE(m_f->session.feedback.questions.size(), 1);
        QVERIFY(m_f->session.feedback.questions.first().startsWith(
            u"Kelvo - AutoDetect Warning: WARNING:\n\n"_s));
        m_f->session.feedback.answer = 0; // Yes: both lists are cleared first
        QVERIFY(import({u"Silicon Valley S01E03.mkv"_s}).imported);
        // One episode and not three: the two added by hand went when the lists were cleared, and
        // the pair's own came in.
        QCOMPARE(m_list->counts().episodes, 1);
    }

    void pairedFilesComeFirstInEpisodeOrder()
    {
        cacheSiliconValley();
        // Passed in the reverse of the expected order, so the outcome cannot come about by leaving
        // the rows alone.
        QVERIFY(import({u"holiday.mkv"_s, u"silicon valley 2x01.avi"_s, u"Silicon.Valley.S01E02.720p.mkv"_s})
                    .imported);
        QCOMPARE(
            outcome(),
            (QStringList{u"Silicon.Valley.S01E02.720p => Silicon Valley (2014) - 01x02 - The Cap Table"_s,
                         u"silicon valley 2x01 => Silicon Valley (2014) - 02x01 - Sand Hill Shuffle"_s,
                         u"holiday => -"_s}));
        // The list was empty at the start, so there is nothing to lose and the warning must not
        // appear.
        QVERIFY(m_f->session.feedback.questions.isEmpty());
    }

    // Each row is written once where the import moves it, and no more: an import of tens of
    // thousands of files rewrote every one of them.
    void importWritesOnlyTheRowsItMoves()
    {
        cacheSiliconValley();
        // SQLite fires an UPDATE OF trigger whenever the column is set, even to the value it
        // already had. A row rewritten without moving is therefore counted too, which is just what
        // this test wants to catch.
        QVERIFY(db().execScript(u"CREATE TEMP TABLE moved (side TEXT);"
                                u"CREATE TEMP TRIGGER file_moved AFTER UPDATE OF row ON rename_files"
                                u" BEGIN INSERT INTO moved VALUES ('file'); END;"
                                u"CREATE TEMP TRIGGER episode_moved AFTER UPDATE OF row ON rename_episodes"
                                u" BEGIN INSERT INTO moved VALUES ('episode'); END;"_s)
                    .ok());
        // Files come in rows 0, 1, 2 and the episodes of the last two in rows 0, 1; the import
        // swaps the episodes and puts the holiday film last.
        QVERIFY(import({u"holiday.mkv"_s, u"silicon valley 2x01.avi"_s, u"Silicon.Valley.S01E02.720p.mkv"_s})
                    .imported);
        QCOMPARE(
            column(db(), u"SELECT row || ' ' || cleanfilename FROM rename_files ORDER BY row"_s),
            (QStringList{u"0 Silicon.Valley.S01E02.720p"_s, u"1 silicon valley 2x01"_s, u"2 holiday"_s}));
        // The film goes from row 0 to 2 and S01E02 from row 2 to 0, while 2x01 keeps row 1: two
        // file writes. The two episodes change places: two more.
        QCOMPARE(column(db(), u"SELECT side || ' ' || count(*) FROM moved GROUP BY side ORDER BY side"_s),
                 (QStringList{u"episode 2"_s, u"file 2"_s}));
        // The names made anew after the batch are those the import gave: nothing is written.
        QVERIFY(db().execScript(u"CREATE TEMP TRIGGER entry_named AFTER UPDATE ON rename_episodes"
                                u" BEGIN INSERT INTO moved VALUES ('named'); END;"_s)
                    .ok());
        QVERIFY(m_list->regenerateEpisodeNames().ok());
        QCOMPARE(db().scalar(u"SELECT count(*) FROM moved WHERE side = 'named'"_s)->toInt(), 0);
        QCOMPARE(column(db(), u"SELECT gridtext FROM rename_episodes ORDER BY row"_s),
                 (QStringList{u"Silicon Valley (2014) - 01x02 - The Cap Table"_s,
                              u"Silicon Valley (2014) - 02x01 - Sand Hill Shuffle"_s}));
    }

    // A show counts as cached only with its row in the run's language; without it the show is
    // fetched, and a pair whose name still cannot be built is no success.
    void showMissingInTheRunsLanguageIsFetched_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("showStatus");
        QTest::addColumn<QString>("expected");
        const QString paired = u"Silicon.Valley.S01E02 => Silicon Valley (2014) - 01x02 - The Cap Table"_s;
        QTest::newRow("matched online, cached in English only") << u"online"_s << 200 << paired;
        QTest::newRow("hard link, cached in English only") << u"link"_s << 200 << paired;
        // The first 24 characters, "Silicon.Valley.S01E02 =>", are cut off, which leaves the space
        // and the new name to follow the shorter file name.
        QTest::newRow("chosen show, nothing cached") << u"chosen"_s << 200 << u"S01E02 =>"_s + paired.mid(24);
        QTest::newRow("found in the cache, fresh in German but stale in English")
            << u"stale"_s << 200 << paired;
        QTest::newRow("hard link, German episodes without their show") << u"episodes"_s << 200 << paired;
        QTest::newRow("show not to be had") << u"chosen"_s << 404 << u"S01E02 => -"_s;
    }
    void showMissingInTheRunsLanguageIsFetched()
    {
        QFETCH(QString, route);
        QFETCH(int, showStatus);
        QFETCH(QString, expected);
        prefs().setDataProviders(8); // TMDB only
        routeTmdb(u"en"_s);
        // Only the German show can be refused. The English one is always answered, so the cases
        // that start from an English cache can fill it.
        routeTmdb(u"de"_s, showStatus);
        QString file = u"Silicon.Valley.S01E02.mkv"_s;
        // Nothing is cached on this path: the show is known by its id alone, and its data has to
        // come from the catalogue during the import.
        if (route == u"chosen"_s) {
            prefs().AutoDetectCurrentShowOnly = true;
            m_list->context().currentShow = providers::makeLongShowId(60573, providers::Provider::TheMovieDB);
            file = u"S01E02.mkv"_s;
        } else {
            QVERIFY(m_f->catalogues->getProviderData(60573, u"TMDB"_s, u"en"_s,
                                                     providers::FetchPart::ShowAndEpisodes));
        }
        if (route == u"link"_s || route == u"episodes"_s)
            QVERIFY(
                db().exec(u"INSERT INTO autodetect_links VALUES ('silicon valley', 'SV', 'TMDB', 60573)"_s)
                    .ok());
        if (route == u"stale"_s || route == u"episodes"_s) {
            // Caches the German rows as well. The next statement then spoils one part: "stale"
            // makes the English show old, and "episodes" removes the German show but leaves its
            // episodes, which without their show must not count as a cached show.
            QVERIFY(m_f->catalogues->getProviderData(60573, u"TMDB"_s, u"de"_s,
                                                     providers::FetchPart::ShowAndEpisodes));
            QVERIFY(
                db().exec(route == u"stale"_s
                              ? u"UPDATE tvshows SET lastupdated_local = '2001-01-01' WHERE language = 'en'"_s
                              : u"DELETE FROM tvshows WHERE language = 'de'"_s)
                    .ok());
        }
        // The stale show is matched in English, the others in German.
        const QString language = route == u"stale"_s ? u"en"_s : u"de"_s;
        // Drops the requests that set the case up, so the counts below are those of the import
        // alone.
        m_f->mock.clear();
        m_list->context().language = language;
        QVERIFY(import({file}).imported);
        QCOMPARE(outcome(), QStringList{expected});
        const QString query =
            u"?api_key="_s + QString::fromLatin1(MockCatalogue::tmdbKey) + u"&language="_s + language;
        // The show once; a show that cannot be had is asked for again by the episode fetch,
        // which needs its number of seasons.
        QCOMPARE(m_f->mock.requestsTo(u"/tmdb/3/tv/60573"_s + query).size(), showStatus == 200 ? 1 : 2);
        const QString log = m_list->autoDetectLog().join(u'\n');
        // The success line must appear just when the new name could be built. A pair without a
        // name would otherwise be reported as done.
        QCOMPARE(log.contains(u">> SUCCESS"_s), showStatus == 200);
        if (showStatus != 200) {
            QVERIFY2(log.contains(u"FAIL - Unable to build the new name of this episode"_s), qPrintable(log));
            QVERIFY(note(u"S01E02"_s).contains(u"ERROR - The new name of this episode could not be built"_s));
        }
    }

    // Only the catalogues the user switched on give candidates or are asked.
    void switchedOffCataloguesAreNotAsked()
    {
        // TMDB's show is cached while TMDB is still on. It is made old afterwards, so using it
        // would bring a request that the checks below would see.
        routeTmdb(u"en"_s);
        QVERIFY(m_f->catalogues->getProviderData(60573, u"TMDB"_s, u"en"_s,
                                                 providers::FetchPart::ShowAndEpisodes));
        // Cached long ago, so a match would be refreshed.
        QVERIFY(
            db().exec(
                    u"UPDATE tvshows SET lastupdated_local = '2001-01-01', lastupdated_episodes = '2001-01-01'"_s)
                .ok());
        m_f->mock.clear();
        routeSiliconValley();
        m_f->mock.routeFile("GET", u"/tvmaze/search/shows?q=%25silicon%20valley%25"_s, 200,
                            u"tvmaze/search_shows__silicon_valley.json"_s);
        prefs().setDataProviders(16); // TVmaze only
        // The title matches the cached TMDB show, but that one is passed over, so the search goes
        // on to TVmaze, where the show is found and fetched.
        QVERIFY(import({u"Silicon.Valley.S01E02.mkv"_s}).imported);
        QCOMPARE(outcome(),
                 QStringList{u"Silicon.Valley.S01E02 => Silicon Valley (2014) - 01x02 - The Cap Table"_s});
        // Both catalogues give the episode the same name, so the outcome cannot tell them apart.
        // The provider of the linked episode can.
        QCOMPARE(db().scalar(u"SELECT e.provider FROM rename_episodes r JOIN episodes e USING (episodeid)"_s)
                     ->toString(),
                 u"TVMAZE"_s);
        QVERIFY(m_f->mock.requestsTo(u"/tmdb"_s).isEmpty());
        QVERIFY(m_f->mock.requestsTo(u"/tvdb"_s).isEmpty());

        // A link to a show of a switched-off catalogue uses what is cached, and asks nothing.
        QVERIFY(db().exec(u"INSERT INTO autodetect_links VALUES ('sv', 'SV', 'TMDB', 60573)"_s).ok());
        // Makes the two files differ: 1x04 is still in the cache and pairs, while 1x03 would need
        // a fetch, which a switched-off catalogue does not get.
        QVERIFY(
            db().exec(u"DELETE FROM episodes WHERE provider = 'TMDB' AND airseason = 1 AND airepisode = 3"_s)
                .ok());
        QVERIFY(import({u"SV.S01E03.mkv"_s, u"SV.S01E04.mkv"_s}).imported);
        // Skips the first row, the pair of the import before. Of the two new files the paired one
        // comes first, hence E04 before E03.
        QCOMPARE(outcome().mid(1),
                 (QStringList{u"SV.S01E04 => Silicon Valley (2014) - 01x04 - Fiduciary Duties"_s,
                              u"SV.S01E03 => -"_s}));
        QVERIFY(m_f->mock.requestsTo(u"/tmdb"_s).isEmpty());
        QVERIFY(m_list->autoDetectLog().join(u'\n').contains(
            u"UPDATE: TMDB is switched off, only its cached data is used"_s));
    }

    // Paired rows line up by aired numbers, whatever order the list shows.
    void reorderFollowsAiredNumbersInDvdOrder()
    {
        // Each episode has different aired and DVD numbers: aired 1, 2, 3 are DVD 2, 3, 1. A
        // mix-up of the two orders would therefore show in every row.
        QVERIFY(
            db().execScript(
                    u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear,"
                    u" lastupdated_local, lastupdated_episodes) VALUES"
                    u" (7, 'TVMAZE', 'en', 'Firefly', 'Firefly (2002)', '2002', date('now'), date('now'));"
                    u"INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason,"
                    u" airepisode, dvdseason, dvdepisode, title) VALUES"
                    u" (1, 7, 'en', 'TVMAZE', 1, 1, 1, 2, 'The Train Job'),"
                    u" (2, 7, 'en', 'TVMAZE', 1, 2, 1, 3, 'Bushwhacked'),"
                    u" (3, 7, 'en', 'TVMAZE', 1, 3, 1, 1, 'Serenity');"_s)
                .ok());
        m_list->context().order.dvd = true;
        QVERIFY(import({u"Firefly.S01E03.mkv"_s, u"Firefly.S01E01.mkv"_s, u"Firefly.S01E02.mkv"_s}).imported);
        // The file's number is read as aired, and the new name shows the DVD number: S01E01
        // becomes 01x02. The rows stand in aired order 1, 2, 3, although the numbers shown then
        // run 2, 3, 1.
        QCOMPARE(outcome(), (QStringList{u"Firefly.S01E01 => Firefly (2002) - 01x02 - The Train Job"_s,
                                         u"Firefly.S01E02 => Firefly (2002) - 01x03 - Bushwhacked"_s,
                                         u"Firefly.S01E03 => Firefly (2002) - 01x01 - Serenity"_s}));
    }

    void likeCharactersInNamesStayData()
    {
        cacheSiliconValley();
        // In an SQL LIKE pattern % stands for any text and _ for any character, and the quotation
        // marks could end a quoted text. Read as patterns, they could make this title fit a cached
        // show.
        QVERIFY(import({u"100% \"Valley\" _x S01E01.mkv"_s}).imported);
        // Reaching the online search means that the local one ran without failing and did not take
        // the cached show for a match.
        QVERIFY(note(u"100% \"Valley\" _x S01E01"_s).contains(u"(ONLINE SEARCH)"_s));
    }

    // A file's notes are stored together once it is detected. When that fails they are stored
    // one by one: what can be stored is, and each note lost is said in the log.
    void notesThatCannotBeStoredTogetherAreStoredOneByOne()
    {
        cacheSiliconValley();
        prefs().AutodetectAddToHardLinks = false; // the same search each time
        const QString clean = u"Silicon.Valley.S01E02.720p"_s;
        QVERIFY(import({clean + u".mkv"_s}).imported);
        // The account as it reads when it is stored in one go, kept to compare the second import
        // with. Both see the same cache and no link, so their words are the same.
        const QString whole = note(clean);
        QVERIFY(m_list->clearAll().ok());
        // Appends of more than 200 characters fail: the notes together, never one alone.
        test::failWrites(db(), u"rename_files"_s, u"UPDATE OF error"_s,
                         u"length(NEW.error) - length(ifnull(OLD.error, '')) > 200"_s);
        // Counts the appends that went through. A refused update leaves no row here, since SQLite
        // undoes all that a failed statement did.
        QVERIFY(db().execScript(u"CREATE TEMP TABLE appended (fileid INTEGER);"
                                u"CREATE TEMP TRIGGER note_appended AFTER UPDATE OF error ON rename_files"
                                u" BEGIN INSERT INTO appended VALUES (NEW.fileid); END;"_s)
                    .ok());
        QVERIFY(import({clean + u".mkv"_s}).imported);
        // The notes stored one by one must add up to the same text, in the same order and without
        // a gap or a repeat.
        QCOMPARE(note(clean), whole);
        const int notes = db().scalar(u"SELECT count(*) FROM appended"_s)->toInt();
        // More than a handful of appends shows that the notes did go in singly. The number is also
        // kept as the measure for the last part, where none can be stored.
        QVERIFY(notes > 5);
        QVERIFY(m_f->session.feedback.lines.filter(u"not stored"_s).isEmpty());

        QVERIFY(m_list->clearAll().ok());
        // Without a condition every append fails, also that of a single short note.
        test::failWrites(db(), u"rename_files"_s, u"UPDATE OF error"_s);
        QVERIFY(import({clean + u".mkv"_s}).imported);
        QVERIFY(!outcome().first().endsWith(u" => -"_s)); // the pair is made all the same
        QCOMPARE(note(clean), QString());
        // The title is stored in another column of the same row and is not touched by the failure.
        QCOMPARE(column(db(), u"SELECT detectedtitle FROM rename_files"_s), QStringList{u"silicon valley"_s});
        const QStringList lost = m_f->session.feedback.lines.filter(u"not stored"_s);
        // One line for each note that could not be stored, as many as were stored singly before:
        // none is dropped in silence and none is reported twice.
        QCOMPARE(lost.size(), notes);
        QVERIFY2(lost.first().endsWith(u" not stored: step: disk I/O error (provoked)"_s),
                 qPrintable(lost.first()));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output has to be
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(AutoDetectTest)
#include "tst_autodetect.moc"

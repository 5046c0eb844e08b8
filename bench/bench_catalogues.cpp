// Prints what fetching costs against the local mock catalogue, one figure a line:
// - a long TheTVDB show (ten episode pages) and a TMDB show (eight seasons) with a fixed
//   delay per request: requests, TLS connections opened, wall time against the delays;
// - a TVmaze show of 5,000 episodes in one answer: `kelvo-cli episodes` of it in a new data
//   folder against the same command once it is cached (whole processes, as a user meets
//   them); the same work in this process with the disk syncs SQLite asked for; and the
//   fetch AutoDetect makes for a show it has not cached (show and episodes in one go);
// - `kelvo-cli autodetect` of 5,000 release-named files of that show, in a new data folder
//   (search, show and episodes fetched) and again with the show cached.
// - a search with every answer delayed 2 s: the three catalogues asked at once, against
//   TheTVDB alone (login and search, the slowest) and TVmaze alone.
// Times are the median of three passes. Not a test.
#include "MockCatalogue.h"
#include "app/Feedback.h"
#include "app/Session.h"
#include "catalogue/ShowCache.h"
#include "db/Database.h"
#include "providers/CatalogueConfig.h"
#include "providers/Catalogues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

// Used by the first measurement only; the search sets its own delay and the later parts run with
// none.
constexpr int delayMs = 20;
// Must stay a multiple of 100 to fill whole seasons. It also sets how many release-named files are
// made at the end, so each file has one episode to match.
constexpr int longShowEpisodes = 5000;
// The mock routes, the command-line argument and the direct fetches all use this id. The show's
// address in tvmazeShow() repeats it as text.
constexpr qint64 longShowId = 7000;

// A VFS over the default one that counts the syncs SQLite asks for (each is an fsync).
struct SyncCounter
{
    // The default VFS found by install(). open() calls through it, so it has to be set before
    // SQLite opens a file with this VFS.
    static inline sqlite3_vfs* real = nullptr;
    static inline sqlite3_vfs vfs{};
    // Starts zeroed; an iVersion of 0 means that wrap() has not filled the table yet.
    static inline sqlite3_io_methods methods{};
    // One total for the whole process and all its connections. Callers set it to 0 just before a
    // measured step and read it just after. The kelvo-cli runs are processes of their own and do
    // not count here.
    static inline qint64 syncs = 0;

    // The layout SQLite sees for each open file. base has to stay the first member, because SQLite
    // passes a sqlite3_file pointer that is cast back to File.
    struct File
    {
        sqlite3_file base;
        sqlite3_file* real; // allocated right behind this struct
    };

    // Valid only for files opened through open() below, which sets the pointer.
    static sqlite3_file* inner(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* own = reinterpret_cast<File*>(file);
        // SQLite allocates szOsFile bytes for a file, and install() has enlarged that size to hold
        // both parts. The address just past this struct is therefore the default VFS's own file
        // object, and nothing needs freeing separately.
        own->real = reinterpret_cast<sqlite3_file*>(own + 1);
        const int rc = real->xOpen(real, name, own->real, flags, outFlags);
        // SQLite may call xClose after a failed open if pMethods is set, so it is cleared here to
        // keep the wrappers away from a file that never opened.
        if (rc != SQLITE_OK || !own->real->pMethods) {
            own->base.pMethods = nullptr;
            return rc;
        }
        // The table is built once, from the first file that opens, and then shared by all files.
        if (methods.iVersion == 0)
            wrap(own->real->pMethods);
        own->base.pMethods = &methods;
        return rc;
    }

    static void wrap(const sqlite3_io_methods* wrapped)
    {
        // Keeps the level of the wrapped table. SQLite looks at this number before it uses the
        // shared-memory methods (2 and up) or xFetch and xUnfetch (3 and up), so the wrappers
        // below are not called where the number rules them out.
        methods.iVersion = wrapped->iVersion;
        // Like the other wrappers, it looks up the method table of the inner file at each call,
        // not the one passed to wrap(), and passes the inner file on, since the default VFS knows
        // nothing of File.
        methods.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
        methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return inner(f)->pMethods->xRead(inner(f), b, n, o);
        };
        methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return inner(f)->pMethods->xWrite(inner(f), b, n, o);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) {
            return inner(f)->pMethods->xTruncate(inner(f), s);
        };
        // The only wrapper that does more than forward. It counts the request before making it, so
        // a sync that fails is counted too, and it does so for whichever file SQLite syncs, be it
        // database or journal.
        methods.xSync = [](sqlite3_file* f, int flags) {
            ++syncs;
            return inner(f)->pMethods->xSync(inner(f), flags);
        };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) {
            return inner(f)->pMethods->xFileSize(inner(f), s);
        };
        methods.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
        methods.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return inner(f)->pMethods->xCheckReservedLock(inner(f), r);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return inner(f)->pMethods->xFileControl(inner(f), op, a);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
        };
        methods.xShmMap = [](sqlite3_file* f, int p, int s, int e, void volatile** m) {
            return inner(f)->pMethods->xShmMap(inner(f), p, s, e, m);
        };
        methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return inner(f)->pMethods->xShmLock(inner(f), o, n, fl);
        };
        methods.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int d) { return inner(f)->pMethods->xShmUnmap(inner(f), d); };
        methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return inner(f)->pMethods->xFetch(inner(f), o, n, p);
        };
        methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return inner(f)->pMethods->xUnfetch(inner(f), o, p);
        };
    }

    // Becomes the default VFS, so every connection opened afterwards is counted.
    static void install()
    {
        // Has to come before the registration below: afterwards the default would be this VFS
        // itself, and open() would call itself without end.
        real = sqlite3_vfs_find(nullptr);
        // The copy brings along the path limit, the private data pointer and all the other
        // functions, so deleting files, random numbers and time work as in the default VFS.
        vfs = *real;
        // SQLite finds a VFS by name, so the copy needs a name of its own.
        vfs.zName = "kelvo-sync-counter";
        // Room for this wrapper plus whatever the default VFS needs, in the one block that open()
        // splits.
        vfs.szOsFile = int(sizeof(File)) + real->szOsFile;
        vfs.xOpen = open;
        // The 1 makes it the default. SQLite keeps the pointer and not a copy, which is why vfs
        // has static storage.
        sqlite3_vfs_register(&vfs, 1);
    }
};

// One page of a show with 25 episodes a season, so each page of 100 covers four seasons. Pages
// count from 1.
QByteArray tvdbPage(int page, int pages)
{
    QJsonArray episodes;
    for (int i = 0; i < 100; ++i) {
        // Runs on across the pages from 0. The first entry of page 2 is number 100, which gives id
        // 1100, season 5, episode 1.
        const int number = (page - 1) * 100 + i;
        episodes.append(QJsonObject{{u"id"_s, 1000 + number},
                                    {u"airedSeason"_s, 1 + number / 25},
                                    {u"airedEpisodeNumber"_s, 1 + number % 25},
                                    {u"dvdSeason"_s, 1 + number / 25},
                                    {u"dvdEpisodeNumber"_s, 1 + number % 25},
                                    {u"episodeName"_s, QString(u"Episode "_s + QString::number(number))},
                                    {u"firstAired"_s, u"2001-01-01"_s},
                                    {u"overview"_s, u"<p>Something happens.</p>"_s}});
    }
    // links.next leads from page to page: page 9 of 10 names 10, and page 10 carries null, which
    // marks the end.
    return QJsonDocument(QJsonObject{{u"links"_s, QJsonObject{{u"next"_s, page < pages ? QJsonValue(page + 1)
                                                                                       : QJsonValue()}}},
                                     {u"data"_s, episodes}})
        .toJson(QJsonDocument::Compact);
}

// Twelve episodes for one season. Ids are season * 100 + i, so season 3 ends at 312 and seasons do
// not share ids.
QByteArray tmdbSeason(int season)
{
    QJsonArray episodes;
    for (int i = 1; i <= 12; ++i)
        episodes.append(QJsonObject{{u"id"_s, season * 100 + i},
                                    {u"episode_number"_s, i},
                                    {u"name"_s, QString(u"Episode "_s + QString::number(i))},
                                    {u"air_date"_s, u"2010-01-01"_s},
                                    {u"overview"_s, u"Something happens."_s}});
    return QJsonDocument(QJsonObject{{u"episodes"_s, episodes}}).toJson(QJsonDocument::Compact);
}

// TVmaze's episode list of a long show: 50 seasons of 100 episodes with every member a
// real answer carries.
QByteArray tvmazeEpisodes()
{
    QJsonArray episodes;
    // Seasons and episodes both count from 1 while i counts from 0: the last entry, i = 4999, is
    // season 50, episode 100, with id 104999.
    for (int i = 0; i < longShowEpisodes; ++i) {
        const int id = 100000 + i;
        episodes.append(QJsonObject{
            {u"id"_s, id},
            {u"url"_s,
             QString(u"https://www.tvmaze.com/episodes/"_s + QString::number(id) + u"/long-show-episode"_s)},
            {u"name"_s, QString(u"Episode "_s + QString::number(i))},
            {u"season"_s, 1 + i / 100},
            {u"number"_s, 1 + i % 100},
            {u"type"_s, u"regular"_s},
            {u"airdate"_s, u"2001-01-01"_s},
            {u"airtime"_s, u"22:00"_s},
            {u"airstamp"_s, u"2001-01-02T03:00:00+00:00"_s},
            {u"runtime"_s, 30},
            {u"rating"_s, QJsonObject{{u"average"_s, 7.5}}},
            {u"image"_s,
             QJsonObject{
                 {u"medium"_s, u"https://static.tvmaze.com/uploads/images/medium_landscape/1/1.jpg"_s},
                 {u"original"_s, u"https://static.tvmaze.com/uploads/images/original_untouched/1/1.jpg"_s}}},
            {u"summary"_s, u"<p>Something happens to somebody, and then something else happens.</p>"_s},
            {u"_links"_s,
             QJsonObject{{u"self"_s, QJsonObject{{u"href"_s, QString(u"https://api.tvmaze.com/episodes/"_s +
                                                                     QString::number(id))}}}}}});
    }
    return QJsonDocument(episodes).toJson(QJsonDocument::Compact); // as TVmaze sends it
}

QByteArray tvmazeShow()
{
    // Served as the show's own answer and also embedded in the search result, so the id and name
    // agree in both. The name and the year 2001 are the ones main() looks for when it counts
    // paired files.
    return QJsonDocument(QJsonObject{{u"id"_s, longShowId},
                                     {u"url"_s, u"https://www.tvmaze.com/shows/7000/long-show"_s},
                                     {u"name"_s, u"Long Show"_s},
                                     {u"status"_s, u"Running"_s},
                                     {u"premiered"_s, u"2001-01-01"_s},
                                     {u"network"_s, QJsonObject{{u"name"_s, u"NET"_s}}},
                                     {u"externals"_s, QJsonObject{{u"thetvdb"_s, QJsonValue()}}},
                                     {u"image"_s, QJsonValue()},
                                     {u"summary"_s, u"<p>A show that runs and runs.</p>"_s},
                                     {u"updated"_s, 1498475905}})
        .toJson(QJsonDocument::Compact);
}

struct Pass
{
    qint64 ms = 0;
    qint64 syncs = 0;
    int rows = 0;
};

// Takes the list by value, so sorting leaves the caller's order alone. The list must not be empty;
// with three passes it returns the value at index 1.
qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall time of one kelvo-cli run; -1 when it failed.
qint64 runCli(const QStringList& arguments, int* lines = nullptr, QByteArray* output = nullptr)
{
    QProcess cli;
    QElapsedTimer timer;
    timer.start();
    cli.start(QString::fromUtf8(KELVO_CLI), arguments);
    // Allows two minutes. QProcess goes on reading the pipe into its own buffer while it waits, so
    // a child that prints thousands of lines does not block on a full pipe. On failure the two
    // output arguments stay as they were.
    if (!cli.waitForFinished(120000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return -1;
    // Taken before the output is read and counted, so that work is not part of the time.
    const qint64 ms = timer.elapsed();
    const QByteArray text = cli.readAllStandardOutput();
    if (lines)
        *lines = int(text.count('\n'));
    if (output)
        *output = text;
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // The environment is set up before withEnvironment() reads it and before the first kelvo-cli
    // run, because child processes inherit it.
    qputenv("KELVO_TEST_SOURCE_DIR", KELVO_TESTS_DIR);
    QTextStream out(stdout);
    // Has to run before the first session opens its database; a connection opened earlier would
    // keep the VFS it started with.
    SyncCounter::install();

    test::MockCatalogue mock;
    mock.applyEnvironment();
    mock.routeFile("POST", u"/tvdb/login"_s, 200, u"thetvdb/login__ok.json"_s);
    const int pages = 10;
    // Series 1 here and show 2 below are the ids that the first measurement fetches.
    for (int page = 1; page <= pages; ++page)
        mock.route("GET", u"/tvdb/series/1/episodes/query?page="_s + QString::number(page), 200,
                   tvdbPage(page, pages));
    const QString query =
        u"?api_key="_s + QString::fromLatin1(test::MockCatalogue::tmdbKey) + u"&language=en"_s;
    const int seasons = 8;
    // Starts at season 0, so nine seasons of 12 episodes are served, although the count says
    // eight.
    for (int season = 0; season <= seasons; ++season)
        mock.route("GET", u"/tmdb/3/tv/2/season/"_s + QString::number(season) + query, 200,
                   tmdbSeason(season));
    // The season after the last one answers 404, so a client that counts upwards meets an end.
    mock.route("GET", u"/tmdb/3/tv/2/season/"_s + QString::number(seasons + 1) + query, 404,
               test::MockCatalogue::fixture(u"tmdb/error_404_status34__resource_not_found.json"_s));
    mock.route("GET", u"/tvmaze/shows/"_s + QString::number(longShowId), 200, tvmazeShow());
    mock.route("GET", u"/tvmaze/shows/"_s + QString::number(longShowId) + u"/episodes"_s, 200,
               tvmazeEpisodes());
    // %25 is an encoded percent sign: the routed search term is "%long show%". The answer is a
    // list with one scored result.
    mock.route("GET", u"/tvmaze/search/shows?q=%25long%20show%25"_s, 200,
               "[{\"score\":0.9,\"show\":" + tvmazeShow() + "}]");

    app::SilentFeedback feedback;
    const auto config = providers::CatalogueConfig::withEnvironment();
    QString error;

    {
        // Holds for this block and is put back to 0 at its end, so the timings after it are not
        // slowed by it.
        mock.setDelay(delayMs);
        QTemporaryDir folder;
        auto session = app::Session::start(folder.path(), QRect(0, 0, 1247, 628), feedback, &error);
        if (!session) {
            out << "cannot start: " << error << Qt::endl;
            return 1;
        }
        for (const auto& [name, provider, id] :
             {std::tuple{"TheTVDB, 10 pages of 100 episodes", u"TVDB"_s, 1},
              std::tuple{"TMDB, 8 seasons", u"TMDB"_s, 2}}) {
            // A new transport for each catalogue starts the request and connection counters from
            // zero.
            providers::CurlTransport http(config.extraCaFile);
            providers::Catalogues catalogues(session->database(), session->prefs(), http, config,
                                             folder.path() + u'/', feedback);
            QElapsedTimer timer;
            timer.start();
            catalogues.getProviderData(id, provider, u"en"_s, providers::FetchPart::Episodes);
            const qint64 wall = timer.elapsed();
            // The subtraction assumes requests that follow one another. For example, 11 requests
            // carry 220 ms of delay, so a wall time of 260 ms leaves 40 ms of own work; requests
            // that overlapped could push the figure below zero.
            out << name << ": " << http.requestsSent() << " requests, " << http.connectionsOpened()
                << " TLS connections, " << wall << " ms wall time against " << http.requestsSent() * delayMs
                << " ms of injected delay (" << (wall - http.requestsSent() * delayMs) << " ms of own work)"
                << Qt::endl;
        }
        // The mock serves 1,000 episodes of the first show and 108 of the second, so 1,108 is the
        // figure to expect when each is stored.
        out << "episodes cached: " << session->database().scalar(u"SELECT count(*) FROM episodes"_s)->toInt()
            << Qt::endl;
        mock.setDelay(0);
    }

    {
        // Unrouted searches answer 404 ("nothing found") after the same delay: the timing is
        // what counts here.
        constexpr int searchDelayMs = 2000;
        mock.routeFile("POST", u"/tvdb/login"_s, 200, u"thetvdb/login__ok.json"_s);
        mock.setDelay(searchDelayMs);
        QTemporaryDir folder;
        auto session = app::Session::start(folder.path(), QRect(0, 0, 1247, 628), feedback, &error);
        if (!session) {
            out << "cannot start: " << error << Qt::endl;
            return 1;
        }
        // Transport and catalogues are built anew in each pass, before the timer starts, so one
        // pass cannot reuse what they held in the one before. The session is shared by all passes.
        const auto searchMs = [&](int selection) {
            QList<qint64> times;
            for (int pass = 0; pass < 3; ++pass) {
                providers::CurlTransport http(config.extraCaFile);
                providers::Catalogues catalogues(session->database(), session->prefs(), http, config,
                                                 folder.path() + u'/', feedback,
                                                 providers::curlTransports(config.extraCaFile, {}));
                QElapsedTimer timer;
                timer.start();
                catalogues.searchAllProviders(u"long show"_s, selection, u"en"_s, false);
                times << timer.elapsed();
            }
            // At least 1, because the results are used as divisors below.
            return std::max<qint64>(1, median(times));
        };
        using providers::Provider;
        // The selection is a bit mask, so several catalogues are combined with a bitwise or.
        const qint64 all =
            searchMs(providers::providerBit(Provider::TheTVDB) |
                     providers::providerBit(Provider::TheMovieDB) | providers::providerBit(Provider::TVMaze));
        const qint64 tvdb = searchMs(providers::providerBit(Provider::TheTVDB));
        const qint64 tvmaze = searchMs(providers::providerBit(Provider::TVMaze));
        // TheTVDB alone waits for two answers, about 4,000 ms, and TVmaze for one, about 2,000 ms.
        // Catalogues asked at once should therefore come out near 1x and 2x; asked in turn, those
        // two alone would already take 1.5 times the slowest.
        out << "search with " << searchDelayMs << " ms per answer: three catalogues " << all
            << " ms, TheTVDB alone " << tvdb << " ms, TVmaze alone " << tvmaze << " ms; three against the"
            << " slowest alone " << QString::number(double(all) / double(tvdb), 'f', 2)
            << "x, against TVmaze alone " << QString::number(double(all) / double(tvmaze), 'f', 2) << "x"
            << Qt::endl;
        mock.setDelay(0);
    }

    // The long TVmaze show: each pass starts from a new data folder.
    const QString showArgument = u"TVMAZE:"_s + QString::number(longShowId);
    QList<qint64> cliFetchMs, cliCachedMs;
    int cliLines = 0;
    for (int pass = 0; pass < 3; ++pass) {
        QTemporaryDir folder;
        const QStringList arguments{u"--data-dir"_s, folder.path(), u"episodes"_s, showArgument};
        // The order matters: this run finds an empty data folder and fills it, and the next one
        // uses the same folder and finds the show cached.
        cliFetchMs << runCli(arguments, &cliLines);
        cliCachedMs << runCli(arguments);
    }
    const qint64 cliFetched = median(cliFetchMs);
    // Kept at 1 or more, as it is a divisor below.
    const qint64 cliCached = std::max<qint64>(1, median(cliCachedMs));
    out << "kelvo-cli episodes of a TVmaze show of " << longShowEpisodes
        << " episodes, not cached: " << cliFetched << " ms (" << cliLines << " lines)" << Qt::endl;
    out << "kelvo-cli episodes of the same show, cached: " << cliCached << " ms" << Qt::endl;
    out << "not cached against cached: " << QString::number(double(cliFetched) / double(cliCached), 'f', 1)
        << "x" << Qt::endl;

    // ShowCache takes the id and the provider packed into one value, while getProviderData()
    // further down takes them separately.
    const providers::LongShowId id = providers::makeLongShowId(longShowId, providers::Provider::TVMaze);
    QList<qint64> fetchMs, cachedMs, autoMs;
    qint64 fetchSyncs = 0, autoSyncs = 0;
    int listed = 0;
    for (int pass = 0; pass < 3; ++pass) {
        QTemporaryDir folder;
        auto session = app::Session::start(folder.path(), QRect(0, 0, 1247, 628), feedback, &error);
        if (!session) {
            out << "cannot start: " << error << Qt::endl;
            return 1;
        }
        providers::CurlTransport http(config.extraCaFile);
        providers::Catalogues catalogues(session->database(), session->prefs(), http, config,
                                         session->dataFolder(), feedback);
        catalogue::ShowCache cache(session->database(), session->prefs(), catalogues);
        // What `kelvo-cli episodes` does: the show, its episodes, the list.
        const auto episodes = [&] {
            (void)cache.showDetails(id, u"en"_s, false);
            cache.getEpisodes(id, u"en"_s);
            return int(cache.episodeList(id, u"en"_s, {}).size());
        };
        QElapsedTimer timer;
        // Reset after the session has started, so the syncs made while the database was set up are
        // not counted.
        SyncCounter::syncs = 0;
        timer.start();
        listed = episodes();
        fetchMs << timer.elapsed();
        // Read before the cached listing runs, so it covers the fetch alone. Unlike the times, the
        // printed figure is that of the last pass and not a median.
        fetchSyncs = SyncCounter::syncs;
        timer.start();
        (void)episodes();
        cachedMs << timer.elapsed();

        // What AutoDetect does for a show it has not cached: show and episodes in one go.
        QTemporaryDir other;
        // A second data folder is needed because the first one already holds the show.
        auto fresh = app::Session::start(other.path(), QRect(0, 0, 1247, 628), feedback, &error);
        providers::Catalogues autoCatalogues(fresh->database(), fresh->prefs(), http, config,
                                             fresh->dataFolder(), feedback);
        SyncCounter::syncs = 0;
        timer.start();
        // One call asks for both parts, where the lambda above goes through the show and its
        // episodes in separate steps.
        autoCatalogues.getProviderData(longShowId, u"TVMAZE"_s, u"en"_s,
                                       providers::FetchPart::ShowAndEpisodes);
        autoMs << timer.elapsed();
        autoSyncs = SyncCounter::syncs;
    }
    const qint64 fetched = median(fetchMs);
    const qint64 cached = std::max<qint64>(1, median(cachedMs));
    out << "in this process, the same show fetched, cached and listed: " << fetched << " ms, " << fetchSyncs
        << " disk syncs (" << listed << " list entries)" << Qt::endl;
    out << "in this process, the same show listed from the cache: " << cached << " ms" << Qt::endl;
    out << "the same show fetched as AutoDetect does (show and episodes): " << median(autoMs) << " ms, "
        << autoSyncs << " disk syncs" << Qt::endl;

    // AutoDetect from the command line over a folder of release names, as a user meets it.
    QTemporaryDir files;
    // Makes empty files from S01E01 to S50E100, one for each episode that tvmazeEpisodes() lists.
    // The folder is made once and all passes read the same names.
    for (int i = 0; i < longShowEpisodes; ++i)
        QFile(files.path() + u"/Long.Show.S"_s + QString::number(1 + i / 100).rightJustified(2, u'0') + u'E' +
              QString::number(1 + i % 100).rightJustified(2, u'0') + u".720p.HDTV.x264-GRP.mkv"_s)
            .open(QIODevice::WriteOnly);
    QList<qint64> detectFetchMs, detectCachedMs;
    QByteArray detected;
    for (int pass = 0; pass < 3; ++pass) {
        QTemporaryDir folder;
        const QStringList arguments{u"--data-dir"_s, folder.path(), u"autodetect"_s, files.path()};
        // Keeps the output of the uncached run. Each pass replaces it, so the pairs counted below
        // are those of the last pass.
        detectFetchMs << runCli(arguments, nullptr, &detected);
        // Same data folder as the run before, which has left the show in its cache.
        detectCachedMs << runCli(arguments);
    }
    // A paired file's line ends with its new name; an unpaired one with the tab.
    const qsizetype paired = detected.count("\tLong Show (2001) - ");
    out << "kelvo-cli autodetect of " << longShowEpisodes
        << " release-named files, show not cached: " << median(detectFetchMs) << " ms (" << paired
        << " files paired)" << Qt::endl;
    out << "kelvo-cli autodetect of the same files, show cached: " << median(detectCachedMs) << " ms"
        << Qt::endl;
    return 0;
}

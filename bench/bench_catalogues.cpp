// Prints what fetching a long TheTVDB show (ten episode pages) and a TMDB show (eight
// seasons) costs against the local mock catalogue with a fixed delay per request: requests,
// TLS connections opened, and the wall time against the sum of the delays. Not a test.
#include "MockCatalogue.h"
#include "app/Feedback.h"
#include "app/Session.h"
#include "providers/CatalogueConfig.h"
#include "providers/Catalogues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

constexpr int delayMs = 20;

QByteArray tvdbPage(int page, int pages)
{
    QJsonArray episodes;
    for (int i = 0; i < 100; ++i) {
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
    return QJsonDocument(QJsonObject{{u"links"_s, QJsonObject{{u"next"_s, page < pages ? QJsonValue(page + 1)
                                                                                       : QJsonValue()}}},
                                     {u"data"_s, episodes}})
        .toJson(QJsonDocument::Compact);
}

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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    qputenv("KELVO_TEST_SOURCE_DIR", KELVO_TESTS_DIR);
    QTextStream out(stdout);

    test::MockCatalogue mock;
    mock.applyEnvironment();
    mock.routeFile("POST", u"/tvdb/login"_s, 200, u"thetvdb/login__ok.json"_s);
    const int pages = 10;
    for (int page = 1; page <= pages; ++page)
        mock.route("GET", u"/tvdb/series/1/episodes/query?page="_s + QString::number(page), 200,
                   tvdbPage(page, pages));
    const QString query =
        u"?api_key="_s + QString::fromLatin1(test::MockCatalogue::tmdbKey) + u"&language=en"_s;
    const int seasons = 8;
    for (int season = 0; season <= seasons; ++season)
        mock.route("GET", u"/tmdb/3/tv/2/season/"_s + QString::number(season) + query, 200,
                   tmdbSeason(season));
    mock.route("GET", u"/tmdb/3/tv/2/season/"_s + QString::number(seasons + 1) + query, 404,
               test::MockCatalogue::fixture(u"tmdb/error_404_status34__resource_not_found.json"_s));
    mock.setDelay(delayMs);

    QTemporaryDir folder;
    app::SilentFeedback feedback;
    QString error;
    auto session = app::Session::start(folder.path(), QRect(0, 0, 1247, 628), feedback, &error);
    if (!session) {
        out << "cannot start: " << error << Qt::endl;
        return 1;
    }
    const auto config = providers::CatalogueConfig::withEnvironment();
    for (const auto& [name, provider, id] : {std::tuple{"TheTVDB, 10 pages of 100 episodes", u"TVDB"_s, 1},
                                             std::tuple{"TMDB, 8 seasons", u"TMDB"_s, 2}}) {
        providers::CurlTransport http(config.extraCaFile);
        providers::Catalogues catalogues(session->database(), session->prefs(), http, config,
                                         folder.path() + u'/', feedback);
        QElapsedTimer timer;
        timer.start();
        catalogues.getProviderData(id, provider, u"en"_s, providers::FetchPart::Episodes);
        const qint64 wall = timer.elapsed();
        out << name << ": " << http.requestsSent() << " requests, " << http.connectionsOpened()
            << " TLS connections, " << wall << " ms wall time against " << http.requestsSent() * delayMs
            << " ms of injected delay (" << (wall - http.requestsSent() * delayMs) << " ms of own work)"
            << Qt::endl;
    }
    out << "episodes cached: " << session->database().scalar(u"SELECT count(*) FROM episodes"_s).toInt()
        << Qt::endl;
    return 0;
}

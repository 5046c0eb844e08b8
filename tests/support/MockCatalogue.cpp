/*
 * Runs a small HTTPS server on its own thread and answers from a table that the test fills. The
 * constructor returns once the server listens, so its address can be used at once. Each connection
 * gathers bytes until a request is whole, records it, looks up an answer by method and target, and
 * writes it back, after a delay if one is set. The test's thread and the server's thread meet only
 * in Shared, whose mutex guards the routes, the delay and the record of requests.
 */
#include "MockCatalogue.h"

#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kelvo::test {

// Held by shared_ptr from the object, the server thread and each connection, so it lives as long
// as the last of them. The test writes routes and delay while the server writes requests and
// connections, all under the mutex.
struct MockCatalogue::Shared
{
    mutable QMutex mutex;
    QHash<QByteArray, std::pair<int, QByteArray>> routes;                  // "METHOD target" -> status, body
    QList<std::pair<QByteArray, std::pair<int, QByteArray>>> prefixRoutes; // "METHOD prefix"
    QList<Request> requests;
    int connections = 0;
    int delay = 0;
    // Written once, before the constructor returns, and not changed afterwards; that is why
    // baseUrl() can read it without the lock.
    quint16 port = 0;
};

namespace {

QString dataPath(const QString& name)
{
    return qEnvironmentVariable("KELVO_TEST_SOURCE_DIR") + u"/data/"_s + name;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Stops the test program with the path, so that a missing file is not mistaken for an empty
    // answer.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

// One connection: reads requests one after the other and answers each.
void serve(QSslSocket* socket, const std::shared_ptr<MockCatalogue::Shared>& shared)
{
    // Shared with the handler so that bytes left over from one readyRead are still there at the
    // next.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::readyRead, socket, [socket, shared, buffer] {
        buffer->append(socket->readAll());
        // One read can bring several requests, or only part of one; the loop answers the whole
        // ones and leaves the rest in the buffer.
        while (true) {
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Splitting at the line feed leaves a carriage return on the lines, which trimmed()
            // takes off.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            MockCatalogue::Request request;
            const QList<QByteArray> first = lines.first().trimmed().split(' ');
            request.method = first.value(0);
            request.target = QString::fromUtf8(first.value(1));
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = lines[i].left(colon).trimmed();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
            }
            // The 4 is the blank line's "\r\n\r\n". With the headers ending at 100 and a
            // Content-Length of 20, 124 bytes are needed; until then nothing is removed, and the
            // headers are parsed again at the next read.
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            buffer->remove(0, end + 4 + length);

            // The answer when no route matches. Such a request is recorded all the same.
            int status = 404;
            QByteArray body = "Not found";
            int delay = 0;
            {
                QMutexLocker lock(&shared->mutex);
                shared->requests.append(request);
                const QByteArray key = request.method + ' ' + request.target.toUtf8();
                const auto route = shared->routes.constFind(key);
                if (route != shared->routes.constEnd()) {
                    std::tie(status, body) = *route;
                } else {
                    // The loop does not stop at a match, so the prefix added last wins: with "GET
                    // /tmdb" and then "GET /tmdb/3", a request for /tmdb/3/tv gets the second
                    // answer.
                    for (const auto& [prefix, answer] : std::as_const(shared->prefixRoutes))
                        if (key.startsWith(prefix))
                            std::tie(status, body) = answer;
                }
                delay = shared->delay;
                // Changes this answer's copy and not the stored route. It has to come before the
                // answer is put together, since Content-Length counts the replaced body.
                body.replace("{{BASE}}", QByteArray("https://127.0.0.1:" + QByteArray::number(shared->port)));
            }
            const QByteArray answer =
                "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
            // A timer keeps the server's thread free for other connections during the delay. With
            // the socket as its context, the write is dropped if the socket is deleted first.
            if (delay > 0)
                QTimer::singleShot(delay, socket, [socket, answer] { socket->write(answer); });
            else
                socket->write(answer);
        }
    });
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

// Gives the first header of that name in any letter case. A missing header and an empty one both
// come back empty.
QByteArray MockCatalogue::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

MockCatalogue::MockCatalogue() : m_shared(std::make_shared<Shared>())
{
    QSemaphore started;
    auto shared = m_shared;
    // The server is created inside the thread so that its signals and sockets are handled there.
    // The semaphore can be captured by reference because the constructor waits for it.
    m_thread.reset(QThread::create([shared, &started] {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(readFile(dataPath(u"tls/server.pem"_s))));
        configuration.setPrivateKey(QSslKey(readFile(dataPath(u"tls/server.key"_s)), QSsl::Rsa));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        QSslServer server;
        server.setSslConfiguration(configuration);
        QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&server, shared] {
            while (auto* socket = qobject_cast<QSslSocket*>(server.nextPendingConnection())) {
                {
                    QMutexLocker lock(&shared->mutex);
                    ++shared->connections;
                }
                serve(socket, shared);
            }
        });
        // Port 0 lets the system choose a free port, so test programs running side by side do not
        // collide.
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("mock catalogue cannot listen: %s", qPrintable(server.errorString()));
        shared->port = server.serverPort();
        started.release();
        // A thread made with QThread::create has no event loop of its own, and without one no
        // connection would be served. It runs until the destructor calls quit().
        QEventLoop loop;
        loop.exec();
    }));
    m_thread->start();
    if (!started.tryAcquire(1, 10000))
        qFatal("mock catalogue did not start");
}

MockCatalogue::~MockCatalogue()
{
    m_thread->quit();
    // The thread has to end before m_thread is destroyed, because destroying a QThread that still
    // runs aborts the program.
    m_thread->wait(10000);
}

QString MockCatalogue::baseUrl() const
{
    return u"https://127.0.0.1:"_s + QString::number(m_shared->port);
}

// The variables belong to the whole process and stay set after this object is gone, so call this
// before the configuration is read, and again for a new server, which has another port.
void MockCatalogue::applyEnvironment() const
{
    const QByteArray base = baseUrl().toUtf8();
    qputenv("KELVO_TVDB_API_URL", base + "/tvdb");
    qputenv("KELVO_TVDB_SITE_URL", base + "/tvdbsite");
    qputenv("KELVO_TMDB_API_URL", base + "/tmdb");
    qputenv("KELVO_TMDB_IMAGE_URL", base + "/tmdbimg");
    qputenv("KELVO_TMDB_SITE_URL", base + "/tmdbsite");
    qputenv("KELVO_TVMAZE_API_URL", base + "/tvmaze");
    qputenv("KELVO_TVDB_API_KEY", tvdbKey);
    qputenv("KELVO_TMDB_API_KEY", tmdbKey);
    qputenv("KELVO_CA_CERTS", dataPath(u"tls/ca.pem"_s).toUtf8());
}

// The target must be spelled as the client sends it, percent-encoding and order of parameters
// included. A second call for the same method and target replaces the first answer.
void MockCatalogue::route(const QByteArray& method, const QString& target, int status, const QByteArray& body)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->routes.insert(method + ' ' + target.toUtf8(), {status, body});
}

void MockCatalogue::routePrefix(const QByteArray& method, const QString& prefix, int status,
                                const QByteArray& body)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->prefixRoutes.append({method + ' ' + prefix.toUtf8(), {status, body}});
}

void MockCatalogue::routeFile(const QByteArray& method, const QString& target, int status,
                              const QString& name)
{
    // The file is read now, so a wrong name stops the test during its setup and not at the first
    // request.
    route(method, target, status, fixture(name));
}

QByteArray MockCatalogue::fixture(const QString& name)
{
    return readFile(dataPath(u"catalogue/"_s + name));
}

void MockCatalogue::routeSiliconValley()
{
    // %25 is an encoded percent sign, so the second query is the name between two wildcards.
    for (const QString& query : {u"silicon%20valley"_s, u"%25silicon%20valley%25"_s})
        routeFile("GET", u"/tvmaze/search/shows?q="_s + query, 200,
                  u"tvmaze/search_shows__silicon_valley.json"_s);
    routeFile("GET", u"/tvmaze/shows/143"_s, 200, u"tvmaze/shows_143__silicon_valley.json"_s);
    routeFile("GET", u"/tvmaze/shows/143/episodes"_s, 200,
              u"tvmaze/shows_143_episodes__silicon_valley.json"_s);
}

void MockCatalogue::routeSiliconValleyTmdb(const QString& language)
{
    const QString query = u"?api_key="_s + QString::fromLatin1(tmdbKey) + u"&language="_s + language;
    routeFile("GET", u"/tmdb/3/tv/60573/external_ids"_s + query, 200, u"tmdb/tv_60573_external_ids.json"_s);
    routeFile("GET", u"/tmdb/3/tv/60573"_s + query, 200, u"tmdb/tv_60573__silicon_valley.json"_s);
    const QStringList seasons = {u"tv_60573_season_0__specials"_s, u"tv_60573_season_1"_s,
                                 u"tv_60573_season_2"_s, u"tv_60573_season_3"_s};
    // The position in the list is the season number, so specials must stay first as season 0.
    for (int season = 0; season < seasons.size(); ++season)
        routeFile("GET", u"/tmdb/3/tv/60573/season/"_s + QString::number(season) + query, 200,
                  u"tmdb/"_s + seasons[season] + u".json"_s);
    // Routed explicitly so that the body is the catalogue's own error JSON; a target without a
    // route would get a plain "Not found".
    routeFile("GET", u"/tmdb/3/tv/60573/season/4"_s + query, 404,
              u"tmdb/error_404_status34__resource_not_found.json"_s);
}

void MockCatalogue::routeEpisodeOrders(const QString& language)
{
    const QString query = u"?api_key="_s + QString::fromLatin1(tmdbKey) + u"&language="_s + language;
    routeFile("GET", u"/tmdb/3/tv/60573/episode_groups"_s + query, 200,
              u"tmdb/tv_60573_episode_groups.json"_s);
    routeFile("GET", u"/tmdb/3/tv/episode_group/"_s + QLatin1StringView(tmdbDvdGroup) + query, 200,
              u"tmdb/tv_episode_group_"_s + QLatin1StringView(tmdbDvdGroup) + u"__dvd.json"_s);
    routeFile("GET", u"/tmdb/3/tv/episode_group/"_s + QLatin1StringView(tmdbStoryGroup) + query, 200,
              u"tmdb/tv_episode_group_"_s + QLatin1StringView(tmdbStoryGroup) + u"__story_arc.json"_s);
    // These targets carry no query with a language, so `language` changes only the TMDB routes
    // above.
    routeFile("GET", u"/tvmaze/shows/143/alternatelists"_s, 200, u"tvmaze/shows_143_alternatelists.json"_s);
    routeFile("GET", u"/tvmaze/alternatelists/12/alternateepisodes?embed=episodes"_s, 200,
              u"tvmaze/alternatelists_12_alternateepisodes__dvd.json"_s);
}

// Counts for requests read from now on; an answer already waiting on its timer keeps the delay it
// had. 0 answers at once.
void MockCatalogue::setDelay(int milliseconds)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->delay = milliseconds;
}

// Returns a copy taken under the lock, so the caller can go through it while the server records
// more.
QList<MockCatalogue::Request> MockCatalogue::requests() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}

// Compares the target alone, whatever the method. It takes no lock itself because requests() does,
// and the mutex is not recursive.
QList<MockCatalogue::Request> MockCatalogue::requestsTo(const QString& prefix) const
{
    QList<Request> matching;
    for (const Request& request : requests())
        if (request.target.startsWith(prefix))
            matching << request;
    return matching;
}

int MockCatalogue::connections() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->connections;
}

// Routes and delay stay. A connection kept open from before is not counted again, so connections()
// can be 0 while new requests arrive over it.
void MockCatalogue::clear()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->requests.clear();
    m_shared->connections = 0;
}

} // namespace kelvo::test

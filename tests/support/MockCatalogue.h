#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

class QThread;

namespace kelvo::test {

// A real HTTPS server on 127.0.0.1 that answers like the three catalogues. It runs on a
// thread of its own, so the blocking clients can talk to it from the test's thread. Every
// request is recorded. Addresses: <base>/tvdb, /tvdbsite, /tmdb, /tmdbimg, /tmdbsite,
// /tvmaze, /tvmazeimg.
class MockCatalogue
{
public:
    struct Request
    {
        QByteArray method;
        QString target; // path and query, as sent
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };

    static constexpr char tmdbKey[] = "0123456789abcdef0123456789abcdef";
    static constexpr char tvdbKey[] = "0123456789ABCDEF";

    MockCatalogue();
    ~MockCatalogue();

    QString baseUrl() const;
    // Points the program at this server: the KELVO_* addresses, keys and test authority.
    void applyEnvironment() const;

    // Answers `method target` (exact path and query) with `body`; "{{BASE}}" in it becomes
    // the server's address.
    void route(const QByteArray& method, const QString& target, int status, const QByteArray& body);
    // Answers every `method` request whose target starts with `prefix` and has no exact
    // route (endless pages, for example).
    void routePrefix(const QByteArray& method, const QString& prefix, int status, const QByteArray& body);
    // The same with a file of tests/data/catalogue.
    void routeFile(const QByteArray& method, const QString& target, int status, const QString& fixture);
    // TVmaze's answers for Silicon Valley (show 143): its search with and without wildcards, the
    // show and its episodes.
    void routeSiliconValley();
    // Every answer is held back this long (simulated network latency).
    void setDelay(int milliseconds);

    QList<Request> requests() const;
    QList<Request> requestsTo(const QString& prefix) const;
    int connections() const;
    void clear();

    static QByteArray fixture(const QString& name);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
};

} // namespace kelvo::test

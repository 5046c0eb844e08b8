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
    // TMDB's answers for Silicon Valley (show 60573) in `language`: the show, its external ids
    // and its seasons 0 to 3 (season 4 is not found).
    void routeSiliconValleyTmdb(const QString& language = QStringLiteral("en"));
    // The show's alternative orders in the catalogues' own shapes. TMDB: two episode groups,
    // "DVD Order" (type 3; season 2's fifth and sixth episodes change places) and "Pied Piper"
    // (type 5, a story arc of two groups that reorders across seasons: season 1 and 2x01-02,
    // then 2x03-10 and 3x01-02; the other episodes are not in it). TVmaze: one alternate list,
    // the DVD release (id 12; season 2's fifth and sixth episodes change places, season 4 is
    // missing).
    static constexpr char tmdbDvdGroup[] = "5c1f7e3d925141627b0b6a8e";
    static constexpr char tmdbStoryGroup[] = "5d2d4f1c2f3b170010f4c3a1";
    void routeEpisodeOrders(const QString& language = QStringLiteral("en"));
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

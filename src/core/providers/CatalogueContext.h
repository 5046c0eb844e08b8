#pragma once

#include "CatalogueConfig.h"
#include "HttpTransport.h"

#include <QStringList>

#include <memory>
#include <mutex>

namespace kelvo::app {
class Feedback;
}
namespace kelvo::db {
class Database;
struct Prefs;
} // namespace kelvo::db

namespace kelvo::providers {

// A catalogue's limit on requests: at most `calls` in any `windowMs`. A request that would
// pass it waits, and stops waiting when the user stops the work.
class RateLimit
{
public:
    RateLimit(int calls, int windowMs) : m_calls(calls), m_windowMs(windowMs) {}
    // False when `cancelled` said so while it waited.
    bool take(const std::function<bool()>& cancelled);

private:
    int m_calls;
    int m_windowMs;
    std::mutex m_mutex;
    QList<qint64> m_times; // milliseconds of the last requests, oldest first
};

// What every catalogue client works with; owned by Catalogues.
struct CatalogueContext
{
    const db::Database& db;
    const db::Prefs& prefs;
    HttpTransport& http;
    CatalogueConfig config;
    QString dataFolder; // ends with "/"
    app::Feedback& feedback;
    // TVmaze answers at most 20 calls in 10 seconds from one address.
    std::shared_ptr<RateLimit> tvmazeRate = std::make_shared<RateLimit>(20, 10000);
};

// Where one catalogue operation sends its requests and its notices: by default the
// context's transport and the user. A search that asks the catalogues at once gives each
// its own transport and keeps their notices until all have answered.
struct Channel
{
    HttpTransport& http;
    QStringList* notices = nullptr;
};

// What a client asks of the whole registry after it wrote a show.
class ShowFetchHooks
{
public:
    virtual ~ShowFetchHooks() = default;
    // Fills the show's empty artwork addresses from its copy at TheTVDB.
    virtual void grabMissingArtworkFromTVDB(qint64 providerId, const QString& provider,
                                            const QString& language) = 0;
    // Downloads the show's fan art, banner and poster when they are not on disk yet.
    virtual void downloadAllArtwork(qint64 providerId, const QString& provider) = 0;
};

} // namespace kelvo::providers

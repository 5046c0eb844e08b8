#pragma once

#include "CatalogueConfig.h"
#include "HttpTransport.h"

namespace kelvo::app {
class Feedback;
}
namespace kelvo::db {
class Database;
struct Prefs;
} // namespace kelvo::db

namespace kelvo::providers {

// What every catalogue client works with; owned by Catalogues.
struct CatalogueContext
{
    const db::Database& db;
    const db::Prefs& prefs;
    HttpTransport& http;
    CatalogueConfig config;
    QString dataFolder; // ends with "/"
    app::Feedback& feedback;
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

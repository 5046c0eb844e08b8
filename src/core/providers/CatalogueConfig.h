#pragma once

#include <QString>

namespace kelvo::providers {

// The catalogues that want an API key of the user's: the one name of each key for every
// place that keeps or asks for it (the desktop's secret store, the CLI, the windows).
enum class ApiKey
{
    TheTVDB,
    TMDB
};

// Where the catalogues are and how the program identifies itself to them. The program
// ships no API keys: the user enters them (kept in the desktop's secret store), or the
// environment provides them.
struct CatalogueConfig
{
    QString tvdbApiUrl = QStringLiteral("https://api.thetvdb.com");
    QString tvdbSiteUrl = QStringLiteral("https://thetvdb.com");
    QString tmdbApiUrl = QStringLiteral("https://api.themoviedb.org");
    QString tmdbImageUrl = QStringLiteral("https://image.tmdb.org");
    QString tmdbSiteUrl = QStringLiteral("https://www.themoviedb.org");
    QString tvmazeApiUrl = QStringLiteral("https://api.tvmaze.com");
    QString tvdbApiKey;
    QString tmdbApiKey;
    QString extraCaFile; // PEM file of extra trusted authorities

    // `base` with every KELVO_* variable that is set taking precedence.
    static CatalogueConfig withEnvironment(CatalogueConfig base);
    static CatalogueConfig withEnvironment();
};

} // namespace kelvo::providers

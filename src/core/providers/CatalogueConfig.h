#pragma once

#include <QString>

namespace kelvo::providers {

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

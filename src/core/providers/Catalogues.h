#pragma once

#include "Artwork.h"
#include "CatalogueContext.h"
#include "Clients.h"
#include "Provider.h"

#include <QList>

#include <functional>
#include <memory>

namespace kelvo::providers {

enum class FetchPart
{
    ShowAndEpisodes = 0,
    Show = 1,
    Episodes = 2
};

// One entry of the found-shows list.
struct SearchResultEntry
{
    QString text; // "Doctor Who (2005) [TVDB]"
    LongShowId id;
    QString title;
    QString year;
    friend bool operator==(const SearchResultEntry&, const SearchResultEntry&) = default;
};

// The three catalogues behind one front: searching all chosen ones, fetching a show from
// the one it belongs to, and its artwork.
class Catalogues : public ShowFetchHooks
{
public:
    // With `makeTransport`, a search asks the catalogues at once, each over a transport of its
    // own; without it, one after the other over `http`.
    Catalogues(const db::Database& db, const db::Prefs& prefs, HttpTransport& http, CatalogueConfig config,
               QString dataFolder, app::Feedback& feedback, TransportMaker makeTransport = {});
    ~Catalogues() override;

    // Asks every catalogue of `selection` (the DataProviders bits), all at once where it can,
    // and stores their hits in the fixed order TheTVDB, TMDB, TVmaze; returns how many hits
    // `searchresults` holds afterwards.
    int searchAllProviders(const QString& text, int selection, const QString& language, bool cleanUp);
    bool getProviderData(qint64 providerId, const QString& provider, const QString& language, FetchPart part);
    bool getProviderDataByLongId(LongShowId id, const QString& language, FetchPart part);
    // A show's list of alternative episode orders, and the numbers of one of them, from the
    // show's catalogue (see CatalogueClient); false when nothing usable came.
    bool getEpisodeOrders(qint64 providerId, const QString& provider, const QString& language);
    bool getEpisodeOrder(qint64 providerId, const QString& provider, const QString& catalogueId,
                         const QString& language);

    // Removes the hits whose titles do not contain the search text's characters in order,
    // at most one other character apart, ignoring ASCII case.
    void cleanUpSearchResults(const QString& searchText);
    // The found-shows list, in title order; the catalogue suffix when two or more
    // catalogues are enabled.
    QList<SearchResultEntry> searchResultEntries();

    void grabMissingArtworkFromTVDB(qint64 providerId, const QString& provider,
                                    const QString& language) override;
    void downloadAllArtwork(qint64 providerId, const QString& provider) override;

    // Keys the user entered or removed while the program runs; the next request uses them.
    void setApiKeys(const QString& tvdbApiKey, const QString& tmdbApiKey);

    Artwork& artwork() { return m_artwork; }
    TheTVDB& tvdb() { return m_tvdb; }
    CatalogueClient* client(Provider provider);
    const CatalogueContext& context() const { return m_context; }

private:
    CatalogueContext m_context;
    TransportMaker m_makeTransport;
    // One transport per catalogue for searches made at once, kept for their connections.
    std::unique_ptr<HttpTransport> m_searchTransports[3];
    Artwork m_artwork;
    TheTVDB m_tvdb;
    TheMovieDB m_tmdb;
    TVMaze m_tvmaze;
};

} // namespace kelvo::providers

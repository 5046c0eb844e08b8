#pragma once

#include "db/Status.h"

#include <QList>
#include <QString>

namespace kelvo::db {
class Database;
}

namespace kelvo::providers {

// One hit of a show search.
struct SearchResultRow
{
    QString providerId; // as the catalogue wrote it
    QString title;
    QString premiereYear;
    QString summary;
    QString provider;
};

// One show in one language, as the clients write it.
struct ShowRow
{
    QString provider;
    qint64 providerId = 0;
    QString language;
    QString name;
    QString nameYear;
    QString firstAired;
    QString backdropUrl;
    QString posterUrl;
    QString bannerUrl;
    QString providerLink;
    QString network;
    QString overview;
    QString status;
    QString lastUpdatedProvider;
    QString firstAiredYear;
    bool nameYearDefault = false;
    QString tvdbId = QStringLiteral("-1"); // as the catalogue wrote it

    // A row of that show in that language, to be filled from the catalogue's answer.
    static ShowRow of(const QString& provider, qint64 providerId, const QString& language)
    {
        ShowRow row;
        row.provider = provider;
        row.providerId = providerId;
        row.language = language;
        return row;
    }
};

// One episode in one language; numbers as the catalogue wrote them.
struct EpisodeRow
{
    QString providerEpisodeId;
    qint64 providerId = 0;
    QString provider;
    QString firstAired;
    QString airSeason;
    QString airEpisode;
    QString airEpisodeCont;
    QString dvdSeason;
    QString dvdEpisode;
    QString dvdEpisodeCont;
    QString overview;
    QString title;
    QString language;
};

// One alternative episode order of a show, as its catalogue lists it (TMDB's episode groups,
// TVmaze's alternate lists).
struct EpisodeOrderRow
{
    QString catalogueId;   // the catalogue's own id of the order; letters and digits only
    QString name;          // what the user chooses by: "DVD (TVmaze)", "Story arc: Pied Piper"
    QString kind;          // "DVD", "Story arc", …
    int episodeCount = -1; // −1 when the list does not tell
};

// An episode's place in an alternative order: its season (group) and number there.
struct EpisodeOrderNumberRow
{
    QString providerEpisodeId;
    int season = 0;
    int episode = 0;
    QString group; // the group's name, empty when the catalogue gives none
};

// The key an order is stored and chosen by: the catalogue and its own id ("TMDB:5b11…").
QString episodeOrderKey(const QString& provider, const QString& catalogueId);

// The text without its HTML tags; entities stay as they are.
QString stripHtmlTags(QString text);

// The year of a show: from its first-aired date, else from "(yyyy)" in its title.
// `inTitle` tells whether the title carries the year in parentheses.
struct FoundYear
{
    QString year;
    bool inTitle = false;
};
FoundYear findYear(const QString& title, const QString& firstAired);

// The title a search hit is listed with: without its "(year)".
QString searchTitle(const QString& title, const QString& year);

// Fills name, nameYear, firstAiredYear and nameYearDefault of `show` from the catalogue's
// title and first-aired date; false when no name is left to write.
bool applyShowName(ShowRow& show, const QString& title);

// Writers: each commits its rows as one unit. Catalogue text travels as bound values.
db::Status addSearchResults(const db::Database& db, const QList<SearchResultRow>& rows);
// Replaces the cached show of that language; "http:" addresses become "https:".
db::Status writeShowRow(const db::Database& db, ShowRow show);
// Replaces cached episodes; an episode that is cached already keeps its local id.
db::Status writeEpisodeRows(const db::Database& db, const QList<EpisodeRow>& rows);
// Stamps the show's episodes as fetched today (UTC), when it has more than one episode.
void markEpisodesUpdated(const db::Database& db, qint64 providerId, const QString& provider);
// The end of an episode fetch: all its rows and the stamp as one unit, so that a fetch that
// fails or is cut off leaves the cache as it was, and a whole list costs one commit.
db::Status writeEpisodeFetch(const db::Database& db, const QList<EpisodeRow>& rows, qint64 providerId,
                             const QString& provider);
// The show's list of alternative orders, replacing the one cached: orders that are no longer
// listed go with their numbers, the others keep theirs. Names that repeat get a number.
// Stamps the list as asked for now, also when it is empty.
db::Status writeEpisodeOrderList(const db::Database& db, const QString& provider, qint64 providerId,
                                 QList<EpisodeOrderRow> rows);
// The numbers of one listed order, replacing those cached, with its continuous numbers and
// digit widths (without the specials when `ignoreSeason0`); an episode listed twice keeps
// its first place. Fails when the order is not listed for the show.
db::Status writeEpisodeOrderNumbers(const db::Database& db, const QString& provider, qint64 providerId,
                                    const QString& catalogueId, const QList<EpisodeOrderNumberRow>& rows,
                                    bool ignoreSeason0);

} // namespace kelvo::providers

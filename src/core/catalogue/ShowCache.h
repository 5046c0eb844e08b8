#pragma once

#include "naming/NameBuilder.h"
#include "providers/Catalogues.h"

#include <limits>
#include <optional>

namespace kelvo::db {
class Database;
struct Prefs;
} // namespace kelvo::db

namespace kelvo::catalogue {

// A cached show as the details panel and the naming read it.
struct ShowDetails
{
    QString provider;
    qint64 providerId = 0;
    QString name;
    QString nameYear;
    QString firstAired;
    QString firstAiredYear;
    QString posterUrl;
    QString bannerUrl;
    QString network;
    QString overview;
    QString providerLink;
    QString status;
    bool nameYearDefault = false;
    int maxlenAirSeason = 0;
    int maxlenAirEpisode = 0;
    int maxlenAirEpisodeCont = 0;
    int maxlenDvdSeason = 0;
    int maxlenDvdEpisode = 0;
    int maxlenDvdEpisodeCont = 0;
};

// "(Ended)", "(Running)" or nothing, from a catalogue's status wording.
QString statusText(const QString& status);

// One entry of the found-episodes list: a season header or an episode.
struct EpisodeListEntry
{
    QString text; // "__Season 01", "__Specials", or number TAB title
    qint64 episodeId = 0;
    bool isHeader() const { return episodeId == headerMarker; }
    friend bool operator==(const EpisodeListEntry&, const EpisodeListEntry&) = default;

    static constexpr qint64 headerMarker = std::numeric_limits<qint64>::max();
};

// The show and episode cache: decides when a catalogue must be asked again, fetches, and
// renumbers the episodes for naming.
class ShowCache
{
public:
    ShowCache(const db::Database& db, const db::Prefs& prefs, providers::Catalogues& catalogues);

    // The cached show when it is fresh by DateExpirationDays (−1 never expires, 0 today only).
    std::optional<ShowDetails> freshShow(const QString& provider, qint64 providerId,
                                         const QString& language) const;
    // The cached show, fetched first when missing or stale (always with `force`).
    std::optional<ShowDetails> showDetails(providers::LongShowId id, const QString& language, bool force);

    // Whether the cached episodes of the show in `language` can be used as they are.
    bool episodesFresh(const QString& provider, qint64 providerId, const QString& language) const;
    // Fetches the episodes when they are not fresh, then renumbers them.
    void loadEpisodes(providers::LongShowId id, const QString& language);
    // Get Episodes: loads the episodes and records the show in the history.
    void getEpisodes(providers::LongShowId id, const QString& language);
    // Force Refresh: forgets the cache dates of the show, then fetches show and episodes.
    std::optional<ShowDetails> forceRefresh(providers::LongShowId id, const QString& language);

    // Whole, continuous numbers and digit widths of the show's episodes in `language`.
    void renumberEpisodes(qint64 providerId, const QString& provider, const QString& language);
    // The show's first-aired date and year from season 1 episode 1, when cached.
    void fixFirstAiredFromFirstEpisode(qint64 providerId, const QString& provider);

    // The found-episodes list of a show: season headers and numbered titles.
    QList<EpisodeListEntry> episodeList(providers::LongShowId id, const QString& language,
                                        const naming::EpisodeOrder& order) const;

private:
    // The statements of renumberEpisodes; false at the first that failed.
    bool renumber(qint64 providerId, const QString& provider, const QString& language) const;
    std::optional<ShowDetails> selectShow(const QString& provider, qint64 providerId, const QString& language,
                                          bool onlyFresh) const;

    const db::Database& m_db;
    const db::Prefs& m_prefs;
    providers::Catalogues& m_catalogues;
};

// The found-episodes list of a cached show in `order`; nothing is fetched. An alternative
// order lists its episodes under its groups ("__Season 01 - Volume 1"), then the show's other
// episodes with their aired numbers under headers that say so. Only TheTVDB's shows have a
// DVD order: the others are listed aired.
QList<EpisodeListEntry> episodeList(const db::Database& db, providers::LongShowId id, const QString& language,
                                    const naming::EpisodeOrder& order);

// The header text ("__…") of a season in an order, and of aired episodes the order lacks.
QString seasonHeader(qint64 season, int width, const QString& group, bool absent);

} // namespace kelvo::catalogue

#pragma once

#include "naming/NameBuilder.h"

#include <QString>

#include <optional>

namespace kelvo::db {
class Database;
struct Prefs;
} // namespace kelvo::db

namespace kelvo::catalogue {

// One cached episode as the episode details window shows it, every value already text.
struct EpisodeDetails
{
    QString title;
    QString firstAired;
    QString airedSeason; // "Specials" for season 0
    QString airedEpisode;
    QString dvdSeason; // "Specials" for season 0
    QString dvdEpisode;
    QString plot;
    // The name the file-name format gives the episode for a sample file, in `order`.
    QString projectedFileName;
};

// The episode with `episodeId`, or nullopt when it is no longer in the cache.
std::optional<EpisodeDetails> episodeDetails(const db::Database& db, const db::Prefs& prefs, qint64 episodeId,
                                             naming::EpisodeOrder order);

} // namespace kelvo::catalogue

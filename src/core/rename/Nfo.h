#pragma once

#include "providers/Provider.h"

#include <QString>

namespace kelvo::db {
class Database;
struct Prefs;
} // namespace kelvo::db

namespace kelvo::rename {

// Kodi's show NFO for the show of a rename-list episode; empty when the show is not
// cached exactly once in the episode's language.
QString showNfoText(const db::Database& db, qint64 episodeId);
// Kodi's episode NFO of a rename-list row: one block per episode (merged ones included),
// with the file's stream details when codec detection is on.
QString episodeNfoText(const db::Database& db, const db::Prefs& prefs, qint64 episodeId);

// Writes them, unless a file is there and NeverOverwriteNFOandIMG protects it.
void writeShowNfo(const db::Database& db, const db::Prefs& prefs, qint64 episodeId, const QString& path);
void writeEpisodeNfo(const db::Database& db, const db::Prefs& prefs, qint64 episodeId, const QString& path);

// The show's banner, poster and fanart (as JPEG) and its NFO in the show folder.
void saveShowExtras(const db::Database& db, const db::Prefs& prefs, const QString& dataFolder,
                    const QString& showFolder, providers::LongShowId show, qint64 episodeId, bool upperCase);

} // namespace kelvo::rename

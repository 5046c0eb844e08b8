#pragma once

#include "naming/NameBuilder.h"
#include "providers/Provider.h"

#include <QString>

namespace kelvo::db {
class Database;
struct Prefs;
} // namespace kelvo::db

namespace kelvo::rename {

// A show's cached episodes as text: "TV Show: " and its name with year, then the episodes
// by season in the chosen order and numbering. Empty when the show is not cached in
// `language`. Nothing is fetched.
QString exportShowText(const db::Database& db, providers::LongShowId id, const QString& language,
                       const naming::EpisodeOrder& order);

// The file name offered for the export: the show's name with year, made safe for a file name
// by the replacement characters, and ".txt". Empty when the show is not cached in `language`.
QString exportFileName(const db::Database& db, const db::Prefs& prefs, providers::LongShowId id,
                       const QString& language);

// Writes the export to `path`, replacing the file whole or leaving it as it was. Returns the
// problem, or an empty text when the file was written; nothing is written for a show that is
// not cached in `language`.
QString saveShowExport(const db::Database& db, providers::LongShowId id, const QString& language,
                       const naming::EpisodeOrder& order, const QString& path);

} // namespace kelvo::rename

#pragma once

#include "providers/Provider.h"

#include <QString>

namespace kelvo::db {
class Database;
}

namespace kelvo::rename {

// A show's cached episodes as text: "TV Show: " and its name with year, then the episodes
// by season in the chosen order and numbering. Empty when the show is not cached in
// `language`. Nothing is fetched.
QString exportShowText(const db::Database& db, providers::LongShowId id, const QString& language, bool dvd,
                       bool continuous);

} // namespace kelvo::rename

#pragma once

#include "db/Status.h"

#include <QList>
#include <QString>

namespace kelvo::app {
class Feedback;
}
namespace kelvo::db {
class Database;
struct Prefs;
} // namespace kelvo::db

namespace kelvo::providers {

// One language the catalogues can be asked in; `abbreviation` is the code sent to them.
struct Language
{
    QString english;
    QString native;
    QString abbreviation;
    friend bool operator==(const Language&, const Language&) = default;
};

// Drops and creates `languages` with the 186 built-in rows. Only a new database marks
// which catalogues offer each language (every one but TVmaze, which is English only).
db::Status createLanguageTable(const db::Database& db, bool setProviderFlags);

// The rows in byte order of the English name.
db::Status loadLanguages(const db::Database& db, QList<Language>& languages);

// Index of `code`; failing that, of "en"; failing that, −1.
int findLanguageIndex(const QList<Language>& languages, const QString& code);

// Back to the built-in list; DefaultLanguage becomes "en" and `languages` is reloaded.
db::Status resetLanguages(const db::Database& db, db::Prefs& prefs, QList<Language>& languages,
                          app::Feedback& feedback);
// Keeps English and the languages of cached shows only; then as resetLanguages.
db::Status reduceLanguages(const db::Database& db, db::Prefs& prefs, QList<Language>& languages,
                           app::Feedback& feedback);

} // namespace kelvo::providers

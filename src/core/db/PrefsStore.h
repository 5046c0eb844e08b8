#pragma once

#include "Prefs.h"
#include "ReplaceChars.h"

#include <QRect>

#include <optional>

namespace kelvo::db {

// The one owner of every preference on disk: the `preferences` row, the program's own
// settings and the replacement characters. Each operation is one transaction, so a failure
// leaves all of them as they were; the record in memory changes only when it succeeds.
class PrefsStore
{
public:
    explicit PrefsStore(const Database& db) : m_db(db) {}

    // Reads every preference into `prefs`; `replaceChars`, when given, gets the pairs as stored
    // (the cells as typed, tokens included).
    Status load(Prefs& prefs, QList<ReplaceCharRow>* replaceChars = nullptr) const;
    // Stores every preference of `prefs`; with `replaceChars` the stored pairs are replaced by
    // those rows as well, and `prefs` gets the list names are built with.
    Status save(Prefs& prefs, const std::optional<QList<ReplaceCharRow>>& replaceChars = std::nullopt) const;
    // Puts the defaults back, the window fields taking `window`, and reads them into `prefs`.
    Status reset(Prefs& prefs, const QRect& window, QList<ReplaceCharRow>* replaceChars = nullptr) const;

private:
    const Database& m_db;
};

} // namespace kelvo::db

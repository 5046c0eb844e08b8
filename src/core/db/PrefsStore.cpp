/*
 * Reads, writes and resets the preferences record together with the replacement pairs, keeping
 * disk and memory in step. The database goes first: load fills a local copy, save refreshes the
 * pairs in `prefs` only after its commit, and reset commits the defaults before it hands over to
 * load. The store keeps a reference, so the database must outlive it.
 */
#include "PrefsStore.h"

#include "Database.h"

namespace kelvo::db {

Status PrefsStore::load(Prefs& prefs, QList<ReplaceCharRow>* replaceChars) const
{
    Prefs loaded = prefs;
    if (Status s = loadPreferences(m_db, loaded); !s)
        return s;
    QList<ReplaceCharRow> rows;
    if (Status s = loadReplaceCharRows(m_db, rows); !s)
        return s;
    loaded.ReplaceChars = replaceCharsFromRows(rows);
    prefs = std::move(loaded);
    if (replaceChars)
        *replaceChars = std::move(rows);
    return {};
}

Status PrefsStore::save(Prefs& prefs, const std::optional<QList<ReplaceCharRow>>& replaceChars) const
{
    Transaction transaction(m_db);
    if (Status s = transaction.begun(); !s)
        return s;
    if (Status s = savePreferences(m_db, prefs); !s)
        return s;
    QList<ReplaceCharRow> stored;
    if (replaceChars) {
        // saveReplaceChars opens a Transaction of its own while the outer one is open, so
        // Transaction has to allow nesting.
        if (Status s = saveReplaceChars(m_db, *replaceChars); !s)
            return s;
        // Read back: the table numbers the rows and leaves out those without a search text.
        if (Status s = loadReplaceCharRows(m_db, stored); !s)
            return s;
    }
    if (Status s = transaction.commit(); !s)
        return s;
    if (replaceChars)
        prefs.ReplaceChars = replaceCharsFromRows(stored);
    return {};
}

Status PrefsStore::reset(Prefs& prefs, const QRect& window, QList<ReplaceCharRow>* replaceChars) const
{
    Transaction transaction(m_db);
    if (Status s = transaction.begun(); !s)
        return s;
    if (Status s = insertDefaultPreferences(m_db, window); !s)
        return s;
    if (Status s = insertDefaultReplaceChars(m_db); !s)
        return s;
    // The program's own settings have no row to put back: the defaults are written over them.
    Prefs defaults;
    // Read through the same connection, so the rows inserted above are visible before the commit.
    if (Status s = load(defaults); !s)
        return s;
    const Prefs fresh;
    // Each entry holds a variant of member pointers; visit copies the field in its own type.
    for (const PrefColumn& setting : ownSettings())
        std::visit([&](auto member) { defaults.*member = fresh.*member; }, setting.member);
    if (Status s = savePreferences(m_db, defaults); !s)
        return s;
    if (Status s = transaction.commit(); !s)
        return s;
    return load(prefs, replaceChars);
}

} // namespace kelvo::db

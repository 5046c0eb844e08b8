/*
 * Keeps the tables history and autodetect_links, which remember shows by provider and provider id.
 * Rows are drawn from the paired files joined to the cached catalogue, from one cached show, or
 * from the list handed to saveLinks. Writes run inside a Transaction, so a failure leaves the
 * table as it was; as transactions nest, a caller can group several calls in one of its own, whose
 * rollback undoes them all. The load functions empty the caller's list first, so after a failed
 * Status it holds just the rows read before the failure.
 */
#include "History.h"

#include "Database.h"
#include "StatementCache.h"

using namespace Qt::StringLiterals;

namespace kelvo::db {

namespace {

// The shows of the paired episodes; a show cached in several languages is matched in the
// language of its episode, so every pair yields one row.
QString pairedShows(bool withFiles)
{
    // The text ends inside an open WHERE, so callers append further conditions with AND and can
    // use the aliases r, e and t, and f when withFiles is set. A NULL :fileid switches the file
    // filter off; fileid 0 counts as unpaired, so passing 0 matches nothing.
    return u" FROM rename_episodes r"
           u" JOIN episodes e ON e.episodeid = r.episodeid"
           u" JOIN tvshows t ON t.provider = e.provider AND t.providerid = e.providerid"
           u" AND t.language = e.language"_s +
           (withFiles ? u" JOIN rename_files f ON f.fileid = r.fileid"_s : QString()) +
           u" WHERE r.fileid <> 0 AND (:fileid IS NULL OR r.fileid = :fileid)"_s;
}

Status insertCounted(const Database& db, const QString& sql, std::optional<qint64> fileId, int* added)
{
    Transaction transaction(db);
    // An absent fileId becomes an invalid QVariant, which binds NULL and so selects all pairs.
    // Returning early lets the transaction's destructor roll back, and *added stays untouched.
    if (Status s = db.exec(sql, {{":fileid", fileId ? QVariant(*fileId) : QVariant()}}); !s)
        return s;
    // Read straight after the insert, because the count belongs to the connection's latest write.
    // It is set before the commit, so it means something only when the returned status is ok.
    if (added)
        *added = int(db.changes());
    return transaction.commit();
}

Status inTransaction(const Database& db, const QString& sql, const Params& params = {})
{
    Transaction transaction(db);
    if (Status s = db.exec(sql, params); !s)
        return s;
    return transaction.commit();
}

} // namespace

void replaceHistoryFromCache(const Database& db, const QString& provider, qint64 providerId)
{
    // Failing, the history keeps the show's older name: the entry still leads to the show.
    (void)inTransaction(
        db,
        u"INSERT OR REPLACE INTO history (provider, providerid, nameyear)"
        u" SELECT provider, providerid, nameyear || ' [' || provider || ']' FROM tvshows"
        u" WHERE provider = :provider AND providerid = :providerid AND nameyear IS NOT NULL LIMIT 1"_s,
        {{":provider", provider}, {":providerid", providerId}});
}

Status addHistoryFromPairs(const Database& db, std::optional<qint64> fileId, int* added)
{
    // DISTINCT folds the episodes of a show together: ten paired episodes of one show yield one
    // row. Joining a NULL nameyear with || would give NULL, hence the extra condition.
    return insertCounted(
        db,
        u"INSERT INTO history (provider, providerid, nameyear)"
        u" SELECT DISTINCT t.provider, t.providerid, t.nameyear || ' [' || t.provider || ']'"_s +
            pairedShows(false) + u" AND t.nameyear IS NOT NULL"_s,
        fileId, added);
}

Status loadHistory(const Database& db, QList<HistoryEntry>& entries)
{
    entries.clear();
    Statement select =
        db.prepare(u"SELECT nameyear, provider, providerid FROM history ORDER BY nameyear, provider"_s);
    while (select.next())
        entries.append({select.text(1), select.int64(2), select.text(0)});
    return select.status();
}

Status removeHistoryEntry(const Database& db, const QString& provider, qint64 providerId)
{
    return inTransaction(db, u"DELETE FROM history WHERE providerid = :providerid AND provider = :provider"_s,
                         {{":providerid", providerId}, {":provider", provider}});
}

Status clearHistory(const Database& db)
{
    return inTransaction(db, u"DELETE FROM history"_s);
}

Status addLinksFromPairs(const Database& db, std::optional<qint64> fileId, int* added)
{
    // The link text must keep the form linkChoices builds: nameyear "Show (2010)", provider "P"
    // and id 42 give "Show (2010) - P:42". Without ifnull, a missing nameyear would turn the whole
    // text into NULL. ORDER BY r.row sets the insertion order, so of two pairs with the same title
    // the one with the lower row comes first.
    return insertCounted(
        db,
        u"INSERT INTO autodetect_links (detectedshowtitle, linked_showtitle, linked_provider,"
        u" linked_providerid)"
        u" SELECT f.detectedtitle, ifnull(t.nameyear, '') || ' - ' || t.provider || ':' || t.providerid,"
        u" t.provider, t.providerid"_s +
            pairedShows(true) + u" AND ifnull(f.detectedtitle, '') <> '' ORDER BY r.row"_s,
        fileId, added);
}

std::optional<AutoDetectLink> findLink(const Database& db, const QString& detectedShowTitle)
{
    StatementCache statements(db);
    return findLink(statements, detectedShowTitle);
}

std::optional<AutoDetectLink> findLink(StatementCache& statements, const QString& detectedShowTitle)
{
    Statement& select = statements(uR"sql(
SELECT detectedshowtitle, linked_showtitle, linked_provider, linked_providerid
FROM autodetect_links
WHERE detectedshowtitle = :title
LIMIT 1
)sql"_s);
    select.bind(":title", detectedShowTitle);
    std::optional<AutoDetectLink> link;
    if (select.next())
        link = AutoDetectLink{select.text(0), select.text(1), select.text(2), select.int64(3)};
    // The statement outlives this call. Left on its row, it would keep a read open and refuse the
    // next bind. The texts are already copied into link by now. A failed lookup returns nothing,
    // just like a title without a link.
    select.reset();
    return link;
}

Status loadLinks(const Database& db, QList<AutoDetectLink>& links)
{
    links.clear();
    Statement select =
        db.prepare(u"SELECT detectedshowtitle, linked_showtitle, linked_provider, linked_providerid"
                   u" FROM autodetect_links ORDER BY linked_showtitle, linked_provider, detectedshowtitle"_s);
    while (select.next())
        links.append({select.text(0), select.text(1), select.text(2), select.int64(3)});
    return select.status();
}

Status saveLinks(const Database& db, const QList<LinkGridRow>& rows)
{
    // This tests the rows as given: a list holding just incomplete rows gets past it, and the
    // table ends up empty.
    if (rows.isEmpty())
        return {};
    Transaction transaction(db);
    if (Status s = db.exec(u"DELETE FROM autodetect_links"_s); !s)
        return s;
    // Declared after the transaction, so on an early return it is finalized before the rollback
    // runs.
    Statement insert =
        db.prepare(u"INSERT INTO autodetect_links (detectedshowtitle, linked_provider, linked_providerid,"
                   u" linked_showtitle) VALUES (:title, :provider, :providerid, :showtitle)"_s);
    for (const LinkGridRow& row : rows) {
        bool ok = false;
        // " 42 " gives 42; an empty text, "42a" or a number beyond 64 bits clears ok, and the row
        // is skipped without failing the save.
        const qint64 providerId = row.linkedProviderId.trimmed().toLongLong(&ok);
        if (row.detectedShowTitle.isEmpty() || row.linkedShowTitle.isEmpty() || !ok)
            continue;
        // SQLite refuses new bindings on a statement that has run until it is reset; on the first
        // pass this does nothing.
        insert.reset();
        insert.bind(":title", row.detectedShowTitle)
            .bind(":provider", row.linkedProvider)
            .bind(":providerid", providerId)
            .bind(":showtitle", row.linkedShowTitle);
        if (Status s = insert.run(); !s)
            return s;
    }
    return transaction.commit();
}

Status removeLink(const Database& db, const QString& detectedShowTitle)
{
    return inTransaction(db, u"DELETE FROM autodetect_links WHERE detectedshowtitle = :title"_s,
                         {{":title", detectedShowTitle}});
}

Status clearLinks(const Database& db)
{
    return inTransaction(db, u"DELETE FROM autodetect_links"_s);
}

Status linkChoices(const Database& db, QStringList& choices)
{
    choices.clear();
    // EXISTS tests for episodes without multiplying rows, where a join would repeat the show for
    // each episode. A show cached in two languages under the same nameyear gives the same text
    // twice.
    Statement select = db.prepare(
        u"SELECT ifnull(t.nameyear, '') || ' - ' || t.provider || ':' || t.providerid FROM tvshows t"
        u" WHERE EXISTS (SELECT 1 FROM episodes e WHERE e.provider = t.provider AND e.providerid = "
        u"t.providerid"
        u" AND e.language = t.language)"
        u" ORDER BY t.nameyear, t.provider, t.providerid"_s);
    while (select.next())
        choices << select.text(0);
    return select.status();
}

} // namespace kelvo::db

/*
 * Cleans the texts and years a catalogue sends and writes search hits, shows, episodes and
 * alternative episode orders to the local database. Each writer opens a transaction, binds its
 * rows and commits last, so a failed statement returns before the commit. Transactions nest:
 * writeEpisodeFetch holds one around writeEpisodeRows and markEpisodesUpdated, which open their
 * own. For a show, applyShowName fills the name fields with the help of findYear before
 * writeShowRow stores the row. For alternative orders, writeEpisodeOrderList has to come first,
 * because writeEpisodeOrderNumbers refuses an order whose key the list does not hold.
 */
#include "CatalogueRows.h"

#include "app/Text.h"
#include "db/Database.h"

#include <QDate>
#include <QHash>

using namespace Qt::StringLiterals;

namespace kelvo::providers {

namespace {

// Identifiers and numbers go in as numbers when they are numbers, else as the text the
// catalogue sent; the column's type does the rest, as with a literal.
QVariant numberOrText(QString raw)
{
    // A raw JSON string keeps its quotes; as a value it stands for its text.
    if (raw.size() >= 2 && raw.startsWith(u'"') && raw.endsWith(u'"'))
        raw = raw.mid(1, raw.size() - 2);
    // The integer conversion is tried first because a double holds whole numbers exactly only up
    // to 2^53, and a long id must not lose digits. "12" becomes 12, "1.5" becomes 1.5 and "S1"
    // stays text.
    bool ok = false;
    const qint64 integer = raw.toLongLong(&ok);
    if (ok)
        return integer;
    // Fractions get here, and so do whole numbers too large for 64 bits. Empty text fails both
    // conversions and is passed on as text, not as 0.
    const double real = raw.toDouble(&ok);
    return ok ? QVariant(real) : QVariant(raw);
}

QString withoutYear(QString title, const QString& year)
{
    // Every "(year)" goes, wherever it stands, and the blanks around it stay for the caller to
    // trim. With an empty year the pattern is "()", so a title without that pair comes back
    // unchanged.
    return title.replace(u'(' + year + u')', QString());
}

} // namespace

QString stripHtmlTags(QString text)
{
    // Each pass cuts from the first '<' to the first '>', so "a<b>c" becomes "ac" and the text
    // gets shorter until the loop ends. It also ends when one of the signs is missing, which
    // leaves a lone '<' as in "a < b" in place.
    while (true) {
        const qsizetype open = text.indexOf(u'<');
        const qsizetype close = text.indexOf(u'>');
        if (open < 0 || close < 0 || open >= close)
            return text;
        text.remove(open, close - open + 1);
    }
}

FoundYear findYear(const QString& title, const QString& firstAired)
{
    FoundYear found;
    found.year = firstAired.left(4);
    // The date wins over the title. With "Flash (2014)" and a first-aired date in 2015 the year is
    // 2015 and inTitle stays false, because the title does not carry that year.
    if (!found.year.trimmed().isEmpty()) {
        found.inTitle = title.contains(u'(' + found.year + u')');
        return found;
    }
    found.year.clear();
    const qsizetype open = title.indexOf(u'(');
    const qsizetype close = title.indexOf(u')');
    // Only the first pair of parentheses is looked at, and exactly four characters must stand
    // between them: in "Flash (2014)" they are at 6 and 11. "(US)" has a distance of 3 and gives
    // no year.
    if (open >= 0 && close == open + 5) {
        bool ok = false;
        const int year = title.mid(open + 1, 4).toInt(&ok);
        if (ok) {
            found.year = QString::number(year);
            found.inTitle = true;
        }
    }
    return found;
}

QString searchTitle(const QString& title, const QString& year)
{
    // Cutting "(2014)" out of "Foo (2014) Bar" leaves two blanks side by side, which the loop
    // below joins into one.
    QString result = app::trimControl(withoutYear(title, year));
    // One pass: four blanks become two.
    QString single;
    for (qsizetype i = 0; i < result.size(); ++i) {
        single += result[i];
        if (result[i] == u' ' && i + 1 < result.size() && result[i + 1] == u' ')
            ++i;
    }
    return single;
}

bool applyShowName(ShowRow& show, const QString& title)
{
    // show.firstAired must be set before the call, since the year is taken from it first and from
    // the title only when it is blank.
    FoundYear found = findYear(title, show.firstAired);
    if (found.inTitle) {
        // The catalogue's title already has the form "name (year)", so it is kept whole as
        // nameYear and the plain name is cut from it. nameYearDefault records that nameYear was
        // not put together here.
        show.nameYear = title;
        show.name = app::trimControl(withoutYear(title, found.year));
        show.nameYearDefault = true;
    } else {
        bool ok = false;
        const int year = found.year.toInt(&ok);
        // "Flash" with a date of 2014-10-07 gives the nameYear "Flash (2014)". A placeholder date
        // such as "0000-00-00" reads as year 0 and fails the test; the year is then cleared, so
        // that firstAiredYear below ends up empty as well.
        if (ok && year >= 1901) {
            show.nameYear = title + u" ("_s + found.year + u')';
        } else {
            show.nameYear = title;
            found.year.clear();
        }
        show.name = title;
        show.nameYearDefault = false;
    }
    show.firstAiredYear = found.year;
    // A title that is nothing but "(2014)" leaves an empty name and returns false. The fields of
    // show have been changed by then, so the caller has to look at the result before writing the
    // row.
    return !app::trimControl(withoutYear(show.name, found.year)).isEmpty();
}

db::Status addSearchResults(const db::Database& db, const QList<SearchResultRow>& rows)
{
    if (rows.isEmpty())
        return {};
    db::Transaction transaction(db);
    // Prepared once and run for each row. Every round resets the statement before binding, as a
    // statement that has run cannot take new values until it is reset.
    db::Statement insert =
        db.prepare(u"INSERT INTO searchresults (providerid, title, premiereyear, summary, provider)"
                   u" VALUES (:providerid, :title, :premiereyear, :summary, :provider)"_s);
    for (const SearchResultRow& row : rows) {
        insert.reset();
        insert.bind(":providerid", numberOrText(row.providerId))
            .bind(":title", row.title)
            .bind(":premiereyear", row.premiereYear)
            .bind(":summary", row.summary)
            .bind(":provider", row.provider);
        if (db::Status s = insert.run(); !s)
            return s;
    }
    return transaction.commit();
}

db::Status writeShowRow(const db::Database& db, ShowRow show)
{
    // Every text in the list is rewritten, the overview and names included, not only the address
    // fields. The show was passed by value, so the caller's copy keeps its own text.
    for (QString* text : {&show.name, &show.nameYear, &show.firstAired, &show.backdropUrl, &show.posterUrl,
                          &show.bannerUrl, &show.providerLink, &show.network, &show.overview, &show.status,
                          &show.lastUpdatedProvider, &show.firstAiredYear})
        text->replace(u"http:"_s, u"https:"_s);
    db::Transaction transaction(db);
    // REPLACE deletes a conflicting row and inserts a new one, so nothing of the old row survives.
    // lastupdated_episodes goes back to '0' and the maxlen columns to 0. Writing a show after its
    // episodes would therefore wipe the stamp that markEpisodesUpdated has set.
    db::Status status =
        db.exec(u"REPLACE INTO tvshows (provider, providerid, language, name, nameyear, firstaired, "
                u"backdropurl, posterurl,"
                u" bannerurl, providerlink, network, overview, status, maxlen_dvdseason, maxlen_dvdepisode,"
                u" maxlen_dvdepisode_cont, maxlen_airseason, maxlen_airepisode, maxlen_airepisode_cont,"
                u" lastupdated_provider, lastupdated_episodes, lastupdated_local, firstairedyear, "
                u"NameYearDefault, tvdbid)"
                u" VALUES (:provider, :providerid, :language, :name, :nameyear, :firstaired, :backdropurl, "
                u":posterurl,"
                u" :bannerurl, :providerlink, :network, :overview, :status, 0, 0, 0, 0, 0, 0, "
                u":lastupdated_provider, '0',"
                u" :lastupdated_local, :firstairedyear, :NameYearDefault, :tvdbid)"_s,
                {{":provider", show.provider},
                 {":providerid", show.providerId},
                 {":language", show.language},
                 {":name", show.name},
                 {":nameyear", show.nameYear},
                 {":firstaired", show.firstAired},
                 {":backdropurl", show.backdropUrl},
                 {":posterurl", show.posterUrl},
                 {":bannerurl", show.bannerUrl},
                 {":providerlink", show.providerLink},
                 {":network", show.network},
                 {":overview", stripHtmlTags(show.overview)},
                 {":status", show.status},
                 {":lastupdated_provider", show.lastUpdatedProvider},
                 {":lastupdated_local", QDate::currentDate().toString(u"yyyy-MM-dd"_s)},
                 {":firstairedyear", show.firstAiredYear},
                 {":NameYearDefault", show.nameYearDefault ? 1 : 0},
                 {":tvdbid", numberOrText(show.tvdbId)}});
    if (!status)
        return status;
    return transaction.commit();
}

db::Status writeEpisodeRows(const db::Database& db, const QList<EpisodeRow>& rows)
{
    if (rows.isEmpty())
        return {};
    // The language is part of the conflict key, so the same episode in two languages makes two
    // rows. SQLite accepts the ON CONFLICT clause only if a unique index covers exactly these four
    // columns; a change to that index has to be made here too. Of two entries in the list with the
    // same key, the later one wins.
    db::Transaction transaction(db);
    // The whole row is replaced; a cached episode keeps its local id. As an upsert, a row
    // needs no delete and re-insert and the statement no rollback journal of its own, which
    // keeps a long list cheap.
    db::Statement replace = db.prepare(uR"sql(
INSERT INTO episodes (providerepisodeid, providerid, provider, firstaired, airseason, airepisode_float,
                      airepisode, airepisode_cont, dvdseason, dvdepisode_float, dvdepisode, dvdepisode_cont,
                      overview, title, language)
VALUES (:episodeid, :providerid, :provider, :firstaired, :airseason, :airepisode, :airepisode, :airepisodecont,
        :dvdseason, :dvdepisode, :dvdepisode, :dvdepisodecont, :overview, :title, :language)
ON CONFLICT (provider, providerid, providerepisodeid, language) DO UPDATE
SET firstaired = excluded.firstaired, airseason = excluded.airseason,
    airepisode_float = excluded.airepisode_float, airepisode = excluded.airepisode,
    airepisode_cont = excluded.airepisode_cont, dvdseason = excluded.dvdseason,
    dvdepisode_float = excluded.dvdepisode_float, dvdepisode = excluded.dvdepisode,
    dvdepisode_cont = excluded.dvdepisode_cont, overview = excluded.overview, title = excluded.title
)sql"_s);
    for (const EpisodeRow& row : rows) {
        replace.reset();
        // The values for :airepisode and :dvdepisode are bound once but fill two columns each, the
        // plain one and the one ending in _float. What each column keeps of 1.5, for example, is
        // up to its declared type.
        replace.bind(":provider", row.provider)
            .bind(":episodeid", numberOrText(row.providerEpisodeId))
            .bind(":providerid", row.providerId)
            .bind(":language", row.language)
            .bind(":firstaired", row.firstAired)
            .bind(":airseason", numberOrText(row.airSeason))
            .bind(":airepisode", numberOrText(row.airEpisode))
            .bind(":airepisodecont", numberOrText(row.airEpisodeCont))
            .bind(":dvdseason", numberOrText(row.dvdSeason))
            .bind(":dvdepisode", numberOrText(row.dvdEpisode))
            .bind(":dvdepisodecont", numberOrText(row.dvdEpisodeCont))
            .bind(":overview", stripHtmlTags(row.overview))
            .bind(":title", row.title);
        if (db::Status s = replace.run(); !s)
            return s;
    }
    return transaction.commit();
}

void markEpisodesUpdated(const db::Database& db, qint64 providerId, const QString& provider)
{
    // The statement names no language, so it counts and stamps the rows of all languages of the
    // show together. The date is SQLite's 'now', which is UTC, while writeShowRow takes its local
    // date from QDate. A show with too few episodes matches no row, which is not an error.
    db::Transaction transaction(db);
    if (db.exec(
            u"UPDATE tvshows SET lastupdated_episodes = strftime('%Y-%m-%d', 'now')"
            u" WHERE provider = :provider AND providerid = :providerid"
            u" AND (SELECT count(*) FROM episodes WHERE provider = :provider AND providerid = :providerid) > 1"_s,
            {{":provider", provider}, {":providerid", providerId}}))
        (void)transaction.commit(); // failing, the episodes count as stale and are fetched again
}

db::Status writeEpisodeFetch(const db::Database& db, const QList<EpisodeRow>& rows, qint64 providerId,
                             const QString& provider)
{
    db::Transaction transaction(db);
    // The rows go in first because the stamp below counts the show's episodes and has to see the
    // new ones.
    if (db::Status s = writeEpisodeRows(db, rows); !s)
        return s;
    // Returns nothing, so a stamp that could not be set does not keep the rows from being
    // committed.
    markEpisodesUpdated(db, providerId, provider);
    return transaction.commit();
}

QString episodeOrderKey(const QString& provider, const QString& catalogueId)
{
    // The prefix keeps equal ids of two catalogues apart: "TMDB" and "12" give "TMDB:12". The show
    // is not part of the key, which is why writeEpisodeOrderNumbers checks the show separately.
    return provider + u':' + catalogueId;
}

db::Status writeEpisodeOrderList(const db::Database& db, const QString& provider, qint64 providerId,
                                 QList<EpisodeOrderRow> rows)
{
    // A name says which order it is: two lists of one kind are told apart by a number.
    QHash<QString, int> seen;
    for (EpisodeOrderRow& row : rows) {
        // The counter starts at 0, so the first "DVD" has count 1 and keeps its name, while the
        // second becomes "DVD (2)". The list was passed by value and the caller's names do not
        // change.
        const int count = ++seen[row.name];
        if (count > 1)
            row.name += u" ("_s + QString::number(count) + u')';
    }
    // keys runs parallel to rows: keys[i] belongs to rows[i] in the upsert below, so rows must not
    // be reordered or filtered after this point.
    QStringList keys;
    for (const EpisodeOrderRow& row : std::as_const(rows))
        keys << episodeOrderKey(provider, row.catalogueId);

    db::Transaction transaction(db);
    const db::Params show{{":provider", provider}, {":providerid", providerId}};
    // Outdated keys are only collected while the select runs. The block ends that statement before
    // the deletes change the table it reads.
    QStringList gone;
    {
        db::Statement cached = db.prepare(
            u"SELECT orderkey FROM episode_orders WHERE provider = :provider AND providerid = :providerid"_s);
        cached.bind(show);
        while (cached.next())
            if (!keys.contains(cached.text(0)))
                gone << cached.text(0);
        // next() ends the loop at the last row and also on an error. Without this check a read
        // that broke off would pass for a complete one and outdated orders would stay.
        if (!cached.status())
            return cached.status();
    }
    // The numbers go before the order they belong to, so none remain under a key that
    // episode_orders no longer holds.
    for (const QString& key : std::as_const(gone)) {
        if (db::Status s =
                db.exec(u"DELETE FROM episode_order_numbers WHERE orderkey = :key"_s, {{":key", key}});
            !s)
            return s;
        if (db::Status s = db.exec(u"DELETE FROM episode_orders WHERE orderkey = :key"_s, {{":key", key}});
            !s)
            return s;
    }
    // The update names only what the list tells. The fetched stamp and the maxlen columns, which
    // writeEpisodeOrderNumbers has set, survive a refreshed list; a REPLACE would lose them.
    db::Statement upsert = db.prepare(uR"sql(
INSERT INTO episode_orders (orderkey, provider, providerid, catalogueid, position, name, kind, episode_count)
VALUES (:key, :provider, :providerid, :catalogueid, :position, :name, :kind, :count)
ON CONFLICT (orderkey) DO UPDATE
SET position = excluded.position, name = excluded.name, kind = excluded.kind,
    episode_count = excluded.episode_count
)sql"_s);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        upsert.reset();
        upsert.bind(show)
            .bind(":key", keys[i])
            .bind(":catalogueid", rows[i].catalogueId)
            .bind(":position", int(i))
            .bind(":name", rows[i].name)
            .bind(":kind", rows[i].kind)
            .bind(":count", rows[i].episodeCount);
        if (db::Status s = upsert.run(); !s)
            return s;
    }
    // With no rows, the steps above have removed all cached orders of the show, and this entry
    // alone records that the catalogue was asked.
    if (db::Status s = db.exec(u"INSERT OR REPLACE INTO episode_order_lists (provider, providerid, fetched)"
                               u" VALUES (:provider, :providerid, datetime('now'))"_s,
                               show);
        !s)
        return s;
    return transaction.commit();
}

db::Status writeEpisodeOrderNumbers(const db::Database& db, const QString& provider, qint64 providerId,
                                    const QString& catalogueId, const QList<EpisodeOrderNumberRow>& rows,
                                    bool ignoreSeason0)
{
    const QString key = episodeOrderKey(provider, catalogueId);
    db::Transaction transaction(db);
    const db::Result<QVariant> listed =
        db.scalar(u"SELECT count(*) FROM episode_orders WHERE orderkey = :key AND provider = :provider"
                  u" AND providerid = :providerid"_s,
                  {{":key", key}, {":provider", provider}, {":providerid", providerId}});
    if (!listed.ok())
        return listed.status();
    // Numbers without a row in episode_orders would have nowhere to keep their widths and stamp,
    // since the last statement here only updates an existing row.
    if (listed->toInt() == 0)
        return db::Status::failure(u"The episode order "_s + key + u" is not listed for the show."_s);
    // The old numbers must be gone before the insert. It ignores conflicts, so an old row would
    // otherwise win over the new one.
    if (db::Status s = db.exec(u"DELETE FROM episode_order_numbers WHERE orderkey = :key"_s, {{":key", key}});
        !s)
        return s;
    // :episode fills episode_cont as well, as a starting value that the specials keep. Regular
    // episodes are then renumbered: S1E1, S1E2 and S2E1 start as 1, 2, 1 and end as 1, 2, 3. Two
    // rows that both stand at S1E2 share the 2.
    db::Statement insert = db.prepare(uR"sql(
INSERT OR IGNORE INTO episode_order_numbers (orderkey, providerepisodeid, season, episode, episode_cont,
                                             position, groupname)
VALUES (:key, :episodeid, :season, :episode, :episode, :position, :group)
)sql"_s);
    // The position is the index in the list, so an ignored duplicate leaves a gap: with the second
    // of three rows skipped, the positions are 0 and 2.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        insert.reset();
        insert.bind(":key", key)
            .bind(":episodeid", numberOrText(rows[i].providerEpisodeId))
            .bind(":season", rows[i].season)
            .bind(":episode", rows[i].episode)
            .bind(":position", int(i))
            .bind(":group", rows[i].group);
        if (db::Status s = insert.run(); !s)
            return s;
    }
    // Continuous numbers count the places of the regular seasons, in order; an entry that
    // stands for several episodes (a merged cut) counts once. Specials keep their numbers.
    if (db::Status s = db.exec(uR"sql(
UPDATE episode_order_numbers
SET episode_cont = c.cont
FROM (SELECT providerepisodeid AS id,
             dense_rank() OVER (ORDER BY season, episode) AS cont
      FROM episode_order_numbers
      WHERE orderkey = :key AND season <> 0) AS c
WHERE episode_order_numbers.orderkey = :key AND episode_order_numbers.providerepisodeid = c.id
)sql"_s,
                               {{":key", key}});
        !s)
        return s;
    // Affects the widths only; specials are stored either way. The text is glued straight after
    // ":key" and needs its leading blank.
    const QString counted = ignoreSeason0 ? u" AND season <> 0"_s : QString();
    // Has to follow the renumbering, as it measures the final episode_cont. A highest season of 12
    // gives width 2 and a highest episode of 9 gives width 1. Without rows max() is NULL and the
    // width falls back to 1.
    if (db::Status s = db.exec(uR"sql(
UPDATE episode_orders
SET fetched = datetime('now'),
    (maxlen_season, maxlen_episode, maxlen_episode_cont) =
    (SELECT ifnull(length(max(season)), 1), ifnull(length(max(episode)), 1),
            ifnull(length(max(episode_cont)), 1)
     FROM episode_order_numbers
     WHERE orderkey = :key)sql"_s + counted +
                                   uR"sql()
WHERE orderkey = :key
)sql"_s,
                               {{":key", key}});
        !s)
        return s;
    return transaction.commit();
}

} // namespace kelvo::providers

#include "CatalogueRows.h"

#include "app/Text.h"
#include "db/Database.h"

#include <QDate>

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
    bool ok = false;
    const qint64 integer = raw.toLongLong(&ok);
    if (ok)
        return integer;
    const double real = raw.toDouble(&ok);
    return ok ? QVariant(real) : QVariant(raw);
}

QString withoutYear(QString title, const QString& year)
{
    return title.replace(u'(' + year + u')', QString());
}

} // namespace

QString stripHtmlTags(QString text)
{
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
    if (!found.year.trimmed().isEmpty()) {
        found.inTitle = title.contains(u'(' + found.year + u')');
        return found;
    }
    found.year.clear();
    const qsizetype open = title.indexOf(u'(');
    const qsizetype close = title.indexOf(u')');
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
    FoundYear found = findYear(title, show.firstAired);
    if (found.inTitle) {
        show.nameYear = title;
        show.name = app::trimControl(withoutYear(title, found.year));
        show.nameYearDefault = true;
    } else {
        bool ok = false;
        const int year = found.year.toInt(&ok);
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
    return !app::trimControl(withoutYear(show.name, found.year)).isEmpty();
}

db::Status addSearchResults(const db::Database& db, const QList<SearchResultRow>& rows)
{
    if (rows.isEmpty())
        return {};
    db::Transaction transaction(db);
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
    for (QString* text : {&show.name, &show.nameYear, &show.firstAired, &show.backdropUrl, &show.posterUrl,
                          &show.bannerUrl, &show.providerLink, &show.network, &show.overview, &show.status,
                          &show.lastUpdatedProvider, &show.firstAiredYear})
        text->replace(u"http:"_s, u"https:"_s);
    db::Transaction transaction(db);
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
    if (db::Status s = writeEpisodeRows(db, rows); !s)
        return s;
    markEpisodesUpdated(db, providerId, provider);
    return transaction.commit();
}

} // namespace kelvo::providers

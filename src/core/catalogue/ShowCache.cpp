/*
 * Keeps shows and episodes in the local database and asks the catalogues only when the stored
 * dates say the rows are stale. A fetch returns nothing directly used here: the rows are read back
 * from the database afterwards, so the tables are the state the methods share. Loading episodes
 * runs in a fixed order: freshness check, fetch, optional first-aired fix, then renumbering, which
 * also stamps the episodes as fresh. The list functions at the end only read what those steps
 * stored and turn it into headers and numbered titles.
 */
#include "ShowCache.h"

#include "EpisodeOrders.h"
#include "app/Feedback.h"
#include "app/Text.h"
#include "db/Database.h"
#include "db/History.h"
#include "db/Prefs.h"
#include "naming/OrderTerms.h"

using namespace Qt::StringLiterals;
using kelvo::providers::LongShowId;

namespace kelvo::catalogue {

namespace {

// selectShow reads these columns by position, 0 for provider up to 18 for maxlen_dvdepisode_cont.
// A column added or moved here must be matched there, or values land in the wrong fields without
// any error.
const QString showColumns =
    u"provider, providerid, name, nameyear, firstaired, firstairedyear, posterurl, bannerurl, network, "
    u"overview,"
    u" providerlink, status, NameYearDefault, maxlen_airseason, maxlen_airepisode, maxlen_airepisode_cont,"
    u" maxlen_dvdseason, maxlen_dvdepisode, maxlen_dvdepisode_cont"_s;

// Runs one statement as its own unit. When exec fails, commit is skipped and the Transaction
// destructor rolls back to the savepoint.
void run(const db::Database& db, const QString& sql, const db::Params& params)
{
    db::Transaction transaction(db);
    if (db.exec(sql, params))
        (void)transaction.commit(); // failing, the cache keeps its dates and is refreshed later
}

} // namespace

QString statusText(const QString& status)
{
    // Upper-casing makes the match independent of case, so "Ended" and "ended" both give
    // "(Ended)", and "Continuing" gives "(Running)" through CONT. END is tested first and wins
    // when a wording holds both.
    const QString upper = app::asciiUpper(status);
    if (upper.contains(u"END"_s))
        return u"(Ended)"_s;
    if (upper.contains(u"CONT"_s))
        return u"(Running)"_s;
    return {};
}

ShowCache::ShowCache(const db::Database& db, const db::Prefs& prefs, providers::Catalogues& catalogues)
    : m_db(db), m_prefs(prefs), m_catalogues(catalogues)
{
}

// Reads the row for one provider, id and language; each language of a show has its own row and its
// own dates. Without onlyFresh the age is ignored, which lets forceRefresh return a stale row. A
// statement that fails looks the same to the caller as a missing row: nullopt.
std::optional<ShowDetails> ShowCache::selectShow(const QString& provider, qint64 providerId,
                                                 const QString& language, bool onlyFresh) const
{
    QString sql = u"SELECT "_s + showColumns +
                  u" FROM tvshows WHERE providerid = :id AND provider = :provider AND language = :language"_s;
    db::Params params{{":id", providerId}, {":provider", provider}, {":language", language}};
    const int days = m_prefs.DateExpirationDays;
    // With 7 days the modifier is "-7 days": a row stamped seven days ago still passes, one
    // stamped eight days ago does not. Both sides are cut to whole dates, and SQLite's 'now' is
    // UTC. A date set to 0 by forceRefresh becomes a day far in the past and fails the test.
    if (onlyFresh && days >= 0) {
        sql += u" AND date(lastupdated_local) >= date('now', :age)"_s;
        params.emplace_back(":age", u"-"_s + QString::number(days) + u" days"_s);
    }
    db::Statement select = m_db.prepare(sql);
    select.bind(params);
    if (!select.next())
        return std::nullopt;
    ShowDetails d;
    d.provider = select.text(0);
    d.providerId = select.int64(1);
    d.name = select.text(2);
    d.nameYear = select.text(3);
    d.firstAired = select.text(4);
    d.firstAiredYear = select.text(5);
    d.posterUrl = select.text(6);
    d.bannerUrl = select.text(7);
    d.network = select.text(8);
    d.overview = select.text(9);
    d.providerLink = select.text(10);
    d.status = select.text(11);
    d.nameYearDefault = select.int64(12) != 0;
    d.maxlenAirSeason = select.integer(13);
    d.maxlenAirEpisode = select.integer(14);
    d.maxlenAirEpisodeCont = select.integer(15);
    d.maxlenDvdSeason = select.integer(16);
    d.maxlenDvdEpisode = select.integer(17);
    d.maxlenDvdEpisodeCont = select.integer(18);
    return d;
}

std::optional<ShowDetails> ShowCache::freshShow(const QString& provider, qint64 providerId,
                                                const QString& language) const
{
    return selectShow(provider, providerId, language, true);
}

// The result of the fetch is not looked at; the second freshShow decides. If the fetch leaves the
// row missing or still too old, the caller gets nullopt, not the stale details. An id that cannot
// be split gives nullopt before anything is fetched.
std::optional<ShowDetails> ShowCache::showDetails(LongShowId id, const QString& language, bool force)
{
    const auto split = providers::splitLongShowId(id);
    if (!split)
        return std::nullopt;
    const QString provider = providers::providerToString(split->provider);
    if (force || !freshShow(provider, split->providerId, language))
        m_catalogues.getProviderData(split->providerId, provider, language, providers::FetchPart::Show);
    return freshShow(provider, split->providerId, language);
}

bool ShowCache::episodesFresh(const QString& provider, qint64 providerId, const QString& language) const
{
    // The stamps '0' and '' mean the episodes were never loaded or were forgotten. The last
    // condition asks that the episodes were stamped after the show's provider date; the comparison
    // is strict, so equal stamps count as stale.
    const db::Result<QVariant> fresh = m_db.scalar(
        u"SELECT count(*) FROM tvshows WHERE provider = :provider AND providerid = :id"
        u" AND language = :language AND lastupdated_episodes <> '0' AND lastupdated_episodes <> ''"
        u" AND lastupdated_provider < lastupdated_episodes"_s,
        {{":provider", provider}, {":id", providerId}, {":language", language}});
    // Unread, the episodes count as stale: they are fetched again rather than trusted.
    return fresh.ok() && fresh->toInt() > 0;
}

void ShowCache::loadEpisodes(LongShowId id, const QString& language)
{
    const auto split = providers::splitLongShowId(id);
    if (!split)
        return;
    const QString provider = providers::providerToString(split->provider);
    if (episodesFresh(provider, split->providerId, language))
        return;
    m_catalogues.getProviderData(split->providerId, provider, language, providers::FetchPart::Episodes);
    // A fetch the user stopped wrote nothing; renumbering would stamp the old rows as fresh.
    if (m_catalogues.context().feedback.cancelled())
        return;
    // The fetch wrote its rows as one unit; the date fix and the renumbering make one more.
    db::Transaction transaction(m_db);
    // This runs before the renumbering, whose last statement fills the first-aired date only where
    // it is still 'unknown'. A date taken from the first episode is therefore kept.
    if (m_prefs.TVShowYearFirstSeasonFirstEpisode)
        fixFirstAiredFromFirstEpisode(split->providerId, provider);
    // Setting lastupdated_episodes happens in here, so without this call episodesFresh would keep
    // asking for another fetch.
    renumberEpisodes(split->providerId, provider, language);
    (void)transaction.commit(); // each step committed its own part; this only ends the unit
}

void ShowCache::getEpisodes(LongShowId id, const QString& language)
{
    // loadEpisodes returns nothing, so the cancelled flag is asked again afterwards. A stopped
    // fetch leaves the history as it was.
    loadEpisodes(id, language);
    if (m_catalogues.context().feedback.cancelled())
        return;
    if (const auto split = providers::splitLongShowId(id))
        db::replaceHistoryFromCache(m_db, providers::providerToString(split->provider), split->providerId);
}

// Saves the three dates, sets them to 0, fetches show and episodes, and puts the dates back if the
// user stopped the fetch. The zeroed dates are committed before fetching starts, so they must be
// restored explicitly; no enclosing transaction here would undo them.
std::optional<ShowDetails> ShowCache::forceRefresh(LongShowId id, const QString& language)
{
    const auto split = providers::splitLongShowId(id);
    if (!split)
        return std::nullopt;
    const db::Params show{{":provider", providers::providerToString(split->provider)},
                          {":id", split->providerId},
                          {":language", language}};
    // The dates as they were, for a refresh the user stops: the cache keeps what it had.
    struct Dates
    {
        QVariant episodes, local, provider;
    } before;
    {
        // The inner block finalizes this statement before the updates below, so no read stays open
        // on the connection. If there is no row, the members of `before` stay invalid.
        db::Statement select =
            m_db.prepare(u"SELECT lastupdated_episodes, lastupdated_local, lastupdated_provider"
                         u" FROM tvshows WHERE provider = :provider AND providerid = :id"
                         u" AND language = :language"_s);
        select.bind(show);
        if (select.next())
            before = {select.value(0), select.value(1), select.value(2)};
    }
    // getEpisodes has no force argument. It fetches again because episodesFresh rejects an episode
    // date of 0.
    run(m_db,
        u"UPDATE tvshows SET lastupdated_episodes = 0, lastupdated_local = 0, lastupdated_provider = 0"
        u" WHERE provider = :provider AND providerid = :id AND language = :language"_s,
        show);
    EpisodeOrders::forgetDates(m_db, providers::providerToString(split->provider), split->providerId);
    // Force is needed besides the zeroed dates: with a negative DateExpirationDays the age is not
    // tested, and the existing row would still count as fresh.
    auto details = showDetails(id, language, true);
    getEpisodes(id, language);
    // An invalid value means there was no row before, or its episode date was NULL, so there is
    // nothing to put back.
    if (m_catalogues.context().feedback.cancelled() && before.episodes.isValid()) {
        // The dates go into a copy because bind fails a statement when it is given a name its SQL
        // does not contain; the other statements using `show` have no such parameters.
        db::Params dates = show;
        dates.insert(
            dates.end(),
            {{":episodes", before.episodes}, {":local", before.local}, {":fetched", before.provider}});
        run(m_db,
            u"UPDATE tvshows SET lastupdated_episodes = :episodes, lastupdated_local = :local,"
            u" lastupdated_provider = :fetched"
            u" WHERE provider = :provider AND providerid = :id AND language = :language"_s,
            dates);
        // The details as they were cached, fresh or not.
        return selectShow(providers::providerToString(split->provider), split->providerId, language, false);
    }
    return details;
}

void ShowCache::renumberEpisodes(qint64 providerId, const QString& provider, const QString& language)
{
    // One unit: a show is never left half renumbered, and a whole list costs one commit.
    db::Transaction transaction(m_db);
    // When a statement fails, the destructor rolls back the ones before it too, including the new
    // episode stamp, so the episodes are not marked fresh by a failed renumbering.
    if (renumber(providerId, provider, language))
        (void)transaction.commit(); // a failed commit rolls back; the old numbers stay usable
}

// If season 1 has ten episodes, season 2 episode 3 keeps airepisode 3 and gets airepisode_cont 13.
// Episodes stored as 3.1 and 3.2 both become whole number 3 but get successive continuous numbers,
// with episodeid settling ties. The partition keeps specials and other languages from using up
// numbers; their count is NULL, so ifnull falls back to the whole number.
bool ShowCache::renumber(qint64 providerId, const QString& provider, const QString& language) const
{
    // Two sets, because the last statement has no :language and bind treats an unknown name as a
    // failure.
    const db::Params show{{":provider", provider}, {":id", providerId}};
    const db::Params showInLanguage{{":provider", provider}, {":id", providerId}, {":language", language}};
    // Whole numbers for every language; continuous numbers count the regular episodes of
    // this language over all seasons in order, while specials and other languages keep
    // their own numbers. One pass over the show's rows, whatever their number.
    if (!m_db.exec(uR"sql(
UPDATE episodes
SET airepisode = CAST(airepisode_float AS INTEGER),
    airepisode_cont = ifnull(o.aircont, CAST(airepisode_float AS INTEGER)),
    dvdepisode = CAST(dvdepisode_float AS INTEGER),
    dvdepisode_cont = ifnull(o.dvdcont, CAST(dvdepisode_float AS INTEGER))
FROM (SELECT episodeid,
             CASE WHEN language = :language AND airseason <> 0 THEN
               row_number() OVER (PARTITION BY language = :language AND airseason <> 0
                                  ORDER BY airseason, airepisode_float, episodeid) END AS aircont,
             CASE WHEN language = :language AND dvdseason <> 0 THEN
               row_number() OVER (PARTITION BY language = :language AND dvdseason <> 0
                                  ORDER BY dvdseason, dvdepisode_float, episodeid) END AS dvdcont
      FROM episodes
      WHERE provider = :provider AND providerid = :id) AS o
WHERE episodes.episodeid = o.episodeid
)sql"_s,
                   showInLanguage))
        return false;
    // Leaves an episode out of the widths when either order puts it in season 0. The text is
    // spliced in just before the bracket that closes the subquery.
    const QString counted =
        m_prefs.IgnoreSeason0ForEpisodes ? u" AND airseason <> 0 AND dvdseason <> 0"_s : QString();
    // Must follow the first statement, since it measures the numbers just written. A highest
    // episode of 120 gives width 3; with no counted episodes max is NULL and the width is 1. The
    // columns in the SET list and in the SELECT pair up by position. The stamp set here is the one
    // episodesFresh compares.
    if (!m_db.exec(uR"sql(
UPDATE tvshows
SET lastupdated_episodes = datetime('now'),
    (maxlen_airepisode, maxlen_airepisode_cont, maxlen_airseason,
     maxlen_dvdepisode, maxlen_dvdepisode_cont, maxlen_dvdseason) =
    (SELECT ifnull(length(max(airepisode)), 1), ifnull(length(max(airepisode_cont)), 1),
            ifnull(length(max(airseason)), 1), ifnull(length(max(dvdepisode)), 1),
            ifnull(length(max(dvdepisode_cont)), 1), ifnull(length(max(dvdseason)), 1)
     FROM episodes
     WHERE provider = :provider AND providerid = :id AND language = :language)sql"_s +
                       counted + uR"sql()
WHERE provider = :provider AND providerid = :id AND language = :language
)sql"_s,
                   showInLanguage))
        return false;
    // Covers the show's rows in every language, and only those whose date is 'unknown'. The
    // earliest known episode date is used, and its first four characters become the year:
    // "2008-01-20" gives "2008".
    return m_db
        .exec(uR"sql(
UPDATE tvshows
SET firstaired = (SELECT min(firstaired) FROM episodes e
                  WHERE e.provider = :provider AND e.providerid = :id AND e.firstaired <> 'unknown'),
    firstairedyear = substr((SELECT min(firstaired) FROM episodes e
                             WHERE e.provider = :provider AND e.providerid = :id
                             AND e.firstaired <> 'unknown'), 1, 4)
WHERE provider = :provider AND providerid = :id AND firstaired = 'unknown'
)sql"_s,
              show)
        .ok();
}

void ShowCache::fixFirstAiredFromFirstEpisode(qint64 providerId, const QString& provider)
{
    // The subquery appears both as the new value and in the IS NOT NULL guard, so a show whose
    // first episode is not cached, or has no date, keeps what it had. Language is not a condition:
    // an episode row of any language may supply the date, and LIMIT 1 takes one.
    const QString firstEpisode = u"(SELECT e.firstaired FROM episodes e WHERE e.provider = :provider"
                                 u" AND e.providerid = :id AND e.airseason = 1 AND e.airepisode = 1"
                                 u" AND ifnull(e.firstaired, '') <> '' LIMIT 1)"_s;
    db::Transaction transaction(m_db);
    const db::Params show{{":provider", provider}, {":id", providerId}};
    // For a show named "Example" and a first episode of "2008-01-20", this sets the year to 2008
    // and nameyear to "Example (2008)".
    if (!m_db.exec(u"UPDATE tvshows SET firstaired = "_s + firstEpisode + u", firstairedyear = substr("_s +
                       firstEpisode + u", 1, 4), nameyear = name || ' (' || substr("_s + firstEpisode +
                       u", 1, 4) || ')' WHERE provider = :provider AND providerid = :id AND "_s +
                       firstEpisode + u" IS NOT NULL"_s,
                   show))
        return;
    // The found-shows table gets the same year. If this update fails, returning without commit
    // also undoes the one above, so the two tables do not disagree.
    if (!m_db.exec(u"UPDATE searchresults SET premiereyear = substr("_s + firstEpisode +
                       u", 1, 4) WHERE provider = :provider AND providerid = :id AND "_s + firstEpisode +
                       u" IS NOT NULL"_s,
                   show))
        return;
    (void)transaction.commit(); // failing, the catalogue's own first-aired date stays
}

QList<EpisodeListEntry> ShowCache::episodeList(LongShowId id, const QString& language,
                                               const naming::EpisodeOrder& order) const
{
    // The namespace is required: inside the class the plain name finds this member, which hides
    // the free function.
    return catalogue::episodeList(m_db, id, language, order);
}

// Season 1 with width 2 and group "Volume 1" gives "__Season 01 - Volume 1". A width of 0 adds no
// padding and cuts nothing off, giving "__Season 1".
QString seasonHeader(qint64 season, int width, const QString& group, bool absent)
{
    QString text =
        season == 0 ? u"__Specials"_s : u"__Season "_s + QString::number(season).rightJustified(width, u'0');
    // A group named after its season says nothing more.
    const QString plain = season == 0 ? u"Specials"_s : u"Season "_s + QString::number(season);
    // Compares the group with both the unpadded and the padded name, so "Season 1" and "season 01"
    // are each dropped; mid(2) removes the leading underscores first.
    if (!group.isEmpty() && group.compare(plain, Qt::CaseInsensitive) != 0 &&
        group.compare(text.mid(2), Qt::CaseInsensitive) != 0)
        text += u" - "_s + group;
    if (absent)
        text += u" (aired numbers, not in this order)"_s;
    return text;
}

QList<EpisodeListEntry> episodeList(const db::Database& db, LongShowId id, const QString& language,
                                    const naming::EpisodeOrder& order)
{
    const auto split = providers::splitLongShowId(id);
    if (!split)
        return {};
    // Only TheTVDB knows a DVD order.
    const bool dvd = order.dvd && split->provider == providers::Provider::TheTVDB;
    // The arguments are the parameter names to be written into the SQL terms, and the same three
    // names are bound below. They have to stay in step, because an unknown name fails the
    // statement and the list comes back empty.
    const naming::OrderTerms terms = naming::orderTerms(u":dvd"_s, u":continuous"_s, u":alternative"_s);
    // The loop reads by position: 0 season, 1 episode, 2 title, 3 episode id, 4 absent, 5 group, 6
    // season width, 7 episode width. The left join keeps episodes that have no show row in this
    // language; their widths become 0, which means no padding.
    db::Statement select = db.prepare(
        u"SELECT "_s + terms.season + u", "_s + terms.episode + u", e.title, e.episodeid, "_s + terms.absent +
        u", "_s + terms.group + u", ifnull("_s + terms.seasonWidth + u", 0), ifnull("_s + terms.episodeWidth +
        u", 0) FROM episodes e LEFT JOIN tvshows t ON t.provider = e.provider AND t.providerid = e.providerid"
        u" AND t.language = e.language"_s +
        terms.joins +
        u" WHERE e.provider = :provider AND e.providerid = :id AND e.language = :language ORDER BY "_s +
        terms.orderBy);
    select.bind(":provider", providers::providerToString(split->provider))
        .bind(":id", split->providerId)
        .bind(":language", language)
        .bind(":dvd", dvd)
        .bind(":continuous", order.continuous)
        .bind(":alternative", order.alternative);
    QList<EpisodeListEntry> entries;
    std::optional<std::tuple<qint64, QString, bool>> lastSeason;
    while (select.next()) {
        const QString title = select.text(2);
        // Untitled episodes are skipped before the season is compared, so a season with only such
        // episodes gets no header.
        if (title.trimmed().isEmpty())
            continue;
        const qint64 season = select.int64(0);
        const bool absent = select.int64(4) != 0;
        const QString group = select.text(5);
        const std::tuple<qint64, QString, bool> current{season, group, absent};
        // An empty lastSeason differs from any value, so the first listed episode opens a header.
        // Group and absent are part of the comparison: the same season number under another group,
        // or among the absent episodes, starts a new header. This relies on the query's order
        // keeping such rows together.
        if (current != lastSeason) {
            if (!entries.isEmpty() && entries.last().isHeader())
                entries.removeLast();
            entries.append(
                {seasonHeader(season, select.integer(6), group, absent), EpisodeListEntry::headerMarker});
            lastSeason = current;
        }
        // Episode 5 with width 2 and title "Pilot" becomes "05", a tab and "Pilot".
        entries.append(
            {QString::number(select.int64(1)).rightJustified(select.integer(7), u'0') + u'\t' + title,
             select.int64(3)});
    }
    return entries;
}

} // namespace kelvo::catalogue

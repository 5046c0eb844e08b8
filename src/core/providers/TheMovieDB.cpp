/*
 * Asks TMDB over HTTP for shows, episodes and episode orders, and turns its JSON answers into rows
 * for the search list or the local database. The public methods first check for an API key, build
 * an address from a template, fetch through a CatalogueFetch, test the answer's shape, and write
 * only at the end, so that a cancelled fetch leaves the cache alone. getShow remembers the season
 * count it reads, which spares getEpisodes a request when it runs later on the same object. The
 * ids that getEpisodeOrders stores are what getEpisodeOrder takes to load one order's numbering.
 */
#include "CatalogueRows.h"
#include "Clients.h"
#include "Http.h"
#include "Json.h"
#include "Provider.h"
#include "app/Feedback.h"
#include "db/Prefs.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace kelvo::providers {

namespace {

// Looked for as raw bytes before the answer is parsed, so it matches only this exact spelling,
// with no space before the colon. An answer that contains it is taken as an error report and not
// as data.
const QByteArray statusCode = "\"status_code\":";
const QByteArray statusMessage = "\"status_message\":";
const QString provider = u"TMDB"_s;
// TMDB serves no search page past the 500th.
constexpr int maxSearchPages = 500;

// What TMDB's group types 1 to 7 stand for.
QString groupKind(std::optional<int> type)
{
    static const QString kinds[] = {u"Original air date"_s, u"Absolute"_s,   u"DVD"_s, u"Digital"_s,
                                    u"Story arc"_s,         u"Production"_s, u"TV"_s};
    // The types count from 1 and the array from 0, so type 3 reads kinds[2], "DVD". No type, 0 or
    // 8 gives "Other"; the range test must come before the index.
    return type && *type >= 1 && *type <= 7 ? kinds[*type - 1] : u"Other"_s;
}

} // namespace

// Tells whether requests can be made at all. The flag lets the notice through once per object, so
// a user without a key is not told again on each search or refresh. findShows passes its channel,
// while the fetching methods call this without one.
bool TheMovieDB::hasKey(const Channel* channel)
{
    if (!m_context.config.tmdbApiKey.isEmpty())
        return true;
    if (!m_keyNoticeGiven) {
        m_keyNoticeGiven = true;
        notifyThrough(m_context, channel, u"TMDB is skipped: no TMDB API key is set."_s);
    }
    return false;
}

// Fills the placeholders of a path template and puts the API's base address in front. With
// language "en" and show 42, "/3/tv/[ID]?language=[LANG]" becomes "/3/tv/42?language=en". A
// negative id leaves [ID] untouched, and placeholders not named here, such as [SEASON], stay for
// the caller to fill.
QString TheMovieDB::address(QString path, const QString& language, qint64 showId) const
{
    path.replace(u"[KEY]"_s, urlEncode(m_context.config.tmdbApiKey))
        .replace(u"[LANG]"_s, urlEncode(language));
    if (showId >= 0)
        path.replace(u"[ID]"_s, QString::number(showId));
    return m_context.config.tmdbApiUrl + path;
}

QList<SearchResultRow> TheMovieDB::findShows(const QString& text, const QString& language,
                                             const Channel& channel)
{
    if (!hasKey(&channel))
        return {};
    CatalogueFetch fetch(m_context, provider, &channel);
    // The search text is added after address() has run, so a text that happens to contain "[LANG]"
    // is not rewritten. The address ends in "&page=", ready for the page number.
    const QString base = address(u"/3/search/tv?api_key=[KEY]&language=[LANG]&query="_s, language) +
                         urlEncode(text) + u"&page="_s;
    QList<SearchResultRow> rows;
    // 9999 only lets the first page through; the real total comes from each answer. With a
    // total_pages of 3, pages 1, 2 and 3 are asked for and the loop ends at 4.
    for (int page = 1, total = 9999; page <= total; ++page) {
        const QByteArray answer = fetch.get(base + QString::number(page), language);
        // An answer of 64 bytes or fewer is not parsed and ends the search like an unreadable one.
        // The hits of earlier pages are kept.
        const auto document = answer.size() > 64 ? JsonDocument::parse(answer) : std::nullopt;
        const JsonDocument::Node root = document ? document->root() : -1;
        if (!document || document->type(root) != JsonDocument::Type::Object ||
            !document->is(root, u"results", JsonDocument::Type::Array, true))
            break;
        bool ok = false;
        const int pages = document->value(root, u"total_pages", {}, true).toInt(&ok);
        // Without a page count there is no telling where the pages end: this page's hits
        // are kept and no other page is asked for.
        total = ok ? pages : page;
        if (total > maxSearchPages) {
            fetch.notice(u"TMDB found more than "_s + QString::number(maxSearchPages) +
                         u" pages of shows; the first "_s + QString::number(maxSearchPages) +
                         u" are listed."_s);
            total = maxSearchPages;
        }
        // The answer puts the end before this page, as with a total_pages of 0 on page 1. Its hits
        // are passed over, and the loop's own test then ends the search.
        if (total < page)
            continue;
        const JsonDocument::Node hits = document->find(root, u"results");
        for (int i = 0; i < document->childCount(hits); ++i) {
            if (auto row = searchHit(*document, document->child(hits, i),
                                     {u"id", u"name", u"first_air_date", u"overview"}, provider, true))
                rows.append(*row);
        }
    }
    // A cancelled search returns nothing, rather than the pages that happened to arrive before it.
    return fetch.cancelled() ? QList<SearchResultRow>{} : rows;
}

// Makes two requests: the external ids for the TVDB id, then the show's details for the rest of
// the row. True does not prove that a row was stored: details that cannot be parsed or are empty
// also give true, and an error in the details gives whatever the first request earned.
bool TheMovieDB::getShow(qint64 showId, const QString& language)
{
    if (!hasKey())
        return false;
    CatalogueFetch fetch(m_context, provider);
    bool result = false;
    // Stays "-1" when the external ids cannot be read or hold no tvdb_id; the show is still stored
    // with that value.
    QString tvdbId = u"-1"_s;
    const QByteArray externals = fetch.get(
        address(u"/3/tv/[ID]/external_ids?api_key=[KEY]&language=[LANG]"_s, language, showId), language);
    if (!externals.contains(statusCode)) {
        result = true;
        if (const auto document = JsonDocument::parse(externals))
            tvdbId = document->value(document->root(), u"tvdb_id", u"-1"_s, true);
    }
    const QByteArray answer =
        fetch.get(address(u"/3/tv/[ID]?api_key=[KEY]&language=[LANG]"_s, language, showId), language);
    if (answer.contains(statusCode))
        return result;
    const auto document = JsonDocument::parse(answer);
    if (!document || document->childCount(document->root()) == 0)
        return true;
    const JsonDocument::Node root = document->root();
    if (document->type(root) != JsonDocument::Type::Object)
        return false;

    bool counted = false;
    const int seasons = document->value(root, u"number_of_seasons", {}, true).toInt(&counted);
    // Kept only when the number could be read. A missing count must not be entered as 0, because
    // getEpisodes would take that as the show's last season.
    if (counted)
        m_seasonCounts.insert(showId, seasons);
    ShowRow show = ShowRow::of(provider, showId, language);
    show.firstAired = document->value(root, u"first_air_date");
    const QString images = m_context.config.tmdbImageUrl + u"/t/p/original"_s;
    // TMDB gives image paths relative to its image host: "/a.jpg" becomes the image address
    // followed by "/t/p/original/a.jpg". A missing or blank path gives an empty text, so the row
    // never holds the bare prefix as if it were a picture.
    auto image = [&](QStringView member) -> QString {
        const QString path = document->value(root, member);
        return path.trimmed().isEmpty() ? QString() : images + path;
    };
    show.backdropUrl = image(u"backdrop_path");
    show.posterUrl = image(u"poster_path");
    show.providerLink = m_context.config.tmdbSiteUrl + u"/tv/"_s + QString::number(showId);
    // This is the day of the fetch by the local clock, not a date taken from the answer.
    show.lastUpdatedProvider = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    show.network = document->value(root, u"networks/0/name");
    show.overview = document->value(root, u"overview");
    show.status = document->value(root, u"status");
    show.tvdbId = tvdbId;
    if (fetch.cancelled())
        return false; // the cache keeps what it had
    return storeShow(m_context, m_hooks, show, document->value(root, u"name"));
}

// Asks for one season after another, starting with the specials as season 0, and collects the rows
// in memory. They are written in one call at the end, so leaving early, on a wrong shape or a
// cancel, changes nothing in the database.
bool TheMovieDB::getEpisodes(qint64 showId, const QString& language)
{
    if (!hasKey())
        return false;
    CatalogueFetch fetch(m_context, provider);
    // The seasons end at the show's number_of_seasons (plus the specials), however the
    // season answers go on; a show fetched earlier in this run already told it.
    std::optional<int> seasons;
    if (m_seasonCounts.contains(showId)) {
        seasons = m_seasonCounts.value(showId);
    } else {
        const QByteArray details =
            fetch.get(address(u"/3/tv/[ID]?api_key=[KEY]&language=[LANG]"_s, language, showId), language);
        // If the details are an error, unreadable or without a usable count, seasons stays empty
        // and only the season answers decide where the loop ends.
        if (const auto document =
                details.contains(statusCode) ? std::nullopt : JsonDocument::parse(details)) {
            bool ok = false;
            const int count = document->value(document->root(), u"number_of_seasons", {}, true).toInt(&ok);
            if (ok)
                seasons = count;
        }
    }
    // address() does not know [SEASON] and leaves it in. The loop fills it in a copy, since
    // replace() changes the string it is called on and would use up the placeholder at the first
    // season.
    const QString base =
        address(u"/3/tv/[ID]/season/[SEASON]?api_key=[KEY]&language=[LANG]"_s, language, showId);
    bool result = false;
    // Counts through the seasons without starting again. With 2 specials, the first episode of
    // season 1 gets 3.
    int running = 0;
    QList<EpisodeRow> rows;
    for (int season = 0;; ++season) {
        const QByteArray answer =
            fetch.get(QString(base).replace(u"[SEASON]"_s, QString::number(season)), language);
        // An error at season 0 does not stop the loop, because a show may have no specials; the
        // test at the end of the loop counts only from season 1.
        const bool error = answer.contains(statusMessage);
        const auto document = !error && answer.size() > 64 ? JsonDocument::parse(answer) : std::nullopt;
        if (document) {
            const JsonDocument::Node root = document->root();
            // A season is an object whose episodes are a list; any other shape is not the
            // answer asked for, and the fetch fails with the cache as it was.
            if (document->type(root) != JsonDocument::Type::Object ||
                !document->is(root, u"episodes", JsonDocument::Type::Array, true))
                return false;
            const JsonDocument::Node episodes = document->find(root, u"episodes");
            const QString seasonText = QString::number(season);
            for (int i = 0; i < document->childCount(episodes); ++i) {
                const JsonDocument::Node e = document->child(episodes, i);
                const QString number = document->value(e, u"episode_number", u"0"_s, true);
                const QString cont = QString::number(++running);
                // These answers carry one numbering, so the same season, number and running count
                // fill both sets of the row, the aired one and the DVD one.
                rows.append({document->value(e, u"id", u"0"_s, true), showId, provider,
                             document->value(e, u"air_date"), seasonText, number, cont, seasonText, number,
                             cont, document->value(e, u"overview"), document->value(e, u"name"), language});
                result = true;
            }
        }
        // Specials and season 1 are always asked for; after that, seasons follow one another
        // until an error, an empty answer, an answer that is not JSON (a proxy's page), or
        // the show's last season.
        if (season >= 1 && (error || answer.isEmpty() || !document || (seasons && season >= *seasons)))
            break;
    }
    if (fetch.cancelled())
        return false; // the cache keeps what it had, its date too
    // The write stands first, so it runs even when no episode was found; true needs both a
    // successful write and at least one episode.
    return writeEpisodeFetch(m_context.db, rows, showId, provider).ok() && result;
}

// Stores the list of alternative orders TMDB offers for a show: id, label, kind and episode count,
// but not the numbering itself, which getEpisodeOrder loads for one order.
bool TheMovieDB::getEpisodeOrders(qint64 showId, const QString& language)
{
    if (!hasKey())
        return false;
    CatalogueFetch fetch(m_context, provider);
    const QByteArray answer =
        fetch.get(address(u"/3/tv/[ID]/episode_groups?api_key=[KEY]&language=[LANG]"_s, language, showId),
                  language, {}, EpisodeOrderLimits::listBytes);
    if (fetch.cancelled() || answer.contains(statusCode))
        return false;
    const auto document = JsonDocument::parse(answer);
    const JsonDocument::Node root = document ? document->root() : -1;
    if (!document || document->type(root) != JsonDocument::Type::Object ||
        !document->is(root, u"results", JsonDocument::Type::Array))
        return false;
    const JsonDocument::Node results = document->find(root, u"results");
    QList<EpisodeOrderRow> rows;
    QStringList ids;
    for (int i = 0; i < document->childCount(results); ++i) {
        // Tested before the next entry is read, so a list of exactly the limit ends without a
        // notice.
        if (rows.size() >= EpisodeOrderLimits::orders) {
            fetch.notice(u"TMDB lists more than "_s + QString::number(EpisodeOrderLimits::orders) +
                         u" episode orders for the show; the first "_s +
                         QString::number(EpisodeOrderLimits::orders) + u" are offered."_s);
            break;
        }
        const JsonDocument::Node group = document->child(results, i);
        if (document->type(group) != JsonDocument::Type::Object)
            continue;
        const QString id = shownName(*document, group, u"id");
        // The id later becomes part of a request path and names the order in the database, so an
        // unfit id is skipped and of two equal ids the first wins.
        if (!safeOrderId(id) || ids.contains(id))
            continue;
        ids << id;
        const QString kind = groupKind(smallNumber(*document, group, u"type", 99));
        const QString name = shownName(*document, group, u"name");
        // "DVD Order" says its kind already; "Pied Piper" becomes "Story arc: Pied Piper".
        const bool named = name.contains(kind, Qt::CaseInsensitive);
        // An order without a name is shown by its kind alone. An episode count that is missing or
        // out of range is stored as -1, which keeps it apart from a true 0.
        rows.append(
            {id,
             name.isEmpty() ? kind
             : named        ? name
                            : kind + u": "_s + name,
             kind,
             smallNumber(*document, group, u"episode_count", EpisodeOrderLimits::episodes).value_or(-1)});
    }
    return writeEpisodeOrderList(m_context.db, provider, showId, rows).ok();
}

// Loads one order's numbering and stores it as rows of episode id, season, number and group name.
// The id is checked before any request because it goes into the path as it is, without encoding.
bool TheMovieDB::getEpisodeOrder(qint64 showId, const QString& catalogueId, const QString& language)
{
    if (!hasKey() || !safeOrderId(catalogueId))
        return false;
    CatalogueFetch fetch(m_context, provider);
    const QByteArray answer = fetch.get(
        address(u"/3/tv/episode_group/"_s + catalogueId + u"?api_key=[KEY]&language=[LANG]"_s, language),
        language);
    if (fetch.cancelled() || answer.contains(statusCode))
        return false;
    const auto document = JsonDocument::parse(answer);
    const JsonDocument::Node root = document ? document->root() : -1;
    if (!document || document->type(root) != JsonDocument::Type::Object ||
        !document->is(root, u"groups", JsonDocument::Type::Array))
        return false;
    const JsonDocument::Node groups = document->find(root, u"groups");
    // A group is a season of the order: its "order" is the season's number, and an episode's
    // "order" inside it counts from 0. Groups come in their order, whatever the list's.
    struct Group
    {
        int season;
        int index;
        JsonDocument::Node node;
    };
    QList<Group> taken;
    for (int i = 0; i < document->childCount(groups); ++i) {
        // The cut follows the order of TMDB's list, since the groups are sorted only afterwards.
        if (taken.size() >= EpisodeOrderLimits::groups) {
            fetch.notice(u"TMDB: an episode order of more than "_s +
                         QString::number(EpisodeOrderLimits::groups) + u" groups was cut there."_s);
            break;
        }
        const JsonDocument::Node group = document->child(groups, i);
        if (document->type(group) != JsonDocument::Type::Object ||
            !document->is(group, u"episodes", JsonDocument::Type::Array))
            continue;
        // A group without a usable "order" takes its position in the list as its season, so the
        // first group would become season 0.
        taken.append(
            {smallNumber(*document, group, u"order", EpisodeOrderLimits::number).value_or(i), i, group});
    }
    // The sort is stable, so groups with the same season number keep the order they had in the
    // list.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const Group& a, const Group& b) { return a.season < b.season; });
    QList<EpisodeOrderNumberRow> rows;
    for (const Group& group : std::as_const(taken)) {
        const QString name = shownName(*document, group.node, u"name");
        const JsonDocument::Node episodes = document->find(group.node, u"episodes");
        for (int i = 0; i < document->childCount(episodes); ++i) {
            if (rows.size() >= EpisodeOrderLimits::episodes) {
                fetch.notice(u"TMDB: an episode order of more than "_s +
                             QString::number(EpisodeOrderLimits::episodes) + u" episodes was cut there."_s);
                // This leaves only the current group's loop. Later groups meet the same test at
                // their first episode, so the limit holds for the whole order and not per group.
                break;
            }
            const JsonDocument::Node episode = document->child(episodes, i);
            if (document->type(episode) != JsonDocument::Type::Object)
                continue;
            const QString id = document->value(episode, u"id", {}, true);
            // The id must be a JSON number, not a text that looks like one. A skipped episode does
            // not move the others, as their places come from their own "order" or list position:
            // without the second of three, the numbers are 1 and 3.
            if (document->type(document->find(episode, u"id")) != JsonDocument::Type::Number ||
                !validProviderId(id))
                continue;
            // The upper bound is one lower here because 1 is added below: an "order" of 0 becomes
            // episode 1, and the highest accepted one becomes exactly EpisodeOrderLimits::number.
            const int place =
                smallNumber(*document, episode, u"order", EpisodeOrderLimits::number - 1).value_or(i);
            rows.append({id, group.season, place + 1, name});
        }
    }
    if (fetch.cancelled())
        return false;
    return writeEpisodeOrderNumbers(m_context.db, provider, showId, catalogueId, rows,
                                    m_context.prefs.IgnoreSeason0ForEpisodes)
        .ok();
}

} // namespace kelvo::providers

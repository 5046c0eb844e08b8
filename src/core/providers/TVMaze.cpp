/*
 * Fetches shows, episodes and alternate episode lists from TVmaze and turns the JSON answers into
 * rows. The methods follow one path: build the address, fetch through CatalogueFetch, parse, check
 * that the root has the expected shape, and collect rows. findShows() hands its rows back, while
 * the others pass theirs to the storing functions and return a bool. Those check for cancellation
 * before they write, so that a cancelled fetch leaves the cache alone. getEpisodeOrders() supplies
 * the list ids that getEpisodeOrder() then takes as `catalogueId`.
 */
#include "CatalogueRows.h"
#include "Clients.h"
#include "Http.h"
#include "Json.h"
#include "Provider.h"
#include "db/Prefs.h"

using namespace Qt::StringLiterals;

namespace kelvo::providers {

namespace {

// Stored with the rows to mark where they came from. It is the text providerToString() gives for
// TVmaze and providerFromString() reads back, so the three have to agree.
const QString provider = u"TVMAZE"_s;
const QString catalogue = u"TVmaze"_s;

// The kinds of an alternate list, in the order one is named after when it has several.
const std::pair<QStringView, QString> listKinds[] = {
    {u"dvd_release", u"DVD"_s},
    {u"verbatim_order", u"Verbatim order"_s},
    {u"streaming_premiere", u"Streaming premiere"_s},
    {u"broadcast_premiere", u"Broadcast premiere"_s},
    {u"country_premiere", u"Country premiere"_s},
    {u"language_premiere", u"Language premiere"_s},
};

// TVmaze knows English only; other languages are not asked for.
bool english(const QString& language)
{
    return language == u"en"_s;
}

} // namespace

QList<SearchResultRow> TVMaze::findShows(const QString& text, const QString& language, const Channel& channel)
{
    if (!english(language))
        return {};
    CatalogueFetch fetch(m_context, catalogue, &channel);
    const QByteArray answer =
        fetch.get(m_context.config.tvmazeApiUrl + u"/search/shows?q="_s + urlEncode(text), language);
    // An answer of 64 bytes or less is taken as holding no hits and is not parsed.
    const auto document = answer.size() > 64 ? JsonDocument::parse(answer) : std::nullopt;
    // The hits are a list; anything else (a rate-limit notice, a proxy's page) holds none.
    if (!document || document->type(document->root()) != JsonDocument::Type::Array)
        return {};
    QList<SearchResultRow> rows;
    for (int i = 0; i < document->childCount(document->root()); ++i) {
        // The paths are relative to one hit, whose show is nested under "show". A hit that yields
        // no row is left out, so there can be fewer rows than hits.
        if (auto row = searchHit(*document, document->child(document->root(), i),
                                 {u"show/id", u"show/name", u"show/premiered", u"show/summary"}, provider,
                                 false, u"(no summary available)"_s))
            rows.append(*row);
    }
    return rows;
}

bool TVMaze::getShow(qint64 showId, const QString& language)
{
    if (!english(language))
        return false;
    CatalogueFetch fetch(m_context, catalogue);
    const QByteArray answer =
        fetch.get(m_context.config.tvmazeApiUrl + u"/shows/"_s + QString::number(showId), language);
    // Looks for the number 404 in the unparsed bytes. A show's own "status" is a text, and its
    // opening quote keeps it from matching.
    if (answer.contains("\"status\":404"))
        return false;
    const auto document = JsonDocument::parse(answer);
    // An answer that does not parse or has no members returns true with nothing stored, unlike a
    // 404 or a list, which return false.
    if (!document || document->childCount(document->root()) == 0)
        return true;
    const JsonDocument::Node root = document->root();
    if (document->type(root) != JsonDocument::Type::Object)
        return false;

    ShowRow show = ShowRow::of(provider, showId, language);
    // Read raw because the id is a number, which value() would otherwise give as empty text. "-1"
    // stands in when the member is missing or null.
    show.tvdbId = document->value(root, u"externals/thetvdb", u"-1"_s, true);
    show.firstAired = document->value(root, u"premiered");
    // "updated" is a Unix time, also a number and so read raw. If it gives no date, the field is
    // left empty.
    show.lastUpdatedProvider =
        utcDateOfUnixTime(document->value(root, u"updated", u"0"_s, true)).value_or(QString());
    show.posterUrl = document->value(root, u"image/original");
    show.providerLink = document->value(root, u"url");
    show.network = document->value(root, u"network/name");
    show.overview = document->value(root, u"summary");
    show.status = document->value(root, u"status");
    if (fetch.cancelled())
        return false; // the cache keeps what it had
    return storeShow(m_context, m_hooks, show, document->value(root, u"name"));
}

bool TVMaze::getEpisodes(qint64 showId, const QString& language)
{
    if (!english(language))
        return false;
    CatalogueFetch fetch(m_context, catalogue);
    const QByteArray answer =
        fetch.get(m_context.config.tvmazeApiUrl + u"/shows/"_s + QString::number(showId) + u"/episodes"_s,
                  language, {}, episodeListLimit);
    // A short answer such as `[]` ends here as a failure, before anything is written.
    if (answer.size() <= 64)
        return false;
    QList<EpisodeRow> rows;
    if (const auto document = JsonDocument::parse(answer)) {
        // The episodes are a list. An object (TVmaze's rate-limit answer, a proxy's page) is
        // a failed fetch: the cache stays as it was, stamp included.
        if (document->type(document->root()) != JsonDocument::Type::Array)
            return false;
        for (int i = 0; i < document->childCount(document->root()); ++i) {
            const JsonDocument::Node e = document->child(document->root(), i);
            if (document->type(e) != JsonDocument::Type::Object)
                continue;
            // Numbers are read raw so that they keep their written form. A special, whose number
            // is null or missing, gets "0".
            const QString season = document->value(e, u"season", u"0"_s, true);
            const QString number = document->value(e, u"number", u"0"_s, true);
            // The entry's place in the answer, counted over skipped entries as well: if the second
            // of three is not an object, the rows get "0" and "2".
            const QString cont = QString::number(i);
            rows.append({document->value(e, u"id", u"0"_s, true), showId, provider,
                         document->value(e, u"airdate"), season, number, cont, season, number, cont,
                         document->value(e, u"summary"), document->value(e, u"name"), language});
        }
    }
    if (fetch.cancelled())
        return false; // the cache keeps what it had, its date too
    // The write comes first in the condition, so it also runs when the list gave no rows. The
    // result is true only if it succeeded and there was at least one episode.
    return writeEpisodeFetch(m_context.db, rows, showId, provider).ok() && !rows.isEmpty();
}

// Stores which alternate lists a show has, not their episodes. Other languages are not turned away
// here; `language` is only passed on to the fetch.
bool TVMaze::getEpisodeOrders(qint64 showId, const QString& language)
{
    CatalogueFetch fetch(m_context, catalogue);
    const QByteArray answer = fetch.get(m_context.config.tvmazeApiUrl + u"/shows/"_s +
                                            QString::number(showId) + u"/alternatelists"_s,
                                        language, {}, EpisodeOrderLimits::listBytes);
    if (fetch.cancelled() || answer.contains("\"status\":404"))
        return false;
    const auto document = JsonDocument::parse(answer);
    // The lists are a list; an object (a rate-limit answer, a proxy's page) is none.
    if (!document || document->type(document->root()) != JsonDocument::Type::Array)
        return false;
    const JsonDocument::Node root = document->root();
    QList<EpisodeOrderRow> rows;
    QStringList ids;
    for (int i = 0; i < document->childCount(root); ++i) {
        // Tested before the next entry is read, so a show with exactly the limit of lists ends the
        // loop without a notice.
        if (rows.size() >= EpisodeOrderLimits::orders) {
            fetch.notice(u"TVmaze lists more than "_s + QString::number(EpisodeOrderLimits::orders) +
                         u" alternate lists for the show; the first "_s +
                         QString::number(EpisodeOrderLimits::orders) + u" are offered."_s);
            break;
        }
        const JsonDocument::Node list = document->child(root, i);
        if (document->type(list) != JsonDocument::Type::Object ||
            document->type(document->find(list, u"id")) != JsonDocument::Type::Number)
            continue;
        const QString id = document->value(list, u"id", {}, true);
        // Drops ids that do not fit a long show id and repeats of an id already taken; the first
        // list with an id is kept.
        if (!validProviderId(id) || ids.contains(id))
            continue;
        ids << id;
        QString kind = u"Alternate list"_s;
        for (const auto& [flag, text] : listKinds) {
            // Flags are booleans, so they are compared by their raw text. The first match in the
            // order of listKinds decides: a list marked as both DVD release and country premiere
            // is named "DVD".
            if (document->value(list, flag, {}, true) == u"true"_s) {
                kind = text;
                break;
            }
        }
        // The web channel is preferred, and the network is used only if there is no name for it.
        QString channel = shownName(*document, list, u"webChannel/name");
        if (channel.isEmpty())
            channel = shownName(*document, list, u"network/name");
        const bool dvd = kind == u"DVD"_s;
        // Gives names such as "DVD (TVmaze)" or "Country premiere on X (TVmaze)". A DVD list is
        // named without the channel even when one is known.
        rows.append({id, kind + (dvd || channel.isEmpty() ? QString() : u" on "_s + channel) + u" (TVmaze)"_s,
                     kind, -1});
    }
    // An answer without usable lists is written too, as an empty list, so the result depends on
    // the write alone.
    return writeEpisodeOrderList(m_context.db, provider, showId, rows).ok();
}

bool TVMaze::getEpisodeOrder(qint64 showId, const QString& catalogueId, const QString& language)
{
    // An id that is not a number from 1 to 999,999,999,999 ends here, before any request is made.
    if (!validProviderId(catalogueId))
        return false;
    CatalogueFetch fetch(m_context, catalogue);
    const QByteArray answer = fetch.get(m_context.config.tvmazeApiUrl + u"/alternatelists/"_s + catalogueId +
                                            u"/alternateepisodes?embed=episodes"_s,
                                        language);
    if (fetch.cancelled() || answer.contains("\"status\":404"))
        return false;
    const auto document = JsonDocument::parse(answer);
    if (!document || document->type(document->root()) != JsonDocument::Type::Array)
        return false;
    const JsonDocument::Node root = document->root();
    QList<EpisodeOrderNumberRow> rows;
    // The limit is tested between entries only, so the episodes of one entry stay together and the
    // rows can end slightly above it.
    for (int i = 0; i < document->childCount(root) && rows.size() < EpisodeOrderLimits::episodes; ++i) {
        const JsonDocument::Node entry = document->child(root, i);
        if (document->type(entry) != JsonDocument::Type::Object ||
            !document->is(entry, u"_embedded/episodes", JsonDocument::Type::Array))
            continue;
        const auto season = smallNumber(*document, entry, u"season", EpisodeOrderLimits::number);
        // A special has no number, as in the aired list.
        const JsonDocument::Node numberNode = document->find(entry, u"number");
        // A missing or null number is kept apart from an unusable one: the first becomes 0, the
        // second drops the entry below.
        const bool unnumbered = numberNode < 0 || document->type(numberNode) == JsonDocument::Type::Null;
        const auto number = unnumbered ? std::optional<int>(0)
                                       : smallNumber(*document, entry, u"number", EpisodeOrderLimits::number);
        if (!season || !number)
            continue;
        // One entry may stand for several aired episodes (a cut that joins them).
        const JsonDocument::Node linked = document->find(entry, u"_embedded/episodes");
        // Each linked episode gets its own row with the entry's season and number. An entry 1×01
        // that joins two aired episodes gives two rows, both with season 1 and number 1.
        for (int k = 0; k < document->childCount(linked); ++k) {
            const JsonDocument::Node episode = document->child(linked, k);
            if (document->type(episode) != JsonDocument::Type::Object ||
                document->type(document->find(episode, u"id")) != JsonDocument::Type::Number)
                continue;
            const QString id = document->value(episode, u"id", {}, true);
            if (validProviderId(id))
                rows.append({id, *season, *number, {}});
        }
    }
    if (rows.size() >= EpisodeOrderLimits::episodes)
        fetch.notice(u"TVmaze: an alternate list of more than "_s +
                     QString::number(EpisodeOrderLimits::episodes) + u" episodes was cut there."_s);
    // Asked a second time because the fetch may have been cancelled while the rows were being
    // collected.
    if (fetch.cancelled())
        return false;
    return writeEpisodeOrderNumbers(m_context.db, provider, showId, catalogueId, rows,
                                    m_context.prefs.IgnoreSeason0ForEpisodes)
        .ok();
}

} // namespace kelvo::providers

#include "CatalogueRows.h"
#include "Clients.h"
#include "Http.h"
#include "Json.h"
#include "db/Prefs.h"

using namespace Qt::StringLiterals;

namespace kelvo::providers {

namespace {

const QString provider = u"TVMAZE"_s;
const QString catalogue = u"TVmaze"_s;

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
    const auto document = answer.size() > 64 ? JsonDocument::parse(answer) : std::nullopt;
    // The hits are a list; anything else (a rate-limit notice, a proxy's page) holds none.
    if (!document || document->type(document->root()) != JsonDocument::Type::Array)
        return {};
    QList<SearchResultRow> rows;
    for (int i = 0; i < document->childCount(document->root()); ++i) {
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
    if (answer.contains("\"status\":404"))
        return false;
    const auto document = JsonDocument::parse(answer);
    if (!document || document->childCount(document->root()) == 0)
        return true;
    const JsonDocument::Node root = document->root();
    if (document->type(root) != JsonDocument::Type::Object)
        return false;

    ShowRow show = ShowRow::of(provider, showId, language);
    show.tvdbId = document->value(root, u"externals/thetvdb", u"-1"_s, true);
    show.firstAired = document->value(root, u"premiered");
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
            const QString season = document->value(e, u"season", u"0"_s, true);
            const QString number = document->value(e, u"number", u"0"_s, true);
            const QString cont = QString::number(i);
            rows.append({document->value(e, u"id", u"0"_s, true), showId, provider,
                         document->value(e, u"airdate"), season, number, cont, season, number, cont,
                         document->value(e, u"summary"), document->value(e, u"name"), language});
        }
    }
    if (fetch.cancelled())
        return false; // the cache keeps what it had, its date too
    return writeEpisodeFetch(m_context.db, rows, showId, provider).ok() && !rows.isEmpty();
}

} // namespace kelvo::providers

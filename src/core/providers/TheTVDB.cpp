/*
 * Fetches shows and episodes from TheTVDB, whose requests need a token obtained by logging in with
 * the API key. Each public fetching method calls login first, which costs a request only while no
 * token is held, and then sends the shared token along. Search hits are returned to the caller,
 * while a show or its episodes are collected in full and then written to the local database, so a
 * cancelled fetch leaves the stored data as it was.
 */
#include "CatalogueRows.h"
#include "Clients.h"
#include "Http.h"
#include "Json.h"
#include "app/Feedback.h"
#include "db/Prefs.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kelvo::providers {

namespace {

// Searched for in the raw answer, so an error is noticed even if the text around it cannot be
// parsed.
const QByteArray errorMarker = "\"Error\":";
// The short name goes into the rows and is part of how they are found again; the longer one below
// is only handed to CatalogueFetch. Changing the short one would cut the link to rows already
// stored.
const QString provider = u"TVDB"_s;
const QString catalogue = u"TheTVDB"_s;

} // namespace

// Makes sure a token is held. With force a new one is fetched even if there is one already;
// otherwise an existing token is used without asking whether the server still accepts it. Without
// an API key it fails, and says so only the first time.
bool TheTVDB::login(bool force, const Channel* channel)
{
    if (!force && !m_token.isEmpty())
        return true;
    if (m_context.config.tvdbApiKey.isEmpty()) {
        if (!m_keyNoticeGiven) {
            m_keyNoticeGiven = true;
            notifyThrough(m_context, channel, u"TheTVDB is skipped: no TheTVDB API key is set."_s);
        }
        return false;
    }
    const QByteArray body =
        QJsonDocument(QJsonObject{{u"apikey"_s, m_context.config.tvdbApiKey}}).toJson(QJsonDocument::Compact);
    CatalogueFetch fetch(m_context, catalogue, channel);
    const QByteArray answer = fetch.post(m_context.config.tvdbApiUrl + u"/login"_s, body);
    // The old token goes before the answer is read, so a refused or unreadable login leaves none
    // behind, and the next call tries to log in again instead of sending a stale one.
    m_token.clear();
    // The token is the "token" member of the answer; anything else is a refused login.
    if (const auto document = JsonDocument::parse(answer))
        m_token = document->value(document->root(), u"token");
    return !m_token.isEmpty();
}

// Makes a single request and returns the hits of that one answer. An error, an answer of 64 bytes
// or fewer, or one without a "data" list gives an empty list.
QList<SearchResultRow> TheTVDB::findShows(const QString& text, const QString& language,
                                          const Channel& channel)
{
    if (!login(false, &channel))
        return {};
    CatalogueFetch fetch(m_context, catalogue, &channel);
    const QByteArray answer = fetch.get(
        m_context.config.tvdbApiUrl + u"/search/series?name="_s + tvdbSearchEncode(text), language, m_token);
    if (answer.contains(errorMarker) || answer.size() <= 64)
        return {};
    const auto document = JsonDocument::parse(answer);
    if (!document || document->type(document->root()) != JsonDocument::Type::Object ||
        !document->is(document->root(), u"data", JsonDocument::Type::Array, true))
        return {};
    const JsonDocument::Node hits = document->find(document->root(), u"data");
    QList<SearchResultRow> rows;
    for (int i = 0; i < document->childCount(hits); ++i) {
        if (auto row = searchHit(*document, document->child(hits, i),
                                 {u"id", u"seriesName", u"firstAired", u"overview"}, provider, true))
            rows.append(*row);
    }
    return rows;
}

// Reads one show and stores it. An answer that cannot be parsed or is empty gives true with
// nothing stored, while an error, a wrong shape or a cancel gives false.
bool TheTVDB::getShow(qint64 showId, const QString& language)
{
    if (!login(false))
        return false;
    CatalogueFetch fetch(m_context, catalogue);
    const QByteArray answer =
        fetch.get(m_context.config.tvdbApiUrl + u"/series/"_s + QString::number(showId), language, m_token);
    if (answer.contains(errorMarker))
        return false;
    const auto document = JsonDocument::parse(answer);
    if (!document || document->childCount(document->root()) == 0)
        return true;

    const JsonDocument::Node root = document->root();
    // The "network" member serves as the sign of a real show record: an answer without it is
    // refused before a row is built.
    if (document->type(root) != JsonDocument::Type::Object || document->find(root, u"data/network") < 0)
        return false;
    ShowRow show = ShowRow::of(provider, showId, language);
    show.firstAired = document->value(root, u"data/firstAired");
    const QString title = document->value(root, u"data/seriesName");
    // The answer holds the time of the last change as Unix time, which is stored as a UTC date, or
    // as "0" when no date can be made of it.
    show.lastUpdatedProvider = utcDateOfUnixTime(document->value(root, u"data/lastUpdated")).value_or(u"0"_s);
    const QString banners = m_context.config.tvdbSiteUrl + u"/banners/"_s;
    // Image paths are relative to the site's banner folder: "posters/1.jpg" becomes the site
    // address followed by "/banners/posters/1.jpg". An empty path stays empty, so no link to the
    // bare folder is stored.
    auto image = [&](QStringView member) -> QString {
        const QString path = document->value(root, member);
        return path.isEmpty() ? QString() : banners + path;
    };
    show.backdropUrl = image(u"data/fanart");
    show.posterUrl = image(u"data/poster");
    show.bannerUrl = image(u"data/banner");
    const QString slug = document->value(root, u"data/slug");
    // The page address is built from the slug, not from the id; without a slug there is no link.
    show.providerLink = slug.isEmpty() ? QString() : m_context.config.tvdbSiteUrl + u"/series/"_s + slug;
    show.network = document->value(root, u"data/network");
    show.overview = document->value(root, u"data/overview");
    show.status = document->value(root, u"data/status");
    show.tvdbId = QString::number(showId);
    if (fetch.cancelled())
        return false; // the cache keeps what it had
    return storeShow(m_context, m_hooks, show, title);
}

bool TheTVDB::getEpisodes(qint64 showId, const QString& language)
{
    if (!login(false))
        return false;
    CatalogueFetch fetch(m_context, catalogue);
    bool result = false;
    // Runs on across pages: if page 1 holds 100 episodes, the first of page 2 gets 101. It
    // therefore follows the order in which the server lists them.
    int running = 0;
    QList<EpisodeRow> rows;
    for (int page = 1;; ++page) {
        const QByteArray answer =
            fetch.get(m_context.config.tvdbApiUrl + u"/series/"_s + QString::number(showId) +
                          u"/episodes/query?page="_s + QString::number(page),
                      language, m_token);
        // Pages go on while a page names a next one, has episodes, and is not past the
        // last page the answer names; a page that cannot be read ends them, keeping the
        // pages before it.
        bool more = false;
        // A shorter answer is not parsed; more stays false and the loop ends with the rows read so
        // far.
        if (answer.size() > 64) {
            if (const auto document = JsonDocument::parse(answer)) {
                const JsonDocument::Node root = document->root();
                // A page is an object with a list of episodes; any other shape is not the
                // answer asked for, and the fetch fails with the cache as it was.
                if (document->type(root) != JsonDocument::Type::Object ||
                    !document->is(root, u"data", JsonDocument::Type::Array, true) ||
                    !document->is(root, u"links", JsonDocument::Type::Object, true))
                    return false;
                const JsonDocument::Node episodes = document->find(root, u"data");
                for (int i = 0; i < document->childCount(episodes); ++i) {
                    const JsonDocument::Node e = document->child(episodes, i);
                    const QString cont = QString::number(++running);
                    // Aired and DVD numbers are separate here, and a missing one becomes "0". Both
                    // sets share the same running count.
                    rows.append(
                        {document->value(e, u"id", u"0"_s, true), showId, provider,
                         document->value(e, u"firstAired"), document->value(e, u"airedSeason", u"0"_s, true),
                         document->value(e, u"airedEpisodeNumber", u"0"_s, true), cont,
                         document->value(e, u"dvdSeason", u"0"_s, true),
                         document->value(e, u"dvdEpisodeNumber", u"0"_s, true), cont,
                         document->value(e, u"overview"), document->value(e, u"episodeName"), language});
                    result = true;
                }
                bool lastKnown = false;
                const int last = document->value(root, u"links/last", {}, true).toInt(&lastKnown);
                // With a last page of 3, page 3 ends the loop even if it names a next one. If the
                // last page cannot be read as a number, the other two conditions decide alone; the
                // one on episodes stops a server that goes on naming next pages with nothing in
                // them.
                more = !document->value(root, u"links/next", QString(), true).isEmpty() &&
                       document->childCount(episodes) > 0 && !(lastKnown && page >= last);
            }
        }
        if (answer.contains(errorMarker) || !more)
            break;
    }
    if (fetch.cancelled())
        return false; // the cache keeps what it had, its date too
    // The write runs even for an empty list; true also needs at least one episode to have been
    // read.
    return writeEpisodeFetch(m_context.db, rows, showId, provider).ok() && result;
}

} // namespace kelvo::providers

/*
 * Sends each request for shows, episodes and episode orders to the client of the catalogue
 * concerned, and looks after the search results and artwork addresses in the database. A search
 * collects the hits of all chosen catalogues in memory, possibly on several threads, and only then
 * writes them from the calling thread. searchResultEntries later reads that table back as list
 * entries. The clients and the artwork part are all built on one shared context, which holds the
 * database, preferences, transport, configuration and feedback.
 */
#include "Catalogues.h"

#include "app/Feedback.h"
#include "app/Text.h"
#include "db/Database.h"
#include "db/Prefs.h"
#include "db/Schema.h"

#include <QRegularExpression>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace kelvo::providers {

// m_context has to be declared before the artwork part and the clients in the class, since members
// are initialised in the order of their declaration and these are handed the context.
Catalogues::Catalogues(const db::Database& db, const db::Prefs& prefs, HttpTransport& http,
                       CatalogueConfig config, QString dataFolder, app::Feedback& feedback,
                       TransportMaker makeTransport)
    : m_context{db, prefs, http, std::move(config), std::move(dataFolder), feedback},
      m_makeTransport(std::move(makeTransport)), m_artwork(m_context), m_tvdb(m_context, *this),
      m_tmdb(m_context, *this), m_tvmaze(m_context, *this)
{
}

Catalogues::~Catalogues() = default;

void Catalogues::setApiKeys(const QString& tvdbApiKey, const QString& tmdbApiKey)
{
    // The TVDB login is dropped only when its key really changes, so setting the same keys again
    // costs no new login. The new key is stored first, ready for the next login.
    if (m_context.config.tvdbApiKey != tvdbApiKey) {
        m_context.config.tvdbApiKey = tvdbApiKey;
        m_tvdb.forgetLogin();
    }
    m_context.config.tmdbApiKey = tmdbApiKey;
}

// The pointers lead to members of this object, which keeps ownership. Any other provider gives
// null, which callers that start from a provider's text have to check.
CatalogueClient* Catalogues::client(Provider provider)
{
    switch (provider) {
    case Provider::TheTVDB:
        return &m_tvdb;
    case Provider::TheMovieDB:
        return &m_tmdb;
    case Provider::TVMaze:
        return &m_tvmaze;
    default:
        return nullptr;
    }
}

int Catalogues::searchAllProviders(const QString& text, int selection, const QString& language, bool cleanUp)
{
    const db::Database& db = m_context.db;
    // One catalogue's part of a search. A thread writes only to the entry it was given, so the
    // lists need no lock.
    struct Asked
    {
        Provider provider;
        int slot;
        QList<SearchResultRow> rows;
        QStringList notices;
    };
    QList<Asked> asked;
    const Provider order[] = {Provider::TheTVDB, Provider::TheMovieDB, Provider::TVMaze};
    // The slot is the place in the fixed order, not in asked. With the second catalogue switched
    // off, the third still uses slot 2 and so finds its own transport again.
    for (int slot = 0; slot < 3; ++slot)
        if (providerSearched(selection, order[slot]))
            asked.append({order[slot], slot, {}, {}});
    // Notices are collected in the entry instead of being shown at once, because this may run on a
    // worker thread. They are shown after the threads have ended.
    const auto ask = [&](Asked& one, HttpTransport& http) {
        const Channel channel{http, &one.notices};
        one.rows = client(one.provider)->findShows(text, language, channel);
    };
    // asked is complete before the first thread starts. The threads hold references to its
    // entries, so appending to it before they are joined could leave those references dangling.
    if (asked.size() > 1 && m_makeTransport) {
        // Each catalogue on a thread and a transport of its own: the search takes as long as
        // the slowest one, not as long as all of them together.
        std::vector<std::thread> threads;
        for (Asked& one : asked) {
            std::unique_ptr<HttpTransport>& http = m_searchTransports[one.slot];
            // Made at the first search that needs it and kept in the object for later ones.
            if (!http)
                http = m_makeTransport();
            threads.emplace_back(ask, std::ref(one), std::ref(*http));
        }
        // All threads must be joined before the entries are read below. Destroying a thread that
        // is still joinable would end the program.
        for (std::thread& thread : threads)
            thread.join();
    } else {
        for (Asked& one : asked)
            ask(one, m_context.http);
    }
    // A search the user stopped leaves the last one's hits as they were.
    if (m_context.feedback.cancelled()) {
        // The old table has not been touched yet, so its count still fits what the user sees.
        const db::Result<QVariant> kept = db.scalar(u"SELECT count(ID) FROM searchresults"_s);
        return kept.ok() ? kept->toInt() : 0;
    }
    // Written in the fixed order, as one after the other would have written them. Without a
    // fresh table the results of the last search would be shown as this one's.
    if (const db::Status s = db::recreateSearchResults(db); !s) {
        m_context.feedback.error(u"The search results could not be stored: "_s + s.message());
        return 0;
    }
    // Each catalogue's hits are a transaction of their own: if one cannot be stored, the error is
    // reported and the others are still written. Notices are shown even when a catalogue found
    // nothing.
    for (const Asked& one : std::as_const(asked)) {
        for (const QString& notice : one.notices)
            m_context.feedback.notify(u"Kelvo"_s, notice);
        if (!one.rows.isEmpty())
            if (const db::Status s = addSearchResults(db, one.rows); !s)
                m_context.feedback.error(u"The search results could not be stored: "_s + s.message());
    }
    // Runs before the count, so that the number returned is that of the hits left in the list.
    if (cleanUp)
        cleanUpSearchResults(text);
    const db::Result<QVariant> found = db.scalar(u"SELECT count(ID) AS Counted FROM searchresults;"_s);
    if (!found.ok()) {
        m_context.feedback.error(u"The search results could not be read: "_s + found.status().message());
        return 0;
    }
    return found->toInt();
}

bool Catalogues::getProviderData(qint64 providerId, const QString& provider, const QString& language,
                                 FetchPart part)
{
    CatalogueClient* catalogue = client(providerFromString(provider));
    if (!catalogue)
        return false;
    switch (part) {
    case FetchPart::Show:
        return catalogue->getShow(providerId, language);
    case FetchPart::Episodes:
        return catalogue->getEpisodes(providerId, language);
    default:
        return catalogue->getShowAndEpisodes(providerId, language);
    }
}

bool Catalogues::getProviderDataByLongId(LongShowId id, const QString& language, FetchPart part)
{
    // An id that cannot be split gives false without asking any catalogue.
    const auto split = splitLongShowId(id);
    return split && getProviderData(split->providerId, providerToString(split->provider), language, part);
}

bool Catalogues::getEpisodeOrders(qint64 providerId, const QString& provider, const QString& language)
{
    CatalogueClient* catalogue = client(providerFromString(provider));
    return catalogue && catalogue->getEpisodeOrders(providerId, language);
}

bool Catalogues::getEpisodeOrder(qint64 providerId, const QString& provider, const QString& catalogueId,
                                 const QString& language)
{
    CatalogueClient* catalogue = client(providerFromString(provider));
    return catalogue && catalogue->getEpisodeOrder(providerId, catalogueId, language);
}

void Catalogues::cleanUpSearchResults(const QString& searchText)
{
    const db::Database& db = m_context.db;
    // Every character of the search text, taken literally, may be followed by one other.
    QString pattern;
    // "MASH" becomes "M.?A.?S.?H.?", which also finds "M*A*S*H". Escaping keeps signs such as '?'
    // or '*' in the search text from acting as operators. An empty search text gives an empty
    // pattern, which matches every title.
    for (QChar c : app::asciiUpper(searchText))
        pattern += QRegularExpression::escape(QString(c)) + u".?"_s;
    const QRegularExpression expression = app::regex(pattern);
    // The ids are collected first and deleted afterwards, so the table does not change under the
    // running select.
    QList<qint64> dissimilar;
    db::Statement rows = db.prepare(u"SELECT ID, Title FROM searchresults ORDER BY ID;"_s);
    while (rows.next())
        if (!expression.match(app::asciiUpper(rows.text(1))).hasMatch())
            dissimilar << rows.int64(0);
    db::Transaction transaction(db);
    db::Statement remove = db.prepare(u"DELETE FROM searchresults WHERE ID = :id"_s);
    for (qint64 id : dissimilar) {
        remove.reset();
        // Returning here skips the commit, so the list is cleaned completely or not at all.
        if (!remove.bind(":id", id).run())
            return;
    }
    // Failing, the dissimilar results stay in the list: more to choose from, nothing lost.
    (void)transaction.commit();
}

QList<SearchResultEntry> Catalogues::searchResultEntries()
{
    const db::Database& db = m_context.db;
    // The year is changed in the table itself and stays until the results are written anew. A
    // first episode aired on 2014-10-07 gives "2014". The EXISTS condition limits this to shows
    // whose first episode is cached; without it the others would get NULL and lose their year.
    if (m_context.prefs.TVShowYearFirstSeasonFirstEpisode) {
        // Failing, the results show the catalogue's own year instead of the first episode's.
        (void)db.exec(
            u"UPDATE searchresults SET premiereyear = substr((SELECT e.firstaired FROM episodes e"
            u" WHERE e.provider = searchresults.provider AND e.providerid = searchresults.providerid"
            u" AND e.airseason = 1 AND e.airepisode = 1 LIMIT 1), 1, 4)"
            u" WHERE EXISTS (SELECT 1 FROM episodes e WHERE e.provider = searchresults.provider"
            u" AND e.providerid = searchresults.providerid AND e.airseason = 1 AND e.airepisode = 1)"_s);
    }
    // The provider is added only when several are enabled, as in "Flash (2014) [TVDB]"; with a
    // single one it would tell nothing new.
    const bool suffix = m_context.prefs.EnabledProviderCount >= 2;
    QList<SearchResultEntry> entries;
    db::Statement select = db.prepare(u"SELECT premiereyear, provider, providerid, title FROM searchresults"
                                      u" ORDER BY title, premiereyear, provider"_s);
    while (select.next()) {
        QString text = select.text(3);
        if (!select.text(0).isEmpty())
            text += u" ("_s + select.text(0) + u')';
        if (suffix)
            text += u" ["_s + select.text(1) + u']';
        // The text is for display. The bare title and year go along separately, so that nobody has
        // to take the text apart again.
        entries.append({text, makeLongShowId(select.int64(2), providerFromString(select.text(1))),
                        select.text(3), select.text(0)});
    }
    return entries;
}

void Catalogues::grabMissingArtworkFromTVDB(qint64 providerId, const QString& provider,
                                            const QString& language)
{
    const db::Database& db = m_context.db;
    // Reads the three addresses in the order backdrop, poster, banner and returns false when the
    // show is not cached in that language. NULL and blank values both arrive as empty text, so
    // isEmpty() is enough below.
    const auto read = [&](const QString& p, qint64 id, QStringList& urls, qint64* tvdbId) {
        db::Statement select =
            db.prepare(u"SELECT trim(ifnull(backdropurl, '')), trim(ifnull(posterurl, '')),"
                       u" trim(ifnull(bannerurl, '')), tvdbid FROM tvshows"
                       u" WHERE provider = :provider AND providerid = :id AND language = :language"_s);
        select.bind(":provider", p).bind(":id", id).bind(":language", language);
        if (!select.next())
            return false;
        urls = {select.text(0), select.text(1), select.text(2)};
        if (tvdbId)
            *tvdbId = select.int64(3);
        return true;
    };
    QStringList own;
    qint64 tvdbId = -1;
    // A show without a TVDB id carries -1, the default of ShowRow, and ends here like one that is
    // not cached.
    if (!read(provider, providerId, own, &tvdbId) || tvdbId <= 0)
        return;
    QStringList tvdb;
    // The cache is tried first. getShow only reports success, so the addresses are read from the
    // table a second time once it has run.
    if (!read(u"TVDB"_s, tvdbId, tvdb, nullptr)) {
        // A catalogue the user switched off is never asked; what it has cached still serves.
        if (!providerSearched(m_context.prefs.EnabledProviders, Provider::TheTVDB) ||
            !m_tvdb.getShow(tvdbId, language) || !read(u"TVDB"_s, tvdbId, tvdb, nullptr))
            return;
    }
    // Only empty places are filled: a show with a poster but no banner keeps its poster and takes
    // the banner from TVDB. The index means the same in both lists, and the update below relies on
    // that order.
    for (int i = 0; i < 3; ++i)
        if (own[i].isEmpty())
            own[i] = tvdb[i];
    db::Transaction transaction(db);
    if (db.exec(u"UPDATE tvshows SET backdropurl = :backdrop, posterurl = :poster, bannerurl = :banner"
                u" WHERE provider = :provider AND providerid = :id AND language = :language"_s,
                {{":backdrop", own[0]},
                 {":poster", own[1]},
                 {":banner", own[2]},
                 {":provider", provider},
                 {":id", providerId},
                 {":language", language}}))
        (void)transaction.commit(); // failing, the show keeps the artwork it had: none is lost
}

void Catalogues::downloadAllArtwork(qint64 providerId, const QString& provider)
{
    const LongShowId id = makeLongShowId(providerId, providerFromString(provider));
    // The kinds are handled one after the other, and nothing here looks at how one went before
    // going on to the next.
    for (ArtworkKind kind : {ArtworkKind::Fanart, ArtworkKind::Banner, ArtworkKind::Poster})
        m_artwork.get(id, kind, false);
}

} // namespace kelvo::providers

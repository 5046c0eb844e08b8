#pragma once

#include "CatalogueContext.h"
#include "CatalogueRows.h"

#include <QHash>
#include <QString>

namespace kelvo::providers {

class JsonDocument;

// The requests of one catalogue operation (a search, a show, an episode list). However a
// catalogue answers, an operation sends at most maxRequests requests and reads no answer
// longer than its limit; when it stops for either reason it says so once, and the caller
// keeps what it had read.
class CatalogueFetch
{
public:
    // Well above what any real operation needs: TMDB serves at most 500 search pages, and
    // TheTVDB's pages of 100 episodes make 60,000 episodes in 600 pages.
    static constexpr int maxRequests = 600;

    CatalogueFetch(CatalogueContext& context, QString catalogue, const Channel* channel = nullptr)
        : m_context(context), m_catalogue(std::move(catalogue)),
          m_channel(channel ? *channel : Channel{context.http, nullptr})
    {
    }

    // The answer text; empty when none came, when it was longer than `maxBytes`, when the
    // operation has used up its requests, or once the user stopped the work.
    QByteArray get(const QString& address, const QString& language, const QString& token = {},
                   qsizetype maxBytes = answerLimit);
    // A POST of a JSON body (a login).
    QByteArray post(const QString& address, const QByteArray& body);
    bool exhausted() const { return m_requests >= maxRequests; }
    // The user stopped the work: nothing of this operation may be written, so that the cache
    // keeps what it had, freshness dates included.
    bool cancelled() const { return m_cancelled; }
    // Tells the user, once per operation, why it stopped before the catalogue's end.
    void notice(const QString& message);

private:
    QByteArray answerOf(const QByteArray& answer, HttpAnswer::Outcome outcome, qsizetype maxBytes);
    bool mayAsk();

    CatalogueContext& m_context;
    QString m_catalogue;
    Channel m_channel;
    int m_requests = 0;
    bool m_noticeGiven = false;
    bool m_cancelled = false;
};

// However a catalogue lists a show's alternative episode orders, no more than this is read.
struct EpisodeOrderLimits
{
    static constexpr int orders = 50;               // orders of one show
    static constexpr int groups = 500;              // groups (seasons) of one order
    static constexpr int episodes = 20000;          // episodes of one order
    static constexpr int number = 99999;            // the highest season or episode number taken
    static constexpr qsizetype listBytes = 1 << 20; // the answer that lists a show's orders
    static constexpr int nameLength = 120;          // characters of a name shown to the user
};

// Tells the user `message` through the channel (kept for later) or the feedback.
void notifyThrough(CatalogueContext& context, const Channel* channel, const QString& message);
struct ShowRow;
struct SearchResultRow;

// The operations every catalogue client offers. The show id is the catalogue's own id.
class CatalogueClient
{
public:
    virtual ~CatalogueClient() = default;
    // The hits of a search, asked through `channel`; nothing is written. Safe to run beside
    // the other catalogues' searches, each on a thread and a transport of its own.
    virtual QList<SearchResultRow> findShows(const QString& text, const QString& language,
                                             const Channel& channel) = 0;
    // Adds the hits to `searchresults`; returns how many were added.
    int search(const QString& text, const QString& language);
    virtual bool getShow(qint64 showId, const QString& language) = 0;
    virtual bool getEpisodes(qint64 showId, const QString& language) = 0;
    // Episodes only when the show itself came.
    virtual bool getShowAndEpisodes(qint64 showId, const QString& language)
    {
        return getShow(showId, language) && getEpisodes(showId, language);
    }
    // The show's alternative episode orders, written with writeEpisodeOrderList: one request.
    // False when the catalogue gave no usable list; the cache then stays as it was. A
    // catalogue without such orders asks nothing.
    virtual bool getEpisodeOrders(qint64 /*showId*/, const QString& /*language*/) { return false; }
    // The numbers of one listed order (its catalogue id), written with
    // writeEpisodeOrderNumbers: one request.
    virtual bool getEpisodeOrder(qint64 /*showId*/, const QString& /*catalogueId*/,
                                 const QString& /*language*/)
    {
        return false;
    }

protected:
    virtual CatalogueContext& context() = 0;
    // Member names of one search hit.
    struct HitMembers
    {
        QStringView id, title, date, summary;
    };
    // One hit: the title without its year, the year, and the summary (without its HTML tags
    // when `stripSummary`); nullopt when the hit has no usable show id, since such a hit
    // could only be listed with another show's id.
    static std::optional<SearchResultRow> searchHit(const JsonDocument& document, int hit,
                                                    const HitMembers& members, const QString& provider,
                                                    bool stripSummary, const QString& summaryFallback = {});
    // Writes the show when it has a name, borrows missing artwork from TheTVDB when the
    // show is known there and the user wants that, then downloads the artwork.
    static bool storeShow(CatalogueContext& context, ShowFetchHooks& hooks, ShowRow& show,
                          const QString& title);
    // A whole number from 0 to `max` at `path` of `node`; nullopt for anything else (text,
    // a fraction, null, an object).
    static std::optional<int> smallNumber(const JsonDocument& document, int node, QStringView path, int max);
    // A text at `path` fit to show: one line, trimmed, at most EpisodeOrderLimits::nameLength
    // characters; empty for anything that is not a text.
    static QString shownName(const JsonDocument& document, int node, QStringView path);
    // An order's id as it goes into a request address: letters and digits only.
    static bool safeOrderId(const QString& id);
};

// TheTVDB (version 2): a login exchanges the API key for a token once per run.
class TheTVDB : public CatalogueClient
{
public:
    TheTVDB(CatalogueContext& context, ShowFetchHooks& hooks) : m_context(context), m_hooks(hooks) {}

    bool login(bool force, const Channel* channel = nullptr);
    // A new API key: the next request logs in again with it.
    void forgetLogin()
    {
        m_token.clear();
        m_keyNoticeGiven = false;
    }
    QList<SearchResultRow> findShows(const QString& text, const QString& language,
                                     const Channel& channel) override;
    bool getShow(qint64 showId, const QString& language) override;
    bool getEpisodes(qint64 showId, const QString& language) override;

private:
    CatalogueContext& context() override { return m_context; }

    CatalogueContext& m_context;
    ShowFetchHooks& m_hooks;
    QString m_token;
    bool m_keyNoticeGiven = false;
};

// TMDB (version 3): the API key travels in every query.
class TheMovieDB : public CatalogueClient
{
public:
    TheMovieDB(CatalogueContext& context, ShowFetchHooks& hooks) : m_context(context), m_hooks(hooks) {}

    QList<SearchResultRow> findShows(const QString& text, const QString& language,
                                     const Channel& channel) override;
    bool getShow(qint64 showId, const QString& language) override;
    bool getEpisodes(qint64 showId, const QString& language) override;
    // Episode groups.
    bool getEpisodeOrders(qint64 showId, const QString& language) override;
    bool getEpisodeOrder(qint64 showId, const QString& catalogueId, const QString& language) override;

private:
    CatalogueContext& context() override { return m_context; }
    bool hasKey(const Channel* channel = nullptr);
    QString address(QString path, const QString& language, qint64 showId = -1) const;

    CatalogueContext& m_context;
    ShowFetchHooks& m_hooks;
    bool m_keyNoticeGiven = false;
    // number_of_seasons of the shows fetched in this run, which bounds their season loop.
    QHash<qint64, int> m_seasonCounts;
};

// TVmaze: English only, no key.
class TVMaze : public CatalogueClient
{
public:
    TVMaze(CatalogueContext& context, ShowFetchHooks& hooks) : m_context(context), m_hooks(hooks) {}

    QList<SearchResultRow> findShows(const QString& text, const QString& language,
                                     const Channel& channel) override;
    bool getShow(qint64 showId, const QString& language) override;
    bool getEpisodes(qint64 showId, const QString& language) override;
    // Alternate lists, in every language alike: their numbers are the same in all.
    bool getEpisodeOrders(qint64 showId, const QString& language) override;
    bool getEpisodeOrder(qint64 showId, const QString& catalogueId, const QString& language) override;

private:
    CatalogueContext& context() override { return m_context; }

    CatalogueContext& m_context;
    ShowFetchHooks& m_hooks;
};

// A Unix time in seconds as its UTC date "YYYY-MM-DD"; nullopt when `text` is no integer.
std::optional<QString> utcDateOfUnixTime(const QString& text);

} // namespace kelvo::providers

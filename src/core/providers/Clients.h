#pragma once

#include "CatalogueContext.h"

#include <QString>

namespace kelvo::providers {

class JsonDocument;
struct ShowRow;
struct SearchResultRow;

// The operations every catalogue client offers. The show id is the catalogue's own id.
class CatalogueClient
{
public:
    virtual ~CatalogueClient() = default;
    // Adds the hits to `searchresults`; returns how many were added.
    virtual int search(const QString& text, const QString& language) = 0;
    virtual bool getShow(qint64 showId, const QString& language) = 0;
    virtual bool getEpisodes(qint64 showId, const QString& language) = 0;
    // Episodes only when the show itself came.
    virtual bool getShowAndEpisodes(qint64 showId, const QString& language)
    {
        return getShow(showId, language) && getEpisodes(showId, language);
    }

protected:
    // Member names of one search hit.
    struct HitMembers
    {
        QStringView id, title, date, summary;
    };
    // One hit: the title without its year, the year, and the summary (without its HTML tags
    // when `stripSummary`).
    static SearchResultRow searchHit(const JsonDocument& document, int hit, const HitMembers& members,
                                     const QString& provider, bool stripSummary,
                                     const QString& summaryFallback = {});
    // Writes the show when it has a name, borrows missing artwork from TheTVDB when the
    // show is known there and the user wants that, then downloads the artwork.
    static bool storeShow(CatalogueContext& context, ShowFetchHooks& hooks, ShowRow& show,
                          const QString& title);
};

// TheTVDB (version 2): a login exchanges the API key for a token once per run.
class TheTVDB : public CatalogueClient
{
public:
    TheTVDB(CatalogueContext& context, ShowFetchHooks& hooks) : m_context(context), m_hooks(hooks) {}

    bool login(bool force);
    int search(const QString& text, const QString& language) override;
    bool getShow(qint64 showId, const QString& language) override;
    bool getEpisodes(qint64 showId, const QString& language) override;

private:
    QByteArray request(const QString& path, const QString& language);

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

    int search(const QString& text, const QString& language) override;
    bool getShow(qint64 showId, const QString& language) override;
    bool getEpisodes(qint64 showId, const QString& language) override;

private:
    bool hasKey();
    QString address(QString path, const QString& language, qint64 showId = -1) const;

    CatalogueContext& m_context;
    ShowFetchHooks& m_hooks;
    bool m_keyNoticeGiven = false;
};

// TVmaze: English only, no key.
class TVMaze : public CatalogueClient
{
public:
    TVMaze(CatalogueContext& context, ShowFetchHooks& hooks) : m_context(context), m_hooks(hooks) {}

    int search(const QString& text, const QString& language) override;
    bool getShow(qint64 showId, const QString& language) override;
    bool getEpisodes(qint64 showId, const QString& language) override;

private:
    CatalogueContext& m_context;
    ShowFetchHooks& m_hooks;
};

// A Unix time in seconds as its UTC date "YYYY-MM-DD"; nullopt when `text` is no integer.
std::optional<QString> utcDateOfUnixTime(const QString& text);

} // namespace kelvo::providers

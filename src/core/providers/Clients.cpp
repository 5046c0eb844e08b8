#include "Clients.h"

#include "CatalogueRows.h"
#include "Http.h"
#include "Json.h"
#include "Provider.h"
#include "app/Feedback.h"
#include "db/Prefs.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace kelvo::providers {

QByteArray CatalogueFetch::get(const QString& address, const QString& language, const QString& token,
                               qsizetype maxBytes)
{
    if (exhausted()) {
        notice(m_catalogue + u": stopped after "_s + QString::number(maxRequests) +
               u" requests for one show or search; what was read is kept."_s);
        return {};
    }
    ++m_requests;
    HttpAnswer::Outcome outcome = HttpAnswer::Outcome::NoAnswer;
    QByteArray answer = httpText(m_context.http, address, {}, language, token, false, maxBytes, &outcome);
    if (outcome == HttpAnswer::Outcome::TooLarge)
        notice(m_catalogue + u": an answer larger than "_s + QString::number(maxBytes >> 20) +
               u" MB was not read."_s);
    return answer;
}

void CatalogueFetch::notice(const QString& message)
{
    if (m_noticeGiven)
        return;
    m_noticeGiven = true;
    m_context.feedback.notify(u"Kelvo"_s, message);
}

std::optional<SearchResultRow> CatalogueClient::searchHit(const JsonDocument& document, int hit,
                                                          const HitMembers& members, const QString& provider,
                                                          bool stripSummary, const QString& summaryFallback)
{
    const QString id = document.value(hit, members.id, u"0"_s, true);
    if (!validProviderId(id))
        return std::nullopt;
    const QString title = document.value(hit, members.title);
    const FoundYear year = findYear(title, document.value(hit, members.date));
    const QString summary = document.value(hit, members.summary, summaryFallback);
    return SearchResultRow{id, searchTitle(title, year.year), year.year,
                           stripSummary ? stripHtmlTags(summary) : summary, provider};
}

bool CatalogueClient::storeShow(CatalogueContext& context, ShowFetchHooks& hooks, ShowRow& show,
                                const QString& title)
{
    if (applyShowName(show, title)) {
        if (!writeShowRow(context.db, show))
            return false;
    }
    bool ok = false;
    const qint64 tvdb = show.tvdbId.toLongLong(&ok);
    // TheTVDB's own shows are the source of borrowed artwork, never a borrower.
    if (show.provider != u"TVDB"_s && context.prefs.GrabMissingFromTVDB && ok && tvdb > 0)
        hooks.grabMissingArtworkFromTVDB(show.providerId, show.provider, show.language);
    hooks.downloadAllArtwork(show.providerId, show.provider);
    return true;
}

std::optional<QString> utcDateOfUnixTime(const QString& text)
{
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).date().toString(u"yyyy-MM-dd"_s);
}

} // namespace kelvo::providers

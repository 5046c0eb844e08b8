/*
 * Limits, counts and reports the requests of one catalogue operation, and gives the catalogue
 * clients shared steps for turning JSON into rows. A get or post first passes mayAsk, which checks
 * for cancellation, the request budget and, for TVmaze, the shared rate limit; httpText then sends
 * it over the channel's transport, and answerOf turns the outcome into a notice or a cancelled
 * flag. Refusals and failures both come back as an empty byte array, so callers need cancelled()
 * and exhausted() to tell why an operation stopped.
 */
#include "Clients.h"

#include "CatalogueRows.h"
#include "Http.h"
#include "Json.h"
#include "Provider.h"
#include "app/Feedback.h"
#include "app/Text.h"
#include "db/Prefs.h"

#include <QDateTime>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace kelvo::providers {

// A sliding window: m_times holds the times of granted calls, oldest first, and a new call is
// granted once fewer than m_calls of them lie within the last m_windowMs. With 2 calls per 1000
// ms, grants at 0 and 400 make a call at 500 wait until the first one expires at 1000.
bool RateLimit::take(const std::function<bool()>& cancelled)
{
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            while (!m_times.isEmpty() && now - m_times.first() >= m_windowMs)
                m_times.removeFirst();
            if (m_times.size() < m_calls) {
                m_times.append(now);
                return true;
            }
        }
        // The lock is already released here, so waiting threads do not hold each other up while
        // sleeping. Cancellation is asked about only when no slot was free.
        if (cancelled && cancelled())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void notifyThrough(CatalogueContext& context, const Channel* channel, const QString& message)
{
    if (channel && channel->notices)
        channel->notices->append(message);
    else
        context.feedback.notify(u"Kelvo"_s, message);
}

bool CatalogueFetch::mayAsk()
{
    if (m_cancelled)
        return false;
    // Tested before counting, so request 600 is still sent and the 601st is refused.
    if (exhausted()) {
        notice(m_catalogue + u": stopped after "_s + QString::number(maxRequests) +
               u" requests for one show or search; what was read is kept."_s);
        return false;
    }
    ++m_requests;
    if (m_catalogue == u"TVmaze"_s &&
        !m_context.tvmazeRate->take([this] { return m_context.feedback.cancelled(); })) {
        // The flag is not reset within the operation: after a cancelled wait every later get or
        // post returns empty without sending.
        m_cancelled = true;
        return false;
    }
    return true;
}

QByteArray CatalogueFetch::answerOf(const QByteArray& answer, HttpAnswer::Outcome outcome, qsizetype maxBytes)
{
    switch (outcome) {
    case HttpAnswer::Outcome::TooLarge:
        // Shifting by 20 turns bytes into whole megabytes, so the default limit of 8 << 20 is told
        // as 8.
        notice(m_catalogue + u": an answer larger than "_s + QString::number(maxBytes >> 20) +
               u" MB was not read."_s);
        break;
    case HttpAnswer::Outcome::NoAnswer:
        notice(m_catalogue + u" did not answer."_s);
        break;
    case HttpAnswer::Outcome::Cancelled:
        m_cancelled = true;
        break;
    case HttpAnswer::Outcome::Received:
        break;
    }
    return answer;
}

QByteArray CatalogueFetch::get(const QString& address, const QString& language, const QString& token,
                               qsizetype maxBytes)
{
    if (!mayAsk())
        return {};
    HttpAnswer::Outcome outcome = HttpAnswer::Outcome::NoAnswer;
    const QByteArray answer =
        httpText(m_channel.http, address, {}, language, token, false, maxBytes, &outcome);
    return answerOf(answer, outcome, maxBytes);
}

QByteArray CatalogueFetch::post(const QString& address, const QByteArray& body)
{
    if (!mayAsk())
        return {};
    HttpAnswer::Outcome outcome = HttpAnswer::Outcome::NoAnswer;
    const QByteArray answer = httpText(m_channel.http, address, body, {}, {}, true, answerLimit, &outcome);
    return answerOf(answer, outcome, answerLimit);
}

void CatalogueFetch::notice(const QString& message)
{
    // The first message wins; a later one is dropped even when its reason differs.
    if (m_noticeGiven)
        return;
    m_noticeGiven = true;
    notifyThrough(m_context, m_channel.notices ? &m_channel : nullptr, message);
}

int CatalogueClient::search(const QString& text, const QString& language)
{
    // A channel of the context's own, whose notices are told once the search is over.
    CatalogueContext& context = this->context();
    QStringList notices;
    const Channel channel{context.http, &notices};
    const QList<SearchResultRow> rows = findShows(text, language, channel);
    // Passed on before the test for an empty result, so the user hears of a catalogue that did not
    // answer even when there are no hits.
    for (const QString& notice : std::as_const(notices))
        context.feedback.notify(u"Kelvo"_s, notice);
    if (rows.isEmpty() || !addSearchResults(context.db, rows))
        return 0;
    return int(rows.size());
}

std::optional<SearchResultRow> CatalogueClient::searchHit(const JsonDocument& document, int hit,
                                                          const HitMembers& members, const QString& provider,
                                                          bool stripSummary, const QString& summaryFallback)
{
    const QString id = document.value(hit, members.id, u"0"_s, true);
    if (!validProviderId(id))
        return std::nullopt;
    const QString title = document.value(hit, members.title);
    // The year comes first because searchTitle needs it to build the listed title.
    const FoundYear year = findYear(title, document.value(hit, members.date));
    const QString summary = document.value(hit, members.summary, summaryFallback);
    return SearchResultRow{id, searchTitle(title, year.year), year.year,
                           stripSummary ? stripHtmlTags(summary) : summary, provider};
}

bool CatalogueClient::storeShow(CatalogueContext& context, ShowFetchHooks& hooks, ShowRow& show,
                                const QString& title)
{
    // When applyShowName returns false nothing is written, yet the artwork steps still run; a
    // failed write ends here before any artwork is requested.
    if (applyShowName(show, title)) {
        if (!writeShowRow(context.db, show))
            return false;
    }
    bool ok = false;
    // An empty or non-numeric id leaves ok false, which rules out borrowing just as a zero or
    // negative id does.
    const qint64 tvdb = show.tvdbId.toLongLong(&ok);
    // TheTVDB's own shows are the source of borrowed artwork, never a borrower.
    if (show.provider != u"TVDB"_s && context.prefs.GrabMissingFromTVDB && ok && tvdb > 0)
        hooks.grabMissingArtworkFromTVDB(show.providerId, show.provider, show.language);
    hooks.downloadAllArtwork(show.providerId, show.provider);
    return true;
}

std::optional<int> CatalogueClient::smallNumber(const JsonDocument& document, int node, QStringView path,
                                                int max)
{
    const JsonDocument::Node member = document.find(node, path);
    if (member < 0 || document.type(member) != JsonDocument::Type::Number)
        return std::nullopt;
    bool ok = false;
    // Parsed as 64 bits and compared before narrowing, so a number too large for int is refused
    // rather than wrapped. With a max of 99999, 99999 passes and 100000 gives nullopt.
    const qint64 number = document.value(member, {}, {}, true).toLongLong(&ok);
    if (!ok || number < 0 || number > max)
        return std::nullopt;
    return int(number);
}

QString CatalogueClient::shownName(const JsonDocument& document, int node, QStringView path)
{
    const JsonDocument::Node member = document.find(node, path);
    if (member < 0 || document.type(member) != JsonDocument::Type::String)
        return {};
    QString name = document.value(member, {});
    // simplified() only collapses whitespace, so other control characters are turned into spaces
    // first; a bell and a line break between two words end up as one space.
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || c == u'\n' || c == u'\r')
            c = u' ';
    name = name.simplified();
    // One place is kept for the ellipsis: a name of 130 characters is cut to 119 and ends at 120
    // at most. Trimming removes a space left at the cut.
    if (name.size() > EpisodeOrderLimits::nameLength)
        name = name.left(EpisodeOrderLimits::nameLength - 1).trimmed() + QChar(0x2026);
    return name;
}

bool CatalogueClient::safeOrderId(const QString& id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    // A slash, question mark or percent sign would change the meaning of the address the id is put
    // into, so one such character rejects the whole id.
    for (QChar c : id)
        if (!app::isAsciiAlnum(c))
            return false;
    return true;
}

std::optional<QString> utcDateOfUnixTime(const QString& text)
{
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Taken in UTC so that the date does not depend on the machine's time zone: 86399 gives
    // 1970-01-01 and 86400 gives 1970-01-02.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).date().toString(u"yyyy-MM-dd"_s);
}

} // namespace kelvo::providers

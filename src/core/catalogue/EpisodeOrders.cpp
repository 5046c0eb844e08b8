/*
 * Keeps each show's alternative episode orders and the choice made for it in three database
 * tables: the list's fetch stamp, the orders with their own stamps, and the remembered choice.
 * orders() reads them together and may ask the catalogue for a new list first. resolve() and
 * find() pick one order from that result and pass an alternative through ensureNumbers(), which
 * fetches its numbers when the stamp is no longer fresh. After a fetch the tables are read again,
 * so what the database then holds decides the outcome.
 */
#include "EpisodeOrders.h"

#include "db/Database.h"
#include "db/Prefs.h"
#include "providers/Catalogues.h"

#include <QDateTime>

using namespace Qt::StringLiterals;
using kelvo::providers::LongShowId;
using kelvo::providers::Provider;

namespace kelvo::catalogue {

namespace {

struct Show
{
    QString provider;
    qint64 providerId = 0;
    bool hasOrders = false; // a catalogue that publishes alternative orders
};

// Splits the combined id into the provider text and number that key the tables. An id that cannot
// be split gives nullopt, and the callers then stop before any query or request.
std::optional<Show> showOf(LongShowId id)
{
    const auto split = providers::splitLongShowId(id);
    if (!split)
        return std::nullopt;
    return Show{providers::providerToString(split->provider), split->providerId,
                split->provider == Provider::TheMovieDB || split->provider == Provider::TVMaze};
}

} // namespace

bool EpisodeOrders::fresh(const QString& stamp) const
{
    // An empty stamp stands for numbers never fetched, so it is stale even when the preference
    // says nothing expires.
    if (stamp.isEmpty())
        return false;
    const int days = m_prefs.DateExpirationDays;
    if (days < 0)
        return true;
    // Stamps are SQLite's UTC datetime('now'); a day counts by its UTC date, as the show's does.
    const QDateTime when = QDateTime::fromString(stamp, u"yyyy-MM-dd HH:mm:ss"_s);
    // Once an expiry applies, text that is no date counts as old, such as the "0" written by
    // forgetDates().
    if (!when.isValid())
        return false;
    // Whole days are compared and the limit is included: with 7, a stamp from 7 days ago is still
    // fresh and one from 8 days ago is not; with 0 only today's is.
    return when.date() >= QDateTime::currentDateTimeUtc().date().addDays(-days);
}

ShowOrders EpisodeOrders::orders(LongShowId id, const QString& language, bool ask)
{
    ShowOrders result;
    result.show = id;
    const auto show = showOf(id);
    if (!show)
        return result;
    const db::Params key{{":provider", show->provider}, {":id", show->providerId}};
    // The show's value of a one-column statement; none when there is no row, the value is
    // NULL or the read failed.
    const auto valueOf = [&](const QString& sql) -> std::optional<QString> {
        db::Statement& select = m_statements(sql);
        select.bind(key);
        std::optional<QString> value;
        if (select.next() && !select.isNull(0))
            value = select.text(0);
        // The statement is kept for later calls, so it is reset here to end the read and be ready
        // for the next binding.
        select.reset();
        return value;
    };
    const auto listStamp = [&] {
        return valueOf(
            u"SELECT fetched FROM episode_order_lists WHERE provider = :provider AND providerid = :id"_s);
    };
    std::optional<QString> stamp = listStamp();
    // A missing stamp means the list was never recorded, so it is tested before the stamp is
    // dereferenced. The stamp is read again after the request, because only the table tells
    // whether the list arrived.
    if (show->hasOrders && ask && m_catalogues && (!stamp || !fresh(*stamp))) {
        m_catalogues->getEpisodeOrders(show->providerId, show->provider, language);
        stamp = listStamp();
    }
    result.listKnown = !show->hasOrders || stamp.has_value();
    // This runs whether or not a request was made, so an old list still serves when a refresh
    // brings nothing.
    if (show->hasOrders) {
        db::Statement& select = m_statements(uR"sql(
SELECT orderkey, catalogueid, provider, name, kind, episode_count, fetched IS NOT NULL
FROM episode_orders
WHERE provider = :provider AND providerid = :id
ORDER BY position, name
)sql"_s);
        select.bind(key);
        while (select.next())
            result.orders.append({select.text(0), select.text(1), select.text(2), select.text(3),
                                  select.text(4), select.integer(5), select.int64(6) != 0});
        select.reset();
    }
    // The choice is read for shows without alternative orders too, since aired or DVD can be
    // remembered for them as well.
    result.chosen =
        valueOf(u"SELECT choice FROM episode_order_choice WHERE provider = :provider AND providerid = :id"_s)
            .value_or(QString());
    return result;
}

db::Status EpisodeOrders::remember(LongShowId id, const naming::EpisodeOrder& order)
{
    const auto show = showOf(id);
    if (!show)
        return {};
    // An alternative order takes precedence over the DVD flag, so exactly one of the three kinds
    // of choice is stored.
    const QString choice = !order.alternative.isEmpty() ? order.alternative
                           : order.dvd                  ? QString::fromLatin1(dvd)
                                                        : QString::fromLatin1(aired);
    db::Transaction transaction(m_db);
    if (db::Status s =
            m_db.exec(u"INSERT OR REPLACE INTO episode_order_choice (provider, providerid, choice)"
                      u" VALUES (:provider, :id, :choice)"_s,
                      {{":provider", show->provider}, {":id", show->providerId}, {":choice", choice}});
        !s)
        return s;
    return transaction.commit();
}

// The key must belong to this very show: the key of another show's order finds no row and gives
// nullopt.
std::optional<AlternativeOrder> EpisodeOrders::cachedOrder(LongShowId id, const QString& key) const
{
    const auto show = showOf(id);
    if (!show || !show->hasOrders || key.isEmpty())
        return std::nullopt;
    db::Statement select = m_db.prepare(uR"sql(
SELECT orderkey, catalogueid, provider, name, kind, episode_count, fetched IS NOT NULL, ifnull(fetched, '')
FROM episode_orders
WHERE orderkey = :key AND provider = :provider AND providerid = :id
)sql"_s);
    select.bind(":key", key).bind(":provider", show->provider).bind(":id", show->providerId);
    if (!select.next())
        return std::nullopt;
    return AlternativeOrder{select.text(0), select.text(1),    select.text(2),      select.text(3),
                            select.text(4), select.integer(5), select.int64(6) != 0};
}

bool EpisodeOrders::ensureNumbers(LongShowId id, const QString& key, const QString& language)
{
    // This lookup also ties the key to the show, which is why the stamp below can be read by key
    // alone.
    const auto order = cachedOrder(id, key);
    if (!order)
        return false;
    const db::Result<QVariant> stamp = m_db.scalar(
        u"SELECT ifnull(fetched, '') FROM episode_orders WHERE orderkey = :key"_s, {{":key", key}});
    // Without catalogues, old numbers are accepted as they are, and the answer is only whether any
    // are cached.
    if ((stamp.ok() && fresh(stamp->toString())) || !m_catalogues)
        return order->numbersCached;
    // No check is needed before the dereference: cachedOrder() has already split the same id
    // successfully.
    const auto show = showOf(id);
    m_catalogues->getEpisodeOrder(show->providerId, show->provider, order->catalogueId, language);
    const auto after = cachedOrder(id, key);
    return after && after->numbersCached;
}

// Takes the remembered choice first, then the requested alternative if it is one of the show's,
// and otherwise leaves the requested aired or DVD order. For example, a remembered "dvd" with a
// requested alternative gives the DVD order and an empty alternative. The list is read from the
// cache only; a request can come only from ensureNumbers().
naming::EpisodeOrder EpisodeOrders::resolve(LongShowId id, naming::EpisodeOrder requested,
                                            const QString& language)
{
    naming::EpisodeOrder order = requested;
    const ShowOrders known = orders(id, language, false);
    const auto isOrderOfShow = [&](const QString& key) {
        return std::any_of(known.orders.cbegin(), known.orders.cend(),
                           [&](const AlternativeOrder& o) { return o.key == key; });
    };
    if (known.chosen == QLatin1StringView(aired) || known.chosen == QLatin1StringView(dvd)) {
        order.dvd = known.chosen == QLatin1StringView(dvd);
        order.alternative.clear();
    } else if (!known.chosen.isEmpty() && isOrderOfShow(known.chosen)) {
        // A remembered key that is no longer in the show's list fails this test, and the requested
        // order is then considered instead.
        order.alternative = known.chosen;
    } else if (!isOrderOfShow(order.alternative)) {
        order.alternative.clear();
    }
    if (!order.alternative.isEmpty()) {
        // Cleared before the numbers are tried, so that a failure below leaves the aired order and
        // not the DVD one.
        order.dvd = false;
        if (!ensureNumbers(id, order.alternative, language))
            order.alternative.clear();
    }
    return order;
}

std::optional<naming::EpisodeOrder> EpisodeOrders::find(LongShowId id, const QString& text,
                                                        naming::EpisodeOrder requested,
                                                        const QString& language)
{
    naming::EpisodeOrder order = requested;
    order.alternative.clear();
    // The built-in names are tested first and need no list, so they cause no request. A
    // catalogue's order that is itself called "DVD" can therefore be reached only by its key or
    // id.
    if (text.compare(QLatin1StringView(aired), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1StringView(dvd), Qt::CaseInsensitive) == 0) {
        order.dvd = text.compare(QLatin1StringView(dvd), Qt::CaseInsensitive) == 0;
        return order;
    }
    const ShowOrders known = orders(id, language, true);
    for (const AlternativeOrder& candidate : known.orders) {
        // Keys and ids must match exactly, names in any case. The first match in list order wins,
        // and if its numbers cannot be had the search ends there, without the fallback to aired
        // that resolve() has.
        if (candidate.key == text || candidate.catalogueId == text ||
            candidate.name.compare(text, Qt::CaseInsensitive) == 0) {
            if (!ensureNumbers(id, candidate.key, language))
                return std::nullopt;
            order.dvd = false;
            order.alternative = candidate.key;
            return order;
        }
    }
    return std::nullopt;
}

void EpisodeOrders::forgetDates(const db::Database& db, const QString& provider, qint64 providerId)
{
    db::Transaction transaction(db);
    // Orders never fetched must keep their NULL: a "0" there would make them count as having
    // cached numbers, which is tested by "fetched IS NOT NULL".
    const db::Params show{{":provider", provider}, {":id", providerId}};
    // An old stamp, not none: the cached numbers still serve until new ones came.
    if (db.exec(
            u"UPDATE episode_order_lists SET fetched = '0' WHERE provider = :provider AND providerid = :id"_s,
            show) &&
        db.exec(u"UPDATE episode_orders SET fetched = '0' WHERE provider = :provider AND providerid = :id"
                u" AND fetched IS NOT NULL"_s,
                show))
        (void)transaction.commit(); // failing, the orders are asked for again only when they expire
}

} // namespace kelvo::catalogue

#pragma once

#include "db/StatementCache.h"
#include "naming/NameBuilder.h"
#include "providers/Provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelvo::db {
class Database;
struct Prefs;
} // namespace kelvo::db
namespace kelvo::providers {
class Catalogues;
}

namespace kelvo::catalogue {

// One of a show's alternative episode orders (a TMDB episode group, a TVmaze alternate list).
struct AlternativeOrder
{
    QString key;         // what naming::EpisodeOrder::alternative holds: "TMDB:5b11…"
    QString catalogueId; // the catalogue's own id of the order
    QString provider;    // "TMDB", "TVMAZE"
    QString name;        // "DVD (TVmaze)", "Story arc: Pied Piper"
    QString kind;        // "DVD", "Story arc", …
    int episodeCount = -1;
    bool numbersCached = false;
    friend bool operator==(const AlternativeOrder&, const AlternativeOrder&) = default;
};

// A show's alternative orders, as far as they are known, and the order chosen for it.
struct ShowOrders
{
    providers::LongShowId show;
    // The catalogue was asked for the list (the cache may have kept an old answer), or the
    // catalogue has no such orders: nothing more can be learned by asking now.
    bool listKnown = false;
    QList<AlternativeOrder> orders;
    // The remembered choice: "aired", "dvd", an order's key, or empty when there is none.
    QString chosen;
    friend bool operator==(const ShowOrders&, const ShowOrders&) = default;
};

// The alternative episode orders of shows: fetched from the show's catalogue when asked for,
// cached, and chosen per show. A show's list costs one small request, made only when it is
// asked for and the cached one is missing or older than DateExpirationDays; an order's numbers
// cost one more, made when the order is used. TheTVDB's shows have no alternative orders
// (their DVD order is one of the built-in choices) and ask nothing.
class EpisodeOrders
{
public:
    static constexpr char aired[] = "aired";
    static constexpr char dvd[] = "dvd";

    // Without `catalogues` nothing is fetched: only what is cached serves.
    EpisodeOrders(const db::Database& db, const db::Prefs& prefs, providers::Catalogues* catalogues)
        : m_db(db), m_prefs(prefs), m_catalogues(catalogues), m_statements(db)
    {
    }

    // The show's orders; with `ask`, the list is fetched first when it is missing or old.
    ShowOrders orders(providers::LongShowId show, const QString& language, bool ask);
    // Remembers `order` as the show's choice: its alternative order, or aired or DVD.
    db::Status remember(providers::LongShowId show, const naming::EpisodeOrder& order);
    // The order the show is to be shown and named in: its remembered choice in place of the
    // order of `requested` (whose numbering stays); an alternative order that is not the show's
    // is dropped. A chosen alternative order has its numbers fetched when they are missing or
    // old; when none can be had, the aired order stands in for it (the choice stays).
    naming::EpisodeOrder resolve(providers::LongShowId show, naming::EpisodeOrder requested,
                                 const QString& language);
    // The order `text` names for the show: "aired", "dvd" (any case), an order's name, its
    // catalogue id or its key; the list is fetched when needed. Its numbers are fetched as in
    // resolve(). nullopt when the show has no such order, or when its numbers cannot be had.
    std::optional<naming::EpisodeOrder> find(providers::LongShowId show, const QString& text,
                                             naming::EpisodeOrder requested, const QString& language);
    // The numbers of one of the show's orders, fetched when missing or old; false when the
    // order has none cached afterwards.
    bool ensureNumbers(providers::LongShowId show, const QString& key, const QString& language);

    // Makes the cached lists and numbers of the show old, so that they are asked for again at
    // their next use; what is cached serves until then (Force Refresh).
    static void forgetDates(const db::Database& db, const QString& provider, qint64 providerId);

private:
    bool fresh(const QString& stamp) const;
    std::optional<AlternativeOrder> cachedOrder(providers::LongShowId show, const QString& key) const;

    const db::Database& m_db;
    const db::Prefs& m_prefs;
    providers::Catalogues* m_catalogues;
    // AutoDetect asks for the orders of a file's show once per file.
    db::StatementCache m_statements;
};

} // namespace kelvo::catalogue

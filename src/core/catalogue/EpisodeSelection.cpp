/*
 * Computes new selections for the found-episodes list as flags that run parallel to its entries.
 * The functions share no state: each takes the list, some also the present flags, and returns a
 * fresh result. Only selectSeason() may need the database, to learn which episodes share a season;
 * for an alternative order it reads the grouping off the list itself.
 */
#include "EpisodeSelection.h"

#include "db/Database.h"

using namespace Qt::StringLiterals;

namespace kelvo::catalogue {

namespace {

// Either sign is enough: the marker id, or "__" anywhere in the text.
bool isHeader(const EpisodeListEntry& entry)
{
    return entry.isHeader() || entry.text.contains(u"__"_s);
}

} // namespace

Selection selectAll(const QList<EpisodeListEntry>& entries)
{
    Selection selection;
    for (const EpisodeListEntry& entry : entries)
        selection << !isHeader(entry);
    return selection;
}

Selection selectAllNormal(const QList<EpisodeListEntry>& entries)
{
    Selection selection;
    bool inSeasons = false;
    for (const EpisodeListEntry& entry : entries) {
        // The flag is never cleared again, so later headers of any wording do not end the range.
        // "__Specials", a special, "__Season 01", an episode gives false, false, false, true.
        if (isHeader(entry) && entry.text.contains(u"Season"_s))
            inSeasons = true;
        selection << (inSeasons && !isHeader(entry));
    }
    return selection;
}

Selection selectInverse(const QList<EpisodeListEntry>& entries, const Selection& selection)
{
    Selection inverse;
    // value() yields false past the end, so entries that a shorter selection does not cover count
    // as unselected and become selected.
    for (qsizetype i = 0; i < entries.size(); ++i)
        inverse << (!isHeader(entries[i]) && !selection.value(i));
    return inverse;
}

Selection selectSeason(const db::Database& db, const QList<EpisodeListEntry>& entries,
                       const Selection& selection, qint64 episodeId, const naming::EpisodeOrder& order)
{
    Selection result = selection;
    // Gives every entry a flag, new ones false, so that the writes by index below stay in range.
    result.resize(entries.size());
    if (episodeId < 0)
        return result;
    if (!order.alternative.isEmpty()) {
        // The list's own grouping: the order's seasons are its groups, not the cache's columns.
        const auto at = std::find_if(entries.cbegin(), entries.cend(),
                                     [&](const EpisodeListEntry& e) { return e.episodeId == episodeId; });
        if (at == entries.cend() || isHeader(*at))
            return result;
        // Walks back to just after the nearest header, then forward to the next one. With headers
        // at 0 and 3 and the episode at 2, it starts at 1 and marks 1 and 2.
        qsizetype first = at - entries.cbegin();
        while (first > 0 && !isHeader(entries[first - 1]))
            --first;
        for (qsizetype i = first; i < entries.size() && !isHeader(entries[i]); ++i)
            result[i] = true;
        return result;
    }
    // Column names of the program's own; nothing from outside reaches this text.
    const bool dvd = order.dvd;
    // x is the given episode and e runs over the episodes of its show, language and season. The
    // sort must agree with the list's order for the walk below.
    db::Statement same = db.prepare(
        u"SELECT e.episodeid FROM episodes e JOIN episodes x ON x.episodeid = :id AND e.provider = x.provider"
        u" AND e.providerid = x.providerid AND e.language = x.language AND e.%1 = x.%1"
        u" ORDER BY e.%1, e.%2"_s.arg(dvd ? u"dvdseason"_s : u"airseason"_s,
                                      dvd ? u"dvdepisode_float"_s : u"airepisode_float"_s));
    same.bind(":id", episodeId);
    QList<qint64> ids;
    while (same.next())
        ids << same.int64(0);
    // One walk down the list against the ordered season.
    qsizetype next = 0;
    // An id is passed only once it is found, so one missing from the list would leave those after
    // it unmarked.
    for (qsizetype i = 0; i < entries.size() && next < ids.size(); ++i) {
        if (entries[i].episodeId == ids[next]) {
            result[i] = true;
            ++next;
        }
    }
    return result;
}

QList<qint64> selectedEpisodes(const QList<EpisodeListEntry>& entries, const Selection& selection)
{
    QList<qint64> ids;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (selection.value(i) && !isHeader(entries[i]))
            ids << entries[i].episodeId;
    return ids;
}

} // namespace kelvo::catalogue

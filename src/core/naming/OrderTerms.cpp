/*
 * Assembles, by joining strings, the SQL that picks an episode's numbers in the chosen order. Two
 * LEFT JOINs carry the decision: one finds the order, the next the episode's entry in it. The
 * other terms test which of them matched, so a query that uses one must include the joins too.
 */
#include "OrderTerms.h"

using namespace Qt::StringLiterals;

namespace kelvo::naming {

OrderTerms orderTerms(const QString& dvd, const QString& continuous, const QString& alternative,
                      const QString& episode, const QString& show, const QString& prefix)
{
    const QString o = prefix + u'o';
    const QString n = prefix + u'n';
    const QString e = episode;
    const QString t = show;
    // The order applies only once its numbers came: before that it leaves the aired ones.
    OrderTerms terms;
    // The second join takes its key from the first, so an order that is unfetched or belongs to
    // another show yields no entry either.
    terms.joins = u" LEFT JOIN episode_orders "_s + o + u" ON "_s + o + u".orderkey = "_s + alternative +
                  u" AND "_s + o + u".provider = "_s + e + u".provider AND "_s + o + u".providerid = "_s + e +
                  u".providerid AND "_s + o + u".fetched IS NOT NULL LEFT JOIN episode_order_numbers "_s + n +
                  u" ON "_s + n + u".orderkey = "_s + o + u".orderkey AND "_s + n +
                  u".providerepisodeid = "_s + e + u".providerepisodeid"_s;
    const QString listed = n + u".orderkey IS NOT NULL"_s;
    // An applied order rules out DVD numbers even for episodes it does not list, which fall
    // through to the aired ones.
    const QString byDvd = o + u".orderkey IS NULL AND ("_s + dvd + u')';
    const QString cont = u'(' + continuous + u')';
    terms.season = u"(CASE WHEN "_s + listed + u" THEN "_s + n + u".season WHEN "_s + byDvd + u" THEN "_s +
                   e + u".dvdseason ELSE "_s + e + u".airseason END)"_s;
    terms.episode = u"(CASE WHEN "_s + listed + u" THEN (CASE WHEN "_s + cont + u" THEN "_s + n +
                    u".episode_cont ELSE "_s + n + u".episode END) WHEN "_s + byDvd + u" THEN (CASE WHEN "_s +
                    cont + u" THEN "_s + e + u".dvdepisode_cont ELSE "_s + e +
                    u".dvdepisode END) ELSE (CASE WHEN "_s + cont + u" THEN "_s + e +
                    u".airepisode_cont ELSE "_s + e + u".airepisode END) END)"_s;
    // Tests the order rather than the entry: with a maxlen_season of 2, an unlisted episode gets
    // width 2 as well.
    terms.seasonWidth = u"(CASE WHEN "_s + o + u".orderkey IS NOT NULL THEN "_s + o +
                        u".maxlen_season WHEN "_s + byDvd + u" THEN "_s + t + u".maxlen_dvdseason ELSE "_s +
                        t + u".maxlen_airseason END)"_s;
    terms.episodeWidth = u"(CASE WHEN "_s + o + u".orderkey IS NOT NULL THEN (CASE WHEN "_s + cont +
                         u" THEN "_s + o + u".maxlen_episode_cont ELSE "_s + o +
                         u".maxlen_episode END) WHEN "_s + byDvd + u" THEN (CASE WHEN "_s + cont +
                         u" THEN "_s + t + u".maxlen_dvdepisode_cont ELSE "_s + t +
                         u".maxlen_dvdepisode END) ELSE (CASE WHEN "_s + cont + u" THEN "_s + t +
                         u".maxlen_airepisode_cont ELSE "_s + t + u".maxlen_airepisode END) END)"_s;
    terms.inOrder = u'(' + listed + u')';
    // The entry is also missing when no order applies, hence both tests.
    terms.absent = u'(' + o + u".orderkey IS NOT NULL AND "_s + n + u".orderkey IS NULL)"_s;
    terms.group = u"ifnull("_s + n + u".groupname, '')"_s;
    // Unlisted episodes have NULL for the entry's episode and position, so within a season the
    // float column sorts them; episodeid settles the remaining ties.
    terms.orderBy = u"CASE WHEN "_s + listed + u" THEN 0 ELSE 1 END, "_s + terms.season + u", "_s + n +
                    u".episode, "_s + n + u".position, CASE WHEN "_s + byDvd + u" THEN "_s + e +
                    u".dvdepisode_float ELSE "_s + e + u".airepisode_float END, "_s + e + u".episodeid"_s;
    return terms;
}

} // namespace kelvo::naming

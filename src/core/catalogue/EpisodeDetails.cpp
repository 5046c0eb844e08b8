/*
 * Reads one cached episode by id and turns its columns into display text. The episode's own
 * language then goes to a name builder, which works out the projected file name from the format in
 * the preferences.
 */
#include "EpisodeDetails.h"

#include "db/Database.h"
#include "db/Prefs.h"

using namespace Qt::StringLiterals;

namespace kelvo::catalogue {

namespace {

QString seasonText(qint64 season)
{
    return season == 0 ? u"Specials"_s : QString::number(season);
}

} // namespace

std::optional<EpisodeDetails> episodeDetails(const db::Database& db, const db::Prefs& prefs, qint64 episodeId,
                                             naming::EpisodeOrder order)
{
    if (episodeId < 0)
        return std::nullopt;
    db::Statement query = db.prepare(uR"sql(
SELECT title, firstaired, airseason, airepisode, dvdseason, dvdepisode, overview, language
FROM episodes
WHERE episodeid = :id
)sql"_s);
    query.bind(":id", episodeId);
    // No row means the id is not in the cache, which is a normal outcome for the caller to handle.
    if (!query.next())
        return std::nullopt;
    // The values follow the field order of the struct; the last one, the projected name, stays
    // empty until the builder fills it.
    EpisodeDetails details{query.text(0),
                           query.text(1),
                           seasonText(query.int64(2)),
                           QString::number(query.int64(3)),
                           seasonText(query.int64(4)),
                           QString::number(query.int64(5)),
                           query.text(6),
                           {}};
    const QString language = query.text(7);
    query.reset();
    naming::NameBuilder names(db, prefs, language);
    details.projectedFileName = names.sampleFileName(prefs.FileNameFormatString, episodeId, order);
    return details;
}

} // namespace kelvo::catalogue

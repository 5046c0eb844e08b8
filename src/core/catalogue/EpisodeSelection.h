#pragma once

#include "ShowCache.h"

#include <QList>

namespace kelvo::catalogue {

// The selection commands of the found-episodes list. Each takes the list and the present
// selection (one flag per entry) and returns the new selection; headers are never selected.
using Selection = QList<bool>;

Selection selectAll(const QList<EpisodeListEntry>& entries);
// Every episode from the first season header on: the specials before it stay unselected.
Selection selectAllNormal(const QList<EpisodeListEntry>& entries);
Selection selectInverse(const QList<EpisodeListEntry>& entries, const Selection& selection);
// Adds every episode of the season of `episodeId` (in the order and language of the list; in
// an alternative order, the episodes under the same header).
Selection selectSeason(const db::Database& db, const QList<EpisodeListEntry>& entries,
                       const Selection& selection, qint64 episodeId, const naming::EpisodeOrder& order);
// The episode ids of the selected entries, top to bottom.
QList<qint64> selectedEpisodes(const QList<EpisodeListEntry>& entries, const Selection& selection);

} // namespace kelvo::catalogue

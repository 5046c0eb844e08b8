#pragma once

#include "RenameList.h"

// The reads behind RenameList's lists of entries.
namespace kelvo::renamelist {

// The SELECT of every column of an entry from its table (a WHERE or ORDER BY may follow), and
// the entry made from a row of it.
extern const QString episodeColumns;
extern const QString fileColumns;
EpisodeEntry episodeEntry(const db::Statement& row);
FileEntry fileEntry(const db::Statement& row);

// Every entry in list order. A row whose texts are those of the same entry in `earlier` (the
// copy handed out before) shares them: the window keeps that copy while the next is read, and
// each command on a list of 50,000 files would otherwise hold every note and name twice.
QList<EpisodeEntry> readEpisodes(const db::Database& db, const QList<EpisodeEntry>& earlier);
QList<FileEntry> readFiles(const db::Database& db, const QList<FileEntry>& earlier);

} // namespace kelvo::renamelist

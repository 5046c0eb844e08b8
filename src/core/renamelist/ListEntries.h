#pragma once

#include "RenameList.h"

// The reads behind RenameList::episodes() and files().
namespace kelvo::renamelist {

// Every entry in list order. A row whose texts are those of the same entry in `earlier` (the
// copy handed out before) shares them: the window keeps that copy while the next is read, and
// each command on a list of 50,000 files would otherwise hold every note and name twice.
QList<EpisodeEntry> readEpisodes(const db::Database& db, const QList<EpisodeEntry>& earlier);
QList<FileEntry> readFiles(const db::Database& db, const QList<FileEntry>& earlier);

} // namespace kelvo::renamelist

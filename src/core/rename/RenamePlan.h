#pragma once

// The plan of a rename run as the run's two halves share it: what the database and the disk
// say of each file before anything moves.
#include "RenameRun.h"

namespace kelvo::rename {

inline QPair<qint64, qint64> keyOf(const FileIdentity& identity)
{
    return {identity.device, identity.inode};
}

struct RenameRun::Row
{
    qint64 episodeId = 0;
    qint64 fileId = 0;
    QString cleanFileName;
    QString gridText;
    bool titleManual = false;
    QString provider;
    qint64 providerId = 0;
    QString fullFileName;
    QString firstAired;
    qint64 tvdbId = -1;
    int season = 0;
    int episode = 0;
    QString showTitle;
    QString overview;
    QString network;
    int airSeason = 0;
    int dvdSeason = 0;
};

// One file of the plan: where it is, where it goes, and who it is now.
struct RenameRun::PlannedFile
{
    RenamedFile result;
    FileIdentity source;
    int seq = -1; // its journal row in the run; -1 when the run leaves it alone
    qint64 expectedModified = -1;
};

// The video of one list entry and the side files that share its base name, as the disk
// holds them before the run.
struct RenameRun::Found
{
    std::optional<FileIdentity> video; // empty: missing, or a link that reaches no file
    bool notRegular = false;           // there, but a pipe, socket or device
    QList<PlannedFile> sideFiles;      // their old names and identities
    qsizetype longestSuffix = 0;       // in bytes, counting the video's own extension
};

struct RenameRun::PlannedRow
{
    const Row* row = nullptr;
    QString destination; // the folder, with "/"; empty when the video is missing
    qint64 device = -1;  // the file system of the destination, once it is made
    QString newBase;
    qint64 moment = 0;
    PlannedFile video;
    QList<PlannedFile> sideFiles;
    int journalEnd = 0; // the journal rows up to this row's last file
};

} // namespace kelvo::rename

#pragma once

#include "FileOperations.h"
#include "db/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kelvo::rename {

// The journal tables; created when missing, so older databases stay as they are, and given
// the columns later versions added.
db::Status ensureJournal(const db::Database& db);

// What the journal knows of one file of a run.
enum class JournalState
{
    Planned = 0,  // about to be moved: the disk tells whether it was
    Done = 1,     // at its new path, as recorded
    NotDone = 2,  // left where it was
    Restored = 3, // back at its old path: an undo brought it back
};

// One file of a run as the journal holds it.
struct UndoEntry
{
    int seq = -1;
    QString oldPath, newPath;
    QString keptPath;               // empty: a move; otherwise where the original stayed (a copy)
    qint64 size = -1, mtime = -1;   // what the new file looked like when the run left it
    qint64 oldMtime = -1;           // the original's time, in milliseconds
    qint64 oldMtimeNs = -1;         // the same to the nanosecond; -1 from earlier versions
    qint64 device = -1, inode = -1; // who the original was
    qint64 changedNs = -1;          // the copy's change time once the run was done with it
    JournalState state = JournalState::Planned;
};

// The newest run that still has files to take back.
struct UndoRun
{
    qint64 run = 0;    // 0: there is none
    QDateTime started; // local time
    Action action = Action::Move;
    bool finished = false;    // the run ended (or stopped between two rows)
    bool undoStarted = false; // an undo of it began before and may have stopped half way
    int restoredBefore = 0;   // files an earlier undo of it brought back
    QList<UndoEntry> entries; // the files still to take back, the last moved first
};

// Reads the last run that is not undone; a failure to read the journal is an error, never
// "nothing to undo".
db::Status readLastRun(const db::Database& db, UndoRun& run);

} // namespace kelvo::rename

#pragma once

#include "Journal.h"
#include "app/Feedback.h"

#include <optional>

namespace kelvo::rename {

// One file an undo handled.
struct UndoneFile
{
    QString path; // where the file was
    QString restoredTo;
    QString problem; // empty when it went back
};

// What an undo did with the last run.
struct UndoReport
{
    db::Status status; // failed: the journal could not be read or written; nothing more was tried
    qint64 run = 0;    // 0: there was nothing to undo
    QDateTime started; // when that run began, local time
    int total = 0;     // files of the run to take back, with those an earlier undo brought back
    int restoredBefore = 0;
    QList<UndoneFile> files; // what this undo did, file by file
    // Every file is back (or the caller gave up on the rest): the run counts as undone and
    // the next undo takes the run before it. Otherwise the next undo goes on with this one.
    bool complete = false;
    bool stopped = false; // the user stopped it between two files
    int problems() const;
};

// What the disk shows of one file of the run.
struct UndoLook
{
    std::optional<FileIdentity> atNew, atOld, atKept;
    QString keptPath; // where the original stayed; found in the Trash when the run could not say
    // Whether the copy holds what the original holds; asked only of a copy the run was still
    // making when it stopped, which has no recorded change time.
    std::optional<bool> copyMatchesOriginal;
};

enum class UndoStep
{
    Skip,                   // never moved: nothing to do, nothing to say
    AlreadyBack,            // at its old path as the journal knows it (an undo stopped half way)
    MoveBack,               // the file goes back to its old path
    RemoveCopy,             // the original is in place: the copy goes
    BringBackAndRemoveCopy, // the original comes back (from the Trash, say), then the copy goes
    Refuse,                 // left as it is; `problem` says why
};

struct UndoDecision
{
    UndoStep step = UndoStep::Refuse;
    QString problem;
    friend bool operator==(const UndoDecision&, const UndoDecision&) = default;
};

// The judgement on one file, from the journal and the disk alone. A file goes back only when
// it is unchanged since the run and its old name is free; a copy goes only when it is
// unchanged and its original is back in place.
UndoDecision judgeUndo(const UndoEntry& entry, const UndoLook& look);
// Looks at the disk for one file; `trashed`: the run put its originals in the Trash.
UndoLook lookAt(const UndoEntry& entry, bool trashed);

// Moves the files of the last run that is not undone back where they were, the last moved
// first. Files already back count as back; a run is undone only once all of its files are,
// or when `giveUp` says to leave the rest where they are. Stops between two files when the
// user asks.
UndoReport undoLastRun(const db::Database& db, app::Feedback& feedback, bool dryRun, bool giveUp = false);

} // namespace kelvo::rename

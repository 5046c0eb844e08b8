#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace kelvo::rename {

// File-system work of a rename run. Each returns an empty text on success, otherwise the
// reason, which the run keeps per file and writes to its log.

// Who a directory entry is: the entry itself, not what a symbolic link points to.
struct FileIdentity
{
    qint64 device = -1;
    qint64 inode = -1;
    qint64 size = -1;
    qint64 modified = -1; // milliseconds since the epoch
    bool link = false;
    bool regular = false;   // a plain file: not a link, pipe, socket or device
    qint64 modifiedNs = -1; // the modification time in nanoseconds since the epoch
    // The status change time, in nanoseconds: unlike the modification time, nobody can set
    // it back, so it tells a file that was written to and re-dated from one left alone.
    qint64 changedNs = -1;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// Nothing when the path names nothing or a folder.
std::optional<FileIdentity> fileIdentity(const QString& path);
// Whether `now` is the very file `before` was, untouched since: the same entry, size,
// modification and change time.
bool unchangedSince(const FileIdentity& before, const FileIdentity& now);
// Whether the path names a regular file, or a symbolic link that reaches one. Pipes, sockets
// and devices are not files a rename may open: reading a pipe waits for a writer for ever.
bool isRegularFile(const QString& path);

// Whether two paths reach one file: the same entry (a hard link, a path through a linked
// folder) or a symbolic link and what it points to.
bool sameFile(const QString& a, const QString& b);

// The answer of a move or copy whose destination already is its source.
const QString& sameFileMessage();

// Asked before an existing destination is replaced (with `overwrite`) or when it blocked the
// move: empty lets the move go on, a text refuses it and becomes the result.
using ReplaceCheck = std::function<QString(const QString& destination, const FileIdentity& existing)>;

// Moves (or copies) `source` to `destination`. An existing destination is kept unless
// `overwrite`; then it is replaced in one step, so no failure leaves neither file. A move
// across file systems copies, then removes the original. A symbolic link is moved as a link
// that still points at the same file. Temporary files get names nobody else can hold, and
// only those are removed on failure.
QString moveOrCopyFile(const QString& source, const QString& destination, bool copyOnly, bool overwrite,
                       const ReplaceCheck& mayReplace = {});

// What becomes of the old file; the values are those of the preference AfterFileMove.
enum class Action
{
    Move = 0,
    Copy = 1,
    CopyAndRenameOriginal = 2, // the original becomes "Already moved - …"
    CopyAndMoveOriginal = 3,   // the original goes into the subfolder "KLVO/"
    CopyAndTrashOriginal = 4,
    HardLink = 5, // a second name for the file; the original stays; only within one file system
    Clone = 6,    // copy-on-write where the file system offers it, a plain copy elsewhere
};
// The action a preference value names; nothing for a value out of range.
std::optional<Action> actionFromPreference(int value);

struct FileAction
{
    Action action = Action::Move;
    bool overwrite = false;
    ReplaceCheck mayReplace;
    // A file that takes the place of the copy: the new file is made from it (moved, within
    // the destination's file system) instead of from the old file, which is treated by the
    // action as usual. An embedded copy arrives this way.
    QString content;
    // Who the old file is, when the caller has just looked: spares looking again. With
    // `content`, the old file is removed or put aside only while it is still this file.
    std::optional<FileIdentity> source;
};
// `keptAt` learns where the action left the original (empty for a move). When a later step
// fails (the original cannot be put aside), the new file made by the first step is removed
// again: a failed file leaves nothing behind.
QString executeFileAction(const QString& oldPath, const QString& newPath, const FileAction& action,
                          QString* keptAt = nullptr);
QString executeFileAction(const QString& oldPath, const QString& newPath, Action action, bool overwrite);

// Where an action leaves the original, as far as a plan can tell: empty for a move, the old
// path for a copy, a link, a clone and for the Trash (which picks its own name when it takes the file).
QString keptOriginalPath(const QString& oldPath, Action action);

// Access and modification time of an existing file or folder; nothing happens otherwise.
void setFileDateTime(const QString& path, const QDateTime& moment);
// The same with the moment in milliseconds since the epoch.
void setFileDateTime(const QString& path, qint64 milliseconds);
// The modification time of the entry itself (a link, not its target); false on failure.
bool setEntryModified(const QString& path, qint64 milliseconds);
bool setEntryModifiedNs(const QString& path, qint64 nanoseconds);

// Whether two regular files hold the same bytes.
bool sameContent(const QString& a, const QString& b);

// Size and modification time of a regular file (links followed), read with one call and no
// time-zone work; nothing when there is no such file.
struct FileStamp
{
    qint64 size = -1;
    qint64 modified = -1; // milliseconds since the epoch
};
std::optional<FileStamp> fileStamp(const QString& path);

// Renames `from` to `to` within one file system in one step, never replacing an existing `to`;
// false with errno set.
bool renameWithoutReplacing(const QString& from, const QString& to);

// A new, empty file in `folder` whose name nobody else holds: ".kelvo-XXXXXXXX.part" plus
// `suffix`. Short, so that it fits wherever the final name fits. Empty on failure (errno).
QString createTemporary(const QString& folder, const QString& suffix = {});
// Whether a file name is one createTemporary() makes.
bool isTemporaryName(const QString& fileName);

// Removes `path` when it still is the file `made` (what the caller created a moment ago);
// anything else at that name is somebody else's and stays.
void removeIfStill(const QString& path, const FileIdentity& made);

// Tests only: called in a move across file systems after the copy is complete and before the
// original is removed, with the original's path, so that a test can change it just then.
void setAfterCopyHook(std::function<void(const QString& source)> hook);

// A name for the log and the terminal: control characters (a line feed, a tab, an escape)
// are written as \n, \t, \x1b, so that a name never splits a line.
QString printableName(const QString& name);

} // namespace kelvo::rename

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
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// Nothing when the path names nothing or a folder.
std::optional<FileIdentity> fileIdentity(const QString& path);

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

// What becomes of the old file (the preference AfterFileMove): 0 move, 1 copy, 2 copy and
// rename the original "Already moved - …", 3 copy and move the original into "KLVO/",
// 4 copy and move the original to the Trash, 5 a hard link at the new place (the original
// stays; only within one file system), 6 a clone (copy-on-write where the file system
// offers it, a plain copy elsewhere; the original stays).
struct FileAction
{
    int action = 0;
    bool overwrite = false;
    ReplaceCheck mayReplace;
    // A file that takes the place of the copy: the new file is made from it (moved, within
    // the destination's file system) instead of from the old file, which is treated by the
    // action as usual. An embedded copy arrives this way.
    QString content;
    // Who the old file is, when the caller has just looked: spares looking again.
    std::optional<FileIdentity> source;
};
// `keptAt` learns where the action left the original (empty for a move).
QString executeFileAction(const QString& oldPath, const QString& newPath, const FileAction& action,
                          QString* keptAt = nullptr);
QString executeFileAction(const QString& oldPath, const QString& newPath, int action, bool overwrite);

// Where an action leaves the original, as far as a plan can tell: empty for a move, the old
// path for a copy, a link, a clone and for the Trash (which picks its own name when it takes the file).
QString keptOriginalPath(const QString& oldPath, int action);

// Access and modification time of an existing file or folder; nothing happens otherwise.
void setFileDateTime(const QString& path, const QDateTime& moment);
// The same with the moment in milliseconds since the epoch.
void setFileDateTime(const QString& path, qint64 milliseconds);
// The modification time of the entry itself (a link, not its target); false on failure.
bool setEntryModified(const QString& path, qint64 milliseconds);

// Size and modification time of a regular file (links followed), read with one call and no
// time-zone work; nothing when there is no such file.
struct FileStamp
{
    qint64 size = -1;
    qint64 modified = -1; // milliseconds since the epoch
};
std::optional<FileStamp> fileStamp(const QString& path);

// A new, empty file in `folder` whose name nobody else holds: ".kelvo-XXXXXXXX.part" plus
// `suffix`. Short, so that it fits wherever the final name fits. Empty on failure (errno).
QString createTemporary(const QString& folder, const QString& suffix = {});

// Moves a file to the desktop's Trash (the freedesktop.org layout: the home Trash, or the
// Trash of the file's own file system). Empty on success with *trashedAt set; otherwise why.
QString trashFile(const QString& path, QString* trashedAt = nullptr);
bool moveFileToTrash(const QString& path);
// Where trashFile() put the file that was at `path` and has this device and inode; empty
// when no Trash holds it.
QString findInTrash(const QString& path, qint64 device, qint64 inode);
// Takes a file that trashFile() put at `trashedPath` back to `path`; empty on success.
QString restoreFromTrash(const QString& trashedPath, const QString& path);

// A name for the log and the terminal: control characters (a line feed, a tab, an escape)
// are written as \n, \t, \x1b, so that a name never splits a line.
QString printableName(const QString& name);

} // namespace kelvo::rename

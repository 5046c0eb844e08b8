#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvo::rename {

// File-system work of a rename run. Each returns an empty text on success, otherwise the
// reason, which the run keeps per file and writes to its log.

// Moves (or copies) `source` to `destination`. An existing destination is kept unless
// `overwrite`; then it is replaced in one step, so no failure leaves neither file. A move
// across file systems copies, then removes the original.
QString moveOrCopyFile(const QString& source, const QString& destination, bool copyOnly, bool overwrite);

// What becomes of the old file (the preference AfterFileMove): 0 move, 1 copy, 2 copy and
// rename the original "Already moved - …", 3 copy and move the original into "KLVO/",
// 4 copy and move the original to the Trash.
QString executeFileAction(const QString& oldPath, const QString& newPath, int action, bool overwrite);

// Access and modification time of an existing file or folder; nothing happens otherwise.
void setFileDateTime(const QString& path, const QDateTime& moment);
// The same with the moment in milliseconds since the epoch.
void setFileDateTime(const QString& path, qint64 milliseconds);

// Size and modification time of a regular file (links followed), read with one call and no
// time-zone work; nothing when there is no such file.
struct FileStamp
{
    qint64 size = -1;
    qint64 modified = -1; // milliseconds since the epoch
};
std::optional<FileStamp> fileStamp(const QString& path);

// Moves a file to the desktop's Trash; false when that was not possible.
bool moveFileToTrash(const QString& path);

} // namespace kelvo::rename

#pragma once

#include <QString>

namespace kelvo::rename {

// The desktop's Trash in the freedesktop.org layout: the home Trash for files on its own file
// system, the Trash at the top of a file's own file system otherwise. A file is never copied
// into a Trash on another file system.

// Makes the Trash that would take the file at `path` when it is missing; empty when there is
// one, otherwise why there cannot be.
QString prepareTrashFor(const QString& path);
// Moves a file to the Trash. Empty on success with *trashedAt set; otherwise why.
QString trashFile(const QString& path, QString* trashedAt = nullptr);
bool moveFileToTrash(const QString& path);
// Where trashFile() put the file that was at `path` and has this device and inode; empty
// when no Trash holds it.
QString findInTrash(const QString& path, qint64 device, qint64 inode);
// Takes a file that trashFile() put at `trashedPath` back to `path`; empty on success.
QString restoreFromTrash(const QString& trashedPath, const QString& path);

} // namespace kelvo::rename

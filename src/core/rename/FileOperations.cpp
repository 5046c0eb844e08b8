#include "FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

namespace {

bool isFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// Puts `from` at `to` in one step. Without `replace` an existing `to` is never replaced: a
// hard link refuses it atomically; file systems without hard links fall back to a checked
// rename. Within one file system only; errno tells why it failed.
bool place(const QByteArray& from, const QByteArray& to, bool replace)
{
    if (replace)
        return ::rename(from.constData(), to.constData()) == 0;
    // One atomic call where the file system offers it.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) == 0)
        return ::unlink(from.constData()) == 0;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
        return false;
    struct stat existing;
    if (::lstat(to.constData(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// Copies into a temporary name beside the destination and renames it into place, keeping
// the source's modification time; errno tells why it failed.
bool copyInPlace(const QString& source, const QString& destination, bool replace)
{
    const QString temporary = destination + u".kelvo-part"_s;
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        if (errno == 0)
            errno = EIO;
        return false;
    }
    QFile copy(temporary);
    if (copy.open(QIODevice::ReadWrite)) {
        copy.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
        copy.close();
    }
    if (!place(QFile::encodeName(temporary), QFile::encodeName(destination), replace)) {
        const int error = errno;
        QFile::remove(temporary);
        errno = error;
        return false;
    }
    return true;
}

QString osError(const QString& what)
{
    return what + QString::number(errno);
}

} // namespace

QString moveOrCopyFile(const QString& source, const QString& destination, bool copyOnly, bool overwrite)
{
    // Nothing below removes or replaces the destination unless the source is there: a rename
    // or copy of a missing source fails before it touches anything. The source is looked at
    // only to word a failure.
    const auto missingSource = [&] { return !isFile(source); };
    errno = 0;
    if (copyOnly) {
        if (missingSource())
            return u"Error: Source File does not exist"_s;
        if (isFile(destination) && !overwrite)
            return u"Error: Destination File already exists"_s;
        if (!copyInPlace(source, destination, overwrite))
            return osError(u"Error: Could not copy file, OS Error - "_s);
        return {};
    }
    // A rename that does not replace refuses an existing destination by itself.
    const QByteArray from = QFile::encodeName(source);
    if (!place(from, QFile::encodeName(destination), overwrite)) {
        const int error = errno;
        if (missingSource())
            return u"Error: Source File does not exist"_s;
        if (error == EEXIST || (error != EXDEV && isFile(destination) && !overwrite))
            return u"Error: Destination File already exists"_s;
        errno = error;
        if (error != EXDEV)
            return osError(u"Error: Could not copy file, OS Error - "_s);
        if (!copyInPlace(source, destination, overwrite))
            return osError(u"Error: Could not copy file, OS Error - "_s);
        if (::unlink(from.constData()) != 0 || isFile(source))
            return osError(u"Error: Removing Original Failed, OS Error - "_s);
        if (!isFile(destination))
            return u"Move Failed: Something else went wrong"_s;
    }
    return {};
}

QString executeFileAction(const QString& oldPath, const QString& newPath, int action, bool overwrite)
{
    if (action < 0 || action > 4)
        return u"File move action invalid or undefined"_s;
    if (action == 0)
        return moveOrCopyFile(oldPath, newPath, false, overwrite);
    if (QString copied = moveOrCopyFile(oldPath, newPath, true, overwrite); !copied.isEmpty())
        return copied;
    const QFileInfo old(oldPath);
    switch (action) {
    case 2:
        return moveOrCopyFile(oldPath, old.absolutePath() + u"/Already moved - "_s + old.fileName(), false,
                              overwrite);
    case 3:
        QDir().mkpath(old.absolutePath() + u"/KLVO"_s);
        return moveOrCopyFile(oldPath, old.absolutePath() + u"/KLVO/"_s + old.fileName(), false, overwrite);
    case 4:
        return moveFileToTrash(oldPath) ? QString() : u"Failed to move to TrashCan"_s;
    default:
        return {};
    }
}

void setFileDateTime(const QString& path, const QDateTime& moment)
{
    // One call for files and folders alike; a path that is not there is left alone.
    setFileDateTime(path, (moment.isValid() ? moment : QDateTime::currentDateTime()).toMSecsSinceEpoch());
}

void setFileDateTime(const QString& path, qint64 milliseconds)
{
    const struct timespec time = {milliseconds / 1000, (milliseconds % 1000) * 1000000};
    const struct timespec times[2] = {time, time};
    (void)::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

std::optional<FileStamp> fileStamp(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileStamp{qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1000 + qint64(info.st_mtim.tv_nsec) / 1000000};
}

bool moveFileToTrash(const QString& path)
{
    return QFile::moveToTrash(path);
}

} // namespace kelvo::rename

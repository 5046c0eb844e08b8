#include "FileOperations.h"

#include "Trash.h"
#include "app/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

qint64 milliseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000 + qint64(time.tv_nsec) / 1000000;
}

qint64 nanoseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec);
}

FileIdentity identityFrom(const struct stat& info)
{
    return {qint64(info.st_dev),        qint64(info.st_ino),      qint64(info.st_size),
            milliseconds(info.st_mtim), S_ISLNK(info.st_mode),    S_ISREG(info.st_mode),
            nanoseconds(info.st_mtim),  nanoseconds(info.st_ctim)};
}

std::function<void(const QString&)>& afterCopyHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

const QString& notRegularMessage()
{
    static const QString message =
        u"Error: not a regular file (a pipe, socket or device); it was left alone"_s;
    return message;
}

bool isFile(const QString& path)
{
    return fileIdentity(path).has_value();
}

// Makes sure what a directory entry now says reaches the disk before the caller goes on to
// remove the only other copy.
void syncFolder(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd); // a folder that cannot be synced is still written by the kernel
        ::close(fd);
    }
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

// Writes everything of `in` to `out`; false with errno set on failure.
bool copyContent(int in, int out)
{
    for (;;) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (copied == 0)
            return true;
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
            return false;
        break; // the kernel cannot copy between these two: read and write below
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(out, buffer.constData() + done, size_t(got - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += written;
        }
    }
}

// Copies into a temporary beside the destination and renames it into place, keeping the
// source's permissions and times; errno tells why it failed. A symbolic link arrives as a link
// to the same file when `keepLink`, otherwise as a copy of what it points to.
// `clone` shares the source's blocks where the file system can (copy-on-write) and copies
// them otherwise.
// `copied` learns who the source was while it was read; with `held`, the source stays open
// there (-1 for a link made anew), so that the caller can tell it from any later file.
bool copyInPlace(const QString& source, const QString& destination, bool replace, bool keepLink,
                 bool clone = false, FileIdentity* copied = nullptr, int* held = nullptr);

// The target a link at `linkPath` needs to reach what `target` reached from `oldFolder`.
QByteArray retargeted(const QByteArray& target, const QString& oldFolder, const QString& linkPath)
{
    if (target.startsWith('/'))
        return target;
    const QString newFolder = app::parentFolder(linkPath);
    QString reached = QFileInfo(oldFolder + u'/' + QFile::decodeName(target)).canonicalFilePath();
    if (reached.isEmpty()) // a dangling link keeps pointing where it pointed, by its words
        reached =
            QDir::cleanPath(QFileInfo(oldFolder).canonicalFilePath() + u'/' + QFile::decodeName(target));
    const QString base = QFileInfo(newFolder).canonicalFilePath();
    return encoded(QDir(base.isEmpty() ? newFolder : base).relativeFilePath(reached));
}

// A new link at `destination` that reaches what the link `source` reaches, with the old
// link's time; refuses an existing destination unless `replace`.
bool relink(const QString& source, const QString& destination, bool replace)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(encoded(source).constData(), buffer, sizeof buffer);
    if (length < 0)
        return false;
    const QByteArray target = retargeted(QByteArray(buffer, length), app::parentFolder(source), destination);
    const std::optional<FileIdentity> old = fileIdentity(source);
    const QString temporary = createTemporary(app::parentFolder(destination));
    if (temporary.isEmpty())
        return false;
    // The link is made under the temporary name and then put in place, like any copy.
    ::unlink(encoded(temporary).constData());
    if (::symlink(target.constData(), encoded(temporary).constData()) != 0)
        return false;
    if (old)
        setEntryModified(temporary, old->modified);
    if (!place(encoded(temporary), encoded(destination), replace)) {
        const int error = errno;
        ::unlink(encoded(temporary).constData());
        errno = error;
        return false;
    }
    return true;
}

bool copyInPlace(const QString& source, const QString& destination, bool replace, bool keepLink, bool clone,
                 FileIdentity* copied, int* held)
{
    if (held)
        *held = -1;
    if (keepLink) {
        if (const std::optional<FileIdentity> id = fileIdentity(source); id && id->link) {
            if (copied)
                *copied = *id;
            return relink(source, destination, replace);
        }
    }
    // Opened without waiting, and looked at again once open: a pipe put at the name would
    // otherwise hold the copy until somebody writes to it.
    const int in = ::open(encoded(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info;
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : EINVAL;
        ::close(in);
        errno = error;
        return false;
    }
    if (copied)
        *copied = identityFrom(info);
    const QString temporary = createTemporary(app::parentFolder(destination));
    if (temporary.isEmpty()) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    const QByteArray temp = encoded(temporary);
    const int out = ::open(temp.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = out >= 0 && ((clone && ::ioctl(out, FICLONE, in) == 0) || copyContent(in, out));
    int error = ok ? 0 : errno;
    if (ok) {
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        (void)::fchmod(out, info.st_mode & 07777); // a file system without modes keeps its own
        ok = ::futimens(out, times) == 0 && ::fsync(out) == 0;
        error = ok ? 0 : errno;
    }
    if (out >= 0 && ::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (held && ok)
        *held = in;
    else
        ::close(in);
    if (ok && !place(temp, encoded(destination), replace)) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        if (held && *held >= 0) {
            ::close(*held);
            *held = -1;
        }
        errno = error == 0 ? EIO : error;
        return false;
    }
    return true;
}

QString osError(const QString& what, int error)
{
    return what + QString::number(error);
}

const QString& changedWhileCopiedMessage()
{
    static const QString message =
        u"Error: the file changed while it was copied (it was replaced or written to); it was left where it was"_s;
    return message;
}

// Removes the original at `path` once it has been copied, but only the very file that was
// copied, as it was: a downloader may have put a newer file at the name, or written to it,
// while the copy ran. `held` is the copied file, still open (so that its entry cannot be
// reused by another file), or -1; it is closed here. The entry is first taken aside under a
// name of its own, then looked at: a later file that took the name in the last moment is put
// back. Empty when the original is gone; otherwise why it stays.
QString removeCopiedOriginal(const QString& path, int held, const FileIdentity& copied)
{
    const auto done = [held](const QString& message) {
        if (held >= 0)
            ::close(held);
        return message;
    };
    if (held >= 0) {
        struct stat now;
        if (::fstat(held, &now) != 0 || !unchangedSince(copied, identityFrom(now)))
            return done(changedWhileCopiedMessage()); // written to in place
    }
    const std::optional<FileIdentity> there = fileIdentity(path);
    if (!there || !unchangedSince(copied, *there))
        return done(changedWhileCopiedMessage());
    const QString aside = createTemporary(app::parentFolder(path));
    if (aside.isEmpty() || ::rename(encoded(path).constData(), encoded(aside).constData()) != 0) {
        const int error = errno;
        if (!aside.isEmpty())
            ::unlink(encoded(aside).constData());
        return done(osError(u"Error: Removing Original Failed, OS Error - "_s, error));
    }
    // Moving an entry changes its change time: the entry is known by the rest. Held open, the
    // copied file's entry cannot have passed to another file.
    const std::optional<FileIdentity> taken = fileIdentity(aside);
    if (taken && taken->device == copied.device && taken->inode == copied.inode &&
        (held >= 0 || (taken->size == copied.size && taken->modifiedNs == copied.modifiedNs))) {
        ::unlink(encoded(aside).constData());
        return done({});
    }
    // Another file took the name between the look and the move: it goes back.
    if (!renameWithoutReplacing(aside, path))
        return done(changedWhileCopiedMessage() + u" (now at "_s + aside + u')');
    return done(changedWhileCopiedMessage());
}

// Whether `destination` may be replaced; empty when it may.
QString replaceRefusal(const QString& source, const QString& destination, const ReplaceCheck& mayReplace)
{
    const std::optional<FileIdentity> existing = fileIdentity(destination);
    if (!existing)
        return {};
    if (sameFile(source, destination))
        return sameFileMessage();
    return mayReplace ? mayReplace(destination, *existing) : QString();
}

QString move(const QString& source, const QString& destination, bool overwrite,
             const ReplaceCheck& mayReplace, const std::optional<FileIdentity>& known = std::nullopt)
{
    const std::optional<FileIdentity> from = known ? known : fileIdentity(source);
    if (!from)
        return u"Error: Source File does not exist"_s;
    if (overwrite) {
        if (QString refused = replaceRefusal(source, destination, mayReplace); !refused.isEmpty())
            return refused;
    }
    // A link whose target is relative would point elsewhere from another folder.
    const bool relinkNeeded =
        from->link && app::parentFolder(source) != app::parentFolder(destination) && [&] {
            char first = 0;
            return ::readlink(encoded(source).constData(), &first, 1) == 1 && first != '/';
        }();
    const QByteArray sourcePath = encoded(source);
    bool moved = relinkNeeded ? relink(source, destination, overwrite)
                              : place(sourcePath, encoded(destination), overwrite);
    if (moved && relinkNeeded && ::unlink(sourcePath.constData()) != 0) {
        const int error = errno;
        ::unlink(encoded(destination).constData());
        return osError(u"Error: Removing Original Failed, OS Error - "_s, error);
    }
    if (moved)
        return {};
    const int error = errno;
    if (!isFile(source))
        return u"Error: Source File does not exist"_s;
    if (error == EEXIST || (error != EXDEV && !overwrite && isFile(destination))) {
        if (QString refused = replaceRefusal(source, destination, mayReplace); !refused.isEmpty())
            return refused;
        return u"Error: Destination File already exists"_s;
    }
    if (error != EXDEV)
        return osError(u"Error: Could not copy file, OS Error - "_s, error);
    // Another file system: copy, make the copy durable, then remove the original.
    if (!from->link && !isRegularFile(source))
        return notRegularMessage();
    FileIdentity copied;
    int held = -1;
    if (!copyInPlace(source, destination, overwrite, true, false, &copied, &held))
        return osError(u"Error: Could not copy file, OS Error - "_s, errno);
    const FileIdentity made = fileIdentity(destination).value_or(FileIdentity());
    syncFolder(app::parentFolder(destination));
    if (afterCopyHook())
        afterCopyHook()(source);
    if (const QString kept = removeCopiedOriginal(source, held, copied); !kept.isEmpty()) {
        // The original stays; the copy made for nothing goes again.
        removeIfStill(destination, made);
        return kept;
    }
    if (!isFile(destination))
        return u"Move Failed: Something else went wrong"_s;
    return {};
}

// Why a new file may not be made at `destination`; empty when it may.
QString destinationRefusal(const QString& source, const QString& destination, bool overwrite,
                           const ReplaceCheck& mayReplace)
{
    if (!isFile(source))
        return u"Error: Source File does not exist"_s;
    if (isFile(destination)) {
        if (!overwrite) {
            if (sameFile(source, destination))
                return sameFileMessage();
            if (mayReplace) {
                if (QString refused = mayReplace(destination, *fileIdentity(destination)); !refused.isEmpty())
                    return refused;
            }
            return u"Error: Destination File already exists"_s;
        }
        if (QString refused = replaceRefusal(source, destination, mayReplace); !refused.isEmpty())
            return refused;
    }
    return {};
}

QString copy(const QString& source, const QString& destination, bool overwrite,
             const ReplaceCheck& mayReplace, bool clone = false)
{
    if (QString refused = destinationRefusal(source, destination, overwrite, mayReplace); !refused.isEmpty())
        return refused;
    if (!isRegularFile(source))
        return notRegularMessage();
    if (!copyInPlace(source, destination, overwrite, false, clone)) {
        if (errno == EEXIST)
            return u"Error: Destination File already exists"_s;
        return osError(u"Error: Could not copy file, OS Error - "_s, errno);
    }
    return {};
}

// A second name for the file of `source` (what a symbolic link points to), made under a
// temporary name and put in place like a copy.
QString hardLink(const QString& source, const QString& destination, bool overwrite,
                 const ReplaceCheck& mayReplace)
{
    if (QString refused = destinationRefusal(source, destination, overwrite, mayReplace); !refused.isEmpty())
        return refused;
    const QString linkError = u"Error: Could not create hard link, OS Error - "_s;
    const QString temporary = createTemporary(app::parentFolder(destination));
    if (temporary.isEmpty())
        return osError(linkError, errno);
    const QByteArray temp = encoded(temporary);
    ::unlink(temp.constData());
    if (::linkat(AT_FDCWD, encoded(source).constData(), AT_FDCWD, temp.constData(), AT_SYMLINK_FOLLOW) != 0) {
        const int error = errno;
        // The temporary was already removed; a file at its name now is somebody else's.
        if (error == EXDEV)
            return u"Error: A hard link cannot lead to another file system; the new location is on a "
                   u"different one than the original (OS Error - "_s +
                   QString::number(error) + u')';
        return osError(linkError, error);
    }
    if (!place(temp, encoded(destination), overwrite)) {
        const int error = errno;
        ::unlink(temp.constData());
        if (error == EEXIST)
            return u"Error: Destination File already exists"_s;
        return osError(linkError, error);
    }
    return {};
}

} // namespace

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat info;
    if (::lstat(encoded(path).constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::nullopt;
    return identityFrom(info);
}

bool unchangedSince(const FileIdentity& before, const FileIdentity& now)
{
    return before.device == now.device && before.inode == now.inode && before.size == now.size &&
           before.modifiedNs == now.modifiedNs && before.changedNs == now.changedNs;
}

bool isRegularFile(const QString& path)
{
    struct stat info;
    const QByteArray name = encoded(path);
    if (::lstat(name.constData(), &info) != 0)
        return false;
    if (S_ISLNK(info.st_mode) && ::stat(name.constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode);
}

bool renameWithoutReplacing(const QString& from, const QString& to)
{
    return place(encoded(from), encoded(to), false);
}

void removeIfStill(const QString& path, const FileIdentity& made)
{
    const std::optional<FileIdentity> now = fileIdentity(path);
    if (now && now->device == made.device && now->inode == made.inode)
        ::unlink(encoded(path).constData());
}

void setAfterCopyHook(std::function<void(const QString& source)> hook)
{
    afterCopyHook() = std::move(hook);
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat la, lb, sa, sb;
    const QByteArray pa = encoded(a), pb = encoded(b);
    if (::lstat(pa.constData(), &la) != 0 || ::lstat(pb.constData(), &lb) != 0)
        return false;
    const auto same = [](const struct stat& x, const struct stat& y) {
        return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
    };
    if (same(la, lb))
        return true;
    const bool followA = S_ISLNK(la.st_mode) && ::stat(pa.constData(), &sa) == 0;
    const bool followB = S_ISLNK(lb.st_mode) && ::stat(pb.constData(), &sb) == 0;
    return (followA && same(sa, lb)) || (followB && same(la, sb)) || (followA && followB && same(sa, sb));
}

const QString& sameFileMessage()
{
    static const QString message = u"File skipped - Old Filename is the same as New Filename."_s;
    return message;
}

QString moveOrCopyFile(const QString& source, const QString& destination, bool copyOnly, bool overwrite,
                       const ReplaceCheck& mayReplace)
{
    return copyOnly ? copy(source, destination, overwrite, mayReplace)
                    : move(source, destination, overwrite, mayReplace);
}

std::optional<Action> actionFromPreference(int value)
{
    if (value < int(Action::Move) || value > int(Action::Clone))
        return std::nullopt;
    return Action(value);
}

QString keptOriginalPath(const QString& oldPath, Action action)
{
    switch (action) {
    case Action::Copy:
    case Action::CopyAndTrashOriginal: // until the Trash takes it
    case Action::HardLink:
    case Action::Clone:
        return oldPath;
    case Action::CopyAndRenameOriginal:
        return app::parentFolder(oldPath) + u'/' + u"Already moved - "_s + app::fileNameOf(oldPath);
    case Action::CopyAndMoveOriginal:
        return app::parentFolder(oldPath) + u'/' + u"KLVO/"_s + app::fileNameOf(oldPath);
    case Action::Move:
        break;
    }
    return {};
}

namespace {

// Makes the new file: a copy, a link, a clone, or the prepared content moved into place.
QString makeNewFile(const QString& oldPath, const QString& newPath, const FileAction& action)
{
    if (!action.content.isEmpty()) {
        if (!isFile(oldPath))
            return u"Error: Source File does not exist"_s;
        if (sameFile(oldPath, newPath))
            return sameFileMessage();
        return move(action.content, newPath, action.overwrite, action.mayReplace);
    }
    if (action.action == Action::HardLink)
        return hardLink(oldPath, newPath, action.overwrite, action.mayReplace);
    return copy(oldPath, newPath, action.overwrite, action.mayReplace, action.action == Action::Clone);
}

// The original is put aside or removed only while it is the file the new one was made from.
QString originalChanged(const QString& oldPath, const FileAction& action)
{
    if (!action.source)
        return {};
    const std::optional<FileIdentity> now = fileIdentity(oldPath);
    if (now && unchangedSince(*action.source, *now))
        return {};
    return u"Error: the file changed while the new one was made from it (it was replaced or written to);"
           u" it was left where it was"_s;
}

// What becomes of the original once the new file is there.
QString treatOriginal(const QString& oldPath, const QString& newPath, const FileAction& action,
                      QString* keptAt)
{
    const QString kept = keptOriginalPath(oldPath, action.action);
    switch (action.action) {
    case Action::Move: { // only with prepared content: the original is what was embedded
        syncFolder(app::parentFolder(newPath));
        if (QString changed = originalChanged(oldPath, action); !changed.isEmpty())
            return changed;
        if (action.source)
            return removeCopiedOriginal(oldPath, -1, *action.source);
        if (::unlink(encoded(oldPath).constData()) != 0)
            return osError(u"Error: Removing Original Failed, OS Error - "_s, errno);
        return {};
    }
    case Action::CopyAndRenameOriginal:
    case Action::CopyAndMoveOriginal: {
        if (action.action == Action::CopyAndMoveOriginal)
            QDir().mkpath(app::parentFolder(kept));
        if (QString message = move(oldPath, kept, action.overwrite, action.mayReplace); !message.isEmpty())
            return message;
        break;
    }
    case Action::CopyAndTrashOriginal: {
        QString trashed;
        if (const QString refused = trashFile(oldPath, &trashed); !refused.isEmpty())
            return u"Failed to move to TrashCan - "_s + refused;
        if (keptAt)
            *keptAt = trashed;
        return {};
    }
    case Action::Copy:
    case Action::HardLink:
    case Action::Clone:
        break;
    }
    if (keptAt)
        *keptAt = kept;
    return {};
}

} // namespace

QString executeFileAction(const QString& oldPath, const QString& newPath, const FileAction& action,
                          QString* keptAt)
{
    if (!actionFromPreference(int(action.action)))
        return u"File move action invalid or undefined"_s;
    if (action.content.isEmpty() && action.action == Action::Move)
        return move(oldPath, newPath, action.overwrite, action.mayReplace, action.source);
    if (action.action == Action::CopyAndTrashOriginal && isFile(oldPath)) {
        // Without a Trash to take the original, no copy is made for nothing.
        if (const QString refused = prepareTrashFor(oldPath); !refused.isEmpty())
            return u"Failed to move to TrashCan - "_s + refused;
    }
    if (QString message = makeNewFile(oldPath, newPath, action); !message.isEmpty())
        return message;
    const std::optional<FileIdentity> made = fileIdentity(newPath);
    const QString message = treatOriginal(oldPath, newPath, action, keptAt);
    if (!message.isEmpty() && made) {
        // A failed file leaves nothing behind: the new file goes again, the original stays.
        removeIfStill(newPath, *made);
    }
    return message;
}

QString executeFileAction(const QString& oldPath, const QString& newPath, Action action, bool overwrite)
{
    return executeFileAction(oldPath, newPath, FileAction{action, overwrite, {}, {}, {}});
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
    (void)::utimensat(AT_FDCWD, encoded(path).constData(), times, 0); // failures are not the run's
}

bool setEntryModified(const QString& path, qint64 milliseconds)
{
    return setEntryModifiedNs(path, milliseconds * 1'000'000);
}

bool setEntryModifiedNs(const QString& path, qint64 nanoseconds)
{
    const struct timespec time = {nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000};
    const struct timespec times[2] = {{0, UTIME_OMIT}, time};
    return ::utimensat(AT_FDCWD, encoded(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool sameContent(const QString& a, const QString& b)
{
    QFile first(a), second(b);
    if (!isRegularFile(a) || !isRegularFile(b) || !first.open(QIODevice::ReadOnly) ||
        !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        const QByteArray x = first.read(1 << 20);
        if (x.isEmpty() || x != second.read(x.size()))
            return false;
    }
    return second.atEnd();
}

std::optional<FileStamp> fileStamp(const QString& path)
{
    struct stat info;
    if (::stat(encoded(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileStamp{qint64(info.st_size), milliseconds(info.st_mtim)};
}

QString createTemporary(const QString& folder, const QString& suffix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = u".kelvo-"_s;
        for (int i = 0; i < 8; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        const QString path = folder + u'/' + name + u".part"_s + suffix;
        const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

bool isTemporaryName(const QString& fileName)
{
    static const QRegularExpression temporary(u"^\\.kelvo-[a-z0-9]{8}\\.part"_s);
    return temporary.match(fileName).hasMatch();
}

QString printableName(const QString& name)
{
    QString text;
    text.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            text += u"\\n"_s;
        else if (u == u'\t')
            text += u"\\t"_s;
        else if (u == u'\r')
            text += u"\\r"_s;
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            text += u"\\x"_s + QString::number(u, 16).rightJustified(2, u'0');
        else
            text += c;
    }
    return text;
}

} // namespace kelvo::rename

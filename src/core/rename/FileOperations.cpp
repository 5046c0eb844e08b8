#include "FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

FileIdentity identityFrom(const struct stat& info)
{
    return {qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size), milliseconds(info.st_mtim),
            S_ISLNK(info.st_mode)};
}

bool isFile(const QString& path)
{
    return fileIdentity(path).has_value();
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? u"/"_s : path.left(slash);
}

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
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
bool copyInPlace(const QString& source, const QString& destination, bool replace, bool keepLink,
                 bool clone = false);

// The target a link at `linkPath` needs to reach what `target` reached from `oldFolder`.
QByteArray retargeted(const QByteArray& target, const QString& oldFolder, const QString& linkPath)
{
    if (target.startsWith('/'))
        return target;
    const QString newFolder = folderOf(linkPath);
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
    const QByteArray target = retargeted(QByteArray(buffer, length), folderOf(source), destination);
    const std::optional<FileIdentity> old = fileIdentity(source);
    const QString temporary = createTemporary(folderOf(destination));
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

bool copyInPlace(const QString& source, const QString& destination, bool replace, bool keepLink, bool clone)
{
    if (keepLink) {
        if (const std::optional<FileIdentity> id = fileIdentity(source); id && id->link)
            return relink(source, destination, replace);
    }
    const int in = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info;
    if (::fstat(in, &info) != 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    const QString temporary = createTemporary(folderOf(destination));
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
    ::close(in);
    if (ok && !place(temp, encoded(destination), replace)) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        errno = error == 0 ? EIO : error;
        return false;
    }
    return true;
}

QString osError(const QString& what, int error)
{
    return what + QString::number(error);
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
    const bool relinkNeeded = from->link && folderOf(source) != folderOf(destination) && [&] {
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
    if (!copyInPlace(source, destination, overwrite, true))
        return osError(u"Error: Could not copy file, OS Error - "_s, errno);
    syncFolder(folderOf(destination));
    if (::unlink(sourcePath.constData()) != 0) {
        const int unlinkError = errno;
        // The original stays; the copy made for nothing goes again.
        ::unlink(encoded(destination).constData());
        return osError(u"Error: Removing Original Failed, OS Error - "_s, unlinkError);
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
    const QString temporary = createTemporary(folderOf(destination));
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

// Home Trash: $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash.
QString homeTrash()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.startsWith(u'/'))
        dataHome = QDir::homePath() + u"/.local/share"_s;
    return dataHome + u"/Trash"_s;
}

bool makeFolder(const QString& path)
{
    const QByteArray encodedPath = encoded(path);
    if (::mkdir(encodedPath.constData(), 0700) == 0)
        return true;
    struct stat info;
    return errno == EEXIST && ::lstat(encodedPath.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A Trash folder with its files/ and info/, made when missing.
bool prepareTrash(const QString& trash)
{
    if (!QDir().mkpath(folderOf(trash)))
        return false;
    return makeFolder(trash) && makeFolder(trash + u"/files"_s) && makeFolder(trash + u"/info"_s);
}

qint64 deviceOf(const QString& path)
{
    struct stat info;
    return ::stat(encoded(path).constData(), &info) == 0 ? qint64(info.st_dev) : -1;
}

// The top folder of the file system that holds `folder`.
QString mountTop(const QString& folder)
{
    QString top = QFileInfo(folder).canonicalFilePath();
    const qint64 device = deviceOf(top);
    while (top != u"/"_s) {
        const QString parent = folderOf(top);
        if (deviceOf(parent) != device)
            break;
        top = parent;
    }
    return top;
}

// The Trash for a file on another file system than the home Trash: $top/.Trash/$uid when
// the administrator made $top/.Trash (a real, sticky folder), else $top/.Trash-$uid.
QString topTrash(const QString& top)
{
    const QString uid = QString::number(::getuid());
    const QString base = top == u"/"_s ? QString() : top;
    struct stat info;
    const QString shared = base + u"/.Trash"_s;
    if (::lstat(encoded(shared).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        (info.st_mode & S_ISVTX)) {
        const QString own = shared + u'/' + uid;
        if (prepareTrash(own))
            return own;
    }
    const QString own = base + u"/.Trash-"_s + uid;
    if (::lstat(encoded(own).constData(), &info) == 0 &&
        (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()))
        return {};
    return prepareTrash(own) ? own : QString();
}

} // namespace

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat info;
    if (::lstat(encoded(path).constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::nullopt;
    return identityFrom(info);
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

QString keptOriginalPath(const QString& oldPath, int action)
{
    switch (action) {
    case 1:
    case 4: // until the Trash takes it
    case 5:
    case 6:
        return oldPath;
    case 2:
        return folderOf(oldPath) + u'/' + u"Already moved - "_s + fileNameOf(oldPath);
    case 3:
        return folderOf(oldPath) + u'/' + u"KLVO/"_s + fileNameOf(oldPath);
    default:
        return {};
    }
}

QString executeFileAction(const QString& oldPath, const QString& newPath, const FileAction& action,
                          QString* keptAt)
{
    if (action.action < 0 || action.action > 6)
        return u"File move action invalid or undefined"_s;
    if (action.content.isEmpty()) {
        if (action.action == 0)
            return move(oldPath, newPath, action.overwrite, action.mayReplace, action.source);
        const QString made =
            action.action == 5
                ? hardLink(oldPath, newPath, action.overwrite, action.mayReplace)
                : copy(oldPath, newPath, action.overwrite, action.mayReplace, action.action == 6);
        if (!made.isEmpty())
            return made;
    } else {
        // The new file is the prepared content; the old file is what the action treats.
        if (!isFile(oldPath))
            return u"Error: Source File does not exist"_s;
        if (sameFile(oldPath, newPath))
            return sameFileMessage();
        if (QString placed = move(action.content, newPath, action.overwrite, action.mayReplace);
            !placed.isEmpty())
            return placed;
        if (action.action == 0) {
            syncFolder(folderOf(newPath));
            if (::unlink(encoded(oldPath).constData()) != 0) {
                const int error = errno;
                ::unlink(encoded(newPath).constData());
                return osError(u"Error: Removing Original Failed, OS Error - "_s, error);
            }
            return {};
        }
    }
    const QString kept = keptOriginalPath(oldPath, action.action);
    QString message;
    switch (action.action) {
    case 2:
        message = move(oldPath, kept, action.overwrite, action.mayReplace);
        break;
    case 3:
        QDir().mkpath(folderOf(kept));
        message = move(oldPath, kept, action.overwrite, action.mayReplace);
        break;
    case 4: {
        QString trashed;
        if (!trashFile(oldPath, &trashed).isEmpty())
            message = u"Failed to move to TrashCan"_s;
        else if (keptAt)
            *keptAt = trashed;
        return message;
    }
    default:
        break;
    }
    if (keptAt && message.isEmpty())
        *keptAt = kept;
    return message;
}

QString executeFileAction(const QString& oldPath, const QString& newPath, int action, bool overwrite)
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
    const struct timespec time = {milliseconds / 1000, (milliseconds % 1000) * 1000000};
    const struct timespec times[2] = {{0, UTIME_OMIT}, time};
    return ::utimensat(AT_FDCWD, encoded(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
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

QString trashFile(const QString& path, QString* trashedAt)
{
    const std::optional<FileIdentity> file = fileIdentity(path);
    if (!file)
        return u"there is no such file"_s;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString trash = homeTrash();
    QString top;
    if (!prepareTrash(trash))
        return u"the Trash folder "_s + trash + u" could not be made"_s;
    if (deviceOf(trash) != file->device) {
        top = mountTop(folderOf(absolute));
        trash = topTrash(top);
        if (trash.isEmpty() || deviceOf(trash) != file->device)
            return u"no Trash on the file's own file system could be made"_s;
    }
    // Within a file system's own Trash the path is told relative to its top folder.
    const QString told = top.isEmpty() ? absolute : QDir(top).relativeFilePath(absolute);
    const QString name = fileNameOf(absolute);
    for (int n = 1; n < 10000; ++n) {
        const QString entry = n == 1 ? name : name + u'.' + QString::number(n);
        const QString info = trash + u"/info/"_s + entry + u".trashinfo"_s;
        const QString target = trash + u"/files/"_s + entry;
        if (isFile(target) || QFileInfo(target).isDir())
            continue;
        const int fd = ::open(encoded(info).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return osError(u"the Trash entry could not be written, OS Error - "_s, errno);
        }
        const QByteArray text =
            "[Trash Info]\nPath=" + QUrl::toPercentEncoding(told, "/") +
            "\nDeletionDate=" + QDateTime::currentDateTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s).toLatin1() +
            '\n';
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
        ::close(fd);
        if (written && place(encoded(path), encoded(target), false)) {
            if (trashedAt)
                *trashedAt = target;
            return {};
        }
        const int error = written ? errno : EIO;
        ::unlink(encoded(info).constData());
        if (error == EEXIST)
            continue;
        return osError(u"the file could not be moved to the Trash, OS Error - "_s, error);
    }
    return u"the Trash has no free name for the file"_s;
}

bool moveFileToTrash(const QString& path)
{
    return trashFile(path).isEmpty();
}

QString findInTrash(const QString& path, qint64 device, qint64 inode)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString top = mountTop(folderOf(absolute));
    const QString base = top == u"/"_s ? QString() : top;
    const QString uid = QString::number(::getuid());
    const QString name = fileNameOf(absolute);
    const QStringList trashes{homeTrash(), base + u"/.Trash/"_s + uid, base + u"/.Trash-"_s + uid};
    for (const QString& trash : trashes) {
        // The Trash takes the first free name: the file, then file.2, file.3 and so on.
        for (int n = 1; n < 10000; ++n) {
            const QString entry = n == 1 ? name : name + u'.' + QString::number(n);
            const QString candidate = trash + u"/files/"_s + entry;
            const std::optional<FileIdentity> found = fileIdentity(candidate);
            if (found && found->device == device && found->inode == inode)
                return candidate;
            if (!found && !QFileInfo::exists(trash + u"/info/"_s + entry + u".trashinfo"_s))
                break;
        }
    }
    return {};
}

QString restoreFromTrash(const QString& trashedPath, const QString& path)
{
    const QString message = move(trashedPath, path, false, {});
    if (message.isEmpty()) {
        const QString trash = folderOf(folderOf(trashedPath));
        ::unlink(encoded(trash + u"/info/"_s + fileNameOf(trashedPath) + u".trashinfo"_s).constData());
    }
    return message;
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

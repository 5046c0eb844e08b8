/*
 * Moves files into the desktop Trash, finds them there again and brings them back.
 * trashFolderFor() picks a Trash on the file's own device; trashFile() then claims a free name by
 * writing the info entry and only afterwards moves the file to files/. findInTrash() walks the
 * same sequence of names, and restoreFromTrash() undoes the two steps in reverse order. The only
 * state is on the disk, and functions that return a message use an empty one for success.
 */
#include "Trash.h"

#include "FileOperations.h"
#include "app/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Home Trash: $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash.
QString homeTrash()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative value does not start with a slash and gives way to the default.
    if (!dataHome.startsWith(u'/'))
        dataHome = QDir::homePath() + u"/.local/share"_s;
    return dataHome + u"/Trash"_s;
}

// Succeeds for a folder that is already there, but lstat() does not follow links, so a symbolic
// link under that name is refused. Mode 0700 applies only to a folder made here.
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
    // Only the parents are made by mkpath(); the Trash folder itself goes through makeFolder() for
    // its private mode and the link check.
    if (!QDir().mkpath(app::parentFolder(trash)))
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
    // Links are resolved first, so that the climb passes through the real parents. For a file
    // system mounted at /mnt/disk, a folder /mnt/disk/a/b climbs to /mnt/disk and stops there,
    // because /mnt is on another device.
    QString top = QFileInfo(folder).canonicalFilePath();
    const qint64 device = deviceOf(top);
    while (top != u"/"_s) {
        const QString parent = app::parentFolder(top);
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
    // The root becomes an empty base, which gives "/.Trash" rather than "//.Trash".
    const QString base = top == u"/"_s ? QString() : top;
    struct stat info;
    const QString shared = base + u"/.Trash"_s;
    // The sticky bit keeps users from removing or renaming each other's folders in a place they
    // all can write to. A link or a folder without that bit is passed over for the user's own
    // folder below.
    if (::lstat(encoded(shared).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        (info.st_mode & S_ISVTX)) {
        const QString own = shared + u'/' + uid;
        if (prepareTrash(own))
            return own;
    }
    const QString own = base + u"/.Trash-"_s + uid;
    // Something already under this name is accepted only as a real folder owned by this user; when
    // nothing is there, lstat() fails and the folder is made.
    if (::lstat(encoded(own).constData(), &info) == 0 &&
        (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()))
        return {};
    return prepareTrash(own) ? own : QString();
}

// The Trash that takes a file of `device` at the absolute `path`, made when missing, and the
// top folder its paths are told relative to (empty for the home Trash); empty with *error set
// when there is none.
QString trashFolderFor(const QString& absolute, qint64 device, QString* top, QString* error)
{
    QString trash = homeTrash();
    // The home Trash is made before the devices are compared, since deviceOf() needs an existing
    // folder and gives -1 otherwise.
    if (!prepareTrash(trash)) {
        *error = u"the Trash folder "_s + trash + u" could not be made"_s;
        return {};
    }
    if (deviceOf(trash) == device)
        return trash;
    *top = mountTop(app::parentFolder(absolute));
    trash = topTrash(*top);
    // A plain rename works only within one file system, so the folder found must share the file's
    // device.
    if (trash.isEmpty() || deviceOf(trash) != device) {
        *error = u"no Trash on the file's own file system could be made"_s;
        return {};
    }
    return trash;
}

} // namespace

QString prepareTrashFor(const QString& path)
{
    const std::optional<FileIdentity> file = fileIdentity(path);
    if (!file)
        return u"there is no such file"_s;
    QString top, error;
    // The returned folder is not needed: `error` stays empty exactly when a Trash was found.
    trashFolderFor(QFileInfo(path).absoluteFilePath(), file->device, &top, &error);
    return error;
}

QString trashFile(const QString& path, QString* trashedAt)
{
    const std::optional<FileIdentity> file = fileIdentity(path);
    if (!file)
        return u"there is no such file"_s;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString top, error;
    const QString trash = trashFolderFor(absolute, file->device, &top, &error);
    if (trash.isEmpty())
        return error;
    // Within a file system's own Trash the path is told relative to its top folder.
    const QString told = top.isEmpty() ? absolute : QDir(top).relativeFilePath(absolute);
    const QString name = app::fileNameOf(absolute);
    // For a.mp4 the names tried are a.mp4, a.mp4.2, a.mp4.3 and so on up to a.mp4.9999.
    // findInTrash() counts the same way, so the two loops must change together.
    for (int n = 1; n < 10000; ++n) {
        const QString entry = n == 1 ? name : name + u'.' + QString::number(n);
        const QString info = trash + u"/info/"_s + entry + u".trashinfo"_s;
        const QString target = trash + u"/files/"_s + entry;
        if (fileIdentity(target) || QFileInfo(target).isDir())
            continue;
        // O_EXCL makes creating the info file the claim on the name: when another program already
        // holds it, the call fails with EEXIST and the next number is tried.
        const int fd = ::open(encoded(info).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return u"the Trash entry could not be written, OS Error - "_s + QString::number(errno);
        }
        // Percent-encoding keeps the path on one line, as a line feed becomes %0A, while slashes
        // stay readable.
        const QByteArray text =
            "[Trash Info]\nPath=" + QUrl::toPercentEncoding(told, "/") +
            "\nDeletionDate=" + QDateTime::currentDateTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s).toLatin1() +
            '\n';
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
        ::close(fd);
        // The file moves only after its entry is completely written, so it does not land in the
        // Trash without a record of where it came from.
        if (written && renameWithoutReplacing(path, target)) {
            if (trashedAt)
                *trashedAt = target;
            return {};
        }
        // The error is saved before unlink() can overwrite errno. An incomplete write need not set
        // errno, so it is reported as EIO.
        const int failure = written ? errno : EIO;
        ::unlink(encoded(info).constData());
        // The target name was taken between the check above and the move; the claim has been
        // withdrawn, and the next number is tried.
        if (failure == EEXIST)
            continue;
        return u"the file could not be moved to the Trash, OS Error - "_s + QString::number(failure);
    }
    return u"the Trash has no free name for the file"_s;
}

bool moveFileToTrash(const QString& path)
{
    return trashFile(path).isEmpty();
}

// Device and inode decide, not the name, because the file may carry a number and another file of
// the same name may lie in the Trash.
QString findInTrash(const QString& path, qint64 device, qint64 inode)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString top = mountTop(app::parentFolder(absolute));
    const QString base = top == u"/"_s ? QString() : top;
    const QString uid = QString::number(::getuid());
    const QString name = app::fileNameOf(absolute);
    // These are the places trashFolderFor() can choose, only named here: a search makes no
    // folders.
    const QStringList trashes{homeTrash(), base + u"/.Trash/"_s + uid, base + u"/.Trash-"_s + uid};
    for (const QString& trash : trashes) {
        // The Trash takes the first free name: the file, then file.2, file.3 and so on.
        for (int n = 1; n < 10000; ++n) {
            const QString entry = n == 1 ? name : name + u'.' + QString::number(n);
            const QString candidate = trash + u"/files/"_s + entry;
            const std::optional<FileIdentity> found = fileIdentity(candidate);
            if (found && found->device == device && found->inode == inode)
                return candidate;
            // A name with neither file nor info entry is one trashFile() would have taken, so the
            // search of this Trash ends. A leftover info entry does not end it, as trashFile()
            // skips such names too.
            if (!found && !QFileInfo::exists(trash + u"/info/"_s + entry + u".trashinfo"_s))
                break;
        }
    }
    return {};
}

QString restoreFromTrash(const QString& trashedPath, const QString& path)
{
    const QString message = moveOrCopyFile(trashedPath, path, false, false);
    if (message.isEmpty()) {
        // Two levels up from files/name is the Trash itself. The info entry goes only after the
        // file is back, so a failed restore leaves it in place.
        const QString trash = app::parentFolder(app::parentFolder(trashedPath));
        ::unlink(encoded(trash + u"/info/"_s + app::fileNameOf(trashedPath) + u".trashinfo"_s).constData());
    }
    return message;
}

} // namespace kelvo::rename

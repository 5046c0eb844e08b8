#include "FileIntake.h"

#include "app/Feedback.h"
#include "app/Text.h"
#include "autodetect/AutoDetect.h"
#include "autodetect/FilenameAnalysis.h"
#include "db/Database.h"
#include "db/Prefs.h"
#include "media/FFprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvo::renamelist {

namespace {

// The longest path the system opens (PATH_MAX, with its closing zero).
constexpr qsizetype longestPath = 4095;

// Takes the error number as an argument because errno is overwritten by later system calls. The
// system's text comes in the encoding of the locale, hence the local 8-bit conversion.
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a media file at `path` cannot be taken; empty when it can.
// `regular`: the folder's listing says the name is a regular file, not a link; no stat is
// needed then, which a folder of tens of thousands of files on a network share feels.
QString mediaFileRefusal(const QByteArray& path, const QString& decoded, bool regular = false)
{
    if (path.size() > longestPath)
        return u"the path is longer than 4,096 bytes"_s;
    // A name that is not UTF-8 reads with replacement characters and names no file.
    if (decoded.contains(QChar::ReplacementCharacter) && QFile::encodeName(decoded) != path)
        return u"the name is not valid UTF-8"_s;
    if (regular)
        return {};
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return systemReason(errno);
    if (!S_ISREG(info.st_mode))
        return u"not a regular file (a pipe, socket or device)"_s;
    return {};
}

void scanInto(const QByteArray& folder, const FileIntake& intake, QSet<QString>& visited, QStringList& files,
              QList<NotImported>* skipped)
{
    const auto skip = [&](const QByteArray& path, const QString& reason) {
        if (skipped)
            skipped->append({QFile::decodeName(path), reason});
    };
    if (folder.size() > longestPath) {
        skip(folder, u"the path is longer than 4,096 bytes"_s);
        return;
    }
    char resolved[PATH_MAX];
    if (!::realpath(folder.constData(), resolved)) {
        skip(folder, u"the folder cannot be read: "_s + systemReason(errno));
        return;
    }
    if (visited.contains(QFile::decodeName(resolved)))
        return;
    visited.insert(QFile::decodeName(resolved));
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        skip(folder, u"the folder cannot be read: "_s + systemReason(errno));
        return;
    }
    struct Entry
    {
        QString name;
        QByteArray path;
        bool folder;
        bool regular;
    };
    QList<Entry> entries;
    // A file's type is taken from the listing when the folder can be searched; otherwise only
    // stat() tells whether its files can be reached at all.
    const bool searchable = ::access(folder.constData(), X_OK) == 0;
    while (true) {
        // Cleared before each entry: a stat() of a link that leads nowhere leaves its error,
        // which the end of the listing does not reset.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Only folders and media files are kept and sorted: a folder of videos holds about as
        // many subtitles, pictures and NFO files.
        QString name = QFile::decodeName(entry->d_name);
        const bool media = intake.isMediaFile(name);
        const bool unsure = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
        if (!media && !unsure && entry->d_type != DT_DIR)
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        bool isFolder = entry->d_type == DT_DIR;
        if (unsure) {
            struct stat info; // a link to a folder is entered like the folder
            isFolder =
                path.size() <= longestPath && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder || media)
            entries.append({std::move(name), path, isFolder, searchable && entry->d_type == DT_REG});
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        skip(folder, u"the folder could not be read to its end: "_s + systemReason(readError));
    // In the order a file manager shows them: a folder's episodes come in their numbers'
    // order, as the list pairs them and as AutoDetect orders its pairs.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return app::naturalLess(a.name, b.name); });
    for (const Entry& entry : std::as_const(entries)) {
        if (entry.folder) {
            scanInto(entry.path, intake, visited, files, skipped);
        } else {
            const QString decoded = QFile::decodeName(entry.path);
            if (const QString refused = mediaFileRefusal(entry.path, decoded, entry.regular);
                !refused.isEmpty())
                skip(entry.path, refused);
            else
                files << decoded;
        }
    }
}

} // namespace

// hasMediaExtension builds its sets from this text, so a new mask takes effect in the dialogs and
// the scans alike. Masks must be separated by semicolons, start with "*" and be in lower case,
// because the file's extension is lowered before the lookup but the masks are not. Spaces and
// repeated masks do no harm there.
QString extensionList(bool allowAudioFiles)
{
    if (!allowAudioFiles)
        return u"*.avi;*.m4v;*.mp4;*.mp2;*.mkv;*.mpg;*.3gp;*.ts;*.dvb; "
               u"*.webm;*.mov;*.flv;*.divx;*.mjpeg;*.qt;*.wmv;"
               u"*.asf;*.xvid;*.ogg;*.ogm;*.ogv;*.vob;*.vid;*.wma;*.raw;*.rmvb; *.mpeg;"_s;
    return u"*.avi;*.m4v;*.mp4;*.mp2;*.mkv;*.mpg;*.3gp;*.ts;*.dvb; "
           u"*.webm;*.mov;*.flv;*.divx;*.mjpeg;*.qt;*.wmv;"
           u"*.asf;*.xvid;*.ogg;*.ogm;*.ogv;*.vob;*.vid;*.wma;*.raw;*.rmvb; "
           u"*.mpeg;*.m4v;*.m4a;*.m4r;*.m4b;*.m4p;"
           u"*.mp4;*.mp3;*.mp2;*.mkv;*.mpg;*.3gp;*.ts;*.dvb;*.mka;*.mpa;*.wav;*.pcm;*.aaif;*.aac;*.wma;*."
           u"flac;"
           u"*.alac;*.ac3;*.dts;*.aif;*.ape;*.iff;*.mov;*.flv;*.divx;*.mjpeg;*.qt;*.wmv;*.asf;*.xvid;*.ogg;*."
           u"ogm;"
           u"*.ogv;*.vob;*.vid;*.wma;*.raw;*.rmvb;"_s;
}

QString addFilesFilter(bool allowAudioFiles)
{
    return (allowAudioFiles ? u"Audio or "_s : QString()) + u"Video Files|"_s +
           extensionList(allowAudioFiles);
}

// The references are kept, so the objects behind them must outlive this one. `autoDetect` may be
// null; importFiles then leaves detection out.
FileIntake::FileIntake(const db::Database& db, const db::Prefs& prefs, RenameList& list,
                       const media::FFprobe& ffprobe, autodetect::AutoDetect* autoDetect,
                       app::Feedback& feedback)
    : m_db(db), m_prefs(prefs), m_list(list), m_ffprobe(ffprobe), m_autoDetect(autoDetect),
      m_feedback(feedback)
{
}

// Looks up what follows the last dot, with the dot: "Show.S01E02.MKV" is tested as ".mkv". A name
// without a dot is no media file.
bool hasMediaExtension(const QString& fileName, bool allowAudioFiles)
{
    // The extensions of the list, read once: this runs for every file of a folder.
    static const auto extensions = [](bool audio) {
        QSet<QString> set;
        for (const QString& mask : extensionList(audio).remove(u' ').split(u';', Qt::SkipEmptyParts))
            set.insert(mask.mid(1)); // without the "*"
        return set;
    };
    // Both sets are built at the first call whichever is wanted, so switching the audio preference
    // later just picks the other one.
    static const QSet<QString> video = extensions(false);
    static const QSet<QString> videoAndAudio = extensions(true);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    return (allowAudioFiles ? videoAndAudio : video).contains(app::asciiLower(fileName.mid(dot)));
}

bool FileIntake::isMediaFile(const QString& fileName) const
{
    return hasMediaExtension(fileName, m_prefs.AllowAudioFiles);
}

QStringList FileIntake::scanFolder(const QString& folder, QList<NotImported>* skipped) const
{
    // Starts empty for each scan. When collect is given a folder and also one of its subfolders,
    // the files of the subfolder are listed twice, and storeBatch counts the second ones as
    // duplicates.
    QSet<QString> visited;
    QStringList files;
    QByteArray start = QFile::encodeName(folder);
    // Duplicates are found by comparing the path as text, so "/media/tv/" must give the same file
    // paths as "/media/tv". The size test keeps "/" itself from becoming empty.
    while (start.size() > 1 && start.endsWith('/'))
        start.chop(1);
    scanInto(start, *this, visited, files, skipped);
    return files;
}

// Keeps the order of the given paths, with each folder replaced by its files. A plain file without
// a media extension is passed over without an entry in `skipped`; a refused media file gets one.
QStringList FileIntake::collect(const QStringList& paths, QList<NotImported>* skipped) const
{
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            files << scanFolder(path, skipped);
        } else if (isMediaFile(info.fileName())) {
            if (const QString refused = mediaFileRefusal(QFile::encodeName(path), path); !refused.isEmpty()) {
                if (skipped)
                    skipped->append({path, refused});
            } else {
                files << path;
            }
        }
    }
    return files;
}

void FileIntake::reportNotImported(const QList<NotImported>& skipped) const
{
    if (skipped.isEmpty())
        return;
    // The message lists 20 entries at most to stay readable: with 23 skipped, 20 lines are
    // followed by "… and 3 more".
    QStringList lines;
    for (const NotImported& entry : skipped.mid(0, 20))
        lines << entry.path + u" ("_s + entry.reason + u')';
    if (skipped.size() > 20)
        lines << u"… and "_s + QString::number(skipped.size() - 20) + u" more"_s;
    m_feedback.ask(u"Kelvo"_s,
                   QString::number(skipped.size()) +
                       (skipped.size() == 1 ? u" file or folder"_s : u" files or folders"_s) +
                       u" could not be imported:\n\n"_s + lines.join(u'\n'),
                   app::Feedback::Kind::Warning, {u"OK"_s});
}

ImportResult FileIntake::importFiles(const QStringList& paths)
{
    ImportResult result;
    if (paths.isEmpty())
        return result;
    const bool autoDetect = m_prefs.AutoDetectShow && m_autoDetect;
    if (autoDetect && !m_autoDetect->batchWarning())
        return result;
    if (autoDetect)
        m_autoDetect->beginBatch();
    // The list takes somewhat under a kilobyte per file with its indexes, AutoDetect's notes
    // included: the cache holds what the batch writes, and still holds it when the list is
    // numbered, paired and read for history and links after the batch's commit. Shrunk at
    // once, those passes read a long list back from the disk.
    const db::CacheAllowance room(m_db, paths.size());
    const qsizetype taken = storeBatch(paths, autoDetect, result);
    if (taken < 0)
        return result;

    const QString title = result.duplicates == 0
                              ? QString(app::plural(result.added, u"file"_s) + u" added."_s)
                              : QString(app::plural(result.added, u"file"_s) + u" added, "_s +
                                        app::plural(result.duplicates, u"duplicate"_s) + u" skipped."_s);
    QStringList notes;
    if (taken < paths.size())
        notes << u"Import stopped: "_s + app::plural(paths.size() - taken, u"file"_s) + u" not imported."_s;
    if (result.withoutMediaInfo > 0)
        notes << QString::number(result.withoutMediaInfo) + u" had no media info."_s;
    m_feedback.notify(title, notes.join(u' '));
    db::Status ordered = m_prefs.AutoSortAddedFiles ? m_list.autoSortFiles() : db::Status();
    if (ordered)
        ordered = m_list.renumberAndPair();
    if (!ordered) {
        m_feedback.error(ordered.message());
        return result;
    }
    result.imported = true;
    if (autoDetect) {
        if (m_prefs.AutodetectAddToHistory)
            m_autoDetect->addCombosToHistory();
        if (m_prefs.AutodetectAddToHardLinks)
            m_autoDetect->addCombosToHardLinks();
    }
    return result;
}

db::Result<QString> FileIntake::currentShowName() const
{
    // Without a usable show id the name is empty, which is no error: the import goes on with an
    // empty name for the sort texts.
    const auto split = providers::splitLongShowId(m_list.context().currentShow);
    if (!split)
        return QString();
    const db::Result<QVariant> name = m_db.scalar(
        u"SELECT name FROM tvshows WHERE provider = :provider AND providerid = :id AND language = :language"_s,
        {{":provider", providers::providerToString(split->provider)},
         {":id", split->providerId},
         {":language", m_list.context().language}});
    if (!name.ok())
        return name.status();
    return name->toString();
}

qsizetype FileIntake::storeBatch(const QStringList& paths, bool autoDetect, ImportResult& result)
{
    // The rename list is a working set that is emptied at every start: the batch is one
    // transaction instead of a commit per file.
    db::Transaction transaction(m_db);
    const db::Result<QVariant> before = m_db.scalar(u"SELECT count(*) FROM rename_files"_s);
    const db::Result<QString> showName = currentShowName();
    for (const db::Status& read : {before.status(), showName.status()}) {
        if (!read) {
            m_feedback.error(read.message());
            return -1;
        }
    }
    const bool probe = m_prefs.EnableFFprobe && m_ffprobe.available();
    // A file already in the list is one the insert leaves out: one look-up of the path, not two.
    // A probe runs a program, though: a file already listed is found before it is probed.
    db::Statement listed =
        m_db.prepare(u"SELECT EXISTS (SELECT 1 FROM rename_files WHERE fullfilename = :path)"_s);
    db::Statement insert = m_db.prepare(u"INSERT INTO rename_files (cleanfilename, fullfilename, sorttext, "
                                        u"audiocodec, audiochannels, audiolayout,"
                                        u" videocodec, videoresolution, videoformat, error, row) VALUES "
                                        u"(:clean, :path, :sort, :ac, :ach, :al, :vc,"
                                        u" :vr, :vf, :error, :row) ON CONFLICT (fullfilename) DO NOTHING"_s);
    const qsizetype count = paths.size();
    qsizetype taken = 0; // paths looked at before a stop
    for (qsizetype i = 0; i < count && !m_feedback.cancelled(); ++i, ++taken) {
        const QString& path = paths[i];
        m_feedback.progress(u"Importing File "_s + QString::number(i + 1) + u" of "_s +
                            QString::number(count));
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString clean = dot >= 0 ? name.left(dot) : name;
        media::ProbeResult media;
        if (probe) {
            listed.reset();
            const bool known = listed.bind(":path", path).next() && listed.int64(0) != 0;
            // A statement left on a row would keep later schema changes (temporary tables) from running.
            listed.reset();
            if (known) {
                ++result.duplicates;
                continue;
            }
            media = m_ffprobe.probe(path);
            if (!media.error.isEmpty())
                ++result.withoutMediaInfo;
        }
        insert.reset();
        insert.bind(":clean", clean)
            .bind(":path", path)
            .bind(":sort", autodetect::makeSortText(clean, m_prefs.AutoDetectCurrentShowOnly, *showName))
            .bind(":row", before->toInt() + result.added);
        media::bindProbeResult(insert, media);
        if (db::Status s = insert.run(); !s) {
            m_feedback.error(s.message());
            return -1;
        }
        if (m_db.changes() == 0) {
            ++result.duplicates;
            continue;
        }
        ++result.added;
        if (autoDetect)
            m_autoDetect->autoDetectFile(path, m_db.lastInsertId());
    }
    m_feedback.progress({});
    // A failure leaves nothing of the batch.
    db::Status status = autoDetect ? m_autoDetect->reorder() : db::Status();
    if (status)
        status = transaction.commit();
    if (!status) {
        m_feedback.error(status.message());
        return -1;
    }
    return taken;
}

} // namespace kelvo::renamelist

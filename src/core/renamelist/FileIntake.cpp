#include "FileIntake.h"

#include "app/Feedback.h"
#include "app/Text.h"
#include "autodetect/AutoDetect.h"
#include "autodetect/FilenameAnalysis.h"
#include "db/Database.h"
#include "db/Prefs.h"
#include "media/FFprobe.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kelvo::renamelist {

namespace {

QString plural(int count, const QString& word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : u"s"_s);
}

void scanInto(const QString& folder, const FileIntake& intake, QSet<QString>& visited, QStringList& files,
              QStringList* unreadable)
{
    const QFileInfo info(folder);
    if (visited.contains(info.canonicalFilePath()))
        return;
    visited.insert(info.canonicalFilePath());
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            scanInto(entry.filePath(), intake, visited, files, unreadable);
        } else if (intake.isMediaFile(entry.fileName())) {
            // A name that is not UTF-8 reads with replacement characters and names no file.
            if (entry.fileName().contains(QChar::ReplacementCharacter) &&
                !QFileInfo::exists(entry.filePath())) {
                if (unreadable)
                    unreadable->append(entry.filePath());
            } else {
                files << entry.filePath();
            }
        }
    }
}

} // namespace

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

FileIntake::FileIntake(const db::Database& db, const db::Prefs& prefs, RenameList& list,
                       const media::FFprobe& ffprobe, autodetect::AutoDetect* autoDetect,
                       app::Feedback& feedback)
    : m_db(db), m_prefs(prefs), m_list(list), m_ffprobe(ffprobe), m_autoDetect(autoDetect),
      m_feedback(feedback)
{
}

bool hasMediaExtension(const QString& fileName, bool allowAudioFiles)
{
    // The extensions of the list, read once: this runs for every file of a folder.
    static const auto extensions = [](bool audio) {
        QSet<QString> set;
        for (const QString& mask : extensionList(audio).remove(u' ').split(u';', Qt::SkipEmptyParts))
            set.insert(mask.mid(1)); // without the "*"
        return set;
    };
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

QStringList FileIntake::scanFolder(const QString& folder, QStringList* unreadable) const
{
    QSet<QString> visited;
    QStringList files;
    scanInto(folder, *this, visited, files, unreadable);
    return files;
}

QStringList FileIntake::collect(const QStringList& paths, QStringList* unreadable) const
{
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            files << scanFolder(path, unreadable);
        else if (isMediaFile(info.fileName()))
            files << path;
    }
    return files;
}

ImportResult FileIntake::importFiles(const QStringList& paths)
{
    ImportResult result;
    if (paths.isEmpty())
        return result;
    const bool autoDetect = m_prefs.AutoDetectShow && m_autoDetect;
    if (autoDetect && !m_autoDetect->batchWarning())
        return result;

    // The rename list is a working set that is emptied at every start: the batch is one
    // transaction instead of a commit per file.
    db::Transaction transaction(m_db);
    const int before = m_db.scalar(u"SELECT count(*) FROM rename_files"_s).toInt();
    const bool probe = m_prefs.EnableFFprobe && m_ffprobe.available();
    db::Statement exists = m_db.prepare(u"SELECT count(*) FROM rename_files WHERE fullfilename = :path"_s);
    db::Statement insert = m_db.prepare(u"INSERT INTO rename_files (cleanfilename, fullfilename, sorttext, "
                                        u"audiocodec, audiochannels, audiolayout,"
                                        u" videocodec, videoresolution, videoformat, error, row) VALUES "
                                        u"(:clean, :path, :sort, :ac, :ach, :al, :vc,"
                                        u" :vr, :vf, :error, :row)"_s);
    const QString currentShowName = [&] {
        const auto split = providers::splitLongShowId(m_list.context().currentShow);
        if (!split)
            return QString();
        return m_db
            .scalar(
                u"SELECT name FROM tvshows WHERE provider = :provider AND providerid = :id AND language = :language"_s,
                {{":provider", providers::providerToString(split->provider)},
                 {":id", split->providerId},
                 {":language", m_list.context().language}})
            .toString();
    }();
    const qsizetype count = paths.size();
    for (qsizetype i = 0; i < count && !m_feedback.cancelled(); ++i) {
        const QString& path = paths[i];
        m_feedback.progress(u"Importing File "_s + QString::number(i + 1) + u" of "_s +
                            QString::number(count));
        exists.reset();
        exists.bind(":path", path);
        const bool duplicate = exists.next() && exists.int64(0) > 0;
        // A statement left on a row would keep later schema changes (temporary tables) from running.
        exists.reset();
        if (duplicate) {
            ++result.duplicates;
            continue;
        }
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString clean = dot >= 0 ? name.left(dot) : name;
        media::ProbeResult media;
        if (probe) {
            media = m_ffprobe.probe(path);
            if (!media.error.isEmpty())
                ++result.withoutMediaInfo;
        }
        insert.reset();
        insert.bind(":clean", clean)
            .bind(":path", path)
            .bind(":sort",
                  autodetect::makeSortText(clean, m_prefs.AutoDetectCurrentShowOnly, currentShowName))
            .bind(":row", before + int(i) + 1);
        media::bindProbeResult(insert, media);
        if (db::Status s = insert.run(); !s) {
            m_feedback.error(s.message());
            return result;
        }
        ++result.added;
        if (autoDetect)
            m_autoDetect->autoDetectFile(path, m_db.lastInsertId());
    }
    m_feedback.progress({});
    if (autoDetect) {
        if (db::Status s = m_autoDetect->reorder(); !s) {
            m_feedback.error(s.message());
            return result; // nothing of the batch stays
        }
    }
    if (db::Status s = transaction.commit(); !s) {
        m_feedback.error(s.message());
        return result;
    }

    const QString title = result.duplicates == 0
                              ? QString(plural(int(count), u"file"_s) + u" added."_s)
                              : QString(plural(result.added, u"file"_s) + u" added, "_s +
                                        plural(result.duplicates, u"duplicate"_s) + u" skipped."_s);
    m_feedback.notify(title, result.withoutMediaInfo > 0
                                 ? QString::number(result.withoutMediaInfo) + u" had no media info."_s
                                 : QString());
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

} // namespace kelvo::renamelist

#include "RenameRun.h"

#include "FileOperations.h"
#include "Nfo.h"
#include "db/Database.h"
#include "db/Prefs.h"
#include "naming/MoveToFolder.h"
#include "renamelist/FileIntake.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <dirent.h>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

namespace {

const QString sameName = u"File skipped - Old Filename is the same as New Filename."_s;

QString plural(int count, const QString& word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : u"s"_s);
}

QString countLine(int count, int failed, int skipped, const QString& word)
{
    QString line = plural(count, word);
    if (failed + skipped > 0)
        line += u": "_s;
    if (failed > 0)
        line += QString::number(failed) + u" failed"_s;
    if (failed > 0 && skipped > 0)
        line += u", "_s;
    if (skipped > 0)
        line += QString::number(skipped) + u" skipped"_s;
    return line + u'.';
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath() + u'/';
}

QString baseNameOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString extensionOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot) : QString();
}

// A side file continues the video's base name with something that is not a letter or a
// digit: "ep1.srt", "ep1.en.srt" and "ep1-forced.srt" belong to ep1.mkv, "ep10.srt" does not.
bool isSideFile(const QString& name, const QString& baseName)
{
    if (!name.startsWith(baseName) || name.size() == baseName.size())
        return false;
    return !name[baseName.size()].isLetterOrNumber();
}

// Shortens `base` at a character boundary so that base + every suffix fits in 255 bytes.
QString fitName(QString base, qsizetype longestSuffixBytes)
{
    const qsizetype limit = 255 - longestSuffixBytes;
    while (!base.isEmpty() && base.toUtf8().size() > limit) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base;
}

// What becomes of the unchanged original that embedding kept, once the file action worked:
// whatever the action leaves at the old place is the video as it was.
void placeBackup(const QString& backup, const QString& oldPath, int action)
{
    // The backup takes the place of what the action left there (the embedded copy).
    const auto replace = [&backup](const QString& target) {
        return ::rename(QFile::encodeName(backup).constData(), QFile::encodeName(target).constData()) == 0;
    };
    const QFileInfo old(oldPath);
    switch (action) {
    case 0:
        QFile::remove(backup);
        break;
    case 1:
        replace(oldPath);
        break;
    case 2:
        replace(old.absolutePath() + u"/Already moved - "_s + old.fileName());
        break;
    case 3:
        QDir().mkpath(old.absolutePath() + u"/KLVO"_s);
        replace(old.absolutePath() + u"/KLVO/"_s + old.fileName());
        break;
    case 4:
        if (replace(oldPath))
            moveFileToTrash(oldPath);
        break;
    default:
        break;
    }
}

} // namespace

QString logLine(const RenamedFile& file)
{
    if (!file.failed)
        return file.message.isEmpty() ? u"RENAMED: "_s + file.oldName + u" -> "_s + file.newName
                                      : u"SKIPPED: "_s + file.oldName + u" - "_s + file.message;
    if (file.message.contains(u"Renaming original mediafile failed"_s))
        return u"SKIPPED: "_s + file.oldName + u" -> "_s + file.newName + u" ("_s + file.message + u')';
    return u"FAILED:  "_s + file.oldName + u" -> "_s + file.newName + u" ("_s + file.message + u')';
}

QString logFileName(const QDateTime& when)
{
    return u"Kelvo "_s + when.toString(u"yyyy-MM-dd HH.mm.ss"_s) + u".log"_s;
}

RunSummary summarize(const QList<RenamedFile>& files, bool similarNamedFiles)
{
    RunSummary s;
    for (const RenamedFile& f : files) {
        int& count = f.mediaFile ? s.media : s.extra;
        int& failed = f.mediaFile ? s.mediaFailed : s.extraFailed;
        int& skipped = f.mediaFile ? s.mediaSkipped : s.extraSkipped;
        ++count;
        if (f.failed)
            ++failed;
        else if (!f.message.isEmpty())
            ++skipped;
    }
    s.title = u"Attempted to rename "_s + plural(s.media + s.extra, u"File"_s);
    s.text = u"Summary: \n"_s + countLine(s.media, s.mediaFailed, s.mediaSkipped, u"Media File"_s);
    if (similarNamedFiles)
        s.text += u'\n' + (s.extra == 0 ? u"No extra files found."_s
                                        : countLine(s.extra, s.extraFailed, s.extraSkipped, u"Extra File"_s));
    s.text += u"\n\nNOTE:\n- Skipped files, often indicate that a file already had the same name.\n"
              u"- Failed files can be triggered several reason (wrong access rights, adding METADATA to "
              u"invalid video"
              u" files, conflicting files, etc.)."_s;
    if (s.mediaFailed + s.extraFailed > 0)
        s.kind = app::Feedback::Kind::Error;
    else if (s.mediaSkipped + s.extraSkipped > 0)
        s.kind = app::Feedback::Kind::Warning;
    return s;
}

db::Status ensureJournal(const db::Database& db)
{
    return db.execScript(
        u"CREATE TABLE IF NOT EXISTS rename_runs (run Integer PRIMARY KEY AUTOINCREMENT,"
        u" started DateTime NOT NULL, undone Boolean NOT NULL DEFAULT 0);"
        u"CREATE TABLE IF NOT EXISTS rename_journal (run Integer NOT NULL, seq Integer NOT NULL,"
        u" oldpath Text NOT NULL, newpath Text NOT NULL, size LargeInt, mtime LargeInt);"
        u"CREATE TABLE IF NOT EXISTS rename_journal_folders (run Integer NOT NULL, path Text NOT NULL);"_s);
}

struct RenameRun::Row
{
    qint64 episodeId = 0;
    qint64 fileId = 0;
    QString cleanFileName;
    QString gridText;
    bool titleManual = false;
    QString provider;
    qint64 providerId = 0;
    QString fullFileName;
    QString firstAired;
    qint64 tvdbId = -1;
    int season = 0;
    int episode = 0;
    QString showTitle;
    QString overview;
    QString network;
    int airSeason = 0;
    int dvdSeason = 0;
};

RenameRun::RenameRun(const db::Database& db, const db::Prefs& prefs, renamelist::RenameList& list,
                     app::Feedback& feedback, QString dataFolder, FFmpeg ffmpeg)
    : m_db(db), m_prefs(prefs), m_list(list), m_feedback(feedback), m_dataFolder(std::move(dataFolder)),
      m_ffmpeg(std::move(ffmpeg))
{
}

QHash<qint64, RenameRun::Row> RenameRun::readRows()
{
    // One pass over the pairs: a query per file would scan the list once for every file.
    QHash<qint64, Row> rows;
    db::Statement select = m_db.prepare(
        u"SELECT r.episodeid, f.fileid, r.cleanfilename, r.gridtext, r.titleManual, e.provider, e.providerid,"
        u" f.fullfilename, r.firstaired, ifnull(t.tvdbid, -1), r.season, r.episode, t.nameyear, e.overview,"
        u" t.network, e.airseason, e.dvdseason FROM rename_episodes r JOIN rename_files f ON f.fileid = "
        u"r.fileid"
        u" JOIN episodes e ON e.episodeid = r.episodeid LEFT JOIN tvshows t ON t.provider = e.provider"
        u" AND t.providerid = e.providerid AND t.language = e.language WHERE r.fileid > 0"_s);
    while (select.next()) {
        if (rows.contains(select.int64(1)))
            continue;
        rows.insert(select.int64(1),
                    Row{select.int64(0), select.int64(1), select.text(2), select.text(3),
                        select.int64(4) != 0, select.text(5), select.int64(6), select.text(7), select.text(8),
                        select.int64(9), select.integer(10), select.integer(11), select.text(12),
                        select.text(13), select.text(14), select.integer(15), select.integer(16)});
    }
    return rows;
}

QString RenameRun::destinationFolder(const Row& row, bool create, QStringList* createdFolders)
{
    if (!m_prefs.MoveToFolder)
        return folderOf(row.fullFileName);
    const QString base = naming::moveToFolderBase(m_prefs, row.fullFileName);
    const naming::EpisodeOrder order = m_list.context().order;
    // When the folder format names nothing that changes within a season, the folder is built
    // once per show and season.
    const QString seasonKey =
        m_folderPerSeason ? base + u'\x1f' + row.provider + u'\x1f' + QString::number(row.providerId) +
                                u'\x1f' + QString::number(order.dvd ? row.dvdSeason : row.airSeason)
                          : QString();
    QString planned = m_folderParts.value(seasonKey);
    if (planned.isEmpty()) {
        // The folder part as the resolver will build it, to learn which folders are new.
        planned = base + m_list.names().buildNewName(m_prefs.MoveToFolder_PathFormat, row.episodeId, false,
                                                     order, false, true);
        if (!planned.endsWith(u'/'))
            planned += u'/';
        if (m_folderPerSeason)
            m_folderParts.insert(seasonKey, planned);
    }
    if (!create)
        return QDir::cleanPath(planned) + u'/';
    // A folder made or found once in this run is not looked for again.
    if (const auto known = m_folders.constFind(planned); known != m_folders.constEnd())
        return *known;
    if (createdFolders) {
        for (QString folder = QDir::cleanPath(planned); !QFileInfo::exists(folder) && folder.size() > 1;
             folder = QFileInfo(folder).absolutePath())
            createdFolders->append(folder);
    }
    const QString resolved = naming::resolveMoveToFolder(m_list.names(), m_prefs, row.episodeId, base,
                                                         m_list.context().order, m_feedback);
    if (!resolved.isEmpty())
        m_folders.insert(planned, resolved);
    return resolved;
}

QString RenameRun::embed(const Row& row, const QString& newBase, RenamedFile& video)
{
    Metadata metadata;
    metadata.title = m_prefs.MetaDataTitleIsFilename
                         ? newBase
                         : m_list.names().buildNewName(m_prefs.MetaDataTitleFormatString, row.episodeId, true,
                                                       {}, false, false);
    metadata.show = row.showTitle;
    metadata.firstAired = row.firstAired;
    metadata.network = row.network;
    metadata.overview = row.overview;
    metadata.season = row.season;
    metadata.episode = row.episode;
    const QString id = QString::number(row.providerId);
    metadata.tvdbId = row.provider == u"TVDB"_s ? id
                      : row.tvdbId >= 1         ? QString::number(row.tvdbId)
                                                : QString();
    metadata.tmdbId = row.provider == u"TMDB"_s ? id : QString();
    metadata.imdbId = row.provider == u"IMDB"_s ? id : QString();
    metadata.tvmazeId = row.provider == u"TVMAZE"_s ? id : QString();
    const QString answer = embedMetadata(m_ffmpeg, row.fullFileName, metadata);
    if (!answer.contains(u"ERROR: "_s))
        return answer;
    video.failed = true;
    video.message = answer;
    return {};
}

// Noon of the first-aired day, local time; now when the date cannot be read. Kept per date:
// every local-time conversion reads the time-zone file again.
qint64 RenameRun::airedMoment(const QString& firstAired)
{
    const QDate date = QDate::fromString(firstAired.left(10), Qt::ISODate);
    if (!date.isValid())
        return QDateTime::currentMSecsSinceEpoch();
    auto known = m_airedMoments.find(date);
    if (known == m_airedMoments.end())
        known = m_airedMoments.insert(date, QDateTime(date, QTime(12, 0)).toMSecsSinceEpoch());
    return *known;
}

const QStringList& RenameRun::listing(const QString& folder)
{
    auto it = m_listings.find(folder);
    if (it == m_listings.end()) {
        // Names only, straight from the directory: the few side files are looked at closer
        // when they are found, so entries of unknown type are kept here.
        QStringList files;
        if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
            while (const dirent* entry = ::readdir(dir)) {
                if (entry->d_type == DT_DIR || std::strcmp(entry->d_name, ".") == 0 ||
                    std::strcmp(entry->d_name, "..") == 0)
                    continue;
                files.append(QFile::decodeName(entry->d_name));
            }
            ::closedir(dir);
        }
        std::sort(files.begin(), files.end());
        it = m_listings.insert(folder, files);
    }
    return *it;
}

void RenameRun::journal(qint64 runId, const QString& oldPath, const QString& newPath, qint64 size,
                        qint64 modified)
{
    m_journalInsert.reset();
    (void)m_journalInsert.bind(":run", runId)
        .bind(":seq", m_journalSeq++)
        .bind(":old", oldPath)
        .bind(":new", newPath)
        .bind(":size", size)
        .bind(":mtime", modified)
        .run();
}

void RenameRun::resetCaches()
{
    // Codes that differ from episode to episode within a season.
    static const QRegularExpression episodeCodes(u"%(E|T(?!VDBID)|D|\\.?[ACLVRF])"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
    m_folderPerSeason = !episodeCodes.match(m_prefs.MoveToFolder_PathFormat).hasMatch();
    m_listings.clear();
    m_folders.clear();
    m_folderParts.clear();
    m_airedMoments.clear();
}

QList<PlannedRename> RenameRun::plan()
{
    QList<PlannedRename> planned;
    resetCaches();
    const QHash<qint64, Row> rows = readRows();
    for (const renamelist::FileEntry& file : m_list.files()) {
        const auto found = rows.constFind(file.fileId);
        if (found == rows.constEnd())
            continue;
        const Row* row = &*found;
        const QString base =
            row->titleManual && m_prefs.EnableInlineFilenameEditing ? row->gridText : row->cleanFileName;
        QString extension = extensionOf(row->fullFileName);
        extension = m_prefs.SetCapsExtensions == 1 ? extension.toUpper() : extension.toLower();
        planned.append(
            {row->fullFileName, destinationFolder(*row, false, nullptr) + fitName(base, 32) + extension});
    }
    return planned;
}

QList<RenamedFile> RenameRun::run()
{
    QList<RenamedFile> results;
    const QList<renamelist::FileEntry> files = m_list.files();
    if (m_running || files.isEmpty())
        return results;
    if (m_prefs.ShowRenameWarning &&
        m_feedback.ask(u"Kelvo"_s,
                       u"You are about to rename (at least) "_s + QString::number(files.size()) +
                           u" files.\n\nAre you sure you want to continue?"_s,
                       app::Feedback::Kind::Warning, {u"OK"_s, u"Cancel"_s}) != 0)
        return results;
    m_running = true;
    m_upperExtensions = m_prefs.SetCapsExtensions == 1;
    m_lastShow = {};
    // The journal and the new paths are committed in batches: a crash between files leaves
    // every file at its old or its new path and loses at most the last batch's journal. A
    // batch ends after a quarter of a second or 2,000 files, so a slow copy is journalled
    // at once and a fast run does not wait for the disk every few hundred files.
    std::optional<db::Transaction> batch(std::in_place, m_db);
    QElapsedTimer batchAge;
    batchAge.start();
    int batchFiles = 0;
    if (db::Status s = ensureJournal(m_db); !s) {
        m_running = false;
        m_feedback.error(s.message());
        return results;
    }
    (void)m_db.exec(u"INSERT INTO rename_runs (started) VALUES (datetime('now'))"_s);
    const qint64 runId = m_db.lastInsertId();

    resetCaches();
    m_mediaMasks = renamelist::extensionList(m_prefs.AllowAudioFiles).remove(u' ');
    m_journalSeq = 0;
    m_journalInsert = m_db.prepare(u"INSERT INTO rename_journal (run, seq, oldpath, newpath, size, mtime)"
                                   u" VALUES (:run, :seq, :old, :new, :size, :mtime)"_s);
    m_pathUpdate = m_db.prepare(
        u"UPDATE rename_files SET fullfilename = :path, cleanfilename = :clean WHERE fileid = :id"_s);
    const QHash<qint64, Row> rows = readRows();
    for (qsizetype r = 0; r < files.size(); ++r) {
        if (!batch) {
            batch.emplace(m_db);
            batchAge.start();
            batchFiles = 0;
        }
        m_feedback.progress(u"Renaming file "_s + QString::number(r + 1) + u" of "_s +
                            QString::number(files.size()));
        const auto row = rows.constFind(files[r].fileId);
        if (row == rows.constEnd())
            results.append({{}, {}, true, u"Database error - could not retrieve episode details"_s, false});
        else
            handleRow(*row, runId, results);
        if (++batchFiles >= 2000 || batchAge.elapsed() >= 250) {
            (void)batch->commit();
            batch.reset();
        }
    }
    if (batch)
        (void)batch->commit();
    m_listings.clear();
    m_feedback.progress({});

    const RunSummary summary = summarize(results, m_prefs.RenameSimilarNamedFiles);
    if (m_prefs.CreateLogFile) {
        QStringList lines;
        for (const RenamedFile& file : std::as_const(results))
            lines << logLine(file);
        const QString name = logFileName(QDateTime::currentDateTime());
        QString path = m_prefs.AutoLog && !m_prefs.AutoLogPath.isEmpty()
                           ? m_prefs.AutoLogPath + u'/' + name
                           : m_feedback.saveFileName(u"Save Rename Log File"_s, name);
        if (!path.isEmpty()) {
            QFile log(path);
            // A log that cannot be written is reported; the run still finishes.
            if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                log.write((lines.join(u'\n') + u'\n').toUtf8()) < 0)
                m_feedback.error(u"The rename log could not be written to "_s + path + u": "_s +
                                 log.errorString());
        }
    }
    if (m_prefs.ShowRenameSummary)
        m_feedback.ask(summary.title, summary.text, summary.kind, {u"OK"_s});
    if (m_prefs.ClearListsAfterRename)
        (void)m_list.clearAll();
    m_running = false;
    return results;
}

void RenameRun::handleRow(const Row& row, qint64 runId, QList<RenamedFile>& results)
{
    RenamedFile video{row.fullFileName, {}, false, {}, true};
    const QString sourceFolder = folderOf(row.fullFileName);
    const QString oldBase = baseNameOf(row.fullFileName);
    const std::optional<FileStamp> source = fileStamp(row.fullFileName);
    const bool exists = source.has_value();
    if (!exists) {
        video.failed = true;
        video.message = u"Original video file does not exists."_s;
    }
    QStringList createdFolders;
    const QString destination = exists ? destinationFolder(row, true, &createdFolders) : QString();
    // A destination given back exists as a folder: the resolver made sure of it.
    if (exists && destination.isEmpty()) {
        video.failed = true;
        video.message = u"Unable to find or create destination directory."_s;
    }
    for (const QString& folder : std::as_const(createdFolders))
        if (QFileInfo(folder).isDir())
            (void)m_db.exec(u"INSERT INTO rename_journal_folders (run, path) VALUES (:run, :path)"_s,
                            {{":run", runId}, {":path", folder}});

    // Side files go with their video; their suffixes count for the length of the name.
    struct SideFile
    {
        QString name;
        FileStamp stamp;
    };
    QList<SideFile> sideFiles;
    qsizetype longestSuffix = extensionOf(row.fullFileName).toUtf8().size();
    if (m_prefs.RenameSimilarNamedFiles) {
        // Each source folder is listed once per run; the names that start with the base
        // name are found by a binary search in the sorted listing.
        const QStringList& names = listing(sourceFolder);
        for (auto it = std::lower_bound(names.begin(), names.end(), oldBase);
             it != names.end() && it->startsWith(oldBase); ++it) {
            const QString& name = *it;
            if (name.size() == oldBase.size() + extensionOf(row.fullFileName).size() &&
                sourceFolder + name == row.fullFileName)
                continue;
            if (m_mediaMasks.contains(u'*' + extensionOf(name) + u';') || !isSideFile(name, oldBase))
                continue;
            const std::optional<FileStamp> stamp = fileStamp(sourceFolder + name);
            if (!stamp)
                continue; // a folder or something else that is not a file
            sideFiles.append({name, *stamp});
            longestSuffix = std::max(longestSuffix, name.mid(oldBase.size()).toUtf8().size());
        }
    }
    const QString newBase =
        fitName(row.titleManual && m_prefs.EnableInlineFilenameEditing ? row.gridText : row.cleanFileName,
                longestSuffix);
    const auto cased = [this](const QString& extension) {
        return m_upperExtensions ? extension.toUpper() : extension.toLower();
    };
    const bool datesSet = m_prefs.CreationDate_EspisodeFirstAired;
    const qint64 momentMs = datesSet ? airedMoment(row.firstAired) : QDateTime::currentMSecsSinceEpoch();
    QString backup;
    if (!video.failed) {
        video.newName = destination + newBase + cased(extensionOf(row.fullFileName));
        if (m_prefs.AddMetaData)
            backup = embed(row, newBase, video);
    }
    if (!video.failed) {
        if (video.newName.compare(video.oldName, Qt::CaseInsensitive) == 0) {
            video.message = sameName;
        } else {
            video.message = executeFileAction(video.oldName, video.newName, m_prefs.AfterFileMove,
                                              m_prefs.AllwaysOverwrite);
            video.failed = !video.message.isEmpty();
            if (!video.failed && !backup.isEmpty())
                placeBackup(backup, video.oldName, m_prefs.AfterFileMove);
            if (!video.failed) {
                // Part of the run's batch: the new path is known from here on.
                m_pathUpdate.reset();
                (void)m_pathUpdate.bind(":path", video.newName)
                    .bind(":clean", newBase)
                    .bind(":id", row.fileId)
                    .run();
            }
        }
        if (m_prefs.CreationDate_EspisodeFirstAired && !video.failed)
            setFileDateTime(video.newName, momentMs);
        // Recorded as it now stands, so that undo can tell it apart from a later change.
        if (!video.failed && video.message.isEmpty()) {
            if (m_prefs.AddMetaData) {
                const FileStamp now = fileStamp(video.newName).value_or(FileStamp());
                journal(runId, video.oldName, video.newName, now.size, now.modified);
            } else {
                journal(runId, video.oldName, video.newName, source->size,
                        datesSet ? momentMs : source->modified);
            }
        }
    }
    results.append(video);

    const auto shows = providers::makeLongShowId(row.providerId, providers::providerFromString(row.provider));
    if (!destination.isEmpty() && m_prefs.SaveExtra_ShowBannerAndNFO && shows != m_lastShow) {
        const QString showFolder = QFileInfo(QDir::cleanPath(destination)).absolutePath() + u'/';
        saveShowExtras(m_db, m_prefs, m_dataFolder, showFolder, shows, row.episodeId, m_upperExtensions);
    }
    m_lastShow = shows;
    if (!destination.isEmpty() && m_prefs.SaveExtra_EpsiodeNFO) {
        const QString nfo = destination + newBase + (m_upperExtensions ? u".NFO"_s : u".nfo"_s);
        writeEpisodeNfo(m_db, m_prefs, row.episodeId, nfo);
        if (m_prefs.CreationDate_EspisodeFirstAired)
            setFileDateTime(nfo, momentMs);
    }

    for (const SideFile& sideFile : std::as_const(sideFiles)) {
        const QString side = sourceFolder + sideFile.name;
        const QString& name = sideFile.name;
        QString renamed = name;
        renamed.replace(0, oldBase.size(), newBase);
        const QString extension = extensionOf(renamed);
        renamed = renamed.left(renamed.size() - extension.size()) + cased(extension);
        RenamedFile file{
            side, (destination.isEmpty() ? sourceFolder : destination) + renamed, false, {}, false};
        if (video.failed) {
            file.failed = true;
            file.message = u"File not renamed - Renaming original mediafile failed."_s;
        } else if (file.newName.compare(file.oldName, Qt::CaseInsensitive) != 0) {
            file.message = executeFileAction(file.oldName, file.newName, m_prefs.AfterFileMove,
                                             m_prefs.AllwaysOverwrite);
            file.failed = !file.message.isEmpty();
        } else {
            file.message = sameName;
        }
        if (m_prefs.CreationDate_EspisodeFirstAired && !file.failed)
            setFileDateTime(file.newName, momentMs);
        if (!file.failed && file.message.isEmpty())
            journal(runId, file.oldName, file.newName, sideFile.stamp.size,
                    datesSet ? momentMs : sideFile.stamp.modified);
        results.append(file);
    }
}

QList<UndoneFile> RenameRun::undoLastRun(bool dryRun)
{
    QList<UndoneFile> undone;
    if (!ensureJournal(m_db))
        return undone;
    const QVariant run = m_db.scalar(u"SELECT max(run) FROM rename_runs WHERE undone = 0"_s);
    if (!run.isValid())
        return undone;
    struct Entry
    {
        QString oldPath, newPath;
        qint64 size, mtime;
    };
    QList<Entry> entries;
    db::Statement select = m_db.prepare(
        u"SELECT oldpath, newpath, size, mtime FROM rename_journal WHERE run = :run ORDER BY seq DESC"_s);
    select.bind(":run", run);
    while (select.next())
        entries.append({select.text(0), select.text(1), select.int64(2), select.int64(3)});
    for (const Entry& entry : std::as_const(entries)) {
        UndoneFile file{entry.newPath, entry.oldPath, {}};
        const std::optional<FileStamp> now = fileStamp(entry.newPath);
        if (!now)
            file.problem = u"it is no longer at "_s + entry.newPath;
        else if (now->size != entry.size || now->modified != entry.mtime)
            file.problem = u"it was changed after the rename"_s;
        else if (QFileInfo::exists(entry.oldPath))
            file.problem = u"another file now has its old name"_s;
        else if (!dryRun) {
            QDir().mkpath(folderOf(entry.oldPath));
            const QString message = moveOrCopyFile(entry.newPath, entry.oldPath, false, false);
            if (!message.isEmpty())
                file.problem = message;
            else
                (void)m_db.exec(u"UPDATE rename_files SET fullfilename = :old WHERE fullfilename = :new"_s,
                                {{":old", entry.oldPath}, {":new", entry.newPath}});
        }
        undone.append(file);
    }
    if (!dryRun) {
        // Folders the run made go again when nothing else moved in.
        db::Statement folders = m_db.prepare(
            u"SELECT path FROM rename_journal_folders WHERE run = :run ORDER BY length(path) DESC"_s);
        folders.bind(":run", run);
        while (folders.next())
            QDir().rmdir(folders.text(0));
        (void)m_db.exec(u"UPDATE rename_runs SET undone = 1 WHERE run = :run"_s, {{":run", run}});
    }
    return undone;
}

} // namespace kelvo::rename

#include "RenameRun.h"

#include "FileOperations.h"
#include "JournalWriter.h"
#include "NameClashes.h"
#include "Nfo.h"
#include "app/Paths.h"
#include "app/Text.h"
#include "db/Database.h"
#include "db/Prefs.h"
#include "naming/MoveToFolder.h"
#include "renamelist/FileIntake.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

namespace {

QString countLine(int count, int failed, int skipped, const QString& word)
{
    QString line = app::plural(count, word);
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

const QString& notRegularText()
{
    static const QString text = u"File skipped - not a regular file (a pipe, socket or device)."_s;
    return text;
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

} // namespace

QString logLine(const RenamedFile& file)
{
    // A name may hold a line feed: escaped, it cannot split the log.
    const QString oldName = printableName(file.oldName);
    const QString newName = printableName(file.newName);
    const QString message = printableName(file.message);
    if (!file.failed)
        return message.isEmpty() ? u"RENAMED: "_s + oldName + u" -> "_s + newName
                                 : u"SKIPPED: "_s + oldName + u" - "_s + message;
    if (message.contains(u"Renaming original mediafile failed"_s))
        return u"SKIPPED: "_s + oldName + u" -> "_s + newName + u" ("_s + message + u')';
    return u"FAILED:  "_s + oldName + u" -> "_s + newName + u" ("_s + message + u')';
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
    s.title = u"Attempted to rename "_s + app::plural(s.media + s.extra, u"File"_s);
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

namespace {

QPair<qint64, qint64> keyOf(const FileIdentity& identity)
{
    return {identity.device, identity.inode};
}

} // namespace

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

// One file of the plan: where it is, where it goes, and who it is now.
struct RenameRun::PlannedFile
{
    RenamedFile result;
    FileIdentity source;
    int seq = -1; // its journal row in the run; -1 when the run leaves it alone
    qint64 expectedModified = -1;
};

// The video of one list entry and the side files that share its base name, as the disk
// holds them before the run.
struct RenameRun::Found
{
    std::optional<FileIdentity> video; // empty: missing, or a link that reaches no file
    bool notRegular = false;           // there, but a pipe, socket or device
    QList<PlannedFile> sideFiles;      // their old names and identities
    qsizetype longestSuffix = 0;       // in bytes, counting the video's own extension
};

struct RenameRun::PlannedRow
{
    const Row* row = nullptr;
    QString destination; // the folder, with "/"; empty when the video is missing
    qint64 device = -1;  // the file system of the destination, once it is made
    QString newBase;
    qint64 moment = 0;
    PlannedFile video;
    QList<PlannedFile> sideFiles;
    int journalEnd = 0; // the journal rows up to this row's last file
};

RenameRun::RenameRun(const db::Database& db, const db::Prefs& prefs, renamelist::RenameList& list,
                     app::Feedback& feedback, QString dataFolder, FFmpeg ffmpeg)
    : m_db(db), m_prefs(prefs), m_list(list), m_feedback(feedback), m_dataFolder(std::move(dataFolder)),
      m_ffmpeg(std::move(ffmpeg))
{
}

RenameRun::~RenameRun() = default;

QList<RenameRun::ListedFile> RenameRun::listedFiles() const
{
    QList<ListedFile> files;
    db::Statement select =
        m_db.prepare(u"SELECT fileid, fullfilename FROM rename_files ORDER BY row, rowid"_s);
    while (select.next())
        files.append({select.int64(0), select.text(1)});
    return files;
}

QHash<qint64, RenameRun::Row> RenameRun::readRows(qsizetype expected)
{
    // One pass over the pairs: a query per file would scan the list once for every file. The
    // show's title, overview and network are only embedded; the typed title only counts when
    // it was typed.
    QHash<qint64, Row> rows;
    rows.reserve(expected);
    db::Statement select = m_db.prepare(uR"sql(
SELECT r.episodeid, f.fileid, r.cleanfilename, iif(r.titleManual, r.gridtext, NULL), r.titleManual,
 e.provider, e.providerid, f.fullfilename, r.firstaired, ifnull(t.tvdbid, -1), r.season, r.episode,
 iif(?1, t.nameyear, NULL), iif(?1, e.overview, NULL), iif(?1, t.network, NULL), e.airseason, e.dvdseason
FROM rename_episodes r JOIN rename_files f ON f.fileid = r.fileid
JOIN episodes e ON e.episodeid = r.episodeid
LEFT JOIN tvshows t ON t.provider = e.provider AND t.providerid = e.providerid AND t.language = e.language
WHERE r.fileid > 0
)sql"_s);
    select.bind(1, qint64(m_prefs.AddMetaData ? 1 : 0));
    // Texts most rows share are read once and shared: ten thousand copies of one provider or
    // date would be made, and freed, for nothing.
    struct Shared
    {
        QByteArray bytes;
        QString text;
    };
    Shared provider, firstAired, showTitle, network;
    const auto shared = [&select](Shared& last, int column) {
        const QByteArrayView bytes = select.utf8(column);
        if (bytes != last.bytes) {
            last.bytes = bytes.toByteArray();
            last.text = select.text(column);
        }
        return last.text;
    };
    while (select.next()) {
        if (rows.contains(select.int64(1)))
            continue;
        rows.insert(select.int64(1),
                    Row{select.int64(0), select.int64(1), select.text(2), select.text(3),
                        select.int64(4) != 0, shared(provider, 5), select.int64(6), select.text(7),
                        shared(firstAired, 8), select.int64(9), select.integer(10), select.integer(11),
                        shared(showTitle, 12), select.text(13), shared(network, 14), select.integer(15),
                        select.integer(16)});
    }
    return rows;
}

// The destination folder as the run will make it, ending with "/".
QString RenameRun::plannedFolder(const Row& row)
{
    if (!m_prefs.MoveToFolder)
        return app::folderWithSlash(row.fullFileName);
    const QString base = naming::moveToFolderBase(m_prefs, row.fullFileName);
    const naming::EpisodeOrder order = m_list.context().order;
    // When the folder format names nothing that changes within a season, the folder is built
    // once per show and season.
    const int season = order.dvd ? row.dvdSeason : row.airSeason;
    // The list is mostly in season order: the row before usually names the same folder.
    FolderKey& last = m_lastFolder;
    if (m_folderPerSeason && last.season == season && last.providerId == row.providerId &&
        last.provider == row.provider && last.base == base)
        return last.folder;
    const QString seasonKey = m_folderPerSeason
                                  ? base + u'\x1f' + row.provider + u'\x1f' +
                                        QString::number(row.providerId) + u'\x1f' + QString::number(season)
                                  : QString();
    if (const auto known = m_folderParts.constFind(seasonKey);
        m_folderPerSeason && known != m_folderParts.cend()) {
        last = {base, row.provider, row.providerId, season, *known};
        return *known;
    }
    QString folder = base + m_list.names().buildNewName(m_prefs.MoveToFolder_PathFormat, row.episodeId, false,
                                                        order, false, true);
    // A doubled "/" names the same folder; written once, the names in the log and the list
    // are the ones the user would type.
    static const QRegularExpression doubled(u"/{2,}"_s);
    folder.replace(doubled, u"/"_s);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (m_folderPerSeason) {
        m_folderParts.insert(seasonKey, folder);
        last = {base, row.provider, row.providerId, season, folder};
    }
    return folder;
}

// Makes the destination folder when missing; empty when it cannot be made. `device` is the
// file system it is on.
QString RenameRun::makeFolder(const QString& folder, qint64* device)
{
    // A folder made or found once in this run is not looked for again; most rows go where
    // the row before went.
    if (folder.isEmpty() || m_lastMade.path != folder) {
        if (const auto known = m_folders.constFind(folder); known != m_folders.constEnd()) {
            m_lastMade = *known;
        } else {
            QStringList created;
            for (QString path = QDir::cleanPath(folder); path.size() > 1 && !QFileInfo::exists(path);
                 path = QFileInfo(path).absolutePath())
                created.append(path);
            QDir().mkpath(folder);
            struct stat info;
            if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                naming::reportUncreatableFolder(m_feedback, folder);
                return {};
            }
            for (const QString& path : std::as_const(created))
                if (QFileInfo(path).isDir())
                    m_journal->post({JournalChange::Kind::Folder, -1, 0, 0, 0, path, {}});
            m_lastMade = {folder, qint64(info.st_dev)};
            m_folders.insert(folder, m_lastMade);
        }
    }
    *device = m_lastMade.device;
    return m_lastMade.path;
}

QString RenameRun::embed(const Row& row, const QString& newBase, const QString& folder, RenamedFile& video)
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
    const QString answer = embedMetadata(m_ffmpeg, row.fullFileName, folder, metadata);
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

std::shared_ptr<const RenameRun::Listing> RenameRun::listing(const QString& folder)
{
    // Held while the folder is read: a second thread asking for it waits rather than reads it
    // again.
    std::lock_guard lock(m_listingsMutex);
    if (const auto known = m_listings.constFind(folder); known != m_listings.constEnd())
        return *known;
    // Names only, straight from the directory: the few side files are looked at closer when
    // they are found, so entries of unknown type are kept here.
    auto listed = std::make_shared<Listing>();
    listed->folder = folder;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_type == DT_DIR || std::strcmp(entry->d_name, ".") == 0 ||
                std::strcmp(entry->d_name, "..") == 0)
                continue;
            const QString name = QFile::decodeName(entry->d_name);
            // A name that is not UTF-8 reads with replacement characters and cannot be spelt
            // again to reach the file.
            if (name.contains(QChar::ReplacementCharacter) &&
                QFile::encodeName(name) != QByteArrayView(entry->d_name))
                listed->unreadable.insert(name);
            listed->names.append(name);
        }
        ::closedir(dir);
    }
    std::sort(listed->names.begin(), listed->names.end());
    m_listings.insert(folder, listed);
    return listed;
}

void RenameRun::resetCaches()
{
    // Codes that differ from episode to episode within a season.
    static const QRegularExpression episodeCodes(u"%(E|T(?!VDBID)|D|\\.?[ACLVRF])"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
    m_folderPerSeason = !episodeCodes.match(m_prefs.MoveToFolder_PathFormat).hasMatch();
    m_listings.clear();
    m_folders.clear();
    m_lastMade = {};
    m_folderParts.clear();
    m_lastFolder = {};
    m_airedMoments.clear();
    m_made.clear();
    m_waiting.clear();
    m_plannedFrom.clear();
    m_movedAt.clear();
    m_moves = 0;
    m_upperExtensions = m_prefs.SetCapsExtensions == 1;
    m_action = Action(m_prefs.AfterFileMove); // a value out of range is refused file by file
    m_mediaMasks = renamelist::extensionList(m_prefs.AllowAudioFiles).remove(u' ');
}

RenameRun::Found RenameRun::find(const QString& video, std::shared_ptr<const Listing>& folder)
{
    Found found;
    const std::optional<FileIdentity> source = fileIdentity(video);
    // A link counts when it reaches a file. A pipe, socket or device is never opened: reading
    // a pipe waits for a writer for ever.
    if (source && (source->link ? fileStamp(video).has_value() : source->regular))
        found.video = source;
    found.notRegular = source && !found.video && !source->link;
    const QString sourceFolder = app::folderWithSlash(video);
    const QString oldBase = app::baseNameOf(video);
    const QString extension = app::extensionOf(video);
    // Side files go with their video; their suffixes count for the length of the name.
    found.longestSuffix = extension.toUtf8().size();
    if (!m_prefs.RenameSimilarNamedFiles)
        return found;
    // Each source folder is listed once per run; the names that start with the base name are
    // found by a binary search in the sorted listing.
    if (!folder || folder->folder != sourceFolder)
        folder = listing(sourceFolder);
    const Listing& listed = *folder;
    const QStringList& names = listed.names;
    for (auto it = std::lower_bound(names.begin(), names.end(), oldBase);
         it != names.end() && it->startsWith(oldBase); ++it) {
        const QString& name = *it;
        if (name.size() == oldBase.size() + extension.size() && sourceFolder + name == video)
            continue;
        if (m_mediaMasks.contains(u'*' + app::extensionOf(name) + u';') || !isSideFile(name, oldBase))
            continue;
        PlannedFile side;
        side.result = {sourceFolder + name, {}, false, {}, false};
        if (listed.unreadable.contains(name)) {
            side.result.failed = true;
            side.result.message = u"File not renamed - its name is not valid UTF-8."_s;
            found.sideFiles.append(side);
            continue;
        }
        const std::optional<FileIdentity> id = fileIdentity(sourceFolder + name);
        if (!id)
            continue; // a folder, or gone since the listing
        if (id->link ? !isRegularFile(sourceFolder + name) : !id->regular) {
            side.result.message = notRegularText();
            found.sideFiles.append(side);
            continue;
        }
        side.source = *id;
        found.sideFiles.append(side);
        found.longestSuffix = std::max(found.longestSuffix, name.mid(oldBase.size()).toUtf8().size());
    }
    return found;
}

QList<RenameRun::PlannedRow> RenameRun::buildPlan(const QHash<qint64, Row>& rows,
                                                  const QList<ListedFile>& files, const FoundAt& foundAt)
{
    QList<PlannedRow> plan;
    plan.reserve(files.size());
    const bool datesSet = m_prefs.CreationDate_EspisodeFirstAired;
    const auto cased = [this](const QString& extension) {
        return m_upperExtensions ? extension.toUpper() : extension.toLower();
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        PlannedRow planned;
        const auto paired = rows.constFind(files[i].fileId);
        if (paired == rows.constEnd()) {
            planned.video.result = {
                {}, {}, true, u"Database error - could not retrieve episode details"_s, false};
            plan.append(std::move(planned));
            continue;
        }
        const Row& row = *paired;
        planned.row = &row;
        PlannedFile& video = planned.video;
        video.result = {row.fullFileName, {}, false, {}, true};
        const QString sourceFolder = app::folderWithSlash(row.fullFileName);
        const QString oldBase = app::baseNameOf(row.fullFileName);
        const QString extension = app::extensionOf(row.fullFileName);
        Found& found = foundAt(i);
        if (!found.video) {
            video.result.failed = true;
            video.result.message = found.notRegular
                                       ? u"Error: not a regular file (a pipe, socket or device)."_s
                                       : u"Original video file does not exists."_s;
        } else {
            video.source = *found.video;
            planned.destination = plannedFolder(row);
        }
        planned.moment = datesSet ? airedMoment(row.firstAired) : 0;
        planned.sideFiles = std::move(found.sideFiles);

        planned.newBase =
            fitName(row.titleManual && m_prefs.EnableInlineFilenameEditing ? row.gridText : row.cleanFileName,
                    found.longestSuffix);
        const QString target = planned.destination.isEmpty() ? sourceFolder : planned.destination;
        if (!video.result.failed)
            video.result.newName = target + planned.newBase + cased(extension);
        for (PlannedFile& side : planned.sideFiles) {
            if (!side.result.message.isEmpty())
                continue; // left alone, as the plan decided
            QString renamed = side.result.oldName.mid(sourceFolder.size());
            renamed.replace(0, oldBase.size(), planned.newBase);
            const QString sideExtension = app::extensionOf(renamed);
            side.result.newName =
                target + renamed.left(renamed.size() - sideExtension.size()) + cased(sideExtension);
        }
        plan.append(std::move(planned));
    }
    return plan;
}

QList<PlannedRename> RenameRun::plannedMoves(const QList<PlannedRow>& plan)
{
    QList<PlannedRename> moves;
    moves.reserve(plan.size() * 2);
    for (const PlannedRow& row : plan) {
        if (!row.row || row.video.result.failed)
            continue;
        moves.append({row.video.result.oldName, row.video.result.newName});
        for (const PlannedFile& side : row.sideFiles)
            if (side.result.message.isEmpty())
                moves.append({side.result.oldName, side.result.newName});
    }
    return moves;
}

QList<PlannedRename> RenameRun::plan()
{
    resetCaches();
    const QList<ListedFile> files = listedFiles();
    const QHash<qint64, Row> rows = readRows(files.size());
    Found current;
    std::shared_ptr<const Listing> folder;
    return plannedMoves(buildPlan(rows, files, [&](qsizetype i) -> Found& {
        current = find(files[i].path, folder);
        return current;
    }));
}

QList<JournalEntry> RenameRun::journalEntries(QList<PlannedRow>& plan)
{
    QList<JournalEntry> entries;
    entries.reserve(plan.size() * 2);
    m_waiting.reserve(size_t(plan.size()) * 2);
    m_plannedFrom.reserve(plan.size() * 2);
    const auto add = [&](PlannedFile& file, qint64 moment) {
        if (file.result.failed || !file.result.message.isEmpty() ||
            file.result.newName.compare(file.result.oldName, Qt::CaseInsensitive) == 0)
            return;
        file.expectedModified = moment > 0 ? moment : file.source.modified;
        file.seq = int(entries.size());
        entries.append({file.result.oldName, file.result.newName,
                        keptOriginalPath(file.result.oldName, m_action), file.source.size,
                        file.expectedModified, file.source.modified, file.source.device, file.source.inode,
                        file.source.modifiedNs});
        m_waiting.push_back({keyOf(file.source), file.seq});
        m_plannedFrom.append(file.result.oldName);
    };
    for (PlannedRow& row : plan) {
        add(row.video, row.moment);
        for (PlannedFile& side : row.sideFiles)
            add(side, row.moment);
        row.journalEnd = int(entries.size());
    }
    // Sorted once and searched only when a destination is taken: cheaper than a hash table
    // filled file by file.
    std::stable_sort(m_waiting.begin(), m_waiting.end());
    m_movedAt.assign(size_t(entries.size()), 0);
    return entries;
}

void RenameRun::markDone(const PlannedFile& file, const QString& keptAt,
                         const std::optional<FileIdentity>& known)
{
    // Recorded as the file now stands, so that undo can tell it apart from a later change.
    const FileIdentity now = known ? *known : fileIdentity(file.result.newName).value_or(FileIdentity());
    if (file.seq >= 0 && keyOf(now) == keyOf(file.source))
        m_movedAt[size_t(file.seq)] = ++m_moves;
    else
        m_made.insert(keyOf(now), file.result.oldName);
    if (file.seq < 0)
        return;
    if (keptAt.isEmpty() && now.size == file.source.size && now.modified == file.expectedModified)
        m_journal->post({JournalChange::Kind::DoneAsPlanned, file.seq, 0, 0, 0, {}, {}});
    else // a copy's change time tells undo whether anybody wrote to it since
        m_journal->post(
            {JournalChange::Kind::Done, file.seq, now.size, now.modified, 0, keptAt, {}, now.changedNs});
}

void RenameRun::markNotDone(const PlannedFile& file)
{
    if (file.seq >= 0)
        m_journal->post({JournalChange::Kind::NotDone, file.seq, 0, 0, 0, {}, {}});
}

QString RenameRun::replaceRefusal(const QString& destination, qint64 device, qint64 inode) const
{
    // Overwriting is about files that were there before the run: what this run made, and what
    // it has still to move, are never replaced.
    const QPair<qint64, qint64> key{device, inode};
    if (const auto made = m_made.constFind(key); made != m_made.constEnd())
        return u"Error: Destination File already exists - this run renamed "_s + *made + u" to "_s +
               destination;
    const auto [first, last] = std::equal_range(m_waiting.begin(), m_waiting.end(), Waiting{key, -1});
    if (first == last)
        return {};
    // The same file may be planned twice; the one moved last is where it now is.
    const auto moved = std::max_element(first, last, [this](const Waiting& a, const Waiting& b) {
        return m_movedAt[size_t(a.seq)] < m_movedAt[size_t(b.seq)];
    });
    if (m_movedAt[size_t(moved->seq)] > 0)
        return u"Error: Destination File already exists - this run renamed "_s + m_plannedFrom[moved->seq] +
               u" to "_s + destination;
    return u"Error: Destination File already exists - "_s + destination +
           u" is itself to be renamed in this run"_s;
}

QList<RenamedFile> RenameRun::run()
{
    QList<RenamedFile> results;
    m_logFailed = false;
    const QList<ListedFile> files = listedFiles();
    if (m_running || files.isEmpty())
        return results;
    if (m_prefs.ShowRenameWarning &&
        m_feedback.ask(u"Kelvo"_s,
                       u"You are about to rename (at least) "_s + QString::number(files.size()) +
                           u" files.\n\nAre you sure you want to continue?"_s,
                       app::Feedback::Kind::Warning, {u"OK"_s, u"Cancel"_s}) != 0)
        return results;
    m_running = true;
    m_lastShow = {};
    resetCaches();
    // The disk is read on a second thread while the pairs come from the database: the listing
    // and the identity of every file are most of the plan's cost. The files are read in
    // groups; once the pairs are in, the planner takes groups too whenever the one it needs
    // next is not ready, so both cores read the disk.
    constexpr qsizetype group = 64;
    const qsizetype groups = (files.size() + group - 1) / group;
    std::vector<Found> found(size_t(files.size()));
    std::atomic<qsizetype> nextGroup = 0;
    const std::unique_ptr<std::atomic<bool>[]> groupRead(new std::atomic<bool>[size_t(groups)]());
    // Reads one more group; false when every group is taken.
    const auto readGroup = [&](std::shared_ptr<const Listing>& folder) {
        const qsizetype taken = nextGroup.fetch_add(1, std::memory_order_relaxed);
        if (taken >= groups)
            return false;
        for (qsizetype i = taken * group; i < std::min(files.size(), (taken + 1) * group); ++i)
            found[size_t(i)] = find(files[i].path, folder);
        groupRead[size_t(taken)].store(true, std::memory_order_release);
        groupRead[size_t(taken)].notify_one();
        return true;
    };
    std::thread finder([&] {
        std::shared_ptr<const Listing> folder;
        while (readGroup(folder)) {
        }
    });
    QHash<qint64, Row> rows = readRows(files.size());
    std::shared_ptr<const Listing> folder;
    QList<PlannedRow> plan = buildPlan(rows, files, [&](qsizetype i) -> Found& {
        std::atomic<bool>& read = groupRead[size_t(i / group)];
        while (!read.load(std::memory_order_acquire)) {
            // Groups are taken in order: when none is left, the one needed is being read.
            if (!readGroup(folder))
                read.wait(false, std::memory_order_acquire);
        }
        return found[size_t(i)];
    });
    finder.join();
    found.clear();
    // Names that meet would fail file by file halfway through: the run is refused whole.
    if (const QString clashes = nameClashes(plannedMoves(plan)); !clashes.isEmpty()) {
        m_feedback.error(clashes);
        m_running = false;
        return results;
    }
    // The metadata, NFO and artwork of a row read the database while files move; without
    // them the journal gets a thread of its own.
    const bool threaded =
        !m_prefs.AddMetaData && !m_prefs.SaveExtra_EpsiodeNFO && !m_prefs.SaveExtra_ShowBannerAndNFO;
    m_journal = std::make_unique<JournalWriter>(m_db, int(m_action));
    const auto notJournalled = [&](qsizetype from) {
        for (qsizetype r = from; r < plan.size(); ++r) {
            RenamedFile video = plan[r].video.result;
            if (!video.failed) {
                video.failed = true;
                video.message = u"File not renamed - the rename journal could not be written."_s;
            }
            results.append(video);
        }
    };
    if (!m_journal->start(journalEntries(plan), threaded)) {
        m_feedback.error(u"Nothing was renamed: the rename journal could not be written.\n\n"_s +
                         m_journal->status().message());
        notJournalled(0);
        m_journal.reset();
        m_running = false;
        return results;
    }
    // A stop between two rows leaves the rest planned but untouched: undo finds them in place.
    for (qsizetype r = 0; r < plan.size() && !m_feedback.cancelled(); ++r) {
        if (!m_journal->planned(plan[r].journalEnd)) {
            m_feedback.error(u"The rename journal could not be written: the files from "_s +
                             QString::number(r + 1) + u" on were not renamed.\n\n"_s +
                             m_journal->status().message());
            notJournalled(r);
            break;
        }
        m_feedback.progress(u"Renaming file "_s + QString::number(r + 1) + u" of "_s +
                            QString::number(plan.size()));
        if (r + 1 < plan.size()) {
            // The plan was built long ago and is out of the cache by now: the next row's pair
            // and side files are asked for while this row's files move.
            const PlannedRow& next = plan.at(r + 1);
            __builtin_prefetch(next.row);
            __builtin_prefetch(next.sideFiles.constData());
        }
        handleRow(plan[r], results);
        m_journal->commitIfDue();
    }
    // The plan's memory is given back while the journal's last batch is committed.
    m_journal->windDown();
    plan = {};
    rows = {};
    m_listings.clear();
    m_journal->finish(); // the connection is this thread's again
    m_journal.reset();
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
                log.write((lines.join(u'\n') + u'\n').toUtf8()) < 0 || !log.flush()) {
                m_logFailed = true;
                m_feedback.error(u"The rename log could not be written to "_s + path + u": "_s +
                                 log.errorString());
            }
        }
    }
    if (m_prefs.ShowRenameSummary)
        m_feedback.ask(summary.title, summary.text, summary.kind, {u"OK"_s});
    if (m_prefs.ClearListsAfterRename)
        (void)m_list.clearAll(); // the files are renamed; a list left full is shown as it is
    m_running = false;
    return results;
}

// The file action for one planned file, and what the journal and the list learn of it.
void RenameRun::handleFile(PlannedFile& file, const PlannedRow& planned, const QString& content,
                           qint64 moment)
{
    RenamedFile& result = file.result;
    QString keptAt;
    FileAction action{m_action, m_prefs.AllwaysOverwrite,
                      [this](const QString& destination, const FileIdentity& existing) {
                          return replaceRefusal(destination, existing.device, existing.inode);
                      },
                      content, file.source};
    // A file of the plan stays in m_waiting for the whole run: what it left behind, or the
    // file itself where the action failed, is still the user's.
    result.message = executeFileAction(result.oldName, result.newName, action, &keptAt);
    if (!content.isEmpty() && !result.message.isEmpty())
        QFile::remove(content); // the embedded copy made for this file and not placed
    if (result.message == sameFileMessage()) {
        markNotDone(file); // the file already has its name: nothing to take back
        return;
    }
    result.failed = !result.message.isEmpty();
    if (result.failed) {
        markNotDone(file);
        return;
    }
    // A plain rename within one file system keeps the file as it was planned; anything else
    // (a copy, a link made anew, an embedded copy) is looked at where it now is, after its date
    // is set. The planned file's date is left to the journal's writer, which sets it before
    // the file's mark is committed; a run stopped in between leaves the file planned, with its
    // old date, and undo knows it by its identity.
    std::optional<FileIdentity> now;
    if (m_action == Action::Move && content.isEmpty() && !file.source.link &&
        planned.device == file.source.device) {
        now = file.source;
        now->modified = moment > 0 ? moment : file.source.modified;
        if (moment > 0 && !m_journal->behind())
            m_journal->post({JournalChange::Kind::Dated, -1, 0, moment, 0, result.newName, {}});
        else if (moment > 0)
            setFileDateTime(result.newName, moment); // the writer has enough to do
    } else if (moment > 0) {
        setFileDateTime(result.newName, moment);
    }
    if (result.mediaFile) {
        // Part of the run's batch: the new path is known from here on.
        m_journal->post(
            {JournalChange::Kind::ListPath, -1, 0, 0, planned.row->fileId, result.newName, planned.newBase});
    }
    markDone(file, keptAt, now);
}

void RenameRun::handleRow(PlannedRow& planned, QList<RenamedFile>& results)
{
    PlannedFile& videoFile = planned.video;
    RenamedFile& video = videoFile.result;
    if (!planned.row) {
        results.append(video);
        return;
    }
    const Row& row = *planned.row;
    QString destination;
    if (!video.failed) {
        destination = makeFolder(planned.destination, &planned.device);
        if (destination.isEmpty()) {
            video.failed = true;
            video.message = u"Unable to find or create destination directory."_s;
            markNotDone(videoFile);
        }
    }
    const qint64 moment = m_prefs.CreationDate_EspisodeFirstAired ? planned.moment : 0;
    if (!video.failed) {
        if (video.newName.compare(video.oldName, Qt::CaseInsensitive) == 0) {
            video.message = sameFileMessage();
        } else if (m_prefs.AddMetaData && sameFile(video.oldName, video.newName)) {
            video.message = sameFileMessage();
            markNotDone(videoFile);
        } else {
            QString content;
            if (m_prefs.AddMetaData) {
                content = embed(row, planned.newBase, destination, video);
                if (!content.isEmpty() && videoFile.seq >= 0) {
                    // The copy is what undo will find at the new path: it is recorded before
                    // it gets there.
                    const FileIdentity made = fileIdentity(content).value_or(FileIdentity());
                    m_journal->post({JournalChange::Kind::NewSize,
                                     videoFile.seq,
                                     made.size,
                                     moment > 0 ? moment : made.modified,
                                     0,
                                     {},
                                     {}});
                    m_journal->commitNow();
                }
            }
            if (video.failed)
                markNotDone(videoFile);
            else
                handleFile(videoFile, planned, content, moment);
        }
    }
    results.append(video);

    if (m_prefs.SaveExtra_ShowBannerAndNFO) {
        const auto shows =
            providers::makeLongShowId(row.providerId, providers::providerFromString(row.provider));
        if (!destination.isEmpty() && shows != m_lastShow) {
            const QString showFolder = QFileInfo(QDir::cleanPath(destination)).absolutePath() + u'/';
            saveShowExtras(m_db, m_prefs, m_dataFolder, showFolder, shows, row.episodeId, m_upperExtensions);
        }
        m_lastShow = shows;
    }
    if (!destination.isEmpty() && m_prefs.SaveExtra_EpsiodeNFO) {
        const QString nfo = destination + planned.newBase + (m_upperExtensions ? u".NFO"_s : u".nfo"_s);
        writeEpisodeNfo(m_db, m_prefs, row.episodeId, nfo);
        if (moment > 0)
            setFileDateTime(nfo, moment);
    }

    for (PlannedFile& side : planned.sideFiles) {
        RenamedFile& file = side.result;
        if (!file.message.isEmpty()) {
            // decided by the plan: a name that cannot be spelt again, or not a file to open
        } else if (video.failed) {
            file.failed = true;
            file.message = u"File not renamed - Renaming original mediafile failed."_s;
            markNotDone(side);
        } else if (file.newName.compare(file.oldName, Qt::CaseInsensitive) != 0) {
            handleFile(side, planned, {}, moment);
        } else {
            file.message = sameFileMessage();
        }
        results.append(file);
    }
}

UndoReport RenameRun::undoLastRun(bool dryRun, bool giveUp)
{
    return rename::undoLastRun(m_db, m_feedback, dryRun, giveUp);
}

} // namespace kelvo::rename

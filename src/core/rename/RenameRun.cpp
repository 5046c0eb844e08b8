#include "RenamePlan.h"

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
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

RenameRun::RenameRun(const db::Database& db, const db::Prefs& prefs, renamelist::RenameList& list,
                     app::Feedback& feedback, QString dataFolder, FFmpeg ffmpeg)
    : m_db(db), m_prefs(prefs), m_list(list), m_feedback(feedback), m_dataFolder(std::move(dataFolder)),
      m_ffmpeg(std::move(ffmpeg))
{
}

RenameRun::~RenameRun() = default;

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
                         : m_list.names().renameRowName(m_prefs.MetaDataTitleFormatString, row.episodeId);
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
    // A stop ends ffmpeg at once; the copy it was writing goes with it.
    const QString answer = embedMetadata(m_ffmpeg, row.fullFileName, folder, metadata,
                                         [this] { return m_feedback.cancelled(); });
    if (!answer.contains(u"ERROR: "_s))
        return answer;
    video.failed = true;
    video.message = answer;
    return {};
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
    QHash<qint64, Row> rows;
    QList<PlannedRow> plan = planAll(files, rows);
    // Names that meet would fail file by file halfway through: the run is refused whole.
    if (const QString clashes = nameClashes(plannedMoves(plan)); !clashes.isEmpty()) {
        m_feedback.error(clashes);
        m_running = false;
        return results;
    }
    if (runJournalled(plan, rows, results))
        finishRun(results);
    m_running = false;
    return results;
}

// The files that were not renamed because the journal could not be written, from row `from`.
void RenameRun::notJournalled(const QList<PlannedRow>& plan, qsizetype from, QList<RenamedFile>& results)
{
    for (qsizetype r = from; r < plan.size(); ++r) {
        RenamedFile video = plan[r].video.result;
        if (!video.failed) {
            video.failed = true;
            video.message = u"File not renamed - the rename journal could not be written."_s;
        }
        results.append(video);
    }
}

bool RenameRun::runJournalled(QList<PlannedRow>& plan, QHash<qint64, Row>& rows, QList<RenamedFile>& results)
{
    // The metadata, NFO and artwork of a row read the database while files move; without
    // them the journal gets a thread of its own.
    const bool threaded =
        !m_prefs.AddMetaData && !m_prefs.SaveExtra_EpisodeNFO && !m_prefs.SaveExtra_ShowBannerAndNFO;
    m_journal = std::make_unique<JournalWriter>(m_db, int(m_action));
    if (!m_journal->start(journalEntries(plan), threaded)) {
        m_feedback.error(u"Nothing was renamed: the rename journal could not be written.\n\n"_s +
                         m_journal->status().message());
        notJournalled(plan, 0, results);
        m_journal.reset();
        return false;
    }
    // A stop between two rows leaves the rest planned but untouched: undo finds them in place.
    for (qsizetype r = 0; r < plan.size() && !m_feedback.cancelled(); ++r) {
        if (!m_journal->planned(plan[r].journalEnd)) {
            m_feedback.error(u"The rename journal could not be written: the files from "_s +
                             QString::number(r + 1) + u" on were not renamed.\n\n"_s +
                             m_journal->status().message());
            notJournalled(plan, r, results);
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
    return true;
}

// What follows the moves: the log, the summary and the list emptied when the user asks.
void RenameRun::finishRun(const QList<RenamedFile>& results)
{
    if (m_prefs.CreateLogFile) {
        const QString name = logFileName(QDateTime::currentDateTime());
        const QString path = m_prefs.AutoLog && !m_prefs.AutoLogPath.isEmpty()
                                 ? m_prefs.AutoLogPath + u'/' + name
                                 : m_feedback.saveFileName(u"Save Rename Log File"_s, name);
        // A log that cannot be written is reported; the run still finishes.
        if (const QString error = path.isEmpty() ? QString() : writeRunLog(results, path); !error.isEmpty()) {
            m_logFailed = true;
            m_feedback.error(u"The rename log could not be written to "_s + path + u": "_s + error);
        }
    }
    if (m_prefs.ShowRenameSummary) {
        const RunSummary summary = summarize(results, m_prefs.RenameSimilarNamedFiles);
        m_feedback.ask(summary.title, summary.text, summary.kind, {u"OK"_s});
    }
    if (m_prefs.ClearListsAfterRename) {
        // The files are renamed whatever the list says; a list left full is shown as it is.
        if (const db::Status cleared = m_list.clearAll(); !cleared)
            m_feedback.error(cleared.message());
    }
}

// The file action for one planned file, and what the journal and the list learn of it.
void RenameRun::handleFile(PlannedFile& file, const PlannedRow& planned, const QString& content,
                           qint64 moment)
{
    RenamedFile& result = file.result;
    QString keptAt;
    FileAction action{m_action, m_prefs.AlwaysOverwrite,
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

// The show's banner and NFO in the show folder, once per show in a row, and the episode's NFO.
void RenameRun::saveExtras(const PlannedRow& planned, const QString& destination, qint64 moment)
{
    const Row& row = *planned.row;
    if (m_prefs.SaveExtra_ShowBannerAndNFO) {
        const auto shows =
            providers::makeLongShowId(row.providerId, providers::providerFromString(row.provider));
        if (!destination.isEmpty() && shows != m_lastShow) {
            const QString showFolder = QFileInfo(QDir::cleanPath(destination)).absolutePath() + u'/';
            saveShowExtras(m_db, m_prefs, m_dataFolder, showFolder, shows, row.episodeId, m_upperExtensions);
        }
        m_lastShow = shows;
    }
    if (!destination.isEmpty() && m_prefs.SaveExtra_EpisodeNFO) {
        const QString nfo = destination + planned.newBase + (m_upperExtensions ? u".NFO"_s : u".nfo"_s);
        writeEpisodeNfo(m_db, m_prefs, row.episodeId, nfo);
        if (moment > 0)
            setFileDateTime(nfo, moment);
    }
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
    const qint64 moment = m_prefs.CreationDate_EpisodeFirstAired ? planned.moment : 0;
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
    saveExtras(planned, destination, moment);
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

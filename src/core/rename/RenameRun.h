#pragma once

#include "FileOperations.h"
#include "Journal.h"
#include "JournalWriter.h"
#include "Metadata.h"
#include "RunLog.h"
#include "Undo.h"
#include "app/Feedback.h"
#include "db/Database.h"
#include "renamelist/RenameList.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kelvo::rename {

// One file the run would move, for a dry run.
struct PlannedRename
{
    QString oldName;
    QString newName;
};

// The rename run over the whole list: destination folders, the file action, the new paths
// written back, file dates and the files that share the video's base name.
//
// The whole run is planned first (every old and new path, each file's size and time) and
// that plan is committed to a journal before the first file is touched; files are marked
// done as they go. A run that is stopped at any moment leaves every file at its old or its
// new path, and undo takes back what the journal and the disk agree on.
class RenameRun
{
public:
    // `dataFolder` holds the show artwork that show folders receive.
    RenameRun(const db::Database& db, const db::Prefs& prefs, renamelist::RenameList& list,
              app::Feedback& feedback, QString dataFolder, FFmpeg ffmpeg = FFmpeg());
    ~RenameRun();

    // Runs after the warning question (when the preferences ask for it); returns the
    // records, empty when the user declined or a run is already under way.
    QList<RenamedFile> run();
    // What run() would do with the paired files, without touching anything: the same plan
    // the run follows.
    QList<PlannedRename> plan();
    // Whether the last run's log was asked for and could not be written.
    bool logFailed() const { return m_logFailed; }

    // Moves the files of the last run that was not undone back where they were; see
    // rename::undoLastRun().
    UndoReport undoLastRun(bool dryRun, bool giveUp = false);

private:
    struct Row;
    struct PlannedFile;
    struct PlannedRow;
    struct Found;
    // Gives the disk's answer for the list's file at an index; may wait for it to be read. The
    // plan takes the side files over.
    using FoundAt = std::function<Found&(qsizetype)>;
    // A file of the list, in list order: all the run needs of it before the pairs are read.
    struct ListedFile
    {
        qint64 fileId = 0;
        QString path;
    };
    QList<ListedFile> listedFiles() const;
    QHash<qint64, Row> readRows(qsizetype expected);
    QList<PlannedRow> planAll(const QList<ListedFile>& files, QHash<qint64, Row>& rows);
    // Moves the planned files under the journal; false when the journal could not be started
    // and nothing was renamed.
    bool runJournalled(QList<PlannedRow>& plan, QHash<qint64, Row>& rows, QList<RenamedFile>& results);
    static void notJournalled(const QList<PlannedRow>& plan, qsizetype from, QList<RenamedFile>& results);
    void finishRun(const QList<RenamedFile>& results);
    QList<PlannedRow> buildPlan(const QHash<qint64, Row>& rows, const QList<ListedFile>& files,
                                const FoundAt& foundAt);
    // What the disk holds for one video of the list and the files beside it. `folder` is the
    // caller's last listing: most videos share their folder with the one before.
    struct Listing;
    Found find(const QString& video, std::shared_ptr<const Listing>& folder);
    // Every file the plan moves, old and new path.
    static QList<PlannedRename> plannedMoves(const QList<PlannedRow>& plan);
    QString plannedFolder(const Row& row);
    QString makeFolder(const QString& folder, qint64* device);
    void handleRow(PlannedRow& planned, QList<RenamedFile>& results);
    void saveExtras(const PlannedRow& planned, const QString& destination, qint64 moment);
    void handleFile(PlannedFile& file, const PlannedRow& planned, const QString& content, qint64 moment);
    // Embeds the metadata into a new file in the destination folder; its path, or empty with
    // `video` failed.
    QString embed(const Row& row, const QString& newBase, const QString& folder, RenamedFile& video);
    // The names in a source folder, sorted, and those of them that are not UTF-8; read once
    // per run. Safe to call from the threads that read the disk for the plan.
    struct Listing
    {
        QString folder;
        QStringList names;
        QSet<QString> unreadable;
    };
    std::shared_ptr<const Listing> listing(const QString& folder);
    qint64 airedMoment(const QString& firstAired);
    // Forgets what an earlier run or plan learnt: the preferences or the disk may have changed.
    void resetCaches();
    // The plan's files as the journal records them, numbered in the order they will move.
    QList<JournalEntry> journalEntries(QList<PlannedRow>& plan);
    void markDone(const PlannedFile& file, const QString& keptAt, const std::optional<FileIdentity>& known);
    void markNotDone(const PlannedFile& file);
    QString replaceRefusal(const QString& destination, qint64 device, qint64 inode) const;

    const db::Database& m_db;
    const db::Prefs& m_prefs;
    renamelist::RenameList& m_list;
    app::Feedback& m_feedback;
    QString m_dataFolder;
    FFmpeg m_ffmpeg;
    Action m_action = Action::Move;
    bool m_running = false;
    bool m_logFailed = false;
    bool m_upperExtensions = false;
    providers::LongShowId m_lastShow;
    struct MadeFolder
    {
        QString path;
        qint64 device = -1; // the file system it is on
    };
    QHash<QString, MadeFolder> m_folders; // destination folders made or found in this run
    MadeFolder m_lastMade;
    QHash<QString, QString> m_folderParts; // show and season -> folder part, when the format allows
    struct FolderKey
    {
        QString base, provider;
        qint64 providerId = -1;
        int season = -1;
        QString folder;
    } m_lastFolder; // the last of them looked up
    bool m_folderPerSeason = false;
    std::unique_ptr<JournalWriter> m_journal;                  // while a run is under way
    QHash<QString, std::shared_ptr<const Listing>> m_listings; // source folder -> its names, for one run
    std::mutex m_listingsMutex;
    // Files this run made anew (copies, embedded copies) -> where they came from. A file it
    // moved keeps its identity and is found among the waiting ones instead.
    QHash<QPair<qint64, qint64>, QString> m_made;
    // Every file the plan set out to move, by identity, with its journal row; sorted once.
    struct Waiting
    {
        QPair<qint64, qint64> key;
        int seq = -1;
        bool operator<(const Waiting& other) const { return key < other.key; }
    };
    std::vector<Waiting> m_waiting;
    QStringList m_plannedFrom;  // old path by journal row
    std::vector<int> m_movedAt; // by journal row: when it was moved with its identity, 0 before
    int m_moves = 0;
    QString m_mediaMasks;
    QHash<QDate, qint64> m_airedMoments;
};

} // namespace kelvo::rename

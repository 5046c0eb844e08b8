#pragma once

#include "Metadata.h"
#include "app/Feedback.h"
#include "renamelist/RenameList.h"

#include <QDateTime>
#include <QHash>

namespace kelvo::rename {

// What became of one file in a rename run.
struct RenamedFile
{
    QString oldName;
    QString newName;
    bool failed = false;
    QString message; // empty: renamed; set without `failed`: skipped
    bool mediaFile = false;
};

// The counts of a run and the summary the user is shown.
struct RunSummary
{
    int media = 0, mediaFailed = 0, mediaSkipped = 0;
    int extra = 0, extraFailed = 0, extraSkipped = 0;
    QString title;
    QString text;
    app::Feedback::Kind kind = app::Feedback::Kind::Information;
};

// "RENAMED: …", "SKIPPED: …" or "FAILED:  …".
QString logLine(const RenamedFile& file);
// "Kelvo 2026-12-14 13.05.09.log"
QString logFileName(const QDateTime& when);
RunSummary summarize(const QList<RenamedFile>& files, bool similarNamedFiles);

// One file the run would move, for a dry run.
struct PlannedRename
{
    QString oldName;
    QString newName;
};

// One file an undo handled.
struct UndoneFile
{
    QString path; // where the file was
    QString restoredTo;
    QString problem; // empty when it went back
};

// The rename run over the whole list: destination folders, the file action, the new paths
// written back, file dates and the files that share the video's base name. Every moved
// file is recorded in a journal so that the run can be undone.
class RenameRun
{
public:
    // `dataFolder` holds the show artwork that show folders receive.
    RenameRun(const db::Database& db, const db::Prefs& prefs, renamelist::RenameList& list,
              app::Feedback& feedback, QString dataFolder, FFmpeg ffmpeg = FFmpeg());

    // Runs after the warning question (when the preferences ask for it); returns the
    // records, empty when the user declined or a run is already under way.
    QList<RenamedFile> run();
    // What run() would do with the paired videos, without touching anything.
    QList<PlannedRename> plan();

    // Moves the files of the last run that was not undone back where they were.
    QList<UndoneFile> undoLastRun(bool dryRun);

private:
    struct Row;
    QHash<qint64, Row> readRows();
    QString destinationFolder(const Row& row, bool create, QStringList* createdFolders);
    void handleRow(const Row& row, qint64 runId, QList<RenamedFile>& results);
    // Embeds the metadata; the kept original's path, or empty with `video` failed.
    QString embed(const Row& row, const QString& newBase, RenamedFile& video);
    // The names in a source folder, sorted; read once per run.
    const QStringList& listing(const QString& folder);
    qint64 airedMoment(const QString& firstAired);
    // Forgets what an earlier run or plan learnt: the preferences or the disk may have changed.
    void resetCaches();
    void journal(qint64 runId, const QString& oldPath, const QString& newPath, qint64 size, qint64 modified);

    const db::Database& m_db;
    const db::Prefs& m_prefs;
    renamelist::RenameList& m_list;
    app::Feedback& m_feedback;
    QString m_dataFolder;
    FFmpeg m_ffmpeg;
    bool m_running = false;
    bool m_upperExtensions = false;
    providers::LongShowId m_lastShow;
    int m_journalSeq = 0;
    QHash<QString, QString> m_folders;     // destination folders made or found in this run
    QHash<QString, QString> m_folderParts; // show and season -> folder part, when the format allows
    bool m_folderPerSeason = false;
    db::Statement m_journalInsert;
    db::Statement m_pathUpdate;
    QHash<QString, QStringList> m_listings; // source folder -> its names sorted, for one run
    QString m_mediaMasks;
    QHash<QDate, qint64> m_airedMoments;
};

// The journal tables; created when missing, so older databases stay as they are.
db::Status ensureJournal(const db::Database& db);

} // namespace kelvo::rename

#include "Undo.h"

#include "Trash.h"
#include "app/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

namespace {

bool isEntry(const std::optional<FileIdentity>& file, qint64 device, qint64 inode)
{
    return file && file->device == device && file->inode == inode;
}

// The original's time to the nanosecond where the journal knows it.
qint64 oldTimeNs(const UndoEntry& entry)
{
    return entry.oldMtimeNs >= 0 ? entry.oldMtimeNs : entry.oldMtime * 1'000'000;
}

// A copy the run was making when it stopped has no recorded change time: its content is
// compared with the original before it may go.
bool needsContentCheck(const UndoEntry& entry, const UndoLook& look)
{
    if (entry.state != JournalState::Planned || entry.keptPath.isEmpty() || !look.atNew)
        return false;
    const bool original = isEntry(look.atOld, entry.device, entry.inode);
    const bool kept = isEntry(look.atKept, entry.device, entry.inode);
    return look.atNew->size == entry.size && (original || kept) &&
           (look.atNew->modified == entry.mtime || look.atNew->modified == entry.oldMtime);
}

UndoDecision judgeMove(const UndoEntry& entry, const UndoLook& look, bool planned, bool original)
{
    const std::optional<FileIdentity>& now = look.atNew;
    if (!now) {
        if (original)
            return {planned ? UndoStep::Skip : UndoStep::AlreadyBack, {}};
        // Moved back across file systems by an undo that stopped before it could say so: a
        // new entry, with the file's size and one of its two times.
        const std::optional<FileIdentity>& back = look.atOld;
        if (!planned && back && back->size == entry.size &&
            (back->modified == entry.oldMtime || back->modified == entry.mtime))
            return {UndoStep::AlreadyBack, {}};
        return {UndoStep::Refuse, u"it is no longer at "_s + entry.newPath};
    }
    // Ours: as the journal recorded it (an undo sets the old time before it moves a file, and
    // may have stopped between the two), or, for a file the run was still working on, the
    // very file that was planned (a move keeps it).
    const bool ours =
        (now->size == entry.size && (now->modified == entry.mtime || now->modified == entry.oldMtime)) ||
        (planned && isEntry(now, entry.device, entry.inode));
    if (!ours)
        return {UndoStep::Refuse, u"it was changed after the rename"_s};
    if (look.atOld)
        return {UndoStep::Refuse, u"another file now has its old name"_s};
    return {UndoStep::MoveBack, {}};
}

UndoDecision judgeCopy(const UndoEntry& entry, const UndoLook& look, bool planned, bool original)
{
    const std::optional<FileIdentity>& now = look.atNew;
    const bool keptThere = isEntry(look.atKept, entry.device, entry.inode);
    if (!now) {
        if (original)
            return {planned ? UndoStep::Skip : UndoStep::AlreadyBack, {}};
        return {UndoStep::Refuse, u"the copy is no longer at "_s + entry.newPath};
    }
    bool ours = false;
    if (keptThere && isEntry(now, look.atKept->device, look.atKept->inode)) {
        ours = true; // a second name of the original (a hard link): removing it loses nothing
    } else {
        const bool sizeAndTime = now->size == entry.size && (now->modified == entry.mtime ||
                                                             (planned && now->modified == entry.oldMtime));
        // Size and time can be set back by anyone; the change time cannot.
        if (planned)
            ours = sizeAndTime && look.copyMatchesOriginal.value_or(false);
        else
            ours = sizeAndTime && (entry.changedNs < 0 || now->changedNs == entry.changedNs);
    }
    if (!ours)
        return {UndoStep::Refuse, u"the copy was changed after the rename"_s};
    if (!original && !keptThere)
        return {UndoStep::Refuse, u"the original is not where the rename left it: "_s + entry.keptPath};
    if (!original && look.atOld)
        return {UndoStep::Refuse, u"another file now has its old name"_s};
    return {original ? UndoStep::RemoveCopy : UndoStep::BringBackAndRemoveCopy, {}};
}

// The undo of one run, file by file.
class UndoExecutor
{
public:
    UndoExecutor(const db::Database& db, app::Feedback& feedback, const UndoRun& run, bool dryRun)
        : m_db(db), m_feedback(feedback), m_run(run), m_dryRun(dryRun)
    {
    }

    void undo(UndoReport& report);
    // Commits what came back; a complete undo also removes the run's folders and marks the
    // run undone.
    db::Status finish(bool complete);

private:
    QString execute(const UndoEntry& entry, const UndoDecision& decision, const UndoLook& look);
    void restoreTime(const QString& path, const UndoEntry& entry);
    db::Status record(const UndoEntry& entry);
    db::Status commitIfDue(bool now);
    void removeTemporaries();

    const db::Database& m_db;
    app::Feedback& m_feedback;
    const UndoRun& m_run;
    bool m_dryRun = false;
    std::optional<db::Transaction> m_batch;
    QElapsedTimer m_batchAge;
    int m_batchFiles = 0;
    // Prepared once for the whole run: a run of 50,000 files would otherwise compile them
    // 100,000 times.
    std::optional<db::Statement> m_listBack, m_markBack;
    QString m_lastFolder; // made or found by the last file moved back
};

void UndoExecutor::restoreTime(const QString& path, const UndoEntry& entry)
{
    if (entry.oldMtime >= 0)
        (void)setEntryModifiedNs(path, oldTimeNs(entry)); // the file is back; its old time is a courtesy
}

QString UndoExecutor::execute(const UndoEntry& entry, const UndoDecision& decision, const UndoLook& look)
{
    switch (decision.step) {
    case UndoStep::MoveBack: {
        // Most files go back to the folder the one before went to: it is made once.
        const QString folder = app::folderWithSlash(entry.oldPath);
        if (folder != m_lastFolder) {
            QDir().mkpath(folder);
            m_lastFolder = folder;
        }
        // The old time is set first: a move across file systems carries it along, and an
        // undo stopped in between still knows the file. A file that kept its time is left.
        if (entry.oldMtime >= 0 && look.atNew->modifiedNs != oldTimeNs(entry))
            (void)setEntryModifiedNs(entry.newPath, oldTimeNs(entry)); // a courtesy, as above
        const QString problem = moveOrCopyFile(entry.newPath, entry.oldPath, false, false);
        if (!problem.isEmpty() && entry.oldMtime >= 0)
            (void)setEntryModifiedNs(entry.newPath, look.atNew->modifiedNs); // as it was, when it can be
        return problem;
    }
    case UndoStep::AlreadyBack:
        // Brought back by an undo that stopped before it could set the time.
        if (look.atOld && look.atOld->modified == entry.mtime && entry.mtime != entry.oldMtime)
            restoreTime(entry.oldPath, entry);
        return {};
    case UndoStep::BringBackAndRemoveCopy:
    case UndoStep::RemoveCopy: {
        if (decision.step == UndoStep::BringBackAndRemoveCopy) {
            QDir().mkpath(app::folderWithSlash(entry.oldPath));
            const QString problem = m_run.action == Action::CopyAndTrashOriginal
                                        ? restoreFromTrash(look.keptPath, entry.oldPath)
                                        : moveOrCopyFile(look.keptPath, entry.oldPath, false, false);
            if (!problem.isEmpty())
                return problem;
        }
        // Removed only while it is the copy that was judged.
        const std::optional<FileIdentity> copy = fileIdentity(entry.newPath);
        if (!copy || !unchangedSince(*look.atNew, *copy) || !QFile::remove(entry.newPath))
            return u"the copy could not be removed"_s;
        restoreTime(entry.oldPath, entry);
        return {};
    }
    case UndoStep::Skip:
    case UndoStep::Refuse:
        break;
    }
    return decision.problem;
}

db::Status UndoExecutor::record(const UndoEntry& entry)
{
    if (!m_batch) {
        m_batch.emplace(m_db);
        m_batchAge.start();
        m_batchFiles = 0;
        if (!m_batch->begun())
            return m_batch->begun();
    }
    ++m_batchFiles;
    if (!m_listBack) {
        m_listBack = m_db.prepare(u"UPDATE rename_files SET fullfilename = :old, cleanfilename = :clean"
                                  u" WHERE fullfilename = :new"_s);
        m_markBack = m_db.prepare(u"UPDATE rename_journal SET state = 3 WHERE run = :run AND seq = :seq"_s);
    }
    // The list shows what is on the disk again.
    m_listBack->reset();
    if (db::Status s = m_listBack->bind(":old", entry.oldPath)
                           .bind(":clean", app::baseNameOf(entry.oldPath))
                           .bind(":new", entry.newPath)
                           .run();
        !s)
        return s;
    m_markBack->reset();
    return m_markBack->bind(":run", m_run.run).bind(":seq", entry.seq).run();
}

db::Status UndoExecutor::commitIfDue(bool now)
{
    // Files that came back are recorded in batches: one that is lost is found back on the disk.
    if (!m_batch || (!now && m_batchFiles < 500 && m_batchAge.elapsed() < 250))
        return {};
    const db::Status status = m_batch->commit();
    m_batch.reset();
    return status;
}

void UndoExecutor::removeTemporaries()
{
    // A run stopped in the middle of a copy leaves the copy's temporary in a folder it wrote
    // to; an undo stopped the same way leaves one beside the old names. Their names are ones
    // only this program makes.
    QSet<QString> folders;
    for (const UndoEntry& entry : m_run.entries) {
        if (!m_run.finished)
            folders.insert(app::folderWithSlash(entry.newPath));
        if (m_run.undoStarted)
            folders.insert(app::folderWithSlash(entry.oldPath));
    }
    for (const QString& folder : std::as_const(folders)) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names)
            if (isTemporaryName(name) && fileIdentity(folder + name))
                QFile::remove(folder + name);
    }
}

db::Status UndoExecutor::finish(bool complete)
{
    if (db::Status s = commitIfDue(true); !s)
        return s;
    if (!complete)
        return {};
    // Folders the run made go again when nothing else moved in.
    db::Statement folders = m_db.prepare(
        u"SELECT path FROM rename_journal_folders WHERE run = :run ORDER BY length(path) DESC"_s);
    folders.bind(":run", m_run.run);
    while (folders.next())
        QDir().rmdir(folders.text(0));
    if (!folders.status())
        return folders.status();
    return m_db.exec(u"UPDATE rename_runs SET undone = 1 WHERE run = :run"_s, {{":run", m_run.run}});
}

void UndoExecutor::undo(UndoReport& report)
{
    if (!m_dryRun) {
        report.status =
            m_db.exec(u"UPDATE rename_runs SET undostarted = 1 WHERE run = :run"_s, {{":run", m_run.run}});
        if (!report.status)
            return; // a journal that cannot be written cannot say what came back
        removeTemporaries();
    }
    const bool trashed = m_run.action == Action::CopyAndTrashOriginal;
    const qsizetype count = m_run.entries.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (m_feedback.cancelled()) {
            report.stopped = true;
            break;
        }
        const UndoEntry& entry = m_run.entries[i];
        m_feedback.progress(u"Undoing file "_s + QString::number(i + 1) + u" of "_s + QString::number(count));
        const UndoLook look = lookAt(entry, trashed);
        const UndoDecision decision = judgeUndo(entry, look);
        if (decision.step == UndoStep::Skip)
            continue;
        ++report.total;
        UndoneFile file{entry.newPath, entry.oldPath, decision.problem};
        if (!m_dryRun && decision.step != UndoStep::Refuse) {
            file.problem = execute(entry, decision, look);
            if (file.problem.isEmpty()) {
                report.status = record(entry);
                if (report.status)
                    report.status = commitIfDue(false);
            }
        }
        report.files.append(file);
        if (!report.status)
            break;
    }
    m_feedback.progress({});
}

} // namespace

int UndoReport::problems() const
{
    return int(std::count_if(files.cbegin(), files.cend(),
                             [](const UndoneFile& f) { return !f.problem.isEmpty(); }));
}

UndoDecision judgeUndo(const UndoEntry& entry, const UndoLook& look)
{
    const bool planned = entry.state == JournalState::Planned;
    const bool original = isEntry(look.atOld, entry.device, entry.inode);
    return entry.keptPath.isEmpty() ? judgeMove(entry, look, planned, original)
                                    : judgeCopy(entry, look, planned, original);
}

UndoLook lookAt(const UndoEntry& entry, bool trashed)
{
    UndoLook look;
    look.atNew = fileIdentity(entry.newPath);
    look.atOld = fileIdentity(entry.oldPath);
    if (entry.keptPath.isEmpty())
        return look;
    look.keptPath = entry.keptPath;
    // A run stopped before it recorded where the Trash put the original: the Trash still knows
    // it by its own identity.
    if (trashed && !isEntry(look.atOld, entry.device, entry.inode) && entry.keptPath == entry.oldPath)
        look.keptPath = findInTrash(entry.oldPath, entry.device, entry.inode);
    if (!look.keptPath.isEmpty())
        look.atKept = fileIdentity(look.keptPath);
    if (needsContentCheck(entry, look)) {
        const bool original = isEntry(look.atOld, entry.device, entry.inode);
        look.copyMatchesOriginal = sameContent(entry.newPath, original ? entry.oldPath : look.keptPath);
    }
    return look;
}

UndoReport undoLastRun(const db::Database& db, app::Feedback& feedback, bool dryRun, bool giveUp)
{
    UndoReport report;
    UndoRun run;
    report.status = readLastRun(db, run);
    if (!report.status || run.run == 0)
        return report;
    report.run = run.run;
    report.started = run.started;
    report.restoredBefore = run.restoredBefore;
    UndoExecutor executor(db, feedback, run, dryRun);
    executor.undo(report);
    report.total += run.restoredBefore;
    if (dryRun)
        return report;
    const bool complete = report.status && !report.stopped && (report.problems() == 0 || giveUp);
    if (db::Status s = executor.finish(complete); !s && report.status)
        report.status = s;
    report.complete = complete && report.status.ok();
    return report;
}

} // namespace kelvo::rename

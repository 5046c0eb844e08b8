#include "JournalWriter.h"

#include "FileOperations.h"
#include "Journal.h"

#include <sqlite3.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kelvo::rename {

namespace {

// The first part of the plan is small, so the first file moves at once; later parts grow,
// so the plan stays well ahead of the files and the disk is synced a few times only.
constexpr int firstPart = 256;
constexpr int laterPart = 8192;
constexpr int batchChanges = 2000;
constexpr qint64 batchMilliseconds = 250;
constexpr qsizetype wakeAt = 256;
constexpr qsizetype handOverAt = 64;
constexpr qint64 handOverMilliseconds = 10;

} // namespace

JournalWriter::JournalWriter(const db::Database& db, int action) : m_db(db), m_action(action) {}

JournalWriter::~JournalWriter()
{
    stop();
}

bool JournalWriter::start(QList<JournalEntry> entries, bool threaded)
{
    m_entries = std::move(entries);
    // Copying the log back into the database can take longer than a hundred files take to
    // move; it waits until the run is over, and the first commit after it does the copy.
    // Unread or not changed, the log is copied back as SQLite sees fit: slower, never wrong.
    if (const db::Result<QVariant> pages = m_db.scalar(u"PRAGMA wal_autocheckpoint"_s);
        pages.ok() && pages->isValid()) {
        m_checkpointPages = pages->toInt();
        (void)m_db.exec(u"PRAGMA wal_autocheckpoint = 0"_s);
    }
    openBatch();
    db::Status status = m_batch->begun();
    if (status)
        status = ensureJournal(m_db);
    if (status)
        status = m_db.exec(
            u"INSERT INTO rename_runs (started, finished, action) VALUES (datetime('now'), 0, :action)"_s,
            {{":action", m_action}});
    m_run = status ? m_db.lastInsertId() : 0;
    m_insert = m_db.prepare(uR"sql(
INSERT INTO rename_journal (run, seq, oldpath, newpath, size, mtime, state, oldmtime, device, inode, keptpath,
 oldmtimens)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, ?9, ?10, ?11)
)sql"_s);
    m_markDone = m_db.prepare(u"UPDATE rename_journal SET state = 1, size = :size, mtime = :mtime,"
                              u" keptpath = :kept, ctime = :ctime WHERE run = :run AND seq = :seq"_s);
    m_markNotDone = m_db.prepare(u"UPDATE rename_journal SET state = 2 WHERE run = :run AND seq = :seq"_s);
    m_newSize = m_db.prepare(
        u"UPDATE rename_journal SET size = :size, mtime = :mtime WHERE run = :run AND seq = :seq"_s);
    m_listPath =
        m_db.prepare(u"UPDATE rename_files SET fullfilename = ?1, cleanfilename = ?2 WHERE fileid = ?3"_s);
    m_folder = m_db.prepare(u"INSERT INTO rename_journal_folders (run, path) VALUES (:run, :path)"_s);
    // A connection shared between threads needs a library built for it.
    threaded = threaded && sqlite3_threadsafe() != 0;
    const int first = threaded ? std::min<int>(firstPart, int(m_entries.size())) : int(m_entries.size());
    if (status && !writePlan(first))
        status = m_insert.status();
    if (status) {
        commitBatch();
        status = m_status;
    }
    if (!status) {
        m_status = status;
        m_batch.reset();
        m_run = 0;
        return false;
    }
    m_plannedUpTo.store(first, std::memory_order_release);
    if (threaded && first < m_entries.size()) {
        m_handedOver.start();
        m_thread = std::thread(&JournalWriter::writerLoop, this);
    }
    return true;
}

db::Status JournalWriter::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

bool JournalWriter::writePlan(int end)
{
    for (; m_written < end; ++m_written) {
        const JournalEntry& entry = m_entries[m_written];
        m_insert.reset();
        // Bound by number: twenty thousand rows make the lookup of each name count.
        (void)m_insert.bind(1, m_run)
            .bind(2, qint64(m_written))
            .bind(3, entry.oldPath)
            .bind(4, entry.newPath)
            .bind(5, entry.size)
            .bind(6, entry.mtime)
            .bind(7, entry.oldMtime)
            .bind(8, entry.device)
            .bind(9, entry.inode)
            .bind(10, entry.keptPath)
            .bind(11, entry.oldMtimeNs)
            .run(); // checked once below
    }
    return m_insert.status().ok();
}

bool JournalWriter::planned(int end)
{
    // Asked before every row: mostly the plan is far enough ahead, and no lock is needed.
    if (m_plannedUpTo.load(std::memory_order_acquire) >= end)
        return true;
    handOver(); // the writer may take the marks along with the next part
    std::unique_lock lock(m_mutex);
    m_progress.wait(lock, [&] {
        return m_plannedUpTo.load(std::memory_order_relaxed) >= end || m_failed || !m_thread.joinable();
    });
    return m_plannedUpTo.load(std::memory_order_relaxed) >= end;
}

void JournalWriter::post(JournalChange change)
{
    if (!m_thread.joinable()) {
        openBatch();
        apply(change);
        return;
    }
    // Handed over in groups: taking the lock for each file would cost more than the change.
    m_pending.append(std::move(change));
    if (m_pending.size() >= handOverAt)
        handOver();
}

void JournalWriter::handOver()
{
    if (m_pending.isEmpty() || !m_thread.joinable())
        return;
    qsizetype before = 0, queued = 0;
    {
        std::lock_guard lock(m_mutex);
        before = m_queue.size();
        if (m_queue.isEmpty())
            m_queue.swap(m_pending);
        else
            m_queue.append(std::move(m_pending));
        queued = m_queue.size();
        m_queued.store(queued, std::memory_order_relaxed);
    }
    m_pending.clear();
    m_pending.reserve(handOverAt);
    m_handedOver.start();
    // The writer is woken once a few hundred changes have gathered; otherwise it looks every
    // few milliseconds.
    if (before < wakeAt && queued >= wakeAt)
        m_wake.notify_one();
}

void JournalWriter::commitIfDue()
{
    if (m_thread.joinable()) {
        // A slow file's mark is not held back for the files after it.
        if (!m_pending.isEmpty() && m_handedOver.elapsed() >= handOverMilliseconds)
            handOver();
        return;
    }
    if (m_batch && (m_batchChanges >= batchChanges || m_batchAge.elapsed() >= batchMilliseconds))
        commitBatch();
}

void JournalWriter::commitNow()
{
    if (!m_thread.joinable())
        commitBatch();
}

void JournalWriter::finish()
{
    joinThread();
    markFinished();
    stop();
}

void JournalWriter::markFinished()
{
    // A run stopped between two rows counts as finished too: what it left is still planned,
    // and undo checks planned files on the disk either way.
    if (m_run == 0 || m_markedFinished)
        return;
    openBatch();
    (void)m_db.exec(u"UPDATE rename_runs SET finished = 1 WHERE run = :run"_s, {{":run", m_run}});
    m_markedFinished = true;
}

void JournalWriter::stop()
{
    joinThread();
    commitBatch();
    for (db::Statement* statement :
         {&m_insert, &m_markDone, &m_markNotDone, &m_newSize, &m_listPath, &m_folder})
        *statement = {};
    if (m_checkpointPages >= 0) {
        // Fixed text and a number SQLite gave: PRAGMA takes no parameters. Failing, the log is
        // copied back when the connection closes.
        (void)m_db.exec(u"PRAGMA wal_autocheckpoint = "_s + QString::number(m_checkpointPages));
        m_checkpointPages = -1;
    }
}

void JournalWriter::windDown()
{
    if (!m_thread.joinable())
        return;
    handOver();
    {
        std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_wake.notify_one();
}

void JournalWriter::joinThread()
{
    if (!m_thread.joinable())
        return;
    windDown();
    m_thread.join();
}

void JournalWriter::openBatch()
{
    if (m_batch)
        return;
    m_batch.emplace(m_db);
    m_batchAge.start();
    m_batchChanges = 0;
}

void JournalWriter::commitBatch()
{
    if (!m_batch)
        return;
    if (m_doneFrom >= 0) {
        // The files that arrived as planned, marked in one statement; the others were marked
        // one by one and are no longer planned.
        (void)m_db.exec(u"UPDATE rename_journal SET state = 1 WHERE run = :run AND seq BETWEEN :from AND :to"
                        u" AND state = 0"_s,
                        {{":run", m_run}, {":from", m_doneFrom}, {":to", m_doneTo}}); // checked by the commit
    }
    m_doneFrom = m_doneTo = -1;
    const db::Status status = m_batch->commit();
    m_batch.reset();
    if (!status) {
        std::lock_guard lock(m_mutex);
        if (m_status)
            m_status = status;
    }
}

void JournalWriter::apply(const JournalChange& change)
{
    // Counted by the files marked: a file's date and the list's new path come with its mark.
    if (change.kind != JournalChange::Kind::Dated && change.kind != JournalChange::Kind::ListPath)
        ++m_batchChanges;
    switch (change.kind) {
    case JournalChange::Kind::DoneAsPlanned:
        m_doneFrom = m_doneFrom < 0 ? change.seq : std::min(m_doneFrom, change.seq);
        m_doneTo = std::max(m_doneTo, change.seq);
        return;
    case JournalChange::Kind::Done:
        m_markDone.reset();
        (void)m_markDone.bind(":run", m_run)
            .bind(":seq", change.seq)
            .bind(":size", change.size)
            .bind(":mtime", change.mtime)
            .bind(":kept", change.text.isEmpty() ? QVariant() : QVariant(change.text))
            .bind(":ctime", change.changedNs >= 0 ? QVariant(change.changedNs) : QVariant())
            .run(); // a mark that is lost reads as planned, which undo checks on the disk
        return;
    case JournalChange::Kind::NotDone:
        m_markNotDone.reset();
        (void)m_markNotDone.bind(":run", m_run).bind(":seq", change.seq).run(); // as above
        return;
    case JournalChange::Kind::NewSize:
        m_newSize.reset();
        (void)m_newSize.bind(":run", m_run)
            .bind(":seq", change.seq)
            .bind(":size", change.size)
            .bind(":mtime", change.mtime)
            .run(); // as above
        return;
    case JournalChange::Kind::ListPath:
        m_listPath.reset();
        (void)m_listPath.bind(1, change.text)
            .bind(2, change.text2)
            .bind(3, change.fileId)
            .run(); // the list is a working copy; the journal holds the truth
        return;
    case JournalChange::Kind::Dated:
        setFileDateTime(change.text, change.mtime);
        return;
    case JournalChange::Kind::Folder:
        m_folder.reset();
        (void)m_folder.bind(":run", m_run).bind(":path", change.text).run(); // at worst an empty folder stays
        return;
    }
}

void JournalWriter::writerLoop()
{
    for (;;) {
        QList<JournalChange> changes;
        bool finishing = false;
        bool planLeft = false;
        {
            std::unique_lock lock(m_mutex);
            // The plan goes on at once; changes are gathered for a while.
            if (m_written >= m_entries.size() || m_failed)
                m_wake.wait_for(lock, 10ms, [&] { return m_finishing || m_queue.size() >= wakeAt; });
            changes.swap(m_queue);
            m_queued.store(0, std::memory_order_relaxed);
            finishing = m_finishing;
            planLeft = m_written < m_entries.size() && !m_failed && !finishing;
        }
        if (!changes.isEmpty() || planLeft)
            openBatch();
        for (const JournalChange& change : std::as_const(changes))
            apply(change);
        if (planLeft) {
            // The next part of the plan, committed with the marks that came in meanwhile.
            const int part = std::min(laterPart, std::max(2048, m_written * 2));
            const int end = std::min<int>(m_written + part, int(m_entries.size()));
            const bool written = writePlan(end);
            if (written)
                commitBatch();
            else
                m_batch.reset(); // rolled back
            std::lock_guard lock(m_mutex);
            if (written && m_status) {
                m_plannedUpTo.store(end, std::memory_order_release);
            } else {
                m_failed = true;
                if (m_status)
                    m_status = m_insert.status();
            }
            m_progress.notify_all();
            continue;
        }
        if (finishing)
            markFinished(); // in the last batch, not a commit of its own
        if (m_batch &&
            (finishing || m_batchChanges >= batchChanges || m_batchAge.elapsed() >= batchMilliseconds))
            commitBatch();
        if (finishing) {
            std::lock_guard lock(m_mutex);
            if (m_queue.isEmpty()) {
                m_progress.notify_all();
                return;
            }
        }
    }
}

} // namespace kelvo::rename

#pragma once

#include "db/Database.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kelvo::rename {

// One file of a run's plan as the journal records it.
struct JournalEntry
{
    QString oldPath, newPath, keptPath; // keptPath empty: a move, nothing stays behind
    qint64 size = 0, mtime = 0, oldMtime = 0, device = 0, inode = 0;
    qint64 oldMtimeNs = -1; // the original's time to the nanosecond, for undo to set it back
};

// What the run learns while it moves its files.
struct JournalChange
{
    enum class Kind
    {
        DoneAsPlanned, // arrived with the size and time the plan expected
        Done,          // arrived; size, mtime and kept path as they now are
        NotDone,       // left where it was
        NewSize,       // an embedded copy: what undo will find at the new path
        ListPath,      // the rename list's new path and name of a video
        Folder,        // a folder the run made
        Dated,         // a moved file's date to set, before its mark is committed
    };
    Kind kind = Kind::DoneAsPlanned;
    int seq = -1;
    qint64 size = 0, mtime = 0, fileId = 0;
    QString text, text2;
    qint64 changedNs = -1; // Done: the new file's change time
};

// Writes the journal of one rename run. The plan goes first: no file may be touched before
// the part of the plan that names it is committed. The marks and the list's new paths follow
// in batches, committed after a quarter of a second or 2,000 files, so a slow copy is
// recorded at once and a fast run does not wait for the disk every few files. A batch that
// is lost reads as planned, which undo checks against the disk.
//
// Threaded, the writer has the connection to itself until finish(): it writes the plan a
// part ahead of the files being moved and the marks behind them, so that SQLite and the file
// system work side by side on two cores. The caller must not use the connection meanwhile.
// It also sets the dates of moved files, in the order they were posted, so a file's mark is
// never committed before its date is set.
class JournalWriter
{
public:
    JournalWriter(const db::Database& db, int action);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Records the run and the first part of the plan (all of it when not threaded). False
    // when that could not be committed: then nothing may be touched.
    bool start(QList<JournalEntry> entries, bool threaded);
    qint64 run() const { return m_run; }
    // Waits until the entries before `end` are committed; false when the journal failed
    // before it got there.
    bool planned(int end);
    // The first failure to write the plan.
    db::Status status() const;

    // Changes are applied in the order they are posted. Threaded, they are handed to the writer
    // in groups, or by commitIfDue() when the last hand-over is 10 ms old.
    void post(JournalChange change);
    // Whether the writer has fallen behind: more changes waiting than it gets through while
    // a part of the plan is written. File work the caller could hand over is then better done
    // by the caller.
    bool behind() const { return m_queued.load(std::memory_order_relaxed) > 2048; }
    // Without a thread, the caller commits between files: when the batch is due, or at once.
    // With one, the caller hands over what it posted when it has waited long enough.
    void commitIfDue();
    void commitNow();
    // Tells the writer that nothing more comes, so that it commits its last batch while the
    // caller does other work.
    void windDown();
    // Commits what was posted, ends the thread and records the run as finished; the
    // connection is the caller's again.
    void finish();

private:
    void stop();
    void joinThread();
    void handOver();
    struct Batch;
    bool writePlan(int end);
    void apply(const JournalChange& change);
    void openBatch();
    void commitBatch();
    void markFinished();
    void writerLoop();

    const db::Database& m_db;
    int m_action = 0;
    qint64 m_run = 0;
    QList<JournalEntry> m_entries;
    int m_written = 0; // entries committed so far; read by the mover through m_plannedUpTo
    db::Statement m_insert, m_markDone, m_markNotDone, m_newSize, m_listPath, m_folder;
    std::optional<db::Transaction> m_batch;
    QElapsedTimer m_batchAge;
    int m_batchChanges = 0;
    int m_doneFrom = -1, m_doneTo = -1; // rows of the batch that arrived as planned
    bool m_markedFinished = false;
    int m_checkpointPages = -1; // the connection's automatic checkpoint, restored at the end

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;     // the writer: changes posted, or the run ends
    std::condition_variable m_progress; // the mover: more of the plan is committed
    QList<JournalChange> m_queue;
    QList<JournalChange> m_pending;      // posted by the caller, not yet handed over
    QElapsedTimer m_handedOver;          // since the caller last handed changes over
    std::atomic<qsizetype> m_queued = 0; // m_queue's size, read without the lock
    std::atomic<int> m_plannedUpTo = 0;  // written under m_mutex; read without it too
    bool m_failed = false;
    bool m_finishing = false;
    db::Status m_status;
};

} // namespace kelvo::rename

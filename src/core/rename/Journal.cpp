/*
 * Keeps the journal's tables in shape and reads back the newest run whose files can still be
 * returned. Both JournalWriter::start and readLastRun go through ensureJournal before they touch a
 * row, so a database without a journal, or with an earlier one, is brought up to date first. The
 * row states link writing and undo: 0 and 1 are read back as work to do, while 2 and 3 are passed
 * over.
 */
#include "Journal.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

db::Status ensureJournal(const db::Database& db)
{
    // Columns later versions added. Journals of earlier versions hold finished runs only:
    // their rows read as done.
    static const std::pair<QString, QString> added[] = {
        {u"rename_runs"_s, u"finished Boolean NOT NULL DEFAULT 1"_s},
        {u"rename_runs"_s, u"action Integer NOT NULL DEFAULT 0"_s},
        {u"rename_runs"_s, u"undostarted Boolean NOT NULL DEFAULT 0"_s},
        {u"rename_journal"_s, u"state Integer NOT NULL DEFAULT 1"_s},
        {u"rename_journal"_s, u"oldmtime LargeInt"_s},
        {u"rename_journal"_s, u"device LargeInt"_s},
        {u"rename_journal"_s, u"inode LargeInt"_s},
        {u"rename_journal"_s, u"keptpath Text"_s},
        {u"rename_journal"_s, u"oldmtimens LargeInt"_s},
        {u"rename_journal"_s, u"ctime LargeInt"_s}};
    // Every run asks: the schema is read once, and changed only where something is missing.
    QHash<QString, QStringList> columns;
    const auto readColumns = [&] {
        for (const QString& table : {u"rename_runs"_s, u"rename_journal"_s})
            columns.insert(table, db.columnNames(table));
    };
    // The column's name is the text before the first space of its definition: "oldmtime LargeInt"
    // is looked up as "oldmtime". A new entry in the list must therefore begin with its name and
    // one space.
    const auto missing = [&](const std::pair<QString, QString>& column) {
        return !columns.value(column.first).contains(column.second.section(u' ', 0, 0));
    };
    readColumns();
    // Column names do not show whether the folder table and the index exist. Each adds one to this
    // count, so 2 means both are there.
    const db::Result<QVariant> present = db.scalar(
        u"SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND name = 'rename_journal_folders')"
        u" OR (type = 'index' AND name = 'rename_journal_run')"_s);
    if (!present.ok())
        return present.status();
    if (std::none_of(std::begin(added), std::end(added), missing) && present->toInt() == 2)
        return {};
    // A new journal is made whole; one of an earlier version gains what it lacks.
    const auto withAdded = [&](const QString& table, QString definition) {
        for (const auto& column : added)
            if (column.first == table)
                definition += u", "_s + column.second;
        return definition;
    };
    db::Status status = db.execScript(
        u"CREATE TABLE IF NOT EXISTS rename_runs ("_s +
        withAdded(u"rename_runs"_s, u"run Integer PRIMARY KEY AUTOINCREMENT, started DateTime NOT NULL,"
                                    u" undone Boolean NOT NULL DEFAULT 0"_s) +
        u");\nCREATE TABLE IF NOT EXISTS rename_journal ("_s +
        withAdded(u"rename_journal"_s, u"run Integer NOT NULL, seq Integer NOT NULL, oldpath Text NOT NULL,"
                                       u" newpath Text NOT NULL, size LargeInt, mtime LargeInt"_s) +
        uR"sql();
CREATE TABLE IF NOT EXISTS rename_journal_folders (run Integer NOT NULL, path Text NOT NULL);
CREATE INDEX IF NOT EXISTS rename_journal_run ON rename_journal (run, seq);
)sql"_s);
    if (!status)
        return status;
    // Read again because the script may just have made a table with all its columns. With the old
    // lists, ALTER TABLE would add them a second time, which SQLite refuses.
    readColumns();
    // SQLite adds a NOT NULL column to an existing table only with a default that is not null. The
    // columns without one are NULL in old rows, which readLastRun turns into -1 or an empty path.
    for (const auto& column : added) {
        if (!missing(column))
            continue;
        // Fixed names of the program's own; nothing from outside reaches this text.
        if (status = db.exec(u"ALTER TABLE "_s + column.first + u" ADD COLUMN "_s + column.second); !status)
            return status;
    }
    return status;
}

db::Status readLastRun(const db::Database& db, UndoRun& run)
{
    run = {};
    if (db::Status s = ensureJournal(db); !s)
        return s;
    // The last run that moved, or set out to move, a file it has not yet got back.
    db::Statement select = db.prepare(uR"sql(
SELECT run, started, action, finished, undostarted,
 (SELECT count(*) FROM rename_journal j WHERE j.run = r.run AND j.state = 3)
FROM rename_runs r
WHERE undone = 0 AND EXISTS (SELECT 1 FROM rename_journal j WHERE j.run = r.run AND j.state IN (0, 1))
ORDER BY run DESC LIMIT 1
)sql"_s);
    if (select.next()) {
        run.run = select.int64(0);
        // SQLite's datetime('now') is universal time.
        QDateTime started = QDateTime::fromString(select.text(1), u"yyyy-MM-dd HH:mm:ss"_s);
        // This only labels the parsed time as universal; toLocalTime then shifts it. At two hours
        // ahead, a stored 12:00:00 becomes 14:00:00.
        started.setTimeSpec(Qt::UTC);
        run.started = started.toLocalTime();
        run.action = actionFromPreference(select.integer(2)).value_or(Action::Move);
        run.finished = select.int64(3) != 0;
        run.undoStarted = select.int64(4) != 0;
        run.restoredBefore = select.integer(5);
    }
    // Checked before the run number, so that a failed query is not reported as nothing to undo.
    if (!select.status())
        return select.status();
    if (run.run == 0)
        return {};
    // Last moved comes first because a later move may have taken a path an earlier one freed. If
    // row 0 moved B to C and row 1 moved A to B, row 1 must go back before B is free for row 0.
    db::Statement entries = db.prepare(uR"sql(
SELECT seq, oldpath, newpath, ifnull(keptpath, ''), ifnull(size, -1), ifnull(mtime, -1),
 ifnull(oldmtime, -1), ifnull(oldmtimens, -1), ifnull(device, -1), ifnull(inode, -1), ifnull(ctime, -1), state
FROM rename_journal WHERE run = :run AND state IN (0, 1) ORDER BY seq DESC
)sql"_s);
    entries.bind(":run", run.run);
    while (entries.next())
        run.entries.append({entries.integer(0), entries.text(1), entries.text(2), entries.text(3),
                            entries.int64(4), entries.int64(5), entries.int64(6), entries.int64(7),
                            entries.int64(8), entries.int64(9), entries.int64(10),
                            JournalState(entries.integer(11))});
    // After a failure part way, run keeps the entries read so far, so callers must check the
    // status before using them.
    return entries.status();
}

} // namespace kelvo::rename

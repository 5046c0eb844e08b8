#pragma once

#include "Status.h"

#include <QString>
#include <QStringBuilder>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kelvo::db {

// Named parameters of one statement: {":providerid", 12345}. An invalid QVariant binds NULL.
using Params = std::vector<std::pair<const char*, QVariant>>;

// A prepared statement; finalized when it goes out of scope. The first failure (prepare,
// bind or step) is kept and reported by status(), so a loop can check once at the end.
class Statement
{
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(const char* name, const QVariant& value);
    template <typename A, typename B> Statement& bind(const char* name, const QStringBuilder<A, B>& value)
    {
        return bind(name, QVariant(QString(value)));
    }
    Statement& bind(const Params& params);
    // By number (?1, ?2, …), without the name lookup and the QVariant: for statements run
    // thousands of times in a row. A null text binds '' as the named form does.
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, const QString& value);

    // Steps once; true while a row is available. False at the end or on failure.
    bool next();
    // Steps until the end, for statements that return no rows.
    Status run();
    // Ready to run again with new bindings; the old bindings are kept until rebound.
    void reset();

    Status status() const { return m_status; }
    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    int integer(int column) const { return static_cast<int>(int64(column)); }
    double real(int column) const;
    QString text(int column) const;
    // The text as SQLite holds it, valid until the next step: for comparing without decoding.
    QByteArrayView utf8(int column) const;
    QVariant value(int column) const;

private:
    void fail(const QString& context);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    Status m_status;
};

// Sets SQLite up for this program, once. The first open does it if nothing did before; it
// must run before any other thread uses SQLite.
void configureSqlite();

// One SQLite connection. Every statement text handed to it is fixed by the program;
// values from outside always travel as bound parameters.
class Database
{
public:
    enum class Mode
    {
        ReadWrite,
        ReadWriteCreate,
        ReadOnly
    };

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Null on failure, with the reason in *error and SQLite's result code in *code.
    static std::unique_ptr<Database> open(const QString& path, Mode mode, QString* error,
                                          int* code = nullptr);

    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    Statement prepare(const QString& sql) const { return Statement(m_db, sql); }
    // Runs one statement with its parameters to the end.
    Status exec(const QString& sql, const Params& params = {}) const;
    // Runs a fixed script of several statements (schema text); no parameters.
    Status execScript(const QString& sql) const;
    // First column of the first row, an invalid QVariant when there is no row, or the failure.
    Result<QVariant> scalar(const QString& sql, const Params& params = {}) const;

    qint64 changes() const;
    qint64 lastInsertId() const;
    bool inTransaction() const;
    Result<int> userVersion() const;
    Result<bool> hasTable(const QString& name) const;
    QStringList columnNames(const QString& table) const;
    // Commits through a write-ahead log where the file system allows it; the rollback journal
    // otherwise. Every commit is synced to the disk either way. The mode taken, "wal" or
    // "delete", or empty on failure.
    QString useWriteAheadLog() const;
    // The page cache's size; SQLite's default of 2 MB is far too small for a list of tens of
    // thousands of files with its catalogue. Memory is taken only as the database grows into it.
    static constexpr qint64 cacheKiB = 16384;
    void setCacheSize(qint64 kibibytes) const;
    qint64 cacheSize() const { return m_cacheKiB; }

private:
    friend class Transaction;
    enum class SavepointStep
    {
        Begin,
        Release,
        RollBack
    };
    // The savepoint of nesting level `level` (from 1): its statements are prepared once per
    // level, where a savepoint named anew for every transaction was parsed anew twice, for
    // every file an import adds.
    Status savepoint(int level, SavepointStep step) const;

    Database(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {}
    sqlite3* m_db;
    QString m_path;
    mutable qint64 m_cacheKiB = 0;
    mutable std::vector<std::vector<Statement>> m_savepoints;
    // The serial numbers of the transactions open, outermost first.
    mutable std::vector<quint64> m_openTransactions;
    mutable quint64 m_lastTransaction = 0;
};

// Grows the connection's page cache by `extraKiB` while it lives; allowances nest. A
// transaction that changes more pages than the cache holds writes those pushed out to the
// log, then writes them again as they change once more and reads them back: an import of
// 50,000 files did so for every page of the list.
class [[nodiscard]] CacheAllowance
{
public:
    CacheAllowance(const Database& db, qint64 extraKiB);
    ~CacheAllowance();
    CacheAllowance(const CacheAllowance&) = delete;
    CacheAllowance& operator=(const CacheAllowance&) = delete;

private:
    const Database& m_db;
    qint64 m_before;
};

// Begins a transaction; rolls it back when destroyed uncommitted.
class [[nodiscard]] Transaction
{
public:
    explicit Transaction(const Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Status begun() const { return m_begun; }
    Status commit();

private:
    // Open, and not ended with an outer one.
    bool current() const;
    void end();

    const Database& m_db;
    int m_level = 0;
    quint64 m_serial = 0;
    Status m_begun;
    bool m_open = false;
};

// The version text of the SQLite library in use, e.g. "3.40.1".
QString sqliteLibraryVersion();

} // namespace kelvo::db

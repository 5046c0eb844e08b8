#include "Database.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/vfs.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kelvo::db {

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        fail(u"prepare"_s);
        m_stmt = nullptr;
    }
}

Statement::Statement(Statement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_status(std::move(other.m_status))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_status = std::move(other.m_status);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

bool Status::unreadableDatabase() const
{
    const int primary = m_code & 0xff;
    return !ok() && (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT);
}

void Statement::fail(const QString& context)
{
    if (m_status.ok())
        m_status = Status::failure(context + u": "_s + QString::fromUtf8(sqlite3_errmsg(m_db)),
                                   sqlite3_extended_errcode(m_db));
}

Statement& Statement::bind(const char* name, const QVariant& value)
{
    if (!m_stmt)
        return *this;
    const int index = sqlite3_bind_parameter_index(m_stmt, name);
    if (index == 0) {
        if (m_status.ok())
            m_status = Status::failure(u"unknown parameter "_s + QString::fromUtf8(name));
        return *this;
    }
    if (!value.isValid() || value.isNull()) {
        if (value.typeId() == QMetaType::QString)
            return bind(index, QString());
        if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
            fail(u"bind"_s);
        return *this;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
        return bind(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        if (sqlite3_bind_double(m_stmt, index, value.toDouble()) != SQLITE_OK)
            fail(u"bind"_s);
        return *this;
    default:
        return bind(index, value.toString());
    }
}

Statement& Statement::bind(int index, qint64 value)
{
    if (m_stmt && sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail(u"bind"_s);
    return *this;
}

Statement& Statement::bind(int index, const QString& value)
{
    if (!m_stmt)
        return *this;
    const QByteArray utf8 = value.toUtf8();
    const int rc = utf8.isEmpty() ? sqlite3_bind_text(m_stmt, index, "", 0, SQLITE_STATIC)
                                  : sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()),
                                                      SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(u"bind"_s);
    return *this;
}

Statement& Statement::bind(const Params& params)
{
    for (const auto& [name, value] : params)
        bind(name, value);
    return *this;
}

bool Statement::next()
{
    if (!m_stmt || !m_status.ok())
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(u"step"_s);
    return false;
}

Status Statement::run()
{
    if (!m_stmt && m_status.ok())
        return Status::failure(u"no statement"_s);
    while (next()) {
    }
    return m_status;
}

void Statement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
}

QByteArrayView Statement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return int64(column);
    case SQLITE_FLOAT:
        return real(column);
    case SQLITE_NULL:
        return {};
    default:
        return text(column);
    }
}

void configureSqlite()
{
    // SQLite counts the memory it takes unless told not to, under one lock for the whole
    // process at every allocation and release: several per row read. Nothing here asks for
    // the count. Only possible before SQLite's first use, which is why the programs call this
    // before their threads start; later, SQLite refuses it, harmlessly.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)configured;
}

Database::~Database()
{
    m_savepoints.clear(); // finalized before the connection closes
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Database> Database::open(const QString& path, Mode mode, QString* error, int* code)
{
    configureSqlite();
    int flags = SQLITE_OPEN_READWRITE;
    if (mode == Mode::ReadWriteCreate)
        flags |= SQLITE_OPEN_CREATE;
    else if (mode == Mode::ReadOnly)
        flags = SQLITE_OPEN_READONLY;
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error =
                handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        if (code)
            *code = handle ? sqlite3_extended_errcode(handle) : rc;
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, 5000);
    sqlite3_extended_result_codes(handle, 1);
    std::unique_ptr<Database> db(new Database(handle, path));
    db->setCacheSize(cacheKiB);
    return db;
}

Status Database::exec(const QString& sql, const Params& params) const
{
    Statement statement = prepare(sql);
    statement.bind(params);
    return statement.run();
}

Status Database::execScript(const QString& sql) const
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        return Status::failure(text, sqlite3_extended_errcode(m_db));
    }
    return {};
}

Result<QVariant> Database::scalar(const QString& sql, const Params& params) const
{
    Statement statement = prepare(sql);
    statement.bind(params);
    QVariant result;
    if (statement.next())
        result = statement.value(0);
    if (!statement.status())
        return statement.status();
    return result;
}

qint64 Database::changes() const
{
    return sqlite3_changes64(m_db);
}

qint64 Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

bool Database::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

Result<int> Database::userVersion() const
{
    const Result<QVariant> version = scalar(u"PRAGMA user_version;"_s);
    if (!version.ok())
        return version.status();
    return version->toInt();
}

Result<bool> Database::hasTable(const QString& name) const
{
    const Result<QVariant> count = scalar(
        u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name"_s, {{":name", name}});
    if (!count.ok())
        return count.status();
    return count->toInt() > 0;
}

namespace {

// File systems whose files other machines may open too. SQLite's log keeps its index in
// memory shared through a file, which only works among processes of one machine.
bool onSharedFileSystem(const QString& path)
{
    struct statfs info;
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return true; // unknown: the safe answer
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs and others)
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x5346414FUL: // AFS
    case 0x564CUL:     // NCP
        return true;
    default:
        return false;
    }
}

} // namespace

QString Database::useWriteAheadLog() const
{
    // A commit then appends to one log and syncs it once, where the rollback journal syncs
    // itself and the database several times: a commit costs about a millisecond instead of
    // tens. A rename run commits its plan before it touches a file, so that matters there.
    const QString mode = onSharedFileSystem(m_path) ? u"DELETE"_s : u"WAL"_s;
    // Fixed texts of the program's own; PRAGMA takes no parameters.
    const Result<QVariant> taken = scalar(u"PRAGMA journal_mode = "_s + mode);
    if (!taken.ok() || !exec(u"PRAGMA synchronous = FULL"_s))
        return {};
    return taken->toString().toLower();
}

QStringList Database::columnNames(const QString& table) const
{
    Statement statement = prepare(u"SELECT name FROM pragma_table_info(:table) ORDER BY cid"_s);
    statement.bind(":table", table);
    QStringList names;
    while (statement.next())
        names << statement.text(0);
    return names;
}

void Database::setCacheSize(qint64 kibibytes) const
{
    // A number of the program's own; PRAGMA takes no parameters. Shrinking frees the pages
    // above the new size that are not in use.
    const QByteArray sql = "PRAGMA cache_size = -" + QByteArray::number(kibibytes);
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        m_cacheKiB = kibibytes;
}

CacheAllowance::CacheAllowance(const Database& db, qint64 extraKiB) : m_db(db), m_before(db.cacheSize())
{
    m_db.setCacheSize(m_before + std::max<qint64>(extraKiB, 0));
}

CacheAllowance::~CacheAllowance()
{
    m_db.setCacheSize(m_before);
}

Status Database::savepoint(int level, SavepointStep step) const
{
    if (m_savepoints.size() < size_t(level))
        m_savepoints.resize(level);
    std::vector<Statement>& statements = m_savepoints[level - 1];
    if (statements.empty()) {
        // Names of the program's own: a level's number, nothing from outside.
        const QString name = u"kelvo_"_s + QString::number(level);
        statements.push_back(prepare(u"SAVEPOINT "_s + name));
        statements.push_back(prepare(u"RELEASE "_s + name));
        statements.push_back(prepare(u"ROLLBACK TO "_s + name));
    }
    Statement& statement = statements[size_t(step)];
    statement.reset();
    const Status status = statement.run();
    statement.reset();
    // A statement keeps its first failure; the level's are prepared afresh for the next use.
    if (!status.ok())
        statements.clear();
    return status;
}

// Savepoints nest, so an operation that commits its own writes can also run inside a
// larger one (creating a database runs several such operations as one unit).
Transaction::Transaction(const Database& db) : m_db(db)
{
    // Without a transaction under way, none of those recorded is open: SQLite ends them all
    // itself when a write fails badly (a full disk), and the one begun now is the outermost.
    if (sqlite3_get_autocommit(m_db.m_db))
        m_db.m_openTransactions.clear();
    m_level = int(m_db.m_openTransactions.size()) + 1;
    m_begun = m_db.savepoint(m_level, Database::SavepointStep::Begin);
    m_open = m_begun.ok();
    if (m_open) {
        m_serial = ++m_db.m_lastTransaction;
        m_db.m_openTransactions.push_back(m_serial);
    }
}

bool Transaction::current() const
{
    // A level's name is used again by the next transaction at that level: one that an outer
    // transaction has ended must not release or roll back its successor's.
    return m_open && m_db.m_openTransactions.size() >= size_t(m_level) &&
           m_db.m_openTransactions[m_level - 1] == m_serial;
}

void Transaction::end()
{
    if (current())
        m_db.m_openTransactions.resize(m_level - 1);
    m_open = false;
}

Transaction::~Transaction()
{
    // A rollback that fails leaves nothing to undo by hand: SQLite then has rolled the whole
    // transaction back itself (or the connection is gone), and the caller reports the step
    // that failed.
    if (current() && m_db.savepoint(m_level, Database::SavepointStep::RollBack).ok())
        (void)m_db.savepoint(m_level, Database::SavepointStep::Release);
    end();
}

Status Transaction::commit()
{
    if (!m_open)
        return m_begun.ok() ? Status::failure(u"transaction already ended"_s) : m_begun;
    if (!current()) {
        m_open = false;
        return Status::failure(u"transaction already ended with an outer one"_s);
    }
    Status status = m_db.savepoint(m_level, Database::SavepointStep::Release);
    if (status.ok())
        end();
    return status;
}

QString sqliteLibraryVersion()
{
    return QString::fromUtf8(sqlite3_libversion());
}

} // namespace kelvo::db

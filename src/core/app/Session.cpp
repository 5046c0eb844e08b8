#include "Session.h"

#include "DataFolder.h"
#include "Feedback.h"
#include "db/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace kelvo::app {

namespace {

const QString cannotConnect = u"Cannot connect to Database or Create new Datase.\nClosing Kelvo now."_s;
const QString cannotCreate = u"Unable to create SQLite Database.\n\nClosing Kelvo now."_s;

QString withDetail(const QString& message, const QString& detail)
{
    return detail.isEmpty() ? message : message + u"\n\n"_s + detail;
}

// An unreadable database is kept for the user to rescue, never deleted.
QString moveAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString target = path + u".unreadable-"_s + stamp;
    for (int n = 1; QFile::exists(target); ++n)
        target = path + u".unreadable-"_s + stamp + u'-' + QString::number(n);
    if (!QFile::rename(path, target))
        return {};
    // A log or journal left beside the file belongs to it: a new database at the old name
    // would take it for its own and be damaged by it.
    for (const QString& side : {u"-wal"_s, u"-journal"_s})
        if (QFile::exists(path + side))
            QFile::rename(path + side, target + side);
    QFile::remove(path + u"-shm"_s); // the log's index, rebuilt from the log when needed
    return target;
}

void reportMovedAside(Feedback& feedback, const QString& path, const QString& movedTo)
{
    feedback.ask(u"Kelvo"_s,
                 u"The database \""_s + path + u"\" could not be opened. It was moved to \""_s + movedTo +
                     u"\" and a new database was created."_s,
                 Feedback::Kind::Warning, {u"OK"_s});
}

// Opens the file and proves that it is a usable database of ours.
std::unique_ptr<db::Database> openChecked(const QString& path, QString* error)
{
    auto database = db::Database::open(path, db::Database::Mode::ReadWrite, error);
    if (!database)
        return nullptr;
    db::Status status;
    database->scalar(u"SELECT count(*) FROM preferences"_s, {}, &status);
    if (!status) {
        *error = status.message();
        return nullptr;
    }
    return database;
}

} // namespace

Session::Session(QString dataFolder, std::unique_ptr<QLockFile> lock)
    : m_dataFolder(std::move(dataFolder)), m_lock(std::move(lock))
{
}

Session::~Session()
{
    close();
}

QString Session::databasePath() const
{
    return m_dataFolder + QString::fromLatin1(db::databaseFileName);
}

std::unique_ptr<Session> Session::start(const QString& dataFolder, const QRect& window, Feedback& feedback,
                                        QString* error)
{
    const QString folder = folderPath(dataFolder);
    if (!QDir().mkpath(folder)) {
        *error = withDetail(cannotCreate, u"The data folder "_s + folder + u" cannot be created."_s);
        return nullptr;
    }
    auto lock = std::make_unique<QLockFile>(folder + u"Kelvo.lock"_s);
    // A lock is stale only when its process is gone, however long the program has run.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        *error = lock->error() == QLockFile::LockFailedError
                     ? QString::fromLatin1(alreadyRunningMessage)
                     : u"Cannot lock the data folder "_s + folder + u'.';
        return nullptr;
    }
    std::unique_ptr<Session> session(new Session(folder, std::move(lock)));
    *error = session->open(window, feedback);
    return error->isEmpty() ? std::move(session) : nullptr;
}

QString Session::open(const QRect& window, Feedback& feedback)
{
    const QString path = databasePath();
    QString movedTo;
    if (QFile::exists(path) && !looksLikeDatabase(path)) {
        movedTo = moveAside(path);
        if (movedTo.isEmpty())
            return withDetail(cannotConnect, u"The file "_s + path + u" cannot be moved aside."_s);
    }

    const int version = readDatabaseVersion(path);
    if (version <= 210) {
        if (db::Status s = db::upgradeDatabase(m_dataFolder, version, window, feedback); !s)
            return withDetail(version == -1 ? cannotCreate : cannotConnect, s.message());
    }
    for (const char* name : artworkFolders)
        QDir().mkpath(m_dataFolder + QString::fromLatin1(name));

    QString error;
    m_db = openChecked(path, &error);
    if (!m_db) {
        movedTo = moveAside(path);
        if (movedTo.isEmpty())
            return withDetail(cannotConnect, error);
        if (db::Status s = db::createDatabase(m_dataFolder, window, feedback); !s)
            return withDetail(cannotConnect, s.message());
        m_db = openChecked(path, &error);
        if (!m_db)
            return withDetail(cannotConnect, error);
    }
    if (!movedTo.isEmpty())
        reportMovedAside(feedback, path, movedTo);
    (void)m_db->useWriteAheadLog(); // the rollback journal stays where the log cannot be used

    if (db::Status s = db::emptyRenameList(*m_db); !s)
        return withDetail(cannotConnect, s.message());
    if (db::Status s = loadPreferences(); !s)
        return withDetail(cannotConnect, s.message());
    return {};
}

db::Status Session::loadPreferences()
{
    if (db::Status s = db::loadPreferences(*m_db, m_prefs); !s)
        return s;
    QList<db::ReplaceCharRow> rows;
    if (db::Status s = db::loadReplaceCharRows(*m_db, rows); !s)
        return s;
    m_prefs.ReplaceChars = db::replaceCharsFromRows(rows);
    applyPreferences();
    return {};
}

void Session::applyPreferences()
{
    m_grabMissingFromTVDB = m_prefs.GrabMissingFromTVDB;
}

void Session::close()
{
    if (m_db) {
        const bool compact = m_prefs.CompactDBOnClose;
        m_db.reset();
        if (compact)
            (void)db::compactDatabase(databasePath());
    }
    if (m_lock)
        m_lock->unlock();
}

} // namespace kelvo::app

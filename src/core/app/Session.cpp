#include "Session.h"

#include "DataFolder.h"
#include "Feedback.h"
#include "db/PrefsStore.h"
#include "db/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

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

// Why the database or a file SQLite keeps beside it cannot be used, naming the first one;
// empty when all can be. A database opened without the right to write would be read only,
// and the log index SQLite made for it would be read-only too and stay so.
QString accessProblem(const QString& folder, const QString& path)
{
    const auto problem = [](const QString& what, const QString& file, const char* verb) -> QString {
        return what + file + u" cannot be "_s + QString::fromLatin1(verb) + u" ("_s +
               QString::fromLocal8Bit(std::strerror(errno)) +
               u"). Kelvo keeps its data there: give it back"
               u" its access rights and try again."_s;
    };
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return problem(u"The data folder "_s, folder, "written");
    for (const QString& file : QStringList{path, path + u"-wal"_s, path + u"-shm"_s, path + u"-journal"_s}) {
        if (!QFileInfo::exists(file))
            continue;
        if (::access(QFile::encodeName(file).constData(), R_OK) != 0)
            return problem(u"The file "_s, file, "read");
        if (::access(QFile::encodeName(file).constData(), W_OK) != 0)
            return problem(u"The file "_s, file, "written");
    }
    return {};
}

// Opens the file and proves that it is a usable database of ours. On failure *unreadable
// tells a file that is no database of ours (a wrong header, damaged pages, other tables) from
// one that cannot be opened for now (a full disk, a lock, missing rights).
std::unique_ptr<db::Database> openChecked(const QString& path, QString* error, bool* unreadable)
{
    int code = 0;
    auto database = db::Database::open(path, db::Database::Mode::ReadWrite, error, &code);
    if (!database) {
        *unreadable = db::Status::failure(*error, code).unreadableDatabase();
        return nullptr;
    }
    const db::Result<bool> ours = database->hasTable(u"preferences"_s);
    db::Status status = ours.status();
    // A damaged file may show its table list and fail on the table itself.
    if (status && *ours)
        status = database->scalar(u"SELECT count(*) FROM preferences"_s).status();
    if (!status) {
        *error = status.message();
        *unreadable = status.unreadableDatabase();
        return nullptr;
    }
    if (!*ours) {
        *error = u"it is a database without the tables of Kelvo"_s;
        *unreadable = true;
        return nullptr;
    }
    return database;
}

} // namespace

Session::Session(QString dataFolder, std::unique_ptr<InstanceLock> lock)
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

std::unique_ptr<Session> Session::start(const QString& dataFolder, const db::DefaultWindow& window,
                                        Feedback& feedback, QString* error)
{
    const QString folder = folderPath(dataFolder);
    if (!QDir().mkpath(folder)) {
        *error = withDetail(cannotCreate, u"The data folder "_s + folder + u" cannot be created."_s);
        return nullptr;
    }
    InstanceLock::Outcome outcome;
    QString reason;
    auto lock = InstanceLock::take(folder + u"Kelvo.lock"_s, &outcome, &reason);
    if (!lock) {
        *error = outcome == InstanceLock::Outcome::HeldElsewhere
                     ? QString::fromLatin1(alreadyRunningMessage)
                     : u"Cannot lock the data folder "_s + folder + u" ("_s + reason + u")."_s;
        return nullptr;
    }
    std::unique_ptr<Session> session(new Session(folder, std::move(lock)));
    *error = session->open(window, feedback);
    return error->isEmpty() ? std::move(session) : nullptr;
}

QString Session::open(const db::DefaultWindow& window, Feedback& feedback)
{
    const QString path = databasePath();
    if (const QString problem = accessProblem(m_dataFolder, path); !problem.isEmpty())
        return withDetail(cannotConnect, problem);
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
    bool unreadable = false;
    m_db = openChecked(path, &error, &unreadable);
    if (!m_db) {
        // Only a file that really is no database of ours goes aside; one that cannot be opened
        // for now stays as it is, with the user's settings and rename journal.
        if (!unreadable)
            return withDetail(cannotConnect, u"The database "_s + path + u" cannot be opened: "_s + error +
                                                 u". It was left as it is."_s);
        movedTo = moveAside(path);
        if (movedTo.isEmpty())
            return withDetail(cannotConnect, error);
        if (db::Status s = db::createDatabase(m_dataFolder, window, feedback); !s)
            return withDetail(cannotConnect, s.message());
        m_db = openChecked(path, &error, &unreadable);
        if (!m_db)
            return withDetail(cannotConnect, error);
    }
    if (!movedTo.isEmpty()) {
        m_movedAsideTo = movedTo;
        reportMovedAside(feedback, path, movedTo);
    }
    (void)m_db->useWriteAheadLog(); // the rollback journal stays where the log cannot be used

    if (db::Status s = db::createEpisodeOrderTables(*m_db); !s)
        return withDetail(cannotConnect,
                          u"The database "_s + path + u" cannot be written: "_s + s.message() + u'.');
    if (db::Status s = db::emptyRenameList(*m_db); !s)
        return withDetail(cannotConnect,
                          u"The database "_s + path + u" cannot be written: "_s + s.message() + u'.');
    if (db::Status s = loadPreferences(); !s)
        return withDetail(cannotConnect, s.message());
    return {};
}

db::Status Session::loadPreferences()
{
    if (db::Status s = db::PrefsStore(*m_db).load(m_prefs); !s)
        return s;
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
            (void)db::compactDatabase(databasePath()); // failing, the file keeps its free pages
    }
    if (m_lock)
        m_lock->release();
}

} // namespace kelvo::app

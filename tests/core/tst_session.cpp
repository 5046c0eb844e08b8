// Start-up and shutdown of a data folder: where it is, how the database file is found,
// what happens to unreadable files and to a second running copy.
#include "TestSupport.h"
#include "app/DataFolder.h"
#include "app/Session.h"
#include "db/Database.h"
#include "db/Prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvo;
using test::column;

namespace {

// The pattern matches a prefix, so a log set aside with its database is listed too: tests expect 1
// entry for a lone database and 2 when a log went along. The entries are bare names, which callers
// turn into paths with folder.file().
QStringList asideFiles(const test::TempDataFolder& folder)
{
    return QDir(folder.path()).entryList({u"LocalData.sqlite3.unreadable-*"_s}, QDir::Files);
}

} // namespace

// Qt Test calls each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that touch files build their own temporary folder, so nothing on
// disk carries over from one to the next. QVERIFY and QCOMPARE return from the slot on failure, so
// cleanup has to sit in destructors or come before the check.
class SessionTest : public QObject
{
    Q_OBJECT
private slots:
    void dataFolderFollowsTheEnvironment_data()
    {
        QTest::addColumn<QString>("kelvoDataDir");
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("expected");
        // KELVO_DATA_DIR is the data folder itself and only gains a trailing slash, while an XDG
        // value gets Kelvo/ appended, as the next row shows.
        QTest::newRow("KELVO_DATA_DIR wins") << u"/tmp/k/data"_s << u"/x"_s << u"/tmp/k/data/"_s;
        // A null QString goes into the environment as an empty value, so these rows also require
        // that a variable set to nothing counts as not given.
        QTest::newRow("XDG data home") << QString() << u"/srv/share"_s << u"/srv/share/Kelvo/"_s;
        QTest::newRow("relative XDG value is ignored")
            << QString() << u"rel/share"_s << QDir::homePath() + u"/.local/share/Kelvo/"_s;
        QTest::newRow("default under home")
            << QString() << QString() << QDir::homePath() + u"/.local/share/Kelvo/"_s;
    }
    void dataFolderFollowsTheEnvironment()
    {
        QFETCH(QString, kelvoDataDir);
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, expected);
        const QByteArray savedKelvo = qgetenv("KELVO_DATA_DIR");
        const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
        qputenv("KELVO_DATA_DIR", kelvoDataDir.toUtf8());
        qputenv("XDG_DATA_HOME", xdgDataHome.toUtf8());
        // The result is taken while the row's values are in force and compared only after the
        // saved ones are put back. A failing QCOMPARE returns at once and would otherwise leave
        // the row's values to later tests.
        const QString folder = app::appDataFolder();
        qputenv("KELVO_DATA_DIR", savedKelvo);
        qputenv("XDG_DATA_HOME", savedXdg);
        QCOMPARE(folder, expected);
    }

    void databaseVersionIsReadFromTheHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");
        QByteArray header(100, '\0');
        // The explicit length 16 keeps the terminating NUL, which is part of SQLite's signature.
        // Replacing 16 bytes by 16 leaves the header at its 100 bytes.
        header.replace(0, 16, QByteArray("SQLite format 3\0", 16));
        QByteArray v210 = header;
        v210[62] = 0;
        // SQLite stores user_version as four big-endian bytes at offsets 60 to 63. 210 does not
        // fit a signed char, so a reader that forgets to go through unsigned would see -46 here.
        v210[63] = char(210);
        QByteArray v211 = header;
        v211[62] = 0;
        v211[63] = char(211);
        QByteArray big = header;
        // Byte 62 counts 256s, so 1 there and 0 in byte 63 gives 256. Read in little-endian order
        // the same bytes would give 65536.
        big[62] = 1; // 256
        QTest::newRow("version 210") << v210 << 210;
        QTest::newRow("version 211") << v211 << 211;
        QTest::newRow("big-endian") << big << 256;
        // A file that exists but is too short yields 0, which keeps it apart from the -1 of a
        // missing file.
        QTest::newRow("file too short for a header") << QByteArray("abc") << 0;
    }
    void databaseVersionIsReadFromTheHeader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        test::TempDataFolder folder;
        test::writeFile(folder.databasePath(), bytes);
        QCOMPARE(app::readDatabaseVersion(folder.databasePath()), expected);
    }

    void missingDatabaseReadsAsMinusOne()
    {
        test::TempDataFolder folder;
        QCOMPARE(app::readDatabaseVersion(folder.databasePath()), -1);
        test::RecordingFeedback feedback;
        auto session = test::startSession(folder, feedback);
        QVERIFY(session);
        // The session is still open, so the version has to be readable beside a live connection.
        QCOMPARE(app::readDatabaseVersion(folder.databasePath()), 211);
    }

    void commitsGoThroughTheLogAndAStoppedSessionKeepsThem()
    {
        test::TempDataFolder folder;
        test::RecordingFeedback feedback;
        auto session = test::startSession(folder, feedback);
        QVERIFY(session);
        const db::Database& db = session->database();
        QCOMPARE(db.scalar(u"PRAGMA journal_mode"_s)->toString(), u"wal"_s);
        QCOMPARE(db.scalar(u"PRAGMA synchronous"_s)->toInt(), 2); // FULL: every commit on the disk
        // 212 differs from the 211 a new database gets, so the check on the copy can only pass if
        // this very commit was seen.
        QVERIFY(db.execScript(u"PRAGMA user_version = 212;"
                              u"INSERT INTO history VALUES ('TVDB', 7, 'Kept [TVDB]');"_s)
                    .ok());

        // The files as a program stopped hard would leave them: the commits only in the log.
        test::TempDataFolder stopped;
        // QFile::copy does not create missing directories.
        QVERIFY(QDir().mkpath(stopped.path()));
        // The copy is made while the session is open, because closing the last connection normally
        // moves the log into the database and deletes it. The -shm file can be left out: SQLite
        // rebuilds that index from the log.
        for (const QString& suffix : {QString(), u"-wal"_s})
            QVERIFY(QFile::copy(folder.databasePath() + suffix, stopped.databasePath() + suffix));
        // The new version stands only in the log, so reading the header of the main file alone
        // would not give 212.
        QCOMPARE(app::readDatabaseVersion(stopped.databasePath()), 212);
        auto reopened = test::openDatabase(stopped.databasePath());
        QCOMPARE(reopened->scalar(u"SELECT nameyear FROM history WHERE providerid = 7"_s)->toString(),
                 u"Kept [TVDB]"_s);
    }

    void aDatabaseMovedAsideTakesItsLogAlong()
    {
        test::TempDataFolder folder;
        test::writeFile(folder.databasePath(), QByteArray("not a database"));
        const QByteArray log = QByteArray("\x37\x7f\x06\x82", 4) + QByteArray(4092, 'x');
        test::writeFile(folder.databasePath() + u"-wal"_s, log);
        test::writeFile(folder.databasePath() + u"-shm"_s, QByteArray(32768, '\0'));
        test::RecordingFeedback feedback;
        QString error;
        auto session = test::startSession(folder, feedback, &error);
        QVERIFY2(session, qPrintable(error));
        QCOMPARE(session->database().scalar(u"SELECT count(*) FROM preferences"_s)->toInt(), 1);
        const QStringList aside = asideFiles(folder);
        // The database and its log are set aside, and the -shm file is not among them. A log left
        // under the old name would lie beside the new database, where SQLite would take it for
        // that database's own.
        QCOMPARE(aside.size(), 2);
        // value(0) gives an empty name when no log was set aside, so the test fails at a check
        // instead of indexing an empty list.
        QFile kept(folder.file(aside.filter(u"-wal"_s).value(0)));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), log);
    }

    void unreadableDatabaseIsMovedAsideNeverDeleted_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Four repeats of 50 bytes make 200, so the file is longer than the 100-byte header and
        // cannot be turned down for its length alone.
        QTest::newRow("text file")
            << QByteArray("this is not a database at all, but a user's notes\n").repeated(4);
        // SQLite itself opens an empty file as a valid, empty database, so a failing open cannot
        // be what singles this case out.
        QTest::newRow("empty file") << QByteArray();
        // The signature is right and everything after it is not, so checking the first 16 bytes is
        // not enough. The version field reads as four 'x' bytes, which is 2021161080.
        QByteArray damaged(4096, 'x');
        damaged.replace(0, 16, QByteArray("SQLite format 3\0", 16));
        QTest::newRow("damaged header") << damaged;
    }
    void unreadableDatabaseIsMovedAsideNeverDeleted()
    {
        QFETCH(QByteArray, bytes);
        test::TempDataFolder folder;
        test::writeFile(folder.databasePath(), bytes);
        test::RecordingFeedback feedback;
        QString error;
        auto session = test::startSession(folder, feedback, &error);
        QVERIFY2(session, qPrintable(error));
        QCOMPARE(session->database().userVersion().value(), 211);

        const QStringList aside = asideFiles(folder);
        QCOMPARE(aside.size(), 1);
        QFile kept(folder.file(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        // The user is asked exactly once, and the text has to name the file that was set aside so
        // that it can be found again.
        QCOMPARE(feedback.questions.size(), 1);
        QVERIFY2(feedback.questions.first().contains(aside.first()), qPrintable(feedback.questions.first()));
    }

    void databaseWithoutOurTablesIsMovedAside()
    {
        test::TempDataFolder folder;
        QDir().mkpath(folder.path());
        {
            // This is a readable SQLite file that even carries the current version 211, so only
            // its missing tables give it away. The block ends the connection before the session
            // starts on the same file.
            auto db = test::openDatabase(folder.databasePath());
            QVERIFY(db->execScript(u"CREATE TABLE notes (text Text); INSERT INTO notes VALUES ('x');"
                                   u"PRAGMA user_version = 211;"_s)
                        .ok());
        }
        test::RecordingFeedback feedback;
        auto session = test::startSession(folder, feedback);
        QVERIFY(session);
        QCOMPARE(asideFiles(folder).size(), 1);
        QCOMPARE(session->database().scalar(u"SELECT count(*) FROM preferences"_s)->toInt(), 1);
    }

    // A full disk makes a healthy database impossible to open for now, not unreadable: it stays
    // where it is, with its settings and its journal, and the start fails with the reason.
    void aDatabaseOnAFullDiskIsLeftAlone_data()
    {
        QTest::addColumn<int>("freeKilobytes");
        // All sizes are multiples of 4 KB, the size of the filler's blocks, so that space can run
        // out at different points of the start.
        for (int free : {0, 4, 8, 12, 16, 24, 32, 40})
            QTest::addRow("%d KB free", free) << free;
    }
    void aDatabaseOnAFullDiskIsLeftAlone()
    {
        QFETCH(int, freeKilobytes);
        QTemporaryDir mountPoint;
        // Mounting needs root, so for other users the test is skipped, not failed. The 2 MB limit
        // makes the file system quick to fill.
        if (::geteuid() != 0 ||
            ::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=2m") != 0)
            QSKIP("needs the right to mount a small file system");
        // Declared after mountPoint and before the sessions, the guard runs after the sessions are
        // gone and before the directory is removed. MNT_DETACH lets the unmount succeed even if a
        // file is still open.
        const auto unmount =
            qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH); });
        const QString folder = mountPoint.path() + u"/data/"_s;
        test::RecordingFeedback feedback;
        QString error;
        {
            auto session = app::Session::start(folder, QRect(0, 0, 1247, 628), feedback, &error);
            QVERIFY2(session, qPrintable(error));
            // 42 is the mark looked for at the end, to prove that the same database came back and
            // not a fresh one.
            session->prefs().DateExpirationDays = 42;
            QVERIFY(db::savePreferences(session->database(), session->prefs()).ok());
        }
        // Everything but a few kilobytes taken.
        QFile filler(mountPoint.path() + u"/filler"_s);
        // Without buffering, a full disk shows up in the result of write() itself, which is what
        // ends the loop below.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        // Cutting the filler gives back the row's amount: 8 KB free means 8 * 1024 = 8192 bytes
        // less.
        QVERIFY(filler.resize(filler.size() - freeKilobytes * 1024));

        const QByteArray before = test::contents(folder + u"LocalData.sqlite3"_s);
        auto refused = app::Session::start(folder, QRect(0, 0, 1247, 628), feedback, &error);
        QVERIFY(!refused);
        QVERIFY2(error.contains(folder), qPrintable(error));
        QCOMPARE(QDir(folder).entryList({u"*.unreadable-*"_s}), QStringList());
        QCOMPARE(test::contents(folder + u"LocalData.sqlite3"_s), before);

        QVERIFY(filler.remove());
        // With room again the same folder opens. This also requires that the refused start let go
        // of the folder's lock.
        auto session = app::Session::start(folder, QRect(0, 0, 1247, 628), feedback, &error);
        QVERIFY2(session, qPrintable(error));
        QCOMPARE(session->prefs().DateExpirationDays, 42);
    }

    void renameListIsEmptiedAtEveryStart()
    {
        test::TempDataFolder folder;
        test::RecordingFeedback feedback;
        // The temporary session ends with this statement, which leaves a complete database and a
        // free lock.
        QVERIFY(test::startSession(folder, feedback));
        {
            // What a program that ended without closing its session leaves behind.
            auto db = db::Database::open(folder.databasePath(), db::Database::Mode::ReadWrite, nullptr);
            QVERIFY(db);
            // Opening the database directly goes around Session::start, so these rows stay until
            // the next start. The episode and the link point at file 2, the second row inserted.
            QVERIFY(db->execScript(
                          u"INSERT INTO rename_files (cleanfilename, fullfilename) VALUES ('a', '/a.mkv');"
                          u"INSERT INTO rename_files (cleanfilename, fullfilename) VALUES ('b', '/b.mkv');"
                          u"INSERT INTO rename_episodes (title, fileid) VALUES ('Pilot', 2);"
                          u"INSERT INTO rename_linked VALUES (1, 2);"
                          u"INSERT INTO history VALUES ('TVDB', 1, 'A [TVDB]');"_s)
                        .ok());
        }
        auto session = test::startSession(folder, feedback);
        QVERIFY(session);
        const db::Database& db = session->database();
        for (const QString& table : {u"rename_files"_s, u"rename_episodes"_s, u"rename_linked"_s})
            QCOMPARE(db.scalar(u"SELECT count(*) FROM "_s + table)->toInt(), 0);
        // Only the rename tables are emptied; the history row written along with them survives.
        QCOMPARE(db.scalar(u"SELECT count(*) FROM history"_s)->toInt(), 1);
        QVERIFY(
            db.exec(u"INSERT INTO rename_files (cleanfilename, fullfilename) VALUES ('c', '/c.mkv')"_s).ok());
        // Ids begin at 1 again, although the emptied list had already used 1 and 2.
        QCOMPARE(db.lastInsertId(), 1);
        // Emptying the list waits for no sync; every later write (the rename journal) does.
        QCOMPARE(db.scalar(u"PRAGMA synchronous"_s)->toInt(), 2);
    }

    void secondStartIsRefusedWithoutTouchingTheDatabase()
    {
        test::TempDataFolder folder;
        test::RecordingFeedback feedback;
        auto first = test::startSession(folder, feedback);
        QVERIFY(first);
        QVERIFY(first->database()
                    .exec(u"INSERT INTO rename_files (cleanfilename, fullfilename) VALUES ('a', '/a')"_s)
                    .ok());

        QString error;
        // The refusal has to come before the rename list is emptied. Otherwise the count below
        // would be 0 and the running copy would have lost its list.
        QVERIFY(!test::startSession(folder, feedback, &error));
        QCOMPARE(error, u"Kelvo is already running"_s);
        QCOMPARE(first->database().scalar(u"SELECT count(*) FROM rename_files"_s)->toInt(), 1);

        // close() gives up the lock although the session object still exists.
        first->close();
        QVERIFY(test::startSession(folder, feedback));
    }

    // The folder's lock is an flock: a run that crashed leaves a file but no lock, and a program
    // that locks the folder with QLockFile and this one refuse each other.
    void theLockIsNeverStaleAndHoldsAgainstQLockFile()
    {
        test::TempDataFolder folder;
        test::RecordingFeedback feedback;
        QString lockPath;
        {
            auto session = test::startSession(folder, feedback);
            QVERIFY(session);
            lockPath = session->dataFolder() + u"Kelvo.lock"_s;
            QLockFile other(lockPath);
            // A stale time of 0 stops QLockFile from taking over a lock because of its age, and
            // tryLock(0) tries without waiting.
            other.setStaleLockTime(0);
            QVERIFY(!other.tryLock(0));
        }
        // A file of a process long gone, as a crash leaves it.
        QFile left(lockPath);
        QVERIFY(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
        left.write("999999999\nkelvo\nsomewhere\n");
        left.close();
        // The start has to go by the lock held on the file, not by the file's presence or the
        // process id written in it.
        QVERIFY(test::startSession(folder, feedback));

        // remove() succeeds only on an existing file, so this also shows that a closed session
        // leaves its lock file behind. It has to go because QLockFile creates its file anew.
        QVERIFY(QFile::remove(lockPath));
        QLockFile other(lockPath);
        QVERIFY(other.tryLock(0));
        QString error;
        // The reverse direction: QLockFile holds the folder and the session is refused, with the
        // same message as for a second copy.
        QVERIFY(!test::startSession(folder, feedback, &error));
        QCOMPARE(error, u"Kelvo is already running"_s);
        other.unlock();
        QVERIFY(test::startSession(folder, feedback));
    }

    // The program opens the database before it knows the screen: the window's place is asked
    // for only when a new preferences row is written.
    void theWindowsPlaceIsAskedForANewRowOnly()
    {
        test::TempDataFolder folder;
        test::RecordingFeedback feedback;
        int asked = 0;
        // The callback counts its calls through a reference to asked, which is declared first and
        // so outlives it.
        const db::DefaultWindow place([&asked] {
            ++asked;
            return QRect(30, 40, 1247, 628);
        });
        QString error;
        {
            auto session = app::Session::start(folder.path(), place, feedback, &error);
            QVERIFY2(session, qPrintable(error));
            QCOMPARE(asked, 1);
            const db::Prefs& prefs = session->prefs();
            QCOMPARE(QRect(prefs.WindowLeft, prefs.WindowTop, prefs.WindowWidth, prefs.WindowHeight),
                     QRect(30, 40, 1247, 628));
        }
        // The first session ended with its block, so the lock is free and the preferences row
        // exists. The count staying at 1 shows that the callback was not used again.
        QVERIFY(app::Session::start(folder.path(), place, feedback, &error));
        QCOMPARE(asked, 1);
    }

    void compactionAtCloseFollowsThePreference_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::newRow("CompactDBOnClose on shrinks the file") << true;
        QTest::newRow("CompactDBOnClose off leaves it") << false;
    }
    void compactionAtCloseFollowsThePreference()
    {
        QFETCH(bool, compact);
        test::TempDataFolder folder;
        test::RecordingFeedback feedback;
        auto session = test::startSession(folder, feedback);
        QVERIFY(session);
        const db::Database& db = session->database();
        // 2000 rows of 1000 hex digits each, about 2 MB, are written and deleted. SQLite keeps
        // emptied pages for reuse, so deleting alone does not make a database file smaller.
        QVERIFY(db.execScript(
                      u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                      u" INSERT INTO episodes (providerepisodeid, providerid, language, provider, overview)"
                      u" SELECT i, 1, 'en', 'TVDB', hex(randomblob(500)) FROM n;"
                      u"DELETE FROM episodes;"_s)
                    .ok());
        // The preference is changed only in the session's own copy and not saved here, so close()
        // has to go by the value in memory.
        session->prefs().CompactDBOnClose = compact;
        const qint64 before = QFileInfo(folder.databasePath()).size();
        session->close();
        const qint64 after = QFileInfo(folder.databasePath()).size();
        // One comparison serves both rows: with compaction the file must fall below half its size,
        // without it the file must not.
        QCOMPARE(after < before / 2, compact);
    }
};

// The tests run under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"

// The rename run on real files: actions, side files, dates, the log, the summary, undo.
#include "TestSupport.h"
#include "catalogue/EpisodeDetails.h"
#include "rename/Export.h"
#include "rename/FileOperations.h"
#include "rename/RenameRun.h"
#include "rename/Undo.h"
#include "renamelist/RenameList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvo;
using test::column;
using test::contents;

namespace {

// One show and five episodes, chosen so that the orders and edge cases differ: episode 3 has no
// title, episode 4 is a special in season 0, and episode 5 is 2x02 as aired but 3x01 on DVD. The
// expected names, folders and dates in the tests below are worked out from these rows, so changing
// a value here changes them too.
const QString catalogueRows =
    u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, tvdbid,"
    u" maxlen_airseason, maxlen_airepisode, maxlen_airepisode_cont) VALUES (7, 'TVMAZE', 'en', 'Show', 'Show "
    u"(2001)',"
    u" '2001', -1, 1, 2, 2);"
    u"INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider, airseason, "
    u"airepisode,"
    u" airepisode_cont, dvdseason, dvdepisode, title, firstaired) VALUES"
    u" (1, 1, 7, 'en', 'TVMAZE', 1, 1, 1, 1, 1, 'Pilot', '2001-03-04'),"
    u" (2, 2, 7, 'en', 'TVMAZE', 1, 2, 2, 1, 2, 'Two', '2001-03-11'),"
    u" (3, 3, 7, 'en', 'TVMAZE', 2, 1, 3, 2, 1, '', '2002-01-01'),"
    u" (4, 4, 7, 'en', 'TVMAZE', 0, 1, 1, 0, 1, 'Special', '2000-12-24'),"
    u" (5, 5, 7, 'en', 'TVMAZE', 2, 2, 4, 3, 1, 'Five', '2002-01-08');"_s;

} // namespace

// Runs whole renames in a temporary folder. Most tests set preferences, queue files with pair(),
// call run() and then look at three things: the returned results, the bytes on disk, and what the
// fixture's feedback object was asked or told. The undo tests then alter the disk or the journal
// tables by hand to stand for an interruption or an outside change, and call undoLastRun() on what
// is left.
class RenameRunTest : public QObject
{
    Q_OBJECT
private:
    // Declared in the order in which init() builds them: the list is made from the fixture's
    // database, preferences and feedback, and the run from the list as well. Members are destroyed
    // in reverse, so at the end the run goes before the list and the list before the fixture.
    std::unique_ptr<test::SessionFixture> m_fixture;
    std::unique_ptr<renamelist::RenameList> m_list;
    std::unique_ptr<rename::RenameRun> m_run;

    const db::Database& db() const { return m_fixture->db(); }
    // Hands out the session's own preferences, not a copy. The tests rely on that: they change
    // settings after the list and the run were built and expect the next call to follow them.
    db::Prefs& prefs() { return m_fixture->session->prefs(); }
    // An empty name gives the folder itself with a trailing slash, which is how in({}) and tv({})
    // serve as the roots of searches and listings.
    QString in(const QString& name) const { return m_fixture->folder.file(u"in/"_s + name); }
    QString tv(const QString& name) const { return m_fixture->folder.file(u"TV/"_s + name); }

    // Files in `in/` paired in order with the episodes.
    void pair(const QStringList& names, const QList<qint64>& episodes)
    {
        // Position alone pairs the two lists: names[0] gets row 0 and belongs to episodes[0], and
        // so on. To queue {1, 5, 2} therefore means that the second file becomes episode 5.
        db::Statement insert = db().prepare(u"INSERT INTO rename_files (cleanfilename, fullfilename, row)"
                                            u" VALUES (:clean, :path, :row)"_s);
        for (qsizetype i = 0; i < names.size(); ++i) {
            // A file that is there already is left as it is, so a test can put a link, a pipe or a
            // real video at the path before calling pair(). Otherwise the file is filled with its
            // own name, so that its bytes still tell which file it was after it has been renamed.
            if (!QFile::exists(in(names[i])))
                test::writeFile(in(names[i]), names[i].toUtf8());
            insert.reset();
            // The clean name is the name up to the last dot: "ep1.mkv" gives "ep1", and "Show
            // (2001) - 01x02 - Two.mkv" loses just its extension.
            QVERIFY(insert.bind(":clean", names[i].section(u'.', 0, -2))
                        .bind(":path", in(names[i]))
                        .bind(":row", int(i))
                        .run()
                        .ok());
        }
        QCOMPARE(m_list->addEpisodes(episodes), int(episodes.size()));
    }
    // Every file's bytes below in/ and TV/ (links followed), sorted.
    QList<QByteArray> everyFile() const
    {
        // The result is a sorted list that keeps duplicates and ignores where files lie. Moving a
        // file leaves it equal, while a lost file, a doubled one or changed bytes make it differ.
        // Hidden files are included, so a temporary left behind, whose name starts with a dot,
        // shows up as an extra entry.
        QList<QByteArray> found;
        for (const QString& root : {in({}), tv({})}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << contents(it.next());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    // Turns results into log text, so that one comparison covers the old name, the new name, the
    // outcome and the order of the files.
    QStringList lines(const QList<rename::RenamedFile>& results) const
    {
        QStringList text;
        for (const rename::RenamedFile& file : results)
            text << rename::logLine(file);
        return text;
    }

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so a
    // row starts with a new folder, database and feedback record and cannot see what the row
    // before it did.
    void init()
    {
        m_fixture = std::make_unique<test::SessionFixture>();
        QVERIFY(db().execScript(catalogueRows).ok());
        // With the warning and the summary off, an ordinary run puts nothing into
        // feedback.questions. Tests that expect exactly one question there, or none, depend on
        // this, and those about the two dialogs switch them on again.
        prefs().ShowRenameWarning = false;
        prefs().ShowRenameSummary = false;
        prefs().MoveToFolder = true;
        prefs().MoveToFolder_Base = m_fixture->folder.file(u"TV"_s);
        m_list = std::make_unique<renamelist::RenameList>(db(), prefs(), m_fixture->feedback);
        m_run = std::make_unique<rename::RenameRun>(db(), prefs(), *m_list, m_fixture->feedback,
                                                    m_fixture->folder.path());
    }

    // Follows two videos and the files beside them. What comes after "ep1" in a side file's name
    // is carried over, so "ep1.en.srt" ends in "Pilot.en.srt" and "ep1-forced.SRT" in
    // "Pilot-forced.srt", with the extension in lower case like that of ep2.MKV.
    void videosAndTheirSideFilesMove()
    {
        for (const QString& side :
             {u"ep1.srt"_s, u"ep1.en.srt"_s, u"ep10.srt"_s, u"ep1-forced.SRT"_s, u"ep1.mp4"_s})
            test::writeFile(in(side), side.toUtf8());
        pair({u"ep1.mkv"_s, u"ep2.MKV"_s}, {1, 2});
        const QList<rename::RenamedFile> results = m_run->run();
        const QString season = tv(u"Show (2001)/Season 01/"_s);
        // The order matters as well: each video is followed by its own side files sorted by name.
        // "-" sorts before "." and ".en.srt" before ".srt", which puts the forced subtitle first
        // and the plain one last.
        QCOMPARE(lines(results), (QStringList{u"RENAMED: "_s + in(u"ep1.mkv"_s) + u" -> "_s + season +
                                                  u"Show (2001) - 01x01 - Pilot.mkv"_s,
                                              u"RENAMED: "_s + in(u"ep1-forced.SRT"_s) + u" -> "_s + season +
                                                  u"Show (2001) - 01x01 - Pilot-forced.srt"_s,
                                              u"RENAMED: "_s + in(u"ep1.en.srt"_s) + u" -> "_s + season +
                                                  u"Show (2001) - 01x01 - Pilot.en.srt"_s,
                                              u"RENAMED: "_s + in(u"ep1.srt"_s) + u" -> "_s + season +
                                                  u"Show (2001) - 01x01 - Pilot.srt"_s,
                                              u"RENAMED: "_s + in(u"ep2.MKV"_s) + u" -> "_s + season +
                                                  u"Show (2001) - 01x02 - Two.mkv"_s}));
        // ep10.srt belongs to another episode and the .mp4 is a video of its own.
        QCOMPARE(contents(in(u"ep10.srt"_s)), QByteArray("ep10.srt"));
        QCOMPARE(contents(in(u"ep1.mp4"_s)), QByteArray("ep1.mp4"));
        // The bytes still say "ep1.en.srt", which proves that this subtitle, and not one of its
        // neighbours, got the name.
        QCOMPARE(contents(season + u"Show (2001) - 01x01 - Pilot.en.srt"_s), QByteArray("ep1.en.srt"));
        // The log's automatic copy into the database, held back while files moved, is back on.
        QCOMPARE(db().scalar(u"PRAGMA wal_autocheckpoint"_s)->toInt(), 1000);
        // Files are dated noon on the day the episode first aired, here 4 March 2001 from the
        // catalogue rows. The subtitle gets the same date as its video.
        for (const QString& dated : {u"Pilot.mkv"_s, u"Pilot.en.srt"_s})
            QCOMPARE(QFileInfo(season + u"Show (2001) - 01x01 - "_s + dated).lastModified(),
                     QDateTime(QDate(2001, 3, 4), QTime(12, 0)));
        // After the run the list holds the new path, so a second run would start from where the
        // file is now.
        QCOMPARE(column(db(), u"SELECT fullfilename FROM rename_files ORDER BY row LIMIT 1"_s),
                 QStringList{season + u"Show (2001) - 01x01 - Pilot.mkv"_s});
        // Five files are two videos and three side files. The side files count towards the total
        // in the title although they were never rows of the list.
        const rename::RunSummary summary = rename::summarize(results, true);
        QCOMPARE(summary.title, u"Attempted to rename 5 Files"_s);
        // Just the beginning is compared, up to the note, so the wording of the note can change
        // without breaking this test.
        QVERIFY(summary.text.startsWith(
            u"Summary: \n2 Media Files.\n3 Extra Files.\n5 renamed, 0 failed, 0 skipped.\n\nNOTE:\n"_s));
        QCOMPARE(summary.kind, app::Feedback::Kind::Information);
    }

    // Switched off, side files stay where they are; clearing the lists after the run empties
    // them only when asked.
    // The summary says how many were renamed, failed and skipped, and names the failed files.
    void theSummaryCountsAndNamesTheFailures_data()
    {
        // The three counts say how many results of each kind to make up. "middle" is the text
        // expected between the opening "Summary:" line and "NOTE:".
        QTest::addColumn<int>("renamed");
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("middle");
        QTest::newRow("all renamed") << 3 << 0 << 0
                                     << u"3 Media Files.\n3 renamed, 0 failed, 0 skipped.\n\n"_s;
        // One failed and one skipped file show the difference in treatment: both are counted, but
        // the list below names the failed one alone.
        QTest::newRow("one of each")
            << 1 << 1 << 1
            << u"3 Media Files: 1 failed, 1 skipped.\n1 renamed, 1 failed, 1 skipped.\n\nFailed:\n"
               u"- /in/failed0.mkv (Permission denied)\n\n"_s;
        // Twelve failures are two over the limit of ten named files, so failed0 to failed9 are
        // listed and the last line says "and 2 more".
        QString many = u"12 Media Files: 12 failed.\n0 renamed, 12 failed, 0 skipped.\n\nFailed:\n"_s;
        for (int i = 0; i < 10; ++i)
            many += u"- /in/failed"_s + QString::number(i) + u".mkv (Permission denied)\n"_s;
        QTest::newRow("many failed: the first ten, and how many more")
            << 0 << 12 << 0 << many + u"- and 2 more (the log names them all)\n\n"_s;
    }
    void theSummaryCountsAndNamesTheFailures()
    {
        QFETCH(int, renamed);
        QFETCH(int, failed);
        QFETCH(int, skipped);
        QFETCH(QString, middle);
        // The results are made up, since the summary needs no files on disk. The fields used are
        // old name, new name, failed, message and whether it is a media file. A result counts as
        // renamed when it neither failed nor has a message, and as skipped when it has a message
        // but did not fail.
        QList<rename::RenamedFile> results;
        for (int i = 0; i < renamed; ++i)
            results.append({u"/in/ok"_s + QString::number(i) + u".mkv"_s, u"/out/x.mkv"_s, false, {}, true});
        for (int i = 0; i < failed; ++i)
            results.append({u"/in/failed"_s + QString::number(i) + u".mkv"_s, u"/out/y.mkv"_s, true,
                            u"Permission denied"_s, true});
        for (int i = 0; i < skipped; ++i)
            results.append({u"/in/same"_s + QString::number(i) + u".mkv"_s, u"/in/same.mkv"_s, false,
                            u"File skipped"_s, true});
        const rename::RunSummary summary = rename::summarize(results, false);
        QVERIFY2(summary.text.startsWith(u"Summary: \n"_s + middle + u"NOTE:\n"_s), qPrintable(summary.text));
    }

    // Builds the two tables by hand in the older, narrower shape with one journalled file, then
    // lets ensureJournal() bring them up to date. The old row must stay usable by undo, so the
    // columns it never had need values that fit: "101" below reads as finished 1, action 0 and
    // state 1.
    void aJournalOfAnEarlierVersionGainsTheNewColumns()
    {
        QTemporaryDir folder;
        auto old = test::openDatabase(folder.filePath(u"old.sqlite3"_s));
        QVERIFY(
            old->execScript(u"CREATE TABLE rename_runs (run Integer PRIMARY KEY AUTOINCREMENT,"
                            u" started DateTime NOT NULL, undone Boolean NOT NULL DEFAULT 0);"
                            u"CREATE TABLE rename_journal (run Integer NOT NULL, seq Integer NOT NULL,"
                            u" oldpath Text NOT NULL, newpath Text NOT NULL, size LargeInt, mtime LargeInt);"
                            u"INSERT INTO rename_runs (started) VALUES ('2024-01-01');"
                            u"INSERT INTO rename_journal VALUES (1, 0, '/a.mkv', '/b.mkv', 1, 2);"_s)
                .ok());
        for (int pass = 0; pass < 2; ++pass) // the second finds nothing to do
            QVERIFY(rename::ensureJournal(*old).ok());
        // The new columns come after the old six, in this order. Comparing the whole list also
        // catches a column added twice by the second pass.
        QCOMPARE(old->columnNames(u"rename_journal"_s),
                 (QStringList{u"run"_s, u"seq"_s, u"oldpath"_s, u"newpath"_s, u"size"_s, u"mtime"_s,
                              u"state"_s, u"oldmtime"_s, u"device"_s, u"inode"_s, u"keptpath"_s,
                              u"oldmtimens"_s, u"ctime"_s}));
        // What an earlier version journalled was a finished run of files that arrived.
        QCOMPARE(old->scalar(u"SELECT finished || action || state FROM rename_runs JOIN rename_journal"
                             u" USING (run)"_s)
                     ->toString(),
                 u"101"_s);
        // The table of folders did not exist in the old shape at all, so the upgrade has to create
        // it and not just widen what is there.
        QVERIFY(old->hasTable(u"rename_journal_folders"_s).value());
    }

    // The two switches do not depend on each other; they are flipped together to cover both values
    // of each in two rows.
    void optionsAroundTheRun_data()
    {
        QTest::addColumn<bool>("similarNamed");
        QTest::addColumn<bool>("clearAfter");
        QTest::newRow("side files stay, lists kept") << false << false;
        QTest::newRow("side files go, lists cleared") << true << true;
    }
    void optionsAroundTheRun()
    {
        QFETCH(bool, similarNamed);
        QFETCH(bool, clearAfter);
        // Both settings are changed after the run object was built and before run(), which reads
        // them at that point.
        prefs().RenameSimilarNamedFiles = similarNamed;
        prefs().ClearListsAfterRename = clearAfter;
        test::writeFile(in(u"ep1.srt"_s), "subtitles");
        pair({u"ep1.mkv"_s}, {1});
        // A subtitle that goes along is a result of its own, hence two results for one queued
        // video. Without it there is one, and the subtitle must still lie at its old place.
        QCOMPARE(m_run->run().size(), similarNamed ? 2 : 1);
        QCOMPARE(QFile::exists(in(u"ep1.srt"_s)), !similarNamed);
        QCOMPARE(QFile::exists(tv(u"Show (2001)/Season 01/Show (2001) - 01x01 - Pilot.srt"_s)), similarNamed);
        // One row is expected when the lists are kept, even though two files were renamed in
        // neither or one of the cases: a side file is found on disk during the run and is not
        // added to the list.
        QCOMPARE(db().scalar(u"SELECT count(*) FROM rename_files"_s)->toInt(), clearAfter ? 0 : 1);
        QCOMPARE(db().scalar(u"SELECT count(*) FROM rename_episodes"_s)->toInt(), clearAfter ? 0 : 1);
    }

    // Each row gives a folder format, the episode order to use and the folders expected for three
    // files in list order.
    void destinationFolders_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("dvd");
        QTest::addColumn<QStringList>("folders");
        // Episodes 1, 5 and 2: aired in seasons 1, 2, 1; on DVD in seasons 1, 3, 1.
        QTest::newRow("per episode") << u"%N/%T/"_s << false
                                     << QStringList{u"Show/Pilot"_s, u"Show/Five"_s, u"Show/Two"_s};
        // Episode 5 stands between two episodes of season 1, so the season changes and changes
        // back. In the next row the same episode goes to Season 3, since it is 3x01 on DVD.
        QTest::newRow("per season, aired")
            << u"%N/Season %S/"_s << false
            << QStringList{u"Show/Season 1"_s, u"Show/Season 2"_s, u"Show/Season 1"_s};
        QTest::newRow("per season, DVD")
            << u"%N/Season %S/"_s << true
            << QStringList{u"Show/Season 1"_s, u"Show/Season 3"_s, u"Show/Season 1"_s};
    }

    void destinationFolders()
    {
        QFETCH(QString, format);
        QFETCH(bool, dvd);
        QFETCH(QStringList, folders);
        // The order is set before pair(), so that the episodes are added to the list with it
        // already in force.
        m_list->context().order.dvd = dvd;
        pair({u"ep1.mkv"_s, u"ep5.mkv"_s, u"ep2.mkv"_s}, {1, 5, 2});
        // Reduces a full path to its folder relative to TV/, for example "Show/Season 1", so that
        // the rows need not know the temporary folder.
        const auto folderOf = [this](const QString& path) {
            return QDir(tv({})).relativeFilePath(QFileInfo(path).absolutePath());
        };
        // A plan under another format first: nothing it learnt may carry over.
        prefs().MoveToFolder_PathFormat = u"Elsewhere/%S/"_s;
        QCOMPARE(folderOf(m_run->plan().value(0).newName), u"Elsewhere/1"_s);
        prefs().MoveToFolder_PathFormat = format;
        QStringList planned;
        // The same three files go through plan() and then through run() with nothing changed in
        // between. Both must give the expected folders, which also shows that planning leaves the
        // files and the list ready for the real run.
        for (const rename::PlannedRename& file : m_run->plan())
            planned << folderOf(file.newName);
        QCOMPARE(planned, folders);
        QStringList found;
        for (const rename::RenamedFile& file : m_run->run()) {
            QVERIFY2(!file.failed && QFile::exists(file.newName), qPrintable(rename::logLine(file)));
            found << folderOf(file.newName);
        }
        QCOMPARE(found, folders);
    }

    // The plain case of undo: two videos and one subtitle, untouched since the run, so three files
    // go back.
    void undoPutsEverythingBack()
    {
        test::writeFile(in(u"ep1.srt"_s), "sub");
        pair({u"ep1.mkv"_s, u"ep2.mkv"_s}, {1, 2});
        QCOMPARE(m_run->run().size(), 3);
        QVERIFY(!QFile::exists(in(u"ep1.mkv"_s)));

        // Called with true, undoLastRun() reports what it would do and leaves the run undoable,
        // which is why the real call after it still finds the same files.
        const QList<rename::UndoneFile> planned = m_run->undoLastRun(true).files;
        QCOMPARE(planned.size(), 3);
        QVERIFY(!QFile::exists(in(u"ep1.mkv"_s))); // a dry run changes nothing

        const QList<rename::UndoneFile> undone = m_run->undoLastRun(false).files;
        for (const rename::UndoneFile& file : undone)
            QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
        QCOMPARE(contents(in(u"ep1.mkv"_s)), QByteArray("ep1.mkv"));
        QCOMPARE(contents(in(u"ep1.srt"_s)), QByteArray("sub"));
        QVERIFY(!QDir(tv(u"Show (2001)"_s)).exists()); // the folders it made are gone
        // A run number of 0 means that no run is left to undo.
        QCOMPARE(m_run->undoLastRun(false).run, 0);    // and that run is done with
    }

    // Three reasons to leave a file alone, one for each file: other contents, an old name that is
    // in use again, and another time. The problems come back in the order in which the files were
    // renamed.
    void undoRefusesChangedOrTakenFiles()
    {
        pair({u"ep1.mkv"_s, u"ep2.mkv"_s, u"ep5.mkv"_s}, {1, 2, 5});
        m_run->run();
        const QString season = tv(u"Show (2001)/Season 01/"_s);
        // The new text has another length than "ep1.mkv", so the size alone gives this change
        // away.
        test::writeFile(season + u"Show (2001) - 01x01 - Pilot.mkv"_s, "changed after the rename");
        // The video has moved away by now, so this creates a new file at its old name. Undo must
        // not replace it, and has to leave the renamed video where it is.
        test::writeFile(in(u"ep2.mkv"_s), "someone else");
        // The same size, another time: changed all the same.
        rename::setFileDateTime(tv(u"Show (2001)/Season 02/Show (2001) - 02x02 - Five.mkv"_s),
                                QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
        QStringList problems;
        for (const rename::UndoneFile& file : m_run->undoLastRun(false).files)
            problems << file.problem;
        QCOMPARE(problems,
                 (QStringList{u"it was changed after the rename"_s, u"another file now has its old name"_s,
                              u"it was changed after the rename"_s}));
        QCOMPARE(contents(in(u"ep2.mkv"_s)), QByteArray("someone else"));
        QVERIFY(QFile::exists(season + u"Show (2001) - 01x02 - Two.mkv"_s));
        QVERIFY(!QFile::exists(in(u"ep5.mkv"_s)));
    }

    // Lets a run finish and then winds back its traces to what a run killed part way through would
    // leave. With no marks to go by, undo has to find out from the disk which of the planned files
    // really moved.
    void undoOfAStoppedRunChecksTheDisk()
    {
        pair({u"ep1.mkv"_s, u"ep2.mkv"_s, u"ep5.mkv"_s}, {1, 2, 5});
        // Taken before the run dates the file, so it serves twice: to make ep1 look moved but not
        // dated, and as the time that undo must leave on it.
        const QDateTime modified = QFileInfo(in(u"ep1.mkv"_s)).lastModified();
        m_run->run();
        // As if the run had been stopped: nothing marked, ep1 moved but not yet dated, ep2
        // never moved, and a copy's temporary left in a folder of the run.
        QVERIFY(
            db().execScript(u"UPDATE rename_journal SET state = 0; UPDATE rename_runs SET finished = 0;"_s)
                .ok());
        const QString season = tv(u"Show (2001)/Season 01/"_s);
        // Moving comes before dating in a run, so a stop between the two leaves the file at its
        // new name with its old time. Undo must take that for the file it planned to move and not
        // for one changed since.
        QVERIFY(rename::setEntryModified(season + u"Show (2001) - 01x01 - Pilot.mkv"_s,
                                         modified.toMSecsSinceEpoch()));
        // The file is back at its old name while the journal still lists it as planned, just as if
        // its turn had not come.
        QVERIFY(QFile::rename(season + u"Show (2001) - 01x02 - Two.mkv"_s, in(u"ep2.mkv"_s)));
        // The name has the form the run gives its temporaries. Undo has to remove it, since the
        // folder would otherwise not be empty and could not be taken away.
        test::writeFile(season + u".kelvo-abcdefgh.part"_s, "half a copy");
        const QList<rename::UndoneFile> undone = m_run->undoLastRun(false).files;
        QCOMPARE(undone.size(), 2); // the file that never moved is not listed
        for (const rename::UndoneFile& file : undone)
            QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
        for (const QString& name : {u"ep1.mkv"_s, u"ep2.mkv"_s, u"ep5.mkv"_s})
            QCOMPARE(contents(in(name)), name.toUtf8());
        QCOMPARE(QFileInfo(in(u"ep1.mkv"_s)).lastModified(), modified);
        QVERIFY(!QDir(tv(u"Show (2001)"_s)).exists()); // the temporary went, and so did the folders
    }

    // The journal stops taking the plan (a full disk, say) at the start or part way through
    // a long run: no file whose move is not planned on disk is touched, the user is told, and
    // undo takes back what did move.
    void aJournalThatFailsStopsTheRunWhereItFailed_data()
    {
        QTest::addColumn<int>("failingSeq");
        QTest::addColumn<int>("alone"); // videos without a subtitle at the start
        // Sequence 0 fails before anything is planned on disk, so nothing may be renamed. Sequence
        // 600 fails when many moves are already planned, which is how both renamed and refused
        // files come about in one run.
        QTest::newRow("at the first file") << 0 << 0;
        QTest::newRow("part way through") << 600 << 0;
        // The first part of the plan, 256 rows, ends between row 255, a video, and row 256,
        // its subtitle: the part after it is never committed.
        QTest::newRow("where a part ends between a video and its subtitle") << 256 << 1;
    }
    void aJournalThatFailsStopsTheRunWhereItFailed()
    {
        QFETCH(int, failingSeq);
        QFETCH(int, alone);
        constexpr int videos = 400; // each with a subtitle: 800 journal rows
        // The recursive query counts from 100 to 499 and so adds 400 episodes, clear of the five
        // in the catalogue. They are all in season 3, with the id as episode number, so each gets
        // a name of its own.
        QVERIFY(db().execScript(uR"sql(
WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 499)
INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider, airseason, airepisode,
 airepisode_cont, dvdseason, dvdepisode, title, firstaired)
SELECT i, i, 7, 'en', 'TVMAZE', 3, i, i, 3, i, 'Episode ' || i, '2003-01-01' FROM n;
)sql"_s)
                    .ok());
        QStringList names;
        QList<qint64> episodes;
        for (int i = 0; i < videos; ++i) {
            names << u"v"_s + QString::number(i) + u".mkv"_s;
            episodes << 100 + i;
            // Leaves the first "alone" videos without a subtitle, which shifts all later journal
            // rows by one and moves the pairs across the border between two parts.
            if (i >= alone)
                test::writeFile(in(u"v"_s + QString::number(i) + u".srt"_s),
                                "subtitle " + QByteArray::number(i));
        }
        pair(names, episodes);
        // Created now: the run makes the journal tables when they are missing.
        QVERIFY(rename::ensureJournal(db()).ok());
        // The trigger makes SQLite refuse one chosen journal row with the words of a full disk, so
        // the failure comes at a known row and the rest of the database works as usual. It needs
        // the table to exist already.
        QVERIFY(
            db().execScript(u"CREATE TRIGGER full_disk BEFORE INSERT ON rename_journal WHEN NEW.seq = "_s +
                            QString::number(failingSeq) +
                            u" BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"_s)
                .ok());
        // The snapshot is taken after the database is prepared and right before the run, and it is
        // compared twice: after the stopped run and again after undo.
        const QList<QByteArray> before = everyFile();
        const QList<rename::RenamedFile> results = m_run->run();

        QCOMPARE(everyFile(), before); // nothing lost, nothing doubled
        int renamed = 0, refused = 0;
        for (const rename::RenamedFile& file : results) {
            // There are two permitted outcomes. A file was renamed and is found at its new name
            // alone, or it was refused with the journal message and is still at its old name. Any
            // other message, or a file that is in both places or in neither, fails here.
            if (!file.failed && file.message.isEmpty()) {
                ++renamed;
                QVERIFY(!QFile::exists(file.oldName) && QFile::exists(file.newName));
            } else {
                QCOMPARE(file.message, u"File not renamed - the rename journal could not be written."_s);
                QVERIFY(QFile::exists(file.oldName));
                ++refused;
            }
        }
        // A video never moves without its subtitle, nor a subtitle without its video.
        for (int i = alone; i < videos; ++i)
            QCOMPARE(QFile::exists(in(u"v"_s + QString::number(i) + u".mkv"_s)),
                     QFile::exists(in(u"v"_s + QString::number(i) + u".srt"_s)));
        // Fewer files may be renamed than there are rows before the failing one, so at most 599
        // for row 600. For row 0 no count is below the limit, which is why that case asks for
        // exactly none.
        QVERIFY2(renamed < failingSeq || (failingSeq == 0 && renamed == 0),
                 qPrintable(QString::number(renamed)));
        QVERIFY(refused > 0);
        // Hundreds of files are refused for the same reason, yet the user hears of it once.
        QCOMPARE(m_fixture->feedback.questions.size(), 1); // the error, once
        QVERIFY2(m_fixture->feedback.questions[0].contains(u"database or disk is full"_s),
                 qPrintable(m_fixture->feedback.questions[0]));

        // The failure is lifted before undo, as if the disk had room again. The files that were
        // refused have nothing to take back, and those that moved must return without a problem.
        QVERIFY(db().execScript(u"DROP TRIGGER full_disk"_s).ok());
        for (const rename::UndoneFile& file : m_run->undoLastRun(false).files)
            QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
        for (int i = alone; i < videos; ++i)
            QCOMPARE(contents(in(u"v"_s + QString::number(i) + u".srt"_s)),
                     "subtitle " + QByteArray::number(i));
        for (int i = 0; i < videos; ++i)
            QCOMPARE(contents(in(u"v"_s + QString::number(i) + u".mkv"_s)),
                     (u"v"_s + QString::number(i) + u".mkv"_s).toUtf8());
        QCOMPARE(everyFile(), before);
    }

    // The writer's marks are committed while the run goes on: a file's mark does not wait for
    // the files after it, however long they take.
    void aMarkIsCommittedWhileTheRunGoesOn()
    {
        QList<rename::JournalEntry> entries;
        for (int i = 0; i < 300; ++i) // more than the first part, so the writer gets its thread
            entries.append(
                {u"/old/"_s + QString::number(i), u"/new/"_s + QString::number(i), {}, 1, 2, 2, 3, i});
        rename::JournalWriter writer(db(), 0);
        QVERIFY(writer.start(entries, true));
        // All 300 rows are asked for as planned before the first mark is posted, as a run does
        // before it touches a file.
        QVERIFY(writer.planned(int(entries.size())));
        // Marks the row with sequence 0 as done the way it was planned. No further mark follows,
        // so nothing else can push this one to disk.
        writer.post({rename::JournalChange::Kind::DoneAsPlanned, 0, 0, 0, 0, {}, {}});
        QTest::qWait(20); // as long as a slow file takes
        writer.commitIfDue();
        QString error;
        // A second connection sees committed data only. Reading through the connection in use
        // could show a mark that a crash would still lose.
        const auto reader = db::Database::open(db().path(), db::Database::Mode::ReadOnly, &error);
        QVERIFY2(reader, qPrintable(error));
        const auto state = [&] {
            return reader
                ->scalar(u"SELECT state FROM rename_journal WHERE run = :run AND seq = 0"_s,
                         {{":run", writer.run()}})
                ->toInt();
        };
        // Asks again until the state is 1 or five seconds are over, since the commit happens on
        // another thread. finish() is called after this check on purpose: it would write out what
        // is pending and hide a mark that had been waiting.
        QTRY_COMPARE_WITH_TIMEOUT(state(), 1, 5000);
        writer.finish();
    }

    // With action 4 a file is copied and its original goes to the Trash. The journal is set back
    // to what it said before the Trash had given the original its place, so undo has to search for
    // it there.
    void undoFindsInTheTrashWhatAStoppedRunPutThere()
    {
        // The Trash lies below XDG_DATA_HOME, so pointing that into the test folder keeps the
        // files out of the user's own Trash. It must stay set until undo has run, because undo
        // looks there too.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_fixture->folder.file(u"share"_s)));
        prefs().AfterFileMove = 4;
        pair({u"ep1.mkv"_s, u"ep2.mkv"_s}, {1, 2});
        const QList<QByteArray> before = everyFile();
        m_run->run();
        // As if the run had been stopped before it wrote down where the Trash put them.
        QVERIFY(db().execScript(u"UPDATE rename_journal SET state = 0, keptpath = oldpath;"
                                u" UPDATE rename_runs SET finished = 0;"_s)
                    .ok());
        const QList<rename::UndoneFile> undone = m_run->undoLastRun(false).files;
        // Restored before the checks, since a failing check leaves the function at once and would
        // keep the changed value for the tests that follow.
        qputenv("XDG_DATA_HOME", saved);
        QCOMPARE(undone.size(), 2);
        for (const rename::UndoneFile& file : undone)
            QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
        // The snapshot covers in/ and TV/ but not the Trash. It is equal just when the originals
        // are back and the copies in TV/ are gone.
        QCOMPARE(everyFile(), before);
    }

    // The column "refusedFor" is the destination that two or more files would share, and is empty
    // where the run is not refused as a whole. Each case comes with and without overwriting,
    // because permission to overwrite must not let one file of the run destroy another.
    void namesThatMeetLoseNothing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<qint64>>("episodes");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("renamed");
        QTest::addColumn<QString>("refusedFor");
        // "%N - Season %S" gives episodes 1 and 2 (both of season 1) one name, "%N" gives all
        // three one name: the run is refused before any file moves.
        for (const bool overwrite : {false, true}) {
            const QString setting = overwrite ? u", overwriting"_s : u", not overwriting"_s;
            const QStringList three{u"a.mkv"_s, u"b.mkv"_s, u"c.mkv"_s};
            QTest::newRow(qPrintable(u"three videos, one name"_s + setting))
                << three << QList<qint64>{1, 2, 5} << overwrite << 0 << 0 << u"Show.mkv"_s;
            QTest::newRow(qPrintable(u"three videos, one name, copied"_s + setting))
                << three << QList<qint64>{1, 2, 5} << overwrite << 1 << 0 << u"Show.mkv"_s;
            // The names differ in the case of the extension. It is written in lower case in the
            // new name, so both files would become "Show - Season 1.mkv".
            QTest::newRow(qPrintable(u"a video and its upper-case twin"_s + setting))
                << QStringList{u"X.mkv"_s, u"X.MKV"_s} << QList<qint64>{1, 2} << overwrite << 0 << 0
                << u"Show - Season 1.mkv"_s;
            // Each file carries the name that the other is to get. No two files share a
            // destination here, so the run is not refused beforehand, but each finds its new name
            // in use and fails. Both are expected to stay, even when overwriting.
            QTest::newRow(qPrintable(u"two videos that swap names"_s + setting))
                << QStringList{u"Show (2001) - 01x02 - Two.mkv"_s, u"Show (2001) - 01x01 - Pilot.mkv"_s}
                << QList<qint64>{1, 2} << overwrite << 0 << 0 << QString();
        }
    }
    void namesThatMeetLoseNothing()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<qint64>, episodes);
        QFETCH(bool, overwrite);
        QFETCH(int, action);
        QFETCH(int, renamed);
        QFETCH(QString, refusedFor);
        prefs().MoveToFolder = false;
        prefs().AlwaysOverwrite = overwrite;
        prefs().AfterFileMove = action;
        // Chooses the format by the row: three files all become "%N", two become "%N - Season %S".
        // The row with swapped names starts with "Show" and keeps the default format, since its
        // file names are written in that form.
        if (!names.first().startsWith(u"Show"_s))
            prefs().FileNameFormatString = names.size() == 3 ? u"%N"_s : u"%N - Season %S"_s;
        // The videos and a subtitle for each are made before the snapshot. pair() then finds the
        // videos in place and writes nothing, so "before" is what the run starts from.
        for (const QString& name : names) {
            test::writeFile(in(name), name.toUtf8());
            test::writeFile(in(name.section(u'.', 0, -2) + u".srt"_s), "sub of " + name.toUtf8());
        }
        const QList<QByteArray> before = everyFile();
        pair(names, episodes);
        const QList<rename::RenamedFile> results = m_run->run();
        int videos = 0;
        for (const rename::RenamedFile& file : results) {
            if (file.mediaFile && !file.failed && file.message.isEmpty())
                ++videos;
            // A video that fails must say what stands in its way: a file that this run put there,
            // or one that was there already.
            if (file.failed && file.mediaFile)
                QVERIFY2(file.message.contains(u"this run renamed"_s) ||
                             file.message.contains(u"already exists"_s),
                         qPrintable(file.message));
        }
        QCOMPARE(videos, renamed);
        if (!refusedFor.isEmpty()) {
            // A refusal covers the whole run, so there is not a single result and the user gets
            // one message in place of a list of failures.
            QVERIFY(results.isEmpty());
            QCOMPARE(m_fixture->feedback.questions.size(), 1);
            const QString refusal = m_fixture->feedback.questions.first();
            QVERIFY2(refusal.contains(
                         u"Nothing was renamed: files of different episodes would get the same name."_s),
                     qPrintable(refusal));
            // The destination stands on a line of its own, followed by the files that want it,
            // beginning with the first in the list.
            QVERIFY2(refusal.contains(u"\n"_s + in(refusedFor) + u"\n    from "_s + in(names[0])),
                     qPrintable(refusal));
        }
        QList<QByteArray> after = everyFile();
        // For a plain copy the originals stay, so each copy that was made is taken off the list
        // once before comparing. removeOne() drops a single equal entry and leaves the original's.
        if (action == 1) { // the copies come on top of the originals
            for (const rename::RenamedFile& file : results)
                if (!file.failed && file.message.isEmpty())
                    after.removeOne(contents(file.newName));
        }
        QCOMPARE(after, before);
    }

    // Two videos with five side files each, all with the same format, so each kind of file clashes
    // with its twin. The message must stay readable, so it names five destinations and counts the
    // rest.
    void aRefusalNamesTheFirstFewClashes()
    {
        prefs().MoveToFolder = false;
        prefs().FileNameFormatString = u"%N"_s;
        const QStringList sides{u".srt"_s, u".en.srt"_s, u".nfo"_s, u".jpg"_s, u".txt"_s};
        for (const QString& video : {u"a"_s, u"b"_s})
            for (const QString& side : sides)
                test::writeFile(in(video + side), "side");
        pair({u"a.mkv"_s, u"b.mkv"_s}, {1, 2});
        const QList<QByteArray> before = everyFile();
        QVERIFY(m_run->run().isEmpty());
        const QString refusal = m_fixture->feedback.questions.value(0);
        // Six destinations meet: the video and five side files; five are named.
        QCOMPARE(refusal.count(u"\n    from "_s), 5);
        // Checks the layout of one entry: the shared name, then "from" with the first file, then
        // "and" with the second.
        QVERIFY2(refusal.contains(in(u"Show.mkv\n    from "_s) + in(u"a.mkv\n    and "_s) + in(u"b.mkv"_s)),
                 qPrintable(refusal));
        QVERIFY2(refusal.contains(u"…and 1 more."_s), qPrintable(refusal));
        // Named in the order of the list: the video first, the last side file left out.
        QVERIFY(refusal.indexOf(in(u"Show.mkv"_s)) < refusal.indexOf(in(u"Show.en.srt"_s)));
        // Sorted by name the side files are .en.srt, .jpg, .nfo, .srt and .txt. With the video in
        // front, the first five entries end at .srt and .txt is the one left to "and 1 more".
        QVERIFY2(!refusal.contains(in(u"Show.txt"_s)), qPrintable(refusal));
        QCOMPARE(everyFile(), before);
        QVERIFY(QFile::exists(in(u"a.mkv"_s)) && QFile::exists(in(u"b.mkv"_s)));
    }

    void aSideFileOfTwoVideosIsNoClash()
    {
        // ep1.srt goes with both videos, to the same name from either: the first takes it.
        prefs().MoveToFolder = false;
        // Both episodes are of season 1, so both videos become "Show - Season 1" and differ in the
        // extension alone. The videos do not meet, but the subtitle is found for each of them.
        prefs().FileNameFormatString = u"%N - Season %S"_s;
        test::writeFile(in(u"ep1.srt"_s), "subtitle");
        pair({u"ep1.mkv"_s, u"ep1.avi"_s}, {1, 2});
        m_run->run();
        // A side file wanted twice under the same name is one file with one destination, so it
        // must not trigger the refusal meant for different files.
        QVERIFY(m_fixture->feedback.questions.isEmpty());
        QCOMPARE(contents(in(u"Show - Season 1.mkv"_s)), QByteArray("ep1.mkv"));
        QCOMPARE(contents(in(u"Show - Season 1.avi"_s)), QByteArray("ep1.avi"));
        QCOMPARE(contents(in(u"Show - Season 1.srt"_s)), QByteArray("subtitle"));
    }

    // The name typed by the user stays stored when typing is switched off. The second row checks
    // that it is then ignored and the name made from the format is used.
    void aTypedNameCountsWhileTypingIsOn_data()
    {
        QTest::addColumn<bool>("typing");
        QTest::addColumn<QString>("name");
        QTest::newRow("typing on") << true << u"My own name.mkv"_s;
        QTest::newRow("typing off") << false << u"Show (2001) - 01x02 - Two.mkv"_s;
    }
    void aTypedNameCountsWhileTypingIsOn()
    {
        QFETCH(bool, typing);
        QFETCH(QString, name);
        prefs().MoveToFolder = false;
        prefs().EnableInlineFilenameEditing = true;
        pair({u"a.mkv"_s, u"b.mkv"_s}, {1, 2});
        // Typing is on while the name is entered, in both rows, and is set to the value under test
        // afterwards. That separates storing a typed name from using it.
        QVERIFY(m_list->editName(2, u"My own name"_s).ok());
        prefs().EnableInlineFilenameEditing = typing;
        m_run->run();
        QCOMPARE(contents(in(name)), QByteArray("b.mkv"));
        // The first file was not edited and gets its usual name in either case.
        QCOMPARE(contents(in(u"Show (2001) - 01x01 - Pilot.mkv"_s)), QByteArray("a.mkv"));
    }

    // The row decides the order of the list, and with it whether the name is in use by a file that
    // the run has already moved or by one whose turn is still to come. The message differs, and
    // overwriting must not change the outcome.
    void aTakenDestinationNamesWhatTookIt_data()
    {
        QTest::addColumn<bool>("takenByAMovedFile");
        QTest::addColumn<bool>("overwrite");
        for (const bool overwrite : {false, true}) {
            const char* setting = overwrite ? ", overwriting" : ", not overwriting";
            QTest::addRow("by a file this run moved%s", setting) << true << overwrite;
            QTest::addRow("by a file still to move%s", setting) << false << overwrite;
        }
    }
    void aTakenDestinationNamesWhatTookIt()
    {
        QFETCH(bool, takenByAMovedFile);
        QFETCH(bool, overwrite);
        prefs().MoveToFolder = false;
        prefs().AlwaysOverwrite = overwrite;
        // c.mkv is to be named as a second name of a.mkv, which both names move elsewhere.
        const QString taken = u"Show (2001) - 01x02 - Two.mkv"_s;
        test::writeFile(in(u"a.mkv"_s), "a");
        // A hard link gives one file two names. Moving "a.mkv" away leaves its second name
        // standing, so the destination is still in use although the run has dealt with that very
        // file.
        QCOMPARE(
            ::link(QFile::encodeName(in(u"a.mkv"_s)).constData(), QFile::encodeName(in(taken)).constData()),
            0);
        // In both orders "c.mkv" belongs to episode 2, whose name is the one in use. In the first
        // it comes after "a.mkv" has moved, in the second it comes first and meets a name that is
        // itself in the list.
        if (takenByAMovedFile)
            pair({u"a.mkv"_s, u"c.mkv"_s, taken}, {1, 2, 5});
        else
            pair({u"c.mkv"_s, u"a.mkv"_s, taken}, {2, 1, 5});
        const QList<rename::RenamedFile> results = m_run->run();
        // Looks the result up by its old name, since "c.mkv" is second in one order and first in
        // the other.
        const auto c = std::find_if(results.begin(), results.end(), [&](const rename::RenamedFile& file) {
            return file.oldName == in(u"c.mkv"_s);
        });
        QVERIFY(c != results.end());
        QVERIFY(c->failed);
        const QString expected =
            takenByAMovedFile ? QString(u"this run renamed "_s + in(u"a.mkv"_s) + u" to "_s + in(taken))
                              : QString(in(taken) + u" is itself to be renamed in this run"_s);
        QCOMPARE(c->message, u"Error: Destination File already exists - "_s + expected);
        // The failed file must still be at its old name with its own bytes.
        QCOMPARE(contents(in(u"c.mkv"_s)), QByteArray("c.mkv"));
    }

    void aDestinationThatExistsIsKeptUnlessOverwriting_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("not overwriting") << false;
        QTest::newRow("overwriting") << true;
    }
    // The middle of three files finds its new name taken. Kept, it fails and is journalled as
    // not moved, so that undo takes back the other two and leaves the file at that name alone.
    void aDestinationThatExistsIsKeptUnlessOverwriting()
    {
        QFETCH(bool, overwrite);
        prefs().MoveToFolder = false;
        prefs().AlwaysOverwrite = overwrite;
        const QString taken = in(u"Show (2001) - 01x02 - Two.mkv"_s);
        // Written before pair() and not part of the list, so to the run it is a stranger's file at
        // the name meant for ep2.mkv.
        test::writeFile(taken, "there before");
        pair({u"ep1.mkv"_s, u"ep2.mkv"_s, u"ep5.mkv"_s}, {1, 2, 5});
        const QList<rename::RenamedFile> results = m_run->run();
        QCOMPARE(results.size(), 3);
        // The first and the last file succeed in both cases: a failure in the middle neither stops
        // the run nor undoes what went before.
        QCOMPARE(results[0].failed, false);
        QCOMPARE(results[1].failed, !overwrite);
        QCOMPARE(results[2].failed, false);
        QCOMPARE(contents(taken), overwrite ? QByteArray("ep2.mkv") : QByteArray("there before"));
        QCOMPARE(QFile::exists(in(u"ep2.mkv"_s)), !overwrite);
        // Done, failed (or done), done.
        QCOMPARE(
            column(db(),
                   u"SELECT group_concat(state, '') FROM (SELECT state FROM rename_journal ORDER BY seq)"_s),
            QStringList{overwrite ? u"111"_s : u"121"_s});

        const rename::UndoReport undone = m_run->undoLastRun(false);
        // A file that failed is not listed by undo, which leaves two of three. The undo still
        // counts as complete, since nothing of this run remains to be taken back.
        QCOMPARE(undone.files.size(), overwrite ? 3 : 2);
        QCOMPARE(undone.problems(), 0);
        QVERIFY(undone.complete);
        for (const QString& name : {u"ep1.mkv"_s, u"ep2.mkv"_s, u"ep5.mkv"_s})
            QCOMPARE(contents(in(name)), name.toUtf8());
        // What was at the taken name before the run is only kept when not overwriting.
        QCOMPARE(contents(taken), overwrite ? QByteArray("<missing>") : QByteArray("there before"));
    }

    // Three ways in which the old and the new path can lead to one file, each with three actions
    // and both overwrite settings, so 18 rows. The danger is in treating the file at the
    // destination as another one: replacing it or putting it aside would cost the only copy.
    void aFileThatIsItsOwnDestinationIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("overwrite");
        for (const QString& kind : {u"symbolic link"_s, u"hard link"_s, u"linked folder"_s})
            for (const int action : {0, 2, 4})
                for (const bool overwrite : {false, true})
                    QTest::newRow(qPrintable(kind + u", action "_s + QString::number(action) +
                                             (overwrite ? u", overwriting"_s : QString())))
                        << kind << action << overwrite;
    }
    void aFileThatIsItsOwnDestinationIsLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(int, action);
        QFETCH(bool, overwrite);
        prefs().MoveToFolder = false;
        prefs().AfterFileMove = action;
        prefs().AlwaysOverwrite = overwrite;
        const QString real = in(u"Show (2001) - 01x01 - Pilot.mkv"_s);
        test::writeFile(real, "the only copy");
        QString source;
        if (kind == u"symbolic link"_s) {
            source = in(u"ep1.mkv"_s);
            // The link's target is given relative to its own folder, so the link named ep1.mkv
            // points at the file that already has the right name.
            QVERIFY(QFile::link(u"Show (2001) - 01x01 - Pilot.mkv"_s, source));
        } else if (kind == u"hard link"_s) {
            source = in(u"ep1.mkv"_s);
            // Both names lead to the same inode, so comparing paths cannot tell that they are one
            // file.
            QCOMPARE(::link(QFile::encodeName(real).constData(), QFile::encodeName(source).constData()), 0);
        } else {
            // The same folder under another name: "ep1" reaches the very file.
            QVERIFY(QFile::link(in({}), m_fixture->folder.file(u"via"_s)));
            QVERIFY(QFile::rename(real, in(u"SHOW (2001) - 01x01 - Pilot.mkv"_s.toLower())));
            QVERIFY(QFile::rename(in(u"show (2001) - 01x01 - pilot.mkv"_s), real));
            source = m_fixture->folder.file(u"via/Show (2001) - 01x01 - Pilot.mkv"_s);
        }
        // The row is inserted directly because pair() builds its paths with in() and could not
        // name a file through the linked folder.
        QVERIFY(
            db().exec(u"INSERT INTO rename_files (cleanfilename, fullfilename, row) VALUES ('x', :p, 0)"_s,
                      {{":p", source}})
                .ok());
        QCOMPARE(m_list->addEpisodes({1}), 1);
        if (kind == u"linked folder"_s) // the names differ: the run must see that they are one file
            QVERIFY(db().exec(u"UPDATE rename_episodes SET cleanfilename = 'Show (2001) - 01x01 - Pilot'"_s)
                        .ok());
        const QList<rename::RenamedFile> results = m_run->run();
        // The file counts as skipped and not as failed, with the same message as for a file whose
        // two names are equal.
        QCOMPARE(results.first().message, u"File skipped - Old Filename is the same as New Filename."_s);
        QVERIFY(!results.first().failed);
        // Checks both ways to the file and that the right name still holds a regular file. Moving
        // the symbolic link onto its own target would leave a link that points to itself.
        QCOMPARE(contents(real), QByteArray("the only copy"));
        QVERIFY(!QFileInfo(real).isSymLink());
        QCOMPARE(contents(source), QByteArray("the only copy"));
    }

    // Copying and writing metadata both go through a temporary file. The two rows cover one each.
    void temporariesNeverTouchExistingFiles_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("metadata");
        QTest::newRow("copy") << 1 << false;
        QTest::newRow("move with metadata") << 0 << true;
    }
    void temporariesNeverTouchExistingFiles()
    {
        QFETCH(int, action);
        QFETCH(bool, metadata);
        prefs().MoveToFolder = false;
        prefs().AfterFileMove = action;
        prefs().AddMetaData = metadata;
        // A real video is needed, since metadata cannot be added to a file that merely has a
        // video's name.
        QVERIFY(test::makeVideo(in(u"ep1.mkv"_s)));
        // Files that happen to carry the names temporaries used to get.
        const QStringList bystanders{u"ep1.new..mkv"_s, u"Show (2001) - 01x01 - Pilot.mkv.kelvo-part"_s,
                                     u"ep1.original.mkv"_s};
        // The bystanders are filled with their own names, so both overwriting and deleting one of
        // them would show.
        for (const QString& name : bystanders)
            test::writeFile(in(name), name.toUtf8());
        pair({u"ep1.mkv"_s}, {1});
        const QList<rename::RenamedFile> results = m_run->run();
        QVERIFY2(!results.first().failed, qPrintable(results.first().message));
        for (const QString& name : bystanders)
            QCOMPARE(contents(in(name)), name.toUtf8());
        // Temporaries begin with a dot and are hidden, so the listing has to ask for hidden files
        // to notice one that was left.
        QCOMPARE(QDir(in({})).entryList({u".kelvo-*"_s}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Five actions, each within one file system and across two, make ten rows. A temporary name
    // made by adding something to the final name would be too long here, so this fails where the
    // shorter names of the other tests would pass.
    void namesAtTheLengthLimitWorkWithEveryAction_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("otherFileSystem");
        for (const bool other : {false, true})
            for (int action = 0; action <= 4; ++action)
                QTest::newRow(qPrintable(u"action "_s + QString::number(action) +
                                         (other ? u", to another file system"_s : QString())))
                    << action << other;
    }
    void namesAtTheLengthLimitWorkWithEveryAction()
    {
        QFETCH(int, action);
        QFETCH(bool, otherFileSystem);
        // /dev/shm is normally a file system in memory, apart from the one with the test folder. A
        // rename cannot cross from one to the other, so the file has to be copied and its original
        // removed.
        QTemporaryDir shm(u"/dev/shm/kelvo-test-XXXXXX"_s);
        if (otherFileSystem) {
            if (!shm.isValid())
                QSKIP("no /dev/shm here");
            prefs().MoveToFolder_Base = shm.path();
        }
        prefs().AfterFileMove = action;
        prefs().MoveToFolder_PathFormat = u"%N/"_s;
        // Dates from the catalogue are off, so the time of the finished file can be compared with
        // that of the original.
        prefs().CreationDate_EpisodeFirstAired = false;
        // 255 bytes with the extension, which the run must not shorten further.
        QVERIFY(db().exec(u"UPDATE episodes SET title = :t WHERE episodeid = 1"_s,
                          {{":t", QString(255 - 4 - QByteArray("Show (2001) - 01x01 - ").size(), u'x')}})
                    .ok());
        pair({u"ep1.mkv"_s}, {1});
        const QDateTime modified = QFileInfo(in(u"ep1.mkv"_s)).lastModified();
        const QList<rename::RenamedFile> results = m_run->run();
        QVERIFY2(!results.first().failed, qPrintable(results.first().message));
        // The exact length is checked because a name that just fits must not lose a single byte.
        QCOMPARE(QFileInfo(results.first().newName).fileName().toUtf8().size(), 255);
        QCOMPARE(contents(results.first().newName), QByteArray("ep1.mkv"));
        // Without file dates, a copy keeps the time the original had.
        QCOMPARE(QFileInfo(results.first().newName).lastModified(), modified);
    }

    // Compares the dry run with the real one for names that need correcting on the way: a title of
    // 300 letters, a folder format with a slash in front and a doubled one inside, and a subtitle
    // with two endings. Both must arrive at the same text and the same order.
    void theDryRunPlansWhatTheRunDoes()
    {
        prefs().MoveToFolder_PathFormat = u"/%N//Season %S/"_s;
        QVERIFY(
            db().exec(u"UPDATE episodes SET title = :t WHERE episodeid = 1"_s, {{":t", QString(300, u'y')}})
                .ok());
        test::writeFile(in(u"ep1.en.forced.srt"_s), "sub");
        pair({u"ep1.mkv"_s}, {1});
        // The plan has to be taken first, since the run moves the files it describes.
        QStringList planned;
        for (const rename::PlannedRename& file : m_run->plan())
            planned << file.oldName + u" -> "_s + file.newName;
        QStringList done;
        for (const rename::RenamedFile& file : m_run->run()) {
            QVERIFY2(!file.failed, qPrintable(file.message));
            done << file.oldName + u" -> "_s + file.newName;
        }
        QCOMPARE(planned, done);
        QVERIFY(!done.first().contains(u"//"_s));
    }

    // The link text "../store/real.mkv" counts from the folder that holds the link. From TV/Show
    // (2001)/Season 01/ the same text would lead elsewhere, so moving the link as it is would
    // break it.
    void relativeLinksStillReachTheirFile()
    {
        test::writeFile(m_fixture->folder.file(u"store/real.mkv"_s), "content");
        QVERIFY(QDir().mkpath(in({})));
        QVERIFY(QFile::link(u"../store/real.mkv"_s, in(u"ep1.mkv"_s)));
        pair({u"ep1.mkv"_s}, {1});
        const QList<rename::RenamedFile> results = m_run->run();
        QVERIFY2(!results.first().failed, qPrintable(results.first().message));
        const QString moved = results.first().newName;
        // The link must arrive as a link and not as a copy of the video. Reading it then follows
        // it to the target, which shows that it still leads there.
        QVERIFY(QFileInfo(moved).isSymLink());
        QVERIFY(!QFileInfo(moved).symLinkTarget().isEmpty());
        QCOMPARE(contents(moved), QByteArray("content"));
        for (const rename::UndoneFile& file : m_run->undoLastRun(false).files)
            QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
        // After undo it has to be a link again at its old place and reach the file from there.
        QVERIFY(QFileInfo(in(u"ep1.mkv"_s)).isSymLink());
        QCOMPARE(contents(in(u"ep1.mkv"_s)), QByteArray("content"));
    }

    void trashIsMadeWhenMissing()
    {
        // Nothing of this path exists yet, as for an account that has never thrown anything away,
        // so the run has to create the folders of the Trash itself.
        const QString dataHome = m_fixture->folder.file(u"fresh-account/.local/share"_s);
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        prefs().MoveToFolder = false;
        prefs().AfterFileMove = 4;
        pair({u"ep1.mkv"_s}, {1});
        const QList<rename::RenamedFile> results = m_run->run();
        qputenv("XDG_DATA_HOME", saved);
        QVERIFY2(!results.first().failed, qPrintable(results.first().message));
        // In the Trash the file keeps the name it had before the run, not the new one.
        QCOMPARE(contents(dataHome + u"/Trash/files/ep1.mkv"_s), QByteArray("ep1.mkv"));
        // Each file in the Trash has an info file beside it with the full old path and the time of
        // deletion. File managers need it to put the file back, so both lines are checked.
        const QByteArray info = contents(dataHome + u"/Trash/info/ep1.mkv.trashinfo"_s);
        QVERIFY2(info.startsWith("[Trash Info]\nPath=/"), info.constData());
        QVERIFY(info.contains("/in/ep1.mkv\nDeletionDate="));
        // Guards against a Trash path that came out empty: the folder "files" would then be made
        // in the current directory.
        QVERIFY(!QDir(u"files"_s).exists() || QDir(u"files"_s).isEmpty());
    }

    // The same undo test for all seven actions. They differ in what is left at the old place, so
    // undo has to move back, remove a copy, or fetch an original from where the action put it.
    void undoTakesBackCopiesAndTimes_data()
    {
        QTest::addColumn<int>("action");
        for (int action = 0; action <= 6; ++action) // 5 a hard link, 6 a clone
            QTest::newRow(qPrintable(u"action "_s + QString::number(action))) << action;
    }
    void undoTakesBackCopiesAndTimes()
    {
        QFETCH(int, action);
        const QString dataHome = m_fixture->folder.file(u"share"_s);
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        prefs().AfterFileMove = action;
        test::writeFile(in(u"ep1.srt"_s), "sub");
        pair({u"ep1.mkv"_s, u"ep2.mkv"_s}, {1, 2});
        const QDateTime modified = QFileInfo(in(u"ep1.mkv"_s)).lastModified();
        const QList<QByteArray> before = everyFile();
        for (const rename::RenamedFile& file : m_run->run())
            QVERIFY2(!file.failed, qPrintable(file.message));
        // Makes sure that the run did change the time. Without this the check after undo would
        // pass even if undo never restored one. A hard link shares its time with the original, so
        // there the original was re-dated as well.
        QVERIFY(QFileInfo(tv(u"Show (2001)/Season 01/Show (2001) - 01x01 - Pilot.mkv"_s)).lastModified() !=
                modified);
        const QList<rename::UndoneFile> undone = m_run->undoLastRun(false).files;
        qputenv("XDG_DATA_HOME", saved);
        // Two videos and a subtitle, whichever action was used.
        QCOMPARE(undone.size(), 3);
        for (const rename::UndoneFile& file : undone)
            QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
        QCOMPARE(everyFile(), before);
        QCOMPARE(QFileInfo(in(u"ep1.mkv"_s)).lastModified(), modified);
        QVERIFY(!QDir(tv(u"Show (2001)"_s)).exists());
        // One of the actions keeps originals in a KLVO folder. The folder may stay, but nothing
        // may be left in it.
        QVERIFY(!QDir(in(u"KLVO"_s)).exists() || QDir(in(u"KLVO"_s)).isEmpty());
    }

    // A copy's size and time can be set back by anyone after an edit; its change time cannot.
    // Undo removes a copy only when it is the very copy the run made.
    void undoKeepsACopyEditedAndReDated()
    {
        prefs().AfterFileMove = int(rename::Action::Copy);
        pair({u"ep1.mkv"_s}, {1});
        for (const rename::RenamedFile& file : m_run->run())
            QVERIFY2(!file.failed, qPrintable(file.message));
        const QString copy = tv(u"Show (2001)/Season 01/Show (2001) - 01x01 - Pilot.mkv"_s);
        // Remembers the time that the run gave the copy, to the nanosecond, so that it can be put
        // back exactly after the edit.
        const qint64 modified = rename::fileIdentity(copy)->modifiedNs;
        {
            // The inner block closes the file before its time is set. Data written at closing
            // would otherwise give it a new time again.
            QFile file(copy);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Three bytes are written over the first three of seven, so "ep1.mkv" becomes
            // "EP1.mkv" and the size is unchanged.
            file.write("EP1"); // the same size
        }
        QVERIFY(rename::setEntryModifiedNs(copy, modified)); // as `touch -d` would
        const QList<rename::UndoneFile> undone = m_run->undoLastRun(false).files;
        QCOMPARE(undone.size(), 1);
        // Size and modification time both match the journal here, so it is the change time, which
        // setting a date also moves on, that reveals the edit.
        QCOMPARE(undone.first().problem, u"the copy was changed after the rename"_s);
        QCOMPARE(contents(copy), QByteArray("EP1.mkv"));
        QCOMPARE(contents(in(u"ep1.mkv"_s)), QByteArray("ep1.mkv"));
    }

    // A run some of whose files cannot go back stays the last run: the next undo goes on with
    // it, never with the run before.
    void aPartlyFailedUndoKeepsItsRun()
    {
        pair({u"ep1.mkv"_s, u"ep2.mkv"_s}, {1, 2});
        m_run->run();
        // The first run has left its files in the lists, and they must not take part in the
        // second.
        QVERIFY(m_list->clearAll().ok());
        // Makes a second run of two files, so that there is an earlier run which undo could
        // wrongly turn to.
        pair({u"ep5.mkv"_s, u"x3.mkv"_s}, {5, 3});
        m_run->run();
        test::writeFile(in(u"ep5.mkv"_s), "a new file at its old name");

        rename::UndoReport report = m_run->undoLastRun(false);
        const qint64 second = report.run;
        // One of the two files goes back and the other is blocked, so the run is not complete and
        // stays the one to undo next.
        QCOMPARE(report.total, 2);
        QCOMPARE(report.problems(), 1);
        QVERIFY(!report.complete);
        QCOMPARE(contents(in(u"x3.mkv"_s)), QByteArray("x3.mkv"));
        // The first run's file is still at its new name, so undo did not go on to the run before.
        QVERIFY(QFile::exists(tv(u"Show (2001)/Season 01/Show (2001) - 01x01 - Pilot.mkv"_s)));

        // With the obstacle gone the same run is taken up again. Its total is still 2, of which
        // one was restored before, so the report lists just the file that remained.
        QVERIFY(QFile::remove(in(u"ep5.mkv"_s)));
        report = m_run->undoLastRun(false);
        QCOMPARE(report.run, second);
        QCOMPARE(report.total, 2);
        QCOMPARE(report.restoredBefore, 1);
        QCOMPARE(report.files.size(), 1);
        QCOMPARE(report.files.first().restoredTo, in(u"ep5.mkv"_s));
        QVERIFY(report.complete);
        QCOMPARE(contents(in(u"ep5.mkv"_s)), QByteArray("ep5.mkv"));
        QVERIFY(QFile::exists(tv(u"Show (2001)/Season 01/Show (2001) - 01x01 - Pilot.mkv"_s)));

        report = m_run->undoLastRun(false);
        // Only now that the second run is complete does undo move on to the first.
        QVERIFY(report.run != second);
        QVERIFY(report.complete);
        QCOMPARE(contents(in(u"ep1.mkv"_s)), QByteArray("ep1.mkv"));
    }

    // Giving up counts the run as undone and leaves what could not go back where it is.
    void givingUpLeavesTheRestWhereItIs()
    {
        pair({u"ep1.mkv"_s, u"ep2.mkv"_s}, {1, 2});
        m_run->run();
        test::writeFile(in(u"ep2.mkv"_s), "in the way");
        // The second argument asks undo to give up on what cannot go back. The problem is still
        // reported, but the run counts as complete and is not offered again.
        const rename::UndoReport report = m_run->undoLastRun(false, true);
        QCOMPARE(report.problems(), 1);
        QVERIFY(report.complete);
        QCOMPARE(m_run->undoLastRun(false).run, 0);
        QCOMPARE(contents(in(u"ep2.mkv"_s)), QByteArray("in the way"));
        QVERIFY(QFile::exists(tv(u"Show (2001)/Season 01/Show (2001) - 01x02 - Two.mkv"_s)));
    }

    // An undo stopped hard leaves files back at their old names without a word in the journal,
    // maybe without their old time, and a half-made copy beside them: the next undo counts
    // those files as back, gives them their time and removes its temporary.
    void anUndoStoppedHalfWayIsFinished()
    {
        prefs().CreationDate_EpisodeFirstAired = true;
        pair({u"ep1.mkv"_s, u"ep2.mkv"_s, u"ep5.mkv"_s}, {1, 2, 5});
        // The time before the run, against which the file that came back with the wrong time is
        // checked at the end.
        const qint64 modified = rename::fileIdentity(in(u"ep2.mkv"_s))->modified;
        m_run->run();
        const QString season = tv(u"Show (2001)/Season 01/"_s);
        // ep1 came back with a rename, ep2 as a copy from another file system would: a new
        // entry with the run's time.
        QVERIFY(QFile::rename(season + u"Show (2001) - 01x01 - Pilot.mkv"_s, in(u"ep1.mkv"_s)));
        // A copy is a new entry with another inode, so undo cannot recognise it by its inode as it
        // can ep1. It also carries the run's time, which is given to it in the next step, and not
        // its old one.
        QVERIFY(QFile::copy(season + u"Show (2001) - 01x02 - Two.mkv"_s, in(u"ep2.mkv"_s)));
        QVERIFY(rename::setEntryModified(
            in(u"ep2.mkv"_s), rename::fileIdentity(season + u"Show (2001) - 01x02 - Two.mkv"_s)->modified));
        QVERIFY(QFile::remove(season + u"Show (2001) - 01x02 - Two.mkv"_s));
        test::writeFile(in(u".kelvo-abcdefgh.part.mkv"_s), "half a copy");
        // Marks the run as one whose undo had begun, as the interrupted undo would have left it.
        QVERIFY(db().exec(u"UPDATE rename_runs SET undostarted = 1"_s).ok());

        const rename::UndoReport report = m_run->undoLastRun(false);
        // All three are reported: two that were back already and one, ep5, that still had to be
        // moved.
        QCOMPARE(report.files.size(), 3);
        for (const rename::UndoneFile& file : report.files)
            QVERIFY2(file.problem.isEmpty(), qPrintable(file.path + u": "_s + file.problem));
        QVERIFY(report.complete);
        QVERIFY(!QFile::exists(in(u".kelvo-abcdefgh.part.mkv"_s)));
        QCOMPARE(rename::fileIdentity(in(u"ep2.mkv"_s))->modified, modified);
        for (const QString& name : {u"ep1.mkv"_s, u"ep2.mkv"_s, u"ep5.mkv"_s})
            QCOMPARE(contents(in(name)), name.toUtf8());
    }

    void undoRestoresTimesToTheNanosecond()
    {
        prefs().CreationDate_EpisodeFirstAired = true;
        pair({u"ep1.mkv"_s}, {1});
        // This is 1,300,000,000 seconds, 7 milliseconds and 550,916 nanoseconds. A time kept in
        // milliseconds would lose the last part, and a double could not hold the number exactly.
        const qint64 time = 1'300'000'000'007'550'916;
        QVERIFY(rename::setEntryModifiedNs(in(u"ep1.mkv"_s), time));
        m_run->run();
        QVERIFY(m_run->undoLastRun(false).complete);
        QCOMPARE(rename::fileIdentity(in(u"ep1.mkv"_s))->modifiedNs, time);
    }

    // What undo decides for one file, from the journal and the disk alone.
    void undoJudgesEachFile_data()
    {
        using rename::UndoStep;
        QTest::addColumn<bool>("copy");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("atNew");  // "run": as the run left it; "edited", "redated", "-" none
        QTest::addColumn<QString>("atOld");  // "original", "other", "back" (new entry, old time), "-"
        QTest::addColumn<QString>("atKept"); // "original", "-"
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("problem");
        const int done = int(rename::JournalState::Done), planned = int(rename::JournalState::Planned);
        QTest::newRow("an unchanged file goes back")
            << false << done << u"run"_s << u"-"_s << u"-"_s << int(UndoStep::MoveBack) << QString();
        QTest::newRow("a file written to stays")
            << false << done << u"edited"_s << u"-"_s << u"-"_s << int(UndoStep::Refuse)
            << u"it was changed after the rename"_s;
        QTest::newRow("a file whose old name is taken stays")
            << false << done << u"run"_s << u"other"_s << u"-"_s << int(UndoStep::Refuse)
            << u"another file now has its old name"_s;
        QTest::newRow("a file that is gone is named")
            << false << done << u"-"_s << u"-"_s << u"-"_s << int(UndoStep::Refuse)
            << u"it is no longer at /new"_s;
        QTest::newRow("a file moved back by hand is back")
            << false << done << u"-"_s << u"original"_s << u"-"_s << int(UndoStep::AlreadyBack) << QString();
        // "back" has another inode than the journal recorded, but the size and the old time match.
        // That is what a copy across file systems looks like, so it is accepted as the same file.
        QTest::newRow("a file copied back across file systems is back")
            << false << done << u"-"_s << u"back"_s << u"-"_s << int(UndoStep::AlreadyBack) << QString();
        // The new name is empty and the original is where it was, and the journal says no more
        // than planned. There is nothing to undo and nothing to report.
        QTest::newRow("a file never moved is left out")
            << false << planned << u"-"_s << u"original"_s << u"-"_s << int(UndoStep::Skip) << QString();
        QTest::newRow("an unchanged copy goes") << true << done << u"run"_s << u"original"_s << u"original"_s
                                                << int(UndoStep::RemoveCopy) << QString();
        QTest::newRow("a copy edited and re-dated stays")
            << true << done << u"redated"_s << u"original"_s << u"original"_s << int(UndoStep::Refuse)
            << u"the copy was changed after the rename"_s;
        // The old name is empty, but the original is at the path where the run kept it. It has to
        // come back as well as the copy go, or the file would be gone from its old place.
        QTest::newRow("a copy whose original is in the Trash brings it back")
            << true << done << u"run"_s << u"-"_s << u"original"_s << int(UndoStep::BringBackAndRemoveCopy)
            << QString();
        QTest::newRow("a copy whose original is gone stays")
            << true << done << u"run"_s << u"-"_s << u"-"_s << int(UndoStep::Refuse)
            << u"the original is not where the rename left it: /kept"_s;
        // A planned copy may be half written, so its size and time are no proof. It is compared
        // with the original, and here they differ, so it stays.
        QTest::newRow("a copy the run was making goes only when it matches")
            << true << planned << u"run"_s << u"original"_s << u"original"_s << int(UndoStep::Refuse)
            << u"the copy was changed after the rename"_s;
        // "link" puts the original's own identity at the new name. Both names lead to one file, so
        // an edit is in the original too and removing this name loses nothing.
        QTest::newRow("a hard link goes even after an edit")
            << true << done << u"link"_s << u"original"_s << u"original"_s << int(UndoStep::RemoveCopy)
            << QString();
    }
    void undoJudgesEachFile()
    {
        QFETCH(bool, copy);
        QFETCH(int, state);
        QFETCH(QString, atNew);
        QFETCH(QString, atOld);
        QFETCH(QString, atKept);
        QFETCH(int, step);
        QFETCH(QString, problem);
        rename::UndoEntry entry;
        entry.oldPath = u"/old"_s;
        entry.newPath = u"/new"_s;
        entry.keptPath = copy ? u"/kept"_s : QString();
        // The journal's view of the file: 100 bytes, time 2000 as the run set it and 1000 before
        // that, on device 1 with inode 10.
        entry.size = 100;
        entry.mtime = 2000;
        entry.oldMtime = 1000;
        entry.device = 1;
        entry.inode = 10;
        // A change time is recorded for copies alone; -1 stands for none. It is the value that
        // tells an untouched copy from one that was edited and re-dated.
        entry.changedNs = copy ? 3'000'000'000 : -1;
        entry.state = rename::JournalState(state);
        const rename::FileIdentity original{1, 10, 100, 1000, false, true, 1'000'000'000, 1'500'000'000};
        // What the run left at the new name. A moved file keeps inode 10, while a copy is a new
        // file with inode 20. Size, time and change time agree with the journal until one of the
        // cases below alters them.
        rename::FileIdentity made{1, copy ? 20 : 10, 100, 2000, false, true, 2'000'000'000, 3'000'000'000};
        rename::UndoLook look;
        if (atNew == u"edited"_s)
            made.size = 101;
        // One nanosecond later in the change time and nothing else: size and modification time
        // still match, so this alone must be enough for a refusal.
        if (atNew == u"redated"_s)
            made.changedNs += 1;
        if (atNew == u"link"_s)
            made = original;
        if (atNew != u"-"_s)
            look.atNew = made;
        if (atOld == u"original"_s)
            look.atOld = original;
        // Shares the device with the original and nothing more, so it can be taken for neither the
        // file nor a copy of it.
        if (atOld == u"other"_s)
            look.atOld = rename::FileIdentity{1, 30, 5, 5, false, true, 5, 5};
        // Inode 40 with the size and the old time of the original: the trace of a copy back across
        // file systems.
        if (atOld == u"back"_s)
            look.atOld = rename::FileIdentity{1, 40, 100, 1000, false, true, 1'000'000'000, 9};
        if (atKept == u"original"_s)
            look.atKept = original;
        look.keptPath = entry.keptPath;
        if (state == int(rename::JournalState::Planned) && copy)
            look.copyMatchesOriginal = false;
        const rename::UndoDecision decision = rename::judgeUndo(entry, look);
        QCOMPARE(int(decision.step), step);
        QCOMPARE(decision.problem, problem);
    }

    // A pipe beside a video is not a subtitle to copy, and a pipe named like a video is not
    // a video: both are named and left alone, and the run goes on.
    void pipesAreLeftAlone()
    {
        prefs().AfterFileMove = int(rename::Action::Copy);
        QDir().mkpath(in({}));
        // Both pipes are made before pair(), which sees that ep2.mkv exists and does not write to
        // it. Writing to a pipe that nobody reads would hang the test itself.
        for (const QString& name : {u"ep1.srt"_s, u"ep2.mkv"_s})
            QCOMPARE(::mkfifo(QFile::encodeName(in(name)).constData(), 0600), 0);
        pair({u"ep1.mkv"_s, u"ep2.mkv"_s}, {1, 2});
        // The run gets a thread of its own because opening a pipe to read waits until someone
        // writes. If the run did that, the test could still notice after 20 seconds and say so.
        auto running = std::async(std::launch::async, [this] { return lines(m_run->run()); });
        if (running.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Opening the writing end and closing it again ends the wait of a reader, which then
            // finds no data. This has to happen before leaving, since the future of std::async
            // waits for its task when it is destroyed. O_NONBLOCK makes the open fail at once if
            // nobody is reading.
            for (const QString& name : {u"ep1.srt"_s, u"ep2.mkv"_s}) // set the run free
                if (const int fd = ::open(QFile::encodeName(in(name)).constData(), O_WRONLY | O_NONBLOCK);
                    fd >= 0)
                    ::close(fd);
            QFAIL("the run waited on a pipe");
        }
        // The side file is skipped, while the file in the list has failed, since it was asked for
        // by name. The first video is renamed in spite of both.
        QCOMPARE(running.get(),
                 (QStringList{u"RENAMED: "_s + in(u"ep1.mkv"_s) + u" -> "_s +
                                  tv(u"Show (2001)/Season 01/Show (2001) - 01x01 - Pilot.mkv"_s),
                              u"SKIPPED: "_s + in(u"ep1.srt"_s) +
                                  u" - File skipped - not a regular file (a pipe, socket or device)."_s,
                              u"FAILED:  "_s + in(u"ep2.mkv"_s) +
                                  u" ->  (Error: not a regular file (a pipe, socket or device).)"_s}));
    }

    // A journal that cannot be read is an error, never "nothing to undo"; a run whose undone
    // mark cannot be written says so.
    void journalFailuresAreReported()
    {
        pair({u"ep1.mkv"_s}, {1});
        m_run->run();
        // The trigger blocks just the change that marks a run as undone. The files can still go
        // back, so the last step of undo fails after the others have worked.
        QVERIFY(db().execScript(u"CREATE TRIGGER no_mark BEFORE UPDATE OF undone ON rename_runs"
                                u" BEGIN SELECT RAISE(ABORT, 'no room left'); END;"_s)
                    .ok());
        // The file is back at its old name, but the report carries the database's own words and is
        // not complete, because the journal still offers this run for undo.
        rename::UndoReport report = m_run->undoLastRun(false);
        QVERIFY(!report.status);
        QVERIFY2(report.status.message().contains(u"no room left"_s), qPrintable(report.status.message()));
        QVERIFY(!report.complete);
        QCOMPARE(contents(in(u"ep1.mkv"_s)), QByteArray("ep1.mkv"));

        // The view takes the place of the table under the same name but has a single column, so
        // the query that reads the journal fails although something of that name exists.
        QVERIFY(db().execScript(u"DROP TRIGGER no_mark; DROP TABLE rename_journal;"
                                u" CREATE VIEW rename_journal AS SELECT 1 AS run;"_s)
                    .ok());
        report = m_run->undoLastRun(false);
        // The run number is 0 here just as when there is nothing to undo, so the status is what
        // tells the two apart.
        QVERIFY(!report.status);
        QCOMPARE(report.run, 0);
    }

    // The link is the only name left of the file once its original is gone: undo keeps it.
    void undoKeepsALinkWhoseOriginalIsGone()
    {
        prefs().AfterFileMove = 5;
        pair({u"ep1.mkv"_s}, {1});
        for (const rename::RenamedFile& file : m_run->run())
            QVERIFY2(!file.failed, qPrintable(file.message));
        const QString link = tv(u"Show (2001)/Season 01/Show (2001) - 01x01 - Pilot.mkv"_s);
        // The same inode under both names shows that the action made a hard link and not a copy,
        // without which the rest would prove nothing.
        QCOMPARE(rename::fileIdentity(link)->inode, rename::fileIdentity(in(u"ep1.mkv"_s))->inode);
        QVERIFY(QFile::remove(in(u"ep1.mkv"_s)));
        const QList<rename::UndoneFile> undone = m_run->undoLastRun(false).files;
        QCOMPARE(undone.size(), 1);
        // Undoing a link normally means removing the new name. With the original gone that would
        // delete the last name of the file, so undo has to report a problem instead.
        QVERIFY(!undone.first().problem.isEmpty());
        QCOMPARE(contents(link), QByteArray("ep1.mkv"));
    }

    void missingVideoTakesItsSideFilesAlong()
    {
        pair({u"ep1.mkv"_s}, {1});
        test::writeFile(in(u"ep1.srt"_s), "sub");
        // Removed after pair() has put it in the list, so the run meets a video that the list
        // knows and the disk does not.
        QFile::remove(in(u"ep1.mkv"_s));
        const QList<rename::RenamedFile> results = m_run->run();
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[0].message, u"Original video file does not exists."_s);
        QVERIFY(results[0].failed);
        // The subtitle is still found by its name and reported, but stays: moved alone it would be
        // parted from its video. It counts as skipped, since nothing went wrong with the subtitle
        // itself.
        QCOMPARE(rename::logLine(results[1]),
                 u"SKIPPED: "_s + in(u"ep1.srt"_s) + u" -> "_s + in(u"Show (2001) - 01x01 - Pilot.srt"_s) +
                     u" (File not renamed - Renaming original mediafile failed.)"_s);
        QCOMPARE(contents(in(u"ep1.srt"_s)), QByteArray("sub"));
    }

    void unusableDestinationSkipsTheFileAndGoesOn()
    {
        test::writeFile(m_fixture->folder.file(u"plain"_s), "x");
        // The base folder is a plain file, so no folder can be created below it.
        prefs().MoveToFolder_Base = m_fixture->folder.file(u"plain"_s);
        pair({u"ep1.mkv"_s}, {1});
        const QList<rename::RenamedFile> results = m_run->run();
        QCOMPARE(results.first().message, u"Unable to find or create destination directory."_s);
        QCOMPARE(m_fixture->feedback.questions.size(), 1);
        // The user is told once, the file stays at its old name, and the run returns a result for
        // it like for any other.
        QVERIFY(m_fixture->feedback.questions.first().contains(u"This file is skipped"_s));
        QVERIFY(QFile::exists(in(u"ep1.mkv"_s)));
    }

    void sameNameIsSkipped()
    {
        prefs().MoveToFolder = false;
        pair({u"Show (2001) - 01x01 - Pilot.MKV"_s}, {1});
        // By default the extension would become ".mkv" and differ from the old name. With this
        // setting at 1 the new name ends in ".MKV" too, so old and new are the same.
        prefs().SetCapsExtensions = 1;
        const QList<rename::RenamedFile> results = m_run->run();
        QCOMPARE(rename::logLine(results.first()),
                 u"SKIPPED: "_s + in(u"Show (2001) - 01x01 - Pilot.MKV"_s) +
                     u" - File skipped - Old Filename is the same as New Filename."_s);
        // A run in which the one file was skipped ends in a warning, while the run of five renamed
        // files in the first test gave plain information.
        QCOMPARE(rename::summarize(results, false).kind, app::Feedback::Kind::Warning);
    }

    void longNamesAreShortenedForEveryFile()
    {
        prefs().MoveToFolder = false;
        // The letter takes two bytes in UTF-8, so the title has 200 characters but 400 bytes.
        // Counting characters would find that the name fits, while the file system counts bytes
        // and refuses it.
        QVERIFY(db().exec(u"UPDATE episodes SET title = :t WHERE episodeid = 1"_s,
                          {{":t", QString(200, QChar(0x00E9))}})
                    .ok());
        test::writeFile(in(u"ep1.forced.en.srt"_s), "sub");
        pair({u"ep1.mkv"_s}, {1});
        const QList<rename::RenamedFile> results = m_run->run();
        for (const rename::RenamedFile& file : results) {
            QVERIFY2(!file.failed, qPrintable(file.message));
            // The subtitle's longer ending leaves less room for the title than ".mkv" does, so the
            // limit is checked for each file and not just for the video.
            QVERIFY(QFileInfo(file.newName).fileName().toUtf8().size() <= 255);
            QVERIFY(QFile::exists(file.newName));
        }
        QCOMPARE(results.size(), 2);
    }

    void declinedWarningChangesNothing()
    {
        prefs().ShowRenameWarning = true;
        // The fixture answers the warning with 1, which declines it. The run then returns an empty
        // list and touches nothing.
        m_fixture->feedback.answer = 1;
        pair({u"ep1.mkv"_s}, {1});
        QVERIFY(m_run->run().isEmpty());
        QVERIFY(QFile::exists(in(u"ep1.mkv"_s)));
        QVERIFY(
            m_fixture->feedback.questions.first().contains(u"You are about to rename (at least) 1 files."_s));
    }

    void logIsWrittenOrItsFailureReported()
    {
        prefs().CreateLogFile = true;
        prefs().AutoLog = true;
        prefs().AutoLogPath = m_fixture->folder.file(u"logs"_s);
        // The folder has to exist beforehand. The second half of the test relies on the opposite:
        // a log path that does not exist makes writing fail.
        QDir().mkpath(prefs().AutoLogPath);
        pair({u"ep1.mkv"_s}, {1});
        m_run->run();
        const QStringList logs = QDir(prefs().AutoLogPath).entryList({u"Kelvo *.log"_s});
        QCOMPARE(logs.size(), 1);
        QVERIFY(contents(prefs().AutoLogPath + u'/' + logs.first()).startsWith("RENAMED: "));

        // The summary is switched on for the second run, so the feedback holds the log error first
        // and the summary last. A log that cannot be written must not keep the summary from
        // appearing.
        prefs().AutoLogPath = m_fixture->folder.file(u"no/such/folder"_s);
        prefs().ShowRenameSummary = true;
        pair({u"ep2.mkv"_s}, {2});
        m_run->run();
        QVERIFY(m_fixture->feedback.questions.first().contains(u"The rename log could not be written"_s));
        QVERIFY(m_fixture->feedback.questions.last().startsWith(
            u"Attempted to rename"_s)); // the summary still came
        // The time is written with dots and leading zeros, so 3:04:05 becomes 03.04.05 and the
        // names sort by date and time.
        QCOMPARE(rename::logFileName(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
                 u"Kelvo 2026-01-02 03.04.05.log"_s);
    }

    // Five actions with and without metadata, and one more row in which the title does not follow
    // the file name. A copy must leave the original unchanged even when metadata is written into
    // the new file.
    void actionsWithAndWithoutMetadata_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("metadata");
        QTest::addColumn<QString>("leftBehind");  // what stays at the old place, relative to in/
        QTest::addColumn<QString>("titleFormat"); // empty: the new file name is the title
        for (const bool metadata : {false, true}) {
            const QString suffix = metadata ? u", with metadata"_s : QString();
            QTest::newRow(qPrintable(u"move"_s + suffix)) << 0 << metadata << QString() << QString();
            QTest::newRow(qPrintable(u"copy"_s + suffix)) << 1 << metadata << u"ep1.mkv"_s << QString();
            QTest::newRow(qPrintable(u"copy, prefix"_s + suffix))
                << 2 << metadata << u"Already moved - ep1.mkv"_s << QString();
            QTest::newRow(qPrintable(u"copy, KLVO"_s + suffix))
                << 3 << metadata << u"KLVO/ep1.mkv"_s << QString();
            QTest::newRow(qPrintable(u"copy, Trash"_s + suffix)) << 4 << metadata << QString() << QString();
        }
        QTest::newRow("move, with metadata, title from its own format")
            << 0 << true << QString() << u"%T (%SZx%EZ)"_s;
    }
    void actionsWithAndWithoutMetadata()
    {
        QFETCH(int, action);
        QFETCH(bool, metadata);
        QFETCH(QString, leftBehind);
        QFETCH(QString, titleFormat);
        prefs().MoveToFolder = false;
        prefs().AfterFileMove = action;
        prefs().AddMetaData = metadata;
        // The two ways to get the title exclude each other: with no format in the row the new file
        // name is used, otherwise the format is filled in.
        prefs().MetaDataTitleIsFilename = titleFormat.isEmpty();
        if (!titleFormat.isEmpty())
            prefs().MetaDataTitleFormatString = titleFormat;
        QProcess ffmpeg;
        // ffmpeg does not create missing folders, and pair(), which otherwise makes the folder by
        // writing the file, comes later.
        QDir().mkpath(in(QString()));
        ffmpeg.start(u"ffmpeg"_s,
                     {u"-y"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"testsrc=size=160x120:rate=5:duration=1"_s, u"-c:v"_s, u"mpeg4"_s, in(u"ep1.mkv"_s)});
        QVERIFY(ffmpeg.waitForFinished(60000));
        const QByteArray original = contents(in(u"ep1.mkv"_s));
        // The catalogue rows above give neither a network nor an overview. They are filled in here
        // so that the NETWORK and DESCRIPTION tags have values to check.
        QVERIFY(db().execScript(u"UPDATE tvshows SET network = 'Net One';"
                                u" UPDATE episodes SET overview = 'It begins.' WHERE episodeid = 1"_s)
                    .ok());
        pair({u"ep1.mkv"_s}, {1});
        const QList<rename::RenamedFile> results = m_run->run();
        QVERIFY2(!results.first().failed, qPrintable(results.first().message));
        const QString renamed = in(u"Show (2001) - 01x01 - Pilot.mkv"_s);
        QVERIFY(QFile::exists(renamed));
        // Without metadata the file must arrive byte for byte. With it the bytes must differ,
        // which shows that something was written before the tags are read below.
        QCOMPARE(contents(renamed) == original, !metadata);
        if (metadata) {
            // "%T (%SZx%EZ)" becomes the title followed by season and episode with two digits
            // each, so "Pilot (01x01)".
            const QByteArray title = titleFormat.isEmpty() ? "Show (2001) - 01x01 - Pilot" : "Pilot (01x01)";
            const QByteArray report = test::formatReport(renamed);
            const QByteArrayList tags{"title=" + title, "SHOW=Show (2001)", "NETWORK=Net One",
                                      "DESCRIPTION=It begins."};
            // The tag is searched with a line break on either side, so a value that is longer or
            // has something in front of it does not pass.
            for (const QByteArray& tag : tags)
                QVERIFY2(report.contains(QByteArray('\n' + tag + '\n')), report.constData());
        }
        // Lists files and not folders, so an original kept in KLVO/ does not appear here. That is
        // why a place with a slash in it is left out of the expected names and checked by its
        // contents at the end.
        QStringList remaining = QDir(in(QString())).entryList(QDir::Files | QDir::NoDotAndDotDot);
        remaining.sort();
        QStringList expected{QFileInfo(renamed).fileName()};
        if (!leftBehind.isEmpty() && !leftBehind.contains(u'/'))
            expected << leftBehind;
        expected.sort();
        QCOMPARE(remaining, expected); // no backup or temporary file stays behind
        if (!leftBehind.isEmpty())
            QCOMPARE(contents(in(leftBehind)), original); // the old place keeps the video as it was
    }

    void showExtrasOncePerShow()
    {
        prefs().SaveExtra_ShowBannerAndNFO = true;
        prefs().SaveExtra_EpisodeNFO = true;
        QImage banner(40, 10, QImage::Format_RGB32);
        banner.fill(Qt::blue);
        QDir().mkpath(m_fixture->folder.file(u"Banners"_s));
        // The banner is saved as PNG under a name that ends in .jpg. Copying it would pass the
        // wrong format on, so the run has to look at the data and convert it.
        QVERIFY(banner.save(m_fixture->folder.file(u"Banners/TVMAZE-7-banner.jpg"_s), "PNG"));
        // Two episodes of one show share its banner and tvshow.nfo, while each gets an .nfo of its
        // own beside the video.
        pair({u"ep1.mkv"_s, u"ep2.mkv"_s}, {1, 2});
        m_run->run();
        const QString show = tv(u"Show (2001)/"_s);
        QFile jpeg(show + u"banner.jpg"_s);
        QVERIFY(jpeg.open(QIODevice::ReadOnly));
        // A JPEG file begins with the bytes FF D8 FF, so this checks the real format whatever the
        // name says.
        QCOMPARE(jpeg.read(3), QByteArray("\xFF\xD8\xFF", 3));
        QVERIFY(contents(show + u"tvshow.nfo"_s).startsWith("<tvshow>\n  <title>Show (2001)</title>"));
        QVERIFY(contents(show + u"Season 01/Show (2001) - 01x02 - Two.nfo"_s).contains("<title>Two</title>"));
    }

    // Specials come first under a heading of their own, then the seasons in order. Episode 3 has
    // no title and is left out, so season 2 begins with 02. A show that is not in the catalogue
    // gives an empty text.
    void exportText()
    {
        const QString text = rename::exportShowText(
            db(), providers::makeLongShowId(7, providers::Provider::TVMaze), u"en"_s, {});
        QCOMPARE(text,
                 u"TV Show: Show (2001)\n\n\n-- Specials --\n\n01\tSpecial\n\n\n-- Season 1 --\n\n01\tPilot\n"
                 u"02\tTwo\n\n\n-- Season 2 --\n\n02\tFive\n"_s);
        QCOMPARE(rename::exportShowText(db(), providers::makeLongShowId(8, providers::Provider::TVMaze),
                                        u"en"_s, {}),
                 QString());
    }

    void exportFileNameLeavesOutWhatAFileNameCannotHold()
    {
        const auto id = providers::makeLongShowId(7, providers::Provider::TVMaze);
        // The name holds two characters of different fate: the colon is dropped, while the slash
        // becomes an underscore.
        QVERIFY(db().exec(u"UPDATE tvshows SET nameyear = 'Star Trek: Picard/Next (2020)'"_s).ok());
        // The name offered for the file loses what a file name cannot hold; the text keeps it.
        QCOMPARE(rename::exportFileName(db(), prefs(), id, u"en"_s), u"Star Trek Picard_Next (2020).txt"_s);
        QVERIFY(rename::exportShowText(db(), id, u"en"_s, {})
                    .startsWith(u"TV Show: Star Trek: Picard/Next (2020)\n"_s));
        // The show is stored in English alone. Asked for in another language it is not found, and
        // no name is offered.
        QCOMPARE(rename::exportFileName(db(), prefs(), id, u"de"_s), QString());
    }

    void episodeDetailsNameSpecialsAndProjectASampleFile()
    {
        const auto special = catalogue::episodeDetails(db(), prefs(), 4, {});
        // Season 0 is shown as "Specials" for both orders, while the episode number appears
        // without a leading zero.
        QVERIFY(special);
        QCOMPARE(special->title, u"Special"_s);
        QCOMPARE(special->firstAired, u"2000-12-24"_s);
        QCOMPARE(special->airedSeason, u"Specials"_s);
        QCOMPARE(special->dvdSeason, u"Specials"_s);
        QCOMPARE(special->airedEpisode, u"1"_s);
        // The projected name is the episode's in the chosen order, for a file with the
        // sample's media values: those show only while codec detection is on, as for real files.
        prefs().FileNameFormatString = u"%N %SZx%EZ%.V"_s;
        prefs().EnableFFprobe = true;
        // The first value in the braces selects the DVD order, in which episode 5 is 3x01. With
        // codec detection on, the sample's codec fills the last part of the name.
        QCOMPARE(catalogue::episodeDetails(db(), prefs(), 5, {true, false, {}})->projectedFileName,
                 u"Show 03x01.H264.mp4"_s);
        prefs().EnableFFprobe = false;
        // In aired order the same episode is 2x02. With detection off the codec part disappears
        // together with its dot, and no empty place is left before the extension.
        QCOMPARE(catalogue::episodeDetails(db(), prefs(), 5, {false, false, {}})->projectedFileName,
                 u"Show 02x02.mp4"_s);
        // An episode id that is not in the catalogue gives no details at all, not a set of empty
        // ones.
        QVERIFY(!catalogue::episodeDetails(db(), prefs(), 99, {}));
    }
};

// Runs the tests with a core application and no display, which is enough because QImage works
// without one. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(RenameRunTest)
#include "tst_renamerun.moc"

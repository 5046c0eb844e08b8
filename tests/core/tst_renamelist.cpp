// The paired rename lists: positions, pairing, the commands, merging, and file intake.
#include "TestSupport.h"
#include "catalogue/EpisodeSelection.h"
#include "media/FFprobe.h"
#include "renamelist/FileIntake.h"
#include "renamelist/RenameList.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvo;
using renamelist::Side;
using test::column;

namespace {

// A show with ten episodes (ids 1–10: season 1 episodes 1–10) in English and the same show
// in German (ids 101–110), both with TheTVDB id 500.
const QString catalogueRows =
    u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, tvdbid, maxlen_airseason,"
    u" maxlen_airepisode) VALUES (500, 'TVDB', 'en', 'Show', 'Show (2001)', 500, 1, 2),"
    u" (500, 'TVDB', 'de', 'Serie', 'Serie (2001)', 500, 1, 2);"
    u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)"
    u" INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider, airseason, "
    u"airepisode,"
    u" dvdseason, dvdepisode, title) SELECT i, i, 500, 'en', 'TVDB', 1, i, 1, i, 'Title ' || i FROM n;"
    u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)"
    u" INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider, airseason, "
    u"airepisode,"
    u" dvdseason, dvdepisode, title) SELECT 100 + i, i, 500, 'de', 'TVDB', 1, i, 1, i, 'Titel ' || i FROM n;"_s;

} // namespace

// Drives the two paired lists, episodes and files, through their commands and checks the tables
// and the entries read back. Files enter through FileIntake and episodes through RenameList, both
// working on one fixture database; after a command the entry at a position on one side belongs to
// the entry at that position on the other. init() sets up a new database, list and intake for each
// test, and tests then change preferences, which the list has to pick up without being rebuilt.
// Further tests cover which rows a command writes, folder scans, failed writes and the selection
// of found episodes.
class RenameListTest : public QObject
{
    Q_OBJECT
private:
    // The fixture is declared first because members are destroyed in reverse order: at the end the
    // intake and the list go before the fixture whose database and preferences they were given.
    std::unique_ptr<test::SessionFixture> m_fixture;
    std::unique_ptr<renamelist::RenameList> m_list;
    std::unique_ptr<media::FFprobe> m_noProbe;
    std::unique_ptr<renamelist::FileIntake> m_intake;

    const db::Database& db() const { return m_fixture->db(); }
    db::Prefs& prefs() { return m_fixture->session->prefs(); }

    // Gives one text for each listed episode in row order, such as "1>a", or "4>-" for an episode
    // without a file. The left join keeps episodes that have no file, while files beyond the last
    // episode do not show up here, so tests about those use fileOrder().
    QStringList pairs() const
    {
        return column(db(),
                      u"SELECT e.episodeid || '>' || ifnull(f.cleanfilename, '-') FROM rename_episodes e"
                      u" LEFT JOIN rename_files f ON f.fileid = e.fileid ORDER BY e.row"_s);
    }
    QStringList fileOrder() const
    {
        return column(db(), u"SELECT cleanfilename FROM rename_files ORDER BY row"_s);
    }
    // The ids come in the order of the names given, not in list order. Names are the clean ones
    // without extension, "a" for a.mkv, and must be on the list because the looked-up value is
    // dereferenced at once.
    QList<qint64> fileIds(const QStringList& names) const
    {
        QList<qint64> ids;
        for (const QString& name : names)
            ids << db().scalar(u"SELECT fileid FROM rename_files WHERE cleanfilename = :n"_s, {{":n", name}})
                       ->toLongLong();
        return ids;
    }
    // Makes an empty file below "in" in the fixture's folder and returns its full path. Calling it
    // is enough for a scan of that folder to find the file; it goes on the list only through an
    // import.
    QString file(const QString& name)
    {
        const QString path = m_fixture->folder.file(u"in/"_s + name);
        test::writeFile(path, {});
        return path;
    }
    // Puts files on the list through the intake, so their rows and sort texts are filled by the
    // code under test. Names without an extension, such as "f0", are taken as well, since the
    // media filter belongs to collect(). A failing QVERIFY leaves just this helper: the test is
    // marked as failed, but its remaining lines still run.
    void addFiles(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths << file(name);
        QVERIFY(m_intake->importFiles(paths).imported);
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<test::SessionFixture>();
        QVERIFY(db().execScript(catalogueRows).ok());
        // Switched off so that the episode list holds what a test adds itself.
        prefs().AutoDetectShow = false;
        m_list = std::make_unique<renamelist::RenameList>(db(), prefs(), m_fixture->feedback);
        // A path that leads to no program, so that imports give the same result whether or not the
        // machine has ffprobe.
        m_noProbe = std::make_unique<media::FFprobe>(u"/nonexistent/ffprobe"_s);
        m_intake = std::make_unique<renamelist::FileIntake>(db(), prefs(), *m_list, *m_noProbe, nullptr,
                                                            m_fixture->feedback);
    }

    // Three files meet five episodes: the first three rows pair, and episodes 4 and 5 wait without
    // a file. With unequal sides the list must not offer to rename.
    void addedEpisodesPairByPosition()
    {
        addFiles({u"a.mkv"_s, u"b.mkv"_s, u"c.mkv"_s});
        QCOMPARE(m_list->addEpisodes({1, 2, 3, 4, 5}), 5);
        QCOMPARE(pairs(), (QStringList{u"1>a"_s, u"2>b"_s, u"3>c"_s, u"4>-"_s, u"5>-"_s}));
        QCOMPARE(column(db(), u"SELECT cleanfilename FROM rename_episodes ORDER BY row LIMIT 1"_s),
                 QStringList{u"Show (2001) - 01x01 - Title 1"_s});
        const renamelist::ListCounts counts = m_list->counts();
        QCOMPARE(counts.episodes, 5);
        QCOMPARE(counts.files, 3);
        QVERIFY(!counts.canRename());
    }

    // Without episode 2, episode 3 moves up to row 1 and takes "b", which leaves "c" unpaired and
    // out of pairs(). Removing "a" then moves "b" and "c" up one row each, so two episodes meet
    // two files and renaming is possible.
    void removingAnEpisodeShiftsThePairs()
    {
        addFiles({u"a.mkv"_s, u"b.mkv"_s, u"c.mkv"_s});
        m_list->addEpisodes({1, 2, 3});
        QVERIFY(m_list->removeEpisodes({2}).ok());
        QCOMPARE(pairs(), (QStringList{u"1>a"_s, u"3>b"_s}));
        QVERIFY(m_list->removeFiles(fileIds({u"a"_s})).ok());
        QCOMPARE(pairs(), (QStringList{u"1>b"_s, u"3>c"_s}));
        QVERIFY(m_list->counts().canRename());
    }

    // Episode 101 has other text and another id than episode 1 but the same provider and provider
    // episode id. Episode 2 is no longer an entry of its own after the merge, yet it must still be
    // found inside entry 1, and the message marks it as merged.
    void duplicatesAreRefusedAcrossLanguages()
    {
        m_list->addEpisodes({1, 2});
        QCOMPARE(m_list->addEpisodes({101}), 0); // the German copy of episode 1
        QVERIFY(m_list->merge({1, 2}).ok());
        QCOMPARE(m_list->addEpisodes({2}), 0);
        QCOMPARE(m_fixture->feedback.notifications,
                 (QStringList{u"Episode Not Added - already in your list: Episode: \"Titel 1\""_s,
                              u"Episode Not Added - already in your list: Episode: \"Title 2\" (merged)"_s}));
    }

    // The duplicate check: the same episode at another catalogue or in another language is
    // refused; unnumbered specials and other shows' episodes with equal numbers are not.
    void duplicateCheck_data()
    {
        // "listed" goes on the list first and "added" is tried against it. "direct" is the
        // expected number of matching entries, 1 for a duplicate and 0 for an episode that may
        // join.
        QTest::addColumn<qint64>("listed");
        QTest::addColumn<qint64>("added");
        QTest::addColumn<int>("direct");
        QTest::newRow("the same episode") << qint64(1) << qint64(1) << 1;
        QTest::newRow("its German copy") << qint64(1) << qint64(101) << 1;
        // Episode 201 comes from TMDB, with another show id and episode id. What it shares with
        // episode 1 is the TheTVDB id 500 of the show and the numbers 1x1, and that is enough to
        // refuse it.
        QTest::newRow("the same numbers at another catalogue with the TheTVDB id")
            << qint64(1) << qint64(201) << 1;
        QTest::newRow("another episode of the show") << qint64(1) << qint64(2) << 0;
        // Both specials are season 2 episode 0 of one show, so comparing numbers would take them
        // for the same. Their provider episode ids 31 and 32 keep them apart.
        QTest::newRow("another special without a number") << qint64(301) << qint64(302) << 0;
        QTest::newRow("the same special in German") << qint64(301) << qint64(311) << 1;
        // Both shows store -1 for a missing TheTVDB id. Two values of -1 must not count as a
        // shared id, or 1x1 of Alpha would block 1x1 of Beta.
        QTest::newRow("equal numbers of another show without TheTVDB id") << qint64(401) << qint64(501) << 0;
        // Here the TheTVDB id cannot help, but both copies have the provider episode id 41.
        QTest::newRow("equal numbers of the same show without TheTVDB id, in German")
            << qint64(401) << qint64(411) << 1;
    }
    void duplicateCheck()
    {
        QFETCH(qint64, listed);
        QFETCH(qint64, added);
        QFETCH(int, direct);
        QVERIFY(db().execScript(
                        u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, tvdbid) VALUES"
                        u" (77, 'TMDB', 'en', 'Show', 'Show (2001)', 500),"
                        u" (143, 'TVMAZE', 'en', 'Specials', 'Specials (2014)', 9),"
                        u" (143, 'TVMAZE', 'de', 'Specials', 'Specials (2014)', 9),"
                        u" (1, 'TVMAZE', 'en', 'Alpha', 'Alpha (2001)', -1),"
                        u" (1, 'TVMAZE', 'de', 'Alpha', 'Alpha (2001)', -1),"
                        u" (2, 'TVMAZE', 'en', 'Beta', 'Beta (2002)', -1);"
                        u"INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider,"
                        u" airseason, airepisode, title) VALUES"
                        u" (201, 1, 77, 'en', 'TMDB', 1, 1, 'Title 1'),"
                        u" (301, 31, 143, 'en', 'TVMAZE', 2, 0, 'Special A'),"
                        u" (302, 32, 143, 'en', 'TVMAZE', 2, 0, 'Special B'),"
                        u" (311, 31, 143, 'de', 'TVMAZE', 2, 0, 'Special A'),"
                        u" (401, 41, 1, 'en', 'TVMAZE', 1, 1, 'Alpha 1'),"
                        u" (411, 41, 1, 'de', 'TVMAZE', 1, 1, 'Alpha 1'),"
                        u" (501, 51, 2, 'en', 'TVMAZE', 1, 1, 'Beta 1');"_s)
                    .ok());
        // The count and the command must agree: a match of 1 means that addEpisodes() adds 1 - 1 =
        // 0 entries, and no match means that it adds 1.
        QCOMPARE(m_list->addEpisodes({listed}), 1);
        QCOMPARE(m_list->countEpisodeInList(added).direct, direct);
        QCOMPARE(m_list->addEpisodes({added}), 1 - direct);
        // Merged into another entry it counts as linked.
        QCOMPARE(m_list->addEpisodes({3}), 1);
        // The first id given is the entry that stays, although episode 3 was added last. The
        // listed episode therefore moves into the links of 3, where a duplicate is counted as
        // linked instead of direct.
        QVERIFY(m_list->merge({3, listed}).ok());
        QCOMPARE(m_list->countEpisodeInList(added).linked, direct);
    }

    // Ids that are not on the list are dropped before merging. From 7, 1 and 8 just one entry
    // remains, so nothing happens and the command still succeeds; from 1, 9, 2 and 2 the merge
    // takes 2 into 1 once, giving a count of 1.
    void mergeTakesOnlyEntriesOfTheList()
    {
        m_list->addEpisodes({1, 2});
        QVERIFY(m_list->merge({7, 1, 8}).ok()); // 7 and 8 are cached, not listed
        QVERIFY(m_list->merge({1, 9, 2, 2}).ok());
        QCOMPARE(column(db(), u"SELECT episodeid || '>' || linked_episodeid FROM rename_linked"_s),
                 QStringList{u"1>2"_s});
        QCOMPARE(column(db(), u"SELECT episodeid || ':' || linked_episode_count FROM rename_episodes"_s),
                 QStringList{u"1:1"_s});
        // Both can be added, which shows that the merges above left no link to them behind.
        QCOMPARE(m_list->addEpisodes({7, 9}), 2);
        // A link of an entry to its own episode, which no command makes, names it once.
        const QStringList named = column(db(), u"SELECT cleanfilename FROM rename_episodes ORDER BY row"_s);
        // Written by hand to see that the names stay as they were: episode 1 must not appear twice
        // in its own file name.
        QVERIFY(db().exec(u"INSERT INTO rename_linked (episodeid, linked_episodeid) VALUES (1, 1)"_s).ok());
        QVERIFY(m_list->regenerateEpisodeNames().ok());
        QCOMPARE(column(db(), u"SELECT cleanfilename FROM rename_episodes ORDER BY row"_s), named);
    }

    // Links stay one level deep. Entry 3 takes 4, and when 2 then takes 3 it gets both as its own
    // links, so its count is 2 and its name runs 01x02x03x04. Episode 5 moves up to row 2, where
    // no file is left for it.
    void mergingFlattensAndMarks()
    {
        addFiles({u"a.mkv"_s, u"b.mkv"_s});
        m_list->addEpisodes({1, 2, 3, 4, 5});
        QVERIFY(m_list->merge({3, 4}).ok());
        QVERIFY(m_list->merge({2, 3}).ok()); // 3 already holds 4
        QCOMPARE(
            column(db(),
                   u"SELECT episodeid || ':' || linked_episode_count FROM rename_episodes ORDER BY row"_s),
            (QStringList{u"1:0"_s, u"2:2"_s, u"5:0"_s}));
        QCOMPARE(column(db(), u"SELECT linked_episodeid FROM rename_linked WHERE episodeid = 2 ORDER BY 1"_s),
                 (QStringList{u"3"_s, u"4"_s}));
        const QList<renamelist::EpisodeEntry> entries = m_list->episodes();
        QCOMPARE(entries[1].cleanFileName, u"Show (2001) - 01x02x03x04 - Title 2"_s);
        // U+2476 is the parenthesized digit three: the mark counts the episodes the entry stands
        // for, itself and its two links. It is put in front by text() and is not part of gridText,
        // so withoutMergeMark() must give back exactly that text.
        QCOMPARE(entries[1].text(), QString(QChar(0x2476)) + u' ' + entries[1].gridText);
        QCOMPARE(renamelist::withoutMergeMark(entries[1].text()), entries[1].gridText);
        QCOMPARE(pairs(), (QStringList{u"1>a"_s, u"2>b"_s, u"5>-"_s}));
        // Removing the staying entry frees its merged episodes.
        QVERIFY(m_list->removeEpisodes({2}).ok());
        QCOMPARE(m_list->addEpisodes({3}), 1);
    }

    // Both sides start in the order 3, 1, 2 and are sorted separately, episodes by their numbers
    // and files by the numbers in their names, after which the rows match up again.
    void sortingAndMovingRepair()
    {
        addFiles({u"Show 1x03"_s, u"Show 1x01"_s, u"Show 1x02"_s});
        m_list->addEpisodes({3, 1, 2});
        QVERIFY(m_list->sortEpisodes().ok());
        QVERIFY(m_list->autoSortFiles().ok());
        QCOMPARE(pairs(), (QStringList{u"1>Show 1x01"_s, u"2>Show 1x02"_s, u"3>Show 1x03"_s}));

        QVERIFY(m_list->moveDown(Side::Episodes, {3}).ok()); // last row: nothing moves
        QCOMPARE(pairs().last(), u"3>Show 1x03"_s);
        // Only the episode side moves. The files keep their rows, so episodes 3 and 2 exchange
        // partners.
        QVERIFY(m_list->moveUp(Side::Episodes, {3}).ok());
        QCOMPARE(pairs(), (QStringList{u"1>Show 1x01"_s, u"3>Show 1x02"_s, u"2>Show 1x03"_s}));
        QVERIFY(m_list->moveDown(Side::Files, fileIds({u"Show 1x01"_s})).ok());
        QCOMPARE(fileOrder(), (QStringList{u"Show 1x02"_s, u"Show 1x01"_s, u"Show 1x03"_s}));
    }

    // The block goes one row above its topmost entry: f2 moves from row 2 to row 1 and f5 follows
    // directly behind it. The files passed over keep their order below the block.
    void separatedSelectionMovesAsOneBlock()
    {
        addFiles({u"f0"_s, u"f1"_s, u"f2"_s, u"f3"_s, u"f4"_s, u"f5"_s});
        QVERIFY(m_list->moveUp(Side::Files, fileIds({u"f2"_s, u"f5"_s})).ok());
        QCOMPARE(fileOrder(), (QStringList{u"f0"_s, u"f2"_s, u"f5"_s, u"f1"_s, u"f3"_s, u"f4"_s}));
    }

    void aMoveWritesOnlyTheRowsThatChange()
    {
        addFiles({u"f0"_s, u"f1"_s, u"f2"_s, u"f3"_s, u"f4"_s, u"f5"_s, u"f6"_s, u"f7"_s});
        m_list->addEpisodes({1, 2, 3, 4, 5, 6, 7, 8});
        const QStringList before = pairs();
        // The triggers note each updated row, so a row written twice would appear twice. They are
        // created after the lists are filled; otherwise the set-up would be recorded too.
        QVERIFY(db().execScript(u"CREATE TEMP TABLE written (what TEXT);"
                                u"CREATE TEMP TRIGGER file_row AFTER UPDATE ON rename_files"
                                u" BEGIN INSERT INTO written VALUES ('file ' || NEW.cleanfilename); END;"
                                u"CREATE TEMP TRIGGER episode_pair AFTER UPDATE ON rename_episodes"
                                u" BEGIN INSERT INTO written VALUES ('pair ' || NEW.episodeid); END;"_s)
                    .ok());
        QVERIFY(m_list->moveDown(Side::Files, fileIds({u"f3"_s})).ok());
        QCOMPARE(fileOrder(),
                 (QStringList{u"f0"_s, u"f1"_s, u"f2"_s, u"f4"_s, u"f3"_s, u"f5"_s, u"f6"_s, u"f7"_s}));
        // Files f3 and f4 swap rows 3 and 4, and the episodes on those rows, 4 and 5, get their
        // new files. That makes four writes, however long the rest of the list is.
        QCOMPARE(column(db(), u"SELECT what FROM written ORDER BY what"_s),
                 (QStringList{u"file f3"_s, u"file f4"_s, u"pair 4"_s, u"pair 5"_s}));
        QCOMPARE(pairs().mid(0, 3), before.mid(0, 3));
        QCOMPARE(pairs().mid(5), before.mid(5));
    }

    // A move tells the rows between the block's old and new place; read alone, they are the
    // entries at those positions of the list read whole, and the rows outside stay as they were.
    void aMoveTellsTheRowsItChanged_data()
    {
        QTest::addColumn<QString>("sql"); // run before the move
        QTest::addColumn<bool>("files");  // the side moved
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("command"); // -1 up, -2 down, else the row the block goes above
        QTest::addColumn<QString>("changed");
        // The file from row 3 goes to row 4 and the one from row 4 comes up, so both rows changed.
        QTest::newRow("a file one down") << QString() << true << QList<int>{3} << -2 << u"rows 3-4"_s;
        QTest::newRow("two episodes one up") << QString() << false << QList<int>{2, 3} << -1 << u"rows 1-3"_s;
        // The files of rows 2 and 5 end on rows 1 and 2, and those of rows 1, 3 and 4 slide down
        // behind them. The span therefore reaches from row 1 to the old place of the lower file.
        QTest::newRow("files apart join as one block above the first")
            << QString() << true << QList<int>{2, 5} << -1 << u"rows 1-5"_s;
        // Row 8 is the position behind the last of eight files. Rows 6 and 7 have files but no
        // episodes, and the span must still include them.
        QTest::newRow("files to the end, past the last episode")
            << QString() << true << QList<int>{0, 1} << 8 << u"rows 0-7"_s;
        // The sixth and last episode is on row 5. The file beside it moves to row 6, which has no
        // episode, and another file takes its place.
        QTest::newRow("a file beside the last episode, one down into the padding")
            << QString() << true << QList<int>{5} << -2 << u"rows 5-6"_s;
        QTest::newRow("the top file up: nothing moves")
            << QString() << true << QList<int>{0} << -1 << u"none"_s;
        // Dropping rows 2 and 3 above row 4 puts the block where it already is.
        QTest::newRow("a block dropped where it is")
            << QString() << true << QList<int>{2, 3} << 4 << u"none"_s;
        // With two files on row 1 and none on row 2, row numbers no longer equal positions. The
        // command cannot name a span then and reports the whole list as changed.
        QTest::newRow("two files on one row: the list is paired whole")
            << u"UPDATE rename_files SET row = 1 WHERE row = 2"_s << true << QList<int>{4} << -1
            << u"whole"_s;
    }
    void aMoveTellsTheRowsItChanged()
    {
        QFETCH(QString, sql);
        QFETCH(bool, files);
        QFETCH(QList<int>, selected);
        QFETCH(int, command);
        QFETCH(QString, changed);
        addFiles({u"f0"_s, u"f1"_s, u"f2"_s, u"f3"_s, u"f4"_s, u"f5"_s, u"f6"_s, u"f7"_s});
        QCOMPARE(m_list->addEpisodes({1, 2, 3, 4, 5, 6}), 6);
        if (!sql.isEmpty())
            QVERIFY(db().execScript(sql).ok());
        const Side side = files ? Side::Files : Side::Episodes;
        const QStringList before = pairs();
        // The data names positions and the commands take ids, so the ids are read from the list
        // before the move. This must come after the extra SQL, which may change the order.
        QList<qint64> ids;
        for (const int row : selected)
            ids << (files ? m_list->files()[row].fileId : m_list->episodes()[row].episodeId);

        renamelist::RowSpan span;
        const db::Status status = command == -1   ? m_list->moveUp(side, ids, &span)
                                  : command == -2 ? m_list->moveDown(side, ids, &span)
                                                  : m_list->moveTo(side, ids, command, &span);
        QVERIFY2(status.ok(), qPrintable(status.message()));
        // A span has three forms: the whole list, no rows, shown by a last row below the first, or
        // the rows from first to last, both included.
        const QString told = span.whole               ? u"whole"_s
                             : span.last < span.first ? u"none"_s
                                                      : u"rows %1-%2"_s.arg(span.first).arg(span.last);
        QCOMPARE(told, changed);
        // For a whole span the result is ok but holds no value, which tells the caller to read the
        // complete list. A span without rows does hold a value, one with no entries in it.
        const db::Result<std::optional<renamelist::SpanEntries>> read = m_list->entries(span);
        QVERIFY(read.ok());
        QCOMPARE(read->has_value(), !span.whole);
        if (span.whole)
            return;
        const renamelist::SpanEntries& rows = **read;
        QCOMPARE(rows.first, span.first);
        // Joins the stored row number to the name, so that an entry read with the right name but a
        // wrong row still fails the comparison.
        const auto texts = [](const auto& entries) {
            QStringList out;
            for (const auto& entry : entries)
                out << QString::number(entry.row) + u' ' + entry.cleanFileName;
            return out;
        };
        // For a span without rows this has to be 0, because mid() takes a length of -1 as
        // everything up to the end. Where a side ends inside the span, mid() stops at its last
        // entry, so six episodes are expected for rows 0 to 7.
        const int count = span.last - span.first + 1;
        QCOMPARE(texts(rows.episodes), texts(m_list->episodes().mid(span.first, count)));
        QCOMPARE(texts(rows.files), texts(m_list->files().mid(span.first, count)));
        QCOMPARE(rows.episodes.size() + rows.files.size() > 0, count > 0);
        // Rows and names can be right while the pairing is old, so the file id of each episode is
        // compared as well.
        for (qsizetype i = 0; i < rows.episodes.size(); ++i)
            QCOMPARE(rows.episodes[i].fileId, m_list->episodes()[span.first + i].fileId);
        const QStringList after = pairs();
        // Held at 0 because a negative length would make mid() return the complete list. Together
        // with the check below it, this proves that pairs outside the span are the same as before
        // the move.
        QCOMPARE(after.mid(0, std::max(span.first, 0)), before.mid(0, std::max(span.first, 0)));
        if (span.last >= 0)
            QCOMPARE(after.mid(span.last + 1), before.mid(span.last + 1));
    }

    // Rows read alone must be the entries at those positions of the list read whole; where
    // rows and positions differ they are not read, and the list is to be read whole.
    void rowsAreReadAloneOnlyAtTheirPositions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("readAlone");
        QTest::newRow("numbered rows") << QString() << true;
        // The episodes are now on rows 0, 2, 3, 4 and 5. Above row 2 there is one entry where two
        // are needed, so the entry on row 2 is at position 1 and must not be read as position 2.
        QTest::newRow("a gap above the span")
            << u"UPDATE rename_episodes SET row = row + 1 WHERE row >= 1"_s << false;
        // This time the file side is out of step: rows 1 to 5 leave a single file above row 2. One
        // side out of place is enough to refuse the reading.
        QTest::newRow("every row one too far") << u"UPDATE rename_files SET row = row + 1"_s << false;
        // The rows are 0, 0, 2, 3 and 4. Two files still lie above row 2, so the entries from
        // there on are at their positions, and the doubled row does no harm to this span.
        QTest::newRow("two entries on one row above the span, as many entries above")
            << u"UPDATE rename_files SET row = 0 WHERE row = 1"_s << true;
        // The files are on rows 0, 1, 2, 4 and 5. Within rows 2 to 3 just one is found, and it is
        // at position 2 as it should be.
        QTest::newRow("a gap inside the span")
            << u"UPDATE rename_files SET row = row + 1 WHERE row >= 3"_s << true;
        // One episode remains, fewer than the two rows above the span. That is no gap, since the
        // side simply ends there, so the rows are read with files and no episodes.
        QTest::newRow("a side that ends above the span")
            << u"DELETE FROM rename_episodes WHERE row > 0"_s << true;
    }
    void rowsAreReadAloneOnlyAtTheirPositions()
    {
        QFETCH(QString, sql);
        QFETCH(bool, readAlone);
        addFiles({u"f0"_s, u"f1"_s, u"f2"_s, u"f3"_s, u"f4"_s});
        QCOMPARE(m_list->addEpisodes({1, 2, 3, 4, 5}), 5);
        if (!sql.isEmpty())
            QVERIFY(db().execScript(sql).ok());
        // Asks for rows 2 to 3, both included, and not for the whole list.
        const db::Result<std::optional<renamelist::SpanEntries>> read = m_list->entries({2, 3, false});
        QVERIFY(read.ok());
        QCOMPARE(read->has_value(), readAlone);
        if (!readAlone)
            return;
        const auto ids = [](const auto& entries) {
            QStringList out;
            for (const auto& entry : entries)
                out << QString::number(entry.row) + u' ' + entry.cleanFileName;
            return out;
        };
        // The number compared comes from the entries that were read, because a gap or an early end
        // leaves fewer than two. What is checked is that they are the ones found from position 2
        // onwards.
        QCOMPARE(ids((*read)->episodes), ids(m_list->episodes().mid(2, (*read)->episodes.size())));
        QCOMPARE(ids((*read)->files), ids(m_list->files().mid(2, (*read)->files.size())));
    }

    // Commands that leave a row where it is do not write its number again, and a merge writes
    // the count of the entry it merges into alone: on a long list every row written costs.
    void rowsThatStayAreNotWritten()
    {
        addFiles({u"a"_s, u"b"_s, u"c"_s});
        m_list->addEpisodes({1, 2, 3, 4});
        // SQLite fires an UPDATE OF trigger when the column is named in the statement, even if the
        // value stays the same. Writing an unchanged row number is therefore recorded as well,
        // which is what this test looks for.
        QVERIFY(db().execScript(uR"sql(
CREATE TEMP TABLE written (what TEXT);
CREATE TEMP TRIGGER file_row AFTER UPDATE OF row ON rename_files
BEGIN INSERT INTO written VALUES ('row ' || NEW.cleanfilename); END;
CREATE TEMP TRIGGER episode_row AFTER UPDATE OF row ON rename_episodes
BEGIN INSERT INTO written VALUES ('row ' || NEW.episodeid); END;
CREATE TEMP TRIGGER episode_count AFTER UPDATE OF linked_episode_count ON rename_episodes
BEGIN INSERT INTO written VALUES ('count ' || NEW.episodeid); END;
)sql"_s)
                    .ok());
        // The list is in order already, so none of the three commands has a row number or a merge
        // count to write. Names may be written, as no trigger watches that column.
        QVERIFY(m_list->renumberAndPair().ok());
        QVERIFY(m_list->autoSortFiles().ok());
        QVERIFY(m_list->regenerateEpisodeNames().ok());
        QCOMPARE(column(db(), u"SELECT what FROM written"_s), QStringList());
        QVERIFY(m_list->merge({2, 3}).ok());
        // Entry 2 gets its count, and episode 4 moves from row 3 to row 2 where the merged episode
        // 3 was. Entries 1 and 2 keep their rows and must not appear as row writes.
        QCOMPARE(column(db(), u"SELECT what FROM written ORDER BY what"_s),
                 (QStringList{u"count 2"_s, u"row 4"_s}));
        QCOMPARE(pairs(), (QStringList{u"1>a"_s, u"2>b"_s, u"4>c"_s}));
    }

    // A copy of the list shares the texts of the copy before wherever they are unchanged, also
    // in rows that moved; what changed is read anew.
    void listCopiesShareWhatDidNotChange()
    {
        addFiles({u"a.mkv"_s, u"b.mkv"_s, u"c.mkv"_s});
        m_list->addEpisodes({1, 2, 3});
        // The ids are taken while the order is still a, b, c; after the sort, the indexes no
        // longer match the rows.
        const QList<qint64> ids = fileIds({u"a"_s, u"b"_s, u"c"_s});
        for (qsizetype i = 0; i < ids.size(); ++i)
            m_list->noteFile(ids[i], u"note "_s + QString::number(i));
        const QList<renamelist::FileEntry> before = m_list->files();
        const QList<renamelist::EpisodeEntry> episodesBefore = m_list->episodes();
        // A sort text of "z" sends "a" behind the others, so its unchanged texts have to be found
        // again on another row. The order becomes b, c, a.
        QVERIFY(db().exec(u"UPDATE rename_files SET sorttext = 'z' WHERE cleanfilename = 'a'"_s).ok());
        QVERIFY(m_list->autoSortFiles().ok());
        m_list->noteFile(ids[2], u"more"_s);
        const QList<renamelist::FileEntry> after = m_list->files();
        QCOMPARE(after.size(), 3);
        QCOMPARE(after[2].fileId, ids[0]); // "a" went last
        QCOMPARE(after[2].error, u"note 0\n"_s);
        // Comparing constData() compares addresses: equal pointers mean that both copies use one
        // buffer, where comparing the strings would just show equal text.
        QCOMPARE(after[2].error.constData(), before[0].error.constData());
        QCOMPARE(after[2].fullFileName.constData(), before[0].fullFileName.constData());
        QCOMPARE(after[2].sortText, u"z"_s);
        // File "c" is on row 1 now. Its note was extended after the first copy, so this text must
        // be the new one; noteFile() appends and ends each note with a line break.
        QCOMPARE(after[1].error, u"note 2\nmore\n"_s);
        const QList<renamelist::EpisodeEntry> episodes = m_list->episodes();
        QCOMPARE(episodes[0].cleanFileName.constData(), episodesBefore[0].cleanFileName.constData());
        QCOMPARE(episodes[0].gridText, episodes[0].cleanFileName);
        // Where the grid shows the new file name itself, the two fields share one buffer as well.
        QCOMPARE(episodes[0].gridText.constData(), episodes[0].cleanFileName.constData());
    }

    // The log is kept as compact text; each entry comes back as it was given.
    void theLogKeepsEachEntryAsGiven()
    {
        // The entries include line breaks, characters beyond ASCII and an empty text. A compact
        // form that split at line breaks, dropped empty entries or kept single bytes would not
        // give them back.
        const QStringList entries{u"first"_s, u"\nFILE: Überraschung – 日本.mkv\n----"_s, QString(),
                                  u"last"_s};
        for (const QString& entry : entries)
            m_list->log(entry);
        // With keeping switched off an entry still goes to the feedback, but the stored log
        // neither grows nor loses what it had.
        m_list->setKeepLog(false);
        m_list->log(u"only sent"_s);
        QCOMPARE(m_list->autoDetectLog(), entries);
        QCOMPARE(m_fixture->feedback.lines, entries + QStringList{u"only sent"_s});
    }

    // A typed name is kept although the format changes and the names are made anew. Saving an
    // empty name gives the entry back to the format, and the next regeneration then yields "Show
    // 01x01".
    void typedNamesSurviveRegeneration()
    {
        prefs().EnableInlineFilenameEditing = true;
        m_list->addEpisodes({1});
        QVERIFY(m_list->editName(1, u"My own name"_s).ok());
        prefs().FileNameFormatString = u"%N %SZx%EZ"_s;
        QVERIFY(m_list->regenerateEpisodeNames().ok());
        QCOMPARE(m_list->episodes().first().gridText, u"My own name"_s);
        QVERIFY(m_list->editName(1, QString()).ok());
        QVERIFY(m_list->regenerateEpisodeNames().ok());
        QCOMPARE(m_list->episodes().first().gridText, u"Show 01x01"_s);
    }

    // The three modes change what the grid shows for the same episode. The numbers are padded in
    // the file name, 01x02, and plain in the other two, "S 1, E 2".
    void displayModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("new file name") << 0 << u"Show (2001) - 01x02 - Title 2"_s;
        QTest::newRow("show, numbers and title") << 1 << u"Show (2001) - S 1, E 2 - Title 2"_s;
        QTest::newRow("numbers and title") << 2 << u"S 1, E 2 - Title 2"_s;
    }
    void displayModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        prefs().DisplayEpisodeInListAs = mode;
        m_list->addEpisodes({2});
        QCOMPARE(m_list->episodes().first().gridText, text);
    }

    // In the second import "a" is on the list from the first one, "b" is new, and the second "b"
    // repeats a path of the same call. That makes one added and two duplicates, so paths must be
    // checked against the list and against each other.
    void intakeCountsDuplicates()
    {
        const QString a = file(u"a.mkv"_s);
        const QString b = file(u"b.mkv"_s);
        QCOMPARE(m_intake->importFiles({a}).added, 1);
        const renamelist::ImportResult second = m_intake->importFiles({a, b, b});
        QCOMPARE(second.added, 1);
        QCOMPARE(second.duplicates, 2);
        QCOMPARE(m_fixture->feedback.notifications,
                 (QStringList{u"1 file added.: "_s, u"1 file added, 2 duplicates skipped.: "_s}));
        QCOMPARE(fileOrder(), (QStringList{u"a"_s, u"b"_s}));
        // The name "a" contains no numbers, which leaves both ten-digit parts of the sort text at
        // zero.
        QCOMPARE(column(db(), u"SELECT sorttext FROM rename_files WHERE cleanfilename = 'a'"_s),
                 QStringList{u"0000000000 0000000000"_s});
    }

    // A stop takes effect between files: the one in progress is completed and stays on the list,
    // and the other two are reported as not imported.
    void aStoppedImportCountsWhatItAdded()
    {
        m_fixture->feedback.stopAfterCaptions = 1; // stopped while the first file is taken
        const renamelist::ImportResult result =
            m_intake->importFiles({file(u"a.mkv"_s), file(u"b.mkv"_s), file(u"c.mkv"_s)});
        QCOMPARE(result.added, 1);
        QCOMPARE(m_fixture->feedback.notifications,
                 QStringList{u"1 file added.: Import stopped: 2 files not imported."_s});
        QCOMPARE(fileOrder(), QStringList{u"a"_s});
    }

    // Each row blocks one kind of write on one table. The command chosen for it must report its
    // own sentence, followed by the message of the database.
    void aFailedCommandSaysWhatFailed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("removing files")
            << u"rename_files"_s << u"DELETE"_s << u"The files could not be removed from the list"_s;
        QTest::newRow("removing episodes")
            << u"rename_episodes"_s << u"DELETE"_s << u"The episodes could not be removed from the list"_s;
        QTest::newRow("sorting files")
            << u"rename_files"_s << u"UPDATE"_s << u"The files could not be sorted"_s;
        QTest::newRow("merging") << u"rename_linked"_s << u"INSERT"_s
                                 << u"The episodes could not be merged"_s;
        QTest::newRow("moving episodes")
            << u"rename_episodes"_s << u"UPDATE"_s << u"The entries could not be moved"_s;
    }
    void aFailedCommandSaysWhatFailed()
    {
        QFETCH(QString, table);
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        addFiles({u"a.mkv"_s, u"b.mkv"_s});
        QCOMPARE(m_list->addEpisodes({1, 2}), 2);
        // A sort writes only the rows it moves: "a" is to go last.
        if (table == u"rename_files"_s && operation == u"UPDATE"_s)
            QVERIFY(db().exec(u"UPDATE rename_files SET sorttext = 'z' WHERE cleanfilename = 'a'"_s).ok());
        // Has to follow the set-up, since filling the lists and changing the sort text write to
        // the same tables.
        test::failWrites(db(), table, operation);
        db::Status status;
        if (table == u"rename_files"_s && operation == u"DELETE"_s)
            status = m_list->removeFiles(fileIds({u"a"_s}));
        else if (table == u"rename_episodes"_s && operation == u"DELETE"_s)
            status = m_list->removeEpisodes({1});
        else if (table == u"rename_episodes"_s)
            status = m_list->moveDown(Side::Episodes, {1});
        else if (table == u"rename_files"_s)
            status = m_list->autoSortFiles();
        else
            status = m_list->merge({1, 2});
        // The message begins with what the user tried and ends with the reason from the database,
        // so neither part may be lost on the way up.
        QVERIFY2(status.message().startsWith(expected + u": "_s) &&
                     status.message().endsWith(u"disk I/O error (provoked)"_s),
                 qPrintable(status.message()));
        // Nothing of the command stays.
        QCOMPARE(pairs(), (QStringList{u"1>a"_s, u"2>b"_s}));
    }

    // A missing ffprobe is no fault of the file: the import goes through, nothing is counted as
    // lacking media information, and the file gets no error note.
    void probingWithoutFFprobeCountsNothing()
    {
        prefs().EnableFFprobe = true;
        QCOMPARE(m_intake->importFiles({file(u"x.mkv"_s)}).withoutMediaInfo, 0);
        QCOMPARE(column(db(), u"SELECT ifnull(error, '') FROM rename_files"_s), QStringList{QString()});
    }

    // The filter goes by extension in any letter case, so .MKV is taken, and it applies to single
    // paths as much as to folders. Audio files pass once AllowAudioFiles is set, which collect()
    // reads at each call.
    void dropsAndFoldersKeepMediaFilesOnly()
    {
        file(u"Show.S01E01.MKV"_s);
        file(u"readme.txt"_s);
        file(u"song.mp3"_s);
        file(u"sub/deeper/b.mpeg"_s);
        file(u"sub/a.webm"_s);
        const QString in = m_fixture->folder.file(u"in"_s);
        // A link back up must not make the scan go round in circles.
        QVERIFY(QFile::link(in, in + u"/sub/loop"_s));
        // A link to a video is taken like the video.
        QVERIFY(QFile::link(in + u"/sub/a.webm"_s, in + u"/link.mkv"_s));
        QStringList found = m_intake->collect({in});
        for (QString& path : found)
            path = path.mid(in.size() + 1);
        QCOMPARE(found,
                 (QStringList{u"link.mkv"_s, u"Show.S01E01.MKV"_s, u"sub/a.webm"_s, u"sub/deeper/b.mpeg"_s}));
        QCOMPARE(m_intake->collect({in + u"/readme.txt"_s, in + u"/song.mp3"_s}), QStringList());
        prefs().AllowAudioFiles = true;
        QCOMPARE(m_intake->collect({in + u"/song.mp3"_s}).size(), 1);
    }

    // A folder's files come in the order people count: numbers by their value, whatever the
    // order they were made in.
    void foldersListTheirFilesInCountingOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("numbers of different lengths")
            << QStringList{u"Show 1.mkv"_s, u"Show 2.mkv"_s, u"Show 10.mkv"_s, u"Show 11.mkv"_s};
        // Compared as text, E100 would come before E99 because 1 is less than 9. Taken as a
        // number, 100 follows 99.
        QTest::newRow("a hundred episodes a season")
            << QStringList{u"S.S01E10.mkv"_s, u"S.S01E99.mkv"_s, u"S.S01E100.mkv"_s, u"S.S02E01.mkv"_s};
        // 01 and 1 have the same value, so the characters decide and 0 comes before 1. 0010 counts
        // as 10 and goes behind 2 in spite of its zeros.
        QTest::newRow("leading zeros, then the characters decide")
            << QStringList{u"x 01.mkv"_s, u"x 1.mkv"_s, u"x 2.mkv"_s, u"x 0010.mkv"_s};
        QTest::newRow("digits before letters, capitals before small letters of the same name")
            << QStringList{u"1.mkv"_s, u"A 9.mkv"_s, u"A.mkv"_s, u"a.mkv"_s, u"a1.mkv"_s};
        QTest::newRow("letter case does not come first")
            << QStringList{u"show.s01e01.mkv"_s, u"Show.S01E02.mkv"_s, u"SHOW.S01E03.mkv"_s};
    }
    void foldersListTheirFilesInCountingOrder()
    {
        QFETCH(QStringList, names);
        // The files are made in reverse, so a listing in the order of creation cannot pass by
        // chance.
        for (qsizetype i = names.size() - 1; i >= 0; --i)
            file(names[i]);
        const QString in = m_fixture->folder.file(u"in"_s);
        QStringList found = m_intake->collect({in});
        for (QString& path : found)
            path = path.mid(in.size() + 1);
        QCOMPARE(found, names);
    }

    // What a scan cannot take is named with the reason, never dropped without a word: a path
    // too long to open, a pipe named like a video.
    void aScanNamesWhatItCannotTake()
    {
        const QString in = m_fixture->folder.file(u"in"_s);
        file(u"a.mkv"_s);
        // A link that leads nowhere is no fault of the folder's listing.
        QVERIFY(QFile::link(in + u"/gone"_s, in + u"/old.nfo"_s));
        // The name ends like a video but belongs to a pipe. Opening one for reading can block
        // until a writer appears, so the scan has to judge it by its type.
        QCOMPARE(::mkfifo(QFile::encodeName(in + u"/pipe.mkv"_s).constData(), 0600), 0);
        // Folders nested until their path passes 4,096 bytes, made one below the other.
        const QByteArray part(200, 'd');
        int fd = ::open(QFile::encodeName(in).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        int depth = 0;
        // Each level adds 201 bytes with its slash, so 22 levels give 4,422 bytes and pass the
        // limit whatever the length of the starting folder. Working relative to an open folder is
        // what makes this possible, since no call has to name the full path.
        for (; depth < 22; ++depth) {
            QCOMPARE(::mkdirat(fd, part.constData(), 0700), 0);
            // The next folder must be opened before the current one is closed, as it is reached
            // through that descriptor.
            const int next = ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            QVERIFY(fd >= 0);
        }
        const int video = ::openat(fd, "deep.mkv", O_WRONLY | O_CREAT, 0600);
        QVERIFY(video >= 0);
        ::close(video);
        ::close(fd);
        // A scope guard, so the folders are also removed when a check below fails and returns
        // early. It reads depth to know how many levels were made.
        const auto removeDeep = qScopeGuard([&] {
            // Taken apart from the inside: the whole path is too long to name.
            int dir = ::open(QFile::encodeName(in).constData(), O_RDONLY | O_DIRECTORY);
            // Holds the open folders from "in" downwards. A failed open adds -1 and ends the
            // descent, and the file is deleted only if the bottom was reached.
            QList<int> chain{dir};
            for (int i = 0; i < depth && dir >= 0; ++i)
                chain << (dir = ::openat(dir, part.constData(), O_RDONLY | O_DIRECTORY));
            if (dir >= 0)
                ::unlinkat(dir, "deep.mkv", 0);
            // Goes from the deepest folder upwards, because a folder can be removed only once it
            // is empty. Each is removed through the descriptor of its parent; "in" itself, at
            // index 0, stays and is just closed.
            for (qsizetype i = chain.size() - 1; i > 0; --i) {
                ::close(chain[i]);
                ::unlinkat(chain[i - 1], part.constData(), AT_REMOVEDIR);
            }
            ::close(chain.first());
        });

        QList<renamelist::NotImported> skipped;
        const QStringList found = m_intake->collect({in}, &skipped);
        QCOMPARE(found, QStringList{in + u"/a.mkv"_s});
        // Two entries, the deep path and the pipe. The rest of the folder is still scanned, so
        // a.mkv is found in spite of them.
        QCOMPARE(skipped.size(), 2);
        QCOMPARE(skipped[1], (renamelist::NotImported{in + u"/pipe.mkv"_s,
                                                      u"not a regular file (a pipe, socket or device)"_s}));
        QVERIFY2(skipped[0].path.size() > 4096 &&
                     skipped[0].reason == u"the path is longer than 4,096 bytes"_s,
                 qPrintable(skipped[0].reason));
        // Both problems go into one question that names their number.
        m_intake->reportNotImported(skipped);
        QCOMPARE(m_fixture->feedback.questions.size(), 1);
        QVERIFY(
            m_fixture->feedback.questions.first().contains(u"2 files or folders could not be imported"_s));
    }

    void choosingFoundEpisodes()
    {
        using catalogue::EpisodeListEntry;
        // Headings and episodes share one list. A heading has this marker in place of an episode
        // id, which is how the selection functions tell them apart.
        const qint64 header = EpisodeListEntry::headerMarker;
        const QList<EpisodeListEntry> entries = {{u"__Specials"_s, header}, {u"01\tSpecial"_s, 99},
                                                 {u"__Season 1"_s, header}, {u"01\tTitle 1"_s, 1},
                                                 {u"02\tTitle 2"_s, 2},     {u"03\tTitle 3"_s, 3}};
        using S = catalogue::Selection;
        // Headings are left unselected by all three functions, even when the inverse starts from a
        // selection that includes them. selectAllNormal() also leaves out the episodes below the
        // specials heading.
        QCOMPARE(catalogue::selectAll(entries), (S{false, true, false, true, true, true}));
        QCOMPARE(catalogue::selectAllNormal(entries), (S{false, false, false, true, true, true}));
        QCOMPARE(catalogue::selectInverse(entries, S{true, true, true, false, true, false}),
                 (S{false, false, false, true, false, true}));
        // Index 2 is the "Season 1" heading, and choosing it selects the episodes of that season
        // while the heading itself stays unselected.
        const S season = catalogue::selectSeason(db(), entries, S(6, false), 2, {});
        QCOMPARE(season, (S{false, false, false, true, true, true}));
        QCOMPARE(catalogue::selectedEpisodes(entries, season), (QList<qint64>{1, 2, 3}));
        // In DVD order the season is the DVD one: episode 3 came out with the second.
        QVERIFY(db().exec(u"UPDATE episodes SET dvdseason = 2 WHERE episodeid = 3"_s).ok());
        naming::EpisodeOrder dvd;
        dvd.dvd = true;
        // The list still shows episode 3 below the same heading, so the season has to come from
        // the order in use and not from the position. By DVD numbers it belongs to season 2 and is
        // left out.
        QCOMPARE(catalogue::selectSeason(db(), entries, S(6, false), 2, dvd),
                 (S{false, false, false, true, true, false}));
        QCOMPARE(renamelist::addFilesFilter(false).left(19), u"Video Files|*.avi;*"_s);
        QVERIFY(renamelist::addFilesFilter(true).startsWith(u"Audio or Video Files|"_s));
    }

    void renameListCommandsScale()
    {
        // Pairing must not depend on the square of the list length: 3,000 rows stay quick.
        QVERIFY(
            db().execScript(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                            u" INSERT INTO rename_files (cleanfilename, fullfilename, row)"
                            u" SELECT 'f' || i, '/f' || i, 3000 - i FROM n;"_s)
                .ok());
        QVERIFY(m_list->renumberAndPair().ok());
        QCOMPARE(column(db(), u"SELECT min(row) || '-' || max(row) FROM rename_files"_s),
                 QStringList{u"0-2999"_s});
    }
};

QTEST_GUILESS_MAIN(RenameListTest)
#include "tst_renamelist.moc"

// Creation of a new database, the upgrades of older ones and nested transactions, on real
// SQLite files.
#include "TestSupport.h"
#include "app/Session.h"
#include "db/Prefs.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;
using namespace kelvo;
using test::column;

namespace {

// Shared by every start that expects success and by the 2.1.0 builder. The new database test reads
// it back as WindowLeft 10, WindowTop 20, WindowWidth 1247 and WindowHeight 628.
const QRect window(10, 20, 1247, 628);

// The layout of every table and index, comparable between a new and an upgraded file
// regardless of the order in which columns were added.
QString layout(const db::Database& db)
{
    QStringList lines;
    for (
        const QString& table : column(
            db,
            u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"_s)) {
        // One string per column, so that the set can be sorted before joining. A table t with a
        // single column n INTEGER gives "t: n INTEGER nn=0 default=none pk=0". The column's
        // position is left out on purpose, because it differs between the files compared.
        QStringList columns;
        db::Statement info =
            db.prepare(u"SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(:t)"_s);
        info.bind(":t", table);
        // dflt_value holds the default as SQL text, so a string default keeps its quotes and
        // cannot be confused with the bare word none, which stands for a column without a default.
        while (info.next())
            columns << info.text(0) + u' ' + info.text(1) + u" nn=" + info.text(2) + u" default=" +
                           (info.isNull(3) ? u"none"_s : info.text(3)) + u" pk=" + info.text(4);
        // SQLite appends a column added by ALTER TABLE at the end of the table. Without sorting,
        // an upgraded file could differ from a new one by order alone.
        columns.sort();
        lines << table + u": "_s + columns.join(u", "_s);
    }
    // Indexes are compared by name and table, not by the columns they cover. The automatic indexes
    // behind UNIQUE and PRIMARY KEY constraints are included, as their names are not filtered out
    // here.
    lines << column(
        db, u"SELECT name || ' ON ' || tbl_name FROM sqlite_master WHERE type = 'index' ORDER BY name"_s);
    return lines.join(u'\n');
}

// A database as version 2.1.0 left it: everything of today but ShowRenameSummary and the
// index of aired numbers, which a start adds.
void makeVersion210(const test::TempDataFolder& folder)
{
    // SQLite creates a missing file but not a missing folder, and here the database is opened
    // before any session start.
    QDir().mkpath(folder.path());
    auto db = test::openDatabase(folder.databasePath());
    QVERIFY(db::createSchema(*db, window).ok());
    // Works backwards from the current schema by taking out the later additions, so a further
    // addition to the schema has to be removed here as well. The one row in each of four tables
    // and the two changed settings are what the upgrade test looks for afterwards. The version
    // number 210 is what marks the file as needing the upgrade.
    QVERIFY(db->execScript(
                  u"ALTER TABLE preferences DROP COLUMN ShowRenameSummary; "
                  u"DROP INDEX episodes_aired_number; "
                  u"UPDATE preferences SET DateExpirationDays = 30, FileNameFormatString = '%N %S'; "
                  u"INSERT INTO tvshows (providerid, provider, language, name, nameyear) VALUES (121361, "
                  u"'TVDB', 'en', 'Game of Thrones', 'Game of Thrones (2011)'); "
                  u"INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason, "
                  u"airepisode, title) VALUES (3254641, 121361, 'en', 'TVDB', 1, 1, 'Winter Is Coming'); "
                  u"INSERT INTO history VALUES ('TVDB', 121361, 'Game of Thrones (2011) [TVDB]'); "
                  u"INSERT INTO autodetect_links VALUES ('game of thrones', 'Game of Thrones (2011) - "
                  u"TVDB:121361', 'TVDB', 121361); "
                  u"PRAGMA user_version = 210; "_s)
                .ok());
}

// A database of the earlier generation: its own preferences layout, replacement
// characters and a history keyed by TheTVDB id alone.
void makeVersion0(const test::TempDataFolder& folder, bool withReplaceChars)
{
    QDir().mkpath(folder.path());
    auto db = test::openDatabase(folder.databasePath());
    // No user_version is set, so the file keeps SQLite's initial value 0. The row mixes ways of
    // storing a Boolean, numbers as well as the text 'True', and two of its columns,
    // MergeUsesBothTitles and AllowMultiEpisodeFiles, are absent from the new layout.
    QVERIFY(db->execScript(
                  u"CREATE TABLE preferences (EnableFFprobe Boolean, DateExpirationDays Integer, "
                  u"FileNameFormatString VARCHAR(255), "
                  u"DefaultLanguage Memo, MergeUsesBothTitles Boolean, AllowMultiEpisodeFiles Boolean, "
                  u"AutoLogPath, "
                  u"SeasonNrAtLeast2Chars Boolean, CheckForUpdates Boolean); "
                  u"INSERT INTO preferences VALUES (1, 30, '%N - %S', 'de', 1, 1, '/logs', 0, 'True'); "
                  u"CREATE TABLE replacechars (id Integer PRIMARY KEY, original Text, replacement Text); "
                  u"CREATE TABLE history (tvdbid Integer, nameyear Text); "
                  u"INSERT INTO history VALUES (12345, 'Show (2001)'); "
                  u"INSERT INTO history VALUES (777, 'Other (1999)'); "_s)
                .ok());
    // Without the pairs the table still exists but is empty, which is a different case from a
    // missing table. The third pair has a NULL replacement to show what the rebuild makes of it.
    if (withReplaceChars) {
        QVERIFY(db->execScript(u"INSERT INTO replacechars VALUES (1, '\"', 'q'); "
                               u"INSERT INTO replacechars VALUES (2, '[SPACE]', '_'); "
                               u"INSERT INTO replacechars VALUES (3, '&', NULL); "_s)
                    .ok());
    }
}

} // namespace

// Qt Test runs each private slot as a separate test, except the _data slot, which supplies rows to
// the test of the same name. The tests share no members: each makes its own temporary folder, so
// they can run alone or in any order.
class DatabaseTest : public QObject
{
    Q_OBJECT
private slots:
    // Starts a session on an empty folder and checks what it leaves behind: version,
    // notifications, image folders, preferences, replacement characters and languages.
    void newDatabaseHasEveryTableAndDefault()
    {
        test::TempDataFolder folder;
        test::RecordingFeedback feedback;
        auto session = test::startSession(folder, feedback, nullptr, window);
        QVERIFY(session);
        const db::Database& db = session->database();

        QCOMPARE(db.userVersion().value(), 211);
        // The whole list is compared, so an upgrade message after the creation message would fail
        // the test too.
        QCOMPARE(feedback.notifications, QStringList{u"SQLite: Initial Database created successfully."_s});
        for (const char* name : {"Banners", "Fanart", "Posters"})
            QVERIFY(QDir(folder.file(QString::fromLatin1(name))).exists());

        QStringList expectedColumns;
        for (const db::PrefColumn& c : db::prefColumns())
            expectedColumns << QString::fromLatin1(c.name);
        // Pins the number of preferences. Adding one to prefColumns() needs a new count here, and
        // the table must list its columns in the same order as prefColumns().
        QCOMPARE(expectedColumns.size(), 58);
        QCOMPARE(db.columnNames(u"preferences"_s), expectedColumns);
        QCOMPARE(db.scalar(u"SELECT count(*) FROM preferences"_s)->toInt(), 1);

        // The default row is the record's defaults, with the window it was created for.
        db::Prefs expected;
        expected.WindowLeft = window.x();
        expected.WindowTop = window.y();
        expected.WindowWidth = window.width();
        expected.WindowHeight = window.height();
        // Comparing the text form lets one loop cover fields of different types, and a new
        // preference is checked without another line here.
        for (const db::PrefColumn& c : db::prefColumns())
            QCOMPARE(db::prefToText(session->prefs(), c), db::prefToText(expected, c));
        // The stored value and the column's own default differ deliberately: the row is written
        // with 0, while an insert that does not name the column would get 1. Both are checked so
        // that neither is aligned with the other by mistake.
        QCOMPARE(db.scalar(u"SELECT SaveWindowsSizePosition FROM preferences"_s)->toInt(), 0);
        QCOMPARE(
            db.scalar(
                  u"SELECT dflt_value FROM pragma_table_info('preferences') WHERE name = 'SaveWindowsSizePosition'"_s)
                ->toString(),
            u"1"_s);

        // In SQL, joining text with NULL gives NULL, so ifnull is needed to tell a character
        // without replacement from an empty one. The first > after the character is the separator:
        // ">>NULL" is the character > with no replacement.
        QCOMPARE(
            column(db,
                   u"SELECT original || '>' || ifnull(replacement, 'NULL') FROM replacechars ORDER BY id"_s),
            (QStringList{u"*>x"_s, u"\">`"_s, u"'>`"_s, u"/>_"_s, u"\\>_"_s, u"#>NULL"_s, u"?>NULL"_s,
                         u"<>NULL"_s, u">>NULL"_s, u":>NULL"_s, u"|>."_s}));
        QCOMPARE(column(db, u"SELECT id FROM replacechars ORDER BY id"_s).join(u','),
                 u"1,2,3,4,5,6,7,8,9,10,11"_s);

        // The same count with both provider flags set proves that no language lacks either of
        // them.
        QCOMPARE(db.scalar(u"SELECT count(*) FROM languages"_s)->toInt(), 186);
        QCOMPARE(
            db.scalar(u"SELECT count(*) FROM languages WHERE provider_tvdb = 1 AND provider_moviedb = 1"_s)
                ->toInt(),
            186);
        QCOMPARE(column(db, u"SELECT abbreviation FROM languages WHERE provider_tvmaze = 1"_s),
                 QStringList{u"en"_s});
        QCOMPARE(db.scalar(u"SELECT native FROM languages WHERE abbreviation = 'pt-br'"_s)->toString(),
                 u"Português (Brasil)"_s);
    }

    // Compares the CREATE statements with the stored schema.sql, so a deliberate schema change
    // needs that file changed as well.
    void newDatabaseMatchesTheSchemaDump()
    {
        test::TempDataFolder folder;
        test::RecordingFeedback feedback;
        auto session = test::startSession(folder, feedback, nullptr, window);
        QVERIFY(session);
        // Automatic indexes have no SQL text and are skipped. Sorting by type in descending order
        // puts tables before indexes, and the name makes the order stable, so the dump does not
        // depend on the order of creation.
        const QString dump =
            column(session->database(),
                   u"SELECT sql || ';' FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type DESC, name"_s)
                .join(u'\n') +
            u'\n';
        QString difference;
        QVERIFY2(test::matchesGolden(u"schema.sql"_s, dump, &difference), qPrintable(difference));
    }

    void constraintsHoldTheirConflictRules()
    {
        test::TempDataFolder folder;
        test::RecordingFeedback feedback;
        auto session = test::startSession(folder, feedback, nullptr, window);
        QVERIFY(session);
        const db::Database& db = session->database();
        // history ignores a second pair, searchresults replaces, episodes refuse duplicates.
        QVERIFY(db.exec(u"INSERT INTO history VALUES ('TVDB', 1, 'A [TVDB]')"_s).ok());
        // An ignored conflict still reports success, so only the remaining name, A and not B,
        // shows that the second insert did nothing.
        QVERIFY(db.exec(u"INSERT INTO history VALUES ('TVDB', 1, 'B [TVDB]')"_s).ok());
        QCOMPARE(column(db, u"SELECT nameyear FROM history"_s), QStringList{u"A [TVDB]"_s});
        QVERIFY(
            db.exec(u"INSERT INTO searchresults (providerid, provider, title) VALUES (5, 'TMDB', 'Old')"_s)
                .ok());
        QVERIFY(
            db.exec(u"INSERT INTO searchresults (providerid, provider, title) VALUES (5, 'TMDB', 'New')"_s)
                .ok());
        QCOMPARE(column(db, u"SELECT title FROM searchresults"_s), QStringList{u"New"_s});
        const QString episode = u"INSERT INTO episodes (providerepisodeid, providerid, language, provider) "
                                u"VALUES (9, 5, 'en', 'TMDB')"_s;
        QVERIFY(db.exec(episode).ok());
        QVERIFY(!db.exec(episode).ok());
        // Only two columns are given, so the defaults supply the rest. A NULL in any of the three
        // would turn the joined text into NULL and fail the comparison.
        QVERIFY(db.exec(u"INSERT INTO tvshows (providerid, language) VALUES (1, 'en')"_s).ok());
        QCOMPARE(db.scalar(u"SELECT provider || '|' || tvdbid || '|' || maxlen_airepisode FROM tvshows"_s)
                     ->toString(),
                 u"not defined|-1|1"_s);
    }

    // Upgrades a 2.1.0 file in place, then checks that the user's rows survive and that the result
    // has the layout of a new file.
    void version210GainsShowRenameSummaryAndKeepsEverything()
    {
        test::TempDataFolder folder;
        makeVersion210(folder);
        test::RecordingFeedback feedback;
        auto session = test::startSession(folder, feedback, nullptr, window);
        QVERIFY(session);
        const db::Database& db = session->database();

        QCOMPARE(db.userVersion().value(), 211);
        QCOMPARE(feedback.notifications, QStringList{u"SQLite: Upgraded Database to version 2.1.1."_s});
        // The existing preferences row must receive a value for the added column, not just future
        // rows.
        QCOMPARE(db.scalar(u"SELECT ShowRenameSummary FROM preferences"_s)->toInt(), 1);
        QCOMPARE(session->prefs().DateExpirationDays, 30);
        QCOMPARE(session->prefs().FileNameFormatString, u"%N %S"_s);
        QCOMPARE(column(db, u"SELECT nameyear FROM tvshows"_s), QStringList{u"Game of Thrones (2011)"_s});
        QCOMPARE(column(db, u"SELECT title FROM episodes"_s), QStringList{u"Winter Is Coming"_s});
        QCOMPARE(column(db, u"SELECT nameyear FROM history"_s),
                 QStringList{u"Game of Thrones (2011) [TVDB]"_s});
        QCOMPARE(column(db, u"SELECT linked_providerid FROM autodetect_links"_s), QStringList{u"121361"_s});

        // A second database, created from nothing, is the reference for the layout. This also
        // covers the index dropped by makeVersion210, since layout() lists indexes.
        test::TempDataFolder fresh;
        test::RecordingFeedback quiet;
        auto created = test::startSession(fresh, quiet, nullptr, window);
        QVERIFY(created);
        QCOMPARE(layout(db), layout(created->database()));
    }

    // Starts on a version 0 file. Settings, pairs and history are carried over into a newly
    // created database, and some files in the folder are cleared while others stay.
    void version0IsRebuiltKeepingSettingsPairsAndHistory()
    {
        test::TempDataFolder folder;
        makeVersion0(folder, true);
        test::writeFile(folder.file(u"2.1.cache"_s), "old");
        test::writeFile(folder.file(u"keep.txt"_s), "mine");
        test::writeFile(folder.file(u"Banners/old.jpg"_s), "jpg");
        test::writeFile(folder.file(u"Posters/poster.jpg"_s), "jpg");

        test::RecordingFeedback feedback;
        auto session = test::startSession(folder, feedback, nullptr, window);
        QVERIFY(session);
        const db::Database& db = session->database();

        QCOMPARE(db.userVersion().value(), 211);
        // Creation is reported before the upgrade, because the old content goes into a new
        // database instead of being altered in place.
        QCOMPARE(feedback.notifications, (QStringList{u"SQLite: Initial Database created successfully."_s,
                                                      u"SQLite: Upgraded Database to version 2.1.1."_s}));
        const db::Prefs& prefs = session->prefs();
        QCOMPARE(prefs.EnableFFprobe, true);
        QCOMPARE(prefs.DateExpirationDays, 30);
        QCOMPARE(prefs.FileNameFormatString, u"%N - %S"_s);
        QCOMPARE(prefs.DefaultLanguage, u"de"_s);
        QCOMPARE(prefs.AutoLogPath, u"/logs"_s);
        QCOMPARE(prefs.SeasonNrAtLeast2Chars, false);
        // The old row held the text 'True' here, so this covers the conversion from text, while
        // EnableFFprobe covers the number 1.
        QCOMPARE(prefs.CheckForUpdates, true);
        // Columns the old layout did not have take the default row's values.
        QCOMPARE(prefs.ShowRenameSummary, true);
        QCOMPARE(prefs.DataProviders, 31);
        QVERIFY(!db.columnNames(u"preferences"_s).contains(u"MergeUsesBothTitles"_s));
        QVERIFY(!db.columnNames(u"preferences"_s).contains(u"AllowMultiEpisodeFiles"_s));

        // Only the old file's three pairs remain, not the defaults of a new database. The NULL
        // replacement has become an empty string, seen as "&>"; a NULL would have swallowed the
        // character too.
        QCOMPARE(column(db, u"SELECT original || '>' || replacement FROM replacechars ORDER BY id"_s),
                 (QStringList{u"\">q"_s, u"[SPACE]>_"_s, u"&>"_s}));
        // The ids sort as numbers: 777 comes before 12345, although it was inserted later and
        // would follow it as text. Each old name gains the suffix " [TVDB]" and the provider
        // column is filled in.
        QCOMPARE(
            column(
                db,
                u"SELECT provider || '|' || providerid || '|' || nameyear FROM history ORDER BY providerid"_s),
            (QStringList{u"TVDB|777|Other (1999) [TVDB]"_s, u"TVDB|12345|Show (2001) [TVDB]"_s}));

        QVERIFY(!QFile::exists(folder.file(u"2.1.cache"_s)));
        QVERIFY(QFile::exists(folder.file(u"keep.txt"_s)));
        // The old banner is deleted but its folder must exist afterwards, whereas the poster is
        // left alone.
        QVERIFY(!QFile::exists(folder.file(u"Banners/old.jpg"_s)));
        QVERIFY(QDir(folder.file(u"Banners"_s)).exists());
        QVERIFY(QFile::exists(folder.file(u"Posters/poster.jpg"_s)));
        QVERIFY(!QFile::exists(folder.databasePath() + u".rebuild"_s));
    }

    // An old file with no pairs must end with none. Falling back to the eleven defaults would
    // bring back replacements its user does not have.
    void version0WithoutPairsLeavesNone()
    {
        test::TempDataFolder folder;
        makeVersion0(folder, false);
        test::RecordingFeedback feedback;
        auto session = test::startSession(folder, feedback, nullptr, window);
        QVERIFY(session);
        QCOMPARE(session->database().scalar(u"SELECT count(*) FROM replacechars"_s)->toInt(), 0);
        QVERIFY(session->prefs().ReplaceChars.isEmpty());
    }

    void currentVersionRunsNoStep()
    {
        test::TempDataFolder folder;
        {
            test::RecordingFeedback first;
            // The session is a temporary that ends with this statement, so the second start finds
            // a finished file that nothing else holds open.
            QVERIFY(test::startSession(folder, first, nullptr, window));
        }
        test::RecordingFeedback feedback;
        auto session = test::startSession(folder, feedback, nullptr, window);
        QVERIFY(session);
        QVERIFY(feedback.notifications.isEmpty());
        QVERIFY(feedback.questions.isEmpty());
    }

    // A script of steps over named transactions: "A(" begins A, "A)" commits it and expects
    // success, "A!" commits it and expects a failure, "A~" ends it uncommitted, "w3" writes
    // row 3, and "R" rolls everything back behind the transactions' backs, as SQLite does
    // itself when a write fails badly. What is left open at the end is ended uncommitted.
    void transactionsNestAndEndInOrder_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("kept");
        // The inner rollback takes row 2 with it but leaves row 1 and the outer transaction
        // usable.
        QTest::newRow("inner rolled back") << u"A( w1 B( w2 B~ A)"_s << QList<int>{1};
        QTest::newRow("both committed") << u"A( w1 B( w2 B) A)"_s << QList<int>{1, 2};
        // Committing an inner transaction is not final: its rows last only if the outer one
        // commits as well.
        QTest::newRow("outer rolled back") << u"A( w1 B( w2 B) A~"_s << QList<int>{};
        QTest::newRow("siblings at one level") << u"A( B( w1 B) C( w2 C~ D( w3 D) A)"_s << QList<int>{1, 3};
        // B was ended with A; C and D now hold A's and B's levels.
        QTest::newRow("ended with an outer one") << u"A( B( w1 A) C( D( w2 B! D~ C)"_s << QList<int>{1};
        // R discards row 1 and leaves A with nothing to commit. B then starts afresh and keeps row
        // 2, and the late commit of A must fail without touching it.
        QTest::newRow("after everything was rolled back") << u"A( w1 R B( w2 B) A!"_s << QList<int>{2};
        // A is ended while B is open. Since A's own transaction is already gone, ending it must
        // not roll back B, whose row 2 is committed afterwards.
        QTest::newRow("older one ended after everything was rolled back")
            << u"A( w1 R B( w2 A~ B)"_s << QList<int>{2};
    }

    // Plays one script against a file with a single table and compares the surviving rows with the
    // expected ones.
    void transactionsNestAndEndInOrder()
    {
        QFETCH(QString, script);
        QFETCH(QList<int>, kept);
        QTemporaryDir folder;
        auto db = test::openDatabase(folder.filePath(u"t.sqlite3"_s));
        QVERIFY(db->execScript(u"CREATE TABLE t (n INTEGER)"_s).ok());
        {
            // The optional lets a step choose the moment a Transaction is destroyed, which ends it
            // uncommitted if it was not committed. The surrounding block makes sure all of them
            // are gone before the checks below.
            std::map<QChar, std::optional<db::Transaction>> open;
            for (const QString& step : script.split(u' ')) {
                const QChar name = step[0];
                const QChar action = step.size() > 1 ? step[1] : QChar();
                // The letters w and R are taken by the script's own steps, so no transaction may
                // use them as its name.
                if (name == u'w') {
                    QVERIFY(db->exec(u"INSERT INTO t VALUES (:n)"_s, {{":n", step.mid(1).toInt()}}).ok());
                } else if (name == u'R') {
                    QVERIFY(db->execScript(u"ROLLBACK"_s).ok());
                } else if (action == u'(') {
                    open[name].emplace(*db);
                    QVERIFY(open[name]->begun().ok());
                } else if (action == u')' || action == u'!') {
                    // A committed transaction stays in the map, so its later destruction must have
                    // no effect. In "A( B( w1 A) C( D( w2 B! D~ C)" B ended along with A, and its
                    // commit must fail instead of committing D, which now sits at the same depth.
                    // D~ then drops row 2 and only row 1 is kept.
                    const db::Status committed = open[name]->commit();
                    QVERIFY2(committed.ok() == (action == u')'),
                             qPrintable(step + u": "_s + committed.message()));
                } else {
                    open[name].reset();
                }
            }
            // Ended innermost first, as their scopes would end them.
            for (auto it = open.rbegin(); it != open.rend(); ++it)
                it->second.reset();
        }
        // Catches a level that was never closed, which the row comparison could miss because the
        // same connection sees its own uncommitted rows.
        QVERIFY2(!db->inTransaction(), "a transaction was left open");
        QList<int> rows;
        for (const QString& n : column(*db, u"SELECT n FROM t ORDER BY n"_s))
            rows << n.toInt();
        QCOMPARE(rows, kept);
    }

    // Forces the upgrade to fail and checks that the start is refused, with version and data
    // unchanged.
    void failedUpgradeLeavesTheFileAsItWas()
    {
        test::TempDataFolder folder;
        makeVersion210(folder);
        {
            // A column of that name already exists: the upgrade step cannot be applied.
            auto db = test::openDatabase(folder.databasePath());
            // makeVersion210 removed this column. Putting it back while the version stays 210
            // makes the upgrade add a name that is already taken, which SQLite refuses.
            QVERIFY(db->execScript(u"ALTER TABLE preferences ADD COLUMN ShowRenameSummary Boolean;"
                                   u"PRAGMA user_version = 210;"_s)
                        .ok());
        }
        test::RecordingFeedback feedback;
        QString error;
        QVERIFY(!test::startSession(folder, feedback, &error));
        // The text is compared letter for letter, but only at its start, so further detail may
        // follow it.
        QVERIFY2(error.startsWith(u"Cannot connect to Database or Create new Datase.\nClosing Kelvo now."_s),
                 qPrintable(error));
        // The file is opened directly because a session would attempt the upgrade again. A version
        // other than 210 would mean that the failed step had been recorded.
        auto db = test::openDatabase(folder.databasePath());
        QCOMPARE(db->userVersion().value(), 210);
        QCOMPARE(column(*db, u"SELECT name FROM tvshows"_s), QStringList{u"Game of Thrones"_s});
    }
};

// Provides main() with a QCoreApplication, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_database.moc"

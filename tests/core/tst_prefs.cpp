// The preferences record against its table row, and the replacement characters.
#include "TestSupport.h"
#include "app/Session.h"
#include "db/Prefs.h"
#include "db/PrefsStore.h"
#include "db/ReplaceChars.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;
using test::column;

// Checks how a preferences record moves between memory, its text form and the database. Nearly
// every test builds its own SessionFixture, changes the record or the table behind it, and then
// loads into a separate Prefs, so the comparison sees what the database holds and not what memory
// still remembers. The text checks and the replacement tokens need no database and work on plain
// values. Tests share no state, so they can run in any order or alone.
class PrefsTest : public QObject
{
    Q_OBJECT
private slots:
    // The values are picked to differ in kind: flags, a negative position, a negative day count,
    // small enumerations and awkward text. A conversion that loses a sign or mangles a string
    // shows up as a mismatch.
    void savedRecordLoadsBackUnchanged()
    {
        test::SessionFixture f;
        db::Prefs changed = f.session->prefs();
        changed.EnableFFprobe = true;
        changed.SaveWindowsSizePosition = true;
        changed.WindowLeft = -40;
        changed.DefaultLanguage = u"de"_s;
        // Typographic quotes test the text encoding. The apostrophe and the SQL fragment survive
        // the round trip only if the text reaches the database as a value and not as part of the
        // statement.
        changed.FileNameFormatString = u"%N - %S%E ‘quoted’ '; DROP TABLE x; --"_s;
        changed.SetCapsTitles = 3;
        changed.AfterFileMove = 4;
        changed.DateExpirationDays = -1;
        changed.GrabMissingFromTVDB = false;
        QVERIFY(db::savePreferences(f.db(), changed).ok());

        db::Prefs loaded;
        QVERIFY(db::loadPreferences(f.db(), loaded).ok());
        // Walking the column table instead of naming fields means that a column added there later
        // is compared without touching this test.
        for (const db::PrefColumn& c : db::prefColumns())
            QCOMPARE(db::prefToText(loaded, c), db::prefToText(changed, c));
        // Saving must rewrite the existing row. A second row would leave it open which one a later
        // load reads.
        QCOMPARE(f.db().scalar(u"SELECT count(*) FROM preferences"_s)->toInt(), 1);
    }

    // AutoDetectExtended lives in a table of its own: a file without that table (as every
    // older file is) reads the default, and saving creates it beside an untouched
    // preferences table.
    void ownSettingsLiveBesideThePreferencesTable()
    {
        test::SessionFixture f;
        const QString tableCount = u"SELECT count(*) FROM sqlite_master WHERE name = 'kelvo_settings'"_s;
        QCOMPARE(f.db().scalar(tableCount)->toInt(), 0);
        db::Prefs loaded;
        // Set against the default of true, so a load that wrote the default into the record would
        // be noticed.
        loaded.AutoDetectExtended = false;
        QVERIFY(db::loadPreferences(f.db(), loaded).ok());
        QVERIFY(!loaded.AutoDetectExtended); // nothing stored: the record keeps what it had
        QVERIFY(db::Prefs().AutoDetectExtended);

        // The CREATE statement as SQLite keeps it. Comparing this text after the save reveals any
        // column added to or altered in the preferences table.
        const QString columnsBefore =
            f.db().scalar(u"SELECT sql FROM sqlite_master WHERE name = 'preferences'"_s)->toString();
        db::Prefs changed = f.session->prefs();
        changed.AutoDetectExtended = false;
        QVERIFY(db::savePreferences(f.db(), changed).ok());
        QCOMPARE(f.db().scalar(tableCount)->toInt(), 1);
        QCOMPARE(f.db().scalar(u"SELECT sql FROM sqlite_master WHERE name = 'preferences'"_s)->toString(),
                 columnsBefore);
        // A fresh record starts at true again, so the false read next can only come from the
        // stored setting.
        loaded = db::Prefs();
        QVERIFY(db::loadPreferences(f.db(), loaded).ok());
        QVERIFY(!loaded.AutoDetectExtended);

        // The second save finds the table and its row already there, and has to overwrite the
        // value instead of failing or adding a row.
        changed.AutoDetectExtended = true;
        QVERIFY(db::savePreferences(f.db(), changed).ok());
        QVERIFY(db::loadPreferences(f.db(), loaded).ok());
        QVERIFY(loaded.AutoDetectExtended);
        // One row per own setting, however often they are saved.
        QCOMPARE(f.db().scalar(u"SELECT count(*) FROM kelvo_settings"_s)->toInt(),
                 int(db::ownSettings().size()));
    }

    // A NULL column overwrites the field with zero or an empty text. This differs from an own
    // setting that was never stored, where the record keeps what it had.
    void nullsReadAsEmptyAndZero()
    {
        test::SessionFixture f;
        QVERIFY(
            f.db()
                .exec(u"UPDATE preferences SET WindowLeft = NULL, WindowHeight = NULL, AutoLogPath = NULL,"
                      u" DefaultLanguage = NULL"_s)
                .ok());
        db::Prefs loaded;
        // A marker other than zero: if the load skipped NULL columns, 99 would still be here.
        loaded.WindowLeft = 99;
        QVERIFY(db::loadPreferences(f.db(), loaded).ok());
        QCOMPARE(loaded.WindowLeft, 0);
        QCOMPARE(loaded.WindowHeight, 0);
        QCOMPARE(loaded.AutoLogPath, QString());
        QCOMPARE(loaded.DefaultLanguage, QString());
    }

    // The enabled value is the stored one masked with 31, so 39 (32 + 7) gives 7. The count is not
    // the number of set bits: 24 (16 + 8) counts 2 and 4 counts 1, but 7 also counts 1, as bits 1
    // and 2 add nothing on top of 4. That is why 31 counts 3 and not 5.
    void catalogueSelectionKeepsItsLowFiveBits_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("enabled");
        QTest::addColumn<int>("count");
        QTest::newRow("default, all catalogues") << 31 << 31 << 3;
        QTest::newRow("bit 32 is dropped") << 39 << 7 << 1;
        QTest::newRow("TheTVDB only") << 4 << 4 << 1;
        QTest::newRow("TMDB and TVmaze") << 24 << 24 << 2;
        QTest::newRow("none") << 0 << 0 << 0;
    }
    void catalogueSelectionKeepsItsLowFiveBits()
    {
        QFETCH(int, stored);
        QFETCH(int, enabled);
        QFETCH(int, count);
        test::SessionFixture f;
        // Written straight into the table because the text check refuses values above 31. The load
        // therefore has to drop the extra bits by itself.
        QVERIFY(f.db().exec(u"UPDATE preferences SET DataProviders = :v"_s, {{":v", stored}}).ok());
        db::Prefs loaded;
        QVERIFY(db::loadPreferences(f.db(), loaded).ok());
        QCOMPARE(loaded.EnabledProviders, enabled);
        QCOMPARE(loaded.EnabledProviderCount, count);
    }

    void windowGeometryWritesOnlyItsFourColumns()
    {
        test::SessionFixture f;
        // 12 differs from the default of 7, so a geometry save that rewrote the whole row from a
        // default record would be caught below.
        QVERIFY(f.db().exec(u"UPDATE preferences SET DateExpirationDays = 12"_s).ok());
        db::saveWindowGeometry(f.db(), QRect(5, 6, 1400, 700));
        db::Prefs loaded;
        QVERIFY(db::loadPreferences(f.db(), loaded).ok());
        QCOMPARE(QRect(loaded.WindowLeft, loaded.WindowTop, loaded.WindowWidth, loaded.WindowHeight),
                 QRect(5, 6, 1400, 700));
        QCOMPARE(loaded.DateExpirationDays, 12);
    }

    // Resetting covers the preferences row and the replacement characters only. One row each in
    // history and autodetect_links is planted first and must still be there afterwards.
    void resetToDefaultKeepsHistoryAndLinks()
    {
        test::SessionFixture f;
        QVERIFY(f.db()
                    .execScript(u"UPDATE preferences SET EnableFFprobe = 1, DateExpirationDays = 99;"
                                u"INSERT INTO history VALUES ('TVDB', 1, 'A [TVDB]');"
                                u"INSERT INTO autodetect_links VALUES ('a', 'A - TVDB:1', 'TVDB', 1);"
                                u"DELETE FROM replacechars WHERE id > 3;"_s)
                    .ok());
        QVERIFY(db::insertDefaultPreferences(f.db(), QRect(1, 2, 1247, 628)).ok());
        QVERIFY(db::insertDefaultReplaceChars(f.db()).ok());
        db::Prefs loaded;
        QVERIFY(db::loadPreferences(f.db(), loaded).ok());
        QCOMPARE(loaded.EnableFFprobe, false);
        QCOMPARE(loaded.DateExpirationDays, 7);
        QCOMPARE(QRect(loaded.WindowLeft, loaded.WindowTop, loaded.WindowWidth, loaded.WindowHeight),
                 QRect(1, 2, 1247, 628));
        // Rows with an id of 3 or below outlast the DELETE above. The total must still be exactly
        // 11, so the defaults replace what is left and are not added to it.
        QCOMPARE(f.db().scalar(u"SELECT count(*) FROM replacechars"_s)->toInt(), 11);
        QCOMPARE(f.db().scalar(u"SELECT count(*) FROM history"_s)->toInt(), 1);
        QCOMPARE(f.db().scalar(u"SELECT count(*) FROM autodetect_links"_s)->toInt(), 1);
    }

    // Most ranges are probed at their limit and one step beyond, for instance 365 accepted and 366
    // refused. The stored column holds the text read back after acceptance, which may differ from
    // the input: "false" comes back as "0". For refused values it is left empty and not compared.
    void textValuesAreCheckedBeforeTheyAreStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("boolean 1") << u"EnableFFprobe"_s << u"1"_s << true << u"1"_s;
        QTest::newRow("boolean false") << u"AutoDetectShow"_s << u"false"_s << true << u"0"_s;
        QTest::newRow("boolean 2 refused") << u"AutoDetectShow"_s << u"2"_s << false << u""_s;
        QTest::newRow("expiry lowest") << u"DateExpirationDays"_s << u"-1"_s << true << u"-1"_s;
        QTest::newRow("expiry highest") << u"DateExpirationDays"_s << u"365"_s << true << u"365"_s;
        QTest::newRow("expiry too high") << u"DateExpirationDays"_s << u"366"_s << false << u""_s;
        QTest::newRow("expiry too low") << u"DateExpirationDays"_s << u"-2"_s << false << u""_s;
        // The whole text has to be a number; leading digits are not enough.
        QTest::newRow("expiry not a number") << u"DateExpirationDays"_s << u"7d"_s << false << u""_s;
        QTest::newRow("file action 0") << u"AfterFileMove"_s << u"0"_s << true << u"0"_s;
        QTest::newRow("file action -1") << u"AfterFileMove"_s << u"-1"_s << false << u""_s;
        QTest::newRow("file action 4") << u"AfterFileMove"_s << u"4"_s << true << u"4"_s;
        QTest::newRow("file action 6 (clone)") << u"AfterFileMove"_s << u"6"_s << true << u"6"_s;
        QTest::newRow("file action 7") << u"AfterFileMove"_s << u"7"_s << false << u""_s;
        QTest::newRow("capitals 0") << u"SetCapsTitles"_s << u"0"_s << true << u"0"_s;
        QTest::newRow("capitals -1") << u"SetCapsTitles"_s << u"-1"_s << false << u""_s;
        QTest::newRow("capitals 4") << u"SetCapsTitles"_s << u"4"_s << true << u"4"_s;
        QTest::newRow("capitals 5") << u"SetCapsTitles"_s << u"5"_s << false << u""_s;
        QTest::newRow("extension capitals 0") << u"SetCapsExtensions"_s << u"0"_s << true << u"0"_s;
        QTest::newRow("extension capitals 1") << u"SetCapsExtensions"_s << u"1"_s << true << u"1"_s;
        QTest::newRow("extension capitals 2") << u"SetCapsExtensions"_s << u"2"_s << false << u""_s;
        QTest::newRow("extension capitals -1") << u"SetCapsExtensions"_s << u"-1"_s << false << u""_s;
        QTest::newRow("episode display 0") << u"DisplayEpisodeInListAs"_s << u"0"_s << true << u"0"_s;
        QTest::newRow("episode display 2") << u"DisplayEpisodeInListAs"_s << u"2"_s << true << u"2"_s;
        QTest::newRow("episode display 3") << u"DisplayEpisodeInListAs"_s << u"3"_s << false << u""_s;
        QTest::newRow("episode display -1") << u"DisplayEpisodeInListAs"_s << u"-1"_s << false << u""_s;
        QTest::newRow("settings open with 0") << u"OpenSettingsWith"_s << u"0"_s << true << u"0"_s;
        QTest::newRow("settings open with 2") << u"OpenSettingsWith"_s << u"2"_s << true << u"2"_s;
        QTest::newRow("settings open with 3") << u"OpenSettingsWith"_s << u"3"_s << false << u""_s;
        QTest::newRow("settings open with -1") << u"OpenSettingsWith"_s << u"-1"_s << false << u""_s;
        QTest::newRow("catalogues 0") << u"DataProviders"_s << u"0"_s << true << u"0"_s;
        QTest::newRow("catalogues -1") << u"DataProviders"_s << u"-1"_s << false << u""_s;
        // 31 is all five bits set (1 + 2 + 4 + 8 + 16). A typed 32 is refused outright, whereas a
        // load masks such bits away.
        QTest::newRow("catalogues 31") << u"DataProviders"_s << u"31"_s << true << u"31"_s;
        QTest::newRow("catalogues 32") << u"DataProviders"_s << u"32"_s << false << u""_s;
        QTest::newRow("window width 0") << u"WindowWidth"_s << u"0"_s << true << u"0"_s;
        QTest::newRow("window width -1") << u"WindowWidth"_s << u"-1"_s << false << u""_s;
        QTest::newRow("window height -1") << u"WindowHeight"_s << u"-1"_s << false << u""_s;
        // The largest 32-bit signed value. One more has to be refused, not wrapped round to a
        // negative position.
        QTest::newRow("window top highest") << u"WindowTop"_s << u"2147483647"_s << true << u"2147483647"_s;
        QTest::newRow("window top beyond an int") << u"WindowTop"_s << u"2147483648"_s << false << u""_s;
        // Positions may be negative, since a screen can lie left of the primary one; widths and
        // heights may not.
        QTest::newRow("window left negative") << u"WindowLeft"_s << u"-100"_s << true << u"-100"_s;
        QTest::newRow("format text") << u"FileNameFormatString"_s << u"%N %SZx%EZ"_s << true
                                     << u"%N %SZx%EZ"_s;
        // Whether an empty text is accepted depends on the column: the file name format needs
        // content, the log path does not.
        QTest::newRow("empty format refused") << u"FileNameFormatString"_s << u""_s << false << u""_s;
        QTest::newRow("empty log path allowed") << u"AutoLogPath"_s << u""_s << true << u""_s;
    }
    void textValuesAreCheckedBeforeTheyAreStored()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        const db::PrefColumn* c = db::findPrefColumn(name);
        // QVERIFY leaves the function on failure, so the pointer is not dereferenced below when
        // the name is unknown.
        QVERIFY(c);
        db::Prefs prefs;
        const QString before = db::prefToText(prefs, *c);
        // An empty return means the value was taken; otherwise the text is the reason for the
        // refusal.
        const QString refusal = db::setPrefFromText(prefs, *c, value);
        QCOMPARE(refusal.isEmpty(), accepted);
        if (accepted) {
            QCOMPARE(db::prefToText(prefs, *c), stored);
        } else {
            // The message has to open with the column name, so that whoever reads it knows which
            // setting was refused.
            QVERIFY2(refusal.startsWith(name), qPrintable(refusal));
            // A refusal leaves the field as it was, with no half-converted value behind.
            QCOMPARE(db::prefToText(prefs, *c), before);
        }
    }

    // Tokens are replaced on both sides of a pair, inside longer text and as often as they occur:
    // "a[SPACE]b" becomes "a b" and "[SPACE][SPACE]" becomes two spaces. [EMPTY] turns into an
    // empty text.
    void replacementTokensStandForHardToTypeTexts()
    {
        const QList<db::ReplaceCharRow> rows = {
            {1, u"[SPACE]"_s, u"_"_s}, {2, u"x"_s, u"[EMPTY]"_s}, {3, u"a[SPACE]b"_s, u"[SPACE][SPACE]"_s}};
        QCOMPARE(db::replaceCharsFromRows(rows),
                 (db::ReplaceCharList{{u" "_s, u"_"_s}, {u"x"_s, QString()}, {u"a b"_s, u"  "_s}}));
    }

    void savedPairsSkipEmptySearchTextsAndKeepTheirOrder()
    {
        test::SessionFixture f;
        // The ids are all 0, so the order has to come from the list position. An empty search text
        // drops its row, while an empty replacement is valid and kept, as in the last pair.
        const QList<db::ReplaceCharRow> typed = {{0, u"&"_s, u"and"_s},
                                                 {0, QString(), u"lost"_s},
                                                 {0, u"[SPACE]"_s, u"."_s},
                                                 {0, u"\""_s, QString()}};
        QVERIFY(db::saveReplaceChars(f.db(), typed).ok());
        QList<db::ReplaceCharRow> stored;
        QVERIFY(db::loadReplaceCharRows(f.db(), stored).ok());
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[0].original, u"&"_s);
        QCOMPARE(stored[1].original, u"[SPACE]"_s);
        QCOMPARE(stored[2].original, u"\""_s);
        // Rising ids carry the typed order into the table.
        QVERIFY(stored[0].id < stored[1].id && stored[1].id < stored[2].id);

        // The stored rows keep the token as typed. Only the list in the record holds the real
        // space.
        QVERIFY(f.session->loadPreferences().ok());
        QCOMPARE(f.session->prefs().ReplaceChars,
                 (db::ReplaceCharList{{u"&"_s, u"and"_s}, {u" "_s, u"."_s}, {u"\""_s, QString()}}));
    }

    // The record's names are spelt right; the columns keep the names users' databases hold.
    void correctlySpeltFieldsKeepTheStoredColumnNames()
    {
        test::SessionFixture f;
        db::Prefs changed = f.session->prefs();
        changed.AlwaysOverwrite = true;
        changed.DefaultContinuousNumbering = true;
        changed.CreationDate_EpisodeFirstAired = false;
        changed.SaveExtra_EpisodeNFO = true;
        QVERIFY(db::PrefsStore(f.db()).save(changed).ok());
        // Joins the four flags into one text in the order they were set above: true, true, false,
        // true gives "1101". The one false shows that a column is not simply reading 1 or being
        // swapped with its neighbour.
        QCOMPARE(column(f.db(),
                        u"SELECT AllwaysOverwrite || DefaultContinousNumbering ||"
                        u" CreationDate_EspisodeFirstAired || SaveExtra_EpsiodeNFO FROM preferences"_s),
                 QStringList{u"1101"_s});
    }

    // Every preference is stored, or none: the row and the replacement characters go together.
    void theStoreSavesEveryPreferenceAsOneUnit()
    {
        test::SessionFixture f;
        const db::PrefsStore store(f.db());
        db::Prefs record = f.session->prefs();
        record.DateExpirationDays = 30;
        record.AutoDetectExtended = false;
        QVERIFY(store.save(record, QList<db::ReplaceCharRow>{{0, u"&"_s, u"and"_s}}).ok());
        // The save also refreshes the record's own pairs from the rows handed in, so caller and
        // database agree without another load.
        QCOMPARE(record.ReplaceChars, (db::ReplaceCharList{{u"&"_s, u"and"_s}}));
        db::Prefs loaded;
        QList<db::ReplaceCharRow> rows;
        QVERIFY(store.load(loaded, &rows).ok());
        QCOMPARE(loaded.DateExpirationDays, 30);
        QCOMPARE(loaded.AutoDetectExtended, false);
        QCOMPARE(loaded.ReplaceChars, record.ReplaceChars);
        QCOMPARE(rows.size(), 1);

        // From here on, inserting a replacement pair fails, which breaks the save partway through
        // its work.
        test::failWrites(f.db(), u"replacechars"_s, u"INSERT"_s);
        db::Prefs refused = record;
        refused.DateExpirationDays = 60;
        const db::Status status = store.save(refused, QList<db::ReplaceCharRow>{{0, u"#"_s, {}}});
        QCOMPARE(status.message(), u"step: disk I/O error (provoked)"_s);
        QCOMPARE(refused.ReplaceChars, record.ReplaceChars); // the record in memory keeps its pairs
        QVERIFY(store.load(loaded).ok());
        // Still 30 and not 60: the failed pair insert also undid the change to the preferences
        // row.
        QCOMPARE(loaded.DateExpirationDays, 30);
        QCOMPARE(loaded.ReplaceChars, record.ReplaceChars);
    }

    void theStoreResetsEveryPreference()
    {
        test::SessionFixture f;
        const db::PrefsStore store(f.db());
        db::Prefs record = f.session->prefs();
        record.EnableFFprobe = true;
        record.AutoDetectExtended = false;
        // Saving an empty list clears the pairs, so the 11 found after the reset must have been
        // put there by it.
        QVERIFY(store.save(record, QList<db::ReplaceCharRow>{}).ok());
        QList<db::ReplaceCharRow> rows;
        // The reset brings the table, the record and the row list up to date together; the
        // rectangle supplies the window position and size.
        QVERIFY(store.reset(record, QRect(3, 4, 1247, 628), &rows).ok());
        QCOMPARE(record.EnableFFprobe, false);
        QCOMPARE(record.AutoDetectExtended, true);
        QCOMPARE(record.WindowLeft, 3);
        QCOMPARE(rows.size(), 11);
        QCOMPARE(record.ReplaceChars.size(), 11);
        db::Prefs loaded;
        QVERIFY(store.load(loaded).ok());
        // False was stored before the reset, so reading true here shows that the old own setting
        // no longer applies in the database either.
        QCOMPARE(loaded.AutoDetectExtended, true);
    }
};

// Runs without a GUI application, so no display is needed; QRect belongs to Qt Core. The moc
// include after it is required because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(PrefsTest)
#include "tst_prefs.moc"

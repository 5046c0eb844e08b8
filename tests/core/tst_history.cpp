// The show history and the AutoDetect links, with their writers' rules.
#include "TestSupport.h"
#include "app/Session.h"
#include "db/History.h"
#include "db/StatementCache.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;
using test::column;

// Runs the writers of the history and link tables against a small cached catalogue and reads the
// outcome back through plain SQL or the loaders. init() rebuilds the database before each test, so
// a test starts from the same four show rows, three episodes and two paired files and sees nothing
// another test wrote. The tests that derive entries from pairs go from rename_files through
// rename_episodes and episodes to tvshows; the others write history or link rows directly.
// SessionFixture owns the database, and db() reads it from there.
class HistoryTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::SessionFixture> m_fixture;

    const db::Database& db() const { return m_fixture->db(); }

private slots:
    // The pairs name files by ids 1 and 2, although the rename_files rows are inserted without an
    // id. That holds because the database is new and numbers its first two files 1 and 2, so a
    // file inserted ahead of them would shift the pairs.
    void init()
    {
        m_fixture = std::make_unique<test::SessionFixture>();
        // Two shows; the first cached in English and German, each with one episode paired
        // with a file whose detected title is known.
        QVERIFY(
            db().execScript(
                    u"INSERT INTO tvshows (providerid, provider, language, nameyear) VALUES (100, 'TVDB', "
                    u"'en', 'Show (2001)'); "
                    u"INSERT INTO tvshows (providerid, provider, language, nameyear) VALUES (100, 'TVDB', "
                    u"'de', 'Serie (2001)'); "
                    u"INSERT INTO tvshows (providerid, provider, language, nameyear) VALUES (7, 'TVMAZE', "
                    u"'en', 'Other (2010)'); "
                    u"INSERT INTO tvshows (providerid, provider, language, nameyear) VALUES (8, 'TMDB', "
                    u"'en', 'Nothing (2020)'); "
                    u"INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider) "
                    u"VALUES (1, 11, 100, 'en', 'TVDB'); "
                    u"INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider) "
                    u"VALUES (2, 11, 100, 'de', 'TVDB'); "
                    u"INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider) "
                    u"VALUES (3, 71, 7, 'en', 'TVMAZE'); "
                    u"INSERT INTO rename_files (cleanfilename, fullfilename, detectedtitle) VALUES ('a', "
                    u"'/a.mkv', 'show'); "
                    u"INSERT INTO rename_files (cleanfilename, fullfilename, detectedtitle) VALUES ('b', "
                    u"'/b.mkv', 'other \"quoted\" 100%'); "
                    u"INSERT INTO rename_episodes (episodeid, title, row, fileid) VALUES (1, 'E1', 0, 1); "
                    u"INSERT INTO rename_episodes (episodeid, title, row, fileid) VALUES (3, 'E3', 1, 2); "
                    u"INSERT INTO rename_episodes (episodeid, title, row, fileid) VALUES (2, 'unpaired', 2, 0); "_s)
                .ok());
    }

    // Calling the writer twice for one show must leave one row, and a later call must replace the
    // stored name. The provider goes in brackets behind the cached name, as in "Other (2010)
    // [TVMAZE]".
    void getEpisodesHistoryFollowsTheCachedName()
    {
        db::replaceHistoryFromCache(db(), u"TVMAZE"_s, 7);
        db::replaceHistoryFromCache(db(), u"TVMAZE"_s, 7);
        QCOMPARE(column(db(), u"SELECT nameyear FROM history"_s), QStringList{u"Other (2010) [TVMAZE]"_s});
        QVERIFY(db().exec(u"UPDATE tvshows SET nameyear = 'Renamed (2010)' WHERE providerid = 7"_s).ok());
        db::replaceHistoryFromCache(db(), u"TVMAZE"_s, 7);
        QCOMPARE(column(db(), u"SELECT nameyear FROM history"_s), QStringList{u"Renamed (2010) [TVMAZE]"_s});
        db::replaceHistoryFromCache(db(), u"TVDB"_s, 999); // not cached: nothing happens
        QCOMPARE(db().scalar(u"SELECT count(*) FROM history"_s)->toInt(), 1);
    }

    // The pairs lead to two shows, TVDB 100 through file 1 and TVMAZE 7 through file 2. The first
    // is in the history already, so one is added, and its stored name stays even though the cache
    // calls it "Show (2001)".
    void autoDetectHistoryAddsOnlyNewShows()
    {
        QVERIFY(db().exec(u"INSERT INTO history VALUES ('TVDB', 100, 'Kept name [TVDB]')"_s).ok());
        // Starting at -1 shows that the writer sets the count itself.
        int added = -1;
        QVERIFY(db::addHistoryFromPairs(db(), std::nullopt, &added).ok());
        QCOMPARE(added, 1);
        QList<db::HistoryEntry> entries;
        QVERIFY(db::loadHistory(db(), entries).ok());
        QCOMPARE(entries, (QList<db::HistoryEntry>{{u"TVDB"_s, 100, u"Kept name [TVDB]"_s},
                                                   {u"TVMAZE"_s, 7, u"Other (2010) [TVMAZE]"_s}}));
    }

    // File 2 is paired with episode 3 of TVMAZE 7. Given that id, the writer must leave out the
    // TVDB show of file 1, which std::nullopt would have included.
    void autoDetectHistoryForOneFile()
    {
        int added = -1;
        QVERIFY(db::addHistoryFromPairs(db(), 2, &added).ok());
        QCOMPARE(added, 1);
        QCOMPARE(column(db(), u"SELECT provider FROM history"_s), QStringList{u"TVMAZE"_s});
    }

    // Both entries have the id 5, so an entry is known by provider and id together; deleting by id
    // alone would take the TMDB one too.
    void removingAnEntryLeavesOtherCatalogues()
    {
        QVERIFY(db().execScript(u"INSERT INTO history VALUES ('TVDB', 5, 'A [TVDB]');"
                                u"INSERT INTO history VALUES ('TMDB', 5, 'A [TMDB]');"_s)
                    .ok());
        QVERIFY(db::removeHistoryEntry(db(), u"TVDB"_s, 5).ok());
        QCOMPARE(column(db(), u"SELECT nameyear FROM history"_s), QStringList{u"A [TMDB]"_s});
        QVERIFY(db::clearHistory(db()).ok());
        QCOMPARE(db().scalar(u"SELECT count(*) FROM history"_s)->toInt(), 0);
    }

    // The pair of file 1 would link "show" to TVDB 100, but the title has a link to TMDB 8 already
    // and that one wins. Only the title of file 2 gets a new link, hence a count of 1.
    void linksFromPairsKeepTheFirstLink()
    {
        QVERIFY(
            db().exec(u"INSERT INTO autodetect_links VALUES ('show', 'Earlier - TMDB:8', 'TMDB', 8)"_s).ok());
        int added = -1;
        QVERIFY(db::addLinksFromPairs(db(), std::nullopt, &added).ok());
        QCOMPARE(added, 1);
        QCOMPARE(db::findLink(db(), u"show"_s)->linkedProvider, u"TMDB"_s);
        // Quotes and a percent sign in a title must survive both the writing and the lookup as
        // plain characters.
        const auto other = db::findLink(db(), u"other \"quoted\" 100%"_s);
        QVERIFY(other);
        QCOMPARE(*other, (db::AutoDetectLink{u"other \"quoted\" 100%"_s, u"Other (2010) - TVMAZE:7"_s,
                                             u"TVMAZE"_s, 7}));
        QVERIFY(!db::findLink(db(), u"Show"_s)); // titles match exactly
    }

    // Lookups of many titles in a row keep their statement: one that failed (the table was
    // away) is prepared anew, and the titles after it are found again.
    void linkLookupsRecoverFromAFailedOne()
    {
        QVERIFY(db().exec(u"INSERT INTO autodetect_links VALUES ('show', 'Show - TVDB:100', 'TVDB', 100)"_s)
                    .ok());
        db::StatementCache statements(db());
        QVERIFY(db::findLink(statements, u"show"_s));
        // With the table renamed the lookup has nothing to read and must come back empty. Renaming
        // it back restores the same row, so the next lookup can fail only through what the cache
        // kept.
        QVERIFY(db().execScript(u"ALTER TABLE autodetect_links RENAME TO away"_s).ok());
        QVERIFY(!db::findLink(statements, u"show"_s));
        QVERIFY(db().execScript(u"ALTER TABLE away RENAME TO autodetect_links"_s).ok());
        const auto found = db::findLink(statements, u"show"_s);
        QVERIFY(found);
        QCOMPARE(found->linkedProviderId, 100);
    }

    void savingTheLinksGridStoresCompleteRowsOnly()
    {
        QVERIFY(db().exec(u"INSERT INTO autodetect_links VALUES ('old', 'Old - TVDB:1', 'TVDB', 1)"_s).ok());
        // An empty grid leaves the stored links alone; emptying the table is the task of
        // clearLinks().
        QVERIFY(db::saveLinks(db(), {}).ok());
        QCOMPARE(db().scalar(u"SELECT count(*) FROM autodetect_links"_s)->toInt(), 1);

        // Two of the five rows are complete. The others lack a numeric id, a title or a show, and
        // are left out without failing the save. The id " 7 " counts as 7, so blanks around a
        // number are accepted.
        const QList<db::LinkGridRow> grid = {
            {u"Typed Title"_s, u"Show (2001) - TVDB:100"_s, u"TVDB"_s, u"100"_s},
            {u"no id"_s, u"Show (2001) - TVDB:100"_s, u"TVDB"_s, u"abc"_s},
            {QString(), u"Show (2001) - TVDB:100"_s, u"TVDB"_s, u"100"_s},
            {u"no show"_s, QString(), u"TVDB"_s, u"100"_s},
            {u"other"_s, u"Other (2010) - TVMAZE:7"_s, u"TVMAZE"_s, u" 7 "_s},
        };
        // A grid with rows replaces the stored links: "old" is gone afterwards. The loaded links
        // need not come in the order of the grid, as "other" was its last row and is read first.
        QVERIFY(db::saveLinks(db(), grid).ok());
        QList<db::AutoDetectLink> links;
        QVERIFY(db::loadLinks(db(), links).ok());
        QCOMPARE(links, (QList<db::AutoDetectLink>{
                            {u"other"_s, u"Other (2010) - TVMAZE:7"_s, u"TVMAZE"_s, 7},
                            {u"Typed Title"_s, u"Show (2001) - TVDB:100"_s, u"TVDB"_s, 100}}));
        QVERIFY(db::removeLink(db(), u"other"_s).ok());
        QVERIFY(db::loadLinks(db(), links).ok());
        QCOMPARE(links.size(), 1);
        QVERIFY(db::clearLinks(db()).ok());
        QCOMPARE(db().scalar(u"SELECT count(*) FROM autodetect_links"_s)->toInt(), 0);
    }

    // "Nothing (2020)" is cached without episodes and is therefore no choice. The English and
    // German copies of TVDB 100 both appear, each under its own name, and the choices are sorted
    // by text.
    void linkChoicesAreCachedShowsWithEpisodes()
    {
        QStringList choices;
        QVERIFY(db::linkChoices(db(), choices).ok());
        QCOMPARE(choices, (QStringList{u"Other (2010) - TVMAZE:7"_s, u"Serie (2001) - TVDB:100"_s,
                                       u"Show (2001) - TVDB:100"_s}));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc file
// has to be included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(HistoryTest)
#include "tst_history.moc"

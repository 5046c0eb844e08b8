// The counts and captions under the rename list.
#include "models/StatusTexts.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;

// Checks the text functions of the ui namespace against expected strings, without opening a
// window. Each _data slot fills a table, and Qt Test runs the slot of the same name once per row.
// QFETCH and QTEST look columns up by name and type, so a renamed or retyped column must change in
// both slots. QTEST compares its first argument with the column named by the second, which is why
// the expected texts are not fetched. selectedEpisodes needs no table and compares directly.
class StatusTextsTest : public QObject
{
    Q_OBJECT
private slots:
    void statusLine_data()
    {
        QTest::addColumn<int>("episodes");
        QTest::addColumn<int>("linked");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("rename");
        // The two spaces at the end of a warning are part of the text compared.
        QTest::newRow("both lists empty")
            << 0 << 0 << 0 << u"(0 Episodes, 0 Files)"_s << u"Both lists are empty  "_s << u"Cannot Rename"_s;
        QTest::newRow("one pair") << 1 << 0 << 1 << u"1 Episode, 1 File"_s << QString() << u"Rename File"_s;
        // Linked episodes are shown but not weighed against the files: 3 episodes and 3 files
        // balance, although 3 + 2 is 5.
        QTest::newRow("several pairs with merged episodes")
            << 3 << 2 << 3 << u"3 Episodes + 2 linked, 3 Files"_s << QString() << u"Rename Files"_s;
        // Unequal lists put the counts in brackets and block the rename. The warning gives the
        // difference, here 2 - 1 = 1 file.
        QTest::newRow("one file missing")
            << 2 << 0 << 1 << u"(2 Episodes, 1 File)"_s << u"1 File Missing  "_s << u"Cannot Rename"_s;
        QTest::newRow("episodes missing")
            << 0 << 0 << 5 << u"(0 Episodes, 5 Files)"_s << u"5 Episodes Missing  "_s << u"Cannot Rename"_s;
        // Each noun follows its own number: 1 Episode, 2 Files, and 2 - 1 = 1 Episode missing.
        QTest::newRow("one episode missing")
            << 1 << 0 << 2 << u"(1 Episode, 2 Files)"_s << u"1 Episode Missing  "_s << u"Cannot Rename"_s;
    }
    void statusLine()
    {
        QFETCH(int, episodes);
        QFETCH(int, linked);
        QFETCH(int, files);
        // The values are taken by position and all three are int, so a changed order of the fields
        // would compile and mix up the counts.
        const renamelist::ListCounts counts{episodes, linked, files};
        QTEST(ui::selectedItemsText(counts), "items");
        QTEST(ui::selectedItemsWarning(counts), "warning");
        QTEST(ui::renameCaption(counts), "rename");
    }

    void pairTooltipsNameBothSidesWholly_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("withEpisode");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<int>("capsExtensions");
        QTest::addColumn<bool>("moveToFolder");
        QTest::addColumn<QString>("tooltip");
        // The old path keeps its upper case MKV, so the lower case extension in a new name must
        // come from the preference. There is no line break at the end; the rows add their own.
        const QString now = u"Now: /media/in/silicon.valley.s01e01.720p.MKV"_s;
        QTest::newRow("a pair: the new name in the same folder, the extension in lower case")
            << true << true << false << 0 << false
            << now + u"\nNew: /media/in/Silicon Valley - 1x01 - Minimum Viable Product.mkv\n\nnote"_s;
        // With the manual flag set, the new name comes from gridText, Typed, instead of
        // cleanFileName.
        QTest::newRow("the name typed in the list, the extension in upper case")
            << true << true << true << 1 << false << now + u"\nNew: /media/in/Typed.MKV\n\nnote"_s;
        // A fixed phrase stands in for /media/in, because the target folder is not worked out for
        // the tooltip.
        QTest::newRow("moved into folders") << true << true << false << 0 << true
                                            << now + u"\nNew: (the folders of the preferences)/Silicon "
                                                     u"Valley - 1x01 - Minimum Viable Product.mkv"
                                                     u"\n\nnote"_s;
        // Without an episode the New line goes, but the note still follows after a blank line.
        QTest::newRow("a file alone") << true << false << false << 0 << false << now + u"\n\nnote"_s;
        // The extension, the folder and the note all belong to the file, so none of them shows
        // here.
        QTest::newRow("an episode alone") << false << true << false << 0 << false
                                          << u"New: Silicon Valley - 1x01 - Minimum Viable Product"_s;
    }
    void pairTooltipsNameBothSidesWholly()
    {
        QFETCH(bool, withFile);
        QFETCH(bool, withEpisode);
        QFETCH(bool, manual);
        QFETCH(int, capsExtensions);
        QFETCH(bool, moveToFolder);
        renamelist::FileEntry file;
        file.fullFileName = u"/media/in/silicon.valley.s01e01.720p.MKV"_s;
        file.error = u"note"_s;
        renamelist::EpisodeEntry episode;
        episode.cleanFileName = u"Silicon Valley - 1x01 - Minimum Viable Product"_s;
        episode.gridText = u"Typed"_s;
        episode.titleManual = manual;
        db::Prefs prefs;
        // This is on in every row, so titleManual alone decides between the two names. Rows with
        // it off expect cleanFileName even though gridText is filled.
        prefs.EnableInlineFilenameEditing = true;
        prefs.SetCapsExtensions = capsExtensions;
        prefs.MoveToFolder = moveToFolder;
        // A null pointer stands for the side that is absent. Both entries are locals that outlive
        // the call.
        QTEST(ui::pairTooltip(withFile ? &file : nullptr, withEpisode ? &episode : nullptr, prefs),
              "tooltip");
    }

    void selectedEpisodes()
    {
        QCOMPARE(ui::selectedEpisodesText(0), u"0 Episodes Selected"_s);
        QCOMPARE(ui::selectedEpisodesText(1), u"1 Episode Selected"_s);
        QCOMPARE(ui::selectedEpisodesText(38), u"38 Episodes Selected"_s);
    }

    void findTextsMatchAsLikeDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<bool>("contains");
        QTest::newRow("a plain part") << u"S01E01 - Pilot"_s << u"pilot"_s << true;
        QTest::newRow("upper case finds lower case") << u"the cap table"_s << u"CAP"_s << true;
        QTest::newRow("accented letters keep their case") << u"Émile"_s << u"émile"_s << false;
        // The percent sign takes up "imum Viable " between min and Prod.
        QTest::newRow("percent spans any run") << u"Minimum Viable Product"_s << u"min%prod"_s << true;
        // The underscore stands for the E.
        QTest::newRow("underscore is one character") << u"S01E02"_s << u"s01_02"_s << true;
        QTest::newRow("underscore needs a character") << u"ab"_s << u"ab_"_s << false;
        QTest::newRow("not there") << u"Articles of Incorporation"_s << u"valley"_s << false;
        // This differs from findAsciiFolded, which gives -1 for an empty find text.
        QTest::newRow("an empty find text is in every text") << u"x"_s << QString() << true;
    }
    void findTextsMatchAsLikeDoes()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QTEST(ui::likeContains(text, find), "contains");
    }

    void historyCaptions_data()
    {
        QTest::addColumn<QString>("nameyear");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("search");
        // The menu keeps the whole text, while the search text drops both the provider and the
        // year.
        QTest::newRow("name, year and provider")
            << u"Doctor Who (2005) [TVDB]"_s << u"Doctor Who (2005) [TVDB]"_s << u"Doctor Who"_s;
        // Qt reads a single ampersand in a menu text as the mark of a shortcut letter, so it is
        // doubled there. The search text keeps it single.
        QTest::newRow("an ampersand shows once")
            << u"Tom & Jerry [TVDB]"_s << u"Tom && Jerry [TVDB]"_s << u"Tom & Jerry"_s;
        QTest::newRow("brackets without a year stay")
            << u"Cosmos (US) [TMDB]"_s << u"Cosmos (US) [TMDB]"_s << u"Cosmos (US)"_s;
        QTest::newRow("a number below 1000 is no year")
            << u"Show (999) [TVMAZE]"_s << u"Show (999) [TVMAZE]"_s << u"Show (999)"_s;
    }
    void historyCaptions()
    {
        QFETCH(QString, nameyear);
        QTEST(ui::historyMenuCaption(nameyear), "menu");
        QTEST(ui::historySearchText(nameyear), "search");
    }

    void foundMatches_data()
    {
        QTest::addColumn<bool>("episodesFind");
        QTest::addColumn<int>("episodes");
        QTest::addColumn<bool>("filesFind");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("text");
        QTest::newRow("no find text") << false << 3 << false << 2 << QString();
        // The flags decide which counts are used: with both off, 3 and 2 are ignored and the text
        // is empty.
        QTest::newRow("episodes only, one") << true << 1 << false << 9 << u"Matches: 1 episode"_s;
        QTest::newRow("episodes only, none") << true << 0 << false << 0 << u"Matches: 0 episodes"_s;
        QTest::newRow("files only") << false << 0 << true << 2 << u"Matches: 2 files"_s;
        QTest::newRow("both") << true << 2 << true << 1 << u"Matches: 2 episodes, 1 file"_s;
        // Only when both lists are searched do two zeros give this sentence; a single list reports
        // its 0 as a count.
        QTest::newRow("both and nothing found") << true << 0 << true << 0 << u"No matches found"_s;
    }
    void foundMatches()
    {
        QFETCH(bool, episodesFind);
        QFETCH(int, episodes);
        QFETCH(bool, filesFind);
        QFETCH(int, files);
        QTEST(ui::foundMatchesText(episodesFind, episodes, filesFind, files), "text");
    }
};

// This main creates a QCoreApplication only, so the functions tested here must not come to need
// widgets or fonts.
QTEST_GUILESS_MAIN(StatusTextsTest)
#include "tst_statustexts.moc"

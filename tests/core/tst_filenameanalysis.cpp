// Reading title, season and episode from file names; title patterns and sort keys.
#include "autodetect/FilenameAnalysis.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo::autodetect;

// Checks the text functions that turn a file name into something searchable and sortable.
// detectShowSeasonEpisode yields a lower-case title with season and episode; makeTitlePattern
// turns such a title into a LIKE pattern that grows looser with the level; detectPremiereYear
// reads the year back out of the title's parentheses; makeSortText builds a key from the numbers
// in a name. Most tests come in pairs, where the function ending in _data supplies the rows and
// its namesake runs once for each of them.
class FilenameAnalysisTest : public QObject
{
    Q_OBJECT
private slots:
    void detection_data()
    {
        // In rows where ok is false the title and the numbers are fillers, since detection()
        // compares them only after a successful match.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("currentShowOnly");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("season");
        QTest::addColumn<int>("episode");
        // Dots turn into spaces, ASCII letters into lower case, and the year 2014 gains
        // parentheses, the form detectPremiereYear looks for.
        QTest::newRow("release name with year")
            << u"The.Flash.2014.S01E02.720p.mkv"_s << false << true << u"the flash (2014)"_s << 1 << 2;
        QTest::newRow("1x05 with dashes")
            << u"Show - 1x05 - Pilot.avi"_s << false << true << u"show"_s << 1 << 5;
        QTest::newRow("words season and episode")
            << u"Show.Season.2.Episode.10.mkv"_s << false << true << u"show"_s << 2 << 10;
        QTest::newRow("full path") << u"/media/TV/Doctor_Who_2005-s03e04.mkv"_s << false << true
                                   << u"doctor who (2005)"_s << 3 << 4;
        // Cutting at the last "/" leaves "Show\Show.S01E02.mkv". The expected title is a single
        // "show", so the part before the backslash has to go as well.
        QTest::newRow("backslash after the last slash")
            << u"/in/Show\\Show.S01E02.mkv"_s << false << true << u"show"_s << 1 << 2;
        QTest::newRow("no title fails") << u"S01E02.mkv"_s << false << false << QString() << 0 << 0;
        // The same name as in the row above. When the search is limited to the current show, a
        // missing title is accepted and comes back empty.
        QTest::newRow("no title within the current show")
            << u"S01E02.mkv"_s << true << true << QString() << 1 << 2;
        QTest::newRow("separator before e fails")
            << u"show.s01.e01.mkv"_s << false << false << QString() << 0 << 0;
        QTest::newRow("double episode gives the first")
            << u"show s01e01e02"_s << false << true << u"show"_s << 1 << 1;
        QTest::newRow("leading zeros vanish")
            << u"Show S0003E0012"_s << false << true << u"show"_s << 3 << 12;
        // 2100 stays as plain text in the title, where 2014 and 2005 in the rows above were put in
        // parentheses.
        QTest::newRow("year only replaced inside range")
            << u"Blake 7 2100 1x01"_s << false << true << u"blake 7 2100"_s << 1 << 1;
        // Here the number is the entire title, so it is not treated as a year.
        QTest::newRow("short title keeps its number")
            << u"1984 1x01"_s << false << true << u"1984"_s << 1 << 1;
        QTest::newRow("non-ASCII letters keep their case")
            << u"Ärzte.S01E01.mkv"_s << false << true << u"Ärzte"_s << 1 << 1;
        // Even with currentShowOnly set, which excuses a missing title, a blank name yields
        // nothing.
        QTest::newRow("blank name") << u"   "_s << true << false << QString() << 0 << 0;
        QTest::newRow("no marker") << u"holiday video.mkv"_s << false << false << QString() << 0 << 0;
    }
    void detection()
    {
        QFETCH(QString, name);
        QFETCH(bool, currentShowOnly);
        QFETCH(bool, ok);
        QFETCH(QString, title);
        QFETCH(int, season);
        QFETCH(int, episode);
        const auto detected = detectShowSeasonEpisode(name, currentShowOnly);
        // A mismatch returns from the function here, so the optional is never dereferenced while
        // empty.
        QCOMPARE(detected.has_value(), ok);
        if (ok)
            QCOMPARE(*detected, (Detection{title, season, episode}));
    }

    void titlePatterns_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("pattern");
        const QString law = u"law & order (1990)"_s;
        QTest::newRow("level 0") << law << 0 << law;
        // A run of characters that are neither letters nor digits becomes a single "%": " & ", "
        // (" and ")" each give one.
        QTest::newRow("level 1") << law << 1 << u"law%order%1990%"_s;
        // The added trailing wildcard merges with the one that ")" already left, so the pattern
        // does not end in "%%".
        QTest::newRow("level 2") << law << 2 << u"%law%order%1990%"_s;
        // From level 3 on the conjunction and the spaces around it become "%". The parentheses
        // survive, because this level does not replace other punctuation.
        QTest::newRow("level 3") << law << 3 << u"law%order (1990)"_s;
        // The year goes together with the space before it, so no blank is left at the end.
        QTest::newRow("level 8") << law << 8 << u"law%order"_s;
        QTest::newRow("level 13") << law << 13 << u"l%a%w%o%r%d%e%r%"_s;
        QTest::newRow("and at the start") << u"and then there were none"_s << 3 << u"%then there were none"_s;
        QTest::newRow("and at the end") << u"rock and"_s << 4 << u"rock%"_s;
        QTest::newRow("andor is no conjunction") << u"andor land"_s << 3 << u"andor land"_s;
        QTest::newRow("non-ASCII becomes a wildcard") << u"amélie"_s << 1 << u"am%lie"_s;
        // Once the year is removed nothing is left to search for. The marker text stands in,
        // because a bare "%" would match every title.
        QTest::newRow("only a year left") << u"(2009)"_s << 8 << u"[[NO TITLE IN STRING LEFT]]"_s;
        QTest::newRow("only punctuation left") << u"!?"_s << 1 << u"[[NO TITLE IN STRING LEFT]]"_s;
        // "%" and "_" have a meaning of their own in LIKE. Here they are swallowed by the runs
        // around them: the three characters between "100" and "real" become one "%".
        QTest::newRow("LIKE and quote characters are wildcarded")
            << u"100% \"real\" _x"_s << 1 << u"100%real%x"_s;
    }
    void titlePatterns()
    {
        QFETCH(QString, title);
        QFETCH(int, level);
        QFETCH(QString, pattern);
        QCOMPARE(makeTitlePattern(title, levelSwitches(level)), pattern);
    }

    // The levels repeat one scheme. Levels 3 and 8 each bring in a new change of the text without
    // wildcards for punctuation; the next four add those, then a leading, a trailing, and both
    // outer wildcards. Level 7, for example, replaces "and", has both outer wildcards and still
    // keeps the year.
    void levelSwitchesFollowTheirRules()
    {
        for (int level = 0; level <= lastWideningLevel; ++level) {
            const TitlePatternSwitches s = levelSwitches(level);
            QCOMPARE(s.removeYear, level >= 8);
            QCOMPARE(s.replaceAnd, level >= 3);
            QCOMPARE(s.leadingWildcard, QList<int>({2, 5, 7, 10, 12}).contains(level));
            QCOMPARE(s.trailingWildcard, QList<int>({2, 6, 7, 11, 12}).contains(level));
            QCOMPARE(s.wildcardNonAlnum, !QList<int>({0, 3, 8}).contains(level));
            QCOMPARE(s.wildcardBetweenChars, level == 13);
        }
        QCOMPARE(levelName(0), u"Initial search"_s);
        QCOMPARE(levelName(12), u"Level 12"_s);
        QCOMPARE(levelName(13), u"Going nuts"_s);
    }

    void premiereYear_data()
    {
        // Both bounds are exclusive: 1901 and 2199 pass, 1900 and 2200 do not.
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("year"); // 0: none
        QTest::newRow("year in parentheses") << u"the flash (2014)"_s << 2014;
        QTest::newRow("upper bound 2200") << u"show (2199)"_s << 2199;
        QTest::newRow("2200 is too late") << u"show (2200)"_s << 0;
        QTest::newRow("1901 is the first") << u"show (1901)"_s << 1901;
        QTest::newRow("1900 is too early") << u"show (1900)"_s << 0;
        // The search ends at "(us)", so the year behind it is not found.
        QTest::newRow("first parentheses only") << u"show (us) (2014)"_s << 0;
        QTest::newRow("not four digits") << u"show (20x4)"_s << 0;
        QTest::newRow("no parentheses") << u"show 2014"_s << 0;
    }
    void premiereYear()
    {
        QFETCH(QString, title);
        QFETCH(int, year);
        QCOMPARE(detectPremiereYear(title).value_or(0), year);
    }

    // The key is the season and the episode, each padded with zeros to ten digits. Plain text
    // order then equals number order: without padding "10" would sort before "2".
    void sortText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("sortText");
        QTest::newRow("marker wins") << u"Show.S02E07.Message.1080p"_s << QString()
                                     << u"0000000002 0000000007"_s;
        // A lone number counts as the episode, with season 0, and 203 is not split into 2 and 03.
        // The 720p is left out.
        QTest::newRow("one number") << u"Show 203 720p"_s << QString() << u"0000000000 0000000203"_s;
        // This row and the next two move the year through all three positions; the other two
        // numbers must keep their order.
        QTest::newRow("year among three numbers")
            << u"Show 2 7 2014"_s << QString() << u"0000000002 0000000007"_s;
        QTest::newRow("year before season and episode")
            << u"Show 2014 2 7"_s << QString() << u"0000000002 0000000007"_s;
        QTest::newRow("year between season and episode")
            << u"Show 2 1999 7"_s << QString() << u"0000000002 0000000007"_s;
        // Without a year to drop, the first two numbers are used and the 9 is ignored.
        QTest::newRow("three numbers, no year") << u"Show 2 7 9"_s << QString() << u"0000000002 0000000007"_s;
        QTest::newRow("no number") << u"Pilot"_s << QString() << u"0000000000 0000000000"_s;
        // An empty name gives an empty key, whereas a name without numbers, as in the row above,
        // gives two zeros.
        QTest::newRow("empty name") << QString() << QString() << QString();
        QTest::newRow("noise tokens ignored")
            << u"Show ep 4 x264 AC3 DD5.1"_s << QString() << u"0000000000 0000000004"_s;
        QTest::newRow("bracketed numbers ignored")
            << u"Show (2010) part 3"_s << QString() << u"0000000000 0000000003"_s;
        // Unless the show's own "24" is taken out first, it would be read as the season.
        QTest::newRow("show name with digits ignored")
            << u"24 day 5 hour 3"_s << u"24"_s << u"0000000005 0000000003"_s;
        QTest::newRow("very long number kept whole")
            << u"x 123456789012"_s << QString() << u"0000000000 1234567890"_s;
    }
    void sortText()
    {
        QFETCH(QString, name);
        QFETCH(QString, show);
        QFETCH(QString, sortText);
        QCOMPARE(makeSortText(name, false, show), sortText);
    }
};

QTEST_GUILESS_MAIN(FilenameAnalysisTest)
#include "tst_filenameanalysis.moc"

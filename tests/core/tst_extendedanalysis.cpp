// Reading the further name forms of AutoDetect: multi-episode files, release names without
// the usual marker, obfuscated names in release folders, air dates.
#include "autodetect/ExtendedAnalysis.h"
#include "autodetect/FilenameAnalysis.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo::autodetect;

using Episodes = QList<int>;

// Feeds file names and paths to detectEpisodes and detectByKnownShow and compares the show title,
// season, episodes, air date or episode title that come back. Except for the last slot, the slots
// work in pairs: Qt Test calls the _data slot to fill a table, then runs the slot of the same name
// once per row, where QFETCH takes the columns by name. The slots share no state, so rows can be
// added or run alone. Several rows only make sense next to a similar-looking one that must be read
// differently.
class ExtendedAnalysisTest : public QObject
{
    Q_OBJECT
private slots:
    // One block of rows per form, in the order the forms are tried.
    void readsTheForms_data()
    {
        // Column names and types have to match the QFETCH calls in readsTheForms, and the values
        // in a row follow the order of these lines. A mismatch shows up only when the test runs,
        // not when it is compiled.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("season");
        // Lists are compared element by element, so a row has to name its episodes in the order
        // they are expected, here ascending and without repeats.
        QTest::addColumn<Episodes>("episodes");

        // The plain marker, and what follows it in a multi-episode file.
        QTest::newRow("plain: SxxEyy")
            << u"Lost.Harbour.S02E05.720p.HDTV.x264-GRP.mkv"_s << u"lost harbour"_s << 2 << Episodes{5};
        QTest::newRow("plain: E after E")
            << u"Lost.Harbour.S02E05E06.720p.mkv"_s << u"lost harbour"_s << 2 << Episodes{5, 6};
        QTest::newRow("plain: dash E")
            << u"Lost Harbour - S02E05-E06 - Twins.mkv"_s << u"lost harbour"_s << 2 << Episodes{5, 6};
        // The number after the dash is the end of a range, not a second episode: 05-08 also has to
        // give 6 and 7.
        QTest::newRow("plain: dash range")
            << u"Lost.Harbour.S02E05-08.WEB.mkv"_s << u"lost harbour"_s << 2 << Episodes{5, 6, 7, 8};
        QTest::newRow("plain: 1x01-02")
            << u"Lost Harbour 1x01-02 Pilot.avi"_s << u"lost harbour"_s << 1 << Episodes{1, 2};
        QTest::newRow("plain: 1x01x02")
            << u"Lost_Harbour.1x01x02.HDTV.avi"_s << u"lost harbour"_s << 1 << Episodes{1, 2};
        QTest::newRow("plain: 5x44x45x46")
            << u"Moonpark - 5x44x45x46.avi"_s << u"moonpark"_s << 5 << Episodes{44, 45, 46};
        QTest::newRow("plain: marker repeated")
            << u"Lost Harbour - S01E02 & S01E03 - Finale.mkv"_s << u"lost harbour"_s << 1 << Episodes{2, 3};
        QTest::newRow("plain: marker repeated after a dot")
            << u"Lost.Harbour.S01E02.S01E03.mkv"_s << u"lost harbour"_s << 1 << Episodes{2, 3};
        // A repeated marker adds an episode only if its season agrees. S02E03 is dropped here, and
        // the result stays season 1, episode 2.
        QTest::newRow("plain: marker of another season is not one more")
            << u"Lost.Harbour.S01E02.S02E03.mkv"_s << u"lost harbour"_s << 1 << Episodes{2};
        QTest::newRow("plain: 1x01-1x02")
            << u"lost.harbour.1x01-1x02.avi"_s << u"lost harbour"_s << 1 << Episodes{1, 2};
        QTest::newRow("plain: plus") << u"Little.Robot.S01E01+02.FRENCH.mkv"_s << u"little robot"_s << 1
                                     << Episodes{1, 2};
        // This has the same shape as 1x01x02 above, yet x264 must not become episode 264.
        QTest::newRow("plain: codec after it stays a codec")
            << u"Lost.Harbour.1x02x264.mkv"_s << u"lost harbour"_s << 1 << Episodes{2};
        // The second pair counts over the whole show. It must neither add episodes 113 and 114 nor
        // set the absolute flag, which readsTheForms checks.
        QTest::newRow("plain: absolute numbers after a range")
            << u"Ninja Story - s04e03-04 - 113-114.mkv"_s << u"ninja story"_s << 4 << Episodes{3, 4};
        // The file name begins with the marker, so the title has to come from the path, passing
        // over the season folder to the one above it.
        QTest::newRow("plain: title from the folders")
            << u"/tv/Little Bears/Season 2/S02E06 - Picnic.mp4"_s << u"little bears"_s << 2 << Episodes{6};

        // Ranges hold every episode in between; a range of more than 50 episodes is none.
        QTest::newRow("range: marker again after a dash")
            << u"Harbor.Lights.S01E01-S01E04.720p.mkv"_s << u"harbor lights"_s << 1 << Episodes{1, 2, 3, 4};
        QTest::newRow("range: dash E")
            << u"Harbor Lights S01E01-E04 Pilot.mkv"_s << u"harbor lights"_s << 1 << Episodes{1, 2, 3, 4};
        QTest::newRow("range: 1x01-1x04")
            << u"harbor.lights.1x01-1x04.avi"_s << u"harbor lights"_s << 1 << Episodes{1, 2, 3, 4};
        QTest::newRow("range: episodes after a season word")
            << u"Harbor Lights Season 2 Episodes 1-12.mkv"_s << u"harbor lights"_s << 2
            << Episodes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // After a dot the second number counts when it follows directly on the first, as 22 does
        // on 21. The next row has 24 after 5 and keeps only the 5.
        QTest::newRow("range: second number after a dot")
            << u"Harbor.Lights.S03E21.22.HDTV.mkv"_s << u"harbor lights"_s << 3 << Episodes{21, 22};
        QTest::newRow("range: a far number after a dot is no episode")
            << u"Harbor.Lights.S03E05.24.HDTV.mkv"_s << u"harbor lights"_s << 3 << Episodes{5};
        // The longest range still accepted: 1 to 50 with both ends counted. The lambda is called
        // on the spot to build the expected list.
        QTest::newRow("range: 50 episodes")
            << u"Harbor.Lights.S01E01-E50.mkv"_s << u"harbor lights"_s << 1 << [] {
                   Episodes all;
                   for (int e = 1; e <= 50; ++e)
                       all << e;
                   return all;
               }();
        // One episode over the limit. The name is still detected, but only the first number is
        // kept, so the result is episode 1 and not an empty one.
        QTest::newRow("range: 51 episodes are none")
            << u"Harbor.Lights.S01E01-E51.mkv"_s << u"harbor lights"_s << 1 << Episodes{1};
        // The limit also holds when the whole marker is repeated: 1 to 60 is too long, so E60 is
        // dropped altogether and not added as a single episode.
        QTest::newRow("range: repeated marker far off is none")
            << u"Harbor.Lights.S01E01-S01E60.mkv"_s << u"harbor lights"_s << 1 << Episodes{1};

        // A separator or longer word between the numbers.
        QTest::newRow("loose: dotted")
            << u"Night.Shift.S03.E04.mkv"_s << u"night shift"_s << 3 << Episodes{4};
        QTest::newRow("loose: dashed")
            << u"Night_Shift-s03-e04-Rounds.mkv"_s << u"night shift"_s << 3 << Episodes{4};
        QTest::newRow("loose: xE") << u"Night Shift - S03xE04.avi"_s << u"night shift"_s << 3 << Episodes{4};
        QTest::newRow("loose: Ep") << u"Night.Shift.S3.Ep4.x265.mp4"_s << u"night shift"_s << 3
                                   << Episodes{4};
        // The dash inside the title turns into a space between the two already there, which makes
        // three. The comparison is exact, so collapsing spaces in titles would break this row.
        QTest::newRow("loose: episode in parentheses") << u"Rounds - Night Shift S3 (Ep 4) (1080p).mp4"_s
                                                       << u"rounds   night shift"_s << 3 << Episodes{4};
        QTest::newRow("loose: dotted pair")
            << u"Night.Shift.S03.E04.E05"_s << u"night shift"_s << 3 << Episodes{4, 5};

        // Spanish releases: "Cap." with season and episode in one number.
        QTest::newRow("chapter") << u"El Barco - Temporada 2 [HDTV][Cap.207][Castellano]"_s << u"el barco"_s
                                 << 2 << Episodes{7};
        // Both ends carry the season: 1203 and 1205 are season 12, episodes 3 and 5, and episode 4
        // is filled in.
        QTest::newRow("chapter range")
            << u"El.Barco.-.Temporada.12.720p[Cap.1203_1205]"_s << u"el barco"_s << 12 << Episodes{3, 4, 5};

        // A season word, then an episode word further on.
        QTest::newRow("season word then ep")
            << u"Cucina Italia - Stagione 4 (2019) 720p ep09.mkv"_s << u"cucina italia"_s << 4 << Episodes{9};
        QTest::newRow("season word then episode word")
            << u"Farm Friends (Season 3_ Episode 12)_VP9.webm"_s << u"farm friends"_s << 3 << Episodes{12};

        // "N of M".
        QTest::newRow("of: with season") << u"Rivers.Season.3.2of6.HDTV"_s << u"rivers"_s << 3 << Episodes{2};
        // Season and episode both come with a total here: 3 and 5 are kept, 4 and 8 are dropped.
        QTest::newRow("of: both counted")
            << u"Rivers.Season.3of4.5of8.HDTV"_s << u"rivers"_s << 3 << Episodes{5};
        // With no season in the name, season 1 is assumed.
        QTest::newRow("of: miniseries")
            << u"Great.Rivers.1of6.Nile.PDTV.avi"_s << u"great rivers"_s << 1 << Episodes{1};

        // A number, then E.
        QTest::newRow("number before E")
            << u"Winds.Of.Spring.1987.E03.480p.mp4"_s << u"winds of spring"_s << 1987 << Episodes{3};

        // An episode under a season folder.
        QTest::newRow("season folder: Episode N")
            << u"/tv/Garden Club/Season 2/Episode 7 - Roses.avi"_s << u"garden club"_s << 2 << Episodes{7};
        QTest::newRow("season folder: E13")
            << u"/tv/Garden Club/Saison 03/E13 - Winter.mkv"_s << u"garden club"_s << 3 << Episodes{13};
        QTest::newRow("season folder: Ep. 02")
            << u"/nas/Garden Club/S04/Ep. 02 - Seeds"_s << u"garden club"_s << 4 << Episodes{2};

        // Three and four digits, unless a year or a resolution.
        QTest::newRow("digits: 117") << u"/TV/new.series.117.hdtv-lol.mp4"_s << u"new series"_s << 1
                                     << Episodes{17};
        QTest::newRow("digits: 1013")
            << u"The.Clinic.1013.HDTV.mkv"_s << u"the clinic"_s << 10 << Episodes{13};
        // Split like 1013, the 2012 would be season 20, episode 12. It is taken as a year instead
        // and goes into the title in brackets, and 305 gives season 3, episode 5.
        QTest::newRow("digits: year skipped")
            << u"The.Clinic.2012.305.hdtv-lol.mp4"_s << u"the clinic (2012)"_s << 3 << Episodes{5};
        QTest::newRow("digits: resolution skipped")
            << u"The Clinic 412 1080p"_s << u"the clinic"_s << 4 << Episodes{12};
        QTest::newRow("digits: bracketed")
            << u"The Office [502] Dinner.avi"_s << u"the office"_s << 5 << Episodes{2};
        // Both numbers could be an episode. The later one is used and the earlier one stays in the
        // title; the other way round this would be season 4, episode 4 of "the".
        QTest::newRow("digits: title with a number")
            << u"the.404.210.hdtv-lol.mp4"_s << u"the 404"_s << 2 << Episodes{10};

        // Part N.
        QTest::newRow("part") << u"Deep.Oceans.Part.2.720p.mkv"_s << u"deep oceans"_s << 1 << Episodes{2};
        // The season folder takes the place of the season 1 that a part number gets in the row
        // above.
        QTest::newRow("part in a season folder")
            << u"/docs/Deep Oceans/Series 2/Deep.Oceans.Pt3.mkv"_s << u"deep oceans"_s << 2 << Episodes{3};

        // Fan subtitles: a dash, the number, then brackets or the end.
        QTest::newRow("fansub: season named")
            << u"[SubGroup] Sky Knights S2 - 11 [1080p].mkv"_s << u"sky knights"_s << 2 << Episodes{11};
        QTest::newRow("fansub: season 1")
            << u"Sky Knights - 12 (720p).mkv"_s << u"sky knights"_s << 1 << Episodes{12};
        // The v2 is a version and not part of the number. The last bracket ends in four digits,
        // which must not be read as season and episode either.
        QTest::newRow("fansub: version")
            << u"[Grp] Sky Knights - 07v2 [720p][ABCD1234].mkv"_s << u"sky knights"_s << 1 << Episodes{7};

        // Seasons written the anime way, before " - " and the episode.
        QTest::newRow("anime season: one digit")
            << u"Sky Knights 2 - 11 [1080p].mkv"_s << u"sky knights"_s << 2 << Episodes{11};
        QTest::newRow("anime season: 2nd Season")
            << u"[Grp] Sky Knights 2nd Season - 12 [720p].mkv"_s << u"sky knights"_s << 2 << Episodes{12};
        // The part number in the brackets is ignored and the episode is the 3 after the dash. In
        // "Series 2 Part 11" below nothing follows the part, and there it is the episode.
        QTest::newRow("anime season: in brackets with a part")
            << u"Sky Knights (Season 4 Part 1) - 03 [1080p].mkv"_s << u"sky knights"_s << 4 << Episodes{3};
        QTest::newRow("anime season: a range")
            << u"Sky Knights 3rd Season - 01-02 [720p].mkv"_s << u"sky knights"_s << 3 << Episodes{1, 2};
        // The year stays in the title, and the season falls back to 1 instead of becoming 2019.
        QTest::newRow("anime season: a year in brackets is no season")
            << u"Sky Knights (2019) - 05 [720p].mkv"_s << u"sky knights (2019)"_s << 1 << Episodes{5};
        QTest::newRow("anime season: series and part")
            << u"Deep Oceans Series 2 Part 11.mkv"_s << u"deep oceans"_s << 2 << Episodes{11};

        // Season and episode in brackets, or run together after the S.
        QTest::newRow("bracketed: dot")
            << u"Garden Club - [01.05].avi"_s << u"garden club"_s << 1 << Episodes{5};
        QTest::newRow("bracketed: x")
            << u"Garden Club - [02x07].avi"_s << u"garden club"_s << 2 << Episodes{7};
        // Four digits after the S split in the middle: 0201 is season 2, episode 1.
        QTest::newRow("run together")
            << u"Garden.Club.S0201.720p.mkv"_s << u"garden club"_s << 2 << Episodes{1};

        // What a download put behind the media extension has no episode numbers.
        QTest::newRow("after the extension: par2")
            << u"Night.Shift.S02E20.Rounds.720p.mkv.par2"_s << u"night shift"_s << 2 << Episodes{20};
        // "003+04" resembles the plus form "E01+02", so the ending has to be left out before
        // numbers are read.
        QTest::newRow("after the extension: volume of a par2 set")
            << u"Sky Knights - 12.mkv.vol003+04.PAR2"_s << u"sky knights"_s << 1 << Episodes{12};
        // The counter has three digits like the 117 form above, but the episode is the 12.
        QTest::newRow("after the extension: part counter")
            << u"Sky Knights - 12.mkv.001"_s << u"sky knights"_s << 1 << Episodes{12};

        // Folders give what the file lacks.
        QTest::newRow("folder: season of a dashed number")
            << u"/TV/Night Shift/Season 03/Night Shift - 01 - Rounds.mkv"_s << u"night shift"_s << 3
            << Episodes{1};
        QTest::newRow("folder: title of a bare marker")
            << u"/TV/Night Shift/s01e01.mkv"_s << u"night shift"_s << 1 << Episodes{1};
        QTest::newRow("folder: title of a bracketed marker")
            << u"/TV/Night Shift/[01x01].avi"_s << u"night shift"_s << 1 << Episodes{1};

        // Unreadable file names in readable release folders.
        QTest::newRow("folder: hash")
            << u"Harbor.Lights.S04E02.1080p.WEB-GRP/3f9a0c1d2b4e5f60718293a4b5c6d7e8.mkv"_s
            << u"harbor lights"_s << 4 << Episodes{2};
        // The file name contains "s2E5", which would be season 2, episode 5. The folder has to win
        // with season 4, episode 3.
        QTest::newRow("folder: random letters that look like a marker")
            << u"Harbor.Lights.S04E03.720p.WEB/kQx7s2E5pLmNw9ZrTu.mkv"_s << u"harbor lights"_s << 4
            << Episodes{3};
        // Left as it is, the file name offers "0801", which would split into season 8, episode 1.
        QTest::newRow("folder: written backwards")
            << u"Harbor.Lights.S04E04.1080p.WEB-DL-GRP/PRG-LD-BEW.p0801.40E40S.sthgiL.robraH.mkv"_s
            << u"harbor lights"_s << 4 << Episodes{4};
        QTest::newRow("folder: numbers without a marker")
            << u"Harbor.Lights.S04E05.720p.WEB/170412_03.mkv"_s << u"harbor lights"_s << 4 << Episodes{5};
        // Backslashes have to separate folders on whatever system the test runs, not only on
        // Windows.
        QTest::newRow("folder: Windows path")
            << u"D:\\TV\\Harbor Lights\\Season 04\\Harbor Lights - S04E06.mkv"_s << u"harbor lights"_s << 4
            << Episodes{6};
    }
    void readsTheForms()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(int, season);
        QFETCH(Episodes, episodes);
        // The second argument limits detection to the current show, the third switches the further
        // forms on. offIsThePlainDetection passes false for the third.
        const auto detected = detectEpisodes(name, false, true);
        // QVERIFY leaves the slot when it fails, so the lines below never dereference an empty
        // result.
        QVERIFY(detected);
        QCOMPARE(detected->title, title);
        QCOMPARE(detected->season, season);
        QCOMPARE(detected->episodes, episodes);
        QVERIFY(!detected->airDate.isValid());
        QVERIFY(!detected->absolute);
        // Text after the numbers, such as "Pilot" or "Picnic" in the rows above, must not come
        // back as an episode title.
        QCOMPARE(detected->episodeTitle, QString());
    }

    // Without a season, numbers after " - " count over the whole show.
    void readsAbsoluteNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("season");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<Episodes>("episodes");
        // Season 0 goes together with the absolute flag. The year stands after the numbers here
        // and does not enter the title, unlike "(2019)" before the dash in readsTheForms.
        QTest::newRow("range with a year and a group")
            << u"Sky Knights - 101-104 (2007) [Grp].mkv"_s << u"sky knights"_s << 0 << true
            << Episodes{101, 102, 103, 104};
        QTest::newRow("two digits") << u"[Grp] Sky Knights - 12-13 [720p].mkv"_s << u"sky knights"_s << 0
                                    << true << Episodes{12, 13};
        // The folder supplies the season, so the same kind of range is no longer absolute: season
        // 2, episodes 3 and 4.
        QTest::newRow("a season folder makes them that season's")
            << u"/anime/Sky Knights/Season 2/Sky Knights - 03-04 [720p].mkv"_s << u"sky knights"_s << 2
            << false << Episodes{3, 4};
    }
    void readsAbsoluteNumbers()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(int, season);
        QFETCH(bool, absolute);
        QFETCH(Episodes, episodes);
        const auto detected = detectEpisodes(name, false, true);
        QVERIFY(detected);
        QCOMPARE(detected->title, title);
        QCOMPARE(detected->season, season);
        QCOMPARE(detected->absolute, absolute);
        QCOMPARE(detected->episodes, episodes);
    }

    // The show title comes back in lower case, while the episode title keeps its capitals.
    void readsEpisodeTitles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("episodeTitle");
        QTest::newRow("show - title")
            << u"Harbor Lights - The Long Night.mkv"_s << u"harbor lights"_s << u"The Long Night"_s;
        QTest::newRow("group and tags around it") << u"[Grp] Harbor Lights - The Long Night [1080p].mkv"_s
                                                  << u"harbor lights"_s << u"The Long Night"_s;
        // Dots stand for spaces here, so ".-." has to work like " - ", and the episode title ends
        // before the first release tag.
        QTest::newRow("release name with dots") << u"Harbor.Lights.-.The.Long.Night.720p.HDTV.x264.mkv"_s
                                                << u"harbor lights"_s << u"The Long Night"_s;
        // This name already has spaces, so the dot in "Mr." belongs to the title and must not be
        // replaced.
        QTest::newRow("dots in a spaced title stay") << u"Harbor Lights (2014) - Mr. Smith Returns.avi"_s
                                                     << u"harbor lights (2014)"_s << u"Mr. Smith Returns"_s;
    }
    void readsEpisodeTitles()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, episodeTitle);
        const auto detected = detectEpisodes(name, false, true);
        QVERIFY(detected);
        QCOMPARE(detected->title, title);
        QCOMPARE(detected->episodeTitle, episodeTitle);
        QVERIFY(detected->episodes.isEmpty());
        QVERIFY(!detected->airDate.isValid());
        // The same name has to give nothing with the further forms off, which shows that the plain
        // detection does not produce these results.
        QVERIFY(!detectEpisodes(name, false, false));
    }

    // Without " - " only a known show tells where the episode title begins.
    void splitsAtAKnownShow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("currentShowOnly");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("episodeTitle");
        // Both "harbor" and "harbor lights" are known. Stopping at the shorter one would make the
        // episode title "Lights Pilot".
        QTest::newRow("longest known show")
            << u"Harbor.Lights.Pilot.720p.mkv"_s << false << u"harbor lights"_s << u"Pilot"_s;
        QTest::newRow("year of the show") << u"Harbor.Lights.2014.The.Storm.HDTV.mkv"_s << false
                                          << u"harbor lights (2014)"_s << u"The Storm"_s;
        QTest::newRow("unknown show") << u"Deep.Oceans.Pilot.720p.mkv"_s << false << QString() << QString();
        // Within the current show no known title is needed: the whole name up to the tags becomes
        // the episode title, and the show title stays empty.
        QTest::newRow("unknown show within the current show")
            << u"Deep.Oceans.Pilot.720p.mkv"_s << true << QString() << u"Deep Oceans Pilot"_s;
        QTest::newRow("nothing after the show")
            << u"Harbor.Lights.720p.mkv"_s << false << QString() << QString();
        QTest::newRow("a season pack is no title")
            << u"Harbor.Lights.S01.x264.mkv"_s << false << QString() << QString();
        // The show is known, but a name with a season and episode marker is left to
        // detectEpisodes.
        QTest::newRow("numbers are read as numbers")
            << u"Harbor.Lights.S01E02.Pilot.mkv"_s << false << QString() << QString();
    }
    void splitsAtAKnownShow()
    {
        QFETCH(QString, name);
        QFETCH(bool, currentShowOnly);
        QFETCH(QString, title);
        QFETCH(QString, episodeTitle);
        const QStringList known = {u"harbor"_s, u"harbor lights"_s, u"harbor lights 2014"_s};
        // Brackets are removed before the lookup, so "harbor lights (2014)" matches the entry
        // "harbor lights 2014". The copy is needed because remove() changes the string and show is
        // const.
        const auto detected = detectByKnownShow(name, currentShowOnly, [&](const QString& show) {
            return known.contains(QString(show).remove(u'(').remove(u')'));
        });
        // An empty episodeTitle column means that nothing may be detected. The title column could
        // not say this, since the row within the current show expects a result with an empty
        // title.
        QCOMPARE(detected.has_value(), !episodeTitle.isEmpty());
        if (detected) {
            QCOMPARE(detected->title, title);
            QCOMPARE(detected->episodeTitle, episodeTitle);
            QVERIFY(detected->episodes.isEmpty());
        }
    }

    void readsAirDates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDate>("aired");
        QTest::newRow("year first, dots")
            << u"Late.Talk.2010.11.23.Guest.HDTV.x264.mkv"_s << u"late talk"_s << QDate(2010, 11, 23);
        QTest::newRow("year first, dashes")
            << u"Late Talk - 2019-02-05 - Guest.mp4"_s << u"late talk"_s << QDate(2019, 2, 5);
        // 23 cannot be a month, so the order is certain; in the next row the same holds for 11.23.
        QTest::newRow("day first") << u"Late Talk 23.11.2010.avi"_s << u"late talk"_s << QDate(2010, 11, 23);
        QTest::newRow("month first") << u"Late Talk 11.23.2010.avi"_s << u"late talk"_s
                                     << QDate(2010, 11, 23);
        // Both orders give the same day, so this date is not ambiguous, unlike 05.04.2015 in
        // readsNothingWhereNothingIsSure.
        QTest::newRow("same day and month")
            << u"Late Talk 04.04.2015.avi"_s << u"late talk"_s << QDate(2015, 4, 4);
    }
    // A name with an air date must not give episodes as well, although parts of a date could pass
    // for season and episode digits.
    void readsAirDates()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QDate, aired);
        const auto detected = detectEpisodes(name, false, true);
        QVERIFY(detected);
        QCOMPARE(detected->title, title);
        QCOMPARE(detected->airDate, aired);
        QVERIFY(detected->episodes.isEmpty());
    }

    // Names that say nothing sure: better no pair than a wrong one.
    void readsNothingWhereNothingIsSure_data()
    {
        QTest::addColumn<QString>("name");
        // This could be 5 April or 4 May, and nothing in the name decides it.
        QTest::newRow("ambiguous date") << u"Late Talk 05.04.2015.avi"_s;
        // There is no month 13 and no day 40. The digits must not be picked up by another form
        // once the date is rejected.
        QTest::newRow("impossible date") << u"Late.Talk.2010.13.40.mkv"_s;
        QTest::newRow("year and resolution only") << u"Some.Movie.2014.1080p.BluRay.x264.mkv"_s;
        QTest::newRow("season pack folder, no episode") << u"Show.S02.1080p.WEB/a1b2c3d4e5f6a7b8c9d0.mkv"_s;
        // "S01.x264" comes close to a season, an x and an episode, as in "S03xE04", but 264 is the
        // codec.
        QTest::newRow("codec after a season") << u"Show.S01.x264-GRP.mkv"_s;
        QTest::newRow("hash without a folder") << u"c48db7d2aeb040e8a920a9fd6effcbf4.mkv"_s;
        QTest::newRow("episode without a season folder") << u"/tv/Garden Club/Episode 7 - Roses.avi"_s;
        QTest::newRow("numbers only, no title") << u"/S02E06.mkv"_s;
        // The marker is readable, but "Videos" must not become the show title as "Little Bears"
        // does in readsTheForms.
        QTest::newRow("a collection folder names no show") << u"/home/me/Videos/S02E06.mkv"_s;
        QTest::newRow("sound channels in brackets") << u"Garden Club [5.1].mkv"_s;
        // The shape is that of "101-104" in readsAbsoluteNumbers, but these numbers are years.
        QTest::newRow("years after a dash are no range") << u"Docs - 2010-2014 [Box].mkv"_s;
        // The only number belongs to the season, and the episode word has none, so the 1 must not
        // be used for both.
        QTest::newRow("a dash before a season and episode word") << u"Garden Club - Season 1 Episode.avi"_s;
    }
    void readsNothingWhereNothingIsSure()
    {
        QFETCH(QString, name);
        const auto detected = detectEpisodes(name, false, true);
        // The message shows what was wrongly detected. The condition inside it keeps an empty
        // result from being dereferenced.
        QVERIFY2(!detected, qPrintable(detected ? detected->title + u" "_s + QString::number(detected->season)
                                                : QString()));
    }

    // Switched off, detection is the plain one, name for name.
    void offIsThePlainDetection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("currentShowOnly");
        for (const QString& name :
             {u"The.Flash.2014.S01E02.720p.mkv"_s, u"show s01e01e02"_s, u"Lost.Harbour.S02E05-08.WEB.mkv"_s,
              u"show.s01.e01.mkv"_s, u"new.series.117.hdtv-lol.mp4"_s,
              u"Late.Talk.2010.11.23.Guest.HDTV.x264.mkv"_s, u"D:\\TV\\Show\\Show - S04E06.mkv"_s,
              u"Harbor.Lights.S04E02/3f9a0c1d2b4e5f60718293a4b5c6d7e8.mkv"_s}) {
            // The name is also the row's label; the suffix on the next line tells its two rows
            // apart in the output.
            QTest::newRow(qPrintable(name)) << name << false;
            QTest::newRow(qPrintable(name + u" (current show)"_s)) << name << true;
        }
        QTest::newRow("no title within the current show") << u"S01E02.mkv"_s << true;
    }
    void offIsThePlainDetection()
    {
        QFETCH(QString, name);
        QFETCH(bool, currentShowOnly);
        // No expected values are written down here: the plain function is run on the same name,
        // and its answer is what detectEpisodes has to match.
        const auto plain = detectShowSeasonEpisode(name, currentShowOnly);
        const auto off = detectEpisodes(name, currentShowOnly, false);
        QCOMPARE(off.has_value(), plain.has_value());
        if (plain) {
            QCOMPARE(off->title, plain->title);
            QCOMPARE(off->season, plain->season);
            // The plain result holds one episode, so with the forms off "S02E05-08" may give only
            // one, not the four that readsTheForms expects.
            QCOMPARE(off->episodes, Episodes{plain->episode});
        }
    }

    // The name is nothing but a marker. For "/S02E06.mkv" without the limit to the current show
    // that gives no result; here the empty title is accepted.
    void currentShowOnlyAcceptsNamesWithoutTitle()
    {
        const auto detected = detectEpisodes(u"S01E02E03.mkv"_s, true, true);
        QVERIFY(detected);
        QCOMPARE(detected->title, QString());
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the comma inside the braces.
        QCOMPARE(detected->episodes, (Episodes{2, 3}));
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The class is declared in a
// source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(ExtendedAnalysisTest)
#include "tst_extendedanalysis.moc"

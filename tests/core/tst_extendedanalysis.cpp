// Reading the further name forms of AutoDetect: multi-episode files, release names without
// the usual marker, obfuscated names in release folders, air dates.
#include "autodetect/ExtendedAnalysis.h"
#include "autodetect/FilenameAnalysis.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo::autodetect;

using Episodes = QList<int>;

class ExtendedAnalysisTest : public QObject
{
    Q_OBJECT
private slots:
    // One block of rows per form, in the order the forms are tried.
    void readsTheForms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("season");
        QTest::addColumn<Episodes>("episodes");

        // The plain marker, and what follows it in a multi-episode file.
        QTest::newRow("plain: SxxEyy")
            << u"Lost.Harbour.S02E05.720p.HDTV.x264-GRP.mkv"_s << u"lost harbour"_s << 2 << Episodes{5};
        QTest::newRow("plain: E after E")
            << u"Lost.Harbour.S02E05E06.720p.mkv"_s << u"lost harbour"_s << 2 << Episodes{5, 6};
        QTest::newRow("plain: dash E")
            << u"Lost Harbour - S02E05-E06 - Twins.mkv"_s << u"lost harbour"_s << 2 << Episodes{5, 6};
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
        QTest::newRow("plain: 1x01-1x02")
            << u"lost.harbour.1x01-1x02.avi"_s << u"lost harbour"_s << 1 << Episodes{1, 2};
        QTest::newRow("plain: plus") << u"Little.Robot.S01E01+02.FRENCH.mkv"_s << u"little robot"_s << 1
                                     << Episodes{1, 2};
        QTest::newRow("plain: codec after it stays a codec")
            << u"Lost.Harbour.1x02x264.mkv"_s << u"lost harbour"_s << 1 << Episodes{2};
        QTest::newRow("plain: absolute numbers after a range")
            << u"Ninja Story - s04e03-04 - 113-114.mkv"_s << u"ninja story"_s << 4 << Episodes{3, 4};
        QTest::newRow("plain: title from the folders")
            << u"/tv/Little Bears/Season 2/S02E06 - Picnic.mp4"_s << u"little bears"_s << 2 << Episodes{6};

        // A separator or longer word between the numbers.
        QTest::newRow("loose: dotted")
            << u"Night.Shift.S03.E04.mkv"_s << u"night shift"_s << 3 << Episodes{4};
        QTest::newRow("loose: dashed")
            << u"Night_Shift-s03-e04-Rounds.mkv"_s << u"night shift"_s << 3 << Episodes{4};
        QTest::newRow("loose: xE") << u"Night Shift - S03xE04.avi"_s << u"night shift"_s << 3 << Episodes{4};
        QTest::newRow("loose: Ep") << u"Night.Shift.S3.Ep4.x265.mp4"_s << u"night shift"_s << 3
                                   << Episodes{4};
        QTest::newRow("loose: episode in parentheses") << u"Rounds - Night Shift S3 (Ep 4) (1080p).mp4"_s
                                                       << u"rounds   night shift"_s << 3 << Episodes{4};
        QTest::newRow("loose: dotted pair")
            << u"Night.Shift.S03.E04.E05"_s << u"night shift"_s << 3 << Episodes{4, 5};

        // Spanish releases: "Cap." with season and episode in one number.
        QTest::newRow("chapter") << u"El Barco - Temporada 2 [HDTV][Cap.207][Castellano]"_s << u"el barco"_s
                                 << 2 << Episodes{7};
        QTest::newRow("chapter range")
            << u"El.Barco.-.Temporada.12.720p[Cap.1203_1205]"_s << u"el barco"_s << 12 << Episodes{3, 4, 5};

        // A season word, then an episode word further on.
        QTest::newRow("season word then ep")
            << u"Cucina Italia - Stagione 4 (2019) 720p ep09.mkv"_s << u"cucina italia"_s << 4 << Episodes{9};
        QTest::newRow("season word then episode word")
            << u"Farm Friends (Season 3_ Episode 12)_VP9.webm"_s << u"farm friends"_s << 3 << Episodes{12};

        // "N of M".
        QTest::newRow("of: with season") << u"Rivers.Season.3.2of6.HDTV"_s << u"rivers"_s << 3 << Episodes{2};
        QTest::newRow("of: both counted")
            << u"Rivers.Season.3of4.5of8.HDTV"_s << u"rivers"_s << 3 << Episodes{5};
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
        QTest::newRow("digits: year skipped")
            << u"The.Clinic.2012.305.hdtv-lol.mp4"_s << u"the clinic (2012)"_s << 3 << Episodes{5};
        QTest::newRow("digits: resolution skipped")
            << u"The Clinic 412 1080p"_s << u"the clinic"_s << 4 << Episodes{12};
        QTest::newRow("digits: bracketed")
            << u"The Office [502] Dinner.avi"_s << u"the office"_s << 5 << Episodes{2};
        QTest::newRow("digits: title with a number")
            << u"the.404.210.hdtv-lol.mp4"_s << u"the 404"_s << 2 << Episodes{10};

        // Part N.
        QTest::newRow("part") << u"Deep.Oceans.Part.2.720p.mkv"_s << u"deep oceans"_s << 1 << Episodes{2};
        QTest::newRow("part in a season folder")
            << u"/docs/Deep Oceans/Series 2/Deep.Oceans.Pt3.mkv"_s << u"deep oceans"_s << 2 << Episodes{3};

        // Fan subtitles: a dash, the number, then brackets or the end.
        QTest::newRow("fansub: season named")
            << u"[SubGroup] Sky Knights S2 - 11 [1080p].mkv"_s << u"sky knights"_s << 2 << Episodes{11};
        QTest::newRow("fansub: season 1")
            << u"Sky Knights - 12 (720p).mkv"_s << u"sky knights"_s << 1 << Episodes{12};
        QTest::newRow("fansub: version")
            << u"[Grp] Sky Knights - 07v2 [720p][ABCD1234].mkv"_s << u"sky knights"_s << 1 << Episodes{7};

        // Unreadable file names in readable release folders.
        QTest::newRow("folder: hash")
            << u"Harbor.Lights.S04E02.1080p.WEB-GRP/3f9a0c1d2b4e5f60718293a4b5c6d7e8.mkv"_s
            << u"harbor lights"_s << 4 << Episodes{2};
        QTest::newRow("folder: random letters that look like a marker")
            << u"Harbor.Lights.S04E03.720p.WEB/kQx7s2E5pLmNw9ZrTu.mkv"_s << u"harbor lights"_s << 4
            << Episodes{3};
        QTest::newRow("folder: written backwards")
            << u"Harbor.Lights.S04E04.1080p.WEB-DL-GRP/PRG-LD-BEW.p0801.40E40S.sthgiL.robraH.mkv"_s
            << u"harbor lights"_s << 4 << Episodes{4};
        QTest::newRow("folder: numbers without a marker")
            << u"Harbor.Lights.S04E05.720p.WEB/170412_03.mkv"_s << u"harbor lights"_s << 4 << Episodes{5};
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
        const auto detected = detectEpisodes(name, false, true);
        QVERIFY(detected);
        QCOMPARE(detected->title, title);
        QCOMPARE(detected->season, season);
        QCOMPARE(detected->episodes, episodes);
        QVERIFY(!detected->airDate.isValid());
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
        QTest::newRow("day first") << u"Late Talk 23.11.2010.avi"_s << u"late talk"_s << QDate(2010, 11, 23);
        QTest::newRow("month first") << u"Late Talk 11.23.2010.avi"_s << u"late talk"_s
                                     << QDate(2010, 11, 23);
        QTest::newRow("same day and month")
            << u"Late Talk 04.04.2015.avi"_s << u"late talk"_s << QDate(2015, 4, 4);
    }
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
        QTest::newRow("ambiguous date") << u"Late Talk 05.04.2015.avi"_s;
        QTest::newRow("impossible date") << u"Late.Talk.2010.13.40.mkv"_s;
        QTest::newRow("year and resolution only") << u"Some.Movie.2014.1080p.BluRay.x264.mkv"_s;
        QTest::newRow("season pack folder, no episode") << u"Show.S02.1080p.WEB/a1b2c3d4e5f6a7b8c9d0.mkv"_s;
        QTest::newRow("codec after a season") << u"Show.S01.x264-GRP.mkv"_s;
        QTest::newRow("hash without a folder") << u"c48db7d2aeb040e8a920a9fd6effcbf4.mkv"_s;
        QTest::newRow("episode without a season folder") << u"/tv/Garden Club/Episode 7 - Roses.avi"_s;
        QTest::newRow("numbers only, no title") << u"/S02E06.mkv"_s;
    }
    void readsNothingWhereNothingIsSure()
    {
        QFETCH(QString, name);
        const auto detected = detectEpisodes(name, false, true);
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
            QTest::newRow(qPrintable(name)) << name << false;
            QTest::newRow(qPrintable(name + u" (current show)"_s)) << name << true;
        }
        QTest::newRow("no title within the current show") << u"S01E02.mkv"_s << true;
    }
    void offIsThePlainDetection()
    {
        QFETCH(QString, name);
        QFETCH(bool, currentShowOnly);
        const auto plain = detectShowSeasonEpisode(name, currentShowOnly);
        const auto off = detectEpisodes(name, currentShowOnly, false);
        QCOMPARE(off.has_value(), plain.has_value());
        if (plain) {
            QCOMPARE(off->title, plain->title);
            QCOMPARE(off->season, plain->season);
            QCOMPARE(off->episodes, Episodes{plain->episode});
        }
    }

    void currentShowOnlyAcceptsNamesWithoutTitle()
    {
        const auto detected = detectEpisodes(u"S01E02E03.mkv"_s, true, true);
        QVERIFY(detected);
        QCOMPARE(detected->title, QString());
        QCOMPARE(detected->episodes, (Episodes{2, 3}));
    }
};

QTEST_GUILESS_MAIN(ExtendedAnalysisTest)
#include "tst_extendedanalysis.moc"

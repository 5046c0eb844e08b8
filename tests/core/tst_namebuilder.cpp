// File names, folder paths and previews built from format strings, against real rows.
#include "TestSupport.h"
#include "db/Prefs.h"
#include "naming/MoveToFolder.h"
#include "naming/NameBuilder.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;
using naming::NameBuilder;

namespace {

// One show in English (and German), episodes of seasons 0, 2 and 3, a second show named
// with its year by default, one file with probed codecs, and rename-list rows: episode 1 alone, 21 with two
// merged episodes, 24 merged across seasons.
const QString catalogue =
    u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, tvdbid, "
    u"NameYearDefault,"
    u" maxlen_airseason, maxlen_airepisode, maxlen_airepisode_cont, maxlen_dvdseason, maxlen_dvdepisode)"
    u" VALUES (72449, 'TVDB', 'en', 'Stargate SG-1', 'Stargate SG-1 (1997)', '1997', 72449, 0, 1, 2, 3, 1, "
    u"2);"
    u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, tvdbid)"
    u" VALUES (72449, 'TVDB', 'de', 'Stargate Kommando SG-1', 'Stargate Kommando SG-1 (1997)', '1997', "
    u"72449);"
    u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, tvdbid, "
    u"NameYearDefault) VALUES (5, 'TVMAZE', 'en', '../../etc', '../../etc (2001)', '2001', -1, 1);"
    u"INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider, firstaired, "
    u"airseason,"
    u" airepisode, airepisode_cont, dvdseason, dvdepisode, dvdepisode_cont, title) VALUES"
    u" (1, 101, 72449, 'en', 'TVDB', '1998-08-07', 2, 7, 29, 2, 8, 30, 'Message in a bottle'),"
    u" (2, 102, 72449, 'en', 'TVDB', '1998-08-14', 2, 8, 30, 2, 9, 31, 'Family'),"
    u" (3, 103, 72449, 'en', 'TVDB', '1998-08-21', 2, 9, 31, 2, 10, 32, 'Secrets'),"
    u" (4, 104, 72449, 'en', 'TVDB', '1999-06-25', 3, 1, 45, 3, 1, 45, 'Into the Fire'),"
    u" (5, 105, 72449, 'en', 'TVDB', '1998-01-01', 0, 1, 1, 0, 1, 1, 'Special'),"
    u" (6, 106, 72449, 'en', 'TVDB', '1998-09-01', 2, 10, 32, 2, 11, 33, 'Show [Part 1] 100%Real %S'),"
    u" (10, 101, 72449, 'de', 'TVDB', '1998-08-07', 2, 7, 29, 2, 8, 30, 'Botschaft'),"
    u" (20, 201, 5, 'en', 'TVMAZE', '2001-01-01', 1, 1, 1, 1, 1, 1, 'a/b'),"
    u" (21, 202, 5, 'en', 'TVMAZE', '2001-01-08', 1, 2, 2, 1, 2, 2, '/etc'),"
    u" (22, 203, 5, 'en', 'TVMAZE', '2001-01-15', 1, 3, 3, 1, 3, 3, '.'),"
    u" (23, 204, 5, 'en', 'TVMAZE', '2001-01-22', 1, 4, 4, 1, 4, 4, '?'),"
    u" (24, 205, 5, 'en', 'TVMAZE', '2001-01-29', 1, 5, 5, 1, 5, 5, '  Line' || char(10) || 'Break'"
    u" || char(9) || 'Tab' || char(27) || 'Esc' || char(13, 10)),"
    u" (25, 206, 5, 'en', 'TVMAZE', '2001-02-05', 1, 6, 6, 1, 6, 6, 'Ärger ärgert Kelvin ' || char(8490));"
    u"INSERT INTO rename_files (fileid, cleanfilename, fullfilename, audiocodec, audiochannels, audiolayout,"
    u" videocodec, videoresolution, videoformat) VALUES"
    u" (1, 'file1', '/tv/in/file1.MKV', 'AC3', '6ch', '5.1', 'H264', '1920x1080', '1080p'),"
    u" (2, 'file2', '/tv/in/file2', '', '', '', '', '', '');"
    u"INSERT INTO rename_episodes (episodeid, title, firstaired, row, fileid, dvdorder, continiousnumbering) "
    u"VALUES"
    u" (1, 'Message in a bottle', '1998-08-07', 0, 1, 0, 0),"
    u" (2, 'Family', '1998-08-14', 1, 2, 0, 0),"
    u" (4, 'Into the Fire', '1999-06-25', 2, 0, 1, 0),"
    u" (5, 'Special', '1998-01-01', 3, 0, 0, 0),"
    u" (3, 'Secrets', '1998-08-21', 4, 0, 0, 1),"
    u" (6, 'Show', '1998-09-01', 5, 0, 0, 0),"
    u" (10, 'Botschaft', '1998-08-07', 6, 0, 0, 0);"
    u"INSERT INTO rename_linked VALUES (2, 3), (2, 6), (4, 1);"_s;

// Applies settings written as "Name=value;Name=value" to the preferences. An unknown name fails
// the check and is printed, so a misspelt setting in a data row cannot go unnoticed. An empty text
// changes nothing and leaves the defaults in force.
void applyPrefs(db::Prefs& prefs, const QString& settings)
{
    for (const QString& setting : settings.split(u';', Qt::SkipEmptyParts)) {
        const QString name = setting.section(u'=', 0, 0);
        const db::PrefColumn* column = db::findPrefColumn(name);
        QVERIFY2(column, qPrintable(name));
        // An empty string from setPrefFromText means success. The value is everything after the
        // first "=", so it may contain that character itself.
        QCOMPARE(db::setPrefFromText(prefs, *column, setting.section(u'=', 1)), QString());
    }
}

} // namespace

// The previews for the ids -1 (one episode) and -2 (merged episodes); otherwise the cached
// episode, or the rename-list entry of the episode.
QString built(NameBuilder& names, const QString& format, qint64 id, bool fromRenameList,
              naming::EpisodeOrder order, naming::NameOptions options)
{
    // Negative ids never reach the database: -2 asks for the merged sample, and any other one,
    // such as -7, for the single sample.
    if (id < 0)
        return names.renderer().render(format, naming::NameRenderer::preview(id == -2), options);
    // The order is passed for a bare episode only, because a rename-list row carries its own DVD
    // and continuous flags.
    return fromRenameList ? names.renameRowName(format, id, options)
                          : names.episodeName(format, id, order, options);
}

// Builds names from format strings at three levels: from fixed sample values, from rows of the
// database, and from values set by hand. Most tests are tables whose rows go through built(),
// which picks the source by the id and the rename-list flag. The later tests cover what a format
// and catalogue text may do to a path, the order in which replacements are applied, and the
// creation of the destination folder.
class NameBuilderTest : public QObject
{
    Q_OBJECT
private:
    // Set up by init before each test function and data row, so preferences changed by one row are
    // back at their defaults for the next.
    std::unique_ptr<test::SessionFixture> m_fixture;

private slots:
    void init()
    {
        m_fixture = std::make_unique<test::SessionFixture>();
        // The inserts run in order, and the tests depend on the ids given in them; the links in
        // rename_linked name episode ids.
        QVERIFY(m_fixture->db().execScript(catalogue).ok());
    }

    void previews_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("episodeId");
        QTest::addColumn<bool>("addExtension");
        QTest::addColumn<bool>("keepSlashes");
        QTest::addColumn<QString>("prefs");
        QTest::addColumn<QString>("expected");
        // The bracketed part is a block, rendered for the further episodes of a merged file and
        // dropped for a single one.
        const QString standard = u"%NFY - %SZx%EZ[x%EZ] - %T"_s;
        QTest::newRow("single preview with extension")
            << standard << qint64(-1) << true << false << QString()
            << u"Stargate SG-1 (1997) - 02x07 - Message in a bottle.mp4"_s;
        // The first episode fills the text outside the block and episode 8 fills the block, giving
        // "02x07" and then "x08".
        QTest::newRow("merged preview") << standard << qint64(-2) << false << false << QString()
                                        << u"Stargate SG-1 (1997) - 02x07x08 - Message in a bottle"_s;
        // Each block is filled by itself for the second episode: "-e8" in one place and ", Family"
        // in the other.
        QTest::newRow("merged preview, two blocks")
            << u"s%Se%E[-e%E] - %T[, %T]"_s << qint64(-2) << false << false << QString()
            << u"s2e7-e8 - Message in a bottle, Family"_s;
        QTest::newRow("folder path keeps slashes") << u"%N (%Y)/Season %SZ/"_s << qint64(-1) << false << true
                                                   << QString() << u"Stargate SG-1 (1997)/Season 02/"_s;
        // A digit directly after %S is a width, so season 2 with width 3 becomes "002".
        QTest::newRow("forced width")
            << u"%S3x%E"_s << qint64(-1) << false << false << QString() << u"002x7"_s;
        // The first %S is %SZ and carries no digit, so no width is in force. The later %S3 is then
        // season 2 followed by a plain 3, which reads "23".
        QTest::newRow("only the first %S is examined for a width")
            << u"%SZ - %S3"_s << qint64(-1) << false << false << QString() << u"02 - 23"_s;
        // A 0 is no width: season 2 is written as it is and the 0 stays as text behind it.
        QTest::newRow("width digit 0 writes nothing")
            << u"%S0"_s << qint64(-1) << false << false << QString() << u"20"_s;
        // Longer codes have to be tried first. Were %t matched before %tvdbid, the title followed
        // by "vdbid" would appear instead of the id.
        QTest::newRow("codes ignore case, longest first")
            << u"%nfy,%tvdbid,%t,%d,%y"_s << qint64(-1) << false << false << QString()
            << u"Stargate SG-1 (1997),72449,Message in a bottle,1998-08-07,1997"_s;
        QTest::newRow("other id behaves like -1")
            << u"%E[x%E]"_s << qint64(-7) << false << false << QString() << u"7"_s;
        // A period between the percent sign and the letter belongs to the code and is written in
        // front of the value.
        QTest::newRow("media codes with period")
            << u"%N%.A%.C%.L%.V%.R%.F"_s << qint64(-1) << false << false << QString()
            << u"Stargate SG-1.AC3.6ch.5.1.H264.1280x720.720p"_s;
        QTest::newRow("H264 as x264")
            << u"%V"_s << qint64(-1) << false << false << u"ReplaceH264=1"_s << u"x264"_s;
        // The samples show two digits even with the option off; for cached episodes the same
        // setting gives "2x07", as a row of fromTheDatabase_data shows.
        QTest::newRow("two-digit numbers off keep the sample widths")
            << u"%SZx%EZ"_s << qint64(-1) << false << false << u"SeasonNrAtLeast2Chars=0"_s << u"02x07"_s;
        QTest::newRow("caps: first character")
            << u"%T"_s << qint64(-1) << false << false << u"SetCapsTitles=1"_s << u"Message in a bottle"_s;
        // The rest of a word is lowered as well, so "SG-1" turns into "Sg-1".
        QTest::newRow("caps: every word") << u"%N - %T"_s << qint64(-1) << false << false
                                          << u"SetCapsTitles=2"_s << u"Stargate Sg-1 - Message In A Bottle"_s;
        QTest::newRow("caps: upper") << u"%T"_s << qint64(-1) << false << false << u"SetCapsTitles=3"_s
                                     << u"MESSAGE IN A BOTTLE"_s;
        QTest::newRow("caps: lower, not the year")
            << u"%NFY"_s << qint64(-1) << false << false << u"SetCapsTitles=4"_s << u"stargate sg-1 (1997)"_s;
        QTest::newRow("upper-case extension")
            << u"%E"_s << qint64(-1) << true << false << u"SetCapsExtensions=1"_s << u"7.MP4"_s;
        // A format without any code would name all files alike; the result is empty, and not even
        // the requested extension is added.
        QTest::newRow("no code gives nothing")
            << u"plain text"_s << qint64(-1) << true << false << QString() << QString();
        // The default list at work: colon and question mark are dropped, asterisks become x,
        // quotes become backticks, the slash an underscore and the bar a period.
        QTest::newRow("replacement characters")
            << u"%N: what? *yes* \"a\"/b|c"_s << qint64(-1) << false << false << QString()
            << u"Stargate SG-1 what xyesx `a`_b.c"_s;
        QTest::newRow("surrounding blanks trimmed")
            << u"  %E \t"_s << qint64(-1) << false << false << QString() << u"7"_s;
    }
    void previews()
    {
        QFETCH(QString, format);
        QFETCH(qint64, episodeId);
        QFETCH(bool, addExtension);
        QFETCH(bool, keepSlashes);
        QFETCH(QString, prefs);
        QFETCH(QString, expected);
        db::Prefs& p = m_fixture->session->prefs();
        applyPrefs(p, prefs);
        NameBuilder names(m_fixture->db(), p, u"en"_s);
        // The sample ids ignore the episode order, so an empty one is passed.
        QCOMPARE(built(names, format, episodeId, false, {},
                       {.addExtension = addExtension, .keepSlashes = keepSlashes}),
                 expected);
    }

    void fromTheDatabase_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("episodeId");
        QTest::addColumn<bool>("fromRenameList");
        // The dvd and continuous columns are handed over as the wanted order; rows taken from the
        // rename list must not be affected by them.
        QTest::addColumn<bool>("dvd");
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<QString>("prefs");
        QTest::addColumn<QString>("expected");
        const QString standard = u"%NFY - %SZx%EZ[x%EZ] - %T"_s;
        QTest::newRow("bare episode, aired order")
            << standard << qint64(1) << false << false << false << QString()
            << u"Stargate SG-1 (1997) - 02x07 - Message in a bottle"_s;
        // Episode 1 is number 7 as aired but number 8 on DVD.
        QTest::newRow("bare episode, DVD order")
            << u"%SZx%EZ"_s << qint64(1) << false << true << false << QString() << u"02x08"_s;
        // Continuous number 29 is padded to three digits, the width stored for such numbers with
        // the show.
        QTest::newRow("bare episode, continuous uses its width")
            << u"%EZ"_s << qint64(1) << false << false << true << QString() << u"029"_s;
        // Both order flags are set in this row, yet the list entry has neither, so the aired
        // number 7 is used. The entry has no linked episodes, so the block goes.
        QTest::newRow("rename-list row alone: block vanishes")
            << standard << qint64(1) << true << true << true << QString()
            << u"Stargate SG-1 (1997) - 02x07 - Message in a bottle"_s;
        // Episodes 3 and 6 are linked to episode 2, and each block is repeated for both of them.
        // In a block the brackets of the title "Show [Part 1]" are removed, while its "%S" stays
        // plain text.
        QTest::newRow("row with two merged episodes")
            << u"%SZx%EZ[x%EZ] %T[ + %T]"_s << qint64(2) << true << false << false << QString()
            << u"02x08x09x10 Family + Secrets + Show Part 1 100%Real %S"_s;
        // The list entry of episode 4 has DVD order set and is merged with episode 1. On DVD these
        // are 3x01 and 2x08, and the lower one leads, so the name starts from 2x08 although the
        // entry belongs to episode 4.
        QTest::newRow("row order is its own: DVD")
            << u"%SZx%EZ"_s << qint64(4) << true << false << false << QString() << u"02x08"_s;
        // The block holds no season code, so 3x01 shows up as "x01" behind the season of the first
        // episode.
        QTest::newRow("merged across seasons: lowest first")
            << u"%SZx%EZ[x%EZ] %T"_s << qint64(4) << true << false << false << QString()
            << u"02x08x01 Message in a bottle"_s;
        QTest::newRow("row's continuous numbering")
            << u"%EZ"_s << qint64(3) << true << false << false << QString() << u"031"_s;
        QTest::newRow("season 0 padded")
            << u"%SZx%EZ"_s << qint64(5) << true << false << false << QString() << u"00x01"_s;
        // Without the two-digit minimum the widths stored with the show apply: 1 for the season, 2
        // for the episode.
        QTest::newRow("two-digit numbers off") << u"%SZx%EZ"_s << qint64(1) << false << false << false
                                               << u"SeasonNrAtLeast2Chars=0"_s << u"2x07"_s;
        // The option outranks a forced width: season 0 is a single "0" despite the 3.
        QTest::newRow("season 0 without zeros, forced width")
            << u"%S3x%EZ"_s << qint64(5) << true << false << false << u"NoZerosForSeason0=1"_s << u"0x01"_s;
        // The "03" is season 0 followed by a plain 3, because the first %S in the format has no
        // width digit.
        QTest::newRow("season 0 without zeros") << u"%SZx%EZ %S3"_s << qint64(5) << true << false << false
                                                << u"NoZerosForSeason0=1"_s << u"0x01 03"_s;
        // Stored codecs are used only with EnableFFprobe on; H264 is then changed to x264 by the
        // second setting.
        QTest::newRow("probed codecs reach the name")
            << u"%N%.A%.V%.F"_s << qint64(1) << true << false << false << u"EnableFFprobe=1;ReplaceH264=1"_s
            << u"Stargate SG-1.AC3.x264.1080p"_s;
        // With the option off the codes vanish together with their periods, even though file 1 has
        // stored values. The samples of the preview must not show through, and the blank left
        // before the dropped block is trimmed.
        QTest::newRow("codecs off: no sample values")
            << u"%N%.A%.V [%A]"_s << qint64(1) << true << false << false << QString() << u"Stargate SG-1"_s;
        // A bare episode has no file, so media codes stay empty even with the option on.
        QTest::newRow("bare episode: no sample values")
            << u"%N%.A%C"_s << qint64(1) << false << false << false << u"EnableFFprobe=1"_s
            << u"Stargate SG-1"_s;
        QTest::newRow("empty stored codec vanishes") << u"%N%.A"_s << qint64(2) << true << false << false
                                                     << u"EnableFFprobe=1"_s << u"Stargate SG-1"_s;
        // The stored title contains "%S" and "%R". Inserted text must not be searched for codes
        // again, or season and resolution would replace parts of the title.
        QTest::newRow("title brackets outside a block stay")
            << u"%T"_s << qint64(6) << false << false << false << QString() << u"Show [Part 1] 100%Real %S"_s;
        QTest::newRow("catalogue codes are not expanded")
            << u"%T"_s << qint64(6) << true << false << false << QString() << u"Show [Part 1] 100%Real %S"_s;
        // The German list entry needs German as the default language, because the test builds its
        // names in that language; the show name then comes from the German row as well.
        QTest::newRow("show in the episode's language")
            << u"%N - %T"_s << qint64(10) << true << false << false << u"DefaultLanguage=de"_s
            << u"Stargate Kommando SG-1 - Botschaft"_s;
        QTest::newRow("%NY: show without the year by default")
            << u"%NY"_s << qint64(1) << false << false << false << QString() << u"Stargate SG-1"_s;
        // This show has NameYearDefault set, so %NY includes the year where %N does not. The
        // slashes in its name become underscores.
        QTest::newRow("%NY: show with the year by default")
            << u"%NY + %N"_s << qint64(20) << false << false << false << QString()
            << u".._.._etc (2001) + .._.._etc"_s;
        QTest::newRow("no TheTVDB id")
            << u"[%TVDBID]%N"_s << qint64(20) << false << false << false << QString() << u".._.._etc"_s;
        QTest::newRow("slash never in a file name")
            << u"%T"_s << qint64(20) << false << false << false << QString() << u"a_b"_s;
        // An episode that cannot be read gives this fixed text instead of a half-filled name.
        QTest::newRow("missing episode")
            << standard << qint64(999) << false << false << false << QString() << u"NAME BUILDING FAILED"_s;
        // Episode 10 exists in German only, while the builder works in English; for a bare episode
        // that counts as not found.
        QTest::newRow("episode of another language")
            << standard << qint64(10) << false << false << false << QString() << u"NAME BUILDING FAILED"_s;
        QTest::newRow("no rename-list row")
            << standard << qint64(20) << true << false << false << QString() << u"NAME BUILDING FAILED"_s;
        // Unlike a bare episode, a list entry still gives a name here: show and title are empty,
        // the numbers are zero, and the date is kept.
        QTest::newRow("row whose episode lacks the language")
            << u"%N,%SZx%EZ,%T,%D"_s << qint64(10) << true << false << false << QString()
            << u",00x00,,1998-08-07"_s;
    }
    void fromTheDatabase()
    {
        QFETCH(QString, format);
        QFETCH(qint64, episodeId);
        QFETCH(bool, fromRenameList);
        QFETCH(bool, dvd);
        QFETCH(bool, continuous);
        QFETCH(QString, prefs);
        QFETCH(QString, expected);
        db::Prefs& p = m_fixture->session->prefs();
        applyPrefs(p, prefs);
        // The builder takes its language from the preferences, so they have to be applied before
        // it is made.
        NameBuilder names(m_fixture->db(), p, p.DefaultLanguage);
        QCOMPARE(built(names, format, episodeId, fromRenameList, {dvd, continuous, {}}, {}), expected);
    }

    void renderingOneFormat_data()
    {
        // These rows fill title and video codec by hand; season and episode keep their initial
        // value 0, which the rows on season 0 rely on.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("videoCodec");
        QTest::addColumn<QString>("prefs");
        QTest::addColumn<QString>("expected");
        // The apostrophe becomes a backtick and also starts a new word, hence the capital T in
        // "Don`T".
        QTest::newRow("apostrophe separates words")
            << u"%T"_s << u"don't look back"_s << QString() << u"SetCapsTitles=2"_s << u"Don`T Look Back"_s;
        QTest::newRow("every separator starts a word")
            << u"%T"_s << u"a(b)c,d-e.f_g`h"_s << QString() << u"SetCapsTitles=2"_s << u"A(B)C,D-E.F_G`H"_s;
        QTest::newRow("HEVC is no H.26x")
            << u"%V"_s << QString() << u"HEVC"_s << u"ReplaceH264=1"_s << u"HEVC"_s;
        // The h is matched in either case and the number is kept, so h265 becomes x265.
        QTest::newRow("h265 becomes x265")
            << u"%V"_s << QString() << u"h265"_s << u"ReplaceH264=1"_s << u"x265"_s;
        QTest::newRow("codec kept without the option")
            << u"%V"_s << QString() << u"H264"_s << QString() << u"H264"_s;
        // The option drops the padding of the season alone; episode 0 is still written as "00".
        QTest::newRow("no zeros for season 0 keeps the zeros of episode 0")
            << u"%SZx%EZ"_s << QString() << QString() << u"NoZerosForSeason0=1"_s << u"0x00"_s;
        QTest::newRow("season 0 padded without the option")
            << u"%SZx%EZ"_s << QString() << QString() << QString() << u"00x00"_s;
        // With no codec the period of "%.V" goes too, so "a" and "b" meet.
        QTest::newRow("empty codec takes its period")
            << u"a%.Vb"_s << QString() << QString() << QString() << u"ab"_s;
    }
    void renderingOneFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, title);
        QFETCH(QString, videoCodec);
        QFETCH(QString, prefs);
        QFETCH(QString, expected);
        db::Prefs& p = m_fixture->session->prefs();
        applyPrefs(p, prefs);
        NameBuilder names(m_fixture->db(), p, u"en"_s);
        naming::NameValues values;
        values.title = title;
        values.videoCodec = videoCodec;
        QCOMPARE(names.renderer().replaceFormatCodes(format, values, false), expected);
    }

    void extensionComesFromThePairedFile()
    {
        NameBuilder names(m_fixture->db(), m_fixture->session->prefs(), u"en"_s);
        // The extension of "/tv/in/file1.MKV" comes out in lower case, since SetCapsExtensions is
        // not set here.
        QCOMPARE(built(names, u"%E"_s, 1, true, {}, {.addExtension = true}), u"7.mkv"_s);
        QCOMPARE(built(names, u"%E"_s, 2, true, {}, {.addExtension = true}),
                 u"8"_s); // file without extension
    }

    // One builder lives as long as the list and keeps where each episode stands; every change
    // of the list must still be seen.
    void renameRowsFollowChangesOfTheList()
    {
        const db::Database& db = m_fixture->db();
        // One builder for the whole test, because a fresh one would have nothing remembered that
        // could be out of date.
        NameBuilder names(db, m_fixture->session->prefs(), u"en"_s);
        const QString format = u"%SZx%EZ[x%EZ] %T"_s;
        QCOMPARE(built(names, format, 1, true, {}, {}), u"02x07 Message in a bottle"_s);
        QCOMPARE(built(names, format, 2, true, {}, {}), u"02x08x09x10 Family"_s);

        // Just the list entries go; the links of episode 2 in rename_linked stay and count again
        // once the episode is back.
        QVERIFY(db.exec(u"DELETE FROM rename_episodes WHERE episodeid IN (1, 2)"_s).ok());
        QCOMPARE(built(names, format, 1, true, {}, {}), u"NAME BUILDING FAILED"_s);
        // New rows, the freed row ids taken by other episodes than before.
        QVERIFY(db.exec(u"INSERT INTO rename_episodes (rowid, episodeid, title, firstaired, dvdorder)"
                        u" VALUES (1, 2, 'Family', '1998-08-14', 1), (2, 1, 'Message', '1998-08-07', 1)"_s)
                    .ok());
        // DVD order of the new entry gives episode 8. The title is the catalogue's, not the
        // shorter "Message" stored in the list entry.
        QCOMPARE(built(names, format, 1, true, {}, {}), u"02x08 Message in a bottle"_s);
        // Episodes 2, 3 and 6 are numbers 9, 10 and 11 on DVD, and the surviving links bring them
        // together again.
        QCOMPARE(built(names, format, 2, true, {}, {}), u"02x09x10x11 Family"_s);
        // The last argument names the row where the episode is expected; row 1 does hold episode
        // 2.
        QCOMPARE(names.renameRowName(format, 2, {}, 1), u"02x09x10x11 Family"_s);
        // A row id that no longer holds the episode is not taken for it.
        QCOMPARE(names.renameRowName(format, 2, {}, 2), u"02x09x10x11 Family"_s);
    }

    void userRemovedSlashPairStillNoSlash()
    {
        db::Prefs& p = m_fixture->session->prefs();
        // Takes the slash out of the replacement list, as a user may do in the settings.
        p.ReplaceChars.removeIf([](const db::ReplaceChar& pair) { return pair.original == u"/"_s; });
        NameBuilder names(m_fixture->db(), p, u"en"_s);
        // A file name must stay a single path component, so the slash becomes an underscore even
        // without its pair.
        QCOMPARE(built(names, u"%T"_s, 20, false, {}, {}), u"a_b"_s);
        // In a folder path the slash of the title separates folders once the list no longer
        // replaces it.
        QCOMPARE(built(names, u"%T/"_s, 20, false, {}, {.keepSlashes = true}), u"a/b/"_s);
    }

    // Catalogue text cannot lead out of the destination; the user's own format can.
    void folderPathsStayInsideTheirBase_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("episodeId");
        QTest::addColumn<QString>("expected");
        // The stored name is "../../etc". Each ".." folder that comes from it is turned into an
        // underscore, so the path goes down from its base and not up.
        QTest::newRow("dot folders of a show name")
            << u"%N/Season %S/"_s << qint64(20) << u"_/_/etc/Season 1/"_s;
        // Here the ".." is written in the format itself, which is the user's choice and is kept.
        QTest::newRow("the user's parent folder stays")
            << u"../sorted/%N/"_s << qint64(1) << u"../sorted/Stargate SG-1/"_s;
        QTest::newRow("the user's leading slash stays") << u"/%T/"_s << qint64(20) << u"/a/b/"_s;
        // The title is "/etc"; its slash at the very start would make the path absolute, so it
        // becomes an underscore.
        QTest::newRow("a title cannot make the path absolute") << u"%T/"_s << qint64(21) << u"_etc/"_s;
        // The format's ".." and the title "/etc" would join to "../etc". Because catalogue text
        // had a part in forming the dot folder, the folder is replaced.
        QTest::newRow("a title cannot cut a dot folder off the format")
            << u"..%T/"_s << qint64(21) << u"_/etc/"_s;
        QTest::newRow("a title that is a dot") << u"%T/x/"_s << qint64(22) << u"_/x/"_s;
        // Neither part is a parent folder by itself, but the title "." and the format's "." would
        // make "..", so the check has to look at the joined text.
        QTest::newRow("a title dot next to the format's dot") << u"%T./"_s << qint64(22) << u"_/"_s;
        // The title "?" is deleted by the replacement list, leaving ".." between the slashes. The
        // check must therefore see the folder as it stands after replacement.
        QTest::newRow("a deleted character of a title joins the format's dots")
            << u"x/.%T./"_s << qint64(23) << u"x/_/"_s;
        QTest::newRow("a deleted title before the format's dots") << u"%T../"_s << qint64(23) << u"_/"_s;
        QTest::newRow("a deleted title after the format's dots") << u"x/..%T"_s << qint64(23) << u"x/_"_s;
        // With a real name between the dots this is an ordinary folder name, so both dots stay.
        QTest::newRow("the format's dots around a plain title")
            << u"x/.%N./"_s << qint64(1) << u"x/.Stargate SG-1./"_s;
    }
    void folderPathsStayInsideTheirBase()
    {
        QFETCH(QString, format);
        QFETCH(qint64, episodeId);
        QFETCH(QString, expected);
        NameBuilder names(m_fixture->db(), m_fixture->session->prefs(), u"en"_s);
        QCOMPARE(built(names, format, episodeId, false, {}, {.keepSlashes = true}), expected);
    }

    // The finished name passes the list once as a whole; repeat blocks are rendered (and pass
    // the list) on their own first. Pairs are written "search>replacement", separated by "|".
    void replacementCharacters_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("episodeId");
        QTest::addColumn<bool>("fromRenameList");
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("expected");
        const QString standard = u"%SZx%EZ[x%EZ]"_s;
        // The zero is replaced in the text before the block and inside it: 02, 07 and 08 become
        // o2, o7 and o8.
        QTest::newRow("a digit pair leaves merged blocks intact")
            << standard << qint64(-2) << false << u"0>o"_s << u"o2xo7xo8"_s;
        QTest::newRow("a digit pair on a merged row")
            << standard << qint64(2) << true << u"0>o"_s << u"o2xo8xo9x1o"_s;
        // The block "x8" becomes "xx8" by itself, then the whole "7xx8" goes through the list and
        // gives "7xxxx8".
        QTest::newRow("block text passes the list twice")
            << u"%E[x%E]"_s << qint64(-2) << false << u"x>xx"_s << u"7xxxx8"_s;
        // One blank ends the text before the block and one begins the block. Only the pass over
        // the whole name sees the two together and makes them one.
        QTest::newRow("a pair across the edge of a block")
            << u"%E [ x%E]"_s << qint64(-2) << false << u"  > "_s << u"7 x8"_s;
        // These private-use characters around a digit could be mistaken for an internal mark
        // holding a place for a block; written in a format, they have to come through unchanged.
        QTest::newRow("private-use characters of the format stay")
            << u"%E\uE0000\uE001[x%E]"_s << qint64(-2) << false << QString() << u"7\uE0000\uE001x8"_s;
        // The two blocks differ in case alone, and the second is given the text of the first, so
        // its capital X appears as a small one.
        QTest::newRow("a block written twice in other case")
            << u"%E[x%E][X%e]"_s << qint64(-2) << false << QString() << u"7x8x8"_s;
        // While the block stands between them, the percent sign and the N must not be read
        // together as %N.
        QTest::newRow("codes inside a block are not read from the text around it")
            << u"%[x%E]N %E"_s << qint64(-2) << false << QString() << u"%x8N 7"_s;
        // For a single episode the block is removed first, so "%" and "N" meet and are read as the
        // show name.
        QTest::newRow("a deleted block joins the text around it")
            << u"%[x%E]N"_s << qint64(-1) << false << QString() << u"Stargate SG-1"_s;
        // The pair for the small "ä" leaves the capital "Ä" alone, as case is ignored for ASCII
        // letters only.
        QTest::newRow("non-ASCII pairs keep their case")
            << u"%T"_s << qint64(25) << false << u"ä>ae"_s << u"Ärger aergert Kelvin \u212A"_s;
        // The title ends in U+212A, the Kelvin sign, which Unicode case folding maps to k. The
        // pair changes the K of "Kelvin" but must not touch that sign.
        QTest::newRow("ASCII pairs ignore case, but not for look-alikes")
            << u"%T"_s << qint64(25) << false << u"k>c"_s << u"Ärger ärgert celvin \u212A"_s;
        // Newline, tab, escape and the closing line break turn into blanks first, so a pair for
        // the blank catches them too and each becomes a period.
        QTest::newRow("control characters become spaces before the list")
            << u"%T"_s << qint64(24) << false << u" >."_s << u"..Line.Break.Tab.Esc.."_s;
        // Leading blanks are trimmed, but the two from the closing line break stay in front of " -
        // ", which leaves three in a row.
        QTest::newRow("control characters with the default list")
            << u"%T - %E"_s << qint64(24) << false << u"default"_s << u"Line Break Tab Esc   - 5"_s;
        // The long s folds to s in Unicode, so matching by Unicode rules would read it as %S.
        QTest::newRow("the long s is no season code")
            << u"%\u017F-%S"_s << qint64(-1) << false << QString() << u"%\u017F-2"_s;
        QTest::newRow("the Kelvin sign is no media code")
            << u"%.\u212A%N"_s << qint64(-1) << false << QString() << u"%.\u212AStargate SG-1"_s;
    }
    void replacementCharacters()
    {
        QFETCH(QString, format);
        QFETCH(qint64, episodeId);
        QFETCH(bool, fromRenameList);
        QFETCH(QString, pairs);
        QFETCH(QString, expected);
        db::Prefs& p = m_fixture->session->prefs();
        // "default" keeps the list of the session; any other text replaces it, and an empty one
        // leaves no pairs at all.
        if (pairs != u"default"_s) {
            p.ReplaceChars.clear();
            for (const QString& pair : pairs.split(u'|', Qt::SkipEmptyParts))
                p.ReplaceChars.append({pair.section(u'>', 0, 0), pair.section(u'>', 1)});
        }
        const auto unescape = [](QString text) {
            for (qsizetype at = text.indexOf(u"\\u"_s); at >= 0; at = text.indexOf(u"\\u"_s, at + 1))
                text.replace(at, 6, QChar(text.mid(at + 2, 4).toUShort(nullptr, 16)));
            return text;
        };
        NameBuilder names(m_fixture->db(), p, u"en"_s);
        QCOMPARE(built(names, unescape(format), episodeId, fromRenameList, {}, {}), unescape(expected));
    }

    void moveToFolderBuildsAndCreatesTheDestination()
    {
        test::RecordingFeedback feedback;
        const db::Prefs& prefs = m_fixture->session->prefs();
        NameBuilder names(m_fixture->db(), prefs, u"en"_s);
        const QString base = m_fixture->folder.path() + u"TV"_s;
        // The base has no slash at its end, so the call has to add one before the folders from the
        // format. The folders are created as well, not just named.
        const QString folder = naming::resolveMoveToFolder(names, prefs, 1, base, {}, feedback);
        QCOMPARE(folder, base + u"/Stargate SG-1 (1997)/Season 02/"_s);
        QVERIFY(QDir(folder).exists());
        // A base that already ends in a slash must lead to the same folder, without a doubled
        // separator.
        QCOMPARE(naming::resolveMoveToFolder(names, prefs, 1, base + u'/', {}, feedback), folder);
        // Media codes of a folder format have no file to come from.
        db::Prefs withCodec = prefs;
        withCodec.MoveToFolder_PathFormat = u"%N%.R/"_s;
        QCOMPARE(naming::resolveMoveToFolder(names, withCodec, 1, base, {}, feedback),
                 base + u"/Stargate SG-1/"_s);
        // The user's own way up goes to the parent's folder.
        db::Prefs upwards = prefs;
        upwards.MoveToFolder_PathFormat = u"../sorted/%N/"_s;
        // The ".." stays in the returned path and is not resolved; the folder itself is created
        // beside "TV".
        QCOMPARE(naming::resolveMoveToFolder(names, upwards, 1, base, {}, feedback),
                 base + u"/../sorted/Stargate SG-1/"_s);
        QVERIFY(QDir(m_fixture->folder.path() + u"sorted/Stargate SG-1"_s).exists());
        // Nothing was asked so far, so the single question further down belongs to the refused
        // base.
        QVERIFY(feedback.questions.isEmpty());

        // A base below a plain file can never be created.
        test::writeFile(m_fixture->folder.file(u"plain.txt"_s), "x");
        // A folder cannot be made below a plain file. The failure is shown to the user with the
        // full path, and the empty result tells the caller that there is no destination.
        const QString refused = naming::resolveMoveToFolder(
            names, prefs, 1, m_fixture->folder.file(u"plain.txt"_s), {}, feedback);
        QCOMPARE(refused, QString());
        QCOMPARE(feedback.questions.size(), 1);
        QVERIFY(feedback.questions.first().startsWith(
            u"Kelvo: ERROR\n\nDestination path for \"Move to\" option"_s));
        QVERIFY(feedback.questions.first().contains(
            m_fixture->folder.file(u"plain.txt/Stargate SG-1 (1997)/Season 02/"_s)));
    }

    void moveToFolderBase()
    {
        // Plain preferences, without a session: the initial base stands for the folder of the
        // video, and so does an empty one.
        db::Prefs prefs;
        QCOMPARE(naming::moveToFolderBase(prefs, u"/a/b/video.mkv"_s), u"/a/b/"_s);
        prefs.MoveToFolder_Base = QString();
        QCOMPARE(naming::moveToFolderBase(prefs, u"/a/b/video.mkv"_s), u"/a/b/"_s);
        prefs.MoveToFolder_Base = u"/srv/TV"_s;
        // A base set by the user replaces the folder of the video and gets its closing slash
        // added.
        QCOMPARE(naming::moveToFolderBase(prefs, u"/a/b/video.mkv"_s), u"/srv/TV/"_s);
    }
};

QTEST_GUILESS_MAIN(NameBuilderTest)
#include "tst_namebuilder.moc"

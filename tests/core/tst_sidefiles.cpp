// NFO files (against golden files) and metadata written with the real ffmpeg.
#include "TestSupport.h"
#include "media/FFprobe.h"
#include "rename/Metadata.h"
#include "rename/Nfo.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

// The rows are chosen so that a wrong lookup shows in the text. Two shows share provider id 75397
// and differ in language, the TVMAZE show has 143 as its own id but 277165 as its TVDB id, and
// episode 3 is called 'MVP' in the rename list but 'Minimum Viable Product' in the catalogue. The
// & and < characters give the NFO writer something to escape. Changing a row means checking the
// golden files too.
const QString catalogueRows =
    u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstaired, firstairedyear, "
    u"tvdbid,"
    u" overview, status, network, bannerurl, posterurl, backdropurl) VALUES"
    u" (75397, 'TVDB', 'en', 'My Name Is Earl', 'My Name Is Earl (2005)', '2005-09-20', '2005', 75397,"
    u" 'Earl & his list <of wrongs>', 'Ended', 'NBC', 'https://x/banners/b.jpg', 'https://x/banners/p.jpg', "
    u"''),"
    u" (75397, 'TVDB', 'de', 'Mein Name ist Earl', 'Mein Name ist Earl (2005)', '2005-09-20', '2005', 75397,"
    u" 'Deutsch', 'Ended', 'NBC', '', '', ''),"
    u" (143, 'TVMAZE', 'en', 'Silicon Valley', 'Silicon Valley (2014)', '2014-04-06', '2014', 277165,"
    u" 'In the high-tech gold rush', 'Ended', 'HBO', '', 'https://img/p.jpg', '');"
    u"INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider, airseason, "
    u"airepisode,"
    u" airepisode_cont, dvdseason, dvdepisode, title, overview, firstaired) VALUES"
    u" (1, 110, 75397, 'en', 'TVDB', 1, 1, 1, 1, 1, 'Pilot', 'Earl wins & loses', '2005-09-20'),"
    u" (2, 111, 75397, 'en', 'TVDB', 1, 2, 2, 1, 2, 'Quit Smoking', 'Second', '2005-09-27'),"
    u" (3, 200, 143, 'en', 'TVMAZE', 1, 1, 1, 1, 1, 'Minimum Viable Product', 'Richard', '2014-04-06');"
    u"INSERT INTO rename_files (fileid, cleanfilename, fullfilename, videocodec, videoresolution, "
    u"videoformat,"
    u" audiocodec, audiochannels, audiolayout) VALUES"
    u" (1, 'a', '/in/a.mkv', 'H264', '1920x1080', '1080p', 'AC3,AAC', '6ch,2ch', '5.1,stereo'),"
    u" (2, 'b', '/in/b.mkv', 'MPEG4', '720', '480p', '', '', '');"
    u"INSERT INTO rename_episodes (episodeid, title, firstaired, row, fileid, season, episode) VALUES"
    u" (1, 'Pilot', '2005-09-20', 0, 1, 1, 1), (3, 'MVP', '2014-04-06', 1, 2, 1, 1);"
    u"INSERT INTO rename_linked VALUES (1, 2);"_s;

// Golden files are fixed while the NFO text can carry the current date, so each occurrence of
// today's date becomes a placeholder. The text is taken by value, which leaves the caller's string
// as it was.
QString today(QString text)
{
    return text.replace(QDate::currentDate().toString(u"yyyy-MM-dd"_s), u"{{TODAY}}"_s);
}

} // namespace

// The NFO tests read the catalogue rows that init() puts into a new database, and the embedding
// tests use only the folder of the same fixture. Those call the ffmpeg found on the system or a
// small shell script in its place, and check both the answer and what is left on disk.
class SideFilesTest : public QObject
{
    Q_OBJECT
private:
    // Empty until the first init(), then replaced before each test, so references to its
    // preferences or database must not be kept from one test to the next.
    std::unique_ptr<test::SessionFixture> m_fixture;

    // A failed QVERIFY2 returns from this helper only, not from the test that called it. The tests
    // call it as their last statement, so nothing runs on after a mismatch.
    void compareGolden(const QString& name, const QString& text)
    {
        QString difference;
        QVERIFY2(test::matchesGolden(u"nfo/"_s + name, today(text), &difference), qPrintable(difference));
    }

    // An empty result means that the video could not be made; a caller should check for it before
    // using the path.
    QString video(const QString& name)
    {
        const QString path = m_fixture->folder.file(name);
        if (!test::makeVideo(path))
            return {};
        return path;
    }

private slots:
    // Qt Test runs this before each test function and each data row. If the check here fails, the
    // test itself is not run, so tests can rely on the rows being there.
    void init()
    {
        m_fixture = std::make_unique<test::SessionFixture>();
        QVERIFY(m_fixture->db().execScript(catalogueRows).ok());
    }

    void showNfoOfATheTVDBShow()
    {
        compareGolden(u"tvdb-show.nfo"_s, rename::showNfoText(m_fixture->db(), 1));
    }
    // The provider id and the TVDB id differ for this show, so the golden file can tell which of
    // the two was written.
    void showNfoOfATVmazeShowWithATheTVDBId()
    {
        compareGolden(u"tvmaze-show.nfo"_s, rename::showNfoText(m_fixture->db(), 3));
    }
    // Episode 1 is tied to episode 2 by the row in rename_linked, so one call has to deal with
    // both 'Pilot' and 'Quit Smoking'.
    void episodeNfoOfAMergedRow()
    {
        compareGolden(u"merged-episode.nfo"_s,
                      rename::episodeNfoText(m_fixture->db(), m_fixture->session->prefs(), 1));
    }
    void episodeNfoWithFileInformation()
    {
        // The file details depend on this preference, so it is set before the text is made.
        // Episode 3 belongs to file 2, which has a height without a width and no audio values.
        m_fixture->session->prefs().EnableFFprobe = true;
        compareGolden(u"episode-fileinfo.nfo"_s,
                      rename::episodeNfoText(m_fixture->db(), m_fixture->session->prefs(), 3));
    }

    // The probed resolution "WIDTHxHEIGHT" is split; one without an "x" is taken as the height.
    void episodeNfoSplitsTheResolution_data()
    {
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QString>("lines");
        QTest::newRow("width and height")
            << u"1280x720"_s << u"        <height>720</height>\n        <width>1280</width>\n"_s;
        // The width element is still written when the width is unknown, only without content.
        QTest::newRow("height alone")
            << u"720"_s << u"        <height>720</height>\n        <width></width>\n"_s;
    }
    void episodeNfoSplitsTheResolution()
    {
        QFETCH(QString, resolution);
        QFETCH(QString, lines);
        m_fixture->session->prefs().EnableFFprobe = true;
        // File 2 is the one that catalogueRows assigns to episode 3, so this change reaches the
        // text requested below.
        QVERIFY(m_fixture->db()
                    .exec(u"UPDATE rename_files SET videoresolution = :r WHERE fileid = 2"_s,
                          {{":r", resolution}})
                    .ok());
        const QString text = rename::episodeNfoText(m_fixture->db(), m_fixture->session->prefs(), 3);
        QVERIFY2(text.contains(lines), qPrintable(text));
    }

    void existingFilesAreProtectedWhenAsked()
    {
        db::Prefs& prefs = m_fixture->session->prefs();
        const QString nfo = m_fixture->folder.file(u"tvshow.nfo"_s);
        test::writeFile(nfo, "mine");
        prefs.NeverOverwriteNFOandIMG = true;
        rename::writeShowNfo(m_fixture->db(), prefs, 1, nfo);
        QFile kept(nfo);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("mine"));
        // Closing lets the same QFile be opened again after the rewrite and read from the start.
        kept.close();
        prefs.NeverOverwriteNFOandIMG = false;
        rename::writeShowNfo(m_fixture->db(), prefs, 1, nfo);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll().startsWith("<tvshow>\n"));
    }

    void metadataIsWrittenAsGiven()
    {
        const QString file = video(u"x.mkv"_s);
        // The original is read in full beforehand, because embedding must write a new file and
        // leave this one byte for byte the same.
        const QByteArray before = test::contents(file);
        rename::Metadata metadata;
        metadata.title = u"Don't Panic"_s;
        metadata.show = u"The \"Show\""_s;
        metadata.firstAired = u"1998-08-07"_s;
        metadata.season = 2;
        metadata.episode = 7;
        metadata.tvdbId = u"72449"_s;
        const QString out = m_fixture->folder.file(u"out"_s);
        QVERIFY(QDir().mkpath(out));
        const QString copy = rename::embedMetadata(rename::FFmpeg(), file, out, metadata);
        // The answer is either the path of the copy or a text starting with "ERROR", so checking
        // the path also catches a failure. The copy keeps the extension of the video and has a
        // name that starts with a dot.
        QVERIFY2(copy.startsWith(out + u"/.kelvo-"_s) && copy.endsWith(u".mkv"_s), qPrintable(copy));
        const QByteArray tags = test::formatReport(copy);
        // The values arrive as they are: no backslash before the apostrophe or the quotes.
        QVERIFY2(tags.contains("\ntitle=Don't Panic\n"), tags.constData());
        // The line breaks on both sides make each search match a whole line; without the last one,
        // "EPISODE=7" would also be found in "EPISODE=70".
        QVERIFY(tags.contains("\nSHOW=The \"Show\"\n"));
        // No year is passed in; 1998 is taken from the first-aired date 1998-08-07.
        QVERIFY(tags.contains("\nYEAR=1998\n"));
        QVERIFY(tags.contains("\nEPISODE=7\n"));
        QVERIFY(tags.contains("\nTVDB=72449\n"));
        QCOMPARE(test::contents(file), before);
    }

    void embeddedCopyKeepsEveryStream()
    {
        const QString file = m_fixture->folder.file(u"rich.mkv"_s);
        QVERIFY(test::makeVideo(file, true));
        // The sample is checked first, because comparing a copy with a video that lacked some kind
        // of stream would prove nothing about that kind.
        QCOMPARE(test::streamKinds(file), u"video,audio,audio,subtitle,subtitle,attachment chapters=2"_s);
        const QString copy = rename::embedMetadata(rename::FFmpeg(), file, m_fixture->folder.path(), {});
        QVERIFY2(!copy.startsWith(u"ERROR"_s), qPrintable(copy));
        QCOMPARE(test::streamKinds(copy), test::streamKinds(file));
    }

    // An ffmpeg stand-in that maps other streams than all of them: `mapping` takes the place
    // of "-map 0". The original is the rich video, or (`original`) the streams picked from it.
    void copyThatLosesStreamsIsRefused_data()
    {
        QTest::addColumn<QByteArray>("mapping");
        QTest::addColumn<QStringList>("original");
        QTest::addColumn<QString>("kinds");
        // One stream of each kind, as ffmpeg keeps when not told to map all.
        QTest::newRow("fewer streams") << QByteArray() << QStringList()
                                       << u"video,audio,audio,subtitle,subtitle,attachment chapters=2"_s;
        // As many streams, of other kinds: a subtitle became a second audio track.
        QTest::newRow("the same count of other kinds")
            << QByteArray("-map 0:v -map 0:a:0 -map 0:a:0 -map 0:s:0")
            << QStringList{u"-map"_s, u"0:v"_s, u"-map"_s, u"0:a:0"_s, u"-map"_s, u"0:s"_s}
            << u"video,audio,subtitle,subtitle chapters=2"_s;
    }
    void copyThatLosesStreamsIsRefused()
    {
        QFETCH(QByteArray, mapping);
        QFETCH(QStringList, original);
        QFETCH(QString, kinds);
        const QString lossy = m_fixture->folder.file(u"lossy-ffmpeg"_s);
        // The loop walks over the original arguments while each is shifted off the front and, if
        // kept, put back at the end, so the list is rebuilt in order. "-map" is dropped and the
        // argument after it is replaced by the mapping: "-i in -map 0 out" becomes "-i in -map 0:v
        // ... out". With an empty mapping both disappear, and ffmpeg chooses the streams itself.
        test::writeFile(lossy, "#!/bin/sh\nfor a; do shift; [ \"$a\" = -map ] && { skip=1; continue; }\n"
                               "[ -n \"$skip\" ] && { skip=; set -- \"$@\" " +
                                   mapping +
                                   "; continue; }; set -- \"$@\" \"$a\"; done\n"
                                   "exec ffmpeg \"$@\"\n");
        QVERIFY(QFile::setPermissions(lossy, QFile::ReadOwner | QFile::ExeOwner));
        QString file = m_fixture->folder.file(u"rich.mkv"_s);
        QVERIFY(test::makeVideo(file, true));
        if (!original.isEmpty()) {
            const QString picked = m_fixture->folder.file(u"picked.mkv"_s);
            QProcess ffmpeg;
            // The streams are copied without encoding, so the picked file holds just the chosen
            // kinds.
            ffmpeg.start(u"ffmpeg"_s, QStringList{u"-v"_s, u"error"_s, u"-i"_s, file} + original +
                                          QStringList{u"-c"_s, u"copy"_s, picked});
            QVERIFY(ffmpeg.waitForFinished(60000));
            QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
            file = picked;
        }
        QCOMPARE(test::streamKinds(file), kinds);
        const QByteArray before = test::contents(file);
        const QString out = m_fixture->folder.file(u"out"_s);
        QVERIFY(QDir().mkpath(out));
        const QString answer = rename::embedMetadata(rename::FFmpeg(lossy), file, out, {});
        QVERIFY2(answer.startsWith(u"ERROR: the new file does not hold the same streams"_s),
                 qPrintable(answer));
        // The refused copy must be deleted. Hidden is needed in the filter because the name of
        // such a copy starts with a dot and would otherwise not be listed.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(test::contents(file), before);
    }

    void failedEmbeddingLeavesTheVideo()
    {
        const QString file = m_fixture->folder.file(u"broken.mkv"_s);
        test::writeFile(file, "not a video");
        QCOMPARE(rename::embedMetadata(rename::FFmpeg(), file, m_fixture->folder.path(), {}),
                 u"ERROR: ffMPEG failed to create new file"_s);
        QCOMPARE(test::contents(file), QByteArray("not a video"));
        // The output folder is also the folder of the video here, so the search is for leftover
        // copies by name and not for an empty folder.
        QCOMPARE(QDir(m_fixture->folder.path()).entryList({u".kelvo-*"_s}, QDir::Files | QDir::Hidden),
                 QStringList());
        // A program that cannot be started gets a message of its own, different from that of one
        // that ran and failed.
        QCOMPARE(
            rename::embedMetadata(rename::FFmpeg(u"/nonexistent/ffmpeg"_s), file, m_fixture->folder.path(),
                                  {}),
            u"ERROR: Unable to locate ffmpeg - ffmpeg should be in the same directory as your application"_s);
    }

    // An outside program that hangs (reading a file that never ends, waiting on a stalled
    // share) is stopped, reaped and leaves nothing behind; so is one that a user stops.
    void aProgramThatHangsIsStoppedAndReaped_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("ffmpeg stops writing") << false;
        QTest::newRow("the user stops it") << true;
    }
    void aProgramThatHangsIsStoppedAndReaped()
    {
        QFETCH(bool, cancel);
        const QString pidFile = m_fixture->folder.file(u"pid"_s);
        const QString stuck = m_fixture->folder.file(u"stuck-ffmpeg"_s);
        // The shell writes its own process id, and exec then puts sleep in the same process, so
        // the id in the file is that of the program that hangs. Without exec, stopping the shell
        // could leave sleep running as its child.
        test::writeFile(stuck, "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 600\n");
        QVERIFY(QFile::setPermissions(stuck, QFile::ReadOwner | QFile::ExeOwner));
        const QString file = video(u"a.mkv"_s);
        QVERIFY(!file.isEmpty());
        const QString out = m_fixture->folder.file(u"out"_s);
        QVERIFY(QDir().mkpath(out));
        // Each row leaves one way to end. With cancel the limit is 60000, so the callback decides,
        // and it waits for the pid file so that the script has really started. Without cancel the
        // callback stays false and the short limit of 300 applies.
        const QString answer = rename::embedMetadata(rename::FFmpeg(stuck, cancel ? 60000 : 300), file, out,
                                                     {}, [&] { return cancel && QFile::exists(pidFile); });
        QCOMPARE(answer, cancel ? u"ERROR: ffmpeg was stopped"_s
                                : u"ERROR: ffmpeg stopped making progress and was stopped"_s);
        const pid_t pid = test::contents(pidFile).trimmed().toInt();
        // A missing or empty pid file reads as 0, and kill(0, 0) would ask about the test's own
        // process group instead of the script.
        QVERIFY(pid > 0);
        // Signal 0 sends nothing and only asks whether the process exists. One that has ended but
        // was not waited for still exists, so a failing call shows that it was reaped as well.
        QVERIFY2(::kill(pid, 0) != 0, "the stuck program still runs");
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());

        const media::FFprobe slow(stuck, 300);
        // The old id must go, or the last check could look at the ffmpeg process that is already
        // gone and pass without proving anything about the probe.
        QVERIFY(QFile::remove(pidFile));
        QCOMPARE(slow.probe(file).error,
                 u"FFprobe failed to retrieve media information from file (FFprobe took"
                 u" too long and was stopped)"_s);
        QVERIFY(::kill(test::contents(pidFile).trimmed().toInt(), 0) != 0);
    }

    void years()
    {
        QCOMPARE(rename::yearOf(u"1998-08-07"_s), u"1998"_s);
        // The year is found at either end of the date, so "07-08-1998" gives "1998" and not its
        // first four characters.
        QCOMPARE(rename::yearOf(u"07-08-1998"_s), u"1998"_s);
        QCOMPARE(rename::yearOf(QString()), QString());
    }
};

QTEST_GUILESS_MAIN(SideFilesTest)
#include "tst_sidefiles.moc"

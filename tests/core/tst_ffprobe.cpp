// Codec detection with the real ffprobe on small media files that ffmpeg makes here.
#include "TestSupport.h"
#include "media/FFprobe.h"
#include "renamelist/FileIntake.h"
#include "renamelist/RenameList.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;
using media::ProbeResult;

// Short clips made with ffmpeg go through FFprobe::probe, and the ProbeResult that comes back is
// compared field by field, while parseReport and formatClass are also fed directly with fixed text
// and numbers. The scan and import tests go one step further: they open a session of their own,
// list files in it and check what scanAllFiles or FileIntake counts and stores. The clips share
// one folder for the whole run, so each test uses file names of its own.
Q_DECLARE_METATYPE(kelvo::media::ProbeResult)

class FFprobeTest : public QObject
{
    Q_OBJECT
private:
    test::TempDataFolder m_folder;

    // Runs ffmpeg with the caller's arguments placed before the output path, so trailing codec and
    // mapping options apply to that output. The path is returned even when ffmpeg fails; the
    // failure is then just a warning here and shows up in the caller's comparisons.
    QString make(const QString& name, const QStringList& arguments)
    {
        const QString path = m_folder.file(name);
        // ffmpeg does not create missing folders. mkpath also succeeds when the folder already
        // exists, so every call may repeat it.
        QDir().mkpath(m_folder.path());
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s, QStringList{u"-y"_s, u"-v"_s, u"error"_s} + arguments + QStringList{path});
        // waitForFinished is false both when ffmpeg could not start and when it runs longer than
        // 60 seconds; a bad exit code covers the rest.
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            qWarning("ffmpeg failed: %s", ffmpeg.readAllStandardError().constData());
        return path;
    }

private slots:
    // A failure here makes Qt Test skip all the test functions, instead of each one failing on a
    // clip that was never made.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
            QFAIL("ffmpeg is needed to make the test media (Debian package ffmpeg)");
    }

    void twoAudioTracks()
    {
        // Without the explicit maps ffmpeg would keep just one audio stream. Inputs 0, 1 and 2
        // become the video, the six-channel AC3 track and the stereo AAC track, in that order.
        const QString file =
            make(u"two-audio.mkv"_s,
                 {u"-f"_s,      u"lavfi"_s,     u"-i"_s,     u"testsrc=size=1280x720:rate=10:duration=1"_s,
                  u"-f"_s,      u"lavfi"_s,     u"-i"_s,     u"sine=frequency=440:duration=1"_s,
                  u"-f"_s,      u"lavfi"_s,     u"-i"_s,     u"sine=frequency=880:duration=1"_s,
                  u"-map"_s,    u"0"_s,         u"-map"_s,   u"1"_s,
                  u"-map"_s,    u"2"_s,         u"-c:v"_s,   u"libx264"_s,
                  u"-preset"_s, u"ultrafast"_s, u"-c:a:0"_s, u"ac3"_s,
                  u"-ac:a:0"_s, u"6"_s,         u"-c:a:1"_s, u"aac"_s,
                  u"-ac:a:1"_s, u"2"_s});
        const ProbeResult result = media::FFprobe().probe(file);
        // The audio fields are comma lists in stream order, so "AC3", "6ch" and "5.1" describe the
        // first track and the second entries the other. The empty first field is the error.
        QCOMPARE(result, (ProbeResult{QString(), u"AC3,AAC"_s, u"6ch,2ch"_s, u"5.1,stereo"_s, u"H264"_s,
                                      u"1280x720"_s, u"720p"_s}));
    }

    void coverArtIsNoVideo()
    {
        const QString cover = make(
            u"cover.png"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=red:s=64x64"_s, u"-frames:v"_s, u"1"_s});
        // The picture becomes a second video stream, marked attached_pic. If it were taken for the
        // video, the result would show PNG and 64x64 instead of the values below.
        const QString file = make(
            u"cover.mp4"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=720x576:rate=10:duration=1"_s,
                             u"-i"_s, cover, u"-map"_s, u"0"_s, u"-map"_s, u"1"_s, u"-c:v:0"_s, u"mpeg4"_s,
                             u"-c:v:1"_s, u"png"_s, u"-disposition:v:1"_s, u"attached_pic"_s});
        const ProbeResult result = media::FFprobe().probe(file);
        QCOMPARE(result.videoCodec, u"MPEG4"_s);
        QCOMPARE(result.videoResolution, u"720x576"_s);
        QCOMPARE(result.videoFormat, u"480p"_s);
    }

    void unreadableFile()
    {
        test::writeFile(m_folder.file(u"broken.mkv"_s), "this is not a video at all");
        const ProbeResult result = media::FFprobe().probe(m_folder.file(u"broken.mkv"_s));
        // Comparing with a result that holds nothing but the error proves that no codec or size is
        // filled in when probing fails.
        ProbeResult expected;
        expected.error = u"FFprobe failed to retrieve media information from file"_s;
        QCOMPARE(result, expected);
    }

    void missingFFprobe()
    {
        const media::FFprobe missing(u"/nonexistent/ffprobe"_s);
        QVERIFY(!missing.available());
        QCOMPARE(missing.probe(u"/x.mkv"_s).error,
                 u"Unable to locate FFprobe - FFprobe should be in the same directory as your application"_s);
    }

    // Installing or removing ffprobe while the program runs shows at its next use.
    void ffprobeIsLookedUpAtEveryUse()
    {
        const QString real = QStandardPaths::findExecutable(u"ffprobe"_s);
        QVERIFY(!real.isEmpty());
        // The clip has to be made before PATH is replaced, because make() finds ffmpeg through
        // PATH too.
        const QString video =
            make(u"lookup.mkv"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=320x240:rate=5:duration=1"_s,
                                   u"-c:v"_s, u"mpeg4"_s});
        const QString bin = m_folder.file(u"bin"_s);
        QVERIFY(QDir().mkpath(bin));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8());
        // A failing QVERIFY returns from the test at once; the guard still puts PATH back, without
        // which later tests could not start ffmpeg or ffprobe.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

        const media::FFprobe ffprobe; // made while ffprobe is nowhere to be found
        QVERIFY(!ffprobe.available());
        QVERIFY(ffprobe.probe(video).error.startsWith(u"Unable to locate FFprobe"_s));
        QVERIFY(QFile::link(real, bin + u"/ffprobe"_s));
        QVERIFY(ffprobe.available());
        QCOMPARE(ffprobe.probe(video).videoCodec, u"MPEG4"_s);
        // This removes the symbolic link, not the real ffprobe it points to.
        QVERIFY(QFile::remove(bin + u"/ffprobe"_s));
        QVERIFY(!ffprobe.available());
        QVERIFY(ffprobe.probe(video).error.startsWith(u"Unable to locate FFprobe"_s));
    }

    void scanFillsFilesWithoutCodecs()
    {
        test::SessionFixture fixture;
        const QString video =
            make(u"scan.mkv"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=1920x1080:rate=5:duration=1"_s,
                                 u"-c:v"_s, u"mpeg4"_s});
        QVERIFY(fixture.db()
                    .exec(u"INSERT INTO rename_files (cleanfilename, fullfilename, row, videocodec) VALUES"
                          u" ('scan', :video, 0, ''), ('known', '/nowhere/known.mkv', 1, 'H264')"_s,
                          {{":video", video}})
                    .ok());
        // One of the two rows is probed: 'known' already has a codec, and its path does not exist.
        // The caption checked below still counts both rows.
        QCOMPARE(media::scanAllFiles(fixture.db(), media::FFprobe(), fixture.feedback).probed, 1);
        // In SQLite, joining text with NULL gives NULL, so ifnull keeps the row whose format was
        // never set; it reads "H264 " with a trailing space.
        QCOMPARE(test::column(
                     fixture.db(),
                     u"SELECT videocodec || ' ' || ifnull(videoformat, '') FROM rename_files ORDER BY row"_s),
                 (QStringList{u"MPEG4 1080p"_s, u"H264 "_s}));
        QCOMPARE(fixture.feedback.captions.first(), u"Scanning File 1 of 2"_s);
    }

    void aFailedStoreKeepsWhatWasProbedAndSaysSo()
    {
        test::SessionFixture fixture;
        const QString video =
            make(u"kept.mkv"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=1920x1080:rate=5:duration=1"_s,
                                 u"-c:v"_s, u"mpeg4"_s});
        QVERIFY(QFile::copy(video, video + u".2"_s) && QFile::copy(video, video + u".3"_s));
        QVERIFY(
            fixture.db()
                .exec(
                    u"INSERT INTO rename_files (fileid, cleanfilename, fullfilename, row) VALUES"
                    u" (1, 'kept', :video, 0), (2, 'lost', :video || '.2', 1), (3, 'later', :video || '.3', 2)"_s,
                    {{":video", video}})
                .ok());
        // Just the update of the second file fails, so there is one stored result before it and
        // one file still waiting after it.
        test::failWrites(fixture.db(), u"rename_files"_s, u"UPDATE"_s, u"NEW.fileid = 2"_s);
        const media::ScanResult result =
            media::scanAllFiles(fixture.db(), media::FFprobe(), fixture.feedback);
        // The scan stops at the first result it cannot store. The two remaining files are the one
        // whose update failed and the one after it, and the first file's codec stays stored.
        QCOMPARE(result.probed, 1);
        QCOMPARE(result.remaining, 2);
        QCOMPARE(result.message(),
                 u"The FFprobe results could not be stored: step: disk I/O error (provoked)\n\n"
                 u"1 file scanned, 2 files left without media info."_s);
        QCOMPARE(
            test::column(fixture.db(), u"SELECT ifnull(videocodec, '') FROM rename_files ORDER BY row"_s),
            (QStringList{u"MPEG4"_s, QString(), QString()}));
        QCOMPARE(fixture.feedback.captions.last(), QString()); // the progress ended
    }

    // A probe runs a program: a file already in the list is not probed again.
    void importProbesOnlyFilesNotListed()
    {
        test::SessionFixture fixture;
        fixture.session->prefs().EnableFFprobe = true;
        const QString broken = m_folder.file(u"listed.mkv"_s);
        // An empty file exists but yields no media info, so withoutMediaInfo shows whether a probe
        // took place: 1 on the first import, 0 on the second.
        QVERIFY(QFile(broken).open(QIODevice::WriteOnly));
        const media::FFprobe ffprobe;
        renamelist::RenameList list(fixture.db(), fixture.session->prefs(), fixture.feedback);
        renamelist::FileIntake intake(fixture.db(), fixture.session->prefs(), list, ffprobe, nullptr,
                                      fixture.feedback);
        const renamelist::ImportResult first = intake.importFiles({broken});
        QCOMPARE(first.added, 1);
        QCOMPARE(first.withoutMediaInfo, 1);
        const renamelist::ImportResult again = intake.importFiles({broken});
        QCOMPARE(again.duplicates, 1);
        QCOMPARE(again.withoutMediaInfo, 0);
    }

    void reportRules()
    {
        // An unknown layout with six channels counts as 5.1; DCA is DTS; missing values.
        const QByteArray report =
            "[format]\nnb_streams=3\n"
            "[streams.stream.0]\ncodec_type=audio\ncodec_name=dca\nchannels=6\n"
            "channel_layout=unknown\n"
            "[streams.stream.1]\ncodec_type=audio\nchannels=2\n"
            "[streams.stream.2]\ncodec_type=video\ncodec_name=hevc\nwidth=4096\nheight=2160\n";
        // The second audio stream has no codec name and becomes UNKNOWN, but its absent layout
        // adds no entry. The layout list can therefore be shorter than the codec and channel
        // lists.
        QCOMPARE(media::parseReport(report), (ProbeResult{QString(), u"DTS,UNKNOWN"_s, u"6ch,2ch"_s, u"5.1"_s,
                                                          u"HEVC"_s, u"4096x2160"_s, u"4000p"_s}));
    }

    void formatClasses_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("format");
        QTest::newRow("1080p") << 1920 << 1080 << u"1080p"_s;
        QTest::newRow("720p") << 1280 << 720 << u"720p"_s;
        QTest::newRow("PAL") << 720 << 576 << u"480p"_s;
        QTest::newRow("UHD") << 3840 << 2160 << u"2160p"_s;
        // The height equals that of the UHD row; the extra width, 4096 against 3840, alone moves
        // it to another class.
        QTest::newRow("DCI 4K") << 4096 << 2160 << u"4000p"_s;
        // The width is below that of the 720p row, so here the height of 1920 raises the class.
        QTest::newRow("taller than wide") << 1080 << 1920 << u"2160p"_s;
        // The label is the name of a class, not the measured height: 5000 lines give 5320p, just
        // as 576 lines give 480p above.
        QTest::newRow("beyond the tables") << 10000 << 5000 << u"5320p"_s;
    }
    void formatClasses()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, format);
        QCOMPARE(media::formatClass(width, height), format);
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(FFprobeTest)
#include "tst_ffprobe.moc"

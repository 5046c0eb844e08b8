// NFO files (against golden files) and metadata written with the real ffmpeg.
#include "TestSupport.h"
#include "rename/Metadata.h"
#include "rename/Nfo.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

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

QString today(QString text)
{
    return text.replace(QDate::currentDate().toString(u"yyyy-MM-dd"_s), u"{{TODAY}}"_s);
}

QByteArray tagsOf(const QString& file)
{
    QProcess ffprobe;
    ffprobe.start(u"ffprobe"_s, {u"-v"_s, u"quiet"_s, u"-show_format"_s, u"-print_format"_s, u"ini"_s, file});
    ffprobe.waitForFinished(30000);
    return ffprobe.readAllStandardOutput();
}

} // namespace

class SideFilesTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::SessionFixture> m_fixture;

    void compareGolden(const QString& name, const QString& text)
    {
        QString difference;
        QVERIFY2(test::matchesGolden(u"nfo/"_s + name, today(text), &difference), qPrintable(difference));
    }

    QString video(const QString& name)
    {
        const QString path = m_fixture->folder.file(name);
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s, {u"-y"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                   u"testsrc=size=160x120:rate=5:duration=1"_s, u"-c:v"_s, u"mpeg4"_s, path});
        ffmpeg.waitForFinished(60000);
        return path;
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<test::SessionFixture>();
        QVERIFY(m_fixture->db().execScript(catalogueRows).ok());
    }

    void showNfoOfATheTVDBShow()
    {
        compareGolden(u"tvdb-show.nfo"_s, rename::showNfoText(m_fixture->db(), 1));
    }
    void showNfoOfATVmazeShowWithATheTVDBId()
    {
        compareGolden(u"tvmaze-show.nfo"_s, rename::showNfoText(m_fixture->db(), 3));
    }
    void episodeNfoOfAMergedRow()
    {
        compareGolden(u"merged-episode.nfo"_s,
                      rename::episodeNfoText(m_fixture->db(), m_fixture->session->prefs(), 1));
    }
    void episodeNfoWithFileInformation()
    {
        m_fixture->session->prefs().EnableFFprobe = true;
        compareGolden(u"episode-fileinfo.nfo"_s,
                      rename::episodeNfoText(m_fixture->db(), m_fixture->session->prefs(), 3));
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
        kept.close();
        prefs.NeverOverwriteNFOandIMG = false;
        rename::writeShowNfo(m_fixture->db(), prefs, 1, nfo);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll().startsWith("<tvshow>\n"));
    }

    void metadataIsWrittenAsGiven()
    {
        const QString file = video(u"x.mkv"_s);
        rename::Metadata metadata;
        metadata.title = u"Don't Panic"_s;
        metadata.show = u"The \"Show\""_s;
        metadata.firstAired = u"1998-08-07"_s;
        metadata.season = 2;
        metadata.episode = 7;
        metadata.tvdbId = u"72449"_s;
        const rename::FFmpeg ffmpeg;
        QCOMPARE(rename::embedMetadata(ffmpeg, file, metadata), m_fixture->folder.file(u"x.original.mkv"_s));
        const QByteArray tags = tagsOf(file);
        // The values arrive as they are: no backslash before the apostrophe or the quotes.
        QVERIFY2(tags.contains("\ntitle=Don't Panic\n"), tags.constData());
        QVERIFY(tags.contains("\nSHOW=The \"Show\"\n"));
        QVERIFY(tags.contains("\nYEAR=1998\n"));
        QVERIFY(tags.contains("\nEPISODE=7\n"));
        QVERIFY(tags.contains("\nTVDB=72449\n"));
        QVERIFY(!tagsOf(m_fixture->folder.file(u"x.original.mkv"_s)).contains("Don't Panic"));
        // A second embedding keeps the first backup.
        QCOMPARE(rename::embedMetadata(ffmpeg, file, metadata),
                 m_fixture->folder.file(u"x.original(1).mkv"_s));
    }

    void failedEmbeddingLeavesTheVideo()
    {
        const QString file = m_fixture->folder.file(u"broken.mkv"_s);
        test::writeFile(file, "not a video");
        QCOMPARE(rename::embedMetadata(rename::FFmpeg(), file, {}),
                 u"ERROR: ffMPEG failed to create new file"_s);
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("not a video"));
        QVERIFY(!QFile::exists(m_fixture->folder.file(u"broken.new..mkv"_s)));
        QCOMPARE(
            rename::embedMetadata(rename::FFmpeg(u"/nonexistent/ffmpeg"_s), file, {}),
            u"ERROR: Unable to locate ffmpeg - ffmpeg should be in the same directory as your application"_s);
    }

    void years()
    {
        QCOMPARE(rename::yearOf(u"1998-08-07"_s), u"1998"_s);
        QCOMPARE(rename::yearOf(u"07-08-1998"_s), u"1998"_s);
        QCOMPARE(rename::yearOf(QString()), QString());
    }
};

QTEST_GUILESS_MAIN(SideFilesTest)
#include "tst_sidefiles.moc"

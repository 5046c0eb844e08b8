/*
 * Gives tests their scratch folders, files, database sessions, provoked write errors, golden
 * comparisons and small media files. Failures come in two kinds: a database, file or fixture
 * session that cannot be set up ends the whole process through qFatal, while the other helpers at
 * most warn and return a value the caller has to check. SessionFixture builds on startSession, and
 * golden updates and the parts of a rich video go through writeFile. The media helpers run ffmpeg
 * and ffprobe as child processes, so both must be on the PATH.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kelvo::test {

TempDataFolder::TempDataFolder() : m_dir(QDir::tempPath() + u"/kelvo-test-XXXXXX"_s) {}

// A subfolder of the temporary directory, which the constructor does not create; writeFile makes
// it when a file first goes there.
QString TempDataFolder::path() const
{
    return m_dir.path() + u"/data/"_s;
}

QString TempDataFolder::databasePath() const
{
    return path() + u"LocalData.sqlite3"_s;
}

std::unique_ptr<db::Database> openDatabase(const QString& path)
{
    QString error;
    auto database = db::Database::open(path, db::Database::Mode::ReadWriteCreate, &error);
    if (!database)
        qFatal("cannot open %s: %s", qPrintable(path), qPrintable(error));
    return database;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // WriteOnly truncates, so nothing of a longer earlier file remains.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // An empty result means the file exists and is empty; a file that cannot be opened also reads
    // as "<missing>".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void failWrites(const db::Database& db, const QString& table, const QString& operation, const QString& when)
{
    // A temporary trigger belongs to this connection alone and goes with it. Names and
    // conditions come from the tests themselves.
    static int count = 0;
    // The running number lets several provoked failures stand on one connection: fail_1, fail_2
    // and so on.
    const QString name = u"fail_"_s + QString::number(++count);
    // ABORT undoes the failing statement alone; earlier changes of an open transaction stay, and
    // the transaction remains open.
    const db::Status status = db.execScript(
        u"CREATE TEMP TRIGGER "_s + name + u" BEFORE "_s + operation + u" ON "_s + table + u" WHEN "_s +
        when + u" BEGIN SELECT RAISE(ABORT, 'disk I/O error (provoked)'); END;"_s);
    if (!status)
        qWarning("failWrites: %s", qPrintable(status.message()));
}

QStringList column(const db::Database& db, const QString& sql)
{
    db::Statement statement = db.prepare(sql);
    QStringList values;
    while (statement.next())
        values << (statement.isNull(0) ? u"NULL"_s : statement.text(0));
    // The loop ends after the last row and on an error alike; only the status tells them apart.
    // After an error the rows read so far are still returned.
    if (!statement.status())
        qWarning("%s: %s", qPrintable(sql), qPrintable(statement.status().message()));
    return values;
}

std::unique_ptr<app::Session> startSession(const TempDataFolder& folder, app::Feedback& feedback,
                                           QString* error, const QRect& window)
{
    QString message;
    auto session = app::Session::start(folder.path(), window, feedback, &message);
    // The warning appears only when the caller passed no `error` to receive the message.
    if (!session && !error)
        qWarning("start failed: %s", qPrintable(message));
    if (error)
        *error = message;
    return session;
}

SessionFixture::SessionFixture()
{
    QString error;
    session = startSession(folder, feedback, &error);
    if (!session)
        qFatal("start failed: %s", qPrintable(error));
    // What the start itself announced is dropped, so a test sees only its own notifications; the
    // other recordings are kept.
    feedback.notifications.clear();
}

bool matchesGolden(const QString& name, const QString& actual, QString* difference)
{
    const QString path = qEnvironmentVariable("KELVO_TEST_SOURCE_DIR") + u"/data/"_s + name;
    // Update mode writes the actual text and reports a match without comparing.
    if (qEnvironmentVariableIntValue("KELVO_UPDATE_GOLDEN") == 1) {
        writeFile(path, actual.toUtf8());
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *difference = u"golden file missing: "_s + path;
        return false;
    }
    const QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n');
    const QStringList got = actual.split(u'\n');
    for (qsizetype i = 0; i < std::max(expected.size(), got.size()); ++i) {
        if (expected.value(i) != got.value(i)) {
            *difference = u"line "_s + QString::number(i + 1) + u"\n expected: "_s + expected.value(i) +
                          u"\n actual:   "_s + got.value(i);
            return false;
        }
    }
    return true;
}

bool makeVideo(const QString& path, bool rich)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The shared arguments end in "-i", so each branch must append its video source first.
    QStringList arguments{u"-y"_s, u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s};
    // Must outlive the ffmpeg run, which reads the subtitle, chapter and font files from here.
    QTemporaryDir parts;
    if (!rich) {
        arguments << u"testsrc=size=160x120:rate=5:duration=1"_s << u"-c:v"_s << u"mpeg4"_s;
    } else {
        const QString subtitle = parts.filePath(u"a.srt"_s);
        const QString chapters = parts.filePath(u"chapters.txt"_s);
        const QString font = parts.filePath(u"font.ttf"_s);
        writeFile(subtitle, "1\n00:00:00,000 --> 00:00:01,000\nHello\n");
        writeFile(chapters, ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n"
                            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n");
        writeFile(font, QByteArray(300, 'f'));
        arguments << u"testsrc=size=160x120:rate=5:duration=2"_s << u"-f"_s << u"lavfi"_s << u"-i"_s
                  << u"sine=frequency=440:duration=2"_s << u"-f"_s << u"lavfi"_s << u"-i"_s
                  << u"sine=frequency=880:duration=2"_s << u"-i"_s << subtitle << u"-i"_s << subtitle
                  << u"-f"_s << u"ffmetadata"_s << u"-i"_s << chapters;
        // Inputs count from 0 in the order given: video, two audio, the same subtitle twice. Input
        // 5 holds only chapters and is taken by -map_chapters instead.
        for (int input = 0; input < 5; ++input)
            arguments << u"-map"_s << QString::number(input);
        arguments << u"-map_chapters"_s << u"5"_s << u"-c:v"_s << u"mpeg4"_s << u"-c:a"_s << u"aac"_s
                  << u"-c:s"_s << u"srt"_s << u"-attach"_s << font << u"-metadata:s:t"_s
                  << u"mimetype=application/x-truetype-font"_s;
    }
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, arguments << path);
    // False also when ffmpeg could not be started or ran longer than a minute.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", ffmpeg.readAllStandardError().constData());
        return false;
    }
    return true;
}

QByteArray formatReport(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(u"ffprobe"_s, {u"-v"_s, u"quiet"_s, u"-show_format"_s, u"-print_format"_s, u"ini"_s, path});
    // The outcome is not checked here: without ffprobe the report is simply empty.
    ffprobe.waitForFinished(30000);
    return ffprobe.readAllStandardOutput();
}

QString streamKinds(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=codec_type"_s,
                                 u"-show_chapters"_s, u"-of"_s, u"csv=p=0"_s, path});
    ffprobe.waitForFinished(30000);
    QStringList kinds;
    int chapters = 0;
    for (const QByteArray& line : ffprobe.readAllStandardOutput().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // With p=0 the section names are left out, so a stream line is one bare word. The lines
        // "video", "audio" and one with commas give "video,audio chapters=1".
        if (line.contains(','))
            ++chapters; // a chapter line carries its times and title
        else
            kinds << QString::fromUtf8(line.trimmed());
    }
    return kinds.join(u',') + u" chapters="_s + QString::number(chapters);
}

} // namespace kelvo::test

/*
 * Finds ffprobe, runs it on a file, and turns its INI report into codec, channel and picture-size
 * texts that are stored with the listed files. scanAllFiles() drives the rest: it reads the list
 * once, hands each file without codecs to FFprobe::probe() and writes the answer through
 * bindProbeResult(). probe() starts the child process and leaves its output to parseReport(),
 * which works on the bytes alone. A failed probe is a ProbeResult with its error text set, while a
 * database failure travels in ScanResult::status.
 */
#include "FFprobe.h"

#include "app/ChildProcess.h"
#include "app/Feedback.h"
#include "app/Text.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <sys/stat.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kelvo::media {

namespace {

using Ini = QHash<QString, QHash<QString, QString>>;

Ini readIni(const QByteArray& report)
{
    Ini sections;
    QString current;
    // A section enters the hash with its first key, so a header without keys does not count
    // towards the size that parseReport() uses as a limit.
    for (const QByteArray& rawLine : report.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2);
        } else if (const qsizetype equals = line.indexOf(u'='); equals > 0) {
            // Only the first "=" splits the line, so a value may contain more of them. A repeated
            // key keeps its last value.
            sections[current].insert(line.left(equals), line.mid(equals + 1));
        }
    }
    return sections;
}

int integer(const QHash<QString, QString>& section, const QString& key, int fallback = 0)
{
    bool ok = false;
    const int value = section.value(key).toInt(&ok);
    // A missing key and a text that is no number both give the fallback.
    return ok ? value : fallback;
}

void append(QString& list, const QString& value)
{
    if (!list.isEmpty())
        list += u',';
    list += value;
}

} // namespace

QString formatClass(int width, int height)
{
    static const int widthLimit[] = {852, 1280, 1920, 2048, 3840, 4096, 4520, 7680};
    static const int widthClass[] = {480, 720, 1080, 2000, 2160, 4000, 2540, 5320};
    static const int heightLimit[] = {600, 720, 1080, 1536, 2160, 2540, 3072, 4320};
    static const int heightClass[] = {480, 720, 1080, 2000, 2160, 2540, 4000, 5320};
    // Beyond the tables the largest class holds.
    int w = 7;
    int h = 7;
    // Counting down leaves the index of the smallest limit that still holds the size: a width of
    // 1000 passes 1280 but not 852, so w ends at 1.
    for (int i = 7; i >= 0; --i) {
        if (widthLimit[i] >= width)
            w = i;
        if (heightLimit[i] >= height)
            h = i;
    }
    // The larger class wins, not the larger index, because the classes do not rise steadily along
    // the tables. 1280x800 is 720 by width and 1080 by height, which gives "1080p".
    return QString::number(heightClass[h] > widthClass[w] ? heightClass[h] : widthClass[w]) + u'p';
}

ProbeResult parseReport(const QByteArray& report)
{
    ProbeResult result;
    if (report.size() <= 30) {
        result.error = u"FFprobe failed to retrieve media information from file"_s;
        return result;
    }
    const Ini ini = readIni(report);
    // A damaged file can claim millions of streams; only the sections the report holds can
    // describe one, and each stream has a section of its own.
    const qsizetype streams =
        std::min<qsizetype>(integer(ini.value(u"format"_s), u"nb_streams"_s, 1), ini.size());
    for (qsizetype i = 0; i < streams; ++i) {
        const QString name = u"streams.stream."_s + QString::number(i);
        const auto stream = ini.value(name);
        const QString type = stream.value(u"codec_type"_s, u"n/a"_s);
        if (type == u"video"_s) {
            // Cover art is listed as a video stream too. Without this test its size would replace
            // that of the film.
            if (integer(stream, u"attached_pic"_s) != 0 ||
                integer(ini.value(name + u".disposition"_s), u"attached_pic"_s) != 0)
                continue;
            const int width = integer(stream, u"width"_s);
            const int height = integer(stream, u"height"_s);
            // Size and format are overwritten by each further video stream, while the codecs are
            // collected in a list.
            result.videoResolution = QString::number(width) + u'x' + QString::number(height);
            result.videoFormat = formatClass(width, height);
            append(result.videoCodec, app::asciiUpper(stream.value(u"codec_name"_s)));
        } else if (type == u"audio"_s) {
            QString codec = app::asciiUpper(stream.value(u"codec_name"_s, u"Unknown"_s));
            if (codec == u"DCA"_s)
                codec = u"DTS"_s;
            append(result.audioCodec, codec);
            append(result.audioChannels, QString::number(integer(stream, u"channels"_s)) + u"ch"_s);
            QString layout = stream.value(u"channel_layout"_s);
            // Drops the variant in brackets: "5.1(side)" becomes "5.1".
            if (const qsizetype bracket = layout.indexOf(u'('); bracket >= 0)
                layout = layout.left(bracket);
            if (layout.compare(u"unknown"_s, Qt::CaseInsensitive) == 0 && result.audioChannels == u"6ch"_s)
                layout = u"5.1"_s;
            // A stream without a layout adds nothing, so this list can be shorter than the list of
            // codecs.
            if (!layout.isEmpty())
                append(result.audioLayout, layout);
        }
    }
    return result;
}

QString locateExecutable(const QString& name)
{
    // A copy shipped next to the program wins over the system's.
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
    // The result is empty when neither place has the program; callers test for that.
    return QFileInfo::exists(beside) ? beside : QStandardPaths::findExecutable(name);
}

FFprobe::FFprobe(QString path, int timeLimitMs) : m_forced(std::move(path)), m_timeLimitMs(timeLimitMs) {}

QString FFprobe::location() const
{
    // Looked up at every use: ffprobe may be installed or removed while the program runs.
    return m_forced.isEmpty() ? locateExecutable(u"ffprobe"_s) : m_forced;
}

bool FFprobe::available() const
{
    const QString path = location();
    // A forced path is taken as given by location(), so its existence has to be tested here.
    return !path.isEmpty() && QFileInfo::exists(path);
}

ProbeResult FFprobe::probe(const QString& file, const std::function<bool()>& cancelled) const
{
    const QString path = location();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        ProbeResult result;
        result.error =
            u"Unable to locate FFprobe - FFprobe should be in the same directory as your application"_s;
        return result;
    }
    // A pipe named like a video would hold ffprobe until somebody writes to it.
    struct stat info;
    // stat() follows symbolic links, so a link to a regular file passes. When stat() itself fails,
    // for instance on a missing file, ffprobe is still run and the report decides.
    if (::stat(QFile::encodeName(file).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        ProbeResult result;
        result.error = u"FFprobe skipped the file: it is not a regular file (a pipe, socket or device)"_s;
        return result;
    }
    // A probe that hangs (a stalled network share) must not hold the program for ever.
    app::ChildLimits limits;
    limits.timeLimitMs = m_timeLimitMs;
    limits.cancelled = cancelled;
    // The arguments fix what parseReport() can read: -show_format supplies nb_streams,
    // -show_streams the stream sections, and ini the line format that readIni() splits.
    const app::ChildResult run = app::runChild(path,
                                               {u"-show_format"_s, u"-show_streams"_s, u"-hide_banner"_s,
                                                u"-v"_s, u"quiet"_s, u"-print_format"_s, u"ini"_s, file},
                                               limits, true);
    ProbeResult result = parseReport(run.output);
    // How the run ended is added only when the report was too short to use, so that a time-out can
    // be told from a file ffprobe could not read.
    if (!result.error.isEmpty() && run.ending != app::ChildResult::Ending::Exited)
        result.error += u" ("_s + run.problem(u"FFprobe"_s) + u')';
    return result;
}

void bindProbeResult(db::Statement& statement, const ProbeResult& result)
{
    // The names must match those in the UPDATE of scanAllFiles(), which binds :id itself.
    statement.bind(":error", result.error)
        .bind(":ac", result.audioCodec)
        .bind(":ach", result.audioChannels)
        .bind(":al", result.audioLayout)
        .bind(":vc", result.videoCodec)
        .bind(":vr", result.videoResolution)
        .bind(":vf", result.videoFormat);
}

QString ScanResult::message() const
{
    if (status.ok())
        return {};
    return u"The FFprobe results could not be stored: "_s + status.message() + u"\n\n"_s +
           app::plural(probed, u"file"_s) + u" scanned, "_s + app::plural(remaining, u"file"_s) +
           u" left without media info."_s;
}

ScanResult scanAllFiles(const db::Database& db, const FFprobe& ffprobe, app::Feedback& feedback)
{
    ScanResult result;
    // Without ffprobe nothing is read, so both counts stay 0.
    if (!ffprobe.available())
        return result;
    struct File
    {
        qint64 id;
        QString path;
        bool needsProbe;
    };
    QList<File> files;
    db::Statement select = db.prepare(u"SELECT fileid, fullfilename, ifnull(audiocodec, '') = ''"
                                      u" AND ifnull(videocodec, '') = '' FROM rename_files ORDER BY row"_s);
    // The list is read to its end before the first probe, which gives the total for the progress
    // text and the starting value of `remaining`.
    while (select.next()) {
        files.append({select.int64(0), select.text(1), select.int64(2) != 0});
        result.remaining += files.back().needsProbe ? 1 : 0;
    }
    // The loop above ends in the same way after the last row and after an error; only the status
    // tells them apart.
    if (result.status = select.status(); !result.status)
        return result;
    // Each result is its own commit: a probe takes far longer than a commit, and what was
    // probed stays stored when a later file fails.
    db::Statement update = db.prepare(
        u"UPDATE rename_files SET error = :error, audiocodec = :ac, audiochannels = :ach, audiolayout = :al,"
        u" videocodec = :vc, videoresolution = :vr, videoformat = :vf WHERE fileid = :id"_s);
    // A stop ends the scan between two files, and a probe under way at once.
    const auto cancelled = [&feedback] { return feedback.cancelled(); };
    for (qsizetype k = 0; k < files.size() && !feedback.cancelled(); ++k) {
        // Files that need no probe are counted as well, so the numbers follow the whole list.
        feedback.progress(u"Scanning File "_s + QString::number(k + 1) + u" of "_s +
                          QString::number(files.size()));
        if (!files[k].needsProbe)
            continue;
        const ProbeResult r = ffprobe.probe(files[k].path, cancelled);
        if (feedback.cancelled())
            break; // what ffprobe said of a file it was stopped on is not its answer
        update.reset();
        // A probe that failed is stored too, with its error and empty codecs. The next scan
        // therefore selects the file again.
        bindProbeResult(update, r);
        update.bind(":id", files[k].id);
        if (result.status = update.run(); !result.status)
            break;
        // Both counts move only after the write succeeded. With three files to probe and a failed
        // write on the second, message() reports 1 scanned and 2 left.
        ++result.probed;
        --result.remaining;
    }
    // Reached after a finished, a stopped and a failed scan alike, so the last "Scanning File"
    // text does not remain the final report.
    feedback.progress({});
    return result;
}

} // namespace kelvo::media

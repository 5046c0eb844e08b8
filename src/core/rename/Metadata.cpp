#include "Metadata.h"

#include "FileOperations.h"
#include "app/ChildProcess.h"
#include "media/FFprobe.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

FFmpeg::FFmpeg(QString path, int stallMs)
    : m_location(path.isEmpty() ? media::locateExecutable(u"ffmpeg"_s) : std::move(path)), m_stallMs(stallMs)
{
}

bool FFmpeg::available() const
{
    return !m_location.isEmpty() && QFileInfo::exists(m_location);
}

QString yearOf(const QString& firstAired)
{
    const qsizetype dash = firstAired.indexOf(u'-');
    if (dash == 4)
        return firstAired.left(4);
    if (dash == 2 && firstAired.size() == 10)
        return firstAired.right(4);
    return firstAired;
}

StreamLayout streamLayout(const QString& ffprobe, const QString& file, const std::function<bool()>& cancelled)
{
    StreamLayout layout;
    // A damaged file must not hold the run up for ever.
    app::ChildLimits limits;
    limits.cancelled = cancelled;
    const app::ChildResult run =
        app::runChild(ffprobe,
                      {u"-v"_s, u"error"_s, u"-show_entries"_s, u"stream=codec_type:format=duration"_s,
                       u"-of"_s, u"default=noprint_wrappers=1"_s, file},
                      limits, true);
    if (!run.succeeded())
        return layout;
    const QList<QByteArray> lines = run.output.split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("codec_type="))
            layout.kinds << QString::fromUtf8(line.mid(11)).trimmed();
        else if (line.startsWith("duration=")) {
            bool ok = false;
            const double seconds = line.mid(9).trimmed().toDouble(&ok);
            if (ok)
                layout.duration = seconds;
        }
    }
    return layout;
}

QString embedMetadata(const FFmpeg& ffmpeg, const QString& file, const QString& folder, const Metadata& m,
                      const std::function<bool()>& cancelled)
{
    if (!ffmpeg.available())
        return u"ERROR: Unable to locate ffmpeg - ffmpeg should be in the same directory as your application"_s;
    const QString ffprobe = media::locateExecutable(u"ffprobe"_s);
    if (ffprobe.isEmpty())
        return u"ERROR: Unable to locate ffprobe - the new file could not be checked"_s;
    const QString name = file.mid(file.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    // A name of its own, made here, so that no file of the user's can be in its way; short,
    // so that it fits wherever the final name fits. ffmpeg picks the container by its ending.
    const QString temporary = createTemporary(folder, extension);
    if (temporary.isEmpty())
        return u"ERROR: ffMPEG failed to create new file"_s;

    // The values reach ffmpeg as separate arguments without a shell: they need no escaping.
    const QString season = QString::number(m.season);
    const QString episode = QString::number(m.episode);
    // Every stream of the input (ffmpeg keeps one of each kind unless told otherwise),
    // attachments such as fonts included; chapters and global tags come along by default.
    QStringList arguments{u"-i"_s, file, u"-map"_s, u"0"_s};
    const std::pair<const char*, QString> tags[] = {{"TITLE", m.title},
                                                    {"SHOW", m.show},
                                                    {"SEASON", season},
                                                    {"TVSEASON", season},
                                                    {"SEASON_NUMBER", season},
                                                    {"EPISODE", episode},
                                                    {"TVEPISODE", episode},
                                                    {"EPISODE_ID", episode},
                                                    {"DATA_RELEASED", m.firstAired},
                                                    {"DATE", m.firstAired},
                                                    {"YEAR", yearOf(m.firstAired)},
                                                    {"NETWORK", m.network},
                                                    {"PUBLISHER", m.network},
                                                    {"DISTRIBUTED_BY", m.network},
                                                    {"DESCRIPTION", m.overview},
                                                    {"LONGDESC", m.overview},
                                                    {"SUMMARY", m.overview},
                                                    {"SYNOPSIS", m.overview},
                                                    {"COMMENT", QString()},
                                                    {"TVDB", m.tvdbId},
                                                    {"TMDB", m.tmdbId},
                                                    {"IMDB", m.imdbId},
                                                    {"TVMAZE", m.tvmazeId}};
    for (const auto& [key, value] : tags)
        arguments << u"-metadata"_s << QString::fromLatin1(key) + u'=' + value;
    arguments << u"-codec"_s << u"copy"_s << u"-y"_s << u"-stats"_s << u"-hide_banner"_s << temporary;

    // A large file takes long to copy, so there is no limit on the time as such; ffmpeg that
    // stops writing (a file that never ends, a stalled share) is stopped.
    app::ChildLimits limits;
    limits.timeLimitMs = -1;
    limits.stallMs = ffmpeg.stallMs();
    limits.progress = [&temporary] { return QFileInfo(temporary).size(); };
    limits.cancelled = cancelled;
    const app::ChildResult run = app::runChild(ffmpeg.location(), arguments, limits, false);
    const auto fail = [&temporary](const QString& message) {
        QFile::remove(temporary); // made above for this copy alone
        return message;
    };
    if (run.ending == app::ChildResult::Ending::Stalled || run.ending == app::ChildResult::Ending::Cancelled)
        return fail(u"ERROR: "_s + run.problem(u"ffmpeg"_s));
    const QFileInfo made(temporary);
    if (!made.exists() || made.size() == 0 || !run.succeeded())
        return fail(u"ERROR: ffMPEG failed to create new file"_s);

    // The copy replaces the original only when it holds all of it.
    const StreamLayout before = streamLayout(ffprobe, file, cancelled);
    const StreamLayout after = streamLayout(ffprobe, temporary, cancelled);
    if (before.kinds.isEmpty() || after.kinds != before.kinds)
        return fail(u"ERROR: the new file does not hold the same streams ("_s + after.kinds.join(u", "_s) +
                    u" instead of "_s + before.kinds.join(u", "_s) + u')');
    if (before.duration >= 0 && (after.duration < 0 || std::abs(after.duration - before.duration) > 1.0))
        return fail(u"ERROR: the new file does not last as long as the original"_s);
    return temporary;
}

} // namespace kelvo::rename

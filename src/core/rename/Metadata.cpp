#include "Metadata.h"

#include "media/FFprobe.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

namespace {

// "/a/x.mkv" with `middle` ".new." gives "/a/x.new..mkv"; a file without extension "/a/x.new.".
QString withMiddle(const QString& file, const QString& middle, const QString& extension)
{
    return file.left(file.size() - extension.size()) + middle + extension;
}

} // namespace

FFmpeg::FFmpeg(QString path)
    : m_location(path.isEmpty() ? media::locateExecutable(u"ffmpeg"_s) : std::move(path))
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

QString embedMetadata(const FFmpeg& ffmpeg, const QString& file, const Metadata& m)
{
    if (!ffmpeg.available())
        return u"ERROR: Unable to locate ffmpeg - ffmpeg should be in the same directory as your application"_s;
    const QString name = file.mid(file.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString temporary = withMiddle(file, u".new."_s, extension);

    // The values reach ffmpeg as separate arguments without a shell: they need no escaping.
    const QString season = QString::number(m.season);
    const QString episode = QString::number(m.episode);
    QStringList arguments{u"-i"_s, file};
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

    QProcess process;
    // Output is not used; it must not fill a pipe and hold ffmpeg up.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(ffmpeg.location(), arguments);
    if (!process.waitForFinished(-1) && process.state() != QProcess::NotRunning)
        process.kill();
    if (!QFileInfo::exists(temporary))
        QThread::msleep(500);
    if (!QFileInfo::exists(temporary) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        QFile::remove(temporary);
        return u"ERROR: ffMPEG failed to create new file"_s;
    }
    if (!m.keepBackup)
        return temporary;

    QString backup = withMiddle(file, u".original"_s, extension);
    for (int n = 1; QFileInfo::exists(backup); ++n)
        backup = withMiddle(file, u".original("_s + QString::number(n) + u')', extension);
    if (!QFile::rename(file, backup))
        return u"ERROR: Cleanup Failed"_s;
    if (!QFile::rename(temporary, file)) {
        // The video must stay at its path: the original goes back.
        QFile::rename(backup, file);
        return u"ERROR: Cleanup Failed"_s;
    }
    return backup;
}

} // namespace kelvo::rename

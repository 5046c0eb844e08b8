#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kelvo::rename {

// What is written into a video's container.
struct Metadata
{
    QString title;
    QString show;
    QString firstAired;
    QString network;
    QString overview;
    int season = 0;
    int episode = 0;
    QString tvdbId;
    QString imdbId;
    QString tmdbId;
    QString tvmazeId;
};

// The ffmpeg executable: next to the program first, then on the PATH.
class FFmpeg
{
public:
    // ffmpeg is stopped when the copy it writes has not grown for `stallMs`.
    explicit FFmpeg(QString path = {}, int stallMs = 60000);
    const QString& location() const { return m_location; }
    bool available() const;
    int stallMs() const { return m_stallMs; }

private:
    QString m_location;
    int m_stallMs = 60000;
};

// The year of a first-aired date written YYYY-MM-DD or DD-MM-YYYY; the text otherwise.
QString yearOf(const QString& firstAired);

// Writes a copy of `file` with `metadata` into a new file of its own in `folder` (every stream,
// attachment and chapter copied unchanged) and checks with ffprobe that the copy holds the
// same streams and lasts as long. The result is the copy's path, or an error that begins
// with "ERROR: "; then nothing was left behind. `file` itself is never touched.
// `cancelled` is asked while ffmpeg runs: a stop ends it at once and leaves no file behind.
QString embedMetadata(const FFmpeg& ffmpeg, const QString& file, const QString& folder,
                      const Metadata& metadata, const std::function<bool()>& cancelled = {});

// What a check of an embedded copy compares: the kinds of the streams in order, and the
// duration in seconds (negative when ffprobe could not tell). Empty kinds: not readable.
struct StreamLayout
{
    QStringList kinds;
    double duration = -1;
};
StreamLayout streamLayout(const QString& ffprobe, const QString& file,
                          const std::function<bool()>& cancelled = {});

} // namespace kelvo::rename

#pragma once

#include <QString>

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
    bool keepBackup = true;
};

// The ffmpeg executable: next to the program first, then on the PATH.
class FFmpeg
{
public:
    explicit FFmpeg(QString path = {});
    const QString& location() const { return m_location; }
    bool available() const;

private:
    QString m_location;
};

// The year of a first-aired date written YYYY-MM-DD or DD-MM-YYYY; the text otherwise.
QString yearOf(const QString& firstAired);

// Writes `metadata` into `file` with ffmpeg (streams copied unchanged). With a backup the
// original keeps its content under "<name>.original<ext>" (or ".original(n)") and the new
// file takes its place; the result is the backup's path. Without, the result is the new
// file's path. Errors begin with "ERROR: "; the video then stays where and as it was.
QString embedMetadata(const FFmpeg& ffmpeg, const QString& file, const Metadata& metadata);

} // namespace kelvo::rename

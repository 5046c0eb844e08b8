#pragma once

#include <QString>

#include <functional>

namespace kelvo::media {

// What ffprobe tells about one file. Lists (one element per stream) are joined with ",".
struct ProbeResult
{
    QString error;
    QString audioCodec;
    QString audioChannels;
    QString audioLayout;
    QString videoCodec;
    QString videoResolution;
    QString videoFormat;
    friend bool operator==(const ProbeResult&, const ProbeResult&) = default;
};

// An outside program: the copy next to this program's executable first, then the PATH's.
QString locateExecutable(const QString& name);

// Runs the ffprobe executable found next to the program first, then on the PATH.
class FFprobe
{
public:
    // `path` forces a location (tests, or a user's own build); without it ffprobe is looked
    // up anew at every use. A probe that runs longer than `timeLimitMs` is stopped.
    explicit FFprobe(QString path = {}, int timeLimitMs = 60000);

    QString location() const;
    // Whether the executable is there now; checked at every use.
    bool available() const;
    // `cancelled` is asked while ffprobe runs: a stop ends it at once.
    ProbeResult probe(const QString& file, const std::function<bool()>& cancelled = {}) const;

private:
    QString m_forced;
    int m_timeLimitMs = 60000;
};

} // namespace kelvo::media

#include "db/Status.h"

namespace kelvo::db {
class Database;
class Statement;
} // namespace kelvo::db
namespace kelvo::app {
class Feedback;
}

namespace kelvo::media {

// Binds the seven results to the parameters :error, :ac, :ach, :al, :vc, :vr and :vf.
void bindProbeResult(db::Statement& statement, const ProbeResult& result);

// What a scan of the listed files did.
struct ScanResult
{
    int probed = 0;    // files probed whose results are stored
    int remaining = 0; // files that needed a probe and were not probed or not stored
    db::Status status; // the first failure; the scan stops there
    // The text the user is shown when the scan failed, empty when it did not.
    QString message() const;
};

// Probes every listed file that has no codec information yet (both codec columns empty) and
// stores what ffprobe says, file by file: a failure keeps what was stored before it and
// ends the scan. Progress goes to `feedback`; the failure is the caller's to report.
ScanResult scanAllFiles(const db::Database& db, const FFprobe& ffprobe, app::Feedback& feedback);

// Reads ffprobe's INI report (-show_format -show_streams -print_format ini).
ProbeResult parseReport(const QByteArray& report);
// The format class of a picture size: "1080p" for 1920×1080.
QString formatClass(int width, int height);

} // namespace kelvo::media

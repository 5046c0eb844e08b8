#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace kelvo::app {

// The limits of one run of an outside program (ffprobe, ffmpeg). A program that passes one is
// killed and reaped; none outlives this process, however it ends.
struct ChildLimits
{
    int timeLimitMs = 60000; // the longest it may run; negative: no limit
    // Without progress for this long it counts as stuck (negative: never); `progress` gives a
    // number that grows while the program works, such as the size of the file it writes.
    int stallMs = -1;
    std::function<qint64()> progress;
    // Asked between short waits: the user's wish to stop.
    std::function<bool()> cancelled;
};

struct ChildResult
{
    enum class Ending
    {
        Exited,  // ended by itself; see exitCode
        Crashed, // killed by a signal it did not expect
        FailedToStart,
        TimedOut,
        Stalled,
        Cancelled,
    };
    Ending ending = Ending::FailedToStart;
    int exitCode = -1;
    QByteArray output; // standard output, when asked for

    bool succeeded() const { return ending == Ending::Exited && exitCode == 0; }
    // Why it did not succeed, in words; empty when it did.
    QString problem(const QString& name) const;
};

// Runs `program` with `arguments` (no shell) and waits for it within `limits`. Standard error
// is dropped; standard output is kept when `keepOutput`, dropped otherwise.
ChildResult runChild(const QString& program, const QStringList& arguments, const ChildLimits& limits,
                     bool keepOutput);

} // namespace kelvo::app

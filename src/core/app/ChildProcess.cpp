/*
 * Runs an outside program to its end or to the first limit it passes, and words the outcome for
 * the user. The caller's thread blocks throughout, polling in short waits and calling the limits'
 * callbacks between them. A child stopped by a limit is killed, and the output read so far stays
 * in the result.
 */
#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvo::app {

QString ChildResult::problem(const QString& name) const
{
    switch (ending) {
    case Ending::Exited:
        return exitCode == 0 ? QString() : name + u" ended with code "_s + QString::number(exitCode);
    case Ending::Crashed:
        return name + u" crashed"_s;
    case Ending::FailedToStart:
        return name + u" could not be started"_s;
    case Ending::TimedOut:
        return name + u" took too long and was stopped"_s;
    case Ending::Stalled:
        return name + u" stopped making progress and was stopped"_s;
    case Ending::Cancelled:
        return name + u" was stopped"_s;
    }
    return {};
}

ChildResult runChild(const QString& program, const QStringList& arguments, const ChildLimits& limits,
                     bool keepOutput)
{
    ChildResult result;
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!keepOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    // The child dies with the thread that started it: a program killed hard leaves no ffmpeg
    // behind waiting on a file for ever.
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec, so it may make only plain system calls.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, its death signal would never arrive; the
        // changed parent id reveals that.
        if (::getppid() != parent)
            ::_exit(127); // the parent was already gone
    });
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        process.kill();
        process.waitForFinished(5000);
        // The result still holds its defaults: FailedToStart and exit code -1.
        return result;
    }
    QElapsedTimer running, quiet;
    running.start();
    quiet.start();
    qint64 lastProgress = limits.progress ? limits.progress() : 0;
    // Inside the loop Exited also means that no limit has been passed yet.
    result.ending = ChildResult::Ending::Exited;
    // Short waits, so that a stop, a stall or the time limit is seen within a tenth of a second.
    while (!process.waitForFinished(100)) {
        // waitForFinished also returns false for a process that has already ended, which would
        // otherwise keep the loop going.
        if (process.state() == QProcess::NotRunning)
            break;
        if (keepOutput)
            result.output += process.readAllStandardOutput();
        // When several limits are passed in one round, cancelling wins over the time limit, and
        // that over a stall.
        if (limits.cancelled && limits.cancelled())
            result.ending = ChildResult::Ending::Cancelled;
        else if (limits.timeLimitMs >= 0 && running.elapsed() > limits.timeLimitMs)
            result.ending = ChildResult::Ending::TimedOut;
        else if (limits.stallMs >= 0 && limits.progress) {
            // Any change counts as progress. With stallMs 5000, a change seen at 4900 ms restarts
            // the full 5000.
            if (const qint64 now = limits.progress(); now != lastProgress) {
                lastProgress = now;
                quiet.restart();
            } else if (quiet.elapsed() > limits.stallMs) {
                result.ending = ChildResult::Ending::Stalled;
            }
        }
        if (result.ending != ChildResult::Ending::Exited) {
            process.kill();
            process.waitForFinished(5000); // reaped, never left a zombie
            return result;
        }
    }
    // Picks up what arrived after the last round's read.
    if (keepOutput)
        result.output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit)
        result.ending = ChildResult::Ending::Crashed;
    result.exitCode = process.exitCode();
    return result;
}

} // namespace kelvo::app

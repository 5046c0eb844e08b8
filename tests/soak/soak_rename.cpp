// Runs many randomised, interrupted rename runs and prints how many files were checked and lost.
// Usage: soak_rename RUNS [FILES]   (KELVO_CLI or the kelvo-cli next to this program)
#include "RenameSoak.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // A word that is not a number becomes 0 here, so the check below turns it away along with zero
    // and negative counts.
    const int runs = arguments.value(1, u"100"_s).toInt();
    const int files = arguments.value(2, u"300"_s).toInt();
    QString cli = qEnvironmentVariable("KELVO_CLI");
    if (cli.isEmpty())
        cli = QCoreApplication::applicationDirPath() + u"/../../src/cli/kelvo-cli"_s;
    if (runs <= 0 || files <= 0 || !QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "usage: soak_rename RUNS [FILES]   (kelvo-cli: %s)\n", qPrintable(cli));
        return 2;
    }
    qint64 checked = 0, lost = 0, notRestored = 0;
    // The fixed seed gives the same seeds and kinds on every call, so run 7 has the same options
    // whether RUNS is 10 or 100. An added or moved draw in the loop changes the runs that follow.
    QRandomGenerator random(20261214);
    for (int run = 1; run <= runs; ++run) {
        kelvo::test::SoakOptions options;
        options.cli = cli;
        options.files = files;
        options.seed = random.generate();
        // One number from 0 to 13 picks a mix of troubles. Kind 6 kills the rename, disturbs it
        // and kills the undo; kind 9 has a small disk and a killed undo; kind 12 has only the
        // killed undo.
        const int kind = random.bounded(14);
        options.kill = kind < 8 || kind == 10;
        options.disturb = kind == 6 || kind == 8;
        options.smallDisk = kind == 7 || kind == 9;
        options.replaceDuringCopy = kind == 10 || kind == 11;
        options.killUndo = kind >= 12 || kind % 3 == 0;
        const kelvo::test::SoakResult result = kelvo::test::soakRename(options);
        checked += result.checked;
        lost += result.lost;
        notRestored += result.notRestored;
        // The kills are printed from the result, so they tell what happened and not what was asked
        // for. The temporary strings behind qPrintable live until printf returns.
        std::printf(
            "run %d seed %u%s%s%s%s%s: checked %d, lost %d, not restored %d\n", run, options.seed,
            result.killedWhileRenaming ? " killed" : "", options.disturb ? " disturbed" : "",
            options.smallDisk ? " small disk" : "",
            options.replaceDuringCopy ? qPrintable(u" "_s + QString::number(result.replaced) + u" replaced"_s)
                                      : "",
            result.killedWhileUndoing ? " undo killed" : "", result.checked, result.lost, result.notRestored);
        for (const QString& problem : result.problems.mid(0, 5))
            std::printf("  %s\n", qPrintable(problem));
        // Output to a pipe or file is buffered, so without this the finished runs would not show
        // while a later one is still going.
        std::fflush(stdout);
    }
    std::printf("files checked %lld, files lost %lld, files not restored %lld\n", checked, lost, notRestored);
    // Only lost files make the status 1; files not restored show in the totals alone.
    return lost == 0 ? 0 : 1;
}

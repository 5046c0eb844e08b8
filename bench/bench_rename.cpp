// Prints what a rename run and its undo cost against a minimal program that makes the same
// moves with plain renames: 5,000 and 50,000 empty videos, a subtitle beside every other one,
// from one folder into season folders and back. Not a test.
#include "app/Feedback.h"
#include "app/Session.h"
#include "db/Database.h"
#include "rename/RenameRun.h"
#include "rename/Undo.h"
#include "renamelist/RenameList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

// Gives the name without an extension, which callers add. A season holds 100 videos, so i = 250
// gives show.s003e51.x264-GRP; three season digits keep the width even up to the 500 seasons of
// 50,000 videos.
QString videoName(int i)
{
    return u"show.s"_s + QString::number(1 + i / 100).rightJustified(3, u'0') + u'e' +
           QString::number(1 + i % 100).rightJustified(2, u'0') + u".x264-GRP"_s;
}

// Every other video has a subtitle beside it.
bool hasSubtitle(int i)
{
    return i % 2 == 0;
}

void makeFiles(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        // The temporary QFile closes at the end of the statement and leaves an empty file behind.
        QFile(folder + u'/' + videoName(i) + u".mkv"_s).open(QIODevice::WriteOnly);
        if (hasSubtitle(i))
            QFile(folder + u'/' + videoName(i) + u".srt"_s).open(QIODevice::WriteOnly);
    }
}

// The same moves with nothing around them: one mkdir per season, a rename per file; then
// (undo) the same renames backwards and the folders removed.
struct Minimal
{
    qint64 run, undo;
};

Minimal minimalRun(const QString& from, const QString& to, int count)
{
    // Both directions run the same loop and build the same names, so the undo differs only in
    // swapping the two paths and in removing folders instead of making them.
    const auto moves = [&](bool back) {
        for (int i = 0; i < count; ++i) {
            const QString folder =
                to + u"/Show (2001)/Season "_s + QString::number(1 + i / 100).rightJustified(2, u'0');
            // The first video of each hundred makes the season folder, which must exist before
            // anything is renamed into it. For i = 250 the folder is Season 03 and the name Show
            // (2001) - 03x51 - Episode 250.
            if (!back && i % 100 == 0)
                QDir().mkpath(folder);
            const QString target =
                folder + u"/Show (2001) - "_s + QString::number(1 + i / 100).rightJustified(2, u'0') + u'x' +
                QString::number(1 + i % 100).rightJustified(2, u'0') + u" - Episode "_s + QString::number(i);
            for (const char* extension : {".mkv", ".srt"}) {
                if (extension[1] == 's' && !hasSubtitle(i))
                    continue;
                // std::rename takes bytes, so both paths are put into the encoding Qt uses for
                // file names.
                const QByteArray original =
                    QFile::encodeName(from + u'/' + videoName(i) + QString::fromLatin1(extension));
                const QByteArray renamed = QFile::encodeName(target + QString::fromLatin1(extension));
                std::rename(back ? renamed.constData() : original.constData(),
                            back ? original.constData() : renamed.constData());
            }
            // By the last video of a hundred the season's files are all back, and rmdir removes
            // only an empty folder, so this has to follow the renames.
            if (back && i % 100 == 99)
                QDir().rmdir(folder);
        }
    };
    QElapsedTimer timer;
    timer.start();
    moves(false);
    // restart() returns the time so far and starts again from zero, so the undo is timed right
    // after the run with nothing between them.
    const qint64 run = timer.restart();
    moves(true);
    return {run, timer.elapsed()};
}

struct KelvoTimes
{
    qint64 run, undo;
    int renamed, restored;
};

// Fills a fresh database with the videos makeFiles has already put in `from`, then times a rename
// run into `to` and its undo. Only those two calls are timed.
KelvoTimes kelvoRun(const QString& from, const QString& to, int count)
{
    QTemporaryDir data;
    app::SilentFeedback feedback;
    QString error;
    auto session = app::Session::start(data.path(), QRect(0, 0, 1247, 628), feedback, &error);
    const db::Database& db = session->database();
    db::Prefs& prefs = session->prefs();
    // These are the session's own preferences, and the list and the run below get the same object,
    // so they are set before either is created.
    prefs.ShowRenameWarning = false;
    prefs.ShowRenameSummary = false;
    prefs.MoveToFolder = true;
    prefs.MoveToFolder_Base = to;
    (void)db.execScript(
        u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, "
        u"maxlen_airseason,"
        u" maxlen_airepisode) VALUES (1, 'TVDB', 'en', 'Show', 'Show (2001)', '2001', 2, 2);"_s);
    {
        db::Transaction transaction(db);
        // Ids start at 1 but the title uses :id - 1, so video 250 is called Episode 250 here as in
        // the minimal program.
        db::Statement episode = db.prepare(
            u"INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider, airseason,"
            u" airepisode, title, firstaired) VALUES (:id, :id, 1, 'en', 'TVDB', :s, :e, 'Episode ' || (:id "
            u"- 1),"
            u" '2001-01-01')"_s);
        db::Statement file = db.prepare(u"INSERT INTO rename_files (fileid, cleanfilename, fullfilename, row)"
                                        u" VALUES (:id, :clean, :path, :id - 1)"_s);
        db::Statement entry =
            db.prepare(u"INSERT INTO rename_episodes (episodeid, title, row, fileid, season, episode,"
                       u" firstaired) VALUES (:id, 'x', :id - 1, :id, :s, :e, '2001-01-01')"_s);
        for (int i = 0; i < count; ++i) {
            // All three statements share :id, so it is bound here together with the reset; their
            // other parameters differ and are bound one statement at a time below.
            for (db::Statement* s : {&episode, &file, &entry}) {
                s->reset();
                s->bind(":id", i + 1);
            }
            (void)episode.bind(":s", 1 + i / 100).bind(":e", 1 + i % 100).run();
            (void)file.bind(":clean", videoName(i))
                .bind(":path", QString(from + u'/' + videoName(i) + u".mkv"_s))
                .run();
            (void)entry.bind(":s", 1 + i / 100).bind(":e", 1 + i % 100).run();
        }
        (void)transaction.commit();
    }
    // The names are generated before the timer starts, so the figure covers the run alone.
    renamelist::RenameList list(db, prefs, feedback);
    (void)list.regenerateEpisodeNames();
    rename::RenameRun run(db, prefs, list, feedback, session->dataFolder());
    // Zeroed, because the two counts are added up from here.
    KelvoTimes times{};
    QElapsedTimer timer;
    timer.start();
    const QList<rename::RenamedFile> results = run.run();
    times.run = timer.restart();
    const rename::UndoReport undo = rename::undoLastRun(db, feedback, false);
    times.undo = timer.elapsed();
    // Counted after both times are taken. A file counts as renamed only if it did not fail and
    // carries no message.
    for (const rename::RenamedFile& file : results)
        times.renamed += !file.failed && file.message.isEmpty() ? 1 : 0;
    for (const rename::UndoneFile& file : undo.files)
        times.restored += file.problem.isEmpty() ? 1 : 0;
    return times;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    // Each size three times; the median pass is printed, so one noisy pass does not decide.
    // Only the sizes asked for, e.g. `bench_rename 5000`; both by default.
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QByteArray(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {5000, 50000};
    QList<double> perFile;
    for (const int count : std::as_const(counts)) {
        // Keeps the two measurements of one pass together, so that a ratio compares runs made
        // under much the same load.
        struct Pass
        {
            Minimal minimal;
            KelvoTimes kelvo;
        };
        QList<Pass> passes;
        for (int pass = 0; pass < 3; ++pass) {
            // Each pass starts in a new folder, and both programs get their own newly made files.
            // Sources and targets all lie below it, so the renames stay within one file system, as
            // std::rename needs.
            QTemporaryDir work;
            makeFiles(work.path() + u"/a"_s, count);
            const Minimal minimal = minimalRun(work.path() + u"/a"_s, work.path() + u"/minimal"_s, count);
            makeFiles(work.path() + u"/b"_s, count);
            const KelvoTimes kelvo = kelvoRun(work.path() + u"/b"_s, work.path() + u"/kelvo"_s, count);
            passes.append({minimal, kelvo});
        }
        // A time below one millisecond reads as 0, so the divisor is raised to at least 1: 12
        // against 0 gives 12.
        const auto ratio = [](qint64 a, qint64 b) { return double(a) / double(std::max<qint64>(b, 1)); };
        const auto medianOf = [&](auto figure) {
            QList<double> values;
            for (const Pass& p : passes)
                values << figure(p);
            std::sort(values.begin(), values.end());
            // The middle of three sorted values; the index holds only while there are exactly
            // three passes.
            return values[1];
        };
        const double run = medianOf([](const Pass& p) { return double(p.kelvo.run); });
        const double plain = medianOf([](const Pass& p) { return double(p.minimal.run); });
        // The median of the ratios, not the ratio of the medians. With 100, 120 and 140 ms against
        // 40, 80 and 50 ms the ratios are 2.5, 1.5 and 2.8, so 2.5 is printed, where the medians
        // would give 120 / 50 = 2.4.
        const double runRatio = medianOf([&](const Pass& p) { return ratio(p.kelvo.run, p.minimal.run); });
        const double undo = medianOf([](const Pass& p) { return double(p.kelvo.undo); });
        const double plainBack = medianOf([](const Pass& p) { return double(p.minimal.undo); });
        const double undoRatio = medianOf([&](const Pass& p) { return ratio(p.kelvo.undo, p.minimal.undo); });
        perFile.append(run / count);
        // Even indexes have a subtitle, so the half is rounded up: 5 videos have 3 subtitles, and
        // 5,000 videos make 7,500 files.
        const int files = count + (count + 1) / 2;
        // The times are medians, but the numbers of files renamed and put back come from the first
        // pass.
        out << count << " videos + " << (count + 1) / 2 << " subtitles (" << files
            << " files; medians of 3):" << Qt::endl
            << "  rename run " << run << " ms (" << passes[0].kelvo.renamed
            << " files renamed), plain renames " << plain << " ms, ratio "
            << QString::number(runRatio, 'f', 2) << " (target at most 2.00)" << Qt::endl
            << "  undo " << undo << " ms (" << passes[0].kelvo.restored << " files back), plain renames back "
            << plainBack << " ms, ratio " << QString::number(undoRatio, 'f', 2) << " (target at most 3.00)"
            << Qt::endl;
    }
    // Divides the second size's time per video by the first's, so the order of the sizes matters.
    // With 1,500 ms for 5,000 and 18,000 ms for 50,000 it is 0.36 / 0.30 = 1.20.
    if (perFile.size() == 2)
        out << "Time per video, 50,000 against 5,000: " << QString::number(perFile[1] / perFile[0], 'f', 2)
            << " (linear growth: about 1.00)" << Qt::endl;
    return 0;
}

// Prints what a rename run costs against a minimal program that makes the same moves with
// plain renames: 1,000 and 10,000 empty videos with a subtitle each, from one folder into
// season folders. Not a test.
#include "app/Feedback.h"
#include "app/Session.h"
#include "db/Database.h"
#include "rename/RenameRun.h"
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

QString videoName(int i)
{
    return u"show.s"_s + QString::number(1 + i / 100).rightJustified(3, u'0') + u'e' +
           QString::number(1 + i % 100).rightJustified(2, u'0') + u".x264-GRP"_s;
}

void makeFiles(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile(folder + u'/' + videoName(i) + u".mkv"_s).open(QIODevice::WriteOnly);
        QFile(folder + u'/' + videoName(i) + u".srt"_s).open(QIODevice::WriteOnly);
    }
}

// The same moves with nothing around them: one mkdir per season, two renames per episode.
qint64 minimalRun(const QString& from, const QString& to, int count)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const QString folder =
            to + u"/Show (2001)/Season "_s + QString::number(1 + i / 100).rightJustified(2, u'0');
        if (i % 100 == 0)
            QDir().mkpath(folder);
        const QString target =
            folder + u"/Show (2001) - "_s + QString::number(1 + i / 100).rightJustified(2, u'0') + u'x' +
            QString::number(1 + i % 100).rightJustified(2, u'0') + u" - Episode "_s + QString::number(i);
        for (const char* extension : {".mkv", ".srt"})
            std::rename(
                QFile::encodeName(from + u'/' + videoName(i) + QString::fromLatin1(extension)).constData(),
                QFile::encodeName(target + QString::fromLatin1(extension)).constData());
    }
    return timer.elapsed();
}

qint64 kelvoRun(const QString& from, const QString& to, int count, int* renamed)
{
    QTemporaryDir data;
    app::SilentFeedback feedback;
    QString error;
    auto session = app::Session::start(data.path(), QRect(0, 0, 1247, 628), feedback, &error);
    const db::Database& db = session->database();
    db::Prefs& prefs = session->prefs();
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
    renamelist::RenameList list(db, prefs, feedback);
    (void)list.regenerateEpisodeNames();
    rename::RenameRun run(db, prefs, list, feedback, session->dataFolder());
    QElapsedTimer timer;
    timer.start();
    const QList<rename::RenamedFile> results = run.run();
    const qint64 elapsed = timer.elapsed();
    *renamed = 0;
    for (const rename::RenamedFile& file : results)
        *renamed += !file.failed && file.message.isEmpty() ? 1 : 0;
    return elapsed;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    // Each size three times; the median pass is printed, so one noisy pass does not decide.
    QList<double> perFile;
    for (const int count : {1000, 10000}) {
        struct Pass
        {
            qint64 kelvo, minimal;
            int renamed;
        };
        QList<Pass> passes;
        for (int pass = 0; pass < 3; ++pass) {
            QTemporaryDir work;
            makeFiles(work.path() + u"/a"_s, count);
            const qint64 minimal = minimalRun(work.path() + u"/a"_s, work.path() + u"/minimal"_s, count);
            makeFiles(work.path() + u"/b"_s, count);
            int renamed = 0;
            const qint64 kelvo = kelvoRun(work.path() + u"/b"_s, work.path() + u"/kelvo"_s, count, &renamed);
            passes.append({kelvo, minimal, renamed});
        }
        const auto ratio = [](const Pass& p) { return double(p.kelvo) / std::max<qint64>(p.minimal, 1); };
        std::sort(passes.begin(), passes.end(),
                  [&](const Pass& a, const Pass& b) { return ratio(a) < ratio(b); });
        const Pass& median = passes[1];
        perFile.append(double(median.kelvo) / count);
        out << count << " videos + " << count << " subtitles: rename run " << median.kelvo << " ms ("
            << median.renamed << " files renamed), plain renames " << median.minimal << " ms, ratio "
            << QString::number(ratio(median), 'f', 2)
            // A run's few fixed commits weigh more in a small run: the target is for the large one.
            << (count >= 10000 ? " (target at most 2.00)" : " (for scale)") << Qt::endl;
    }
    out << "Time per video, 10,000 against 1,000: " << QString::number(perFile[1] / perFile[0], 'f', 2)
        << " (linear growth: about 1.00)" << Qt::endl;
    return 0;
}

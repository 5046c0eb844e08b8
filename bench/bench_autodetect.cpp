// Prints how fast release-named files are imported with AutoDetect on (5,000 and 50,000
// videos, a subtitle beside every other one) and the ratio of the two, how fast episodes are
// added to the rename list, and what each list command costs on 5,000 and 50,000 rows. Not a
// test.
#include "app/Feedback.h"
#include "app/Session.h"
#include "autodetect/AutoDetect.h"
#include "catalogue/ShowCache.h"
#include "db/Database.h"
#include "media/FFprobe.h"
#include "providers/CatalogueConfig.h"
#include "providers/Catalogues.h"
#include "renamelist/FileIntake.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

// `shows` cached shows of `episodes` episodes each (100 a season), fetched today.
void cacheShows(const db::Database& db, int shows, int episodes)
{
    // All the inserts share one transaction, so SQLite commits once rather than once per row; 50
    // shows of 5,000 episodes make 250,000 episode rows.
    db::Transaction transaction(db);
    for (int show = 1; show <= shows; ++show) {
        // These names must stay in step with releaseFiles, which writes the same words with dots:
        // "Other Show 2" here, "Other.Show.2" there. Episode ids are the show's id times 100,000
        // plus i, so they stay unique while a show has at most 100,000 episodes.
        const QString name = show == 1 ? u"Show Name"_s : u"Other Show "_s + QString::number(show);
        (void)db.exec(
            u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, tvdbid,"
            u" maxlen_airseason, maxlen_airepisode, lastupdated_local, lastupdated_episodes)"
            u" VALUES (:id, 'TVDB', 'en', :name, :name || ' (2001)', '2001', :id, 2, 3, date('now'),"
            u" date('now'))"_s,
            {{":id", show}, {":name", name}});
        (void)db.exec(
            u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < :last)"
            u" INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason, "
            u"airepisode,"
            u" dvdseason, dvdepisode, title, firstaired) SELECT :id * 100000 + i, :id, 'en', 'TVDB',"
            u" 1 + i / 100, 1 + i % 100, 1 + i / 100, 1 + i % 100, 'Episode ' || i, '2001-01-01' FROM n"_s,
            {{":id", show}, {":last", episodes - 1}});
    }
    (void)transaction.commit();
}

// Deals the files out to the shows in turn and numbers each show's episodes from S01E01, 100 to a
// season, as cacheShows does. With 50 shows, file 5,101 goes to show 2 with index 102, which gives
// Other.Show.2.S02E03. Only the videos are returned; the subtitles are just left beside them on
// disk.
QStringList releaseFiles(const QString& folder, int shows, int fileCount)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < fileCount; ++i) {
        const int show = 1 + i % shows;
        const int index = i / shows;
        const QString name = show == 1 ? u"Show.Name"_s : u"Other.Show."_s + QString::number(show);
        // Padding fills up to two digits but never cuts, so the last of 50,000 files of one show
        // is S500E100.
        const QString path =
            folder + u'/' + name + u".S"_s + QString::number(1 + index / 100).rightJustified(2, u'0') + u'E' +
            QString::number(1 + index % 100).rightJustified(2, u'0') + u".720p.HDTV.x264-GRP.mkv"_s;
        // Opening for writing is enough to create an empty file, and the temporary QFile closes it
        // at the end of the statement.
        QFile(path).open(QIODevice::WriteOnly);
        if (i % 2 == 0)
            QFile(path.chopped(4) + u".srt"_s).open(QIODevice::WriteOnly);
        paths << path;
    }
    return paths;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    app::SilentFeedback feedback;
    // The path names no real program, so no ffprobe process adds its time to the import.
    const media::FFprobe noProbe(u"/nonexistent/ffprobe"_s);

    // Each size is imported three times into a new data folder, the median printed: single
    // runs of the same import differ by a few per cent, which is as much as the ratio's margin.
    constexpr int runs = 3;
    // Keyed by number of shows and number of files; the ratios at the end read it back.
    std::map<std::pair<int, int>, double> medians;
    for (const auto& [shows, fileCount] : {std::pair{1, 5000}, {50, 5000}, {1, 50000}, {50, 50000}}) {
        QList<double> times;
        // Measured after the first import, printed after the median of all.
        QString commandTimes;
        // Only the first run writes here, but the text is printed after the last one, so both the
        // string and its stream live outside the loop over the runs.
        QTextStream commands(&commandTimes);
        for (int run = 0; run < runs; ++run) {
            // Declared before the session so that it is destroyed after it: the folder is deleted
            // once the objects using it are gone.
            QTemporaryDir folder;
            QString error;
            auto session =
                app::Session::start(folder.path() + u"/data"_s, QRect(0, 0, 1247, 628), feedback, &error);
            if (!session) {
                out << "cannot start: " << error << Qt::endl;
                return 1;
            }
            session->prefs().AutoDetectShow = true;
            const db::Database& db = session->database();
            // Each show gets at least 5,000 episodes. With one show the cache grows with the
            // files, to 50,000 episodes; with 50 shows it stays at 5,000 each for both sizes,
            // though 50,000 files use only 1,000 of them.
            cacheShows(db, shows, std::max(5000, fileCount / shows));
            const QStringList files = releaseFiles(folder.path() + u"/in"_s, shows, fileCount);
            const auto config = providers::CatalogueConfig::withEnvironment();
            providers::CurlTransport http(config.extraCaFile);
            providers::Catalogues catalogues(db, session->prefs(), http, config, session->dataFolder(),
                                             feedback);
            catalogue::ShowCache cache(db, session->prefs(), catalogues);
            renamelist::RenameList list(db, session->prefs(), feedback);
            autodetect::AutoDetect autoDetect(db, session->prefs(), catalogues, cache, list, feedback);
            renamelist::FileIntake intake(db, session->prefs(), list, noProbe, &autoDetect, feedback);

            // The clock covers importFiles alone; filling the cache, creating the files and
            // building the objects are already done.
            QElapsedTimer timer;
            timer.start();
            const renamelist::ImportResult result = intake.importFiles(files);
            const double seconds = timer.nsecsElapsed() / 1e9;
            const int paired = db.scalar(u"SELECT count(*) FROM rename_episodes WHERE fileid > 0"_s)->toInt();
            times << seconds;
            if (run + 1 == runs) {
                // Once sorted, the middle of the three times is the median and the ends are the
                // range printed. The added and paired counts come from the last run only.
                std::sort(times.begin(), times.end());
                const double median = times[runs / 2];
                medians[{shows, fileCount}] = median;
                out << "AutoDetect import, " << shows << " cached show" << (shows == 1 ? "" : "s") << ": "
                    << result.added << " files in " << qRound(median * 1000) << " ms (median of " << runs
                    << "; runs " << qRound(times.first() * 1000) << ".." << qRound(times.last() * 1000)
                    << " ms), " << qRound(result.added / median) << " files/s, " << paired << " paired"
                    << Qt::endl;
                out << commandTimes;
            }

            // The list commands are timed once per size, on the one-show list. The import's time
            // and paired count are already taken, so changing the list here cannot affect them.
            if (shows != 1 || run != 0)
                continue;
            auto measure = [&](const char* name, const std::function<void()>& command) {
                QElapsedTimer t;
                t.start();
                command();
                commands << "  " << name << ": " << t.elapsed() << " ms\n";
            };
            // The ids are gathered before any command reorders the list, and outside the timings.
            QList<qint64> firstIds;
            for (const renamelist::EpisodeEntry& entry : list.episodes().mid(0, 3))
                firstIds << entry.episodeId;
            const QList<qint64> fileIds = [&] {
                QList<qint64> ids;
                for (const renamelist::FileEntry& entry : list.files().mid(10, 2))
                    ids << entry.fileId;
                return ids;
            }();
            commands << "List commands on " << list.counts().episodes << " episodes and "
                     << list.counts().files << " files:\n";
            measure("read the whole list", [&] {
                (void)list.episodes();
                (void)list.files();
            });
            // Each command works on the list as the one before left it, so changing the order
            // changes what is measured. Clearing comes after the commands that need the imported
            // episodes.
            measure("sort episodes", [&] { (void)list.sortEpisodes(); });
            measure("sort files", [&] { (void)list.autoSortFiles(); });
            measure("move files up", [&] { (void)list.moveUp(renamelist::Side::Files, fileIds); });
            measure("move files down", [&] { (void)list.moveDown(renamelist::Side::Files, fileIds); });
            measure("renumber and pair", [&] { (void)list.renumberAndPair(); });
            measure("regenerate names", [&] { (void)list.regenerateEpisodeNames(); });
            measure("merge 3 episodes", [&] { (void)list.merge(firstIds); });
            measure("remove 2 files", [&] { (void)list.removeFiles(fileIds); });
            measure("clear episodes", [&] { (void)list.clear(true, false); });

            QList<qint64> toAdd;
            // The ids are read before the clock starts, so only adding them is timed. The cache
            // holds at least 5,000 episodes, so the limit is always reached.
            db::Statement ids = db.prepare(u"SELECT episodeid FROM episodes ORDER BY episodeid LIMIT 2000"_s);
            while (ids.next())
                toAdd << ids.int64(0);
            measure("add 2,000 episodes", [&] { (void)list.addEpisodes(toAdd); });
            // QTextStream buffers its output; without the flush, commandTimes could still lack
            // text when the last run prints it.
            commands.flush();
        }
    }
    // Ten times the files in ten times the time gives 10.00, for example 2 s against 0.2 s. All
    // four medians exist here, since a failed start has already ended the program.
    for (const int shows : {1, 50})
        out << "50,000 files against 5,000, " << shows << " cached show" << (shows == 1 ? "" : "s") << ": "
            << QString::number(medians[{shows, 50000}] / medians[{shows, 5000}], 'f', 2)
            << "x (target at most 10, linear)" << Qt::endl;
    return 0;
}

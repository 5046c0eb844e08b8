// Prints how fast file names are read (detection and sort key) and how fast new names are
// built for rename-list rows. Not a test: it only reports figures.
#include "Cli.h"
#include "app/Feedback.h"
#include "app/Session.h"
#include "autodetect/ExtendedAnalysis.h"
#include "autodetect/FilenameAnalysis.h"
#include "db/Database.h"
#include "naming/NameBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

// Each name picks its shape by i % 5 and its numbers by other remainders, so the combination
// repeats every 120 names; 20,000 names are those 120 over and over.
QStringList releaseNames(int count)
{
    const QStringList shapes = {
        u"Show.Name.%1.S%2E%3.720p.HDTV.x264-GRP.mkv"_s, u"Show Name (%1) - %2x%3 - Some Title.avi"_s,
        u"/media/tv/Show_Name_%1/Season %2/show.name.%1.s%2e%3.1080p.WEB.h264.mkv"_s,
        u"Show Name %1 Season %2 Episode %3 [1080p].mp4"_s, u"Show Name %2 %3 %1.mkv"_s};
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString year = QString::number(1990 + i % 30);
        // The three values fill %1, %2 and %3 by number, not by position, so the last shape can
        // put the year at the end. For i = 25 that is shape 0 with year 2015, season 06 and
        // episode 02: Show.Name.2015.S06E02.720p.HDTV.x264-GRP.mkv.
        names << shapes[i % shapes.size()].arg(year, QString::number(1 + i % 20).rightJustified(2, u'0'),
                                               QString::number(1 + i % 24).rightJustified(2, u'0'));
    }
    return names;
}

// Gives each episode, its rename row and its file the same id, from 1 to `episodes`, so the caller
// can pass one number to both renameRowName and episodeName.
void fillRenameList(const db::Database& db, int episodes)
{
    // One transaction spans all the inserts, so thousands of rows are not committed one at a time.
    db::Transaction transaction(db);
    (void)db.exec(
        u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, tvdbid,"
        u" maxlen_airseason, maxlen_airepisode) VALUES (1, 'TVDB', 'en', 'Show Name', 'Show Name (2001)',"
        u" '2001', 1, 2, 2)"_s);
    db::Statement episode = db.prepare(
        u"INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider, firstaired, "
        u"airseason,"
        u" airepisode, title) VALUES (:id, :id, 1, 'en', 'TVDB', '2001-01-01', :season, :episode, :title)"_s);
    db::Statement row = db.prepare(u"INSERT INTO rename_episodes (episodeid, title, row, fileid, firstaired)"
                                   u" VALUES (:id, 'x', :id, :id, '2001-01-01')"_s);
    db::Statement file = db.prepare(u"INSERT INTO rename_files (fileid, cleanfilename, fullfilename)"
                                    u" VALUES (:id, 'f', '/tv/' || :id || '.mkv')"_s);
    for (int id = 1; id <= episodes; ++id) {
        // The prepared statements are used again in each round, so each is reset before it takes
        // new values. Season and episode wrap every 24 ids: id 23 is season 1 episode 24, id 24 is
        // season 2 episode 1.
        episode.reset();
        (void)episode.bind(":id", id)
            .bind(":season", 1 + id / 24)
            .bind(":episode", 1 + id % 24)
            .bind(":title", u"Episode title number "_s + QString::number(id))
            .run();
        row.reset();
        (void)row.bind(":id", id).run();
        file.reset();
        (void)file.bind(":id", id).run();
    }
    // Every tenth row carries two merged episodes.
    (void)db.exec(
        u"INSERT INTO rename_linked SELECT episodeid, episodeid + 1 FROM rename_episodes WHERE episodeid % "
        u"10 = 0"
        u" UNION ALL SELECT episodeid, episodeid + 2 FROM rename_episodes WHERE episodeid % 10 = 0"_s);
    (void)transaction.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    // Declared before the session, so it is destroyed after it: the folder is removed only once
    // the session that works in it has ended.
    QTemporaryDir folder;
    app::SilentFeedback feedback;
    QString error;
    auto session = app::Session::start(folder.path(), QRect(0, 0, 1247, 628), feedback, &error);
    if (!session) {
        out << "cannot start: " << error << Qt::endl;
        return 1;
    }

    // Built before the timer starts, so making the names is not part of the figure.
    const QStringList names = releaseNames(20000);
    QElapsedTimer timer;
    timer.start();
    int detected = 0;
    for (const QString& name : names) {
        // Detection gets the whole name with any folders, while the sort text gets the last part
        // without its final extension. Both calls, and the QFileInfo between them, count towards
        // the one figure.
        detected += autodetect::detectShowSeasonEpisode(name, false).has_value() ? 1 : 0;
        (void)autodetect::makeSortText(QFileInfo(name).completeBaseName(), false);
    }
    const double analysisSeconds = timer.nsecsElapsed() / 1e9;
    out << "detection + sort text: " << names.size() << " names in " << analysisSeconds * 1000 << " ms, "
        << qRound(names.size() / analysisSeconds) << " names/s (" << detected << " detected)" << Qt::endl;

    // The further name forms cost only where the plain marker finds nothing.
    for (const bool extended : {false, true}) {
        timer.restart();
        int read = 0;
        for (const QString& name : names)
            read += autodetect::detectEpisodes(name, false, extended).has_value() ? 1 : 0;
        const double seconds = timer.nsecsElapsed() / 1e9;
        out << "detection, extended " << (extended ? "on: " : "off: ") << names.size() << " names in "
            << seconds * 1000 << " ms, " << qRound(names.size() / seconds) << " names/s (" << read << " read)"
            << Qt::endl;
    }

    // The detect command as a user runs it, in this process: the time of a run with all names
    // less that of a run with one name, per name (so start-up and the database are left out).
    {
        // Takes what the command prints, so no terminal output is timed. It is emptied before each
        // timed run so that text from earlier runs does not pile up.
        QString sink;
        QTextStream cliOut(&sink);
        QTextStream cliErr(&sink);
        // The command gets a data folder of its own below the temporary one, apart from the
        // database the session above holds open.
        const QStringList common = {u"--data-dir"_s, folder.path() + u"/cli"_s, u"detect"_s};
        const QStringList some = names.mid(0, 5790);
        (void)cli::run(common + some.mid(0, 1), cliOut, cliErr); // creates the data folder
        // Starts far above any real figure, so the first pass replaces it.
        double best = 1e9;
        for (int pass = 0; pass < 3; ++pass) {
            sink.clear();
            timer.restart();
            (void)cli::run(common + some.mid(0, 1), cliOut, cliErr);
            const qint64 one = timer.nsecsElapsed();
            sink.clear();
            timer.restart();
            (void)cli::run(common + some, cliOut, cliErr);
            // The run with one name already paid for the first name, hence the division by size -
            // 1; the last division turns nanoseconds into microseconds. With 20 ms for one name
            // and 600 ms for all 5,790, it is 580 ms / 5,789, about 100 us per name.
            best = std::min(best, double(timer.nsecsElapsed() - one) / (some.size() - 1) / 1000);
        }
        out << "detect command: " << best << " us per name (" << some.size() << " names, best of 3)"
            << Qt::endl;
    }

    const int rows = 5000;
    // The rows must be in place before the loops below, which ask for ids 1 to `rows` from this
    // same database.
    fillRenameList(session->database(), rows);
    naming::NameBuilder builder(session->database(), session->prefs(), u"en"_s);
    for (const bool fromRenameList : {true, false}) {
        timer.restart();
        int failed = 0;
        for (int id = 1; id <= rows; ++id) {
            const QString& format = session->prefs().FileNameFormatString;
            const QString name =
                fromRenameList ? builder.renameRowName(format, id) : builder.episodeName(format, id, {});
            // The builder reports failure through a fixed text instead of a name, so failures are
            // found by comparing. They stay in the timing, and the printed count shows how far the
            // figure can be relied on.
            failed += name == QString::fromLatin1(naming::nameBuildingFailed) ? 1 : 0;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        out << "buildNewName (" << (fromRenameList ? "rename-list rows" : "bare episodes") << "): " << rows
            << " names in " << seconds * 1000 << " ms, " << qRound(rows / seconds) << " names/s (" << failed
            << " failed)" << Qt::endl;
    }
    return 0;
}

// Prints how long the main window goes without handling its events while the worker imports
// 5,000 and 50,000 videos with AutoDetect and renames them (a timer asks every 20 ms, and the
// longest gap between two of its ticks is the figure); how long the grids take to scroll,
// select all, find as you type and move a block of 1,000 rows; and the peak memory. The
// window runs on the offscreen platform unless another is set. Not a test.
#include "app/Session.h"
#include "db/Database.h"
#include "jobs/Worker.h"
#include "mainwindow/Actions.h"
#include "mainwindow/MainWindow.h"
#include "providers/CatalogueConfig.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

struct Window
{
    Window(const QString& folder, const std::function<void(app::Session&)>& prepare)
    {
        QString error;
        app::SilentFeedback feedback;
        auto session = app::Session::start(folder, QRect(100, 100, 1247, 628), feedback, &error);
        if (!session)
            qFatal("%s", qPrintable(error));
        db::Prefs& prefs = session->prefs();
        prefs.AutoDetectShow = false;
        prefs.ShowRenameWarning = false;
        prefs.ShowRenameSummary = false;
        prefs.CreateLogFile = false;
        prefs.ShowNotifications = false;
        prepare(*session);
        const db::Prefs copy = prefs;
        worker =
            std::make_unique<ui::Worker>(std::move(session), providers::CatalogueConfig::withEnvironment());
        window = std::make_unique<ui::MainWindow>(*worker, copy);
        window->show();
        waitIdle();
    }
    void waitIdle() const
    {
        QEventLoop loop;
        QObject::connect(window.get(), &ui::MainWindow::idle, &loop, &QEventLoop::quit);
        QTimer::singleShot(0, &loop, [&] {
            if (!window->isBusy())
                loop.quit();
        });
        loop.exec();
    }
    std::unique_ptr<ui::Worker> worker;
    std::unique_ptr<ui::MainWindow> window;
};

// Runs `work`, then waits for the window to be idle again; the longest gap between two ticks
// of a 20 ms timer meanwhile, in milliseconds.
qint64 longestGap(const Window& w, const std::function<void()>& work)
{
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    sinceTick.start();
    timer.start();
    work();
    QTimer::singleShot(50, [] {}); // the job is under way before the wait begins
    w.waitIdle();
    timer.stop();
    return std::max(longest, sinceTick.elapsed());
}

void makeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

// The largest the program has been so far, in MB.
qint64 peakMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

// The time `step` and the repaint it causes take, in milliseconds.
double timed(QTableView* grid, const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    grid->viewport()->repaint();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

// Imports `count` release-named videos (a subtitle beside every other one) with AutoDetect
// over a cached show, then works the grids and renames them all.
void importAndRename(QTextStream& out, int count)
{
    QTemporaryDir data, media;
    for (int i = 0; i < count; ++i) {
        const QString name = u"Show.Name.S"_s + QString::number(1 + i / 100).rightJustified(2, u'0') + u'E' +
                             QString::number(1 + i % 100).rightJustified(2, u'0') + u".720p.HDTV.x264-GRP"_s;
        makeFile(media.filePath(name + u".mkv"_s));
        if (i % 2 == 0)
            makeFile(media.filePath(name + u".srt"_s));
    }
    Window w(data.path(), [&](app::Session& session) {
        session.prefs().AutoDetectShow = true;
        const db::Database& db = session.database();
        (void)db.exec(
            u"INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear,"
            u" tvdbid, maxlen_airseason, maxlen_airepisode, lastupdated_local, lastupdated_episodes)"
            u" VALUES (1, 'TVDB', 'en', 'Show Name', 'Show Name (2001)', '2001', 1, 3, 2,"
            u" date('now'), date('now'))"_s);
        (void)db.exec(u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < :last)"
                      u" INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason,"
                      u" airepisode, dvdseason, dvdepisode, title, firstaired) SELECT 100000 + i, 1, 'en',"
                      u" 'TVDB', 1 + i / 100, 1 + i % 100, 1 + i / 100, 1 + i % 100, 'Episode ' || i,"
                      u" '2001-01-01' FROM n"_s,
                      {{":last", count - 1}});
    });
    out << count << " videos + " << count / 2 << " subtitles:" << Qt::endl;

    QElapsedTimer wall;
    wall.start();
    const qint64 importGap = longestGap(w, [&] { w.window->addPaths({media.path()}); });
    out << "  import with AutoDetect: " << wall.elapsed() << " ms ("
        << w.window->findChild<QLabel*>(u"LabelSelectedItems"_s)->text() << "), the window's longest wait "
        << importGap << " ms (target at most 100); peak memory so far " << peakMegabytes() << " MB"
        << Qt::endl;

    auto* grid = w.window->findChild<QTableView*>(u"sgSelectedFiles"_s);
    QScrollBar* bar = grid->verticalScrollBar();
    double scroll = 0;
    for (int step = 0; step <= 20; ++step)
        scroll = std::max(scroll, timed(grid, [&] { bar->setValue(bar->maximum() * step / 20); }));
    for (int step = 0; step < 20; ++step)
        scroll =
            std::max(scroll, timed(grid, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepSub); }));
    const double selectAll =
        timed(grid, [&] { w.window->actions()[ui::Command::SelectAllFiles]->trigger(); });
    const qsizetype allSelected = grid->selectionModel()->selectedRows().size();
    const double deselect =
        timed(grid, [&] { w.window->actions()[ui::Command::DeselectAllFiles]->trigger(); });
    auto* find = w.window->findChild<QLineEdit*>(u"edFindFile"_s);
    double typing = 0;
    const QString typed = u"S02E05.720"_s;
    for (qsizetype n = 1; n <= typed.size(); ++n)
        typing = std::max(typing, timed(grid, [&] { find->setText(typed.left(n)); }));
    const QString matches = w.window->findChild<QLabel*>(u"lblFoundMatches"_s)->text();
    find->clear();
    out << "  grid (longest step with its repaint): scroll " << qRound(scroll) << " ms, select all "
        << qRound(selectAll) << " ms (" << allSelected << " rows), deselect all " << qRound(deselect)
        << " ms, find as you type " << qRound(typing) << " ms (" << matches << ") (targets at most 100)"
        << Qt::endl;

    // A block of 1,000 rows one down: the job, then the window showing its result.
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(1000, 0), grid->model()->index(1999, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QElapsedTimer move;
    move.start();
    const qint64 moveGap = longestGap(w, [&] { w.window->actions()[ui::Command::MoveFilesDown]->trigger(); });
    const qint64 moved = move.elapsed();
    out << "  move a selected block of 1,000 rows down: " << moved
        << " ms until shown, the window's longest wait " << moveGap << " ms ("
        << grid->selectionModel()->selectedRows().size() << " rows still selected)" << Qt::endl;

    auto* rename = w.window->findChild<QPushButton*>(u"btnRename"_s);
    wall.restart();
    const qint64 renameGap = longestGap(w, [&] { rename->click(); });
    // Counted one by one: a list of the whole folder would weigh in the program's peak memory.
    qint64 left = 0;
    for (QDirIterator it(media.path(), QDir::Files); it.hasNext(); it.next())
        ++left;
    out << "  rename: " << wall.elapsed() << " ms (" << left << " files in the folder, renamed in place)"
        << ", the window's longest wait " << renameGap << " ms (target at most 100)" << Qt::endl;
    out << "  peak memory " << peakMegabytes() << " MB (target at most 400)" << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    // Only the sizes asked for, e.g. `bench_window 5000`; both by default.
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QByteArray(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {5000, 50000};
    for (const int count : counts)
        importAndRename(out, count);
    return 0;
}

// Prints how long the main window goes without handling its events while the worker imports
// 5,000 files and renames 10,000 videos: a timer asks every 20 ms, and the longest gap between
// two of its ticks is the figure. The window runs on the offscreen platform unless another is
// set. Not a test.
#include "app/Session.h"
#include "db/Database.h"
#include "jobs/Worker.h"
#include "mainwindow/MainWindow.h"
#include "providers/CatalogueConfig.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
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

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);

    {
        QTemporaryDir data, media;
        for (int i = 0; i < 5000; ++i)
            makeFile(media.filePath(u"Show.S"_s + QString::number(1 + i / 100).rightJustified(2, u'0') +
                                    u'E' + QString::number(1 + i % 100).rightJustified(2, u'0') + u".mkv"_s));
        Window w(data.path(), [](app::Session&) {});
        QElapsedTimer wall;
        wall.start();
        const qint64 gap = longestGap(w, [&] { w.window->addPaths({media.path()}); });
        out << "import of 5000 files: " << wall.elapsed() << " ms ("
            << w.window->findChild<QLabel*>(u"LabelSelectedItems"_s)->text()
            << "), the window's longest wait " << gap << " ms (target at most 300)" << Qt::endl;
    }
    {
        QTemporaryDir data, media, library, empty;
        constexpr int videos = 10000;
        Window w(data.path(), [&](app::Session& session) {
            session.prefs().MoveToFolder = true;
            session.prefs().MoveToFolder_Base = library.path();
            const db::Database& db = session.database();
            (void)db.execScript(
                u"INSERT INTO tvshows (providerid, provider, language, name, nameyear,"
                u" firstairedyear, maxlen_airseason, maxlen_airepisode) VALUES (1, 'TVDB', 'en',"
                u" 'Show', 'Show (2001)', '2001', 3, 2);"_s);
            db::Transaction transaction(db);
            db::Statement episode = db.prepare(
                u"INSERT INTO episodes (episodeid, providerepisodeid, providerid, language, provider, "
                u"airseason,"
                u" airepisode, title, firstaired) VALUES (:id, :id, 1, 'en', 'TVDB', :s, :e, 'Episode', "
                u"'2001-01-01')"_s);
            db::Statement file =
                db.prepare(u"INSERT INTO rename_files (fileid, cleanfilename, fullfilename, row)"
                           u" VALUES (:id, :clean, :path, :id - 1)"_s);
            db::Statement entry =
                db.prepare(u"INSERT INTO rename_episodes (episodeid, title, row, fileid, season, episode,"
                           u" firstaired) VALUES (:id, 'x', :id - 1, :id, :s, :e, '2001-01-01')"_s);
            for (int i = 0; i < videos; ++i) {
                const QString name = u"v"_s + QString::number(i);
                makeFile(media.filePath(name + u".mkv"_s));
                for (db::Statement* s : {&episode, &file, &entry}) {
                    s->reset();
                    s->bind(":id", i + 1);
                }
                (void)episode.bind(":s", 1 + i / 100).bind(":e", 1 + i % 100).run();
                (void)file.bind(":clean", name).bind(":path", media.filePath(name + u".mkv"_s)).run();
                (void)entry.bind(":s", 1 + i / 100).bind(":e", 1 + i % 100).run();
            }
            (void)transaction.commit();
        });
        // An empty folder added: the window lists what the database holds.
        w.window->addPaths({empty.path()});
        w.waitIdle();
        auto* rename = w.window->findChild<QPushButton*>(u"btnRename"_s);
        QElapsedTimer wall;
        wall.start();
        const qint64 gap = longestGap(w, [&] { rename->click(); });
        out << "rename of " << videos << " videos: " << wall.elapsed() << " ms, "
            << QDir(library.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()
            << " show folder(s) made, the window's longest wait " << gap << " ms (target at most 300)"
            << Qt::endl;
    }
    return 0;
}

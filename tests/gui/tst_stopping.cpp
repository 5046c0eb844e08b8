// Every job of the main window stops on Cancel or Esc within half a second, and leaves the
// database as it was before the job; closing the window never waits for a job.
#include "MockCatalogue.h"
#include "TestSupport.h"
#include "WindowFixture.h"
#include "app/Session.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

// Silicon Valley cached as TVmaze gives it, with its dates, so that a fetch of it shows.
const QString cachedShow = uR"sql(
INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, lastupdated_local,
 lastupdated_episodes, lastupdated_provider) VALUES
 (143, 'TVMAZE', 'en', 'Silicon Valley', 'Silicon Valley (2014)', '2014', '2020-01-02', '2020-01-03', '2020-01-01');
INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason, airepisode, title)
 VALUES (1, 143, 'en', 'TVMAZE', 1, 1, 'Cached');
)sql"_s;

} // namespace

// Runs jobs in a real main window against a mock catalogue and measures how quickly they can be
// broken off. everyJobStopsAtOnce prepares what its row needs while the mock still answers
// promptly, then sets a long delay, starts the job, cancels it, and checks the time, the controls,
// the headers and the database. closingNeverWaitsForAJob leaves through the Exit action instead
// and then opens the data folder again. Both build their window on the folder and the mock that
// init makes afresh for each row.
class StoppingTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<test::MockCatalogue> m_mock;

    // What the database holds of the show: its dates and episode titles.
    QStringList showState() const
    {
        auto db = test::openDatabase(m_folder->databasePath());
        // The three dates are joined into one string, so a change to any of them shows. The titles
        // are sorted to keep the comparison independent of the order of storage. In rows where the
        // show is not stored yet, the stopped job must not have added it.
        return test::column(*db, u"SELECT lastupdated_local || lastupdated_episodes || lastupdated_provider"
                                 u" FROM tvshows WHERE providerid = 143"_s) +
               test::column(*db, u"SELECT title FROM episodes WHERE providerid = 143 ORDER BY title"_s);
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<test::TempDataFolder>();
        m_mock = std::make_unique<test::MockCatalogue>();
        m_mock->applyEnvironment();
        m_mock->routeSiliconValley();
    }
    // Runs after the test function has returned, so its local WindowFixture is already gone when
    // the mock and the folder are released.
    void cleanup()
    {
        m_mock.reset();
        m_folder.reset();
    }

    void everyJobStopsAtOnce_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("escape");
        QTest::newRow("search, by Esc") << u"search"_s << u"HeaderTVShows"_s << true;
        QTest::newRow("show details, by Cancel") << u"details"_s << u"HeaderTVShowDetails"_s << false;
        // A click on a show queues its episodes behind its details: Esc drops both.
        QTest::newRow("a show clicked, its episodes to follow, by Esc")
            << u"click"_s << u"HeaderTVShowDetails"_s << true;
        QTest::newRow("Get Episodes, by Esc") << u"episodes"_s << u"HeaderEpisodes"_s << true;
        QTest::newRow("Force Refresh, by Cancel") << u"refresh"_s << u"HeaderTVShowDetails"_s << false;
        QTest::newRow("import with AutoDetect, by Esc") << u"import"_s << u"HeaderSelectedFiles"_s << true;
        QTest::newRow("codec scan, by Cancel") << u"codecs"_s << u"HeaderSelectedFiles"_s << false;
    }
    void everyJobStopsAtOnce()
    {
        QFETCH(QString, job);
        QFETCH(QString, header);
        QFETCH(bool, escape);
        // ffprobe that hangs, and catalogues that answer after half a minute.
        const QString bin = m_folder->file(u"bin"_s);
        // The script writes its process number to ffprobe.pid beside itself. Because exec replaces
        // the shell, that number then belongs to the sleep, and the check at the end looks at the
        // process that really hangs.
        test::writeFile(bin + u"/ffprobe"_s, "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 600\n");
        // The system needs the execute right to start the script, and the shell needs the read
        // right to load it.
        QVERIFY(QFile::setPermissions(bin + u"/ffprobe"_s, QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The folder goes first in PATH, so that this ffprobe is found before an installed one.
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        // A failed QVERIFY returns at once, and the guard restores PATH then too. It is declared
        // before the window fixture and therefore runs after that is destroyed.
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        const bool cached = job == u"episodes"_s || job == u"refresh"_s;
        test::WindowFixture f(m_folder->path(), test::WindowFixture::Options{
                                                    [&](db::Prefs& prefs) {
                                                        // Only the import row wants a lookup when files are
                                                        // added. The codecs row also adds a file, as
                                                        // preparation, and must not start one.
                                                        prefs.AutoDetectShow = job == u"import"_s;
                                                        // Each job alone: no episodes fetched
                                                        // on their own, but after a click.
                                                        prefs.AutoDownloadEpisodes = job == u"click"_s;
                                                        // The codecs row starts its scan by a click on the
                                                        // label, not through this preference.
                                                        prefs.EnableFFprobe = false;
                                                        prefs.setDataProviders(providers::providerBit(
                                                            providers::Provider::TVMaze));
                                                    },
                                                    cached ? cachedShow : QString(), true, true, true});
        if (job == u"codecs"_s) {
            test::writeFile(m_folder->file(u"in/a.mkv"_s), "video");
            f.window->addPaths({m_folder->file(u"in"_s)});
            QVERIFY(f.waitIdle());
        }
        // The cached show has to be current before its episodes can be fetched or refreshed, and
        // this must finish before the delay is set.
        if (job == u"episodes"_s || job == u"refresh"_s) {
            f.get<QLineEdit>(u"edSearchSeries"_s)->setText(u"TVMAZE:143"_s);
            f.get<QPushButton>(u"btnSearchSeries"_s)->click();
            QVERIFY(f.waitIdle());
        }
        if (job == u"click"_s) {
            f.get<QLineEdit>(u"edSearchSeries"_s)->setText(u"silicon valley"_s);
            f.get<QPushButton>(u"btnSearchSeries"_s)->click();
            QVERIFY(f.waitIdle());
        }
        // Taken after the preparation, which may itself store something, so that only the work of
        // the stopped job is compared.
        const QStringList before = showState();
        // Answers now take 30 s against a limit of 500 ms, so a job that ends in time was stopped
        // and did not simply finish.
        m_mock->setDelay(30000);

        if (job == u"search"_s) {
            f.get<QLineEdit>(u"edSearchSeries"_s)->setText(u"silicon valley"_s);
            f.get<QPushButton>(u"btnSearchSeries"_s)->click();
        } else if (job == u"details"_s) {
            // The same field and button as in the search row; the provider and number in the text
            // make it a request for one show.
            f.get<QLineEdit>(u"edSearchSeries"_s)->setText(u"TVMAZE:143"_s);
            f.get<QPushButton>(u"btnSearchSeries"_s)->click();
        } else if (job == u"click"_s) {
            auto* found = f.get<QListView>(u"lbSeriesFound"_s);
            // The click goes by position, so the title is checked first to be sure that row 1 is
            // the show with number 143.
            QCOMPARE(found->model()->index(1, 0).data().toString(), u"Silicon Valley (2014)"_s);
            QTest::mouseClick(found->viewport(), Qt::LeftButton, {},
                              found->visualRect(found->model()->index(1, 0)).center());
            // The details come first, yet the episodes header already announces the queued job.
            // That text must be gone after Esc.
            QCOMPARE(f.text(u"HeaderEpisodes"_s), u"Retrieving TV Show Episode(s)"_s);
        } else if (job == u"episodes"_s) {
            f.get<QPushButton>(u"btnGetEpisodes"_s)->click();
        } else if (job == u"refresh"_s) {
            f.get<QPushButton>(u"btnForceRefresh"_s)->click();
        } else if (job == u"import"_s) {
            test::writeFile(m_folder->file(u"in/Silicon.Valley.S01E02.mkv"_s), "video");
            f.window->addPaths({m_folder->file(u"in"_s)});
        } else if (job == u"codecs"_s) {
            QTest::mouseClick(f.get<QLabel>(u"lblCodecDetect"_s), Qt::LeftButton);
            // The file proves that the probe is running, and its number is needed again at the
            // end.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bin + u"/ffprobe.pid"_s), 20000);
            QTRY_COMPARE(f.text(header), u"Scanning File 1 of 1"_s);
        }
        QVERIFY(f.window->isBusy());
        QVERIFY(!f.get<QPushButton>(u"btnAddFile"_s)->isEnabled());
        // Under way: the request has gone out (or the probe has started).
        QTRY_VERIFY_WITH_TIMEOUT(job == u"codecs"_s || m_mock->requests().size() > 0, 10000);

        QSignalSpy idle(f.window.get(), &ui::MainWindow::idle);
        QElapsedTimer timer;
        timer.start();
        if (escape)
            QTest::keyClick(f.window.get(), Qt::Key_Escape);
        else
            f.get<QPushButton>(u"btnCancelJob"_s)->click();
        // wait() counts only signals that arrive after it is called, so idle has to come through
        // the event loop and not from within the click. Its 5 s exceed the limit, so that a slow
        // stop is reported with its time.
        QVERIFY(idle.wait(5000));
        const qint64 took = timer.elapsed();
        qInfo("%s stopped in %lld ms", qPrintable(job), took);
        QVERIFY2(took < 500, qPrintable(QString::number(took) + u" ms"_s));
        QVERIFY(f.get<QPushButton>(u"btnAddFile"_s)->isEnabled());
        QVERIFY(!f.get<QPushButton>(u"btnCancelJob"_s)->isVisible());
        // No header still says that something is under way: the job's own, nor one whose job
        // was dropped before it began.
        const QStringList heads{u"HeaderTVShows"_s, u"HeaderTVShowDetails"_s, u"HeaderEpisodes"_s,
                                u"HeaderSelectedFiles"_s};
        // Most rows do not use the header column elsewhere; this ties it to the four labels
        // checked below.
        QVERIFY(heads.contains(header));
        for (const QString& head : heads) {
            const QString text = f.text(head);
            QVERIFY2(!text.contains(u"Looking"_s) && !text.contains(u"Downloading"_s) &&
                         !text.contains(u"Retrieving"_s) && !text.contains(u"Scanning"_s),
                     qPrintable(head + u": "_s + text));
        }
        // What was there before the job is there still: rows and freshness dates.
        QCOMPARE(showState(), before);
        if (job == u"codecs"_s) {
            const pid_t pid = test::contents(bin + u"/ffprobe.pid"_s).trimmed().toInt();
            // Signal 0 sends nothing and only asks whether the process exists. The test for pid >
            // 0 matters because an unreadable number gives 0, which would address the test's own
            // process group.
            QTRY_VERIFY_WITH_TIMEOUT(pid > 0 && ::kill(pid, 0) != 0, 2000);
        }
    }

    // Closing during a job: the window goes at once, the worker stops the job and closes the
    // session within two seconds, and the data folder is free for the next start.
    void closingNeverWaitsForAJob()
    {
        test::WindowFixture f(m_folder->path(), [](db::Prefs& prefs) {
            prefs.setDataProviders(providers::providerBit(providers::Provider::TVMaze));
        });
        m_mock->setDelay(30000);
        f.get<QLineEdit>(u"edSearchSeries"_s)->setText(u"silicon valley"_s);
        f.get<QPushButton>(u"btnSearchSeries"_s)->click();
        // Without a request under way, the test would merely close an idle window.
        QTRY_VERIFY_WITH_TIMEOUT(m_mock->requests().size() > 0, 10000);
        QSignalSpy stopped(f.worker.get(), &ui::Worker::stopped);
        QElapsedTimer timer;
        timer.start();
        // Exit has to stay available during a job, unlike btnAddFile, which is disabled.
        QVERIFY(f.get<QAction>(u"NotApple_Exit"_s)->isEnabled());
        f.get<QAction>(u"NotApple_Exit"_s)->trigger();
        // Measured as soon as trigger() returns, this is the time for which closing holds up the
        // interface.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!f.window->isVisible());
        // The worker may have stopped before this line, and wait() would then miss the signal, so
        // the state is asked first.
        QVERIFY(f.worker->isStopped() || stopped.wait(2000));
        qInfo("closed in %lld ms", timer.elapsed());
        QVERIFY(timer.elapsed() < 2000);
        app::SilentFeedback silent;
        QString error;
        // The fixture still exists here, so the start succeeds only if the worker has already let
        // go of the folder.
        QVERIFY2(app::Session::start(m_folder->path(), QRect(), silent, &error), qPrintable(error));
    }
};

QTEST_MAIN(StoppingTest)
#include "tst_stopping.moc"

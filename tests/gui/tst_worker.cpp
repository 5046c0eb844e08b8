// The worker thread: jobs run one at a time, and a cancel drops the ones that have not started.
#include "TestSupport.h"
#include "jobs/Worker.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace kelvo;

class WorkerTest : public QObject
{
    Q_OBJECT

private slots:
    // A cancel while a job runs: that job still hands its result back (it ran, and the window
    // must hear so), the next one never runs, and the worker goes idle.
    void aCancelDropsTheJobsThatHaveNotStarted()
    {
        // What the jobs use outlives the worker, which waits for its thread when it ends.
        QSemaphore started, release;
        std::optional<int> delivered;
        std::atomic<bool> secondRan = false;
        bool secondDone = false;
        test::TempDataFolder folder;
        app::SilentFeedback silent;
        std::unique_ptr<app::Session> session = test::startSession(folder, silent);
        QVERIFY(session);
        ui::Worker worker(std::move(session), providers::CatalogueConfig());
        // A check that fails must not leave the job waiting for ever.
        const auto unblock = qScopeGuard([&] { release.release(); });
        QSignalSpy busy(&worker, &ui::Worker::busyChanged);
        worker.post<int>(
            u"slow"_s,
            [&](ui::Core&) {
                started.release();
                release.acquire(); // held until the test has cancelled
                return 42;
            },
            [&](int result) { delivered = result; });
        worker.post(
            u"next"_s, [&](ui::Core&) { secondRan = true; }, [&] { secondDone = true; });
        QVERIFY(started.tryAcquire(1, 20000));
        worker.cancel();
        release.release();
        QTRY_VERIFY_WITH_TIMEOUT(!worker.busy(), 20000);
        QCOMPARE(delivered, std::optional<int>(42));
        QVERIFY(!secondRan);
        QVERIFY(!secondDone);
        QCOMPARE(busy.size(), 2); // busy once, idle once
        QCOMPARE(busy.last().at(0).toBool(), false);

        // Jobs posted after the cancel run as usual.
        bool ranAfter = false;
        worker.post(
            u"later"_s, [&](ui::Core&) {}, [&] { ranAfter = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ranAfter, 20000);
        QVERIFY(!secondRan);
    }

    // The catalogue settings (the secret store's keys) are asked on the worker thread, once,
    // before its first job: the window never waits for the store.
    void theCatalogueSettingsAreAskedOnTheWorkerBeforeTheFirstJob()
    {
        test::TempDataFolder folder;
        app::SilentFeedback silent;
        std::unique_ptr<app::Session> session = test::startSession(folder, silent);
        QVERIFY(session);
        std::atomic<int> asked = 0;
        std::atomic<QThread*> askedOn = nullptr;
        ui::Worker worker(std::move(session), [&] {
            ++asked;
            askedOn = QThread::currentThread();
            return providers::CatalogueConfig();
        });
        QCOMPARE(asked.load(), 0);
        QThread* ranOn = nullptr;
        int jobs = 0;
        for (int i = 0; i < 2; ++i)
            worker.post(
                QString(), [&](ui::Core&) { ranOn = QThread::currentThread(); }, [&] { ++jobs; });
        QTRY_COMPARE_WITH_TIMEOUT(jobs, 2, 20000);
        QCOMPARE(asked.load(), 1);
        QCOMPARE(askedOn.load(), ranOn);
        QVERIFY(askedOn.load() != QThread::currentThread());
    }
};

QTEST_MAIN(WorkerTest)
#include "tst_worker.moc"

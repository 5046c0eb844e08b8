// The worker's feedback hands the window only as many progress captions as it can show, and
// the log in batches.
#include "jobs/JobFeedback.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace kelvo::ui;

class JobFeedbackTest : public QObject
{
    Q_OBJECT

private slots:
    void progressOfThousandsOfItemsIsThinnedOutButTheLastArrives_data()
    {
        QTest::addColumn<bool>("endsWithEmptyCaption");
        QTest::newRow("the job ends its progress itself") << true;
        QTest::newRow("the worker flushes after the job") << false;
    }
    void progressOfThousandsOfItemsIsThinnedOutButTheLastArrives()
    {
        QFETCH(bool, endsWithEmptyCaption);
        JobFeedback feedback;
        QStringList received;
        connect(&feedback, &JobFeedback::progressChanged, this,
                [&received](const QString& caption) { received << caption; });
        constexpr int items = 10000;
        // As a worker does it: one caption per item, as fast as it can.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (int i = 1; i <= items; ++i)
                feedback.progress(u"Renaming file "_s + QString::number(i) + u" of 10000"_s);
            if (endsWithEmptyCaption)
                feedback.progress({});
            feedback.flush();
        }));
        worker->start();
        QVERIFY(worker->wait(60000));
        QCoreApplication::sendPostedEvents();
        QVERIFY(!received.isEmpty());
        // The first caption goes out at once, then at most one per interval.
        QCOMPARE(received.first(), u"Renaming file 1 of 10000"_s);
        QVERIFY2(received.size() < items / 10, qPrintable(QString::number(received.size())));
        const QString last = u"Renaming file 10000 of 10000"_s;
        if (endsWithEmptyCaption) {
            QCOMPARE(received.last(), QString());
            QCOMPARE(received.at(received.size() - 2), last);
        } else {
            QCOMPARE(received.last(), last);
        }
    }

    void captionsFarApartAllArrive()
    {
        JobFeedback feedback;
        QSignalSpy spy(&feedback, &JobFeedback::progressChanged);
        feedback.progress(u"Importing File 1 of 2"_s);
        QTest::qWait(JobFeedback::progressIntervalMs + 20);
        feedback.progress(u"Importing File 2 of 2"_s);
        QCOMPARE(spy.count(), 2);
        feedback.flush(); // nothing held back
        QCOMPARE(spy.count(), 2);
    }

    void everyLogEntryArrivesInOrderInFewBatches()
    {
        JobFeedback feedback;
        QStringList received;
        int batches = 0;
        connect(&feedback, &JobFeedback::logged, this, [&](const QStringList& lines) {
            received << lines;
            ++batches;
        });
        constexpr int entries = 20000;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (int i = 0; i < entries; ++i)
                feedback.log(u"FILE: "_s + QString::number(i));
            feedback.flush();
        }));
        worker->start();
        QVERIFY(worker->wait(60000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(received.size(), entries);
        for (int i = 0; i < entries; ++i)
            QCOMPARE(received[i], u"FILE: "_s + QString::number(i));
        QVERIFY2(batches < entries / 10, qPrintable(QString::number(batches)));
    }

    // What is held back goes out before a notice or a question: the log then shows what led
    // to it while the window shows it.
    void heldLogEntriesGoOutBeforeANotice()
    {
        JobFeedback feedback;
        QStringList events;
        connect(&feedback, &JobFeedback::logged, this,
                [&](const QStringList& lines) { events << u"log "_s + lines.join(u','); });
        connect(&feedback, &JobFeedback::notified, this,
                [&](const QString& title, const QString&) { events << u"notice "_s + title; });
        feedback.log(u"first"_s);  // at once
        feedback.log(u"second"_s); // held back, within the interval
        feedback.notify(u"Import stopped"_s, {});
        QCOMPARE(events, (QStringList{u"log first"_s, u"log second"_s, u"notice Import stopped"_s}));
    }
};

QTEST_MAIN(JobFeedbackTest)
#include "tst_jobfeedback.moc"

// kelvo-cli rename stopped hard at random moments, or disturbed while it runs: no file is
// ever lost, and undo brings every moved file back.
#include "RenameSoak.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;

class RenameCrashTest : public QObject
{
    Q_OBJECT
private slots:
    void noFileIsLost_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("kill");
        QTest::addColumn<bool>("disturb");
        QTest::newRow("stopped hard, seed 1") << 1u << true << false;
        QTest::newRow("stopped hard, seed 2") << 2u << true << false;
        QTest::newRow("stopped hard, seed 3") << 3u << true << false;
        QTest::newRow("files changed while it runs") << 4u << false << true;
        QTest::newRow("files changed, then stopped hard") << 5u << true << true;
    }
    void noFileIsLost()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, kill);
        QFETCH(bool, disturb);
        test::SoakOptions options;
        options.cli = qEnvironmentVariable("KELVO_CLI");
        options.files = 1000;
        options.seed = seed;
        options.kill = kill;
        options.disturb = disturb;
        const test::SoakResult result = test::soakRename(options);
        QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.mid(0, 10).join(u'\n')));
        QVERIFY(result.checked >= 2 * 1000);
        QCOMPARE(result.lost, 0);
        QCOMPARE(result.notRestored, 0);
        QCOMPARE(result.killedWhileRenaming, kill);
    }
};

QTEST_GUILESS_MAIN(RenameCrashTest)
#include "tst_renamecrash.moc"

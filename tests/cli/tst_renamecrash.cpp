// kelvo-cli rename stopped hard at random moments, or disturbed while it runs: no file is
// ever lost, and undo brings every moved file back.
#include "RenameSoak.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;

// Each row runs one whole soak through test::soakRename and then checks its tallies. The row's
// flags are both orders and expectations: a soak told to stop the program must also report that it
// did.
class RenameCrashTest : public QObject
{
    Q_OBJECT
private slots:
    void noFileIsLost_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("kill");
        QTest::addColumn<bool>("disturb");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("killUndo");
        QTest::newRow("stopped hard, seed 1") << 1u << true << false << false << false;
        QTest::newRow("stopped hard, seed 2") << 2u << true << false << false << false;
        QTest::newRow("stopped hard, seed 3") << 3u << true << false << false << false;
        QTest::newRow("files changed while it runs") << 4u << false << true << false << false;
        QTest::newRow("files changed, then stopped hard") << 5u << true << true << false << false;
        QTest::newRow("files replaced during copies to another disk")
            << 6u << false << false << true << false;
        QTest::newRow("stopped hard, and its undo stopped hard") << 7u << true << false << false << true;
    }
    void noFileIsLost()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, kill);
        QFETCH(bool, disturb);
        QFETCH(bool, replace);
        QFETCH(bool, killUndo);
        test::SoakOptions options;
        options.cli = qEnvironmentVariable("KELVO_CLI");
        // The row with replaced files works on 100 files, the others on 1000. The floor for
        // result.checked moves with it, to 200 or 2000.
        options.files = replace ? 100 : 1000;
        options.seed = seed;
        options.kill = kill;
        options.disturb = disturb;
        options.replaceDuringCopy = replace;
        options.killUndo = killUndo;
        const test::SoakResult result = test::soakRename(options);
        QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.mid(0, 10).join(u'\n')));
        // Without this floor a soak that looked at nothing would pass with no file lost.
        QVERIFY(result.checked >= 2 * options.files);
        QCOMPARE(result.lost, 0);
        QCOMPARE(result.notRestored, 0);
        // The stop must have landed in the middle of the work. A program that finished first fails
        // the row instead of passing untested.
        QCOMPARE(result.killedWhileRenaming, kill);
        QCOMPARE(result.killedWhileUndoing, killUndo);
        // The same guard for replaced files: at least one must have been swapped, or the row
        // proved nothing.
        if (replace)
            QVERIFY(result.replaced > 0);
    }
};

QTEST_GUILESS_MAIN(RenameCrashTest)
#include "tst_renamecrash.moc"

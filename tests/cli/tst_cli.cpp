// kelvo-cli's commands, their output and exit codes.
#include "Cli.h"
#include "TestSupport.h"
#include "app/Session.h"
#include "app/Version.h"
#include "db/Prefs.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

struct Result
{
    int code = -1;
    QString out;
    QString err;
};

Result runCli(const QStringList& arguments)
{
    Result result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.code = cli::run(arguments, out, err);
    return result;
}

} // namespace

class CliTest : public QObject
{
    Q_OBJECT
private:
    test::TempDataFolder m_folder;

    Result inFolder(const QStringList& arguments)
    {
        return runCli(QStringList{u"--data-dir"_s, m_folder.path()} + arguments);
    }

private slots:
    void infoPrintsFourLines()
    {
        const Result r = inFolder({u"info"_s});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], u"Kelvo: "_s + app::versionText(true));
        QCOMPARE(lines[1], u"SQLite library: "_s + app::sqliteVersionText());
        QCOMPARE(lines[2], u"OS: "_s + app::systemInfo(false));
        QCOMPARE(lines[3], u"Data path: "_s + m_folder.path());
    }

    void prefsListsEveryColumnInOrder()
    {
        const Result r = inFolder({u"prefs"_s});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 58);
        QCOMPARE(lines.first(), u"EnableFFprobe=0"_s);
        QVERIFY(lines.contains(u"FileNameFormatString=%NFY - %SZx%EZ[x%EZ] - %T"_s));
        QCOMPARE(lines.last(), u"SaveExtra_EpsiodeNFO=0"_s);
        // The first open created the database and said so on standard error.
        QVERIFY(r.err.isEmpty() || r.err.contains(u"Initial Database created successfully."_s));
    }

    void setAndGetChangeOnePreference()
    {
        Result r = inFolder({u"prefs"_s, u"set"_s, u"DateExpirationDays"_s, u"30"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"DateExpirationDays=30\n"_s);
        r = inFolder({u"prefs"_s, u"get"_s, u"DateExpirationDays"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"30\n"_s);
        r = inFolder({u"prefs"_s, u"set"_s, u"DefaultLanguage"_s, u"pt-br"_s});
        QCOMPARE(r.code, 0);
    }

    void badInputIsRefusedAndChangesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("expiry out of range")
            << QStringList{u"prefs"_s, u"set"_s, u"DateExpirationDays"_s, u"400"_s} << 1
            << u"DateExpirationDays takes a whole number from -1 to 365"_s;
        QTest::newRow("boolean not a boolean")
            << QStringList{u"prefs"_s, u"set"_s, u"AutoDetectShow"_s, u"maybe"_s} << 1
            << u"AutoDetectShow takes 0 or 1"_s;
        QTest::newRow("unknown language")
            << QStringList{u"prefs"_s, u"set"_s, u"DefaultLanguage"_s, u"klingon"_s} << 1
            << u"DefaultLanguage takes a language code"_s;
        QTest::newRow("unknown preference") << QStringList{u"prefs"_s, u"set"_s, u"NoSuchThing"_s, u"1"_s}
                                            << 2 << u"unknown preference \"NoSuchThing\""_s;
        QTest::newRow("missing value") << QStringList{u"prefs"_s, u"set"_s, u"AutoDetectShow"_s} << 2
                                       << u"usage: prefs set NAME VALUE"_s;
        QTest::newRow("unknown action")
            << QStringList{u"prefs"_s, u"delete"_s} << 2 << u"unknown prefs action"_s;
        QTest::newRow("unknown command") << QStringList{u"frobnicate"_s} << 2 << u"unknown command"_s;
        QTest::newRow("unknown option") << QStringList{u"--verbose"_s, u"info"_s} << 2 << u"unknown option"_s;
        QTest::newRow("no command") << QStringList{} << 2 << u"no command given"_s;
        QTest::newRow("info with arguments")
            << QStringList{u"info"_s, u"x"_s} << 2 << u"info takes no arguments"_s;
    }
    void badInputIsRefusedAndChangesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Result before = inFolder({u"prefs"_s});
        const Result r = inFolder(arguments);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(inFolder({u"prefs"_s}).out, before.out);
    }

    void dataDirOptionNeedsAFolder()
    {
        const Result r = runCli({u"--data-dir"_s});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(u"--data-dir needs a folder"_s));
    }

    void helpListsTheCommands()
    {
        const Result r = runCli({u"--help"_s});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(u"prefs set NAME VALUE"_s));
        QVERIFY(r.out.contains(u"--data-dir DIR"_s));
    }

    void refusesWhileTheDataFolderIsInUse()
    {
        test::RecordingFeedback feedback;
        QString error;
        auto session = app::Session::start(m_folder.path(), QRect(0, 0, 1247, 628), feedback, &error);
        QVERIFY(session);
        const Result r = inFolder({u"prefs"_s});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, u"kelvo-cli: Kelvo is already running\n"_s);
        // info does not open the database and works regardless.
        QCOMPARE(inFolder({u"info"_s}).code, 0);
    }

    void executableUsesItsStreamsAndExitCodes()
    {
        QProcess process;
        process.start(qEnvironmentVariable("KELVO_CLI"),
                      {u"--data-dir"_s, m_folder.path(), u"prefs"_s, u"get"_s, u"DataProviders"_s});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("31\n"));

        process.start(qEnvironmentVariable("KELVO_CLI"), {u"bogus"_s});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(process.readAllStandardError().contains("unknown command"));
    }
};

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"

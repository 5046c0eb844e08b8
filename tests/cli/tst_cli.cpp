// kelvo-cli's commands, their output and exit codes.
#include "Cli.h"
#include "MockCatalogue.h"
#include "TestSupport.h"
#include "app/Session.h"
#include "app/Version.h"
#include "db/Database.h"
#include "db/Prefs.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QThread>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvo;

namespace {

// What one in-process run left behind: its exit code and the text of both output streams. The code
// starts at -1, which none of the tests expects, so a Result that was not filled in does not pass
// for a success.
struct Result
{
    int code = -1;
    QString out;
    QString err;
};

// The desktop's secret store cannot run here; this one keeps the keys in memory.
class MemoryKeyStore : public cli::KeyStore
{
public:
    // A key that was not stored reads as a null string, because QHash::value returns a
    // default-constructed value for a missing entry. The first status test relies on this for
    // TMDB.
    QString read(providers::ApiKey key) override { return m_keys.value(int(key)); }
    QString write(providers::ApiKey key, const QString& value) override
    {
        m_keys.insert(int(key), value);
        return {};
    }
    QString remove(providers::ApiKey key) override
    {
        m_keys.remove(int(key));
        return {};
    }

private:
    // Keyed by the enum's integer value. The entries live as long as the object, so separate runs
    // handed the same store see one another's changes; setting, showing and clearing a key are
    // three such runs.
    QHash<int, QString> m_keys;
};

// TVmaze's answers for an AutoDetect of Silicon Valley files.
void routeSiliconValley(test::MockCatalogue& mock)
{
    // %25 is an encoded percent sign and %20 a space, so the query answered here is "%silicon
    // valley%", with a wildcard on both sides. The search command's test routes the same words
    // without the wildcards.
    mock.routeFile("GET", u"/tvmaze/search/shows?q=%25silicon%20valley%25"_s, 200,
                   u"tvmaze/search_shows__silicon_valley.json"_s);
    mock.routeFile("GET", u"/tvmaze/shows/143"_s, 200, u"tvmaze/shows_143__silicon_valley.json"_s);
    mock.routeFile("GET", u"/tvmaze/shows/143/episodes"_s, 200,
                   u"tvmaze/shows_143_episodes__silicon_valley.json"_s);
}

// Runs a command inside the test process, with strings in place of the standard streams, so a test
// can compare the complete output. `keys` may be null, which stands for a run without a secret
// store; `input` is what the command reads as standard input.
Result runCli(const QStringList& arguments, cli::KeyStore* keys = nullptr, const QString& input = {})
{
    Result result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    // QTextStream wants a pointer to a string it could also write to, so the const argument is
    // copied into a local that outlives the run.
    QString inputText = input;
    QTextStream in(&inputText);
    result.code = cli::run(arguments, out, err, keys, &in);
    return result;
}

} // namespace

// Most tests call the command in process through inFolder or runCli. A real process is started
// where the test needs a live pipe, a hard kill, another user, a changed environment or a
// redirected output. What one command leaves for the next lies in the data folder, which init
// replaces before each test.
class CliTest : public QObject
{
    Q_OBJECT
private:
    // Owned through a pointer so that init can replace it; folder() dereferences it and is
    // therefore valid only once init has run.
    std::unique_ptr<test::TempDataFolder> m_folderOwner;
    test::TempDataFolder& folder() { return *m_folderOwner; }

    // Runs a command on the test's own data folder, without a key store. A session still open on
    // that folder makes commands that need the database fail, which is why tests that prepare rows
    // do so in a block that ends before the call.
    Result inFolder(const QStringList& arguments, const QString& input = {})
    {
        return runCli(QStringList{u"--data-dir"_s, folder().path()} + arguments, nullptr, input);
    }

    // A data folder whose preferences move renamed files into TV/, with a cached show of 3,000
    // episodes that AutoDetect finds without asking a catalogue; `more` changes the preferences.
    void prepareCachedShow(const std::function<void(db::Prefs&)>& more = {})
    {
        // The session is local to this function, so the database is closed and the folder free
        // again when the caller starts its command.
        test::RecordingFeedback feedback;
        auto session = test::startSession(folder(), feedback);
        QVERIFY(session);
        db::Prefs& prefs = session->prefs();
        prefs.MoveToFolder = true;
        prefs.MoveToFolder_Base = folder().file(u"TV"_s);
        prefs.AutodetectAddToHardLinks = false;
        // Runs after the settings above and before they are saved, so a test can override them as
        // well as add to them. The check is needed because calling an empty std::function throws.
        if (more)
            more(prefs);
        QVERIFY(db::savePreferences(session->database(), prefs).ok());
        // The recursive query counts i from 0 to 2999 and puts 100 episodes in a season. With i =
        // 1, the season is 1 + 1/100 = 1, the episode 1 + 1 = 2 and the title "Episode 1"; with i
        // = 2999 it is season 30, episode 100. Titles therefore run one behind the episode number
        // within season 1.
        QVERIFY(
            session->database()
                .execScript(u"INSERT INTO tvshows (providerid, provider, language, name, nameyear,"
                            u" firstairedyear, lastupdated_local, lastupdated_episodes) VALUES"
                            u" (1, 'TVMAZE', 'en', 'Show', 'Show (2001)', '2001', date('now'), date('now'));"
                            u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)"
                            u" INSERT INTO episodes (providerepisodeid, providerid, language, provider,"
                            u" airseason, airepisode, title) SELECT i, 1, 'en', 'TVMAZE', 1 + i / 100,"
                            u" 1 + i % 100, 'Episode ' || i FROM n;"_s)
                .ok());
    }

    // kelvo-cli as a process, started after `setUp`; run as an unprivileged user when
    // `unprivileged` and the tests run as root (whose rights no folder can refuse), with every
    // test file handed over to it.
    QProcess* cliProcess(const QStringList& arguments, bool unprivileged = false,
                         const std::function<void(QProcess&)>& setUp = {})
    {
        // The test object is the parent, yet a caller may also hold the process in a unique_ptr: a
        // QObject that is deleted first takes itself off its parent's list, so it is not deleted
        // twice.
        auto* process = new QProcess(this);
        QString program = qEnvironmentVariable("KELVO_CLI");
        QStringList all = QStringList{u"--data-dir"_s, folder().path()} + arguments;
        if (unprivileged && ::geteuid() == 0) {
            const QString top =
                QDir::cleanPath(folder().path() + u"/.."_s); // the test's own temporary folder
            // Hidden and system entries are included so that everything in the tree changes hands.
            // The walk is repeated at each call, which also covers files a test has added since
            // its previous process.
            QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            ::chown(QFile::encodeName(top).constData(), 65534, 65534);
            // lchown acts on a symbolic link itself, not on what it points to, so the walk does
            // not hand over files outside the test's folder.
            while (it.hasNext())
                ::lchown(QFile::encodeName(it.next()).constData(), 65534, 65534);
            // setpriv becomes the program and kelvo-cli its argument. The "--" ends setpriv's own
            // options, so that --data-dir reaches kelvo-cli. This list has to be built before
            // `program` is overwritten below.
            all = QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"--"_s, program} +
                  all;
            program = u"setpriv"_s;
        }
        // Has to come before start(): a changed environment or a redirected output takes effect
        // for a process only when it is launched.
        if (setUp)
            setUp(*process);
        // start() returns without waiting for the command; the caller waits, kills or polls as its
        // test requires.
        process->start(program, all);
        return process;
    }

private slots:
    // QtTest calls this before each test function and again before each data row, so no row sees
    // the database of another. The new folder is created before the assignment destroys the old
    // one.
    void init() { m_folderOwner = std::make_unique<test::TempDataFolder>(); }

    void infoPrintsFourLines()
    {
        const Result r = inFolder({u"info"_s});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        // The expected values come from the same functions of the program, so the test fixes the
        // labels and their order and holds for any version, SQLite library or system.
        QCOMPARE(lines[0], u"Kelvo: "_s + app::versionText(true));
        QCOMPARE(lines[1], u"SQLite library: "_s + app::sqliteVersionText());
        QCOMPARE(lines[2], u"OS: "_s + app::systemInfo(false));
        QCOMPARE(lines[3], u"Data path: "_s + folder().path());
    }

    void prefsListsEveryColumnInOrder()
    {
        const Result r = inFolder({u"prefs"_s});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        // 58 lines, at index 0 to 57, come from the columns of the table and two more, at 58 and
        // 59, from the settings that follow. A new preference shifts these numbers.
        QCOMPARE(lines.size(), 60);
        QCOMPARE(lines.first(), u"EnableFFprobe=0"_s);
        QVERIFY(lines.contains(u"FileNameFormatString=%NFY - %SZx%EZ[x%EZ] - %T"_s));
        QCOMPARE(lines[57], u"SaveExtra_EpsiodeNFO=0"_s);
        // The program's own settings follow the columns of the preferences table.
        QCOMPARE(lines.mid(58), (QStringList{u"AutoDetectExtended=1"_s, u"WindowSplitLeft=0"_s}));
        // The first open created the database and said so on standard error.
        QVERIFY(r.err.isEmpty() || r.err.contains(u"Initial Database created successfully."_s));
    }

    void setAndGetChangeOnePreference()
    {
        // `set` echoes NAME=value while `get` prints the bare value. The second run reads what the
        // first one saved in the data folder.
        Result r = inFolder({u"prefs"_s, u"set"_s, u"DateExpirationDays"_s, u"30"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"DateExpirationDays=30\n"_s);
        r = inFolder({u"prefs"_s, u"get"_s, u"DateExpirationDays"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"30\n"_s);
        // A language code with a region, written in small letters, is accepted; the table below
        // has the counterpart, a word that is no language code.
        r = inFolder({u"prefs"_s, u"set"_s, u"DefaultLanguage"_s, u"pt-br"_s});
        QCOMPARE(r.code, 0);
    }

    // The codes follow one rule: 1 for a well-formed command whose value the preference does not
    // accept, 2 for a command line that is incomplete or names an unknown command, action, option
    // or preference.
    void badInputIsRefusedAndChangesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // 400 lies above the upper limit of 365. The message names the whole range, so the limits
        // are fixed by this row too.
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
        // This listing is also the run that creates the database in the fresh folder, so the
        // comparison at the end is between two listings of the same database.
        const Result before = inFolder({u"prefs"_s});
        const Result r = inFolder(arguments);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The complaint belongs on standard error alone; a script that reads standard output must
        // not take it for a result.
        QVERIFY(r.out.isEmpty());
        QCOMPARE(inFolder({u"prefs"_s}).out, before.out);
    }

    void dataDirOptionNeedsAFolder()
    {
        // Goes through runCli because inFolder would put a complete --data-dir option in front,
        // and the option without its value could not be tested.
        const Result r = runCli({u"--data-dir"_s});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(u"--data-dir needs a folder"_s));
    }

    void helpListsTheCommands()
    {
        // Help is asked for without a data folder or any other argument, and still counts as a
        // success.
        const Result r = runCli({u"--help"_s});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(u"prefs set NAME VALUE"_s));
        QVERIFY(r.out.contains(u"--data-dir DIR"_s));
    }

    void refusesWhileTheDataFolderIsInUse()
    {
        test::RecordingFeedback feedback;
        QString error;
        // The session stays alive until the test returns and holds the folder during both
        // commands. Closing it earlier would let `prefs` succeed.
        auto session = test::startSession(folder(), feedback, &error);
        QVERIFY(session);
        const Result r = inFolder({u"prefs"_s});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, u"kelvo-cli: Kelvo is already running\n"_s);
        // info does not open the database and works regardless.
        QCOMPARE(inFolder({u"info"_s}).code, 0);
    }

    void detectPrintsOneLinePerName()
    {
        // Six columns separated by tabs: the name as given, the title, the season, the episode,
        // the sort text and the episodes found. The sort text pads both numbers to ten digits, so
        // season 1 and episode 2 become 0000000001 0000000002.
        const Result r = inFolder(
            {u"detect"_s, u"The.Flash.2014.S01E02.720p.mkv"_s, u"S01E02.mkv"_s, u"/in/Show 2 7 2014.avi"_s});
        QCOMPARE(r.code, 0);
        // A name that is not recognised has FAILED in place of the title and three empty columns
        // but keeps its sort text, here from the 2 and the 7 of the last name. It does not make
        // the command fail.
        QCOMPARE(r.out, u"The.Flash.2014.S01E02.720p.mkv\tthe flash (2014)\t1\t2\t0000000001 0000000002\t2\n"
                        u"S01E02.mkv\tFAILED\t\t\t0000000001 0000000002\t\n"
                        u"/in/Show 2 7 2014.avi\tFAILED\t\t\t0000000002 0000000007\t\n"_s);
        // A name without a title is enough when the show is already known: the same S01E02.mkv
        // that failed above now succeeds, with an empty title column.
        const Result currentShow = inFolder({u"detect"_s, u"--current-show-only"_s, u"S01E02.mkv"_s});
        QCOMPARE(currentShow.out, u"S01E02.mkv\t\t1\t2\t0000000001 0000000002\t2\n"_s);
        // A bare name keeps its last part for the sort text; only a media extension goes.
        const Result bare = inFolder({u"detect"_s, u"Mr.Robot.s01e02"_s, u"Show.S02E07.Message.1080p"_s,
                                      u"Show.S02E07.Message.1080p.MKV"_s});
        // "s01e02" and "1080p" follow a dot but are no media extensions, so they stay part of the
        // name; ".MKV" is one in capitals too, and both spellings of the second show give the same
        // columns.
        QCOMPARE(bare.out, u"Mr.Robot.s01e02\tmr robot\t1\t2\t0000000001 0000000002\t2\n"
                           u"Show.S02E07.Message.1080p\tshow\t2\t7\t0000000002 0000000007\t7\n"
                           u"Show.S02E07.Message.1080p.MKV\tshow\t2\t7\t0000000002 0000000007\t7\n"_s);
    }

    void detectReadsMoreFormsUnlessSwitchedOff()
    {
        const QStringList names = {u"detect"_s, u"Wheels.S03E01-04.720p.mkv"_s,
                                   u"Show.2010.11.23.Guest.HDTV.mkv"_s};
        Result r = inFolder(names);
        QCOMPARE(r.code, 0);
        // The range 01-04 is written out as 1,2,3,4 while the episode column holds its first
        // number. A dated name leaves season and episode empty and puts the date in the last
        // column; its sort text is made from the month and the day.
        QCOMPARE(r.out, u"Wheels.S03E01-04.720p.mkv\twheels\t3\t1\t0000000003 0000000001\t1,2,3,4\n"
                        u"Show.2010.11.23.Guest.HDTV.mkv\tshow\t\t\t0000000011 0000000023\t2010-11-23\n"_s);

        r = inFolder({u"prefs"_s, u"set"_s, u"AutoDetectExtended"_s, u"0"_s});
        QCOMPARE(r.out, u"AutoDetectExtended=0\n"_s);
        QCOMPARE(inFolder({u"prefs"_s, u"get"_s, u"AutoDetectExtended"_s}).out, u"0\n"_s);
        r = inFolder(names);
        // With the setting off, the same range yields episode 1 alone and the dated name fails.
        // The sort texts are the same in both modes.
        QCOMPARE(r.out, u"Wheels.S03E01-04.720p.mkv\twheels\t3\t1\t0000000003 0000000001\t1\n"
                        u"Show.2010.11.23.Guest.HDTV.mkv\tFAILED\t\t\t0000000011 0000000023\t\n"_s);
        // The line breaks on both sides make this match a whole line of the listing and not a part
        // of one.
        QVERIFY(inFolder({u"prefs"_s}).out.contains(u"\nAutoDetectExtended=0\n"_s));
        QCOMPARE(inFolder({u"prefs"_s, u"set"_s, u"AutoDetectExtended"_s, u"maybe"_s}).code, 1);
    }

    void detectAsJson()
    {
        const Result r = inFolder({u"detect"_s, u"--json"_s, u"Show - 1x05 - Pilot.avi"_s, u"nope.mkv"_s});
        QCOMPARE(r.code, 0);
        const QJsonArray array = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(array.size(), 2);
        // Comparing the complete object also shows that no further key is present, such as the one
        // that marks absolute numbers.
        QCOMPARE(array[0].toObject(), (QJsonObject{{u"name"_s, u"Show - 1x05 - Pilot.avi"_s},
                                                   {u"ok"_s, true},
                                                   {u"title"_s, u"show"_s},
                                                   {u"season"_s, 1},
                                                   {u"episode"_s, 5},
                                                   {u"episodes"_s, QJsonArray{5}},
                                                   {u"sorttext"_s, u"0000000001 0000000005"_s}}));
        QCOMPARE(array[1].toObject().value(u"ok"_s), QJsonValue(false));
        // isNull() is false for a key that is absent, since Qt reports that as undefined. The key
        // must therefore be there and hold null, which lets a reader of the JSON rely on it.
        QVERIFY(array[1].toObject().value(u"season"_s).isNull());
        const Result multi = inFolder({u"detect"_s, u"--json"_s, u"Kaamelott - 5x44x45x46.avi"_s});
        const QJsonObject kaamelott = QJsonDocument::fromJson(multi.out.toUtf8()).array()[0].toObject();
        // For several episodes in one file, `episode` is the first number and `episodes` holds
        // them all: 5x44x45x46 gives 44 and [44, 45, 46].
        QCOMPARE(kaamelott.value(u"episode"_s), QJsonValue(44));
        QCOMPARE(kaamelott.value(u"episodes"_s), QJsonValue(QJsonArray{44, 45, 46}));
    }

    // Names on standard input get the answers they get as arguments, in the same form.
    void detectReadsNamesFromInput()
    {
        const QStringList names = {u"The.Flash.2014.S01E02.720p.mkv"_s, u"nope.mkv"_s,
                                   u"Wheels.S03E01-04.720p.mkv"_s, u"/in/Show 2 7 2014.avi"_s,
                                   u"Late Talk - 2019-02-05 - Guest.mp4"_s};
        for (const QStringList& flags : {QStringList{}, QStringList{u"--json"_s}}) {
            const Result given = inFolder(QStringList{u"detect"_s} + flags + names);
            // The names are joined with CR LF and the last one ends with a bare LF, so both line
            // endings are covered. A carriage return left on a name, or an extra empty name after
            // the last line break, would make the output differ.
            const Result piped = inFolder(QStringList{u"detect"_s} + flags + QStringList{u"-"_s},
                                          names.join(u"\r\n"_s) + u"\n"_s);
            QCOMPARE(piped.code, 0);
            QCOMPARE(piped.out, given.out);
        }
        // No input at all is no error: the text form prints nothing, and the JSON form still
        // prints a valid empty array.
        QCOMPARE(inFolder({u"detect"_s, u"-"_s}).out, QString());
        QCOMPARE(inFolder({u"detect"_s, u"--json"_s, u"-"_s}).out, u"[\n]\n"_s);
        // "-" stands for the whole list of names and cannot be mixed with names given as
        // arguments. The command refuses before it answers anything, although input was waiting.
        const Result mixed = inFolder({u"detect"_s, u"-"_s, u"Show.S01E02.mkv"_s}, u"x\n"_s);
        QCOMPARE(mixed.code, 2);
        QVERIFY(mixed.out.isEmpty());
    }

    // Each answer comes as soon as its name is read, long before the input ends.
    void detectAnswersEachNameAsItComes_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("lines") << false;
        QTest::newRow("JSON") << true;
    }
    void detectAnswersEachNameAsItComes()
    {
        QFETCH(bool, json);
        // A real process is needed here: runCli hands over its input complete, so it could not
        // show whether an answer arrives while the input is still open.
        QProcess cli;
        cli.start(qEnvironmentVariable("KELVO_CLI"),
                  QStringList{u"--data-dir"_s, folder().path(), u"detect"_s} +
                      (json ? QStringList{u"--json"_s, u"-"_s} : QStringList{u"-"_s}));
        QVERIFY(cli.waitForStarted(30000));
        QByteArray answers;
        for (const QByteArray& name :
             {QByteArray("Night.Shift.S03E04.mkv"), QByteArray("Sky Knights - 12 [720p].mkv")}) {
            cli.write(name + '\n');
            // An answer may arrive in several pieces, so they are collected until the name
            // appears. waitForReadyRead returns false on a timeout or when the process ends, which
            // stops the loop, and the check after it then fails with what was received.
            while (!answers.contains(name) && cli.waitForReadyRead(30000))
                answers += cli.readAllStandardOutput();
            QVERIFY2(answers.contains(name), answers.constData());
        }
        // Closing the pipe is what tells the command that no more names follow; while it is open,
        // the command goes on waiting and does not exit.
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(30000));
        // Fetches what came after the second answer. In JSON this includes the end of the array,
        // without which the text would not parse.
        answers += cli.readAllStandardOutput();
        QCOMPARE(cli.exitCode(), 0);
        if (json) {
            const QJsonArray array = QJsonDocument::fromJson(answers).array();
            QCOMPARE(array.size(), 2);
            QCOMPARE(array[1].toObject().value(u"episode"_s), QJsonValue(12));
        } else {
            // One line for each of the two names, so nothing was printed twice and no empty line
            // was added.
            QCOMPARE(answers.count('\n'), 2);
        }
    }

    void detectShowsAbsoluteNumbersAndEpisodeTitles()
    {
        const QStringList names = {u"detect"_s, u"Sky Knights - 101-104 (2007) [Grp].mkv"_s,
                                   u"Harbor Lights - The Long Night.mkv"_s,
                                   u"Harbor.Lights.Pilot.720p.mkv"_s};
        Result r = inFolder(names);
        // An absolute number leaves the season empty, and its sort text holds the first and the
        // last number of the range. A dash separates show and episode title in the second name;
        // the third has only words and dots, and fails while the show is unknown.
        QCOMPARE(
            r.out,
            u"Sky Knights - 101-104 (2007) [Grp].mkv\tsky knights\t\t101\t0000000101 0000000104\t"
            u"101,102,103,104\n"
            u"Harbor Lights - The Long Night.mkv\tharbor lights\t\t\t0000000000 0000000000\tThe Long Night\n"
            u"Harbor.Lights.Pilot.720p.mkv\tFAILED\t\t\t0000000000 0000000000\t\n"_s);
        // With the show in the cache, the name of words only is split where its name ends.
        {
            // The block closes the session before the next command needs the folder.
            test::RecordingFeedback feedback;
            auto session = test::startSession(folder(), feedback);
            QVERIFY(session);
            QVERIFY(session->database()
                        .exec(u"INSERT INTO tvshows (providerid, provider, language, name, nameyear)"
                              u" VALUES (9, 'TVMAZE', 'de', 'Harbor Lights', 'Harbor Lights (2014)')"_s)
                        .ok());
        }
        // names[0] is the command word itself, so the option goes in after it and mid(1) supplies
        // the file names.
        r = inFolder(QStringList{names[0], u"--json"_s} + names.mid(1));
        const QJsonArray array = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(array.size(), 3);
        const QJsonObject absolute = array[0].toObject();
        QCOMPARE(absolute.value(u"absolute"_s), QJsonValue(true));
        QVERIFY(absolute.value(u"season"_s).isNull());
        QCOMPARE(absolute.value(u"episodes"_s), QJsonValue(QJsonArray{101, 102, 103, 104}));
        // Absence is checked with contains() because these keys are left out when they do not
        // apply, while `season` is present and null.
        QVERIFY(!absolute.contains(u"episodeTitle"_s));
        // Both names now lead to the same show: the one split at its dash as before, and the one
        // split where the cached show name "harbor lights" ends, which leaves "Pilot" as the
        // title.
        for (const int i : {1, 2}) {
            const QJsonObject titled = array[i].toObject();
            QCOMPARE(titled.value(u"ok"_s), QJsonValue(true));
            QCOMPARE(titled.value(u"title"_s), QJsonValue(u"harbor lights"_s));
            QCOMPARE(titled.value(u"episodeTitle"_s), QJsonValue(i == 1 ? u"The Long Night"_s : u"Pilot"_s));
            QVERIFY(titled.value(u"season"_s).isNull());
            QVERIFY(!titled.contains(u"absolute"_s));
        }
    }

    void formatBuildsNames_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        // Shared by several rows so that they differ in their options alone. The part in brackets
        // is filled in for a merged name and left out for a single one, as the first two rows
        // show.
        const QString standard = u"%NFY - %SZx%EZ[x%EZ] - %T"_s;
        // Without --episode the command fills the format from a built-in sample, so this row does
        // not depend on the rows the test inserts. --extension adds the ending .mp4.
        QTest::newRow("single preview") << QStringList{standard, u"--extension"_s} << 0
                                        << u"Stargate SG-1 (1997) - 02x07 - Message in a bottle.mp4\n"_s;
        QTest::newRow("merged preview") << QStringList{u"--merged"_s, standard} << 0
                                        << u"Stargate SG-1 (1997) - 02x07x08 - Message in a bottle\n"_s;
        // With --keep-slashes the slashes in the format remain folder separators, also the one at
        // the end.
        QTest::newRow("folder format") << QStringList{u"--keep-slashes"_s, u"%N (%Y)/Season %SZ/"_s} << 0
                                       << u"Stargate SG-1 (1997)/Season 02/\n"_s;
        QTest::newRow("cached episode")
            << QStringList{u"--episode"_s, u"1"_s, standard} << 0 << u"Show (2001) - 03x04 - Pilot\n"_s;
        // The two options choose other columns of the same episode: season 5 and continuous number
        // 40 give 05x40, where the aired numbers give 03x04.
        QTest::newRow("cached episode, DVD continuous")
            << QStringList{u"--episode"_s, u"1"_s, u"--dvd"_s, u"--continuous"_s, u"%SZx%EZ"_s} << 0
            << u"05x40\n"_s;
        // The episode is stored in English, so asking for it in German finds nothing. The failure
        // text is on standard output here, which the test compares exactly.
        QTest::newRow("other language") << QStringList{u"--episode"_s, u"1"_s, u"--lang"_s, u"de"_s, standard}
                                        << 1 << u"NAME BUILDING FAILED\n"_s;
        // This row and the next are mistakes in the command line: exit code 2 and nothing on
        // standard output.
        QTest::newRow("not a number") << QStringList{u"--episode"_s, u"x"_s, standard} << 2 << QString();
        QTest::newRow("two formats") << QStringList{u"%N"_s, u"%T"_s} << 2 << QString();
    }
    void formatBuildsNames()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        {
            // The show and its episode are stored for all rows, those that use the sample
            // included. The session ends with the block, before the command opens the database
            // itself.
            test::RecordingFeedback feedback;
            auto session = test::startSession(folder(), feedback);
            QVERIFY(session);
            QVERIFY(
                session->database()
                    .execScript(
                        u"INSERT OR IGNORE INTO tvshows (providerid, provider, language, name, nameyear)"
                        u" VALUES (9, 'TVMAZE', 'en', 'Show', 'Show (2001)');"
                        u"INSERT OR IGNORE INTO episodes (episodeid, providerepisodeid, providerid, language,"
                        u" provider, airseason, airepisode, dvdseason, dvdepisode_cont, title)"
                        u" VALUES (1, 1, 9, 'en', 'TVMAZE', 3, 4, 5, 40, 'Pilot');"_s)
                    .ok());
        }
        const Result r = inFolder(QStringList{u"format"_s} + arguments);
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, out);
    }

    void catalogueCommandsAgainstTheMock()
    {
        test::MockCatalogue mock;
        mock.applyEnvironment();
        mock.routeFile("GET", u"/tvmaze/search/shows?q=silicon%20valley"_s, 200,
                       u"tvmaze/search_shows__silicon_valley.json"_s);
        mock.routeFile("GET", u"/tvmaze/shows/143"_s, 200, u"tvmaze/shows_143__silicon_valley.json"_s);
        mock.routeFile("GET", u"/tvmaze/shows/143/episodes"_s, 200,
                       u"tvmaze/shows_143_episodes__silicon_valley.json"_s);
        mock.routeFile("POST", u"/tvdb/login"_s, 200, u"thetvdb/login__ok.json"_s);
        mock.routeFile("GET", u"/tvdb/series/75397"_s, 200, u"thetvdb/series_75397__my_name_is_earl.json"_s);

        Result r = inFolder({u"search"_s, u"silicon valley"_s});
        QCOMPARE(r.code, 0);
        // The number after the tab joins provider and id in one: a leading digit for the provider,
        // then the provider's id in twelve digits. TVmaze's 143 becomes 4000000000143, and further
        // down TVDB's 75397 becomes 2000000075397.
        QCOMPARE(r.out, u"Secrets of Silicon Valley (2017) [TVMAZE]\t4000000030927\n"
                        u"Silicon Valley (2014) [TVMAZE]\t4000000000143\n"
                        u"Start-ups: Silicon Valley (2012) [TVMAZE]\t4000000015643\n"_s);

        // Hits whose id is missing, not a number or too large for a show id are not listed.
        QByteArray answer = test::MockCatalogue::fixture(u"tvmaze/search_shows__silicon_valley.json"_s);
        // The three entries go in before the first brace, so they head the array, and the comma
        // after the last one joins them to the real hits. The third id has thirteen digits: added
        // to 4000000000000 it would give 5000000000001 and change the leading provider digit.
        answer.insert(answer.indexOf('{'), R"({"score":1,"show":{"name":"No Id"}},)"
                                           R"({"score":1,"show":{"id":"x","name":"Text Id"}},)"
                                           R"({"score":1,"show":{"id":1000000000001,"name":"Huge Id"}},)");
        mock.route("GET", u"/tvmaze/search/shows?q=silicon%20valley"_s, 200, answer);
        r = inFolder({u"search"_s, u"--json"_s, u"silicon valley"_s});
        const QJsonArray hits = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(hits.size(), 3);
        // JSON gives provider and id separately, so the id is the plain 143, as a number, while
        // the year is text.
        QCOMPARE(hits[1].toObject(), (QJsonObject{{u"title"_s, u"Silicon Valley"_s},
                                                  {u"year"_s, u"2014"_s},
                                                  {u"provider"_s, u"TVMAZE"_s},
                                                  {u"providerid"_s, 143}}));

        // A provider with an id in place of words looks up that one show and prints it in the form
        // of a search hit.
        r = inFolder({u"search"_s, u"TVDB:75397"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"My Name Is Earl (2005) [TVDB]\t2000000075397\n"_s);

        r = inFolder({u"episodes"_s, u"TVMAZE:143"_s});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), u"__Season 1"_s);
        QCOMPARE(lines[1], u"01\tMinimum Viable Product"_s);
        QCOMPARE(lines.filter(u"__Season"_s).size(), 4);
        // 38 episodes and a header for each of the 4 seasons.
        QCOMPARE(lines.size(), 38 + 4);
        // The joined number from the search output names the same show as TVMAZE:143. With
        // --continuous the numbers do not start again at a season, so the last of the 38 episodes
        // is number 38.
        r = inFolder({u"episodes"_s, u"--continuous"_s, u"4000000000143"_s});
        QVERIFY(r.out.contains(u"\n38\t"_s));
        // Both `episodes` runs together made a single request; the second one was answered from
        // the data folder.
        QCOMPARE(mock.requestsTo(u"/tvmaze/shows/143/episodes"_s).size(), 1);

        r = inFolder({u"show"_s, u"TVMAZE:143"_s});
        QCOMPARE(r.code, 0);
        QVERIFY(
            r.out.startsWith(u"Name: Silicon Valley\nFirst aired: 2014-04-06\nNetwork: HBO\nStatus: \n"_s));

        // This id has no route in the mock. A show that is not found gives 1, whereas text that is
        // no show id at all, below, gives 2.
        r = inFolder({u"show"_s, u"TVMAZE:999"_s});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(u"The show TVMAZE:999 was not found"_s));
        QCOMPARE(inFolder({u"show"_s, u"nonsense"_s}).code, 2);
        QCOMPARE(inFolder({u"search"_s, u"x"_s, u"--lang"_s, u"xx"_s}).code, 2);
    }

    void autodetectPairsAFolder()
    {
        test::MockCatalogue mock;
        mock.applyEnvironment();
        routeSiliconValley(mock);
        const QString in = folder().file(u"in"_s);
        // The four files cover an episode, a file that is no video, an episode in a subfolder and
        // a video without an episode. Their content is empty, since detection here goes by the
        // names.
        for (const QString& name : {u"Silicon.Valley.S01E02.720p.HDTV.x264-GRP.mkv"_s, u"notes.txt"_s,
                                    u"Season 2/silicon valley 2x01.avi"_s, u"holiday.mp4"_s})
            test::writeFile(in + u'/' + name, {});

        Result r = inFolder({u"autodetect"_s, in});
        QCOMPARE(r.code, 0);
        // notes.txt is absent because it is no media file. holiday.mp4 is listed with nothing
        // after its tab, and an unpaired file does not make this command fail; `rename` treats it
        // differently.
        QCOMPARE(
            r.out,
            in +
                u"/Silicon.Valley.S01E02.720p.HDTV.x264-GRP.mkv\tSilicon Valley (2014) - 01x02 - The Cap Table\n"_s +
                in +
                u"/Season 2/silicon valley 2x01.avi\tSilicon Valley (2014) - 02x01 - Sand Hill Shuffle\n"_s +
                in + u"/holiday.mp4\t\n"_s);
        // Nothing was renamed.
        QVERIFY(QFile::exists(in + u"/holiday.mp4"_s));

        // The log goes to standard error, so --log and --json can be combined and standard output
        // still parses.
        r = inFolder({u"autodetect"_s, u"--json"_s, u"--log"_s, in + u"/Season 2/silicon valley 2x01.avi"_s});
        const QJsonObject pair = QJsonDocument::fromJson(r.out.toUtf8()).array().first().toObject();
        QCOMPARE(pair.value(u"provider"_s).toString(), u"TVMAZE"_s);
        QCOMPARE(pair.value(u"providerid"_s).toInt(), 143);
        QCOMPARE(pair.value(u"season"_s).toInt(), 2);
        QCOMPARE(pair.value(u"episode"_s).toInt(), 1);
        // The first run linked the title to the show.
        QVERIFY(
            pair.value(u"note"_s).toString().contains(u"PREFERRED CHECK - A preferred TV Show was found"_s));
        QVERIFY(r.err.contains(u"DETECTION : Possible TV Show, Season and Episode Detected"_s));

        // One path exists and the other does not; the missing one is enough for exit code 1.
        r = inFolder(
            {u"autodetect"_s, u"--show"_s, u"TVMAZE:143"_s, in + u"/holiday.mp4"_s, in + u"/missing.mkv"_s});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(u"no such file or folder"_s));
    }

    // A show's other episode orders: listed, chosen and remembered by `episodes`, followed by
    // `export` and by `autodetect --order`.
    void episodeOrdersAreListedChosenAndFollowed()
    {
        test::MockCatalogue mock;
        mock.applyEnvironment();
        mock.routeSiliconValleyTmdb();
        mock.routeEpisodeOrders();
        const QString dvdId = QString::fromLatin1(test::MockCatalogue::tmdbDvdGroup);
        const QString storyId = QString::fromLatin1(test::MockCatalogue::tmdbStoryGroup);

        Result r = inFolder({u"episodes"_s, u"TMDB:60573"_s, u"--orders"_s});
        QCOMPARE(r.code, 0);
        // Four columns: the name of the order, the provider, its kind and its id. The commands
        // below accept either the name or the id.
        QCOMPARE(r.out, u"DVD Order\tTMDB\tDVD\t"_s + dvdId +
                            u"\nStory arc: Pied Piper\tTMDB\tStory arc\t"_s + storyId + u"\n"_s);
        r = inFolder({u"episodes"_s, u"TMDB:60573"_s, u"--orders"_s, u"--json"_s});
        const QJsonArray orders = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(orders.size(), 2);
        QCOMPARE(orders[1].toObject().value(u"id"_s).toString(), storyId);
        QCOMPARE(orders[1].toObject().value(u"type"_s).toString(), u"Story arc"_s);
        // The text and the JSON listing are two runs, but the catalogue was asked for the orders
        // once.
        QCOMPARE(mock.requestsTo(u"/tmdb/3/tv/60573/episode_groups"_s).size(), 1);

        // The groups head the list and the order's numbers count in it, in text and JSON alike.
        r = inFolder({u"episodes"_s, u"TMDB:60573"_s, u"--order"_s, u"story arc: pied piper"_s});
        QCOMPARE(r.code, 0);
        QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.mid(0, 2),
                 (QStringList{u"__Season 1 - The Garage"_s, u"01\tMinimum Viable Product"_s}));
        // The position found in the text is used again for the JSON array below, which holds
        // headers and episodes in the same sequence, one element for each line.
        const qsizetype second = lines.indexOf(u"__Season 2 - Hooli Versus Pied Piper"_s);
        QVERIFY(second > 0);
        QCOMPARE(lines[second + 1], u"01\tBad Money"_s);
        // Episodes that the chosen order leaves out are still listed, under a header that says
        // their numbers are the aired ones.
        QVERIFY(lines.contains(u"__Season 3 (aired numbers, not in this order)"_s));
        // The same order as before, now chosen by its id; the run above gave its name in small
        // letters, so case does not matter there.
        r = inFolder({u"episodes"_s, u"TMDB:60573"_s, u"--order"_s, storyId, u"--json"_s});
        const QJsonArray listed = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(listed[0].toObject(), (QJsonObject{{u"header"_s, u"Season 1 - The Garage"_s}}));
        QCOMPARE(listed[second + 1].toObject().value(u"number"_s).toString(), u"01"_s);
        QCOMPARE(listed[second + 1].toObject().value(u"title"_s).toString(), u"Bad Money"_s);

        // The choice is the show's from now on: listing and export follow it, asking nothing.
        mock.clear();
        r = inFolder({u"episodes"_s, u"TMDB:60573"_s});
        QCOMPARE(r.out.section(u'\n', 0, 0), u"__Season 1 - The Garage"_s);
        r = inFolder({u"export"_s, u"TMDB:60573"_s});
        QVERIFY2(r.out.contains(u"\n-- Season 2 - Hooli Versus Pied Piper --\n\n01\tBad Money\n"_s),
                 qPrintable(r.out));
        // The record of requests was cleared before the two commands, so an empty list shows that
        // both worked from the data folder alone.
        QVERIFY(mock.requests().isEmpty());

        // AutoDetect reads the names' numbers in the order given.
        const QString file = folder().file(u"in/Silicon.Valley.S02E01.mkv"_s);
        test::writeFile(file, {});
        // The file name says season 2, episode 1 in both runs. In the DVD order that is "Sand Hill
        // Shuffle", in the story arc "Bad Money", so the title shows which order was followed.
        r = inFolder({u"autodetect"_s, u"--show"_s, u"TMDB:60573"_s, u"--order"_s, u"DVD Order"_s, file});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, file + u"\tSilicon Valley (2014) - 02x01 - Sand Hill Shuffle\n"_s);
        r = inFolder({u"autodetect"_s, u"--show"_s, u"TMDB:60573"_s, u"--order"_s, storyId, file});
        QCOMPARE(r.out, file + u"\tSilicon Valley (2014) - 02x01 - Bad Money\n"_s);
        // An order belongs to one show, so --order without --show is a mistake in the command
        // line.
        QCOMPARE(inFolder({u"autodetect"_s, u"--order"_s, storyId, file}).code, 2);

        // Back to aired; an order the show does not have is refused and changes nothing.
        r = inFolder({u"episodes"_s, u"TMDB:60573"_s, u"--order"_s, u"Aired"_s});
        // "Aired" is accepted as a name beside the catalogue's own orders and returns to the list
        // that begins with the specials.
        QCOMPARE(r.out.section(u'\n', 0, 0), u"__Specials"_s);
        r = inFolder({u"episodes"_s, u"TMDB:60573"_s, u"--order"_s, u"Netflix"_s});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(u"TMDB:60573 has no episode order \"Netflix\""_s));
        QCOMPARE(inFolder({u"episodes"_s, u"TMDB:60573"_s}).out.section(u'\n', 0, 0), u"__Specials"_s);
        // --order and --dvd both choose a numbering and cannot be given together.
        QCOMPARE(inFolder({u"episodes"_s, u"TMDB:60573"_s, u"--order"_s, storyId, u"--dvd"_s}).code, 2);
    }

    // A read that fails is said as such, never taken for "no such language".
    void aFailedReadIsReportedAsAFailure()
    {
        {
            test::RecordingFeedback feedback;
            auto session = test::startSession(folder(), feedback);
            QVERIFY(session);
            // Dropping the table makes the lookup itself fail, which is different from a lookup
            // that finds no row. The session ends with the block, so the commands meet the damaged
            // database.
            QVERIFY(session->database().execScript(u"DROP TABLE languages;"_s).ok());
        }
        for (const QStringList& arguments : {QStringList{u"prefs"_s, u"set"_s, u"DefaultLanguage"_s, u"de"_s},
                                             QStringList{u"search"_s, u"x"_s, u"--lang"_s, u"de"_s}}) {
            const Result r = inFolder(arguments);
            QCOMPARE(r.code, 1);
            // The exact text is compared so that "takes a language code" or another message about
            // the value cannot appear instead, even though "de" is a proper code.
            QCOMPARE(r.err, u"kelvo-cli: prepare: no such table: languages\n"_s);
        }
    }

    // The files without an episode cannot be taken out of the list: nothing is renamed, and
    // the command says why.
    void renameStopsWhenTheListCannotBeTrimmed()
    {
        test::MockCatalogue mock;
        mock.applyEnvironment();
        routeSiliconValley(mock);
        const QString in = folder().file(u"in"_s);
        test::writeFile(in + u"/Silicon.Valley.S01E02.720p.mkv"_s, "video");
        test::writeFile(in + u"/holiday.mkv"_s, "mine");
        {
            test::RecordingFeedback feedback;
            auto session = test::startSession(folder(), feedback);
            QVERIFY(session);
            // Stored in the file, so that the command's own connection meets it.
            QVERIFY(session->database()
                        .execScript(u"CREATE TRIGGER fail_remove BEFORE DELETE ON rename_files"
                                    u" WHEN OLD.cleanfilename = 'holiday'"
                                    u" BEGIN SELECT RAISE(ABORT, 'disk I/O error (provoked)'); END;"_s)
                        .ok());
        }
        // Before renaming, the command takes files without an episode off its list. The trigger
        // aborts that deletion for "holiday", and the run has to stop there although the other
        // file is paired.
        const Result r = inFolder({u"rename"_s, u"--yes"_s, in});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, u"NOT RENAMED: "_s + in + u"/holiday.mkv (no episode found)\n"_s);
        // Compared at its end because other text may come first on standard error. "step:" marks
        // the stage at which SQLite reported the error, as "prepare:" does in the test above.
        QVERIFY2(
            r.err.endsWith(u"kelvo-cli: Nothing was renamed: The files could not be removed from the list: "
                           u"step: disk I/O error (provoked)\n"_s),
            qPrintable(r.err));
        QVERIFY(QFile::exists(in + u"/Silicon.Valley.S01E02.720p.mkv"_s));
    }

    void renameUndoAndExport()
    {
        test::MockCatalogue mock;
        mock.applyEnvironment();
        routeSiliconValley(mock);
        const QString in = folder().file(u"in"_s);
        test::writeFile(in + u"/Silicon.Valley.S01E02.720p.mkv"_s, "video");
        test::writeFile(in + u"/Silicon.Valley.S01E02.720p.en.srt"_s, "subtitle");
        test::writeFile(in + u"/holiday.mkv"_s, "mine");
        // Without an extension, because the video and its subtitle share this base: .mkv is added
        // for one, and .en.srt, with its language part, for the other.
        const QString renamed = in + u"/Silicon Valley (2014) - 01x02 - The Cap Table"_s;

        // Without a terminal the run needs --yes.
        Result r = inFolder({u"rename"_s, in});
        // The streams here are strings, not a terminal, so nobody could be asked to confirm. The
        // message names the option that replaces the question.
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(u"--yes"_s));

        // A file left unpaired is not renamed: the command says so and fails.
        r = inFolder({u"rename"_s, u"--dry-run"_s, in});
        QCOMPARE(r.code, 1);
        // A dry run prints the lines without the word RENAMED and leaves the files where they are.
        // The subtitle follows the video it belongs to and takes its name from it.
        QCOMPARE(r.out, u"NOT RENAMED: "_s + in + u"/holiday.mkv (no episode found)\n"_s + in +
                            u"/Silicon.Valley.S01E02.720p.mkv -> "_s + renamed + u".mkv\n"_s + in +
                            u"/Silicon.Valley.S01E02.720p.en.srt -> "_s + renamed + u".en.srt\n"_s);
        QVERIFY(QFile::exists(in + u"/Silicon.Valley.S01E02.720p.mkv"_s));

        r = inFolder({u"rename"_s, u"--yes"_s, in});
        // Still 1, because holiday.mkv was left over, even though both other files were renamed.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains(u"RENAMED: "_s + in + u"/Silicon.Valley.S01E02.720p.mkv -> "_s + renamed +
                                u".mkv\n"_s),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(u"RENAMED: "_s + in + u"/Silicon.Valley.S01E02.720p.en.srt -> "_s + renamed +
                               u".en.srt\n"_s));
        // The count covers what was attempted: the video and the subtitle, not the file without an
        // episode.
        QVERIFY(r.out.contains(u"Attempted to rename 2 Files\nSummary: \n1 Media File.\n1 Extra File."_s));
        QVERIFY(QFile::exists(renamed + u".mkv"_s));
        QVERIFY(QFile::exists(in + u"/holiday.mkv"_s));

        r = inFolder({u"undo"_s, u"--dry-run"_s});
        QCOMPARE(r.code, 0);
        // Two files were renamed, so two would come back. The dry run must not use up the run: the
        // real undo below still has to find it.
        QCOMPARE(r.out.count(u"WOULD RESTORE: "_s), 2);
        QVERIFY(!r.out.contains(u"\nRESTORED"_s) && !r.out.startsWith(u"RESTORED"_s));
        QVERIFY(QFile::exists(renamed + u".mkv"_s));
        r = inFolder({u"undo"_s});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(u"Undoing the rename run of "_s) && r.out.contains(u" (2 files).\n"_s),
                 qPrintable(r.out));
        QCOMPARE(r.out.count(u"RESTORED: "_s), 2);
        QVERIFY(QFile::exists(in + u"/Silicon.Valley.S01E02.720p.mkv"_s));
        // A run that was undone is no longer on offer, and an empty history is a success, not an
        // error.
        QCOMPARE(inFolder({u"undo"_s}).out, u"Nothing to undo.\n"_s);

        r = inFolder({u"export"_s, u"TVMAZE:143"_s});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith(
            u"TV Show: Silicon Valley (2014)\n\n\n-- Season 1 --\n\n1\tMinimum Viable Product\n"_s));
        QCOMPARE(inFolder({u"export"_s, u"TVMAZE:143"_s, u"--out"_s, folder().file(u"sv.txt"_s)}).code, 0);
        QFile exported(folder().file(u"sv.txt"_s));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // --out writes the same text to the file that the command otherwise prints.
        QCOMPARE(QString::fromUtf8(exported.readAll()), r.out);
        QCOMPARE(inFolder({u"export"_s, u"TVDB:1"_s}).code, 1);
    }

    void interruptedRunLosesNoFile()
    {
        const int count = 3000;
        prepareCachedShow();
        QSet<QByteArray> original;
        for (int i = 0; i < count; ++i) {
            // rightJustified pads to two digits but does not cut, so i = 0 gives S01E01 and i = 99
            // gives S01E100. The names thus match the 3,000 cached episodes one for one.
            const QString name = u"Show.S"_s + QString::number(1 + i / 100).rightJustified(2, u'0') + u'E' +
                                 QString::number(1 + i % 100).rightJustified(2, u'0') + u".mkv"_s;
            // Each file contains its own original name. This is how it is recognised after the
            // rename, when its path no longer tells which file it was.
            test::writeFile(folder().file(u"in/"_s + name), name.toUtf8());
            original.insert(name.toUtf8());
        }
        QProcess process;
        process.start(qEnvironmentVariable("KELVO_CLI"),
                      {u"--data-dir"_s, folder().path(), u"rename"_s, u"--yes"_s, folder().file(u"in"_s)});
        QVERIFY(process.waitForStarted());
        // Stop it hard as soon as the first files have arrived.
        QElapsedTimer timer;
        timer.start();
        // Ends when 20 files have arrived, when the command finishes by itself or after a minute.
        // The checks below hold in all these cases, so the test does not depend on hitting an
        // exact moment.
        while (process.state() == QProcess::Running && timer.elapsed() < 60000) {
            QDirIterator moved(folder().file(u"TV"_s), QDir::Files, QDirIterator::Subdirectories);
            int arrived = 0;
            // Counting stops at 20, which keeps a look at the growing folder short and the kill
            // early in the run.
            while (moved.hasNext() && arrived < 20) {
                moved.next();
                ++arrived;
            }
            if (arrived >= 20) {
                // On Unix this sends SIGKILL, which a process cannot catch, so the command has no
                // chance to tidy up.
                process.kill();
                break;
            }
            QThread::msleep(2);
        }
        process.waitForFinished(30000);

        QSet<QByteArray> found;
        // Counted apart from the set, because a set hides duplicates: a file present in both
        // folders would leave 3,000 contents but 3,001 files.
        int files = 0;
        for (const QString& root : {folder().file(u"in"_s), folder().file(u"TV"_s)}) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                // A name with .kelvo- in it would be a file left halfway under a temporary name,
                // so none may remain after the kill.
                QVERIFY2(!file.fileName().contains(u".kelvo-"_s), qPrintable(file.fileName()));
                QVERIFY(file.open(QIODevice::ReadOnly));
                found.insert(file.readAll());
                ++files;
            }
        }
        QCOMPARE(files, count);
        // Equal sets mean that each content is there, complete and unmixed. A truncated file would
        // show up as a text that is not among the original names.
        QCOMPARE(found, original);
    }

    // Output that cannot be written is a failure, told after the run: the files are renamed
    // and the log file is still written.
    void aTerminalThatCannotBeWrittenToFails()
    {
        // The settings switch on the log file and send it to a folder of the test, which is
        // created just below, before the command runs.
        prepareCachedShow([&](db::Prefs& prefs) {
            prefs.CreateLogFile = true;
            prefs.AutoLog = true;
            prefs.AutoLogPath = folder().file(u"logs"_s);
        });
        QDir().mkpath(folder().file(u"logs"_s));
        test::writeFile(folder().file(u"in/Show.S01E02.mkv"_s), "video");
        // On Linux, writing to /dev/full fails as if the disk had no room left. It has to be a
        // real process, since the in-process streams write to strings.
        std::unique_ptr<QProcess> process(
            cliProcess({u"rename"_s, u"--yes"_s, folder().file(u"in"_s)}, false,
                       [](QProcess& p) { p.setStandardOutputFile(u"/dev/full"_s); }));
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitCode(), 1);
        QVERIFY(process->readAllStandardError().contains("standard output could not be written"));
        // S01E02 is the cached row with i = 1, hence the title "Episode 1". The file being here
        // shows that the failed output did not hold up the rename.
        QVERIFY(
            QFile::exists(folder().file(u"TV/Show (2001)/Season 01/Show (2001) - 01x02 - Episode 1.mkv"_s)));
        const QStringList logs = QDir(folder().file(u"logs"_s)).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QVERIFY(test::contents(folder().file(u"logs/"_s) + logs.first()).startsWith("RENAMED: "));
    }

    // A database that was replaced by something unreadable is moved aside at the next start
    // and a new one takes its place; a command that changes files must not go on with the
    // new one's default settings.
    void aDatabaseMovedAsideStopsCommandsThatChangeFiles()
    {
        prepareCachedShow();
        test::writeFile(folder().file(u"in/Show.S01E02.mkv"_s), "video");
        for (const QStringList& command :
             {QStringList{u"rename"_s, u"--yes"_s, folder().file(u"in"_s)}, QStringList{u"undo"_s}}) {
            // Written anew for each command, because the run before has moved the unreadable file
            // aside and put a new database in its place.
            test::writeFile(folder().databasePath(), QByteArray("garbage ").repeated(100));
            const Result r = inFolder(command);
            QCOMPARE(r.code, 1);
            QVERIFY2(
                r.err.contains(u"Nothing was changed: the database could not be read and was moved to "_s),
                qPrintable(r.err));
        }
        QCOMPARE(test::contents(folder().file(u"in/Show.S01E02.mkv"_s)), QByteArray("video"));
        // The unreadable database is kept under a new name beside the new one, so its content is
        // not lost.
        QVERIFY(!QDir(folder().path()).entryList({u"LocalData.sqlite3.unreadable-*"_s}).isEmpty());
    }

    // A database without the right to write is refused before SQLite opens it (it would make
    // a read-only index beside it that outlives the rights given back), and a file beside it
    // that cannot be written is named.
    void filesThatCannotBeWrittenAreNamed()
    {
        prepareCachedShow();
        const QString database = folder().databasePath();
        // The rights are taken away before cliProcess hands the files over. A change of owner
        // leaves these bits as they are, so the new owner may read the database but not write to
        // it.
        QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Root can write whatever the permission bits say, so the command has to run as an
        // ordinary user for the refusal to occur.
        std::unique_ptr<QProcess> process(cliProcess({u"prefs"_s, u"get"_s, u"DataProviders"_s}, true));
        QVERIFY(process->waitForFinished(30000));
        QCOMPARE(process->exitCode(), 1);
        QString err = QString::fromUtf8(process->readAllStandardError());
        QVERIFY2(err.contains(u"The file "_s + database + u" cannot be written"_s), qPrintable(err));
        QVERIFY(!QFile::exists(database + u"-shm"_s));

        // As an earlier version left it: a read-only index, and the database given back its rights.
        test::writeFile(database + u"-shm"_s, QByteArray(32768, '\0'));
        QVERIFY(QFile::setPermissions(database + u"-shm"_s,
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // The database is writable again, so the index beside it is now the one obstacle, and the
        // message has to name that file.
        QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                    QFile::ReadOther));
        // Calling cliProcess again matters when the tests run as root: it also hands over the
        // index file, which did not exist at the first call.
        process.reset(cliProcess({u"prefs"_s, u"get"_s, u"DataProviders"_s}, true));
        QVERIFY(process->waitForFinished(30000));
        QCOMPARE(process->exitCode(), 1);
        err = QString::fromUtf8(process->readAllStandardError());
        QVERIFY2(err.contains(u"The file "_s + database + u"-shm cannot be written"_s), qPrintable(err));
    }

    // A folder the scan cannot read is named with the reason, and the command fails.
    void aFolderThatCannotBeReadIsNamed()
    {
        prepareCachedShow();
        const QString hidden = folder().file(u"in/Season 2"_s);
        test::writeFile(hidden + u"/Show.S02E01.mkv"_s, "video");
        // An empty set of permissions: the folder can be neither listed nor entered, while its
        // parent stays readable. The scan therefore finds the folder and fails on its content.
        QVERIFY(QFile::setPermissions(hidden, QFileDevice::Permissions()));
        std::unique_ptr<QProcess> process(
            cliProcess({u"autodetect"_s, u"--show"_s, u"TVMAZE:1"_s, folder().file(u"in"_s)}, true));
        QVERIFY(process->waitForFinished(30000));
        // Given back before the checks that follow, because a failing one returns from the test at
        // once, and the temporary folder could then not be emptied by its owner.
        QFile::setPermissions(hidden, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(process->exitCode(), 1);
        const QString err = QString::fromUtf8(process->readAllStandardError());
        QVERIFY2(err.contains(u"kelvo-cli: not imported: "_s + hidden +
                              u" (the folder cannot be read: Permission denied)"_s),
                 qPrintable(err));
    }

    // An ffmpeg that hangs dies with the program that started it, however hard that is stopped.
    void aChildProcessDiesWithTheProgram()
    {
        prepareCachedShow([](db::Prefs& prefs) { prefs.AddMetaData = true; });
        test::writeFile(folder().file(u"in/Show.S01E02.mkv"_s), "video");
        const QString pidFile = folder().file(u"ffmpeg.pid"_s);
        test::writeFile(folder().file(u"bin/ffmpeg"_s),
                        "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 600\n");
        QVERIFY(QFile::setPermissions(folder().file(u"bin/ffmpeg"_s), QFile::ReadOwner | QFile::ExeOwner));
        std::unique_ptr<QProcess> process(
            cliProcess({u"rename"_s, u"--yes"_s, folder().file(u"in"_s)}, false, [&](QProcess& p) {
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                // The test's folder comes first in PATH so that its script is found before an
                // installed ffmpeg. The rest of PATH is kept because the script needs `sleep`.
                environment.insert(u"PATH"_s, folder().file(u"bin"_s) + u':' + environment.value(u"PATH"_s));
                p.setProcessEnvironment(environment);
            }));
        // A missing or still empty file converts to 0, so the wait goes on until the script has
        // really written its id.
        QTRY_VERIFY_WITH_TIMEOUT(test::contents(pidFile).trimmed().toInt() > 0, 30000);
        const pid_t ffmpeg = test::contents(pidFile).trimmed().toInt();
        // SIGKILL leaves the program no time to stop its child, so the child has to go without its
        // help.
        process->kill();
        QVERIFY(process->waitForFinished(10000));
        // Signal 0 sends nothing and merely asks whether the process exists; the call fails once
        // it is gone. The limit of 5 seconds is far below the 600 the script sleeps, so a natural
        // end cannot be mistaken for success.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(ffmpeg, 0) != 0, 5000);
        QCOMPARE(test::contents(folder().file(u"in/Show.S01E02.mkv"_s)), QByteArray("video"));
    }

    void apiKeysLiveInTheKeyStore()
    {
        MemoryKeyStore keys;
        // The key is read from standard input, not taken from the arguments. Text that does not
        // have the form of a key is refused with 1, and the status below confirms that nothing was
        // stored for TMDB.
        QCOMPARE(runCli({u"apikey"_s, u"set"_s, u"TMDB"_s}, &keys, u"not-a-key\n"_s).code, 1);
        QCOMPARE(runCli({u"apikey"_s, u"set"_s, u"TVDB"_s}, &keys, u"0123456789ABCDEF\n"_s).code, 0);
        Result status = runCli({u"apikey"_s, u"status"_s}, &keys);
        QCOMPARE(status.out, u"TVDB: stored\nTMDB: not stored\n"_s);
        QVERIFY(!status.out.contains(u"0123456789ABCDEF"_s));
        // A provider that takes no key is a mistake in the command line, so the code is 2 and not
        // 1.
        QCOMPARE(runCli({u"apikey"_s, u"set"_s, u"IMDB"_s}, &keys, u"x\n"_s).code, 2);
        // Without a key store there is nowhere to put the key, and the command has to fail instead
        // of reporting success.
        QCOMPARE(
            runCli({u"apikey"_s, u"set"_s, u"TMDB"_s}, nullptr, u"0123456789abcdef0123456789abcdef\n"_s).code,
            1);

        // A catalogue command uses the stored key when the environment gives none.
        test::MockCatalogue mock;
        mock.applyEnvironment();
        // Removed after applyEnvironment, so that a key it may have set does not remain. With the
        // variable present, the test would not show that the stored key was used.
        qunsetenv("KELVO_TVDB_API_KEY");
        mock.routeFile("POST", u"/tvdb/login"_s, 200, u"thetvdb/login__ok.json"_s);
        mock.routeFile("GET", u"/tvdb/series/75397"_s, 200, u"thetvdb/series_75397__my_name_is_earl.json"_s);
        // Calls runCli with the folder spelled out, because inFolder passes no key store.
        const Result show = runCli({u"--data-dir"_s, folder().path(), u"show"_s, u"TVDB:75397"_s}, &keys);
        QCOMPARE(show.code, 0);
        // The body of the login request proves which key was sent; the exit code alone would not,
        // as the mock's answer is fixed beforehand.
        QCOMPARE(mock.requestsTo(u"/tvdb/login"_s).first().body,
                 QByteArray("{\"apikey\":\"0123456789ABCDEF\"}"));
        QVERIFY(!show.out.contains(u"0123456789ABCDEF"_s) && !show.err.contains(u"0123456789ABCDEF"_s));

        QCOMPARE(runCli({u"apikey"_s, u"clear"_s, u"TVDB"_s}, &keys).code, 0);
        // A new run on the same store, so this shows that the key was removed from it and not just
        // hidden by the command.
        QCOMPARE(runCli({u"apikey"_s, u"status"_s}, &keys).out, u"TVDB: not stored\nTMDB: not stored\n"_s);
    }

    void executableUsesItsStreamsAndExitCodes()
    {
        // The tests through runCli bypass the program's main function; this one checks that its
        // streams and its exit code reach the caller.
        QProcess process;
        process.start(qEnvironmentVariable("KELVO_CLI"),
                      {u"--data-dir"_s, folder().path(), u"prefs"_s, u"get"_s, u"DataProviders"_s});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("31\n"));

        // The same object can start a second process because the first has finished. No data
        // folder is given, as the unknown command is refused anyway.
        process.start(qEnvironmentVariable("KELVO_CLI"), {u"bogus"_s});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(process.readAllStandardError().contains("unknown command"));
    }
};

// Creates a QCoreApplication and no windows, so the tests run without a display. The moc output is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"

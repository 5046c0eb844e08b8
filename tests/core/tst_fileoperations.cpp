// Moving, copying, dating and trashing real files.
#include "TestSupport.h"
#include "rename/FileOperations.h"
#include "rename/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvo;
using test::contents;

namespace {

// A folder on another file system than the test's own, or empty where there is none.
QString otherFileSystem()
{
    // On Linux this is normally a file system in memory. It serves only when it is writable and on
    // another device than the temporary folder, since otherwise a move between the two would be a
    // plain rename.
    const QString shm = u"/dev/shm"_s;
    if (!QFileInfo(shm).isWritable() || QStorageInfo(shm).device() == QStorageInfo(QDir::tempPath()).device())
        return {};
    return shm;
}

// Runs `work` with a time limit; a pipe it waits on is opened for writing to set it free,
// so that a test that fails does not hang.
QString withinSeconds(int seconds, const QString& pipe, const std::function<QString()>& work)
{
    // The launch policy matters: without it the work may be deferred until get() is called, and
    // the wait below could not time out.
    auto result = std::async(std::launch::async, work);
    if (result.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready)
        return result.get();
    // With O_NONBLOCK, opening a pipe for writing fails at once when nobody is reading, so this
    // rescue cannot hang itself. If the work does wait on the pipe, opening and closing it wakes
    // the reader with an end of file.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    // get() waits for the released work to finish, which it must, as it uses the caller's locals.
    // The prefix makes the text differ from the expected message, so the test still fails.
    return u"<still waiting after "_s + QString::number(seconds) + u" s> "_s + result.get();
}

} // namespace

// Carries out the file actions on real files and checks both the returned message, which is empty
// on success, and what is on disk afterwards. Most tests go through executeFileAction or
// moveOrCopyFile in a temporary folder of their own; the cases that cross file systems use
// /dev/shm as the second one and are skipped where it is not separate. Some tests change state of
// the whole process, namely XDG_DATA_HOME or the after-copy hook, and put it back before their
// first check, because a failed check leaves the function at once.
class FileOperationsTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives an action number, the starting state, the expected message and the files
    // expected afterwards. Where the destination exists and overwrite is off, both files must come
    // out unchanged.
    void actions_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("destinationExists");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("files"); // name=contents afterwards, "<missing>" for none
        QTest::newRow("0 move") << 0 << false << false << QString()
                                << QStringList{u"a/x.mkv=<missing>"_s, u"b/y.mkv=old"_s};
        QTest::newRow("0 move onto an existing file")
            << 0 << false << true << u"Error: Destination File already exists"_s
            << QStringList{u"a/x.mkv=old"_s, u"b/y.mkv=there"_s};
        QTest::newRow("0 move replacing")
            << 0 << true << true << QString() << QStringList{u"a/x.mkv=<missing>"_s, u"b/y.mkv=old"_s};
        QTest::newRow("1 copy") << 1 << false << false << QString()
                                << QStringList{u"a/x.mkv=old"_s, u"b/y.mkv=old"_s};
        QTest::newRow("1 copy onto an existing file")
            << 1 << false << true << u"Error: Destination File already exists"_s
            << QStringList{u"a/x.mkv=old"_s, u"b/y.mkv=there"_s};
        // This action and the next keep the original beside its old place, under a prefixed name
        // or in a KLVO subfolder, which is not made beforehand here.
        QTest::newRow("2 copy, original renamed")
            << 2 << false << false << QString()
            << QStringList{u"a/x.mkv=<missing>"_s, u"a/Already moved - x.mkv=old"_s, u"b/y.mkv=old"_s};
        QTest::newRow("3 copy, original into KLVO")
            << 3 << false << false << QString()
            << QStringList{u"a/x.mkv=<missing>"_s, u"a/KLVO/x.mkv=old"_s, u"b/y.mkv=old"_s};
        QTest::newRow("4 copy, original to the Trash")
            << 4 << false << false << QString() << QStringList{u"a/x.mkv=<missing>"_s, u"b/y.mkv=old"_s};
        // Link and copy look the same when judged by content. hardLinkAndCloneKeepTheOriginal
        // tells them apart by inode.
        QTest::newRow("5 hard link") << 5 << false << false << QString()
                                     << QStringList{u"a/x.mkv=old"_s, u"b/y.mkv=old"_s};
        QTest::newRow("5 hard link onto an existing file")
            << 5 << false << true << u"Error: Destination File already exists"_s
            << QStringList{u"a/x.mkv=old"_s, u"b/y.mkv=there"_s};
        QTest::newRow("5 hard link replacing")
            << 5 << true << true << QString() << QStringList{u"a/x.mkv=old"_s, u"b/y.mkv=old"_s};
        QTest::newRow("6 clone") << 6 << false << false << QString()
                                 << QStringList{u"a/x.mkv=old"_s, u"b/y.mkv=old"_s};
        QTest::newRow("6 clone onto an existing file")
            << 6 << false << true << u"Error: Destination File already exists"_s
            << QStringList{u"a/x.mkv=old"_s, u"b/y.mkv=there"_s};
        // 7 lies just past the actions listed above. It must be refused before either file is
        // touched.
        QTest::newRow("unknown action") << 7 << false << false << u"File move action invalid or undefined"_s
                                        << QStringList{u"a/x.mkv=old"_s, u"b/y.mkv=<missing>"_s};
    }
    void actions()
    {
        QFETCH(int, action);
        QFETCH(bool, overwrite);
        QFETCH(bool, destinationExists);
        QFETCH(QString, message);
        QFETCH(QStringList, files);
        // Local to the function, so each row starts with an empty folder and sees nothing of the
        // row before.
        test::TempDataFolder folder;
        test::writeFile(folder.file(u"a/x.mkv"_s), "old");
        QDir().mkpath(folder.file(u"b"_s));
        if (destinationExists)
            test::writeFile(folder.file(u"b/y.mkv"_s), "there");
        QCOMPARE(rename::executeFileAction(folder.file(u"a/x.mkv"_s), folder.file(u"b/y.mkv"_s),
                                           rename::Action(action), overwrite),
                 message);
        // The text is split at the first "=": "b/y.mkv=old" gives the name "b/y.mkv" and the
        // contents "old". A file that should be gone is listed with "<missing>", which contents()
        // has to return for it.
        for (const QString& expected : files)
            QCOMPARE(contents(folder.file(expected.section(u'=', 0, 0))), expected.section(u'=', 1).toUtf8());
        // No partial file may stay beside the destination, whether the action succeeded or was
        // refused.
        QVERIFY(!QFile::exists(folder.file(u"b/y.mkv.kelvo-part"_s)));
    }

    // Overwriting is on here, which is the dangerous case: an action that cleared the destination
    // before looking at the source would lose "keep" and have nothing to put in its place.
    void missingSourceNeverCostsTheDestination_data()
    {
        QTest::addColumn<int>("action");
        // Covers all the valid actions, 0 to 6, because each must check the source before it
        // touches the destination.
        for (int action = 0; action <= 6; ++action)
            QTest::newRow(qPrintable(u"action "_s + QString::number(action))) << action;
    }
    void missingSourceNeverCostsTheDestination()
    {
        QFETCH(int, action);
        test::TempDataFolder folder;
        test::writeFile(folder.file(u"b/y.mkv"_s), "keep");
        QCOMPARE(rename::executeFileAction(folder.file(u"a/gone.mkv"_s), folder.file(u"b/y.mkv"_s),
                                           rename::Action(action), true),
                 u"Error: Source File does not exist"_s);
        QCOMPARE(contents(folder.file(u"b/y.mkv"_s)), QByteArray("keep"));
    }

    // The system cannot rename a file from one file system to another, so such a move has to copy
    // the file and then delete the original. It is tried in both directions.
    void moveAcrossFileSystems()
    {
        const QString shm = u"/dev/shm"_s;
        if (!QFileInfo(shm).isWritable() ||
            QStorageInfo(shm).device() == QStorageInfo(QDir::tempPath()).device())
            QSKIP("needs /dev/shm on a file system of its own");
        test::TempDataFolder folder;
        test::writeFile(folder.file(u"x.mkv"_s), "video");
        // The process number keeps test programs that run at the same time apart. The remove()
        // below clears what an earlier run with the same number may have left.
        const QString target =
            shm + u"/kelvo-test-"_s + QString::number(QCoreApplication::applicationPid()) + u".mkv"_s;
        QFile::remove(target);
        QCOMPARE(rename::moveOrCopyFile(folder.file(u"x.mkv"_s), target, false, false), QString());
        QVERIFY(!QFile::exists(folder.file(u"x.mkv"_s)));
        QCOMPARE(contents(target), QByteArray("video"));
        // The way back also tidies up, since /dev/shm is not part of the temporary folder.
        QCOMPARE(rename::moveOrCopyFile(target, folder.file(u"back.mkv"_s), false, false), QString());
        QVERIFY(!QFile::exists(target));
    }

    // A downloader may put a newer file at the name, or write to the file, while it is copied
    // to another file system: the original is then kept, and the copy goes again.
    void aFileChangedDuringACopyAcrossFileSystemsIsKept_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replaced by a newer file") << true;
        QTest::newRow("written to in place") << false;
    }
    void aFileChangedDuringACopyAcrossFileSystemsIsKept()
    {
        QFETCH(bool, replace);
        const QString shm = otherFileSystem();
        if (shm.isEmpty())
            QSKIP("needs /dev/shm on a file system of its own");
        test::TempDataFolder folder;
        const QString source = folder.file(u"Show.S01E01.mkv"_s);
        test::writeFile(source, "old episode");
        QTemporaryDir library(shm + u"/kelvo-test-XXXXXX"_s);
        // The hook runs after the data is copied and before the original would be deleted, the one
        // moment when a change would otherwise be lost. A failed check inside it leaves only the
        // lambda, but still counts against the test.
        rename::setAfterCopyHook([&](const QString& copied) {
            QCOMPARE(copied, source);
            if (replace) {
                test::writeFile(folder.file(u"newer.mkv"_s), "newer episode");
                // QFile::rename does not replace an existing file, so the first attempt is
                // expected to fail and the second half removes the source first. Either way the
                // name then belongs to a different file.
                QVERIFY(QFile::rename(folder.file(u"newer.mkv"_s), source) ||
                        (QFile::remove(source) && QFile::rename(folder.file(u"newer.mkv"_s), source)));
            } else {
                // Appending keeps the same file under the same name, so comparing inodes alone
                // would not notice it. The data is flushed when the QFile goes out of scope,
                // before the move continues.
                QFile file(source);
                QVERIFY(file.open(QIODevice::Append));
                file.write(" and more");
            }
        });
        const QString message =
            rename::moveOrCopyFile(source, library.filePath(u"Show - 1x01.mkv"_s), false, false);
        // The hook outlives this function and refers to its locals, so it must be cleared before a
        // check can return early.
        rename::setAfterCopyHook({});
        QVERIFY2(message.startsWith(u"Error: the file changed while it was copied"_s), qPrintable(message));
        QCOMPARE(contents(source),
                 replace ? QByteArray("newer episode") : QByteArray("old episode and more"));
        // Hidden and system entries are listed too, so that a leftover partial file shows up under
        // whatever name it has.
        QCOMPARE(QDir(library.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    }

    // A pipe named like a video or a subtitle is never opened: reading it would wait for a
    // writer for ever.
    void pipesAreNeverOpened_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("acrossFileSystems");
        QTest::newRow("copy") << int(rename::Action::Copy) << false;
        QTest::newRow("clone") << int(rename::Action::Clone) << false;
        // Within one file system a move is a rename and never reads the file. Crossing over forces
        // a copy, and with it the question whether the pipe gets opened.
        QTest::newRow("move to another file system") << int(rename::Action::Move) << true;
    }
    void pipesAreNeverOpened()
    {
        QFETCH(int, action);
        QFETCH(bool, acrossFileSystems);
        test::TempDataFolder folder;
        QDir().mkpath(folder.path());
        const QString pipe = folder.file(u"Show.S01E01.srt"_s);
        // Nothing ever writes to this pipe, so opening it for reading in the ordinary way would
        // block.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QString target = folder.file(u"Show - 1x01.srt"_s);
        QTemporaryDir other(otherFileSystem() + u"/kelvo-test-XXXXXX"_s);
        if (acrossFileSystems) {
            if (otherFileSystem().isEmpty())
                QSKIP("needs /dev/shm on a file system of its own");
            target = other.filePath(u"Show - 1x01.srt"_s);
        }
        QVERIFY(!rename::isRegularFile(pipe));
        // The call runs under a limit of ten seconds, so that an action which does open the pipe
        // gives a failed test instead of a hanging one.
        const QString message = withinSeconds(
            10, pipe, [&] { return rename::executeFileAction(pipe, target, rename::Action(action), false); });
        QCOMPARE(message, u"Error: not a regular file (a pipe, socket or device); it was left alone"_s);
        QVERIFY(!QFile::exists(target));
        // The pipe itself must still be there: left alone means neither moved nor deleted.
        QVERIFY(QFileInfo(pipe).exists());
    }

    // When the original cannot be put aside, the new file made a moment before goes again:
    // a failed file leaves nothing behind that a later run would collide with.
    void aFailedStepRemovesTheNewFile_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("blocker"); // a file that stands in the way of the second step
        QTest::addColumn<QString>("message");
        // A plain file at "home/.local" makes it impossible to create "home/.local/share" below
        // it, where XDG_DATA_HOME will point.
        QTest::newRow("no Trash can be made") << int(rename::Action::CopyAndTrashOriginal) << u"home/.local"_s
                                              << u"Failed to move to TrashCan - the Trash folder "_s;
        QTest::newRow("the prefixed name is taken")
            << int(rename::Action::CopyAndRenameOriginal) << u"a/Already moved - x.mkv"_s
            << u"Error: Destination File already exists"_s;
        // A file cannot be used as a folder; 20 is the number Linux gives that error (ENOTDIR).
        QTest::newRow("KLVO is a file") << int(rename::Action::CopyAndMoveOriginal) << u"a/KLVO"_s
                                        << u"Error: Could not copy file, OS Error - 20"_s;
    }
    void aFailedStepRemovesTheNewFile()
    {
        QFETCH(int, action);
        QFETCH(QString, blocker);
        QFETCH(QString, message);
        test::TempDataFolder folder;
        test::writeFile(folder.file(u"a/x.mkv"_s), "old");
        test::writeFile(folder.file(blocker), "in the way");
        QDir().mkpath(folder.file(u"b"_s));
        const QByteArray home = qgetenv("XDG_DATA_HOME");
        // Leads the home Trash into the test folder, where the blocker stands. The other two rows
        // do not depend on it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.file(u"home/.local/share"_s)));
        const QString result = rename::executeFileAction(folder.file(u"a/x.mkv"_s), folder.file(u"b/y.mkv"_s),
                                                         rename::Action(action), false);
        qputenv("XDG_DATA_HOME", home);
        QVERIFY2(result.startsWith(message), qPrintable(result));
        QCOMPARE(contents(folder.file(u"a/x.mkv"_s)), QByteArray("old"));
        QCOMPARE(contents(folder.file(blocker)), QByteArray("in the way"));
        // The listing must be empty: neither the finished copy nor a hidden partial file may
        // remain in b.
        QCOMPARE(QDir(folder.file(u"b"_s)).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList());
    }

    // A link is the original under a second name; a clone is a file of its own with the
    // original's content and time (a plain copy where the file system cannot share blocks).
    // Neither touches the original, and a link never crosses file systems.
    void hardLinkAndCloneKeepTheOriginal()
    {
        test::TempDataFolder folder;
        const QString original = folder.file(u"a/x.mkv"_s);
        test::writeFile(original, "video");
        // A time in March 2011, in milliseconds. Being long past, it cannot be confused with the
        // time of a freshly written clone, which is compared with it below.
        QVERIFY(rename::setEntryModified(original, 1'300'000'000'000));
        QDir().mkpath(folder.file(u"b"_s));
        QString kept;
        // The last argument receives the path at which the original can be found afterwards. For a
        // hard link that is its old path.
        QCOMPARE(rename::executeFileAction(original, folder.file(u"b/link.mkv"_s),
                                           rename::FileAction{rename::Action::HardLink, false, {}, {}, {}},
                                           &kept),
                 QString());
        QCOMPARE(kept, original);
        const auto source = rename::fileIdentity(original);
        const auto link = rename::fileIdentity(folder.file(u"b/link.mkv"_s));
        QVERIFY(source && link);
        // Equal inodes on one file system mean one file with two names; equal contents would also
        // fit a copy.
        QCOMPARE(link->inode, source->inode);

        QCOMPARE(rename::executeFileAction(original, folder.file(u"b/clone.mkv"_s),
                                           rename::FileAction{rename::Action::Clone, false, {}, {}, {}}),
                 QString());
        const auto clone = rename::fileIdentity(folder.file(u"b/clone.mkv"_s));
        QVERIFY(clone);
        // A different inode proves that the clone is a file of its own, even where the two share
        // blocks on disk.
        QVERIFY(clone->inode != source->inode);
        QCOMPARE(clone->modified, qint64(1'300'000'000'000));
        QCOMPARE(contents(folder.file(u"b/clone.mkv"_s)), QByteArray("video"));
        QCOMPARE(contents(original), QByteArray("video"));

        // A symbolic link is followed: the second name is one of the file it points to, not a
        // second name of the link, whose relative target would lead nowhere from elsewhere.
        test::writeFile(folder.file(u"store/real.mkv"_s), "real");
        // The relative target counts from the folder of the link, so it means store/real.mkv. Seen
        // from b it leads to the same file, so the contents alone could not show whether the
        // symbolic link was merely linked again; the link flag and the inode do.
        QVERIFY(QFile::link(u"../store/real.mkv"_s, folder.file(u"a/ep1.mkv"_s)));
        QCOMPARE(rename::executeFileAction(folder.file(u"a/ep1.mkv"_s), folder.file(u"b/ep1.mkv"_s),
                                           rename::Action::HardLink, false),
                 QString());
        const auto real = rename::fileIdentity(folder.file(u"store/real.mkv"_s));
        const auto linked = rename::fileIdentity(folder.file(u"b/ep1.mkv"_s));
        QVERIFY(real && linked);
        QVERIFY(!linked->link);
        QCOMPARE(linked->inode, real->inode);
        QCOMPARE(contents(folder.file(u"b/ep1.mkv"_s)), QByteArray("real"));
        // Following the link must not replace it with the file it points to.
        QVERIFY(QFileInfo(folder.file(u"a/ep1.mkv"_s)).isSymLink());

        const QString shm = u"/dev/shm"_s;
        if (!QFileInfo(shm).isWritable() ||
            QStorageInfo(shm).device() == QStorageInfo(folder.path()).device())
            QSKIP("needs /dev/shm on a file system of its own");
        QTemporaryDir other(shm + u"/kelvo-test-XXXXXX"_s);
        // Error 18 is EXDEV on Linux, the system's refusal to link across file systems. The action
        // reports it and does not quietly fall back to a copy.
        QCOMPARE(rename::executeFileAction(original, other.filePath(u"y.mkv"_s),
                                           rename::FileAction{rename::Action::HardLink, false, {}, {}, {}}),
                 u"Error: A hard link cannot lead to another file system; the new location is on a different "
                 u"one than the original (OS Error - 18)"_s);
        QCOMPARE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The same target as the refused link, which must have left the name free. Blocks cannot
        // be shared between file systems, so the clone has to be an ordinary copy.
        QCOMPARE(rename::executeFileAction(original, other.filePath(u"y.mkv"_s),
                                           rename::FileAction{rename::Action::Clone, false, {}, {}, {}}),
                 QString());
        QCOMPARE(contents(other.filePath(u"y.mkv"_s)), QByteArray("video"));
        QCOMPARE(contents(original), QByteArray("video"));
    }

    void trashOfAnotherFileSystemIsItsOwn()
    {
        const QString shm = u"/dev/shm"_s;
        // Compared with the home folder here, not the temporary one, because the question is
        // whether the file ends up in the home Trash.
        if (!QFileInfo(shm).isWritable() ||
            QStorageInfo(shm).device() == QStorageInfo(QDir::homePath()).device())
            QSKIP("needs /dev/shm on a file system of its own");
        QTemporaryDir dir(shm + u"/kelvo-test-XXXXXX"_s);
        const QString file = dir.filePath(u"x.mkv"_s);
        test::writeFile(file, "video");
        QString trashed;
        // The second argument receives the path inside the Trash. The checks below build on it and
        // not on "x.mkv", since a Trash that already holds that name needs another one.
        QCOMPARE(rename::trashFile(file, &trashed), QString());
        // Never carried across to the home Trash: the file system's own Trash takes it.
        const QString own = shm + u"/.Trash-"_s + QString::number(::getuid());
        QCOMPARE(QFileInfo(trashed).absolutePath(), own + u"/files"_s);
        QCOMPARE(contents(trashed), QByteArray("video"));
        const QByteArray info = contents(own + u"/info/"_s + QFileInfo(trashed).fileName() + u".trashinfo"_s);
        // In such a Trash the path is relative to the top of the file system, for example
        // "kelvo-test-XXXXXX/x.mkv". The line break in front ties the match to the start of a
        // line.
        QVERIFY2(
            info.contains(QByteArray("\nPath=" + QFile::encodeName(QDir(shm).relativeFilePath(file)) + '\n')),
            info.constData());
        QCOMPARE(rename::restoreFromTrash(trashed, file), QString());
        QCOMPARE(contents(file), QByteArray("video"));
        // Restoring has to remove the info file as well, or the Trash would list a file that it no
        // longer holds.
        QVERIFY(!QFile::exists(own + u"/info/"_s + QFileInfo(trashed).fileName() + u".trashinfo"_s));
    }

    // The Trash's info file holds the path as a file manager reads it back: percent-encoded,
    // so that a space, a "%" or a letter beyond ASCII survives the way back.
    void trashInfoPathsArePercentEncoded()
    {
        test::TempDataFolder folder;
        const QString file = folder.file(u"My Show 100% \u00e4.mkv"_s);
        test::writeFile(file, "video");
        const QString dataHome = folder.file(u"home/.local/share"_s);
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        // A Trash inside the test folder keeps the user's own out of it. It also starts empty, so
        // the name is not taken and the exact paths below can be predicted.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        QString trashed;
        const QString message = rename::trashFile(file, &trashed);
        // Restored before any check, so that a failure does not leave later tests with a Trash in
        // a deleted folder.
        qputenv("XDG_DATA_HOME", saved);
        QCOMPARE(message, QString());
        // Only the path inside the info file is encoded. The trashed file and the info file keep
        // the plain name.
        QCOMPARE(trashed, dataHome + u"/Trash/files/My Show 100% \u00e4.mkv"_s);
        const QByteArray info = contents(dataHome + u"/Trash/info/My Show 100% \u00e4.mkv.trashinfo"_s);
        const QByteArray absolute = QFile::encodeName(QFileInfo(file).absoluteFilePath());
        // In the file name a space becomes %20, "%" becomes %25, and the two UTF-8 bytes of the
        // last letter become %C3%A4. The slashes between folders stay as they are.
        const QByteArray encoded =
            absolute.left(absolute.lastIndexOf('/') + 1) + "My%20Show%20100%25%20%C3%A4.mkv";
        QVERIFY2(info.contains(QByteArray("\nPath=" + encoded + "\n")), info.constData());
        // Read back as a file manager does, the path is the file's own.
        const QByteArray path = info.mid(info.indexOf("Path=") + 5).split('\n').first();
        QCOMPARE(QFile::decodeName(QByteArray::fromPercentEncoding(path)),
                 QFileInfo(file).absoluteFilePath());
        QCOMPARE(rename::restoreFromTrash(trashed, file), QString());
        QCOMPARE(contents(file), QByteArray("video"));
    }

    void unwritableDestination()
    {
        test::TempDataFolder folder;
        test::writeFile(folder.file(u"x.mkv"_s), "video");
        // No folder can be created under /proc, not even by root, so this fails whoever runs the
        // test. The error number is left open and only the start of the message is compared.
        const QString message =
            rename::moveOrCopyFile(folder.file(u"x.mkv"_s), u"/proc/kelvo/x.mkv"_s, false, false);
        QVERIFY2(message.startsWith(u"Error: Could not copy file, OS Error - "_s), qPrintable(message));
        // A move that fails must leave the original in place with its contents.
        QCOMPARE(contents(folder.file(u"x.mkv"_s)), QByteArray("video"));
    }

    void datesFollowTheMoment()
    {
        test::TempDataFolder folder;
        test::writeFile(folder.file(u"x.mkv"_s), "video");
        const QDateTime aired(QDate(1998, 8, 7), QTime(12, 0));
        rename::setFileDateTime(folder.file(u"x.mkv"_s), aired);
        QCOMPARE(QFileInfo(folder.file(u"x.mkv"_s)).lastModified(), aired);
        rename::setFileDateTime(folder.file(u"missing.mkv"_s), aired); // nothing happens
        // Setting a date must not create the file it is meant for.
        QVERIFY(!QFile::exists(folder.file(u"missing.mkv"_s)));
    }
};

QTEST_GUILESS_MAIN(FileOperationsTest)
#include "tst_fileoperations.moc"

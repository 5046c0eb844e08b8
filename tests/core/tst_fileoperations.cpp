// Moving, copying, dating and trashing real files.
#include "TestSupport.h"
#include "rename/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvo;
using test::contents;

class FileOperationsTest : public QObject
{
    Q_OBJECT
private slots:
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
        QTest::newRow("2 copy, original renamed")
            << 2 << false << false << QString()
            << QStringList{u"a/x.mkv=<missing>"_s, u"a/Already moved - x.mkv=old"_s, u"b/y.mkv=old"_s};
        QTest::newRow("3 copy, original into KLVO")
            << 3 << false << false << QString()
            << QStringList{u"a/x.mkv=<missing>"_s, u"a/KLVO/x.mkv=old"_s, u"b/y.mkv=old"_s};
        QTest::newRow("4 copy, original to the Trash")
            << 4 << false << false << QString() << QStringList{u"a/x.mkv=<missing>"_s, u"b/y.mkv=old"_s};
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
        test::TempDataFolder folder;
        test::writeFile(folder.file(u"a/x.mkv"_s), "old");
        QDir().mkpath(folder.file(u"b"_s));
        if (destinationExists)
            test::writeFile(folder.file(u"b/y.mkv"_s), "there");
        QCOMPARE(rename::executeFileAction(folder.file(u"a/x.mkv"_s), folder.file(u"b/y.mkv"_s), action,
                                           overwrite),
                 message);
        for (const QString& expected : files)
            QCOMPARE(contents(folder.file(expected.section(u'=', 0, 0))), expected.section(u'=', 1).toUtf8());
        QVERIFY(!QFile::exists(folder.file(u"b/y.mkv.kelvo-part"_s)));
    }

    void missingSourceNeverCostsTheDestination_data()
    {
        QTest::addColumn<int>("action");
        for (int action = 0; action <= 6; ++action)
            QTest::newRow(qPrintable(u"action "_s + QString::number(action))) << action;
    }
    void missingSourceNeverCostsTheDestination()
    {
        QFETCH(int, action);
        test::TempDataFolder folder;
        test::writeFile(folder.file(u"b/y.mkv"_s), "keep");
        QCOMPARE(
            rename::executeFileAction(folder.file(u"a/gone.mkv"_s), folder.file(u"b/y.mkv"_s), action, true),
            u"Error: Source File does not exist"_s);
        QCOMPARE(contents(folder.file(u"b/y.mkv"_s)), QByteArray("keep"));
    }

    void moveAcrossFileSystems()
    {
        const QString shm = u"/dev/shm"_s;
        if (!QFileInfo(shm).isWritable() ||
            QStorageInfo(shm).device() == QStorageInfo(QDir::tempPath()).device())
            QSKIP("needs /dev/shm on a file system of its own");
        test::TempDataFolder folder;
        test::writeFile(folder.file(u"x.mkv"_s), "video");
        const QString target =
            shm + u"/kelvo-test-"_s + QString::number(QCoreApplication::applicationPid()) + u".mkv"_s;
        QFile::remove(target);
        QCOMPARE(rename::moveOrCopyFile(folder.file(u"x.mkv"_s), target, false, false), QString());
        QVERIFY(!QFile::exists(folder.file(u"x.mkv"_s)));
        QCOMPARE(contents(target), QByteArray("video"));
        QCOMPARE(rename::moveOrCopyFile(target, folder.file(u"back.mkv"_s), false, false), QString());
        QVERIFY(!QFile::exists(target));
    }

    // A link is the original under a second name; a clone is a file of its own with the
    // original's content and time (a plain copy where the file system cannot share blocks).
    // Neither touches the original, and a link never crosses file systems.
    void hardLinkAndCloneKeepTheOriginal()
    {
        test::TempDataFolder folder;
        const QString original = folder.file(u"a/x.mkv"_s);
        test::writeFile(original, "video");
        QVERIFY(rename::setEntryModified(original, 1'300'000'000'000));
        QDir().mkpath(folder.file(u"b"_s));
        QString kept;
        QCOMPARE(rename::executeFileAction(original, folder.file(u"b/link.mkv"_s),
                                           rename::FileAction{5, false, {}, {}, {}}, &kept),
                 QString());
        QCOMPARE(kept, original);
        const auto source = rename::fileIdentity(original);
        const auto link = rename::fileIdentity(folder.file(u"b/link.mkv"_s));
        QVERIFY(source && link);
        QCOMPARE(link->inode, source->inode);

        QCOMPARE(rename::executeFileAction(original, folder.file(u"b/clone.mkv"_s),
                                           rename::FileAction{6, false, {}, {}, {}}),
                 QString());
        const auto clone = rename::fileIdentity(folder.file(u"b/clone.mkv"_s));
        QVERIFY(clone);
        QVERIFY(clone->inode != source->inode);
        QCOMPARE(clone->modified, qint64(1'300'000'000'000));
        QCOMPARE(contents(folder.file(u"b/clone.mkv"_s)), QByteArray("video"));
        QCOMPARE(contents(original), QByteArray("video"));

        const QString shm = u"/dev/shm"_s;
        if (!QFileInfo(shm).isWritable() ||
            QStorageInfo(shm).device() == QStorageInfo(folder.path()).device())
            QSKIP("needs /dev/shm on a file system of its own");
        QTemporaryDir other(shm + u"/kelvo-test-XXXXXX"_s);
        QCOMPARE(rename::executeFileAction(original, other.filePath(u"y.mkv"_s),
                                           rename::FileAction{5, false, {}, {}, {}}),
                 u"Error: A hard link cannot lead to another file system; the new location is on a different "
                 u"one than the original (OS Error - 18)"_s);
        QCOMPARE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(rename::executeFileAction(original, other.filePath(u"y.mkv"_s),
                                           rename::FileAction{6, false, {}, {}, {}}),
                 QString());
        QCOMPARE(contents(other.filePath(u"y.mkv"_s)), QByteArray("video"));
        QCOMPARE(contents(original), QByteArray("video"));
    }

    void trashOfAnotherFileSystemIsItsOwn()
    {
        const QString shm = u"/dev/shm"_s;
        if (!QFileInfo(shm).isWritable() ||
            QStorageInfo(shm).device() == QStorageInfo(QDir::homePath()).device())
            QSKIP("needs /dev/shm on a file system of its own");
        QTemporaryDir dir(shm + u"/kelvo-test-XXXXXX"_s);
        const QString file = dir.filePath(u"x.mkv"_s);
        test::writeFile(file, "video");
        QString trashed;
        QCOMPARE(rename::trashFile(file, &trashed), QString());
        // Never carried across to the home Trash: the file system's own Trash takes it.
        const QString own = shm + u"/.Trash-"_s + QString::number(::getuid());
        QCOMPARE(QFileInfo(trashed).absolutePath(), own + u"/files"_s);
        QCOMPARE(contents(trashed), QByteArray("video"));
        const QByteArray info = contents(own + u"/info/"_s + QFileInfo(trashed).fileName() + u".trashinfo"_s);
        QVERIFY2(
            info.contains(QByteArray("\nPath=" + QFile::encodeName(QDir(shm).relativeFilePath(file)) + '\n')),
            info.constData());
        QCOMPARE(rename::restoreFromTrash(trashed, file), QString());
        QCOMPARE(contents(file), QByteArray("video"));
        QVERIFY(!QFile::exists(own + u"/info/"_s + QFileInfo(trashed).fileName() + u".trashinfo"_s));
    }

    void unwritableDestination()
    {
        test::TempDataFolder folder;
        test::writeFile(folder.file(u"x.mkv"_s), "video");
        const QString message =
            rename::moveOrCopyFile(folder.file(u"x.mkv"_s), u"/proc/kelvo/x.mkv"_s, false, false);
        QVERIFY2(message.startsWith(u"Error: Could not copy file, OS Error - "_s), qPrintable(message));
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
        QVERIFY(!QFile::exists(folder.file(u"missing.mkv"_s)));
    }
};

QTEST_GUILESS_MAIN(FileOperationsTest)
#include "tst_fileoperations.moc"

#include "RenameSoak.h"

#include "TestSupport.h"
#include "db/Prefs.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <sys/mount.h>

using namespace Qt::StringLiterals;

namespace kelvo::test {

namespace {

QString episodeName(int i)
{
    return u"Show.S"_s + QString::number(1 + i / 100).rightJustified(2, u'0') + u'E' +
           QString::number(1 + i % 100).rightJustified(2, u'0');
}

// Every file's content below `roots`, with where it was found.
QHash<QByteArray, QString> contentsBelow(const QStringList& roots)
{
    QHash<QByteArray, QString> found;
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).isSymLink())
                continue;
            found.insert(contents(path), path);
        }
    }
    return found;
}

} // namespace

SoakResult soakRename(const SoakOptions& options)
{
    SoakResult result;
    QRandomGenerator random(options.seed);
    TempDataFolder folder;
    const QString home = folder.file(u"home"_s);
    const QString in = folder.file(u"in"_s);
    // Across file systems where asked and where /dev/shm is one of its own.
    std::unique_ptr<QTemporaryDir> library;
    if (options.replaceDuringCopy && QFileInfo(u"/dev/shm"_s).isWritable() &&
        QStorageInfo(u"/dev/shm"_s).device() != QStorageInfo(folder.path()).device())
        library = std::make_unique<QTemporaryDir>(u"/dev/shm/kelvo-soak-XXXXXX"_s);
    const QString tv = library ? library->path() + u"/TV"_s : folder.file(u"TV"_s);
    QDir().mkpath(home);
    QDir().mkpath(in);
    bool mounted = false;
    if (options.smallDisk) {
        // A small file system of its own that the copies fill up; needs the right to mount.
        QDir().mkpath(tv);
        const QByteArray size = "size=" + QByteArray::number(options.files * 40 + 64 * 1024);
        mounted = ::mount("tmpfs", QFile::encodeName(tv).constData(), "tmpfs", 0, size.constData()) == 0;
    }
    const int action = random.bounded(10) < 6 ? 0 : 1 + random.bounded(4);
    {
        RecordingFeedback feedback;
        auto session = startSession(folder, feedback);
        if (!session) {
            result.problems << u"the data folder could not be opened"_s;
            return result;
        }
        db::Prefs& prefs = session->prefs();
        // Files replaced during copies need the copies: into the library on the other disk.
        prefs.MoveToFolder = options.replaceDuringCopy || random.bounded(4) != 0;
        prefs.MoveToFolder_Base = tv;
        prefs.AfterFileMove = action;
        prefs.AlwaysOverwrite = random.bounded(2) == 0;
        prefs.CreationDate_EpisodeFirstAired = random.bounded(2) == 0;
        prefs.AutodetectAddToHardLinks = false;
        (void)db::savePreferences(session->database(), prefs);
        (void)session->database().execScript(uR"sql(
INSERT INTO tvshows (providerid, provider, language, name, nameyear, firstairedyear, lastupdated_local,
 lastupdated_episodes) VALUES (1, 'TVMAZE', 'en', 'Show', 'Show (2001)', '2001', date('now'), date('now'));
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)
INSERT INTO episodes (providerepisodeid, providerid, language, provider, airseason, airepisode, title,
 firstaired) SELECT i, 1, 'en', 'TVMAZE', 1 + i / 100, 1 + i % 100, 'Episode ' || i, '2001-02-03' FROM n;
)sql"_s);
    }
    struct Original
    {
        QString path;
        QDateTime modified;
    };
    QHash<QByteArray, Original> originals;
    for (int i = 0; i < options.files; ++i) {
        const QString base = in + u'/' + episodeName(i);
        QByteArray video = "video " + QByteArray::number(i) + ' ' + QByteArray::number(options.seed);
        // Large where files are replaced during copies, so that a replacement often falls in
        // the middle of one.
        if (options.replaceDuringCopy)
            video += ' ' + QByteArray(2 << 20, char('a' + i % 26));
        writeFile(base + u".mkv"_s, video);
        originals.insert(video, {base + u".mkv"_s, {}});
        if (random.bounded(3) == 0) {
            const QByteArray subtitle = "subtitle " + QByteArray::number(i);
            writeFile(base + u".en.srt"_s, subtitle);
            originals.insert(subtitle, {base + u".en.srt"_s, {}});
        }
    }
    // A few names that meet: a second copy of an episode under another spelling.
    for (int i = 0; i < options.files / 50; ++i) {
        const QByteArray twin = "twin " + QByteArray::number(i);
        const QString path =
            in + u"/show.s01e"_s + QString::number(1 + i).rightJustified(2, u'0') + u".MKV"_s;
        writeFile(path, twin);
        originals.insert(twin, {path, {}});
    }
    for (Original& original : originals)
        original.modified = QFileInfo(original.path).lastModified();

    // Newer files that replaced originals while the run went on: the user's own change; they
    // must survive, and the originals they replaced are gone by the user's will.
    const auto replaceSome = [&](int count) {
        for (int n = 0; n < count; ++n) {
            // The run takes the videos in order: the first one still in place is the one it
            // is copying now, or the next.
            int i = 0;
            while (i < options.files && !QFileInfo::exists(in + u'/' + episodeName(i) + u".mkv"_s))
                ++i;
            if (i == options.files)
                return;
            const QString path = in + u'/' + episodeName(i) + u".mkv"_s;
            const QByteArray newer = "newer " + QByteArray::number(i) + ' ' +
                                     QByteArray::number(options.seed) + ' ' +
                                     QByteArray::number(result.replaced) + ' ' + QByteArray(1 << 20, 'n');
            const QString staged = in + u"/.staged-"_s + QString::number(result.replaced);
            writeFile(staged, newer);
            originals.remove(contents(path)); // replaced by the user: whatever is there now
            if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) == 0) {
                originals.insert(newer, {path, QFileInfo(path).lastModified()});
                ++result.replaced;
            }
        }
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    environment.insert(u"KELVO_DATA_DIR"_s, folder.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(qEnvironmentVariable("KELVO_SOAK_LOG", QProcess::nullDevice()));
    process.start(options.cli, {u"rename"_s, u"--yes"_s, in});
    if (!process.waitForStarted()) {
        result.problems << u"kelvo-cli did not start"_s;
        return result;
    }
    QElapsedTimer timer;
    timer.start();
    // The kill falls at a random moment after the first file has been renamed.
    const qint64 killDelay = random.bounded(0, 15);
    qint64 startedAt = -1;
    const QString first = in + u'/' + episodeName(0) + u".mkv"_s;
    const auto renaming = [&] {
        if (!QFile::exists(first) || !QDir(tv).isEmpty())
            return true;
        QDirIterator it(in, {u"Show (2001)*"_s}, QDir::Files);
        return it.hasNext();
    };
    QHash<QByteArray, QByteArray> changed; // old content -> new content
    while (process.state() == QProcess::Running && timer.elapsed() < 120000) {
        if (startedAt < 0 && renaming())
            startedAt = timer.elapsed();
        if (options.kill && startedAt >= 0 && timer.elapsed() >= startedAt + killDelay) {
            process.kill();
            result.killedWhileRenaming = true;
            break;
        }
        if (options.replaceDuringCopy && startedAt >= 0 && result.replaced < 10)
            replaceSome(1);
        if (options.disturb) {
            // Append to a file wherever it now is: its content changes, the file stays.
            const auto it = std::next(originals.begin(), random.bounded(int(originals.size())));
            QFile file(it->path);
            if (!changed.contains(it.key()) && file.open(QIODevice::Append)) {
                const QByteArray added = it.key() + " changed";
                if (file.write(" changed") == 8)
                    changed.insert(it.key(), added);
            }
        }
        // Also how the process learns that the child has ended.
        process.waitForFinished(options.disturb ? 3 : 1);
    }
    process.waitForFinished(30000);

    const QString trash = home + u"/.local/share"_s;
    const auto countLost = [&](const QString& when) {
        const QHash<QByteArray, QString> found = contentsBelow({in, tv, trash});
        for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
            ++result.checked;
            if (found.contains(it.key()) || (changed.contains(it.key()) && found.contains(changed[it.key()])))
                continue;
            ++result.lost;
            result.problems << when + u": lost "_s + it->path + u" ("_s +
                                   QString::fromUtf8(it.key().left(20)) + u')';
        }
        // A copy stopped halfway leaves its temporary until the undo.
        for (auto it = found.cbegin(); it != found.cend() && when == u"after undo"_s; ++it)
            if (QFileInfo(*it).fileName().startsWith(u".kelvo-"_s))
                result.problems << when + u": a temporary stayed behind: "_s + *it;
    };
    countLost(u"after the run"_s);

    QProcess undo;
    undo.setProcessEnvironment(environment);
    undo.setStandardOutputFile(QProcess::nullDevice());
    undo.setStandardErrorFile(qEnvironmentVariable("KELVO_SOAK_LOG", QProcess::nullDevice()));
    undo.start(options.cli, {u"undo"_s});
    if (options.killUndo) {
        // Stopped hard a few milliseconds in, often in the middle of moving files back; the
        // second undo finishes what the first began.
        undo.waitForFinished(int(random.bounded(2, 40)));
        if (undo.state() == QProcess::Running) {
            undo.kill();
            result.killedWhileUndoing = true;
        }
        undo.waitForFinished(30000);
        countLost(u"after a stopped undo"_s);
        undo.start(options.cli, {u"undo"_s});
    }
    undo.waitForFinished(120000);
    countLost(u"after undo"_s);
    if (!options.disturb && !options.smallDisk && !options.replaceDuringCopy) {
        // Whatever moved came back, as it was.
        for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
            const QFileInfo back(it->path);
            if (contents(it->path) != it.key() || back.lastModified() != it->modified) {
                ++result.notRestored;
                result.problems << u"not restored: "_s + it->path + u" (action "_s + QString::number(action) +
                                       u')';
            }
        }
    }
    if (mounted)
        ::umount2(QFile::encodeName(tv).constData(), MNT_DETACH);
    return result;
}

} // namespace kelvo::test

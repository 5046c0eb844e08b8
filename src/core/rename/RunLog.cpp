/*
 * Turns the outcome of a rename run into text: one log line for a file, a summary for the user and
 * a log file on disk. An outcome is read from two fields of RenamedFile: `failed` decides first,
 * and only when it is unset does a non-empty message mean skipped. The functions keep no state,
 * and writeRunLog() builds its text from logLine().
 */
#include "RunLog.h"

#include "FileOperations.h"
#include "app/Text.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

namespace {

// With 2 failed and 1 skipped the count is followed by ": 2 failed, 1 skipped."; with neither,
// only the full stop is added.
QString countLine(int count, int failed, int skipped, const QString& word)
{
    QString line = app::plural(count, word);
    if (failed + skipped > 0)
        line += u": "_s;
    if (failed > 0)
        line += QString::number(failed) + u" failed"_s;
    if (failed > 0 && skipped > 0)
        line += u", "_s;
    if (skipped > 0)
        line += QString::number(skipped) + u" skipped"_s;
    return line + u'.';
}

} // namespace

QString logLine(const RenamedFile& file)
{
    // A name may hold a line feed: escaped, it cannot split the log.
    const QString oldName = printableName(file.oldName);
    const QString newName = printableName(file.newName);
    const QString message = printableName(file.message);
    if (!file.failed)
        return message.isEmpty() ? u"RENAMED: "_s + oldName + u" -> "_s + newName
                                 : u"SKIPPED: "_s + oldName + u" - "_s + message;
    // The outcome is told from the wording of the message here, so a change to that text where it
    // is made changes the log label too.
    if (message.contains(u"Renaming original mediafile failed"_s))
        return u"SKIPPED: "_s + oldName + u" -> "_s + newName + u" ("_s + message + u')';
    return u"FAILED:  "_s + oldName + u" -> "_s + newName + u" ("_s + message + u')';
}

QString logFileName(const QDateTime& when)
{
    // Dots part the hours, minutes and seconds because some file systems do not allow a colon in a
    // name.
    return u"Kelvo "_s + when.toString(u"yyyy-MM-dd HH.mm.ss"_s) + u".log"_s;
}

RunSummary summarize(const QList<RenamedFile>& files, bool similarNamedFiles)
{
    RunSummary s;
    for (const RenamedFile& f : files) {
        int& count = f.mediaFile ? s.media : s.extra;
        int& failed = f.mediaFile ? s.mediaFailed : s.extraFailed;
        int& skipped = f.mediaFile ? s.mediaSkipped : s.extraSkipped;
        // Failed and skipped files are counted here as well, and a file adds to at most one of
        // those two. That lets the renamed files be found by subtraction: 12 files with 2 failed
        // and 3 skipped leave 7.
        ++count;
        if (f.failed)
            ++failed;
        else if (!f.message.isEmpty())
            ++skipped;
    }
    s.title = u"Attempted to rename "_s + app::plural(s.media + s.extra, u"File"_s);
    s.text = u"Summary: \n"_s + countLine(s.media, s.mediaFailed, s.mediaSkipped, u"Media File"_s);
    if (similarNamedFiles)
        s.text += u'\n' + (s.extra == 0 ? u"No extra files found."_s
                                        : countLine(s.extra, s.extraFailed, s.extraSkipped, u"Extra File"_s));
    // The counts say how many, the list which: a failed file is named with its reason.
    const int failed = s.mediaFailed + s.extraFailed;
    const int skipped = s.mediaSkipped + s.extraSkipped;
    s.text += u'\n' + QString::number(s.media + s.extra - failed - skipped) + u" renamed, "_s +
              QString::number(failed) + u" failed, "_s + QString::number(skipped) + u" skipped."_s;
    constexpr int listed = 10;
    int shown = 0;
    for (const RenamedFile& f : files) {
        if (!f.failed)
            continue;
        if (shown++ == 0)
            s.text += u"\n\nFailed:"_s;
        // With 13 failures, ten are listed, the eleventh raises `shown` to 11, "and 3 more" is
        // written and the loop ends.
        if (shown > listed) {
            s.text += u"\n- and "_s + QString::number(failed - listed) + u" more (the log names them all)"_s;
            break;
        }
        s.text += u"\n- "_s + printableName(f.oldName) + u" ("_s + printableName(f.message) + u')';
    }
    s.text += u"\n\nNOTE:\n- Skipped files, often indicate that a file already had the same name.\n"
              u"- Failed files can be triggered several reason (wrong access rights, adding METADATA to "
              u"invalid video"
              u" files, conflicting files, etc.)."_s;
    // One failure outweighs any number of skips; with neither, the kind keeps its default,
    // Information.
    if (s.mediaFailed + s.extraFailed > 0)
        s.kind = app::Feedback::Kind::Error;
    else if (s.mediaSkipped + s.extraSkipped > 0)
        s.kind = app::Feedback::Kind::Warning;
    return s;
}

QString writeRunLog(const QList<RenamedFile>& files, const QString& path)
{
    QStringList lines;
    for (const RenamedFile& file : files)
        lines << logLine(file);
    QFile log(path);
    // An existing file at `path` is replaced. The flush brings out errors that buffered writing
    // would otherwise hide until the file is closed, when nobody reads them.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        log.write((lines.join(u'\n') + u'\n').toUtf8()) < 0 || !log.flush())
        return log.errorString();
    return {};
}

} // namespace kelvo::rename

/*
 * Works out the folder a video is moved to and creates it. The caller gets the base from
 * moveToFolderBase() and passes it to resolveMoveToFolder(), which appends the path NameBuilder
 * renders for the episode. Folders are handled with a trailing "/", so parts can simply be joined;
 * an empty result means that the file must be skipped.
 */
#include "MoveToFolder.h"

#include "app/Feedback.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kelvo::naming {

namespace {

QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

QString moveToFolderBase(const db::Prefs& prefs, const QString& videoPath)
{
    if (!prefs.MoveToFolder_Base.isEmpty() && prefs.MoveToFolder_Base != u"(currentdir)"_s)
        return withSlash(prefs.MoveToFolder_Base);
    return withSlash(QFileInfo(videoPath).absolutePath());
}

QString resolveMoveToFolder(NameBuilder& names, const db::Prefs& prefs, qint64 episodeId,
                            const QString& basePath, EpisodeOrder order, app::Feedback& feedback)
{
    // keepSlashes lets one format make several folder levels.
    const QString part =
        names.episodeName(prefs.MoveToFolder_PathFormat, episodeId, order, {.keepSlashes = true});
    QString folder = withSlash(basePath) + part;
    folder = withSlash(folder);
    QDir().mkpath(folder);
    // The folder itself is tested, not the result of mkpath(), so a plain file of that name also
    // counts as a failure.
    if (QFileInfo(folder).isDir())
        return folder;
    reportUncreatableFolder(feedback, folder);
    return {};
}

void reportUncreatableFolder(app::Feedback& feedback, const QString& folder)
{
    // Copied first, because the message mentions the clipboard only when this worked.
    const bool copied = feedback.copyToClipboard(folder);
    feedback.error(
        u"Destination path for \"Move to\" option does not exist and could not be created!\n"
        u"Please verify the path and base path in Settings.\n\n"
        u"The path I've been looking for is:\n\n"_s +
        folder + u"\n\n"_s +
        (copied ? u"I've copied this path to the clipboard for your convenience.\n"_s : QString()) +
        u"This file is skipped; the other files are renamed as planned."_s);
}

} // namespace kelvo::naming

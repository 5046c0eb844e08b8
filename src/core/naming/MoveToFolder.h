#pragma once

#include "NameBuilder.h"

namespace kelvo::app {
class Feedback;
}

namespace kelvo::naming {

// The base of the folder tree for a video: MoveToFolder_Base, or the video's own folder
// when that is empty or "(currentdir)". Ends with "/".
QString moveToFolderBase(const db::Prefs& prefs, const QString& videoPath);

// The destination folder of an episode below `basePath`, built from MoveToFolder_PathFormat
// and created when missing. Ends with "/". When it cannot be created the user is told
// (through `feedback`) and the result is empty.
QString resolveMoveToFolder(NameBuilder& names, const db::Prefs& prefs, qint64 episodeId,
                            const QString& basePath, EpisodeOrder order, app::Feedback& feedback);
// Tells the user that the destination `folder` could not be made and the file is skipped.
void reportUncreatableFolder(app::Feedback& feedback, const QString& folder);

} // namespace kelvo::naming

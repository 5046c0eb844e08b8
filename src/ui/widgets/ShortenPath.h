#pragma once

#include <QString>

class QFontMetrics;

namespace kelvo::ui {

// A folder path made to fit `width` pixels. By folders, the middle folders give way to "…"
// one after another, left of the middle first ("/Users/me/…/TV/Shows", then "/Users/…/TV/Shows");
// the last try is returned even when it is still too wide. Otherwise the text is cut in its
// middle, at character boundaries, down to "…" alone at the least.
QString shortenPath(const QString& path, const QFontMetrics& metrics, int width, bool byFolders);

} // namespace kelvo::ui

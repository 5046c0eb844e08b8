#pragma once

#include "db/Prefs.h"
#include "renamelist/RenameList.h"

#include <QString>

namespace kelvo::ui {

// "n Episode(s) Selected"
QString selectedEpisodesText(int selected);
// "E Episode(s) [+ L linked], F File(s)", in brackets when a warning stands beside it.
QString selectedItemsText(const renamelist::ListCounts& counts);
// What is missing for a rename, or "Both lists are empty  ", or nothing.
QString selectedItemsWarning(const renamelist::ListCounts& counts);
// "Rename File(s)" or "Cannot Rename".
QString renameCaption(const renamelist::ListCounts& counts);

// Whether `text` contains `find` as SQL's LIKE '%find%' would say: A to Z without case, "%"
// any run of characters and "_" any one character inside the find text.
bool likeContains(const QString& text, const QString& find);
// "Matches: k episode(s), j file(s)", "No matches found", or nothing; a count only takes
// part while its find text is set.
QString foundMatchesText(bool episodesFind, int episodes, bool filesFind, int files);
// A history entry's caption as the menus show it: "&" doubled, so it is no accelerator.
QString historyMenuCaption(const QString& nameyear);
// The search text a history pick puts into the search field: the caption without its
// "[PROVIDER]" and without a "(YEAR)", trimmed.
QString historySearchText(const QString& caption);
// The tooltip of a row of the rename grids: the file's whole path now and after the rename
// (its notes below), or the episode's new name alone while no file is beside it. Either may
// be missing.
QString pairTooltip(const renamelist::FileEntry* file, const renamelist::EpisodeEntry* episode,
                    const db::Prefs& prefs);
// "AutoDetect", with "*" while it looks in the current show only.
QString autoDetectCaption(bool currentShowOnly);

} // namespace kelvo::ui

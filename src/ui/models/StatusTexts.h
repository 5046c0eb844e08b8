#pragma once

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

} // namespace kelvo::ui

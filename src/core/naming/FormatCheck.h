#pragma once

#include <QString>

namespace kelvo::naming {

// Why a format would give different episodes the same name.
enum class FormatClash
{
    None,
    // Single episodes: neither season and episode numbers nor a title or date tells them apart.
    Episodes,
    // Merged rows: without a repeat block that names the further episodes, a file of merged
    // episodes gets the name of its first episode alone.
    Merged
};

inline constexpr char sameNameWarning[] = "Files of different episodes would get the same name";

// Checks a format the way names are built from it: codes in any letter case, repeat blocks
// left out of single names. `folderFormat` is the move-to-folder format when files are moved
// (its codes tell files apart too, since the folder is part of the path), else empty.
FormatClash checkFormat(const QString& format, const QString& folderFormat = {});

} // namespace kelvo::naming

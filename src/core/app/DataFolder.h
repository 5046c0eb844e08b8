#pragma once

#include <QString>

namespace kelvo::app {

// The per-user data folder, ending in "/": $KELVO_DATA_DIR when set, otherwise
// $XDG_DATA_HOME/Kelvo/ (by default ~/.local/share/Kelvo/). Not created here.
QString appDataFolder();

// Normalises a folder given by the user or the environment to an absolute path with "/".
QString folderPath(const QString& folder);

// The names of the artwork folders inside the data folder.
inline const char* const artworkFolders[] = {"Banners", "Fanart", "Posters"};

// The SQLite header field that holds PRAGMA user_version, read without opening the
// database: −1 when the file is missing or unreadable, 0 when it is too short to hold one.
int readDatabaseVersion(const QString& path);

// Whether `path` starts like an SQLite database file.
bool looksLikeDatabase(const QString& path);

} // namespace kelvo::app

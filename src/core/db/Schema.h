#pragma once

#include "Status.h"

#include <QRect>
#include <QString>

#include <functional>

namespace kelvo::app {
class Feedback;
}

namespace kelvo::db {

class Database;

// PRAGMA user_version of a database of the current layout (data version 2.1.1).
constexpr int currentDatabaseVersion = 211;
inline constexpr char databaseFileName[] = "LocalData.sqlite3";

// Where a new preferences row puts the main window. It may be given before the screen is
// known, as a function that waits for it: the database then opens while the program connects
// to the display, and the function is called only when a new row is written.
class DefaultWindow
{
public:
    DefaultWindow(const QRect& rect) : m_rect([rect] { return rect; }) {}
    DefaultWindow(std::function<QRect()> rect) : m_rect(std::move(rect)) {}
    QRect rect() const { return m_rect(); }

private:
    std::function<QRect()> m_rect;
};

// Creates every table, the languages, the default preferences row (window fields from
// `window`, asked for last) and the default replacement characters in a new database, as
// one unit.
Status createSchema(const Database& db, const DefaultWindow& window);

// Brings the database file in `dataFolder` from `version` (read from its header; -1 when
// there is no file) to the current version. Each step runs in one transaction, so a
// failure leaves the file as it was. Notifications go through `feedback`.
Status upgradeDatabase(const QString& dataFolder, int version, const DefaultWindow& window,
                       app::Feedback& feedback);

// Creates a new database file in `dataFolder` (the file must not exist) and notifies.
Status createDatabase(const QString& dataFolder, const DefaultWindow& window, app::Feedback& feedback);

// Drops and creates `searchresults` (a new search starts from nothing).
Status recreateSearchResults(const Database& db);

// Creates, when missing, the tables of the catalogues' alternative episode orders, the order
// chosen per show and the order of each rename-list entry. They stand beside the tables of the
// layout above, which they leave as they are, and the database version does not change.
Status createEpisodeOrderTables(const Database& db);

// Empties the rename-list tables (the entries' orders too) and restarts their id counters,
// without waiting for the disk.
Status emptyRenameList(const Database& db);

// Rewrites the database file through a handle of its own ("VACUUM;"). The file must not
// be open elsewhere inside a transaction.
Status compactDatabase(const QString& path);

} // namespace kelvo::db

#include "Schema.h"

#include "Database.h"
#include "Prefs.h"
#include "ReplaceChars.h"
#include "app/Feedback.h"
#include "providers/Languages.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kelvo::db {

namespace {

// Everything but `preferences` (built from its column table) and `languages`/`searchresults`
// (which have their own life cycles), in creation order.
const QString coreTablesSql = uR"sql(
CREATE TABLE episodes (
  episodeid Integer NOT NULL PRIMARY KEY AUTOINCREMENT CONSTRAINT unique_episodeid UNIQUE,
  providerepisodeid LargeInt NOT NULL,
  providerid Integer NOT NULL,
  language Text NOT NULL,
  provider Text NOT NULL DEFAULT 'not defined',
  firstaired Text,
  airseason Integer NOT NULL DEFAULT 0,
  airepisode_float Double NOT NULL DEFAULT 0,
  airepisode Integer NOT NULL DEFAULT 0,
  airepisode_cont Integer NOT NULL DEFAULT 0,
  dvdseason Integer NOT NULL DEFAULT 0,
  dvdepisode_float Double NOT NULL DEFAULT 0,
  dvdepisode Integer NOT NULL DEFAULT 0,
  dvdepisode_cont Integer NOT NULL DEFAULT 0,
  overview Text,
  title Text,
  CONSTRAINT unique_episode_language UNIQUE (provider, providerid, providerepisodeid, language)
);
CREATE INDEX index_aired ON episodes (provider, providerid, airseason, airepisode_float);
CREATE INDEX index_dvd ON episodes (provider, providerid, dvdseason, dvdepisode_float);
CREATE INDEX index_provider ON episodes (provider);
CREATE INDEX index_id ON episodes (provider, providerid);
CREATE INDEX index_language ON episodes (language, provider);
CREATE INDEX episodes_aired_number ON episodes (provider, providerid, language, airseason, airepisode);
CREATE TABLE rename_episodes (
  episodeid Integer NOT NULL DEFAULT 0,
  episode Integer NOT NULL DEFAULT -1,
  season Integer NOT NULL DEFAULT -1,
  firstaired Date,
  title Text NOT NULL,
  titleManual Boolean NOT NULL DEFAULT 0,
  gridtext Text,
  row Integer NOT NULL DEFAULT 0,
  fileid Integer NOT NULL DEFAULT 0,
  cleanfilename Text,
  dvdorder Boolean NOT NULL DEFAULT 0,
  continiousnumbering Boolean NOT NULL DEFAULT 0,
  linked_episode_count Integer NOT NULL DEFAULT 0
);
CREATE INDEX rename_episodes_episodeid ON rename_episodes (episodeid);
CREATE INDEX rename_episodes_row ON rename_episodes (row);
CREATE TABLE rename_files (
  cleanfilename Text NOT NULL,
  fullfilename Text NOT NULL CONSTRAINT unique_fullfilename UNIQUE,
  sorttext Text,
  audiocodec Text,
  audiochannels Text,
  audiolayout Text,
  videocodec Text,
  videoresolution Text,
  videoformat Text,
  error Text,
  detectedtitle Text,
  row Integer DEFAULT 0,
  fileid Integer NOT NULL PRIMARY KEY AUTOINCREMENT CONSTRAINT unique_mediaid UNIQUE
);
CREATE INDEX rename_files_row ON rename_files (row);
%PREFERENCES%;
CREATE TABLE tvshows (
  providerid Integer NOT NULL,
  provider Text NOT NULL DEFAULT 'not defined',
  language Text NOT NULL,
  name Text,
  nameyear Text,
  firstaired Text,
  firstairedyear Text,
  backdropurl Text,
  posterurl Text,
  bannerurl Text,
  providerlink Text,
  network Text,
  overview Text,
  status Text,
  maxlen_dvdseason Integer DEFAULT 1,
  maxlen_dvdepisode Integer DEFAULT 1,
  maxlen_dvdepisode_cont Integer DEFAULT 1,
  maxlen_airseason Integer DEFAULT 1,
  maxlen_airepisode Integer DEFAULT 1,
  maxlen_airepisode_cont Integer DEFAULT 1,
  lastupdated_provider DateTime DEFAULT 0,
  lastupdated_episodes DateTime DEFAULT 0,
  lastupdated_local DateTime NOT NULL DEFAULT CURRENT_TIMESTAMP,
  NameYearDefault Boolean NOT NULL DEFAULT 0,
  tvdbid LargeInt NOT NULL DEFAULT -1,
  PRIMARY KEY (provider, providerid, language),
  CONSTRAINT unique_tvid_lang UNIQUE (provider, providerid, language)
);
CREATE INDEX index_name ON tvshows (name);
CREATE TABLE replacechars (
  original Text NOT NULL,
  replacement Text,
  id Integer PRIMARY KEY AUTOINCREMENT CONSTRAINT unique_id UNIQUE
);
CREATE TABLE history (
  provider Text NOT NULL DEFAULT 'not defined',
  providerid Integer NOT NULL,
  nameyear Text NOT NULL,
  CONSTRAINT unique_id UNIQUE (provider, providerid) ON CONFLICT IGNORE
);
CREATE INDEX byname ON history (nameyear, provider, providerid);
CREATE TABLE rename_linked (
  episodeid Integer NOT NULL,
  linked_episodeid Integer NOT NULL,
  CONSTRAINT uniquecombo UNIQUE (episodeid, linked_episodeid)
);
CREATE INDEX index_episodeid1 ON rename_linked (episodeid);
CREATE INDEX index_both ON rename_linked (episodeid, linked_episodeid);
CREATE INDEX rename_linked_linked ON rename_linked (linked_episodeid);
CREATE TABLE autodetect_links (
  detectedshowtitle Text NOT NULL,
  linked_showtitle Text NOT NULL,
  linked_provider Text NOT NULL,
  linked_providerid Integer,
  CONSTRAINT unique_detectedshowtitle UNIQUE (detectedshowtitle) ON CONFLICT IGNORE
);
)sql"_s;

// Serves both a new database and every new search. The drop comes first and takes index_title
// along with the table, so the plain CREATE statements find neither name in use. A second row with
// the same provider and providerid replaces the first instead of failing.
const QString searchResultsSql = uR"sql(
DROP TABLE IF EXISTS searchresults;
CREATE TABLE searchresults (
  ID Integer NOT NULL PRIMARY KEY AUTOINCREMENT CONSTRAINT unique_ID UNIQUE,
  providerid Integer NOT NULL,
  provider Text NOT NULL DEFAULT 'not defined',
  title Text NOT NULL,
  premiereyear Text,
  summary Text,
  CONSTRAINT unique_Provider_and_Title UNIQUE (provider, providerid) ON CONFLICT REPLACE
);
CREATE INDEX index_title ON searchresults (title);
)sql"_s;

// episode_order_lists: when a show's list of orders was last asked for (a show without
// any is asked once per expiry, not at every look). episode_orders: one order of a show,
// its digit widths and when its numbers came. episode_order_numbers: an episode's place in
// an order, by the catalogue's episode id, so that it serves every language.
const QString episodeOrderTablesSql = uR"sql(
CREATE TABLE IF NOT EXISTS episode_order_lists (
  provider Text NOT NULL,
  providerid Integer NOT NULL,
  fetched Text NOT NULL,
  PRIMARY KEY (provider, providerid)
);
CREATE TABLE IF NOT EXISTS episode_orders (
  orderkey Text NOT NULL PRIMARY KEY,
  provider Text NOT NULL,
  providerid Integer NOT NULL,
  catalogueid Text NOT NULL,
  position Integer NOT NULL DEFAULT 0,
  name Text NOT NULL,
  kind Text NOT NULL,
  episode_count Integer NOT NULL DEFAULT -1,
  maxlen_season Integer NOT NULL DEFAULT 1,
  maxlen_episode Integer NOT NULL DEFAULT 1,
  maxlen_episode_cont Integer NOT NULL DEFAULT 1,
  fetched Text
);
CREATE INDEX IF NOT EXISTS episode_orders_show ON episode_orders (provider, providerid);
CREATE TABLE IF NOT EXISTS episode_order_numbers (
  orderkey Text NOT NULL,
  providerepisodeid LargeInt NOT NULL,
  season Integer NOT NULL,
  episode Integer NOT NULL,
  episode_cont Integer NOT NULL DEFAULT 0,
  position Integer NOT NULL,
  groupname Text NOT NULL DEFAULT '',
  PRIMARY KEY (orderkey, providerepisodeid)
);
CREATE INDEX IF NOT EXISTS episode_order_numbers_place ON episode_order_numbers (orderkey, season, episode);
CREATE TABLE IF NOT EXISTS episode_order_choice (
  provider Text NOT NULL,
  providerid Integer NOT NULL,
  choice Text NOT NULL,
  PRIMARY KEY (provider, providerid)
);
CREATE TABLE IF NOT EXISTS rename_episode_orders (
  episodeid Integer NOT NULL PRIMARY KEY,
  orderkey Text NOT NULL
);
)sql"_s;

// The two parts are joined without a separator, so `dataFolder` must end in one: "data/" gives
// "data/LocalData.sqlite3", while "data" would give "dataLocalData.sqlite3". The Banners folder in
// rebuildVersion0 relies on the same rule.
QString databasePath(const QString& dataFolder)
{
    return dataFolder + QString::fromLatin1(databaseFileName);
}

// SQLite keeps this number in the database header and writes it as part of the open transaction,
// so a rollback takes it back together with the changes to the tables.
Status setUserVersion(const Database& db, int version)
{
    // PRAGMA takes no parameters; the value is the program's own constant.
    return db.execScript(u"PRAGMA user_version="_s + QString::number(version) + u";"_s);
}

// Creates a database file at `path` and fills it; on failure the file is removed again.
Status createDatabaseFile(const QString& path, const DefaultWindow& window)
{
    QString error;
    Status status;
    {
        auto db = Database::open(path, Database::Mode::ReadWriteCreate, &error);
        if (!db)
            return Status::failure(error);
        // The log from the start: the whole schema is then one append and one sync.
        (void)db->useWriteAheadLog();
        // The database is opened again at once: its log stays as it is for that connection,
        // instead of being copied into the file and synced once more as this one closes.
        sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        status = createSchema(*db, window);
    }
    if (!status)
        QFile::remove(path);
    return status;
}

// Decides how readVersion0 reads a cell of the old preferences row. Only the listed types count as
// numbers; an unknown or missing type is taken as text, which keeps the cell's content as it
// stands.
bool isTextType(const QString& declared)
{
    static const QStringList numeric = {
        u"BOOLEAN"_s, u"BOOL"_s,     u"INTEGER"_s, u"INT"_s,      u"SMALLINT"_s, u"LARGEINT"_s,
        u"BIGINT"_s,  u"TINYINT"_s,  u"WORD"_s,    u"FLOAT"_s,    u"DOUBLE"_s,   u"REAL"_s,
        u"NUMERIC"_s, u"CURRENCY"_s, u"DATE"_s,    u"DATETIME"_s, u"TIME"_s,     u"TIMESTAMP"_s};
    // Drops a length or precision and ignores case: "VarChar(20)" becomes "VARCHAR", which is not
    // listed and so is text, while "numeric(10,2)" becomes "NUMERIC" and is not.
    const QString type = declared.trimmed().toUpper().section(u'(', 0, 0).trimmed();
    return !numeric.contains(type);
}

// What a version-0 database hands on to its successor.
struct Carried
{
    // The name in each pair stays null until writeCarried points it at the entry of the same index
    // in `preferenceParameters`.
    Params preferences; // column name and value, as the new row takes them
    // Parameter names with their leading colon. They own the bytes that the pairs above point
    // into, so this list must live, unchanged, until the update has run.
    QList<QByteArray> preferenceParameters;
    QList<ReplaceCharRow> replaceChars;
    QList<std::pair<qint64, QString>> history; // old tvdbid, nameyear
};

// A failure leaves the old file in place: rebuilt without them, the user would lose the
// settings and history it holds.
Status readVersion0(const QString& path, const QStringList& newColumns, Carried& carried)
{
    QString error;
    int code = 0;
    // Read-only, so nothing here can alter the user's file. SQLite's code is passed on with the
    // message, which lets a caller tell an unreadable database from a passing failure through
    // Status::unreadableDatabase.
    auto old = Database::open(path, Database::Mode::ReadOnly, &error, &code);
    if (!old)
        return Status::failure(error, code);

    const Result<bool> hasPreferences = old->hasTable(u"preferences"_s);
    const Result<bool> hasReplaceChars = old->hasTable(u"replacechars"_s);
    const Result<bool> hasHistory = old->hasTable(u"history"_s);
    // All three answers are checked before one is used. A failed Result holds a default value,
    // here false, which would pass for a missing table and silently drop that part of the user's
    // data. A table that is really missing is no error: its part of `carried` stays empty.
    for (const Status& read : {hasPreferences.status(), hasReplaceChars.status(), hasHistory.status()})
        if (!read)
            return read;
    if (*hasPreferences) {
        // The declared types come from the old table, since they decide how its cells are to be
        // read, whatever type the new column has.
        QHash<QString, QString> types;
        Statement info = old->prepare(u"SELECT name, type FROM pragma_table_info('preferences')"_s);
        while (info.next())
            types.insert(info.text(0), info.text(1));
        if (!info.status())
            return info.status();
        Statement row = old->prepare(u"SELECT * FROM preferences LIMIT 1"_s);
        if (row.next()) {
            for (int i = 0; i < row.columnCount(); ++i) {
                const QString column = row.columnName(i);
                // Columns skipped here keep the default that createSchema wrote. Because each name
                // that passes also exists in the new table, writeCarried can put it into the SQL
                // text, where a name cannot be bound as a parameter.
                if (column == u"MergeUsesBothTitles"_s || !newColumns.contains(column))
                    continue;
                const QString type = types.value(column);
                QVariant value;
                // NULL is tested first, as reading it as text or number would turn it into an
                // empty or zero value. A flag may be stored as a word or as a number: "True"
                // matches the word and gives 1, "False" does not match, reads as the number 0 and
                // gives 0, and a stored 1 gives 1.
                if (row.isNull(i))
                    value = QVariant();
                else if (isTextType(type))
                    value = row.text(i);
                else if (type.trimmed().toUpper().startsWith(u"BOOL"_s))
                    value = (row.text(i).compare(u"true"_s, Qt::CaseInsensitive) == 0 || row.int64(i) != 0)
                                ? 1
                                : 0;
                else
                    value = row.int64(i);
                // Both lists grow together, so one index finds a name and its value. No pointer to
                // the name is taken yet, as the list may still move its entries while it grows.
                carried.preferenceParameters << ':' + column.toLatin1();
                carried.preferences.emplace_back(nullptr, value);
            }
        }
        if (!row.status())
            return row.status();
    }
    if (*hasReplaceChars) {
        // Row order is the order of the user's list. The id is left at 0 because the new table
        // numbers the pairs itself.
        Statement rows = old->prepare(u"SELECT original, replacement FROM replacechars ORDER BY rowid"_s);
        while (rows.next())
            carried.replaceChars.append({0, rows.text(0), rows.text(1)});
        if (!rows.status())
            return rows.status();
    }
    if (*hasHistory) {
        // Oldest entries come first, which decides the one kept when the new table meets the same
        // show twice.
        Statement rows = old->prepare(u"SELECT tvdbid, nameyear FROM history ORDER BY rowid"_s);
        while (rows.next())
            carried.history.append({rows.int64(0), rows.text(1)});
        if (!rows.status())
            return rows.status();
    }
    return {};
}

// Expects a database fresh from createSchema, with the default preferences row and the default
// pairs in place, and lays the old data over them in one transaction.
Status writeCarried(const Database& db, Carried& carried)
{
    Transaction transaction(db);
    // Without a carried column the SET list would be empty and the statement invalid; the default
    // row then simply stays.
    if (!carried.preferences.empty()) {
        QStringList assignments;
        for (qsizetype i = 0; i < carried.preferenceParameters.size(); ++i) {
            const QString column = QString::fromLatin1(carried.preferenceParameters[i].mid(1));
            assignments << column + u" = "_s + QString::fromLatin1(carried.preferenceParameters[i]);
            // The pointer goes into bytes owned by `preferenceParameters`, which does not change
            // from here until the update has run. For a parameter ":X" the assignment reads "X =
            // :X".
            carried.preferences[size_t(i)].first = carried.preferenceParameters[i].constData();
        }
        // There is no WHERE clause: the table holds the single row that createSchema inserted.
        if (Status s = db.exec(u"UPDATE preferences SET "_s + assignments.join(u", "_s), carried.preferences);
            !s)
            return s;
    }
    // The old pairs take the place of the defaults instead of joining them, so a list the user had
    // emptied stays empty.
    if (Status s = db.exec(u"DELETE FROM replacechars"_s); !s)
        return s;
    Statement insertPair =
        db.prepare(u"INSERT INTO replacechars (original, replacement) VALUES (:original, :replacement)"_s);
    for (const ReplaceCharRow& row : carried.replaceChars) {
        insertPair.reset();
        if (Status s = insertPair.bind(":original", row.original).bind(":replacement", row.replacement).run();
            !s)
            return s;
    }
    // The old history knows only a tvdbid, so the provider is fixed and the name gets the matching
    // suffix: "Name" becomes "Name [TVDB]". The table's unique constraint ignores a second row
    // with the same providerid, so the first one inserted wins.
    Statement insertHistory = db.prepare(
        u"INSERT INTO history (provider, providerid, nameyear) VALUES ('TVDB', :providerid, :nameyear)"_s);
    for (const auto& [tvdbid, nameyear] : carried.history) {
        insertHistory.reset();
        insertHistory.bind(":providerid", tvdbid).bind(":nameyear", nameyear + u" [TVDB]"_s);
        if (Status s = insertHistory.run(); !s)
            return s;
    }
    return transaction.commit();
}

// A database of the earlier generation keeps its settings, replacement characters and
// history; everything else is dropped. The new file is built beside the old one and only
// replaces it once complete, so a failure leaves the user's file untouched.
Status rebuildVersion0(const QString& dataFolder, const DefaultWindow& window, app::Feedback& feedback)
{
    QDir folder(dataFolder);
    for (const QString& name : folder.entryList({u"2.*"_s}, QDir::Files | QDir::Hidden | QDir::System))
        if (name != QString::fromLatin1(databaseFileName))
            folder.remove(name);
    QDir banners(dataFolder + u"Banners"_s);
    if (banners.exists())
        banners.removeRecursively();

    const QString path = databasePath(dataFolder);
    const QString building = path + u".rebuild"_s;
    QFile::remove(building);
    if (Status s = createDatabaseFile(building, window); !s)
        return s;

    Status status;
    {
        QString error;
        auto db = Database::open(building, Database::Mode::ReadWrite, &error);
        if (!db) {
            status = Status::failure(error);
        } else {
            Carried carried;
            status = readVersion0(path, db->columnNames(u"preferences"_s), carried);
            if (status)
                status = writeCarried(*db, carried);
        }
    }
    if (status && !(QFile::remove(path) && QFile::rename(building, path)))
        status = Status::failure(u"Cannot replace "_s + path);
    if (!status) {
        QFile::remove(building);
        return status;
    }
    feedback.notify(u"SQLite"_s, u"Initial Database created successfully."_s);
    return {};
}

Status upgradeFrom210(const QString& dataFolder)
{
    QString error;
    auto db = Database::open(databasePath(dataFolder), Database::Mode::ReadWrite, &error);
    if (!db)
        return Status::failure(error);
    // The new column and the new version belong together: a file that had the column but still
    // said 210 would run this step again, and adding the same column twice fails.
    Transaction transaction(*db);
    // SQLite adds a NOT NULL column only with a default that is not NULL; the existing row reads
    // as 1, the summary switched on.
    if (Status s = db->execScript(
            u"ALTER TABLE preferences ADD COLUMN ShowRenameSummary Boolean NOT NULL DEFAULT 1;"_s);
        !s)
        return s;
    // Stamps the current version, not a fixed 211. When that constant is raised, this step must
    // also bring whatever the newer layout adds, or the file would claim a layout it does not
    // have.
    if (Status s = setUserVersion(*db, currentDatabaseVersion); !s)
        return s;
    return transaction.commit();
}

} // namespace

Status createSchema(const Database& db, const DefaultWindow& window)
{
    Transaction transaction(db);
    if (Status s = setUserVersion(db, currentDatabaseVersion); !s)
        return s;
    QString tables = coreTablesSql;
    tables.replace(u"%PREFERENCES%"_s, preferencesTableSql());
    if (Status s = db.execScript(tables); !s)
        return s;
    if (Status s = providers::createLanguageTable(db, true); !s)
        return s;
    if (Status s = db.execScript(searchResultsSql); !s)
        return s;
    if (Status s = db.execScript(episodeOrderTablesSql); !s)
        return s;
    if (Status s = insertDefaultReplaceChars(db); !s)
        return s;
    // Last: the window's place may still be on its way.
    if (Status s = insertDefaultPreferences(db, window.rect()); !s)
        return s;
    return transaction.commit();
}

Status createDatabase(const QString& dataFolder, const DefaultWindow& window, app::Feedback& feedback)
{
    if (!QDir().mkpath(dataFolder))
        return Status::failure(u"Cannot create the folder "_s + dataFolder);
    if (Status s = createDatabaseFile(databasePath(dataFolder), window); !s)
        return s;
    feedback.notify(u"SQLite"_s, u"Initial Database created successfully."_s);
    return {};
}

Status upgradeDatabase(const QString& dataFolder, int version, const DefaultWindow& window,
                       app::Feedback& feedback)
{
    if (version == -1)
        return createDatabase(dataFolder, window, feedback);
    if (version == 0) {
        if (Status s = rebuildVersion0(dataFolder, window, feedback); !s)
            return s;
    } else if (version == 210) {
        if (Status s = upgradeFrom210(dataFolder); !s)
            return s;
    } else if (version > 210 || version < 0) {
        return {};
    }
    feedback.notify(u"SQLite"_s, u"Upgraded Database to version 2.1.1."_s);
    return {};
}

Status recreateSearchResults(const Database& db)
{
    // Dropping the table also removes its entry in sqlite_sequence, so the ids of a new search
    // start at 1 again.
    return db.execScript(searchResultsSql);
}

Status createEpisodeOrderTables(const Database& db)
{
    Transaction transaction(db);
    if (Status s = db.execScript(episodeOrderTablesSql); !s)
        return s;
    return transaction.commit();
}

Status emptyRenameList(const Database& db)
{
    // A list that comes back after a power cut is emptied again at the next start: this needs
    // no sync, and the start does not wait for the disk. It still writes, so a database that
    // cannot be written (a full disk) is found here and not at the user's first command.
    if (Status s = db.execScript(u"PRAGMA synchronous = NORMAL"_s); !s)
        return s;
    Status status = [&] {
        Transaction transaction(db);
        // The list is looked up by episode and by position for every file of an import, and
        // read in its order after every command: without these indexes, each lookup reads the
        // whole list and each read sorts it. AutoDetect and the duplicate check look episodes
        // up by their aired numbers, which index_aired holds only as a fraction: each lookup
        // read the whole season. Created here too, for databases of earlier versions.
        if (Status s = db.execScript(
                u"DELETE FROM rename_episodes;"
                u"DELETE FROM rename_files;"
                u"DELETE FROM rename_linked;"
                u"DELETE FROM rename_episode_orders;"
                u"DELETE FROM sqlite_sequence WHERE name IN ('rename_episodes', 'rename_files');"
                u"CREATE INDEX IF NOT EXISTS rename_episodes_episodeid ON rename_episodes (episodeid);"
                u"CREATE INDEX IF NOT EXISTS rename_episodes_row ON rename_episodes (row);"
                u"CREATE INDEX IF NOT EXISTS rename_files_row ON rename_files (row);"
                u"CREATE INDEX IF NOT EXISTS rename_linked_linked ON rename_linked (linked_episodeid);"
                u"CREATE INDEX IF NOT EXISTS episodes_aired_number"
                u" ON episodes (provider, providerid, language, airseason, airepisode);"_s);
            !s)
            return s;
        return transaction.commit();
    }();
    // Every other write is synced again.
    if (Status s = db.execScript(u"PRAGMA synchronous = FULL"_s); !s && status)
        status = s;
    return status;
}

Status compactDatabase(const QString& path)
{
    QString error;
    auto db = Database::open(path, Database::Mode::ReadWrite, &error);
    if (!db)
        return Status::failure(error);
    // Runs without a Transaction, unlike the other writers here, because SQLite refuses VACUUM
    // inside one. It builds a temporary copy of the database, so it can fail for lack of disk
    // space.
    return db->execScript(u"VACUUM;"_s);
}

} // namespace kelvo::db

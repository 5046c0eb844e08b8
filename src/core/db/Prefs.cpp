/*
 * Moves the program's settings between the database, the fields of Prefs and text typed by a user.
 * Two tables of PrefColumn drive it: each entry holds a stored name and a pointer to the matching
 * field, and the SQL for creating, filling, reading and updating `preferences` is built by looping
 * over them. Values leave a Prefs through PrefColumn::get() and enter it through setFromVariant()
 * from the database or setPrefFromText() from a user. The `preferences` table must exist before a
 * row is inserted, loaded or saved, while `kelvo_settings` may be absent until the first write.
 * DataProviders has two fields derived from it, so changing it goes through
 * Prefs::setDataProviders().
 */
#include "Prefs.h"

#include "providers/Provider.h"

#include <QStringList>

#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace kelvo::db {

namespace {

using P = Prefs;
// With the limits of int as the widest range, a number that passes the check in setPrefFromText()
// fits the field it is cast to. Window positions may be negative, for example on a screen to the
// left of the main one.
constexpr int intMin = std::numeric_limits<int>::min();
constexpr int intMax = std::numeric_limits<int>::max();

// Creation order of the table. Ranges are those the settings can take in the program.
const std::array<PrefColumn, 58> columns = {{
    {"EnableFFprobe", "Boolean", true, "0", &P::EnableFFprobe},
    {"AutoDetectShow", "Boolean", true, "1", &P::AutoDetectShow},
    {"AutodetectAddToHistory", "Boolean", true, "1", &P::AutodetectAddToHistory},
    {"AutodetectAddToHardLinks", "Boolean", true, "1", &P::AutodetectAddToHardLinks},
    {"AutoDetectCurrentShowOnly", "Boolean", true, "0", &P::AutoDetectCurrentShowOnly},
    {"AllwaysOverwrite", "BOOLEAN", true, "0", &P::AlwaysOverwrite},
    {"NeverOverwriteNFOandIMG", "BOOLEAN", true, "0", &P::NeverOverwriteNFOandIMG},
    {"AutoSortAddedFiles", "Boolean", true, "0", &P::AutoSortAddedFiles},
    {"ClearListsOnNewShow", "Boolean", true, "1", &P::ClearListsOnNewShow},
    {"EnableHints", "Boolean", true, "1", &P::EnableHints},
    {"ShowNotifications", "Boolean", true, "1", &P::ShowNotifications},
    {"EnhancedSearch", "Boolean", true, "1", &P::EnhancedSearch},
    {"DateExpirationDays", "Integer", true, "7", &P::DateExpirationDays, -1, 365},
    {"ShowNameStripColon", "Boolean", true, "0", &P::ShowNameStripColon},
    {"SaveWindowsSizePosition", "Boolean", true, "1", &P::SaveWindowsSizePosition},
    {"WindowLeft", "Integer", false, nullptr, &P::WindowLeft, intMin, intMax},
    {"WindowTop", "Integer", false, nullptr, &P::WindowTop, intMin, intMax},
    {"WindowWidth", "Integer", false, nullptr, &P::WindowWidth, 0, intMax},
    {"WindowHeight", "Integer", false, nullptr, &P::WindowHeight, 0, intMax},
    {"DefaultLanguage", "Text", false, nullptr, &P::DefaultLanguage},
    {"AutoDownloadEpisodes", "Boolean", true, "1", &P::AutoDownloadEpisodes},
    {"DefaultDVDSort", "Boolean", true, "0", &P::DefaultDVDSort},
    {"DefaultContinousNumbering", "Boolean", true, "0", &P::DefaultContinuousNumbering},
    {"AllowAudioFiles", "Boolean", true, "0", &P::AllowAudioFiles},
    {"DisplayEpisodeInListAs", "Integer", true, "0", &P::DisplayEpisodeInListAs, 0, 2},
    {"OpenSettingsWith", "Integer", true, "0", &P::OpenSettingsWith, 0, 2},
    {"EnableInlineFilenameEditing", "Boolean", true, "0", &P::EnableInlineFilenameEditing},
    {"FileNameFormatString", "Text", true, nullptr, &P::FileNameFormatString},
    {"MetaDataTitleFormatString", "Text", true, nullptr, &P::MetaDataTitleFormatString},
    {"MetaDataTitleIsFilename", "Boolean", true, "1", &P::MetaDataTitleIsFilename},
    {"AddMetaData", "Boolean", true, "0", &P::AddMetaData},
    {"ShowRenameWarning", "Boolean", true, "1", &P::ShowRenameWarning},
    {"ShowRenameSummary", "Boolean", true, "1", &P::ShowRenameSummary},
    {"CreateLogFile", "Boolean", true, "0", &P::CreateLogFile},
    {"AutoLog", "Boolean", true, "0", &P::AutoLog},
    {"AutoLogPath", "Text", false, nullptr, &P::AutoLogPath},
    {"AutoLogPath_ShortPathEfficient", "Boolean", true, "0", &P::AutoLogPath_ShortPathEfficient},
    {"TVShowYearFirstSeasonFirstEpisode", "Boolean", true, "1", &P::TVShowYearFirstSeasonFirstEpisode},
    {"RenameSimilarNamedFiles", "Boolean", true, "1", &P::RenameSimilarNamedFiles},
    {"SeasonNrAtLeast2Chars", "Boolean", true, "1", &P::SeasonNrAtLeast2Chars},
    {"NoZerosForSeason0", "Boolean", true, "0", &P::NoZerosForSeason0},
    {"IgnoreSeason0ForEpisodes", "Boolean", true, "1", &P::IgnoreSeason0ForEpisodes},
    {"ReplaceH264", "Boolean", true, "0", &P::ReplaceH264},
    {"ClearListsAfterRename", "Boolean", true, "0", &P::ClearListsAfterRename},
    {"SetCapsTitles", "Integer", true, "0", &P::SetCapsTitles, 0, 4},
    {"SetCapsExtensions", "Integer", true, "0", &P::SetCapsExtensions, 0, 1},
    {"CreationDate_EspisodeFirstAired", "Boolean", true, "1", &P::CreationDate_EpisodeFirstAired},
    {"MoveToFolder", "Boolean", true, "0", &P::MoveToFolder},
    {"MoveToFolder_PathFormat", "Text", true, nullptr, &P::MoveToFolder_PathFormat},
    {"MoveToFolder_Base", "Text", true, nullptr, &P::MoveToFolder_Base},
    {"CheckForUpdates", "Boolean", true, "0", &P::CheckForUpdates},
    {"MoveToFolder_ShortPathEfficient", "Boolean", true, "1", &P::MoveToFolder_ShortPathEfficient},
    {"CompactDBOnClose", "Boolean", true, "0", &P::CompactDBOnClose},
    {"DataProviders", "Integer", true, "31", &P::DataProviders, 0, 31},
    {"AfterFileMove", "Integer", true, "0", &P::AfterFileMove, 0, 6},
    {"SaveExtra_ShowBannerAndNFO", "Boolean", true, "0", &P::SaveExtra_ShowBannerAndNFO},
    {"GrabMissingFromTVDB", "Boolean", true, "1", &P::GrabMissingFromTVDB},
    {"SaveExtra_EpsiodeNFO", "Boolean", true, "0", &P::SaveExtra_EpisodeNFO},
}};

// These entries have no column, so their declared type and default do not reach
// preferencesTableSql(), which walks `columns` only. A setting without a stored row keeps the
// value its Prefs field already has.
const std::array<PrefColumn, 2> settings{{
    {"AutoDetectExtended", "Boolean", true, "1", &P::AutoDetectExtended},
    {"WindowSplitLeft", "Integer", false, nullptr, &P::WindowSplitLeft, 0, intMax},
}};

// The program's own settings live in a table beside `preferences`, made when first written.
const QString createOwnSettings =
    u"CREATE TABLE IF NOT EXISTS kelvo_settings (name TEXT PRIMARY KEY NOT NULL, value)"_s;
// `name` is the primary key, so OR REPLACE keeps one row per setting however often it is saved.
const QString storeOwnSetting =
    u"INSERT OR REPLACE INTO kelvo_settings (name, value) VALUES (:name, :value)"_s;

QString name(const PrefColumn& column)
{
    return QString::fromLatin1(column.name);
}

// ":Name" as a parameter name; the column table lives for the whole run.
QByteArray parameter(const PrefColumn& column)
{
    return ':' + QByteArray(column.name);
}

// Does not check ranges: PrefColumn's minimum and maximum apply only to text passing through
// setPrefFromText(). For a boolean field any number other than 0 counts as true, so a stored 2
// reads as true.
void setFromVariant(Prefs& prefs, const PrefColumn& column, const QVariant& value)
{
    // The lambda is instantiated once per alternative of Member. `prefs.*member` is an lvalue, so
    // decltype gives a reference type; without removing the reference, neither comparison below
    // would match and every field would take the text branch.
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(prefs.*member)>;
            if constexpr (std::is_same_v<T, bool>)
                prefs.*member = value.toLongLong() != 0;
            else if constexpr (std::is_same_v<T, int>)
                prefs.*member = value.toInt();
            else
                prefs.*member = value.toString();
        },
        column.member);
}

} // namespace

// Assigning DataProviders directly would leave the other two fields at their old values. The order
// matters here, as the count is computed from the EnabledProviders set just before it.
void Prefs::setDataProviders(int value)
{
    DataProviders = value;
    EnabledProviders = providers::enabledProviders(value);
    EnabledProviderCount = providers::enabledProviderCount(EnabledProviders);
}

PrefColumn::Type PrefColumn::type() const
{
    // The index follows the order of the types in PrefColumn::Member: bool, int, QString.
    // Reordering that variant, or adding a type to it, means changing these cases too.
    switch (member.index()) {
    case 0:
        return Type::Boolean;
    case 1:
        return Type::Integer;
    default:
        return Type::Text;
    }
}

// The QVariant holds a bool, an int or a QString, according to the field's own type, and can be
// bound to a statement as it is.
QVariant PrefColumn::get(const Prefs& prefs) const
{
    return std::visit([&](auto m) { return QVariant(prefs.*m); }, member);
}

std::span<const PrefColumn> prefColumns()
{
    return columns;
}

// Compares the stored name exactly, including case and misspellings: "AllwaysOverwrite" is found,
// "AlwaysOverwrite" gives nullptr. The pointer leads into the constant table, so the caller must
// not delete it.
const PrefColumn* findPrefColumn(const QString& wanted)
{
    for (const PrefColumn& column : columns) {
        if (name(column) == wanted)
            return &column;
    }
    return nullptr;
}

std::span<const PrefColumn> ownSettings()
{
    return settings;
}

// The two tables are searched separately: "WindowSplitLeft" is found here but not by
// findPrefColumn().
const PrefColumn* findOwnSetting(const QString& wanted)
{
    for (const PrefColumn& setting : settings) {
        if (name(setting) == wanted)
            return &setting;
    }
    return nullptr;
}

// Builds one definition per entry, for example "DateExpirationDays Integer NOT NULL DEFAULT 7", or
// just "DefaultLanguage Text" where neither flag nor default is set. Some columns, such as
// FileNameFormatString, are NOT NULL without a default, so an insert has to supply them.
QString preferencesTableSql()
{
    QStringList definitions;
    for (const PrefColumn& column : columns) {
        QString definition = name(column) + u' ' + QString::fromLatin1(column.declaredType);
        if (column.notNull)
            definition += u" NOT NULL"_s;
        if (column.declaredDefault)
            definition += u" DEFAULT "_s + QString::fromLatin1(column.declaredDefault);
        definitions << definition;
    }
    return u"CREATE TABLE preferences ("_s + definitions.join(u", "_s) + u")"_s;
}

// A refused value leaves `prefs` untouched, because each check comes before the assignment. Only
// the memory copy changes; savePreferences() makes it permanent.
QString setPrefFromText(Prefs& prefs, const PrefColumn& column, const QString& value)
{
    switch (column.type()) {
    case PrefColumn::Type::Boolean: {
        // Surrounding spaces and case are ignored, so " TRUE " sets the field, while "2" or "yes"
        // is refused.
        const QString lowered = value.trimmed().toLower();
        if (lowered == u"1"_s || lowered == u"true"_s)
            prefs.*std::get<bool Prefs::*>(column.member) = true;
        else if (lowered == u"0"_s || lowered == u"false"_s)
            prefs.*std::get<bool Prefs::*>(column.member) = false;
        else
            return name(column) + u" takes 0 or 1 (or true/false), not \""_s + value + u"\"."_s;
        return {};
    }
    case PrefColumn::Type::Integer: {
        bool ok = false;
        // Parsed as 64 bits and compared before the cast to int, so "3000000000" is refused as out
        // of range instead of wrapping to a negative number. For DateExpirationDays, with its
        // range of -1 to 365, "-1" is accepted and "366" is not.
        const qlonglong number = value.trimmed().toLongLong(&ok);
        if (!ok || number < column.minimum || number > column.maximum)
            return name(column) + u" takes a whole number from "_s + QString::number(column.minimum) +
                   u" to "_s + QString::number(column.maximum) + u", not \""_s + value + u"\"."_s;
        // Variants are equal when they hold the same alternative and the same value, so this
        // matches exactly one entry. It takes the setter to keep the derived provider fields in
        // step.
        if (column.member == PrefColumn::Member(&Prefs::DataProviders))
            prefs.setDataProviders(int(number));
        else
            prefs.*std::get<int Prefs::*>(column.member) = int(number);
        return {};
    }
    case PrefColumn::Type::Text:
        // Text is stored untrimmed, since spaces can be part of a format. Only nullable columns
        // accept an empty text: AutoLogPath can be cleared, FileNameFormatString cannot.
        if (column.notNull && value.isEmpty())
            return name(column) + u" cannot be empty."_s;
        prefs.*std::get<QString Prefs::*>(column.member) = value;
        return {};
    }
    return {};
}

QString prefToText(const Prefs& prefs, const PrefColumn& column)
{
    const QVariant value = column.get(prefs);
    // A QVariant holding a bool would turn into "true" or "false"; the digits match what the table
    // stores, and setPrefFromText() accepts them back.
    if (column.type() == PrefColumn::Type::Boolean)
        return value.toBool() ? u"1"_s : u"0"_s;
    return value.toString();
}

Status insertDefaultPreferences(const Database& db, const QRect& window)
{
    // The row is filled from the initializers in Prefs, not from the declared defaults of the
    // columns, so changing declaredDefault alone does not change what is written here.
    Prefs defaults;
    defaults.WindowLeft = window.x();
    defaults.WindowTop = window.y();
    defaults.WindowWidth = window.width();
    defaults.WindowHeight = window.height();

    QStringList names;
    QStringList parameters;
    for (const PrefColumn& column : columns) {
        names << name(column);
        parameters << QString::fromLatin1(parameter(column));
    }
    // The delete and the insert belong together: if the insert fails, the rollback brings the old
    // row back.
    Transaction transaction(db);
    if (Status status = db.exec(u"DELETE FROM preferences"_s); !status)
        return status;
    Statement insert = db.prepare(u"INSERT INTO preferences ("_s + names.join(u", "_s) + u") VALUES ("_s +
                                  parameters.join(u", "_s) + u")"_s);
    // The name returned by parameter() is a temporary that lives until the end of this call. Bind
    // results are not checked one by one, because Statement keeps its first failure and run()
    // below reports it.
    for (const PrefColumn& column : columns)
        insert.bind(parameter(column).constData(), column.get(defaults));
    if (Status status = insert.run(); !status)
        return status;
    return transaction.commit();
}

// On failure `prefs` may be partly filled: an error while reading `kelvo_settings` comes after the
// fields of `preferences` have been set.
Status loadPreferences(const Database& db, Prefs& prefs)
{
    QStringList names;
    for (const PrefColumn& column : columns)
        names << name(column);
    Statement select = db.prepare(u"SELECT "_s + names.join(u", "_s) + u" FROM preferences LIMIT 1"_s);
    // next() is false both for an empty table and for an error. A status that is still ok means
    // there was no row, which is turned into a failure of its own.
    if (!select.next())
        return select.status().ok() ? Status::failure(u"The preferences row is missing."_s) : select.status();
    // The SELECT lists the names in the order of `columns`, so result column i belongs to
    // columns[i].
    for (int i = 0; i < int(columns.size()); ++i) {
        const bool isText = columns[i].type() == PrefColumn::Type::Text;
        // A NULL replaces the default in the field rather than keeping it: WindowLeft becomes 0, a
        // boolean false, and DefaultLanguage an empty text instead of "en".
        setFromVariant(prefs, columns[i],
                       select.isNull(i) ? (isText ? QVariant(QString()) : QVariant(0)) : select.value(i));
    }
    // The loop wrote DataProviders straight into its field, so the values derived from it are
    // computed here.
    prefs.setDataProviders(prefs.DataProviders);

    const Result<bool> stored = db.hasTable(u"kelvo_settings"_s);
    // Without the table, status() is ok and loading ends in success with the own settings
    // unchanged; if the lookup itself failed, its error is returned.
    if (!stored.ok() || !*stored)
        return stored.status();
    Statement value = db.prepare(u"SELECT value FROM kelvo_settings WHERE name = :name"_s);
    for (const PrefColumn& setting : settings) {
        // After a row was found, the statement is still in the middle of its run, and SQLite
        // refuses new bindings until it is reset.
        value.reset();
        value.bind(":name", name(setting));
        if (value.next())
            setFromVariant(prefs, setting, value.value(0));
        else if (!value.status())
            return value.status();
    }
    return {};
}

Status savePreferences(const Database& db, const Prefs& prefs)
{
    QStringList assignments;
    for (const PrefColumn& column : columns)
        assignments << name(column) + u" = "_s + QString::fromLatin1(parameter(column));
    // There is no WHERE clause because the table holds a single row. If that row is missing, the
    // update changes nothing and still succeeds.
    Statement update = db.prepare(u"UPDATE preferences SET "_s + assignments.join(u", "_s));
    for (const PrefColumn& column : columns)
        update.bind(parameter(column).constData(), column.get(prefs));
    // Starts before the first statement runs, so that the row and the own settings are saved
    // together or not at all. SQLite also rolls back a table created inside a transaction.
    Transaction transaction(db);
    if (Status status = update.run(); !status)
        return status;
    // Has to come before the prepare below, which would fail on a database that does not have the
    // table yet.
    if (Status status = db.exec(createOwnSettings); !status)
        return status;
    Statement store = db.prepare(storeOwnSetting);
    for (const PrefColumn& setting : settings) {
        // One prepared statement serves all settings; the reset makes it ready for the next pair
        // of name and value.
        store.reset();
        store.bind(":name", name(setting)).bind(":value", setting.get(prefs));
        if (Status status = store.run(); !status)
            return status;
    }
    return transaction.commit();
}

// The statements are not joined in a transaction, so the window's position and size can be stored
// even when the width of the left side cannot. No Prefs object is updated here: a later
// savePreferences() writes the window fields of the Prefs it is given over these values.
void saveWindowGeometry(const Database& db, const QRect& window, int splitLeft)
{
    // Failing, the window opens where it was before: nothing else depends on it.
    if (splitLeft > 0 && db.exec(createOwnSettings).ok())
        (void)db.exec(storeOwnSetting, {{":name", u"WindowSplitLeft"_s}, {":value", splitLeft}});
    (void)db.exec(u"UPDATE preferences SET WindowHeight = :WindowHeight, WindowLeft = :WindowLeft, "
                  u"WindowTop = :WindowTop, WindowWidth = :WindowWidth"_s,
                  {{":WindowHeight", window.height()},
                   {":WindowLeft", window.x()},
                   {":WindowTop", window.y()},
                   {":WindowWidth", window.width()}});
}

} // namespace kelvo::db

#pragma once

#include "Database.h"
#include "ReplaceChars.h"

#include <QRect>
#include <QString>

#include <span>
#include <variant>

namespace kelvo::db {

// The single row of `preferences`, kept in memory for the run. Field names are the column
// names, but spelt correctly where a column's name is misspelt (AllwaysOverwrite,
// DefaultContinousNumbering, CreationDate_EspisodeFirstAired, SaveExtra_EpsiodeNFO): the
// stored names stay as existing databases hold them, and prefColumns() maps one to the other.
struct Prefs
{
    bool EnableFFprobe = false;
    bool AutoDetectShow = true;
    bool AutodetectAddToHistory = true;
    bool AutodetectAddToHardLinks = true;
    bool AutoDetectCurrentShowOnly = false;
    bool AlwaysOverwrite = false;
    bool NeverOverwriteNFOandIMG = false;
    bool EnableHints = true;
    bool ShowNotifications = true;
    bool EnhancedSearch = true;
    bool SaveWindowsSizePosition = false;

    int WindowLeft = 0;
    int WindowTop = 0;
    int WindowWidth = 0;
    int WindowHeight = 0;

    bool AutoSortAddedFiles = false;
    bool ClearListsOnNewShow = true;
    QString DefaultLanguage = QStringLiteral("en");

    bool AutoDownloadEpisodes = true;
    bool DefaultDVDSort = false;
    bool DefaultContinuousNumbering = false;
    bool AllowAudioFiles = false;
    int DisplayEpisodeInListAs = 0;
    int OpenSettingsWith = 0;

    bool EnableInlineFilenameEditing = false;
    bool AddMetaData = false;
    bool MetaDataTitleIsFilename = true;
    QString MetaDataTitleFormatString = QStringLiteral("%NFY - %SZx%EZ[x%EZ] - %T");
    QString FileNameFormatString = QStringLiteral("%NFY - %SZx%EZ[x%EZ] - %T");

    bool TVShowYearFirstSeasonFirstEpisode = true;
    bool ShowRenameWarning = true;
    bool ShowRenameSummary = true;
    bool CreateLogFile = false;
    bool AutoLog = false;
    QString AutoLogPath;

    bool AutoLogPath_ShortPathEfficient = false;
    bool RenameSimilarNamedFiles = true;
    bool SeasonNrAtLeast2Chars = true;
    bool NoZerosForSeason0 = false;
    bool IgnoreSeason0ForEpisodes = true;
    bool ReplaceH264 = false;
    bool ClearListsAfterRename = false;
    int SetCapsTitles = 0;
    int SetCapsExtensions = 0;

    bool CreationDate_EpisodeFirstAired = true;
    bool MoveToFolder = false;
    QString MoveToFolder_PathFormat = QStringLiteral("%N (%Y)/Season %SZ/");
    QString MoveToFolder_Base = QStringLiteral("(currentdir)");
    bool MoveToFolder_ShortPathEfficient = true;
    bool SaveExtra_ShowBannerAndNFO = false;
    bool SaveExtra_EpisodeNFO = false;

    int DateExpirationDays = 7;
    bool ShowNameStripColon = false;
    ReplaceCharList ReplaceChars;
    bool CompactDBOnClose = false;
    int AfterFileMove = 0;
    int DataProviders = 31;

    // Derived from DataProviders whenever it changes (see setDataProviders).
    int EnabledProviders = 31;
    int EnabledProviderCount = 3;

    bool CheckForUpdates = false;
    bool GrabMissingFromTVDB = true;

    // Settings of this program's own, kept in `kelvo_settings` (see ownSettings()).
    bool AutoDetectExtended = true;
    int WindowSplitLeft = 0; // the width of the main window's left side; 0: not set

    // Keeps DataProviders, EnabledProviders and EnabledProviderCount consistent.
    void setDataProviders(int value);
};

// One column of `preferences`: its declaration and the field that mirrors it.
struct PrefColumn
{
    enum class Type
    {
        Boolean,
        Integer,
        Text
    };
    using Member = std::variant<bool Prefs::*, int Prefs::*, QString Prefs::*>;

    const char* name;
    const char* declaredType; // as written in the table definition ("Boolean", "BOOLEAN", ...)
    bool notNull;
    const char* declaredDefault; // nullptr when the column has none
    Member member;
    int minimum = 0; // allowed range for integers
    int maximum = 0;

    Type type() const;
    QVariant get(const Prefs& prefs) const;
};

// The 58 columns in creation order.
std::span<const PrefColumn> prefColumns();
const PrefColumn* findPrefColumn(const QString& name);

// Settings the `preferences` table has no column for. They live in a table of their own,
// `kelvo_settings` (name, value), created when first written, so that a database file keeps
// the preferences table every other reader of it knows. Same shape as the columns, so that
// they are read, shown and set the same way.
std::span<const PrefColumn> ownSettings();
const PrefColumn* findOwnSetting(const QString& name);

// The CREATE TABLE statement of `preferences`.
QString preferencesTableSql();

// Writes `value` (as typed by a user) into the field of `column` after checking its type
// and range. Returns an empty text on success, otherwise why the value was refused.
QString setPrefFromText(Prefs& prefs, const PrefColumn& column, const QString& value);
// The value as the CLI shows it: booleans and integers as numbers, texts as they are.
QString prefToText(const Prefs& prefs, const PrefColumn& column);

// Replaces the row by the default row; the window fields take `window`.
Status insertDefaultPreferences(const Database& db, const QRect& window);
// Reads the single row; NULL texts read as empty, NULL integers as 0. Own settings that
// were never written keep their defaults.
Status loadPreferences(const Database& db, Prefs& prefs);
// One UPDATE of all 58 columns, and the own settings, in one transaction.
Status savePreferences(const Database& db, const Prefs& prefs);
// Stores the main window's position and size, and the width of its left side (0 leaves it as
// it was); failures are of no consequence to the caller.
void saveWindowGeometry(const Database& db, const QRect& window, int splitLeft = 0);

} // namespace kelvo::db

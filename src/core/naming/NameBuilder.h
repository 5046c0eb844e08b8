#pragma once

#include "db/Database.h"
#include "db/Prefs.h"

#include <QString>

namespace kelvo::naming {

// Everything one rendering of a format string can refer to.
struct NameValues
{
    QString showName;
    QString showNameWithYear;
    QString showYear;
    QString tvdbId;
    QString title;
    QString firstAired;
    bool yearByDefault = false;
    int season = 0;
    int seasonWidth = 1;
    int episode = 0;
    int episodeWidth = 1;
    QString audioCodec;
    QString audioChannels;
    QString audioLayout;
    QString videoCodec;
    QString videoResolution;
    QString videoFormat;
    QString extension; // with its leading period
};

// The sample episode of the previews, and the second episode of the merged preview.
NameValues previewSample();
NameValues previewSecondEpisode();

// Which numbers of an episode a name uses.
struct EpisodeOrder
{
    bool dvd = false;
    bool continuous = false;
};

inline constexpr char nameBuildingFailed[] = "NAME BUILDING FAILED";

// Builds file names, folder paths, metadata titles and previews from format strings such as
// "%NFY - %SZx%EZ[x%EZ] - %T". Reads episodes of `language` from the database; the
// preferences decide capitals, padding, codec names and the replacement characters.
class NameBuilder
{
public:
    static constexpr qint64 singlePreview = -1;
    static constexpr qint64 mergedPreview = -2;

    NameBuilder(const db::Database& db, const db::Prefs& prefs, QString language);

    // `episodeId` ≥ 0 reads that episode: as a rename-list row with its merged episodes and
    // paired file when `fromRenameList`, else the bare episode in `order`. Negative ids build
    // the previews. File names never contain "/"; folder paths (`keepSlashes`) never contain
    // "." or ".." folders.
    QString buildNewName(const QString& format, qint64 episodeId, bool fromRenameList, EpisodeOrder order,
                         bool addExtension, bool keepSlashes);

    // The same for the rename-list row stored under `rowId` (its SQLite row id), which spares
    // looking the row up by episode.
    QString buildRenameRowName(const QString& format, qint64 episodeId, qint64 rowId);

    // One format (or repeat block) rendered with one set of values; empty when it has no code.
    QString replaceFormatCodes(const QString& format, const NameValues& values, bool keepSlashes) const;
    // The replacement characters, in order; pairs with "/" are skipped for folder paths.
    QString applyReplaceChars(QString text, bool keepSlashes) const;

    const QString& language() const { return m_language; }

private:
    QList<NameValues> readEpisodes(qint64 episodeId, bool fromRenameList, EpisodeOrder order);
    QString capitalised(const QString& text) const;
    QString padded(int number, int width, bool isSeason) const;

    const db::Database& m_db;
    const db::Prefs& m_prefs;
    QString m_language;
    db::Statement m_renameListQuery;
    db::Statement m_renameRowQuery;
    qint64 m_rowHint = -1;
    db::Statement m_episodeQuery;
};

} // namespace kelvo::naming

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
    // the previews. File names never contain "/"; in folder paths (`keepSlashes`) episode data
    // never makes a "." or ".." folder or an absolute path, while the format's own folders
    // ("../sorted/%N/") stay as written.
    QString buildNewName(const QString& format, qint64 episodeId, bool fromRenameList, EpisodeOrder order,
                         bool addExtension, bool keepSlashes);

    // The same for the rename-list row stored under `rowId` (its SQLite row id), which spares
    // looking the row up by episode.
    QString buildRenameRowName(const QString& format, qint64 episodeId, qint64 rowId);

    // The name with extension that the bare episode `episodeId` would give a file carrying the
    // sample media values and extension of the previews: what a user sees projected before
    // any file is paired.
    QString buildSampleFileName(const QString& format, qint64 episodeId, EpisodeOrder order);

    // One format (or repeat block) rendered with one set of values; empty when it has no code.
    QString replaceFormatCodes(const QString& format, const NameValues& values, bool keepSlashes) const;
    // The replacement characters, in order; pairs with "/" are skipped for folder paths.
    // Search texts match without regard to the case of ASCII letters only.
    QString applyReplaceChars(QString text, bool keepSlashes) const;

    const QString& language() const { return m_language; }

private:
    // Text with, per character, whether it comes from episode data rather than the format.
    struct Marked
    {
        QString text;
        QByteArray fromData;
        void append(QStringView part, bool data);
        void append(const Marked& other);
    };

    QList<NameValues> readEpisodes(qint64 episodeId, bool fromRenameList, EpisodeOrder order);
    QList<NameValues> readRenameRow(qint64 episodeId);
    QList<NameValues> runQuery(db::Statement& query, bool fromRenameList);
    QString capitalised(const QString& text) const;
    QString padded(int number, int width, bool isSeason) const;
    // Renders the codes of `format`, whose pieces between the `cuts` are rendered apart (a
    // code never spans a cut); `outCuts` gets where each cut landed. False when no code was
    // there, in which case the rendering is empty.
    bool renderCodes(QStringView format, const QList<qsizetype>& cuts, const NameValues& values, Marked& out,
                     QList<qsizetype>* outCuts) const;
    void replaceChars(Marked& text, bool keepSlashes) const;

    const db::Database& m_db;
    const db::Prefs& m_prefs;
    QString m_language;
    db::Statement m_renameListQuery;
    db::Statement m_renameRowQuery;
    db::Statement m_episodeQuery;
    qint64 m_rowHint = -1;
    bool m_sampleFile = false;
};

} // namespace kelvo::naming

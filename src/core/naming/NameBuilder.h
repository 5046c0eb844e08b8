#pragma once

#include "db/Database.h"
#include "db/Prefs.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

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
    // The key of one of a show's alternative orders ("TMDB:5b11…", "TVMAZE:12"), empty for
    // none. The episodes it lists take its numbers, the show's others keep their aired ones;
    // `dvd` then does not apply. Episodes of other shows are not touched by it.
    QString alternative;

    friend bool operator==(const EpisodeOrder&, const EpisodeOrder&) = default;
};

// How a name is finished.
struct NameOptions
{
    bool addExtension = false; // the file's extension (or the sample's), in the chosen case
    bool keepSlashes = false;  // a folder path: the format's "/" make folders
};

inline constexpr char nameBuildingFailed[] = "NAME BUILDING FAILED";

// Renders format strings such as "%NFY - %SZx%EZ[x%EZ] - %T" from values alone: no database,
// so it serves the previews on any thread. The preferences decide capitals, padding, codec
// names and the replacement characters.
class NameRenderer
{
public:
    explicit NameRenderer(const db::Prefs& prefs) : m_prefs(prefs) {}

    // `episodes` holds the main episode first, then those merged into it, which fill the
    // repeat blocks; without episodes the name is "NAME BUILDING FAILED". File names never
    // contain "/"; in folder paths (`keepSlashes`) episode data never makes a "." or ".."
    // folder or an absolute path, while the format's own folders ("../sorted/%N/") stay as
    // written.
    QString render(const QString& format, const QList<NameValues>& episodes, NameOptions options = {}) const;
    // The values of the previews: the sample episode, and a second one merged into it.
    static QList<NameValues> preview(bool merged);

    // One format (or repeat block) rendered with one set of values; empty when it has no code.
    QString replaceFormatCodes(const QString& format, const NameValues& values, bool keepSlashes) const;
    // The replacement characters, in order; pairs with "/" are skipped for folder paths.
    // Search texts match without regard to the case of ASCII letters only.
    QString applyReplaceChars(QString text, bool keepSlashes) const;

private:
    // Text with, per character, whether it comes from episode data rather than the format.
    struct Marked
    {
        QString text;
        QByteArray fromData;
        void append(QStringView part, bool data);
        void append(const Marked& other);
    };

    // The widths a format forces on season and episode numbers ("%S3"), −1 where it forces
    // none, and the least width of "%SZ" and "%EZ".
    struct Widths
    {
        int forcedSeason = -1;
        int forcedEpisode = -1;
        int minimum = 1;
    };

    QString capitalised(const QString& text) const;
    std::optional<QString> mediaValue(QChar letter, const NameValues& values) const;
    qsizetype codeAt(QStringView text, qsizetype i, const Widths& widths, const NameValues& values,
                     QString& value) const;
    QString padded(int number, int width, bool isSeason) const;
    // Renders the codes of `format`, whose pieces between the `cuts` are rendered apart (a
    // code never spans a cut); `outCuts` gets where each cut landed. False when no code was
    // there, in which case the rendering is empty.
    bool renderCodes(QStringView format, const QList<qsizetype>& cuts, const NameValues& values, Marked& out,
                     QList<qsizetype>* outCuts) const;
    QList<Marked> renderBlocks(QStringView format, const QList<qsizetype>& blockStarts,
                               const QList<qsizetype>& blockLengths, const QList<NameValues>& others,
                               bool keepSlashes) const;
    void replaceChars(Marked& text, bool keepSlashes) const;
    static void keepInside(QString& name, QByteArray& fromData);

    const db::Prefs& m_prefs;
};

// Reads the values names are made of from the database, in one catalogue language. Its
// statements are prepared once and reused: thousands of names are read in a row.
class NameReader
{
public:
    NameReader(const db::Database& db, QString language) : m_db(db), m_language(std::move(language)) {}

    // The bare episode with the numbers of `order`; empty when it is not cached.
    QList<NameValues> episode(qint64 episodeId, EpisodeOrder order);
    // The rename-list entry of `episodeId` with its merged episodes and its paired file, in
    // the order the entry chose; empty when there is none. `rowId`, the entry's SQLite row id
    // when known, spares looking it up by episode.
    QList<NameValues> renameRow(qint64 episodeId, qint64 rowId = -1);
    // Every entry of the rename list as renameRow() gives it, handed to `take` with its row id:
    // two passes over the list and its merged episodes, where an entry at a time costs two
    // lookups of its own. The failure when the list could not be read.
    db::Status eachRenameRow(const std::function<void(qint64 rowId, QList<NameValues>&)>& take);

    const QString& language() const { return m_language; }

private:
    // The statement for one entry (`rowCondition` names it) or, empty, for all of them.
    db::Statement prepareRenameRows(const QString& rowCondition) const;
    QList<NameValues> runQuery(db::Statement& query, bool fromRenameList);
    static NameValues readValues(const db::Statement& query, bool fromRenameList);
    // Lowest season, then episode, first: the main values come from there.
    static void sortEpisodes(QList<NameValues>& rows);

    const db::Database& m_db;
    QString m_language;
    db::Statement m_renameListQuery;
    db::Statement m_renameRowQuery;
    db::Statement m_episodeQuery;
};

// The names of cached episodes and rename-list entries: what the reader finds, rendered.
class NameBuilder
{
public:
    NameBuilder(const db::Database& db, const db::Prefs& prefs, QString language)
        : m_reader(db, std::move(language)), m_renderer(prefs), m_prefs(prefs)
    {
    }

    // The bare episode in `order`.
    QString episodeName(const QString& format, qint64 episodeId, EpisodeOrder order,
                        NameOptions options = {});
    // The rename-list entry of `episodeId` (see NameReader::renameRow()).
    QString renameRowName(const QString& format, qint64 episodeId, NameOptions options = {},
                          qint64 rowId = -1);
    // The name of every rename-list entry, by row id.
    db::Result<QHash<qint64, QString>> renameRowNames(const QString& format, NameOptions options = {});
    // The name with extension that the bare episode `episodeId` would give a file carrying the
    // sample media values and extension of the previews: what a user sees projected before
    // any file is paired.
    QString sampleFileName(const QString& format, qint64 episodeId, EpisodeOrder order);

    const NameRenderer& renderer() const { return m_renderer; }
    const QString& language() const { return m_reader.language(); }

private:
    QString renderRead(const QString& format, QList<NameValues>& episodes, NameOptions options) const;

    NameReader m_reader;
    NameRenderer m_renderer;
    const db::Prefs& m_prefs;
};

} // namespace kelvo::naming

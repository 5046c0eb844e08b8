#pragma once

#include "db/Status.h"
#include "naming/NameBuilder.h"
#include "providers/Provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelvo::app {
class Feedback;
}

namespace kelvo::renamelist {

// What the main window decides for the list: the catalogue language, the episode order and
// numbering chosen now, and the show on screen.
struct ListContext
{
    QString language = QStringLiteral("en");
    naming::EpisodeOrder order;
    providers::LongShowId currentShow;
};

// One entry of Selected Episodes.
struct EpisodeEntry
{
    qint64 episodeId = 0;
    int row = 0;
    qint64 fileId = 0;
    QString gridText;
    QString cleanFileName; // the new base name
    bool titleManual = false;
    int linkedCount = 0;
    QString text() const; // merge mark + grid text
};

// One entry of Selected Files.
struct FileEntry
{
    qint64 fileId = 0;
    int row = 0;
    QString cleanFileName;
    QString fullFileName;
    QString sortText;
    QString error; // notes: probe errors and AutoDetect's reasoning
    QString detectedTitle;
    QString hint() const;
};

// The counts behind the status line.
struct ListCounts
{
    int episodes = 0;
    int linked = 0;
    int files = 0;
    bool canRename() const { return episodes == files && episodes > 0; }
};

// The result of the duplicate check of one episode.
struct DuplicateCount
{
    int direct = 0;
    int linked = 0;
    QString title;
};

enum class Side
{
    Episodes,
    Files
};

// The rows a command changed, where it can say: on both sides, the entries outside rows
// `first`…`last` kept their rows, partners and texts. `whole` when it cannot say.
struct RowSpan
{
    int first = 0;
    int last = -1; // below `first`: nothing changed
    bool whole = true;
};

// The entries of both sides on a span of rows, as far as each side reaches: they are the
// entries at positions `first`… of each side in order.
struct SpanEntries
{
    int first = 0;
    QList<EpisodeEntry> episodes;
    QList<FileEntry> files;
};

// The paired lists of episodes and files. The tables are the truth: every command changes
// them, then numbers both sides 0, 1, 2 … in their order and pairs row i with row i. A
// command that fails says what it was doing ("The files could not be removed from the list:
// …") and leaves the tables as they were before its last unit of work.
class RenameList
{
public:
    RenameList(const db::Database& db, const db::Prefs& prefs, app::Feedback& feedback);

    ListContext& context() { return m_context; }

    QList<EpisodeEntry> episodes() const;
    QList<FileEntry> files() const;
    ListCounts counts() const;
    // The entries of `span`, for a caller that holds the list as it was before the command that
    // changed them. None when the span is whole, or when the entries above it do not number
    // `first`: positions and rows then differ, and the list is to be read whole.
    db::Result<std::optional<SpanEntries>> entries(const RowSpan& span) const;

    // Rows 0… in the present order on both sides, then pairs by position.
    db::Status renumberAndPair();
    // New names and grid texts of all episode entries (typed names stay), then renumbers.
    db::Status regenerateEpisodeNames();

    DuplicateCount countEpisodeInList(qint64 episodeId) const;
    // Appends one entry with the given order and texts, paired with `fileId` (0: with none).
    db::Status addEpisodeToList(qint64 episodeId, naming::EpisodeOrder order, const QString& gridText,
                                const QString& cleanFileName, qint64 fileId = 0);
    // Adds episodes of the found list, refusing those already in the list (directly or
    // merged) with a notification. Returns how many were added.
    int addEpisodes(const QList<qint64>& episodeIds);

    db::Status removeEpisodes(const QList<qint64>& episodeIds);
    db::Status removeFiles(const QList<qint64>& fileIds);
    db::Status clear(bool episodes, bool files);
    db::Status clearAll();
    db::Status sortEpisodes();
    db::Status autoSortFiles();
    // Moves the selected entries, as one block, one row up or down (or to just above
    // `targetRow`); the other side stays, so pairs change. Done, `changed` holds the rows
    // between the block's old and new place.
    db::Status moveUp(Side side, const QList<qint64>& ids, RowSpan* changed = nullptr);
    db::Status moveDown(Side side, const QList<qint64>& ids, RowSpan* changed = nullptr);
    db::Status moveTo(Side side, const QList<qint64>& ids, int targetRow, RowSpan* changed = nullptr);
    // An inline edit of an entry's new name; an empty text brings back the built one. Done,
    // `changed` holds the entry's row.
    db::Status editName(qint64 episodeId, const QString& text, RowSpan* changed = nullptr);
    // Merges the entries into the first one (links flattened into one level); ids that are not
    // entries of the list are left out.
    db::Status merge(const QList<qint64>& episodeIds);

    // Appends a line to a file's note; a note that cannot be stored is said in the log.
    void noteFile(qint64 fileId, const QString& text, bool lineBreak = true);
    // Appends `text` to a file's note as it stands; the failure is the caller's to report.
    db::Status appendNote(qint64 fileId, const QString& text);
    // The AutoDetect log of this run of the program: each entry goes to the feedback, and is
    // kept here too unless the feedback's receiver keeps the log itself (the window does).
    void log(const QString& entry);
    QStringList autoDetectLog() const;
    void setKeepLog(bool keep) { m_keepLog = keep; }

    naming::NameBuilder& names();

private:
    // The steps of the commands above, whose failures the public commands describe.
    db::Status renumber();
    db::Status regenerateNames();

    const db::Database& m_db;
    const db::Prefs& m_prefs;
    app::Feedback& m_feedback;
    ListContext m_context;
    // The log as UTF-8 and where each entry ends: an import of 50,000 files logs some 750,000
    // entries, and as many strings would hold twice the room and slow every allocation after.
    QByteArray m_log;
    QList<qsizetype> m_logEnds;
    bool m_keepLog = true;
    std::unique_ptr<naming::NameBuilder> m_names;
    // The copies episodes() and files() handed out last, whose texts the next ones share.
    mutable QList<EpisodeEntry> m_lastEpisodes;
    mutable QList<FileEntry> m_lastFiles;
    // Statements of the steps that run once per imported file, prepared once.
    mutable db::Statement m_episodeQuery;
    mutable db::Statement m_equivalentsQuery;
    mutable db::Statement m_duplicateQuery;
    std::optional<db::Statement> m_addEpisode;
    std::optional<db::Statement> m_nextRow;
    std::optional<db::Statement> m_entryOrder;
    std::optional<db::Statement> m_noEntryOrder;
    std::optional<db::Statement> m_note;
};

// The merge mark of an entry with `linked` merged episodes ("⑶ " for three in all).
QString mergeMark(int linked);
// The text without a leading merge mark.
QString withoutMergeMark(const QString& text);

} // namespace kelvo::renamelist

#pragma once

#include "Core.h"
#include "catalogue/EpisodeDetails.h"
#include "catalogue/EpisodeOrders.h"
#include "db/History.h"
#include "providers/Languages.h"
#include "rename/Undo.h"

#include <QImage>

#include <optional>

// The work the main window sends to the worker, one named function per job. Each runs on
// the worker thread with the session's core objects and returns a value the window shows. A
// result with a `status` that failed is reported to the user by the job machinery (see
// Worker), once; the window only shows what came back.
namespace kelvo::ui::jobs {

// A show as the details panel shows it.
struct ShowView
{
    providers::LongShowId id;
    std::optional<catalogue::ShowDetails> details;
    QImage banner;                    // read from the artwork folder, never downloaded here
    bool stopped = false;             // the user stopped the job: nothing follows from it
    std::optional<ListSnapshot> list; // the rename list, when the job emptied it
    db::Status status;                // of emptying it
};

// A change of the rename list and the list as it then is: whole, or (`patch`, with `list` left
// empty) the rows the change made anew alone.
struct ListOutcome
{
    db::Status status;
    ListSnapshot list;
    std::optional<ListPatch> patch;
};

// A show's episodes as the list shows them, in the order the show is listed in (its
// remembered choice, else the window's), with the alternative orders known for it so far.
struct EpisodesView
{
    providers::LongShowId show;
    QList<catalogue::EpisodeListEntry> entries;
    bool stopped = false;
    std::optional<ListSnapshot> list; // the rename list, when the job emptied it
    db::Status status;                // of emptying it
    naming::EpisodeOrder order;       // the order the entries are in
    catalogue::ShowOrders orders;     // the show's other orders, as far as known
};

// The found shows; `stopped` when the user stopped the search.
struct SearchView
{
    QList<providers::SearchResultEntry> found;
    bool stopped = false;
};

struct UndoOutcome
{
    rename::UndoReport report; // reported by the window itself, with each file's problem
    ListSnapshot list;
};

template <class T> struct Read
{
    db::Status status;
    T value;
};

// Shows and episodes
// The Search command; `current` is the show the window shows (none once the search text was
// typed into), which a search while it is current lists alone.
SearchView searchShows(Core& core, const QString& text, const QString& language,
                       providers::LongShowId current);
// Makes the show current; `clearLists` empties both rename lists first (another show).
ShowView selectShow(Core& core, providers::LongShowId id, const QString& language, bool clearLists);
ShowView forceRefresh(Core& core, providers::LongShowId id, const QString& language);
// The current show's episodes, fetched when the cache is old; the order becomes the list's.
// `clearLists` empties both rename lists first. The show's remembered order holds over `order`.
EpisodesView getEpisodes(Core& core, const QString& language, naming::EpisodeOrder order, bool clearLists);
// The current show's episodes listed again after the user chose `order` (remembered for the
// show; nothing is remembered without a current show).
EpisodesView listEpisodes(Core& core, const QString& language, naming::EpisodeOrder order);
// Remembers `order` as the current show's choice; nothing without a current show.
db::Status rememberOrder(Core& core, const naming::EpisodeOrder& order);
// The alternative orders of `show`, their list fetched when it is missing or old.
catalogue::ShowOrders showOrders(Core& core, providers::LongShowId show, const QString& language);
QList<bool> selectSeason(Core& core, const QList<catalogue::EpisodeListEntry>& entries,
                         const QList<bool>& selection, qint64 episodeId, const naming::EpisodeOrder& order);
std::optional<catalogue::EpisodeDetails> episodeDetails(Core& core, qint64 episodeId,
                                                        naming::EpisodeOrder order);

// The rename list
// The list as it is, whole: for a window that holds another than the one a patch is for.
ListOutcome readList(Core& core);
ListOutcome addEpisodes(Core& core, const QList<qint64>& episodeIds);
// Files and folders as dropped: folders are scanned here, what cannot be taken is named.
ListOutcome importPaths(Core& core, const QStringList& paths);
ListOutcome removeFromList(Core& core, renamelist::Side side, const QList<qint64>& ids);
ListOutcome moveInList(Core& core, renamelist::Side side, const QList<qint64>& ids, bool up);
ListOutcome moveBlock(Core& core, renamelist::Side side, const QList<qint64>& ids, int above);
ListOutcome clearList(Core& core, bool episodes, bool files);
ListOutcome sortFiles(Core& core);
ListOutcome sortEpisodes(Core& core);
ListOutcome editName(Core& core, qint64 episodeId, const QString& text);
ListOutcome mergeEpisodes(Core& core, const QList<qint64>& episodeIds);
ListOutcome regenerateNames(Core& core);
// The search language; the lists are emptied when the preferences ask for it.
ListOutcome changeLanguage(Core& core, const QString& code, bool clearLists);
// Probes the files that lack codec information, then builds the names again.
ListOutcome scanCodecs(Core& core);
ListOutcome renameFiles(Core& core);
UndoOutcome undoLastRename(Core& core, bool giveUp);
// What an undo would take back: how many files, and the first few as "new name → old name".
struct UndoPreview
{
    db::Status status;
    int count = 0;
    QStringList first;
};
UndoPreview undoPreview(Core& core, int names);

// AutoDetect's combinations of the list (one row's, or all of them)
db::Status addCombosToHardLinks(Core& core, std::optional<qint64> fileId);
db::Status addCombosToHistory(Core& core, std::optional<qint64> fileId);

// Settings and lists of the session
// The preferences record in force on the worker, replaced whole.
void usePreferences(Core& core, const db::Prefs& prefs);
Read<QList<db::HistoryEntry>> loadHistory(Core& core);
Read<QList<providers::Language>> loadLanguages(Core& core);

// Files
bool fileExists(const QString& path);
QString exportFileName(Core& core, providers::LongShowId id, const QString& language);
// Empty when written; otherwise why not.
QString saveExport(Core& core, providers::LongShowId id, const QString& language, naming::EpisodeOrder order,
                   const QString& path);

} // namespace kelvo::ui::jobs

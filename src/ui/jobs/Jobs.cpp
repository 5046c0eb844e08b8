/*
 * Carries out the window's commands on a Core and hands back values for display. Commands that
 * change the rename list run first, then go through listAfter, which copies the whole list, or
 * rowsAfter, which sends just the changed rows where it can. The show and episode commands share
 * the browser's current show and the list's context, whose show and order they set for later work.
 * Searches and listings ask the feedback about cancellation once the work has returned, to mark
 * the result as stopped.
 */
#include "Jobs.h"

#include "app/Session.h"
#include "catalogue/EpisodeSelection.h"
#include "providers/Artwork.h"
#include "rename/Export.h"
#include "rename/Journal.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kelvo::ui::jobs {

namespace {

// Callers pass the command itself as `status`, so it has finished before the snapshot is taken. A
// failed command sends the list too, and the window sees the state it left behind.
ListOutcome listAfter(Core& core, db::Status status)
{
    return {std::move(status), core.listSnapshot(), {}};
}

// After a command that changed the rows of `span` alone: those rows. A failed command, and a
// list whose rows cannot be sent alone, send the whole list.
ListOutcome rowsAfter(Core& core, db::Status status, const renamelist::RowSpan& span)
{
    if (!status)
        return listAfter(core, std::move(status));
    // The span must be the one the command has just filled in; the patch reads those rows as they
    // are now and counts as the next version.
    const db::Result<std::optional<ListPatch>> patch = core.listPatch(span);
    if (!patch.ok())
        return listAfter(core, patch.status().during(u"The changed rows of the list could not be read"_s));
    // No patch is not an error: the list has to go whole, for example when nothing was sent
    // before, and the status stays a success.
    if (!*patch)
        return listAfter(core, {});
    return {{}, {}, *patch};
}

ShowView withBanner(Core& core, providers::LongShowId id, std::optional<catalogue::ShowDetails> details)
{
    // Cancellation is read before the banner is loaded, so the flag describes the work that
    // fetched the details. Without details no banner is looked up and the image stays null.
    ShowView view{id, std::move(details), {}, core.feedback.cancelled(), {}, {}};
    if (view.details) {
        const QString banner =
            providers::artworkFileName(core.session.dataFolder(), id, providers::ArtworkKind::Banner);
        if (!banner.isEmpty())
            view.banner.load(banner);
    }
    return view;
}

} // namespace

SearchView searchShows(Core& core, const QString& text, const QString& language,
                       providers::LongShowId current)
{
    // A negative id stands for no show. The browser is also reset when its show differs from the
    // window's, so both start the search from the same state.
    if (current.value < 0 || current != core.browser.currentShow())
        core.browser.searchTextEdited(); // the window forgot the show when its text was typed into
    SearchView view{core.browser.search(text, language), false};
    view.stopped = core.feedback.cancelled();
    return view;
}

// The lists are cleared before the show is selected, and they stay cleared even if the selection
// then yields nothing. The returned status tells of the clearing alone; a failed selection shows
// as missing details.
ShowView selectShow(Core& core, providers::LongShowId id, const QString& language, bool clearLists)
{
    db::Status cleared;
    std::optional<ListSnapshot> list;
    if (clearLists) {
        cleared = core.list.clearAll();
        list = core.listSnapshot();
    }
    std::optional<catalogue::ShowDetails> details = core.browser.select(id, language);
    // Without details the context falls back to a default id, so the list does not go on working
    // with the show selected before.
    core.list.context().currentShow = details ? id : providers::LongShowId{};
    ShowView view = withBanner(core, id, std::move(details));
    view.list = std::move(list);
    view.status = std::move(cleared);
    return view;
}

ShowView forceRefresh(Core& core, providers::LongShowId id, const QString& language)
{
    // Only the cache is asked here: the browser's current show and the list's context stay as they
    // are.
    return withBanner(core, id, core.cache.forceRefresh(id, language));
}

namespace {

catalogue::EpisodeOrders episodeOrders(Core& core)
{
    return {core.session.database(), core.session.prefs(), &core.catalogues};
}

EpisodesView listInOrder(Core& core, providers::LongShowId id, const QString& language,
                         naming::EpisodeOrder order)
{
    catalogue::EpisodeOrders orders = episodeOrders(core);
    // The order asked for may be replaced by the one resolve returns. From here on that one is
    // used for the context, the entries and the view, so the three agree.
    order = orders.resolve(id, order, language);
    core.list.context().order = order;
    EpisodesView view;
    view.show = id;
    view.entries = core.cache.episodeList(id, language, order);
    view.stopped = core.feedback.cancelled();
    view.order = order;
    view.orders = orders.orders(id, language, false);
    return view;
}

} // namespace

// With no show selected this returns before the lists are cleared, so a command without a target
// costs the user nothing. Otherwise the clearing comes first, then the cache gets the episodes,
// and only then are they listed.
EpisodesView getEpisodes(Core& core, const QString& language, naming::EpisodeOrder order, bool clearLists)
{
    const providers::LongShowId id = core.browser.currentShow();
    if (id.value < 0)
        return {id, {}, false, {}, {}, order, {}};
    db::Status cleared;
    std::optional<ListSnapshot> list;
    if (clearLists) {
        cleared = core.list.clearAll();
        list = core.listSnapshot();
    }
    core.cache.getEpisodes(id, language);
    EpisodesView view = listInOrder(core, id, language, order);
    view.list = std::move(list);
    view.status = std::move(cleared);
    return view;
}

EpisodesView listEpisodes(Core& core, const QString& language, naming::EpisodeOrder order)
{
    // Set even when no show is selected; with one, listInOrder overwrites it with the resolved
    // order.
    core.list.context().order = order;
    const providers::LongShowId id = core.browser.currentShow();
    if (id.value < 0)
        return {id, {}, false, {}, {}, order, {}};
    // Failing, the choice holds for this run only: the list is shown in it all the same.
    (void)episodeOrders(core).remember(id, order);
    return listInOrder(core, id, language, order);
}

// Without a current show the order still goes into the context, and the result is a success
// because there is nothing to store it for.
db::Status rememberOrder(Core& core, const naming::EpisodeOrder& order)
{
    core.list.context().order = order;
    const providers::LongShowId id = core.browser.currentShow();
    return id.value < 0 ? db::Status{} : episodeOrders(core).remember(id, order);
}

catalogue::ShowOrders showOrders(Core& core, providers::LongShowId show, const QString& language)
{
    return episodeOrders(core).orders(show, language, true);
}

QList<bool> selectSeason(Core& core, const QList<catalogue::EpisodeListEntry>& entries,
                         const QList<bool>& selection, qint64 episodeId, const naming::EpisodeOrder& order)
{
    return catalogue::selectSeason(core.session.database(), entries, selection, episodeId, order);
}

std::optional<catalogue::EpisodeDetails> episodeDetails(Core& core, qint64 episodeId,
                                                        naming::EpisodeOrder order)
{
    return catalogue::episodeDetails(core.session.database(), core.session.prefs(), episodeId, order);
}

ListOutcome readList(Core& core)
{
    return listAfter(core, {});
}

ListOutcome addEpisodes(Core& core, const QList<qint64>& episodeIds)
{
    core.list.addEpisodes(episodeIds); // reports what it could not add itself
    return listAfter(core, {});
}

ListOutcome importPaths(Core& core, const QStringList& paths)
{
    QList<renamelist::NotImported> skipped;
    // collect runs first, as the argument, and fills `skipped`; the paths it left out are reported
    // only after the rest have been imported.
    core.intake.importFiles(core.intake.collect(paths, &skipped));
    core.intake.reportNotImported(skipped);
    // The entries AutoDetect added get their names and texts after the batch.
    return listAfter(core, core.list.regenerateEpisodeNames());
}

ListOutcome removeFromList(Core& core, renamelist::Side side, const QList<qint64>& ids)
{
    return listAfter(core, side == renamelist::Side::Episodes ? core.list.removeEpisodes(ids)
                                                              : core.list.removeFiles(ids));
}

ListOutcome moveInList(Core& core, renamelist::Side side, const QList<qint64>& ids, bool up)
{
    // The move fills in the span of rows it touched, which rowsAfter then reads back. It has to be
    // a named variable that outlives the call.
    renamelist::RowSpan changed;
    db::Status status = up ? core.list.moveUp(side, ids, &changed) : core.list.moveDown(side, ids, &changed);
    return rowsAfter(core, std::move(status), changed);
}

ListOutcome moveBlock(Core& core, renamelist::Side side, const QList<qint64>& ids, int above)
{
    renamelist::RowSpan changed;
    db::Status status = core.list.moveTo(side, ids, above, &changed);
    return rowsAfter(core, std::move(status), changed);
}

ListOutcome clearList(Core& core, bool episodes, bool files)
{
    return listAfter(core, episodes && files ? core.list.clearAll() : core.list.clear(episodes, files));
}

ListOutcome sortFiles(Core& core)
{
    return listAfter(core, core.list.autoSortFiles());
}

ListOutcome sortEpisodes(Core& core)
{
    return listAfter(core, core.list.sortEpisodes());
}

ListOutcome editName(Core& core, qint64 episodeId, const QString& text)
{
    renamelist::RowSpan changed;
    db::Status status = core.list.editName(episodeId, text, &changed);
    return rowsAfter(core, std::move(status), changed);
}

ListOutcome mergeEpisodes(Core& core, const QList<qint64>& episodeIds)
{
    // A merge needs at least two episodes. With fewer the list is left alone and sent again with a
    // success.
    return listAfter(core, episodeIds.size() >= 2 ? core.list.merge(episodeIds) : db::Status());
}

ListOutcome regenerateNames(Core& core)
{
    return listAfter(core, core.list.regenerateEpisodeNames());
}

ListOutcome changeLanguage(Core& core, const QString& code, bool clearLists)
{
    // The language is set before the lists are cleared and stays set if the clearing fails.
    core.list.context().language = code;
    return listAfter(core, clearLists ? core.list.clear(true, true) : db::Status());
}

ListOutcome scanCodecs(Core& core)
{
    const media::ScanResult scan = media::scanAllFiles(core.session.database(), core.ffprobe, core.feedback);
    // Names are regenerated even after a failed scan, so they can reflect what was read before it
    // stopped. The scan's failure then takes precedence over the result for the names.
    const db::Status names = core.list.regenerateEpisodeNames();
    return listAfter(core, scan.status ? names : db::Status::failure(scan.message()));
}

ListOutcome renameFiles(Core& core)
{
    // The warning and the summary are asked by the run itself and answered by the window.
    core.renameRun.run();
    return listAfter(core, {});
}

// The count covers the whole run while `first` holds at most `names` lines: for 10 entries and
// `names` 3 the count is 10 with 3 lines, for 2 entries both are 2. `names` must not be negative,
// as it becomes a list length. A line reads in the direction of the undo: the present file name,
// then the old one it would return to, without folders.
UndoPreview undoPreview(Core& core, int names)
{
    rename::UndoRun run;
    UndoPreview preview{rename::readLastRun(core.session.database(), run), 0, {}};
    preview.count = int(run.entries.size());
    for (const rename::UndoEntry& entry : std::as_const(run.entries).first(std::min(names, preview.count)))
        preview.first << QFileInfo(entry.newPath).fileName() + u" \u2192 "_s +
                             QFileInfo(entry.oldPath).fileName();
    return preview;
}

UndoOutcome undoLastRename(Core& core, bool giveUp)
{
    // The undo is a statement of its own, finished before the list is copied, so the snapshot
    // includes whatever it changed there.
    rename::UndoReport report = core.renameRun.undoLastRun(false, giveUp);
    return {std::move(report), core.listSnapshot()};
}

db::Status addCombosToHardLinks(Core& core, std::optional<qint64> fileId)
{
    core.autoDetect.addCombosToHardLinks(fileId);
    return {};
}

db::Status addCombosToHistory(Core& core, std::optional<qint64> fileId)
{
    core.autoDetect.addCombosToHistory(fileId);
    return {};
}

void usePreferences(Core& core, const db::Prefs& prefs)
{
    // applyPreferences takes no argument, so the new record must be in the session before the
    // call.
    core.session.prefs() = prefs;
    core.session.applyPreferences();
}

// The status and the entries travel together, and a caller must look at the status first: an empty
// list alone does not tell a failed read from an empty history.
Read<QList<db::HistoryEntry>> loadHistory(Core& core)
{
    Read<QList<db::HistoryEntry>> read;
    read.status = db::loadHistory(core.session.database(), read.value);
    return read;
}

Read<QList<providers::Language>> loadLanguages(Core& core)
{
    Read<QList<providers::Language>> read;
    read.status = providers::loadLanguages(core.session.database(), read.value);
    return read;
}

bool fileExists(const QString& path)
{
    // True for a folder as well as a file, and false for a symbolic link whose target is gone.
    return QFileInfo::exists(path);
}

QString exportFileName(Core& core, providers::LongShowId id, const QString& language)
{
    // The name depends on the preferences, show and language; the episode order matters only to
    // saveExport, which takes the finished path.
    return rename::exportFileName(core.session.database(), core.session.prefs(), id, language);
}

QString saveExport(Core& core, providers::LongShowId id, const QString& language, naming::EpisodeOrder order,
                   const QString& path)
{
    return rename::saveShowExport(core.session.database(), id, language, order, path);
}

} // namespace kelvo::ui::jobs

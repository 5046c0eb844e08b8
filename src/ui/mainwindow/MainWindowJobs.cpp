// The main window's commands: each sends a named job to the worker and shows what comes back.
#include "Actions.h"
#include "EpisodesPanel.h"
#include "MainWindow.h"
#include "RenameListPanel.h"
#include "SearchMenus.h"
#include "SecondaryWindows.h"
#include "ShowPanel.h"
#include "jobs/Worker.h"
#include "models/StatusTexts.h"
#include "notify/Notifier.h"
#include "theme/WindowTheme.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

// Posts work with a typed result and marks a header as busy until it is back. The header takes
// part only when there is both a header and a caption. As the template is defined in this file,
// other files cannot instantiate it and use listJob() or the worker's post() instead.
template <class Result>
void MainWindow::job(QLabel* head, const QString& busyCaption, std::function<Result(Core&)> work,
                     std::function<void(Result)> done)
{
    const bool shown = head && !busyCaption.isEmpty();
    if (shown) {
        BusyHeader& busy = m_headerCaptions[head];
        // Only the first job on a header stores its caption; a second would otherwise store the
        // busy text as the idle one. With two jobs posted the count is 2, the first to end brings
        // it to 1 and the header stays busy, and the second brings it to 0 and restores it.
        if (busy.jobs++ == 0)
            busy.idleCaption = head->text();
        head->setText(busyCaption);
        theme::styleHeader(head, true);
    }
    m_worker.post<Result>(
        busyCaption, std::move(work), [this, shown, head, done = std::move(done)](Result result) {
            // The entry may be gone already, as setBusy(false) clears them all. Without the check,
            // operator[] would insert an empty entry and count it down to -1.
            if (shown && m_headerCaptions.contains(head) && --m_headerCaptions[head].jobs == 0)
                showIdle(head);
            // Runs after the header was given back, so a follow-up job posted by done on the same
            // header starts with a fresh count and the right idle caption.
            if (done)
                done(std::move(result));
        });
}

// The common path for jobs that change the rename list. The outcome holds either a patch to the
// list on show or the whole list, and patchList() or showList() takes it from there.
void MainWindow::listJob(const QString& busyCaption, std::function<jobs::ListOutcome(Core&)> work,
                         QLabel* head)
{
    job<jobs::ListOutcome>(head, busyCaption, std::move(work), [this](jobs::ListOutcome outcome) {
        if (outcome.patch)
            patchList(*outcome.patch);
        else
            showList(outcome.list);
    });
}

// --- Shows and episodes ---------------------------------------------------------------------

void MainWindow::search()
{
    // A search text of nothing but spaces counts as empty and leaves the window as it is.
    const QString text = m_shows->searchText().trimmed();
    if (text.isEmpty())
        return;
    // The values the job needs are copied on the window thread; the work must not read members or
    // widgets, which may change while it waits in the queue.
    const QString lang = m_language;
    const providers::LongShowId current = m_shows->currentShow();
    m_episodes->clear();
    // Another show is coming: the grids are emptied, the lists themselves are kept until a show
    // is chosen (a search that finds nothing brings them back with the next change).
    if (m_prefs.ClearListsOnNewShow)
        showList({});
    job<jobs::SearchView>(
        m_shows->showsHeader(), u"Looking for TV Show(s)"_s,
        [text, lang, current](Core& core) { return jobs::searchShows(core, text, lang, current); },
        [this](jobs::SearchView view) {
            // A stopped search still shows what it found, but goes no further: no show is chosen
            // and no episodes are fetched.
            m_shows->showResults(view.found);
            if (view.found.isEmpty() || view.stopped)
                return;
            // Has to come before both branches, which read the chosen show back from the panel.
            m_shows->choose(0);
            // The first show found is the one the user most likely meant: with the episodes
            // fetched at once it becomes current; otherwise a single hit does.
            if (m_prefs.AutoDownloadEpisodes)
                getEpisodes();
            else if (view.found.size() == 1)
                chooseShow(m_shows->chosenShow());
        });
}

// A click makes the show current whatever the preferences say; with AutoDownloadEpisodes on, the
// request for the episodes follows in the queue.
void MainWindow::showClicked(providers::LongShowId id)
{
    chooseShow(id);
    if (m_prefs.AutoDownloadEpisodes)
        getEpisodes();
}

void MainWindow::chooseShow(providers::LongShowId id)
{
    const QString lang = m_language;
    // Choosing the current show again keeps the rename lists; only a different show clears them,
    // and only if the preference asks for it. This is decided before posting, since it reads the
    // panel.
    const bool clearLists = m_prefs.ClearListsOnNewShow && id != m_shows->currentShow();
    // The episodes of the show before are not this show's: a double-click there would add them.
    m_episodes->clear();
    job<jobs::ShowView>(
        m_shows->detailsHeader(), u"Downloading TV Show Details"_s,
        [id, lang, clearLists](Core& core) { return jobs::selectShow(core, id, lang, clearLists); },
        [this](jobs::ShowView view) {
            // The job returns a list only in some cases; without one the lists on show stay.
            if (view.list)
                showList(*view.list);
            m_shows->showDetails(view, m_prefs.ShowNameStripColon);
        });
}

// Fetches the episodes of the show chosen in the panel, making it current first where needed. The
// old episodes are cleared at once, so even a call without a chosen show, told by a negative id,
// leaves the panel empty.
void MainWindow::getEpisodes()
{
    m_episodes->clear();
    const providers::LongShowId chosen = m_shows->chosenShow();
    if (chosen.value < 0)
        return;
    // The episodes job below is given no show id and works on the show that is current in the
    // session when it runs. That is why the choice must be posted before it.
    if (m_shows->currentShow() != chosen)
        chooseShow(chosen);
    const QString lang = m_language;
    const naming::EpisodeOrder order = m_episodes->order();
    const bool clearLists = m_prefs.ClearListsOnNewShow;
    // Queued after a choice the line above may have posted: the show is known by then.
    job<jobs::EpisodesView>(
        m_episodes->header(), u"Retrieving TV Show Episode(s)"_s,
        [lang, order, clearLists](Core& core) { return jobs::getEpisodes(core, lang, order, clearLists); },
        [this](jobs::EpisodesView view) {
            // The rename list is shown even when the user has moved on to another show, since it
            // does not belong to the episode panel; only the episodes are subject to the check
            // that follows.
            if (view.list)
                showList(*view.list);
            // Another show chosen meanwhile: its own episodes are on their way.
            if (view.show == m_shows->chosenShow()) {
                // Without a show there is no order to offer, so the choice is left as it is while
                // the entries are still set.
                if (view.show.value >= 0)
                    m_episodes->setOrderChoice(view.show, view.order, view.orders);
                m_episodes->setEntries(view.entries);
            }
            reloadHistory(); // Get Episodes recorded the show in the history
        });
}

// Lists the current show's episodes again in the order now chosen in the panel. The row count is
// tested before clear(), which would make every call look like the empty case.
void MainWindow::relistEpisodes()
{
    const QString lang = m_language;
    const naming::EpisodeOrder order = m_episodes->order();
    if (m_episodes->rowCount() == 0) {
        // Nothing to list again, but the choice is the current show's all the same.
        m_worker.post<db::Status>(QString(), [order](Core& core) { return jobs::rememberOrder(core, order); },
                                  {});
        return;
    }
    m_episodes->clear();
    job<jobs::EpisodesView>(
        m_episodes->header(), u"Sorting Episodes"_s,
        [lang, order](Core& core) { return jobs::listEpisodes(core, lang, order); },
        [this](jobs::EpisodesView view) {
            if (view.show.value >= 0)
                m_episodes->setOrderChoice(view.show, view.order, view.orders);
            m_episodes->setEntries(view.entries);
        });
}

// The show comes from the panel's request and not from the current selection. The episodes are not
// cleared, so they stay visible during the lookup.
void MainWindow::lookUpOrders(providers::LongShowId show)
{
    const QString lang = m_language;
    job<catalogue::ShowOrders>(
        m_episodes->header(), u"Looking up Episode Orders"_s,
        [show, lang](Core& core) { return jobs::showOrders(core, show, lang); },
        [this](catalogue::ShowOrders orders) { m_episodes->setShowOrders(orders); });
}

// Works on the current show, not on one merely chosen in the list, and does nothing while there is
// none.
void MainWindow::forceRefresh()
{
    const providers::LongShowId id = m_shows->currentShow();
    if (id.value < 0)
        return;
    const QString lang = m_language;
    job<jobs::ShowView>(
        m_shows->detailsHeader(), u"Downloading TV Show Details"_s,
        [id, lang](Core& core) { return jobs::forceRefresh(core, id, lang); },
        [this](jobs::ShowView view) {
            m_shows->showDetails(view, m_prefs.ShowNameStripColon);
            // After a cancelled refresh the details are still shown, but no further job is started
            // on top of it.
            if (!view.stopped)
                getEpisodes();
        });
}

// Sends the entries, the selection and the order as they are at the click, and gets back one flag
// for each entry to be selected or not.
void MainWindow::selectSeason(qint64 episodeId)
{
    const QList<catalogue::EpisodeListEntry> entries = m_episodes->entries();
    const QList<bool> selection = m_episodes->selection();
    const naming::EpisodeOrder order = m_episodes->order();
    // The season is the cache's to say: asked on the worker.
    m_worker.post<QList<bool>>(
        QString(),
        [entries, selection, episodeId, order](Core& core) {
            return jobs::selectSeason(core, entries, selection, episodeId, order);
        },
        [this, entries](QList<bool> chosen) {
            // The flags belong to rows by position. If the list was filled anew in the meantime,
            // they would mark the wrong episodes, so the answer is dropped unless the entries are
            // still the same.
            if (m_episodes->entries() == entries)
                m_episodes->applySelection(chosen);
        });
}

// Does nothing without a target episode. The second half of the target is captured at the request,
// so the details window is placed by that value and not by where things are when the answer comes.
// An empty answer opens no window.
void MainWindow::showEpisodeDetails()
{
    const auto target = m_episodes->detailsTarget();
    if (!target)
        return;
    const qint64 id = target->first;
    const naming::EpisodeOrder order = m_episodes->order();
    m_worker.post<std::optional<catalogue::EpisodeDetails>>(
        QString(), [id, order](Core& core) { return jobs::episodeDetails(core, id, order); },
        [this, pointer = target->second](std::optional<catalogue::EpisodeDetails> details) {
            if (details)
                m_secondary->showEpisodeDetails(*details, pointer, geometry().bottom());
        });
}

// m_language must be set before search(), which reads it. The language job is also posted before
// the search, so the worker has changed over by the time it looks for the show. The default
// language in the preferences is not touched.
void MainWindow::chooseLanguage(const providers::Language& language)
{
    m_language = language.abbreviation;
    m_episodes->clear();
    const QString code = language.abbreviation;
    const bool clearLists = m_prefs.ClearListsOnNewShow;
    listJob({}, [code, clearLists](Core& core) { return jobs::changeLanguage(core, code, clearLists); });
    // A current show is listed again, fetched in the new language when the cache lacks it.
    if (m_shows->currentShow().value >= 0)
        search();
}

// Repeats an earlier show without a search of its own. While a job runs the pick is ignored and
// not queued.
void MainWindow::pickHistory(providers::LongShowId id, const QString& nameyear)
{
    if (isBusy())
        return;
    m_shows->setSearchText(historySearchText(nameyear));
    // getEpisodes() takes the show from the panel, so the picked one has to be placed there first.
    m_shows->showAlone(id, nameyear);
    // Get Episodes makes the show current first, then lists and records its episodes.
    getEpisodes();
}

void MainWindow::loadHistoryAndLanguages()
{
    reloadHistory();
    // The default language is read when the languages arrive, not when the job is posted, so a
    // change in between is respected.
    m_worker.post<jobs::Read<QList<providers::Language>>>(
        QString(), jobs::loadLanguages, [this](jobs::Read<QList<providers::Language>> languages) {
            m_searchMenus->showLanguages(languages.value, m_prefs.DefaultLanguage);
        });
}

// Reads the whole history again and replaces what the menus show. It is called at the start and
// after the actions here that may have changed the history.
void MainWindow::reloadHistory()
{
    m_worker.post<jobs::Read<QList<db::HistoryEntry>>>(
        QString(), jobs::loadHistory,
        [this](jobs::Read<QList<db::HistoryEntry>> history) { m_searchMenus->showHistory(history.value); });
}

// Goes through three stages: the worker suggests a file name, the dialog asks for the path, and
// the worker writes the file. Show, language and order are fixed at the start, so choosing another
// show while the dialog is open does not change what is exported.
void MainWindow::exportShow()
{
    const providers::LongShowId id = m_shows->chosenShow();
    if (id.value < 0)
        return;
    const QString lang = m_language;
    const naming::EpisodeOrder order = m_episodes->order();
    m_worker.post<QString>(
        QString(), [id, lang](Core& core) { return jobs::exportFileName(core, id, lang); },
        [this, id, lang, order](QString suggestion) {
            if (suggestion.isEmpty())
                return; // the show is not cached: nothing to export
            auto* dialog = new QFileDialog(this, u"Save Text Export as ..."_s);
            dialog->setObjectName(u"SaveTXTDialog"_s);
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setNameFilters({u"Text files (*.txt)"_s, u"All Files (*)"_s});
            // A name typed without an extension gets this one: "Pilot" is saved as "Pilot.txt".
            dialog->setDefaultSuffix(u"txt"_s);
            dialog->setDirectory(QDir::homePath());
            dialog->selectFile(suggestion);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // The signal comes only with a chosen file; cancelling the dialog writes nothing.
            connect(dialog, &QFileDialog::fileSelected, this, [this, id, lang, order](const QString& path) {
                m_worker.post<QString>(
                    QString(),
                    [id, lang, order, path](Core& core) {
                        return jobs::saveExport(core, id, lang, order, path);
                    },
                    [this](QString problem) {
                        // The job reports a failure as text, and an empty string means that the
                        // file was written. The box has its own name, to tell it from a failed
                        // job.
                        if (!problem.isEmpty())
                            showError(problem, u"dlgExportError"_s);
                    });
            });
            dialog->open();
        });
}

// --- The rename list --------------------------------------------------------------------------

void MainWindow::addSelectedEpisodes()
{
    // The ids are taken now, so a later change of the selection does not affect a job that is
    // still waiting. Without a selection no job is posted.
    const QList<qint64> ids = m_episodes->selectedIds();
    if (ids.isEmpty())
        return;
    listJob(
        u"Adding Episode(s)"_s, [ids](Core& core) { return jobs::addEpisodes(core, ids); },
        m_list->header(renamelist::Side::Episodes));
}

// Drops, the file dialog and the directory dialog all end here, so their paths are imported by the
// same job. An empty list is ignored.
void MainWindow::addPaths(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    listJob(
        u"Importing Video File(s)"_s, [paths](Core& core) { return jobs::importPaths(core, paths); },
        m_list->header(renamelist::Side::Files));
}

void MainWindow::addFilesDialog()
{
    auto* dialog = new QFileDialog(this, u"Add File(s)"_s);
    dialog->setObjectName(u"dlgAddFiles"_s);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    QString filter = renamelist::addFilesFilter(m_prefs.AllowAudioFiles);
    // Turns a filter of the form "Name|*.a;*.b" into "Name (*.a *.b", the form Qt expects; the
    // closing bracket is added in the next statement. This works for a single name and pattern
    // pair, as every bar becomes an opening bracket.
    filter.replace(u'|', u" ("_s).replace(u';', u' ');
    dialog->setNameFilters({filter + u')', u"All Files (*)"_s});
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::filesSelected, this, &MainWindow::addPaths);
    dialog->open();
}

void MainWindow::addDirDialog()
{
    auto* dialog = new QFileDialog(this, u"Add Directory"_s);
    dialog->setObjectName(u"dlgAddDir"_s);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // filesSelected() delivers a list for a directory too, so the single folder can go straight to
    // addPaths().
    connect(dialog, &QFileDialog::filesSelected, this, &MainWindow::addPaths);
    dialog->open();
}

// Used by the Delete key and the two remove commands. With nothing selected on that side it posts
// no job.
void MainWindow::removeSelected(renamelist::Side side)
{
    const QList<qint64> ids = m_list->selectedIds(side);
    if (!ids.isEmpty())
        listJob({}, [side, ids](Core& core) { return jobs::removeFromList(core, side, ids); });
}

// Moves the selected rows of one side; which ids are meant is settled here, how they move is left
// to the job.
void MainWindow::moveSelected(renamelist::Side side, bool up)
{
    const QList<qint64> ids = m_list->selectedIds(side);
    if (!ids.isEmpty())
        listJob({}, [side, ids, up](Core& core) { return jobs::moveInList(core, side, ids, up); });
}

void MainWindow::renameFiles()
{
    // The counts are those of the list on show, so they describe it truly only while no job is
    // changing it. The busy check also keeps a second Rename from queueing behind the first.
    if (!m_list->list().counts.canRename() || isBusy())
        return;
    listJob(u"Renaming File(s)"_s, jobs::renameFiles, m_list->header(renamelist::Side::Files));
}

// Asks before undoing: the worker reads a preview, the box names the files, and only Ok posts the
// undo itself. Nothing is moved by the preview.
void MainWindow::undoLastRename()
{
    if (isBusy())
        return;
    // The question names what would go back; the journal is read on the worker.
    constexpr int named = 5;
    // The lambda uses the constant without capturing it, which the language allows for a constexpr
    // value that is only read.
    m_worker.post<jobs::UndoPreview>(
        QString(), [](Core& core) { return jobs::undoPreview(core, named); },
        [this](jobs::UndoPreview preview) {
            if (!preview.status)
                return; // reported as the job failed
            // With nothing to move back there is nothing to ask, so the result box is shown
            // straight away.
            if (preview.count == 0) {
                showUndoReport({});
                return;
            }
            QString text = preview.count == 1 ? u"Move the file of the last rename back where it was?"_s
                                              : u"Move the "_s + QString::number(preview.count) +
                                                    u" files of the last rename back where they were?"_s;
            text += u"\n\n"_s + preview.first.join(u'\n');
            // The preview names a few files and the rest are counted: of 12 files with 5 named,
            // the last line says "... and 7 more".
            if (preview.count > preview.first.size())
                text += u"\n... and "_s + QString::number(preview.count - preview.first.size()) + u" more"_s;
            auto* box = new QMessageBox(QMessageBox::Question, u"Kelvo"_s, text,
                                        QMessageBox::Ok | QMessageBox::Cancel, this);
            box->setObjectName(u"dlgUndoConfirm"_s);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // Cancel and Escape both give a result other than Ok, so they leave the files where
            // they are.
            connect(box, &QMessageBox::finished, this, [this](int result) {
                if (result == QMessageBox::Ok)
                    undoJob(false);
            });
            box->open();
        });
}

// Called with false from the question and with true from the "Give Up on Them" button of the
// result box. Both ways it replaces the whole list and then reports.
void MainWindow::undoJob(bool giveUp)
{
    job<jobs::UndoOutcome>(
        m_list->header(renamelist::Side::Files), u"Undoing Last Rename"_s,
        [giveUp](Core& core) { return jobs::undoLastRename(core, giveUp); },
        [this](jobs::UndoOutcome outcome) {
            showList(outcome.list);
            showUndoReport(outcome.report);
        });
}

// Tells how an undo went, in one box. A journal error comes before everything else, then the case
// without a run, and only then the counts, which mean something only for a real run. With 10 files
// and 2 problems it says "8 of 10 files were moved back." and lists the two with their reasons.
void MainWindow::showUndoReport(const rename::UndoReport& report)
{
    QStringList problems;
    for (const rename::UndoneFile& file : report.files)
        if (!file.problem.isEmpty())
            problems << file.path + u": "_s + file.problem;
    QString text;
    if (!report.status)
        text = u"The rename journal could not be read or written:\n"_s + report.status.message();
    else if (report.run == 0)
        text = u"There is no rename to undo."_s;
    else
        text = QString::number(report.total - problems.size()) + u" of "_s + QString::number(report.total) +
               u" files were moved back."_s;
    if (!problems.isEmpty())
        text += u"\n\nNot moved back:\n"_s + problems.join(u'\n');
    // Giving up is offered only when the journal could be used, the run is not complete and there
    // are files that failed; otherwise the box has just Ok.
    const bool partial = report.status && !report.complete && !problems.isEmpty();
    if (partial)
        text += u"\n\nThe run stays the last one: Undo tries these files again once the problems are"
                u" mended. Give up on them to leave them where they are."_s;
    const QMessageBox::Icon icon = !report.status       ? QMessageBox::Critical
                                   : problems.isEmpty() ? QMessageBox::Information
                                                        : QMessageBox::Warning;
    auto* done = new QMessageBox(icon, u"Undo Last Rename"_s, text, QMessageBox::Ok, this);
    QPushButton* giveUp =
        partial ? done->addButton(u"Give Up on Them"_s, QMessageBox::DestructiveRole) : nullptr;
    done->setObjectName(u"dlgUndoResult"_s);
    done->setAttribute(Qt::WA_DeleteOnClose);
    // A custom button has no standard result code, so the button that was clicked is compared
    // instead. giveUp is null when it was not offered, and the test for it comes first.
    connect(done, &QMessageBox::finished, this, [this, done, giveUp] {
        if (giveUp && done->clickedButton() == giveUp)
            undoJob(true);
    });
    done->open();
}

void MainWindow::openFile(const QString& path)
{
    // Whether it exists is asked on the worker: the window thread never waits for a disk.
    m_worker.post<bool>(
        QString(), [path](Core&) { return jobs::fileExists(path); },
        [this, path](bool exists) {
            // Only a file that exists and that the desktop fails to open is reported; a missing
            // file is passed over without a message.
            if (exists && !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                showNotification(
                    u"Failed to open Document"_s,
                    u"For some reason the video file cannot be opened with a default Media Player"_s);
        });
}

// --- Settings of the window -----------------------------------------------------------------

void MainWindow::usePreferences()
{
    // Sends a copy of the record, so the worker never shares m_prefs with the window. Jobs run in
    // the order they are posted, so one posted after this call sees the new settings.
    m_worker.post(QString(), [prefs = m_prefs](Core& core) { jobs::usePreferences(core, prefs); });
}

// Bit 0 stands for the enhanced search; another value is a mask in the set of providers. With
// providers at 3, switching on bit 4 gives 7, and switching off bit 1 from there gives 6.
void MainWindow::setSearchOption(int bit, bool on)
{
    if (bit == 0)
        m_prefs.EnhancedSearch = on;
    else
        m_prefs.setDataProviders(on ? m_prefs.DataProviders | bit : m_prefs.DataProviders & ~bit);
    usePreferences();
    // The menu is set from the record and not from the click, so it shows what the record really
    // holds after the change.
    m_searchMenus->showOptions(m_prefs);
}

// The name says which label was clicked. Detecting the show and sorting added files exclude each
// other: switching one on switches the other off, but switching one off leaves the other as it is,
// so both can be off.
void MainWindow::toggleFeature(const QString& name)
{
    // A job reads these settings as it goes; they change only between jobs.
    if (isBusy())
        return;
    if (name == u"lblAutoDetectEnabled"_s) {
        m_prefs.AutoDetectShow = !m_prefs.AutoDetectShow;
        if (m_prefs.AutoDetectShow)
            m_prefs.AutoSortAddedFiles = false;
    } else if (name == u"lblAutoSortEnabled"_s) {
        m_prefs.AutoSortAddedFiles = !m_prefs.AutoSortAddedFiles;
        if (m_prefs.AutoSortAddedFiles)
            m_prefs.AutoDetectShow = false;
    } else if (name == u"lblCodecDetect"_s) {
        m_prefs.EnableFFprobe = !m_prefs.EnableFFprobe;
    }
    // Posted before the codec job below, which would otherwise run with the old setting.
    usePreferences();
    m_list->applyPreferences(m_prefs);
    // Switched on, the files without codec information are probed; either way the new names
    // are built again, as they may use the codec tokens.
    if (name == u"lblCodecDetect"_s)
        listJob({}, m_prefs.EnableFFprobe ? jobs::scanCodecs : jobs::regenerateNames);
}

// --- What the worker says -----------------------------------------------------------------

void MainWindow::patchList(const ListPatch& patch)
{
    // A patch fits only the list the worker sent just before it. When the window holds another
    // (one it emptied itself, for a search), the whole list is asked for, once for all the
    // patches that miss.
    if (m_list->patchList(patch) || std::exchange(m_wholeListAsked, true))
        return;
    // The flag makes this happen once: the first patch that misses finds it false, sets it and
    // asks; the following ones find it true and return. A patch that fits never reaches the flag,
    // and showList() clears it when the whole list arrives.
    listJob({}, jobs::readList);
}

// Puts a complete list on show and sets the Rename action from its counts. As the window now holds
// a full list, a later patch that misses may ask for one again.
void MainWindow::showList(const ListSnapshot& list)
{
    m_wholeListAsked = false;
    m_list->showList(list);
    m_actions->setRenameCaption(renameCaption(list.counts));
    m_actions->setCanRename(list.counts.canRename());
}

bool MainWindow::isBusy() const
{
    return m_worker.busy();
}

// Switches the window between working and idle, and on the way back also repairs what cancelled
// jobs left behind.
void MainWindow::setBusy(bool busy)
{
    for (QWidget* control : std::as_const(m_jobControls))
        control->setEnabled(!busy);
    m_actions->setBusy(busy);
    m_list->setBusy(busy);
    // The loop runs over keys(), which is a copy, because showIdle() removes the entry it handles.
    // A result that still arrives afterwards finds no entry and leaves its header alone.
    if (!busy) {
        // Jobs dropped by a cancel never end: with nothing left to run, no header is busy.
        for (QLabel* head : m_headerCaptions.keys())
            showIdle(head);
        // Comes after the headers have been given back, so a files header that carried counts no
        // longer has an entry and is reset too. idle() is emitted last, when the window is already
        // in its final state.
        showProgress({});
        emit idle();
    }
}

// Removes the entry and restores its caption in one go. The header must have an entry: take()
// would return an empty one otherwise, and the header would lose its text.
void MainWindow::showIdle(QLabel* head)
{
    head->setText(m_headerCaptions.take(head).idleCaption);
    theme::styleHeader(head, false);
}

void MainWindow::showProgress(const QString& caption)
{
    // Counts of the running job ("Importing File 120 of 5000", "Scanning File 3 of 40") go to
    // the header of the files.
    QLabel* files = m_list->header(renamelist::Side::Files);
    if (caption.isEmpty()) {
        // If a job still holds this header, its entry knows the caption to restore and showIdle()
        // will do it. Only a header that shows counts without an entry, as after a job posted
        // without a header, is reset here.
        if (m_progressHeader && !m_headerCaptions.contains(m_progressHeader)) {
            m_progressHeader->setText(u"Selected Files"_s);
            theme::styleHeader(m_progressHeader, false);
        }
        m_progressHeader = nullptr;
        return;
    }
    // Remembers that the header carries counts, so the call with an empty caption knows there is
    // something to take back.
    m_progressHeader = files;
    files->setText(caption);
    theme::styleHeader(files, true);
}

// Shows the same text twice, for ten seconds in the status bar and as a desktop notification. An
// empty message leaves out the colon after the title.
void MainWindow::showNotification(const QString& title, const QString& message)
{
    statusBar()->showMessage(message.isEmpty() ? title : title + u": "_s + message, 10000);
    m_notifier->showNotification(title, message);
}

void MainWindow::showError(const QString& message, const QString& name)
{
    auto* box =
        new QMessageBox(QMessageBox::Critical, u"Kelvo"_s, u"ERROR\n\n"_s + message, QMessageBox::Ok, this);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Puts a job's question to the user and hands the answer back to the worker as the position of the
// button in the list the job sent.
void MainWindow::askQuestion(const QString& title, const QString& text, int kind, const QStringList& buttons)
{
    // Shown without a nested event loop: the job waits until the answer is handed back.
    auto* box = new QMessageBox(this);
    box->setObjectName(u"dlgJobQuestion"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->setText(text);
    // The order of this table is what a job's kind refers to. The clamp keeps the index inside it:
    // -1 gives the warning icon and 7 the question icon.
    static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::Information, QMessageBox::Question};
    box->setIcon(icons[std::clamp(kind, 0, 3)]);
    QList<QAbstractButton*> added;
    for (const QString& caption : buttons)
        added << box->addButton(caption, QMessageBox::AcceptRole);
    // A question without captions still gets an Ok button, as the job would otherwise wait for an
    // answer nobody can give.
    if (added.isEmpty())
        added << box->addButton(QMessageBox::Ok);
    // The Escape key counts as the last button, so jobs should put the choice that changes nothing
    // there. A single button is used for Escape by QMessageBox itself.
    if (added.size() > 1)
        box->setEscapeButton(added.last());
    connect(box, &QMessageBox::buttonClicked, this, [this, added](QAbstractButton* clicked) {
        // With three captions, a click on the second answers 1. A button not found in the list
        // would give -1, which is raised to 0.
        m_worker.feedback().answer(int(std::max<qsizetype>(added.indexOf(clicked), 0)));
    });
    box->open();
}

} // namespace kelvo::ui

// The preferences window's format examples and folder labels, and the lists it manages
// (replacement characters, AutoDetect links, history, languages) with their buttons.
#include "PreferencesWindow.h"

#include "PreferencesParts.h"

#include "app/Session.h"
#include "db/PrefsStore.h"
#include "jobs/Worker.h"
#include "media/FFprobe.h"
#include "naming/FormatCheck.h"
#include "naming/NameBuilder.h"
#include "preferences/PreferenceGrids.h"
#include "rename/Metadata.h"
#include "widgets/ShortenPath.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

using preferences::named;
using preferences::providerIdRole;
using preferences::providerRole;
using preferences::report;

// Renders from a copy of m_record, so choices still in the controls show up in the examples
// without entering the record. Four settings and the two formats come from the controls and
// everything else from m_record, so a change to the record has to be made before this is called.
void PreferencesWindow::redoFileAndFolderName()
{
    // The examples follow the controls, not the stored record; they are the sample episode's,
    // rendered here from values alone.
    db::Prefs sample = m_record;
    sample.SetCapsTitles = m_capsTitles->currentIndex();
    // 0 stands for lower case and 1 for upper; with neither button checked the result is 1.
    sample.SetCapsExtensions = m_extLower->isChecked() ? 0 : 1;
    sample.SeasonNrAtLeast2Chars = m_minimumWidth->isChecked();
    sample.ReplaceH264 = m_replaceH264->isChecked();
    const naming::NameRenderer names(sample);
    // preview(false) gives the values of one episode and preview(true) those of two, so the second
    // example shows what a repeat block adds.
    const QList<naming::NameValues> single = naming::NameRenderer::preview(false);
    m_example->setText(names.render(m_fileFormat->text(), single, {.addExtension = true}));
    m_exampleMulti->setText(
        names.render(m_fileFormat->text(), naming::NameRenderer::preview(true), {.addExtension = true}));
    // keepSlashes leaves the slashes of the format as folder separators: "%N/Season %SZ" becomes
    // "[Base]/Stargate SG-1/Season 02". The text is set in full here, while showBasePath(true)
    // sets a shortened one.
    m_pathExample->setText(u"[Base]/"_s +
                           names.render(m_folderFormat->text(), single, {.keepSlashes = true}));
    showFormatWarnings();
}

void PreferencesWindow::showFormatWarnings()
{
    const auto show = [](QLabel* label, naming::FormatClash clash) {
        // For None the tooltip still receives the second text, but the label is hidden then.
        label->setVisible(clash != naming::FormatClash::None);
        label->setToolTip(
            clash == naming::FormatClash::Merged
                ? u"A file of merged episodes would get the name of its first episode alone: add a "
                  u"repeat block such as [x%EZ]."_s
                : u"Add the season and episode numbers (%SZ and %EZ), the title (%T) or the air date "
                  u"(%D)."_s);
    };
    // With moving switched off an empty folder format is passed, so that text left in the
    // disregarded field has no influence on the result.
    show(m_fileFormatWarning,
         naming::checkFormat(m_fileFormat->text(),
                             m_moveToFolder->isChecked() ? m_folderFormat->text() : QString()));
    show(m_titleFormatWarning, naming::checkFormat(m_titleFormat->text()));
}

// Fits the path to the label's present width, so the text is out of date after a resize until
// eventFilter calls this again. The tooltip keeps the whole path.
void PreferencesWindow::showLogPath()
{
    const QString path = m_record.AutoLogPath;
    m_logDir->setText(path.isEmpty() ? QString()
                                     : shortenPath(path, m_logDir->fontMetrics(), m_logDir->width(),
                                                   m_record.AutoLogPath_ShortPathEfficient));
    m_logDir->setToolTip(path);
}

// With `storedExample` the folder example is rendered from m_record and replaces what
// redoFileAndFolderName made from the controls; without it m_pathExample is left alone.
void PreferencesWindow::showBasePath(bool storedExample)
{
    const bool byFolders = m_record.MoveToFolder_ShortPathEfficient;
    const QFontMetrics metrics = m_basePath->fontMetrics();
    m_basePath->setText(shortenPath(m_record.MoveToFolder_Base, metrics, m_basePath->width(), byFolders));
    if (!storedExample)
        return;
    // The example of the stored folder format, shortened like the base path.
    const QString example = u"[Base]/"_s + naming::NameRenderer(m_record).render(
                                               m_record.MoveToFolder_PathFormat,
                                               naming::NameRenderer::preview(false), {.keepSlashes = true});
    // Measured with the font and width of m_basePath, not with those of the example's own label.
    m_pathExample->setText(shortenPath(example, metrics, m_basePath->width(), byFolders));
}

// Returns at once. `chosen` runs later, when a folder is accepted, and does not run when the
// dialog is cancelled.
void PreferencesWindow::chooseFolder(const QString& name, const QString& title,
                                     const std::function<void(QString)>& chosen)
{
    // The desktop's folder dialog, window-modal: the main window stays usable.
    auto* dialog = new QFileDialog(this, title);
    dialog->setObjectName(name);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // open() does not wait, so the dialog has to outlive this call; it deletes itself on closing,
    // or goes with its parent window.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // `chosen` is captured by copy because the reference is gone by the time the signal comes.
    // With `this` as the receiver the connection ends with the window, so the callback cannot
    // reach a destroyed one.
    connect(dialog, &QFileDialog::fileSelected, this, [chosen](const QString& folder) {
        if (!folder.isEmpty())
            chosen(folder);
    });
    dialog->open();
}

// A click on a path label switches between the two ways of shortening, and a resize fits the text
// again. The event is passed on afterwards, so the label still handles it itself.
bool PreferencesWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool click = event->type() == QEvent::MouseButtonRelease;
    if (watched == m_logDir) {
        if (click) {
            m_record.AutoLogPath_ShortPathEfficient = !m_record.AutoLogPath_ShortPathEfficient;
            showLogPath();
            // showLogPath clears the label for an empty path, so the placeholder has to be set
            // after it.
            if (m_record.AutoLogPath.isEmpty())
                m_logDir->setText(u"<none>"_s);
        } else if (event->type() == QEvent::Resize) {
            showLogPath();
        }
    } else if (watched == m_basePath || watched == m_pathExample) {
        if (click) {
            m_record.MoveToFolder_ShortPathEfficient = !m_record.MoveToFolder_ShortPathEfficient;
            showBasePath(true);
        } else if (event->type() == QEvent::Resize && watched == m_basePath) {
            // A resize leaves the example alone, since rendering it again from the record would
            // replace one that shows formats not yet stored.
            showBasePath(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreferencesWindow::saveReplaceChars(const QList<db::ReplaceCharRow>& rows)
{
    // Cleared before the job is posted, so that a further focus change while it runs does not send
    // the same rows again.
    m_replaceCharsDirty = false;
    replaceCharsJob([rows](const db::Database& db) { return db::saveReplaceChars(db, rows); });
}

// `change` runs on the worker. The rows are read back even when it failed, so the grid ends up
// showing what the database holds.
void PreferencesWindow::replaceCharsJob(std::function<db::Status(const db::Database&)> change)
{
    job<QList<db::ReplaceCharRow>>(
        [change](Core& core) {
            const db::Database& db = core.session.database();
            report(core, change(db));
            QList<db::ReplaceCharRow> rows;
            report(core, db::loadReplaceCharRows(db, rows));
            return rows;
        },
        [this](QList<db::ReplaceCharRow> rows) {
            {
                // Filling the grid must not count as typing: the itemChanged handler in
                // fillSpecialCharsBox ignores changes while this is set. The block ends the
                // rollback before the rest runs.
                const QScopedValueRollback<bool> showing(m_showing, true);
                m_replaceChars->setRows(rows);
            }
            // Has to precede redoFileAndFolderName, which copies m_record.
            m_record.ReplaceChars = db::replaceCharsFromRows(rows);
            publish();
            redoFileAndFolderName();
        });
}

// An empty `change` makes this a plain reload. The choices are read along with the links because
// the grid needs both at once.
void PreferencesWindow::loadLinks(std::function<db::Status(const db::Database&)> change)
{
    job<std::pair<QStringList, QList<db::AutoDetectLink>>>(
        [change](Core& core) {
            const db::Database& db = core.session.database();
            if (change)
                report(core, change(db));
            std::pair<QStringList, QList<db::AutoDetectLink>> result;
            report(core, db::linkChoices(db, result.first));
            report(core, db::loadLinks(db, result.second));
            return result;
        },
        [this](std::pair<QStringList, QList<db::AutoDetectLink>> result) {
            m_links->setContents(result.first, result.second);
            // Without a show to link to, the buttons are disabled together with the grid.
            // std::as_const keeps the loop from detaching the shared list.
            for (QPushButton* b : std::as_const(m_linkButtons))
                b->setEnabled(m_links->hasChoices());
        });
}

void PreferencesWindow::loadHistory(std::function<db::Status(const db::Database&)> change)
{
    job<QList<db::HistoryEntry>>(
        [change](Core& core) {
            const db::Database& db = core.session.database();
            if (change)
                report(core, change(db));
            QList<db::HistoryEntry> entries;
            report(core, db::loadHistory(db, entries));
            return entries;
        },
        [this](QList<db::HistoryEntry> entries) {
            fillHistory(entries);
            // Emitted once the list is filled, after a plain reload as well as after a change.
            emit historyChanged();
        });
}

void PreferencesWindow::fillHistory(const QList<db::HistoryEntry>& entries)
{
    // clear() deletes the items, so no pointer to an old entry may be kept across a refill.
    m_history->clear();
    for (const db::HistoryEntry& entry : entries) {
        // Passing the list as parent also appends the item, which keeps the order of `entries`.
        auto* item = new QListWidgetItem(entry.nameyear, m_history);
        item->setData(providerRole, entry.provider);
        item->setData(providerIdRole, entry.providerId);
    }
}

void PreferencesWindow::languagesJob(bool reduce)
{
    job<std::pair<QList<providers::Language>, QString>>(
        [reduce](Core& core) {
            const db::Database& db = core.session.database();
            // A working copy: the session's preferences are not assigned here, and DefaultLanguage
            // is the one field carried back to the window.
            db::Prefs changed = core.session.prefs();
            QList<providers::Language> languages;
            report(core, reduce ? providers::reduceLanguages(db, changed, languages, core.feedback)
                                : providers::resetLanguages(db, changed, languages, core.feedback));
            return std::pair{languages, changed.DefaultLanguage};
        },
        [this](std::pair<QList<providers::Language>, QString> result) {
            // The list changed underneath the drop-down: it is filled again and shows English.
            m_record.DefaultLanguage = result.second;
            fillLanguages(result.first);
            publish();
        });
}

void PreferencesWindow::resetWindows()
{
    emit resetMainWindowRequested();
    // Leaves the maximized or minimized state first, so that the size set next applies to a normal
    // window.
    showNormal();
    resize(minimumWindowSize);
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        // Centres the window; x() and y() are added because a screen's area need not start at 0.
        // With 1920 available from x = 0 and a width of 900, the window goes to x = 510.
        move(available.x() + (available.width() - width()) / 2,
             available.y() + (available.height() - height()) / 2);
    }
}

void PreferencesWindow::resetToDefault()
{
    resetWindows();
    // Read here because the worker must not touch widgets, and after resetWindows has asked for
    // the main window's reset.
    const QRect window = m_mainWindow ? m_mainWindow->geometry() : QRect();
    job<Loaded>(
        [window](Core& core) {
            app::Session& session = core.session;
            const db::Database& db = session.database();
            Loaded loaded;
            loaded.prefs = session.prefs();
            // This and the reset below work on the same loaded.prefs, so the second starts from
            // what the first left in it.
            report(core, providers::resetLanguages(db, loaded.prefs, loaded.languages, core.feedback));
            report(core, db::PrefsStore(db).reset(loaded.prefs, window, &loaded.replaceChars));
            // applyPreferences takes no arguments, so the new values have to be in the session
            // before it is called.
            session.prefs() = loaded.prefs;
            session.applyPreferences();
            // Read after the reset, which completes `loaded` so that the whole window can be
            // filled from it as when it opens.
            report(core, db::loadHistory(db, loaded.history));
            report(core, db::linkChoices(db, loaded.linkChoices));
            report(core, db::loadLinks(db, loaded.links));
            return loaded;
        },
        [this](Loaded loaded) {
            applyLoaded(loaded);
            emit applied(m_record);
        });
}

} // namespace kelvo::ui

// The main window's secondary windows (about, format help, episode details, AutoDetect log)
// and the export, with the commands that open them.
#include "MainWindow.h"

#include "app/Session.h"
#include "app/Version.h"
#include "catalogue/EpisodeDetails.h"
#include "jobs/Worker.h"
#include "models/RowsModel.h"
#include "rename/Export.h"
#include "windows/AboutWindow.h"
#include "windows/AppIcon.h"
#include "windows/AutoDetectLogWindow.h"
#include "windows/EpisodeDetailsWindow.h"
#include "windows/FormatHelpWindow.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

// Must run after the named buttons, actions and menus exist, because they are looked up by object
// name and most results go straight into connect(). The four windows are created once, hidden,
// with this window as parent: reopening one shows the same object, and Qt deletes them together
// with the main window.
void MainWindow::buildSecondaryWindows()
{
    // The secondary windows take it from here too.
    setWindowIcon(appIcon());
    m_about = new AboutWindow(m_worker.dataFolder(), this);
    m_formatHelp = new FormatHelpWindow(this);
    m_episodeDetails = new EpisodeDetailsWindow(this);
    m_autoDetectLog = new AutoDetectLogWindow(this);
    // Emitted on the worker thread while AutoDetect runs; queued to this thread entry by entry.
    connect(&m_worker.feedback(), &JobFeedback::logged, m_autoDetectLog, &AutoDetectLogWindow::appendEntry);

    // show() alone changes nothing for a window that is already open behind another, so raise()
    // and activateWindow() bring it to the front and give it the focus.
    const auto raise = [](QWidget* window) {
        window->show();
        window->raise();
        window->activateWindow();
    };
    connect(findChild<QPushButton*>(u"btnAbout"_s), &QPushButton::clicked, this,
            [this, raise] { raise(m_about); });
    connect(findChild<QAction*>(u"NotApple_ShowAutoDetectLog"_s), &QAction::triggered, this,
            [this, raise] { raise(m_autoDetectLog); });
    connect(findChild<QPushButton*>(u"btnExportText"_s), &QPushButton::clicked, this,
            &MainWindow::exportShow);
    // The browser is started by the desktop; nothing here waits for it.
    connect(findChild<QPushButton*>(u"btnWebsite"_s), &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(app::homePage())); });

    auto* formatHelp = new QAction(u"Filename Format Help"_s, this);
    formatHelp->setObjectName(u"NotApple_FormatHelp"_s);
    formatHelp->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    connect(formatHelp, &QAction::triggered, this, &MainWindow::showFormatHelp);
    // If there is no NotApple_About action, insertAction() gets null and appends the entry at the
    // end of the menu.
    if (auto* help = findChild<QMenu*>(u"menuHelp"_s))
        help->insertAction(findChild<QAction*>(u"NotApple_About"_s), formatHelp);

    // One action for the episodes list's pop-up menu, the Episodes menu and its key.
    auto* details = new QAction(u"Show Episode Details"_s, this);
    details->setObjectName(u"CommonMenu_ShowEpisodeDetails"_s);
    details->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(details, &QAction::triggered, this, &MainWindow::showEpisodeDetails);
    if (auto* episodes = findChild<QMenu*>(u"menuEpisodesMain"_s)) {
        episodes->addSeparator();
        episodes->addAction(details);
    }
    addAction(details);
}

void MainWindow::showFormatHelp()
{
    m_formatHelp->showCentred();
}

// Checks the selection and fixes the position here, reads the details in a worker job, then fills
// and shows the window from the job's result. With no selected row, or several, nothing happens.
void MainWindow::showEpisodeDetails()
{
    const QModelIndexList selected = m_episodesFound->selectionModel()->selectedRows();
    if (selected.size() != 1)
        return;
    const QModelIndex index = selected.first();
    const qint64 id = index.data(RowsModel::IdRole).toLongLong();
    // Only rows that stand for a real episode go further. An id of -1 stops at the first test, a
    // header row at the second, and a row whose text reads "A__B" at the third, even with a valid
    // id.
    if (id < 0 || id == catalogue::EpisodeListEntry::headerMarker ||
        index.data(Qt::DisplayRole).toString().contains(u"__"_s))
        return;
    // From the menu the window appears beside the mouse; from the keyboard beside the row.
    QPoint pointer = QCursor::pos();
    const QRect viewport(m_episodesFound->viewport()->mapToGlobal(QPoint(0, 0)),
                         m_episodesFound->viewport()->size());
    // The position is settled before the job is posted, so moving the mouse while the details load
    // does not shift the window.
    if (!viewport.contains(pointer))
        pointer = m_episodesFound->viewport()->mapToGlobal(m_episodesFound->visualRect(index).center());
    const naming::EpisodeOrder ord = order();
    // The work function touches only Core and its copied id and order, since it runs on the worker
    // thread; widgets are left to the second function.
    m_worker.post<std::optional<catalogue::EpisodeDetails>>(
        QString(),
        [id, ord](Core& core) {
            return catalogue::episodeDetails(core.session.database(), core.session.prefs(), id, ord);
        },
        [this, pointer](std::optional<catalogue::EpisodeDetails> details) {
            if (!details)
                return;
            m_episodeDetails->setDetails(*details);
            m_episodeDetails->showAt(pointer, geometry().bottom());
        });
}

// Runs in three steps that never block the window: a job suggests a file name, the dialog asks for
// the path, and a second job writes the file. Show, language and order are copied at the start, so
// selecting another show while the dialog is open does not change what is exported.
void MainWindow::exportShow()
{
    const QModelIndexList selected = m_seriesFound->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const providers::LongShowId id{selected.first().data(RowsModel::IdRole).toLongLong()};
    const QString lang = m_language;
    const naming::EpisodeOrder ord = order();
    m_worker.post<QString>(
        QString(),
        [id, lang](Core& core) {
            return rename::exportFileName(core.session.database(), core.session.prefs(), id, lang);
        },
        [this, id, lang, ord](QString suggestion) {
            if (suggestion.isEmpty())
                return; // the show is not cached: nothing to export
            auto* dialog = new QFileDialog(this, u"Save Text Export as ..."_s);
            dialog->setObjectName(u"SaveTXTDialog"_s);
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setNameFilters({u"Text files (*.txt)"_s, u"All Files (*)"_s});
            // A name typed without an extension gets this one: "list" is saved as "list.txt".
            dialog->setDefaultSuffix(u"txt"_s);
            dialog->setDirectory(QDir::homePath());
            dialog->selectFile(suggestion);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // Emitted only when the dialog is accepted, so cancelling posts no second job and
            // writes nothing.
            connect(dialog, &QFileDialog::fileSelected, this, [this, id, lang, ord](const QString& path) {
                m_worker.post<QString>(
                    QString(),
                    [id, lang, ord, path](Core& core) {
                        return rename::saveShowExport(core.session.database(), id, lang, ord.dvd,
                                                      ord.continuous, path);
                    },
                    [this](QString problem) {
                        // The job returns its error text, and an empty string means the export
                        // succeeded, which is not announced.
                        if (problem.isEmpty())
                            return;
                        auto* box = new QMessageBox(QMessageBox::Critical, u"Kelvo"_s,
                                                    u"ERROR\n\n"_s + problem, QMessageBox::Ok, this);
                        box->setObjectName(u"dlgExportError"_s);
                        box->setAttribute(Qt::WA_DeleteOnClose);
                        box->open();
                    });
            });
            // open() returns at once, so the dialog must live on the heap and delete itself when
            // closed.
            dialog->open();
        });
}

} // namespace kelvo::ui

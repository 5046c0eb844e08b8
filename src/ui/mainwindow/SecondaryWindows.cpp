#include "SecondaryWindows.h"

#include "jobs/Worker.h"
#include "windows/AboutWindow.h"
#include "windows/AutoDetectLogWindow.h"
#include "windows/EpisodeDetailsWindow.h"
#include "windows/FormatHelpWindow.h"

namespace kelvo::ui {

namespace {

// Showing alone would leave an already open window behind the others, so it is also raised and
// given the focus.
void raise(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

SecondaryWindows::SecondaryWindows(Worker& worker, QWidget* mainWindow)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_dataFolder(worker.dataFolder())
{
    // Emitted on the worker thread while AutoDetect runs; queued to this thread in batches.
    // Until the window is first opened the entries wait here, which costs the start nothing.
    connect(&worker.feedback(), &JobFeedback::logged, this, [this](const QStringList& entries) {
        if (m_autoDetectLog) {
            m_autoDetectLog->appendEntry(entries.join(u'\n'));
            return;
        }
        // Kept as UTF-8, half the room: an import of 50,000 files logs tens of megabytes.
        for (const QString& entry : entries) {
            m_pendingLog += entry.toUtf8();
            m_pendingLog += '\n';
        }
    });
}

void SecondaryWindows::showAbout()
{
    if (!m_about)
        m_about = new AboutWindow(m_dataFolder, m_mainWindow);
    raise(m_about);
}

FormatHelpWindow* SecondaryWindows::formatHelp()
{
    if (!m_formatHelp)
        m_formatHelp = new FormatHelpWindow(m_mainWindow);
    return m_formatHelp;
}

void SecondaryWindows::showFormatHelpBeside(const QRect& window, const QRect& keepFree)
{
    formatHelp()->showBeside(window, keepFree);
}

void SecondaryWindows::hideFormatHelp()
{
    if (m_formatHelp)
        m_formatHelp->hide();
}

void SecondaryWindows::showFormatHelp()
{
    formatHelp()->showCentred();
}

void SecondaryWindows::showAutoDetectLog()
{
    if (!m_autoDetectLog) {
        m_autoDetectLog = new AutoDetectLogWindow(m_mainWindow);
        if (!m_pendingLog.isEmpty())
            m_autoDetectLog->appendEntry(QString::fromUtf8(m_pendingLog.chopped(1)));
        m_pendingLog = QByteArray();
    }
    raise(m_autoDetectLog);
}

void SecondaryWindows::showEpisodeDetails(const catalogue::EpisodeDetails& details, const QPoint& pointer,
                                          int bottomLimit)
{
    if (!m_episodeDetails)
        m_episodeDetails = new EpisodeDetailsWindow(m_mainWindow);
    m_episodeDetails->setDetails(details);
    m_episodeDetails->showAt(pointer, bottomLimit);
}

} // namespace kelvo::ui

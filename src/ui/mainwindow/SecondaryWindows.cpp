/*
 * Creates four secondary windows once, as children of the main window, and afterwards only shows,
 * fills, places or hides them. Because the log window exists from the start, it collects entries
 * from the worker's feedback even before it is first shown.
 */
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
    : QObject(mainWindow), m_mainWindow(mainWindow)
{
    m_about = new AboutWindow(worker.dataFolder(), mainWindow);
    m_formatHelp = new FormatHelpWindow(mainWindow);
    m_episodeDetails = new EpisodeDetailsWindow(mainWindow);
    m_autoDetectLog = new AutoDetectLogWindow(mainWindow);
    // Emitted on the worker thread while AutoDetect runs; queued to this thread entry by entry.
    connect(&worker.feedback(), &JobFeedback::logged, m_autoDetectLog, &AutoDetectLogWindow::appendEntry);
}

void SecondaryWindows::showAbout()
{
    raise(m_about);
}

void SecondaryWindows::showFormatHelpBeside(const QRect& window, const QRect& keepFree)
{
    m_formatHelp->showBeside(window, keepFree);
}

void SecondaryWindows::hideFormatHelp()
{
    m_formatHelp->hide();
}

void SecondaryWindows::showFormatHelp()
{
    m_formatHelp->showCentred();
}

void SecondaryWindows::showAutoDetectLog()
{
    raise(m_autoDetectLog);
}

void SecondaryWindows::showEpisodeDetails(const catalogue::EpisodeDetails& details, const QPoint& pointer,
                                          int bottomLimit)
{
    // The details go in before the window is placed, so showAt works on the episode to be shown.
    m_episodeDetails->setDetails(details);
    m_episodeDetails->showAt(pointer, bottomLimit);
}

} // namespace kelvo::ui

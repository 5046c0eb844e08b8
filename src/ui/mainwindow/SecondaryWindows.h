#pragma once

#include "catalogue/EpisodeDetails.h"

#include <QObject>

class QRect;
class QWidget;

namespace kelvo::ui {

class AboutWindow;
class AutoDetectLogWindow;
class EpisodeDetailsWindow;
class FormatHelpWindow;
class Worker;

// The main window's secondary windows: About, the format help, the details of an episode and
// the AutoDetect log. Each lives as long as the main window; closing one only hides it.
class SecondaryWindows : public QObject
{
    Q_OBJECT
public:
    SecondaryWindows(Worker& worker, QWidget* mainWindow);

    void showAbout();
    void showFormatHelp();
    // From the preferences: beside them, never over the format field.
    void showFormatHelpBeside(const QRect& window, const QRect& keepFree);
    void hideFormatHelp();
    void showAutoDetectLog();
    void showEpisodeDetails(const catalogue::EpisodeDetails& details, const QPoint& pointer, int bottomLimit);

private:
    QWidget* m_mainWindow;
    AboutWindow* m_about = nullptr;
    FormatHelpWindow* m_formatHelp = nullptr;
    EpisodeDetailsWindow* m_episodeDetails = nullptr;
    AutoDetectLogWindow* m_autoDetectLog = nullptr;
};

} // namespace kelvo::ui

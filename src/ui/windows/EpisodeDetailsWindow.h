#pragma once

#include "catalogue/EpisodeDetails.h"

#include <QFrame>

class QLabel;

namespace kelvo::ui {

// A borderless pop-up with one episode of the current show. It behaves like a tooltip the
// user can read at leisure: a click anywhere else, or Escape, hides it.
class EpisodeDetailsWindow : public QFrame
{
    Q_OBJECT
public:
    static constexpr int minimumWidth = 486;
    static constexpr int margin = 16;

    explicit EpisodeDetailsWindow(QWidget* parent = nullptr);

    // Fills the labels and sizes the window to them: at least `minimumWidth` wide, else as
    // wide as the projected file name plus the margin.
    void setDetails(const catalogue::EpisodeDetails& details);
    // Shows the window 20 pixels right of `pointer` with its top there, moved up when it would
    // pass below `bottomLimit` so that it ends 4 pixels above it.
    void showAt(const QPoint& pointer, int bottomLimit);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyLook();

    QLabel* m_title = nullptr;
    QLabel* m_aired = nullptr;
    QLabel* m_airedSeason = nullptr;
    QLabel* m_dvdSeason = nullptr;
    QLabel* m_airedEpisode = nullptr;
    QLabel* m_dvdEpisode = nullptr;
    QLabel* m_plot = nullptr;
    QLabel* m_projected = nullptr;
    QList<QLabel*> m_captions;
};

} // namespace kelvo::ui

/*
 * Presents one episode's facts as labels in a frameless pop-up that sizes itself to its content.
 * The constructor builds empty labels once, setDetails fills them and fixes the size, and showAt
 * then places the window using that size, so the details must be set before it is shown. Colours
 * are worked out separately in applyLook, at construction and again on each palette change. The
 * painted border takes its colour from the title's palette and so follows along.
 */
#include "EpisodeDetailsWindow.h"

#include "AppIcon.h"
#include "WindowLook.h"
#include "theme/Contrast.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

EpisodeDetailsWindow::EpisodeDetailsWindow(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(u"fmEpisodeDetails"_s);
    setWindowTitle(u"Kelvo - Episode Details"_s);
    setAccessibleName(u"Episode details"_s);
    setAutoFillBackground(true);

    // Labels for the changing values get an object name and can be selected, so the user can copy
    // them.
    const auto value = [this](const QString& name, const QString& accessible) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setAccessibleName(accessible);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    // Captions are collected in m_captions so that applyLook can recolour them together.
    const auto caption = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setAccessibleName(text);
        m_captions << label;
        return label;
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, 12, margin, margin);
    auto* top = new QHBoxLayout;
    m_title = value(u"lblTitle"_s, u"Episode title"_s);
    setPixelFont(m_title, 19, true);
    m_title->setWordWrap(true);
    auto* picture = new AppIconView(this);
    picture->setFixedSize(64, 64);
    top->addWidget(m_title, 1, Qt::AlignTop);
    top->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    m_aired = value(u"lblAired"_s, u"First aired"_s);
    m_airedSeason = value(u"lblAiredSeason"_s, u"Aired season"_s);
    m_dvdSeason = value(u"lblDVDSeason"_s, u"DVD season"_s);
    m_airedEpisode = value(u"lblAiredEpisode"_s, u"Aired episode"_s);
    m_dvdEpisode = value(u"lblDVDEpisode"_s, u"DVD episode"_s);
    facts->addWidget(caption(u"First Aired:"_s), 0, 0);
    facts->addWidget(m_aired, 0, 1);
    facts->addWidget(caption(u"Aired Season:"_s), 1, 0);
    facts->addWidget(m_airedSeason, 1, 1);
    facts->addWidget(caption(u"DVD Season:"_s), 1, 2);
    facts->addWidget(m_dvdSeason, 1, 3);
    facts->addWidget(caption(u"Episode:"_s), 2, 0);
    facts->addWidget(m_airedEpisode, 2, 1);
    facts->addWidget(caption(u"Episode:"_s), 2, 2);
    facts->addWidget(m_dvdEpisode, 2, 3);
    facts->setColumnMinimumWidth(1, 80);
    // The empty fifth column takes the spare width, which keeps the four filled ones together at
    // the left.
    facts->setColumnStretch(4, 1);
    layout->addLayout(facts);

    layout->addWidget(caption(u"Plot/Overview:"_s));
    m_plot = value(u"lblPlot"_s, u"Plot"_s);
    m_plot->setWordWrap(true);
    m_plot->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_plot);
    layout->addWidget(caption(u"Projected Filename (dummy data):"_s));
    m_projected = value(u"lblProjectedFilename"_s, u"Projected filename"_s);
    layout->addWidget(m_projected);
    // Has to come last: it sets palettes on the title and on the captions gathered above.
    applyLook();
}

void EpisodeDetailsWindow::setDetails(const catalogue::EpisodeDetails& details)
{
    m_title->setText(details.title);
    m_aired->setText(details.firstAired);
    m_airedSeason->setText(details.airedSeason);
    m_airedEpisode->setText(details.airedEpisode);
    m_dvdSeason->setText(details.dvdSeason);
    m_dvdEpisode->setText(details.dvdEpisode);
    m_plot->setText(details.plot);
    m_projected->setText(details.projectedFileName);
    // The projected name is never wrapped: it sets the width, the plot wraps within it.
    const int width = std::max(minimumWidth, m_projected->sizeHint().width() + 2 * margin);
    // The title and the plot wrap, so the height depends on the width and is asked of the layout
    // for the width just chosen.
    setFixedSize(width, layout()->totalHeightForWidth(width));
    update();
}

void EpisodeDetailsWindow::showAt(const QPoint& pointer, int bottomLimit)
{
    QPoint topLeft(pointer.x() + 20, pointer.y());
    // With a height of 300, a limit of 1000 and the pointer at 800, the window would end at 1100,
    // so its top moves to 696 and it ends at 996.
    if (topLeft.y() + height() > bottomLimit)
        topLeft.setY(bottomLimit - 4 - height());
    move(topLeft);
    show();
}

void EpisodeDetailsWindow::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // The frame around the whole window, in the title's colour.
    QPainter painter(this);
    painter.setPen(QPen(m_title->palette().color(QPalette::WindowText), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so without
    // the adjustment the right and bottom edges would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool EpisodeDetailsWindow::event(QEvent* event)
{
    if (isPaletteChange(event))
        applyLook();
    return QFrame::event(event);
}

void EpisodeDetailsWindow::applyLook()
{
    // The application's palette is taken rather than the window's own, which already carries the
    // background set below.
    const QPalette base = QApplication::palette(this);
    // Only the background is the window's own: every other colour still follows the desktop,
    // so a change of appearance reaches this window as a palette change.
    QPalette own;
    own.setColor(QPalette::Window, looksDark(base) ? QColor(0x1E, 0x1E, 0x1E) : base.color(QPalette::Window));
    // Setting a palette sends this window a palette change, which can lead through event() back
    // here. Comparing first means the second pass finds the colour in place and does not set it
    // again.
    if (own.color(QPalette::Window) != palette().color(QPalette::Window))
        setPalette(own);
    const QColor background = own.color(QPalette::Window);
    QPalette title = base;
    // Title and captions are coloured against the background chosen above, not the desktop's,
    // since the two differ in a dark appearance.
    title.setColor(QPalette::WindowText, theme::accentText(base.color(QPalette::Highlight), background));
    m_title->setPalette(title);
    QPalette caption = base;
    caption.setColor(QPalette::WindowText,
                     theme::readableOn(base.color(QPalette::Active, QPalette::Highlight), background));
    for (QLabel* label : std::as_const(m_captions))
        label->setPalette(caption);
}

} // namespace kelvo::ui

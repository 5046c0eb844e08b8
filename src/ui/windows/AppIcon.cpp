#include "AppIcon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <future>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

QSvgRenderer& renderer()
{
    // Window thread only, like every widget that paints with it.
    static QSvgRenderer svg(u":/kelvo/kelvo.svg"_s);
    return svg;
}

} // namespace

void paintAppIcon(QPainter& painter, const QRectF& target)
{
    const qreal side = std::min(target.width(), target.height());
    // The shorter side decides: a target of 100 by 60 gives a square of 60, from 20 to 80 across.
    QRectF square(0, 0, side, side);
    square.moveCenter(target.center());
    renderer().render(&painter, square);
}

AppIconView::AppIconView(QWidget* parent, QMargins margins) : QWidget(parent), m_margins(margins)
{
    setObjectName(u"imgProgram"_s);
    setAccessibleName(u"Kelvo"_s);
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintAppIcon(painter, QRectF(rect().marginsRemoved(m_margins)));
}

namespace {

// Any thread: a renderer of its own, drawing into images, as a pixmap belongs to the window
// thread.
QList<QImage> drawnSizes()
{
    QSvgRenderer svg(u":/kelvo/kelvo.svg"_s);
    QList<QImage> images;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        images << image;
    }
    return images;
}

std::future<QList<QImage>>& drawing()
{
    static std::future<QList<QImage>> pending;
    return pending;
}

} // namespace

void startDrawingAppIcon()
{
    if (!drawing().valid())
        drawing() = std::async(std::launch::async, drawnSizes);
}

QIcon appIcon()
{
    // Drawn once, at a millisecond and more for its seven sizes: the program and every window
    // take it. Never destroyed, so that no picture outlives the application object.
    static const QIcon* icon = [] {
        auto* drawn = new QIcon;
        for (const QImage& image : drawing().valid() ? drawing().get() : drawnSizes())
            drawn->addPixmap(QPixmap::fromImage(image));
        return drawn;
    }();
    return *icon;
}

} // namespace kelvo::ui

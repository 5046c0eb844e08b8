#include "AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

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

QIcon drawnIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paintAppIcon(painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon appIcon()
{
    // Drawn once, at a millisecond and more for its seven sizes: the program and every window
    // take it. Never destroyed, so that no picture outlives the application object.
    static const QIcon* icon = new QIcon(drawnIcon());
    return *icon;
}

} // namespace kelvo::ui

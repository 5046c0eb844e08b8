#pragma once

#include <QIcon>
#include <QMargins>
#include <QWidget>

class QPainter;
class QRectF;

namespace kelvo::ui {

// The program's own icon, drawn from the SVG built into the program.
QIcon appIcon();
// Draws the icon on a thread of its own, for the first appIcon() to take. Window thread, once
// the application object is there.
void startDrawingAppIcon();
// Paints the icon into `target`, keeping its square shape centred there.
void paintAppIcon(QPainter& painter, const QRectF& target);

// The program's picture in a window: the icon, as large as the widget less `margins` allows.
class AppIconView : public QWidget
{
public:
    explicit AppIconView(QWidget* parent, QMargins margins = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins m_margins;
};

} // namespace kelvo::ui

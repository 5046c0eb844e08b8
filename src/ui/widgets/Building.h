#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QAction;
class QAbstractButton;
class QLabel;
class QPushButton;
class QRect;
class QTableView;
class QWidget;

namespace kelvo::ui {

class RowsModel;

// Small helpers that build the windows' widgets the same way everywhere.

// Names a widget as the component names go (objectName), with what assistive technology
// reads out.
template <class W> W* named(W* widget, const QString& name, const QString& accessibleName = {})
{
    widget->setObjectName(name);
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

// A section header: bold, centred, on its own background; busy captions replace its text.
QLabel* sectionHeader(const QString& name, const QString& caption, QWidget* parent);
// A push button whose accessible name is its caption.
QPushButton* pushButton(const QString& name, const QString& caption, QWidget* parent);
// A rename-list grid: whole rows, several at once, no grid lines or headers.
QTableView* listGrid(const QString& name, const QString& accessibleName, RowsModel* model, QWidget* parent);

// A button that acts through a command: a click triggers it, and the button follows its
// enabled state (and its short caption, the action's icon text, where `followCaption`).
void bindButton(QAbstractButton* button, QAction* action, bool followCaption = false);

// Moves `window` so that its frame is centred on `area` (a window's frame or a screen).
void centreOn(QWidget* window, const QRect& area);
// Where a window of `size` goes beside `window` on `screen`: to its right, else its left,
// else below or above `keepFree` (the part of `window` it must not cover), the first place
// that fits on the screen without covering `keepFree`; failing all, to the right, moved onto
// the screen.
QPoint placeBeside(const QSize& size, const QRect& window, const QRect& keepFree, const QRect& screen);

} // namespace kelvo::ui

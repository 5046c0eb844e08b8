/*
 * Widgets are created here with their names and fixed looks, buttons are tied to actions, and
 * windows are positioned by plain rectangle arithmetic. The action is the source of truth for a
 * bound button: clicks go to it, and its state is copied back.
 */
#include "Building.h"

#include "models/RowsModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace kelvo::ui {

QLabel* sectionHeader(const QString& name, const QString& caption, QWidget* parent)
{
    auto* label = named(new QLabel(caption, parent), name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Mid);
    label->setContentsMargins(0, 3, 0, 3);
    return label;
}

QPushButton* pushButton(const QString& name, const QString& caption, QWidget* parent)
{
    return named(new QPushButton(caption, parent), name, caption);
}

QTableView* listGrid(const QString& name, const QString& accessibleName, RowsModel* model, QWidget* parent)
{
    auto* view = named(new QTableView(parent), name, accessibleName);
    view->setModel(model);
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    // The row height is taken from the font once: a font height of 17 gives rows of 23, and a
    // later font change does not adjust them.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setShowGrid(false);
    view->setAlternatingRowColors(true);
    view->setMinimumWidth(120);
    return view;
}

void bindButton(QAbstractButton* button, QAction* action, bool followCaption)
{
    QObject::connect(button, &QAbstractButton::clicked, action, [action] {
        if (action->isEnabled())
            action->trigger();
    });
    // Copies the whole state each time, so it does no harm that one change of the action can run
    // it through more than one signal. Making a button without a parent visible would open it as a
    // window of its own.
    const auto follow = [button, action, followCaption] {
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
        if (followCaption) {
            button->setText(action->iconText());
            button->setAccessibleName(action->iconText());
        }
    };
    QObject::connect(action, &QAction::changed, button, follow);
    QObject::connect(action, &QAction::enabledChanged, button, follow);
    QObject::connect(action, &QAction::visibleChanged, button, follow);
    // The signals only report later changes, so the present state is copied once by hand.
    follow();
}

void centreOn(QWidget* window, const QRect& area)
{
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

QPoint placeBeside(const QSize& size, const QRect& window, const QRect& keepFree, const QRect& screen)
{
    constexpr int gap = 8;
    // QRect::right() is left + width - 1, hence the + 1: a window at 100 with width 400 has
    // right() 499, and the place beside it starts at 508.
    const QPoint tries[] = {{window.right() + 1 + gap, window.top()},
                            {window.left() - gap - size.width(), window.top()},
                            {window.left(), keepFree.bottom() + 1 + gap},
                            {window.left(), keepFree.top() - gap - size.height()}};
    // The upper limit is applied first and the screen's left or top edge last, so a window too
    // large for the screen keeps its top-left corner visible: width 1200 on a screen of 0 to 999
    // gives -200, then 0.
    const auto ontoScreen = [&](QPoint at) {
        at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - size.width())));
        at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - size.height())));
        return at;
    };
    // Each place is tested after it was pushed onto the screen, and only against `keepFree`, so
    // the result may still cover other parts of `window`. A null `keepFree` intersects nothing,
    // and the first place wins.
    for (const QPoint& at : tries)
        if (const QPoint fitted = ontoScreen(at); !QRect(fitted, size).intersects(keepFree))
            return fitted;
    return ontoScreen(tries[0]);
}

} // namespace kelvo::ui

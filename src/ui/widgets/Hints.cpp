/*
 * Moves tool tips into a dynamic property and back; switching off twice is harmless, because an
 * empty tip does not overwrite the kept one.
 */
#include "Hints.h"

#include <QVariant>
#include <QWidget>

namespace kelvo::ui {

namespace {
constexpr char keptHint[] = "kelvoKeptHint";
}

void setHintsEnabled(QWidget* root, bool enabled)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets)) {
        if (!enabled && !widget->toolTip().isEmpty()) {
            widget->setProperty(keptHint, widget->toolTip());
            widget->setToolTip({});
        } else if (const QVariant kept = widget->property(keptHint); enabled && kept.isValid()) {
            widget->setToolTip(kept.toString());
            // Setting an invalid variant removes the property, so a later switch-on restores
            // nothing twice.
            widget->setProperty(keptHint, QVariant());
        }
    }
}

} // namespace kelvo::ui

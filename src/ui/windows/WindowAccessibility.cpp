#include "WindowAccessibility.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QMainWindow>

#include <mutex>

namespace kelvo::ui {

namespace {

QAccessibleInterface* windowInterface(const QString& className, QObject* object)
{
    // Only the program's own classes: Qt's windows (menus, message boxes, tooltips) have
    // interfaces of their own, and the factory is asked for the most derived class first.
    if (!className.startsWith(QLatin1String("kelvo::")))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow() || qobject_cast<QMainWindow*>(widget) ||
        qobject_cast<QDialog*>(widget))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void installWindowAccessibility()
{
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(windowInterface); });
}

} // namespace kelvo::ui

#pragma once

#include <QString>

// Shared by the two files of the preferences window: the one that lays the tabs out and
// the one that runs them.
namespace kelvo::ui::preferences {

// The history list's entries carry their catalogue and the show's id there.
inline constexpr int providerRole = 0x0100;   // Qt::UserRole
inline constexpr int providerIdRole = 0x0101; // Qt::UserRole + 1

template <class W> W* named(W* widget, const QString& name, const QString& accessibleName = {})
{
    widget->setObjectName(name);
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

} // namespace kelvo::ui::preferences

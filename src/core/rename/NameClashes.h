#pragma once

#include <QList>
#include <QString>

namespace kelvo::rename {

struct PlannedRename;

// Destinations that more than one file of a planned run would take. Empty when every file
// gets a path of its own; otherwise the message that refuses the run, naming the first
// `shown` destinations with the files that would meet there.
QString nameClashes(const QList<PlannedRename>& moves, int shown = 5);

} // namespace kelvo::rename

#include "NameClashes.h"

#include "RenameRun.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

QString nameClashes(const QList<PlannedRename>& moves, int shown)
{
    // Most runs have no clash: one look per file, and lists only for the names that meet.
    QHash<QString, qsizetype> first;
    first.reserve(moves.size());
    QHash<QString, QStringList> sources;
    QStringList order; // destinations in plan order, so the message follows the list
    for (qsizetype i = 0; i < moves.size(); ++i) {
        const PlannedRename& move = moves[i];
        const auto at = first.constFind(move.newName);
        if (at == first.cend()) {
            first.insert(move.newName, i);
            continue;
        }
        QStringList& from = sources[move.newName];
        if (from.isEmpty())
            from << moves[*at].oldName;
        if (from.contains(move.oldName))
            continue; // the same file reached twice is no clash
        if (from.size() == 1)
            order << move.newName;
        from << move.oldName;
    }
    if (order.isEmpty())
        return {};
    QString text = u"Nothing was renamed: files of different episodes would get the same name.\n"_s;
    for (qsizetype i = 0; i < order.size() && i < shown; ++i)
        text += u"\n"_s + order[i] + u"\n    from "_s + sources[order[i]].join(u"\n    and "_s);
    if (order.size() > shown)
        text += u"\n\n…and "_s + QString::number(order.size() - shown) + u" more."_s;
    return text + u"\n\nChange the filename format or the pairs in the list, then rename again."_s;
}

} // namespace kelvo::rename

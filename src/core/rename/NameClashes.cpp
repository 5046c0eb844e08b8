#include "NameClashes.h"

#include "RenameRun.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

QString nameClashes(const QList<PlannedRename>& moves, int shown)
{
    // Most runs have no clash. Sorting the destinations' hashes finds the names that meet with
    // a few comparisons each; a hash table of twenty thousand paths costs several times more.
    struct Keyed
    {
        size_t hash;
        qsizetype index;
        bool operator<(const Keyed& other) const
        {
            return hash != other.hash ? hash < other.hash : index < other.index;
        }
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(moves.size()));
    for (qsizetype i = 0; i < moves.size(); ++i)
        keyed.push_back({qHash(QStringView(moves[i].newName)), i});
    std::sort(keyed.begin(), keyed.end());

    struct Clash
    {
        qsizetype at; // where the second file comes in: the message follows the list
        QString destination;
        QStringList from;
    };
    QList<Clash> clashes;
    for (size_t run = 0; run < keyed.size();) {
        size_t end = run + 1;
        while (end < keyed.size() && keyed[end].hash == keyed[run].hash)
            ++end;
        if (end - run == 1) {
            run = end; // a name of its own
            continue;
        }
        // Equal hashes, in plan order; usually one name, but different names may share a hash.
        for (size_t i = run; i < end; ++i) {
            const QString& destination = moves[keyed[i].index].newName;
            bool seen = false;
            for (size_t j = run; j < i && !seen; ++j)
                seen = moves[keyed[j].index].newName == destination;
            if (seen)
                continue;
            Clash clash{-1, destination, {moves[keyed[i].index].oldName}};
            QSet<QStringView> sources{clash.from.first()};
            for (size_t j = i + 1; j < end; ++j) {
                const PlannedRename& move = moves[keyed[j].index];
                if (move.newName != destination || sources.contains(move.oldName))
                    continue; // the same file reached twice is no clash
                sources.insert(move.oldName);
                if (clash.at < 0)
                    clash.at = keyed[j].index;
                clash.from << move.oldName;
            }
            if (clash.at >= 0)
                clashes.append(clash);
        }
        run = end;
    }
    if (clashes.isEmpty())
        return {};
    std::sort(clashes.begin(), clashes.end(), [](const Clash& a, const Clash& b) { return a.at < b.at; });
    QString text = u"Nothing was renamed: files of different episodes would get the same name.\n"_s;
    for (qsizetype i = 0; i < clashes.size() && i < shown; ++i)
        text += u"\n"_s + clashes[i].destination + u"\n    from "_s + clashes[i].from.join(u"\n    and "_s);
    if (clashes.size() > shown)
        text += u"\n\n…and "_s + QString::number(clashes.size() - shown) + u" more."_s;
    return text + u"\n\nChange the filename format or the pairs in the list, then rename again."_s;
}

} // namespace kelvo::rename

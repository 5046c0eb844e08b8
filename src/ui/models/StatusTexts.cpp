#include "StatusTexts.h"

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

QString counted(int n, const QString& noun)
{
    return QString::number(n) + u' ' + noun + (n == 1 ? QString() : u"s"_s);
}

} // namespace

QString selectedEpisodesText(int selected)
{
    return counted(selected, u"Episode"_s) + u" Selected"_s;
}

QString selectedItemsWarning(const renamelist::ListCounts& counts)
{
    if (counts.episodes > counts.files)
        return counted(counts.episodes - counts.files, u"File"_s) + u" Missing  "_s;
    if (counts.files > counts.episodes)
        return counted(counts.files - counts.episodes, u"Episode"_s) + u" Missing  "_s;
    if (counts.episodes == 0)
        return u"Both lists are empty  "_s;
    return {};
}

QString selectedItemsText(const renamelist::ListCounts& counts)
{
    QString text = counted(counts.episodes, u"Episode"_s);
    if (counts.linked != 0)
        text += u" + "_s + QString::number(counts.linked) + u" linked"_s;
    text += u", "_s + counted(counts.files, u"File"_s);
    return selectedItemsWarning(counts).isEmpty() ? text : u'(' + text + u')';
}

QString renameCaption(const renamelist::ListCounts& counts)
{
    if (!counts.canRename())
        return u"Cannot Rename"_s;
    return counts.files == 1 ? u"Rename File"_s : u"Rename Files"_s;
}

} // namespace kelvo::ui

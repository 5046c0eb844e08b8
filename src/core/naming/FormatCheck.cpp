#include "FormatCheck.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kelvo::naming {

namespace {

struct Codes
{
    bool season = false;
    bool episode = false;
    bool title = false;
    bool date = false;

    bool tellsEpisodesApart() const { return (season && episode) || title || date; }
    bool namesFurtherEpisodes() const { return episode || title || date; }
};

// The codes the name builder would replace. "%TVDBID" is tried before "%T", as the builder
// does, so that the show's id never counts as the episode title.
void scan(QStringView text, Codes& codes)
{
    for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1)) {
        const QStringView rest = text.mid(i + 1);
        if (rest.startsWith(u"TVDBID", Qt::CaseInsensitive))
            continue;
        if (rest.isEmpty())
            break;
        switch (rest.front().toUpper().unicode()) {
        case u'T':
            codes.title = true;
            break;
        case u'D':
            codes.date = true;
            break;
        case u'S':
            codes.season = true;
            break;
        case u'E':
            codes.episode = true;
            break;
        default:
            break;
        }
    }
}

const QRegularExpression& repeatBlock()
{
    static const QRegularExpression block(u"[[](.*?)[]]"_s);
    return block;
}

} // namespace

FormatClash checkFormat(const QString& format, const QString& folderFormat)
{
    Codes single;
    bool blocks = false;
    qsizetype last = 0;
    const QStringView text(format);
    for (auto it = repeatBlock().globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        scan(text.mid(last, match.capturedStart() - last), single);
        Codes block;
        scan(match.capturedView(1), block);
        blocks = blocks || block.namesFurtherEpisodes();
        last = match.capturedEnd();
    }
    scan(text.mid(last), single);
    // Folders are built for the row's first episode, without repeat blocks.
    scan(QString(folderFormat).remove(repeatBlock()), single);
    if (!single.tellsEpisodesApart())
        return FormatClash::Episodes;
    return blocks ? FormatClash::None : FormatClash::Merged;
}

} // namespace kelvo::naming

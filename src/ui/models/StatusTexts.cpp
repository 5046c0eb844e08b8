/*
 * Builds the short texts around the rename list: counts, warnings, captions, find results and
 * tooltips, each computed from the arguments with no state kept between calls. selectedItemsText()
 * asks selectedItemsWarning() whether to add brackets, so the two agree on what counts as a
 * mismatch. likeContains() wraps the find text in "%" and leaves the matching to the recursive
 * likeFrom().
 */
#include "StatusTexts.h"

#include "app/Text.h"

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
    // The longer side says how much of the other is missing: 5 episodes and 3 files give "2 Files
    // Missing  ". The linked count takes no part.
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

namespace {

QChar asciiLower(QChar c)
{
    // Only A to Z are folded, so "É" and "é" stay different characters.
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

// Whether `pattern` from `p` on matches `text` from `t` on up to its end (LIKE semantics).
bool likeFrom(const QString& text, qsizetype t, const QString& pattern, qsizetype p)
{
    while (p < pattern.size()) {
        const QChar c = pattern[p];
        if (c == u'%') {
            // A run of "%" counts as one, and at the end of the pattern it matches whatever is
            // left, even nothing.
            while (p < pattern.size() && pattern[p] == u'%')
                ++p;
            if (p == pattern.size())
                return true;
            // Tries each place where the rest of the pattern could begin. For "%b%" on "ab", start
            // 0 fails on "a", start 1 matches "b", and the closing "%" ends the search.
            for (qsizetype from = t; from <= text.size(); ++from)
                if (likeFrom(text, from, pattern, p))
                    return true;
            return false;
        }
        if (t >= text.size())
            return false;
        // "_" stands for one UTF-16 unit, so a character stored as a surrogate pair needs two of
        // them.
        if (c != u'_' && asciiLower(c) != asciiLower(text[t]))
            return false;
        ++t;
        ++p;
    }
    return t == text.size();
}

} // namespace

bool likeContains(const QString& text, const QString& find)
{
    // An empty find text becomes "%%" and matches every text.
    return likeFrom(text, 0, u'%' + find + u'%', 0);
}

QString foundMatchesText(bool episodesFind, int episodes, bool filesFind, int files)
{
    // This needs both find texts; with only the episode one set, zero hits read "Matches: 0
    // episodes".
    if (episodesFind && filesFind && episodes == 0 && files == 0)
        return u"No matches found"_s;
    QString text;
    if (episodesFind)
        text = QString::number(episodes) + (episodes == 1 ? u" episode"_s : u" episodes"_s);
    if (filesFind) {
        if (!text.isEmpty())
            text += u", "_s;
        text += app::plural(files, u"file"_s);
    }
    return text.isEmpty() ? QString() : u"Matches: "_s + text;
}

QString historyMenuCaption(const QString& nameyear)
{
    return QString(nameyear).replace(u"&"_s, u"&&"_s);
}

QString historySearchText(const QString& caption)
{
    QString text = caption;
    for (const QString& provider : {u"[TVDB]"_s, u"[TMDB]"_s, u"[TVMAZE]"_s})
        text.remove(provider);
    const qsizetype open = text.indexOf(u'(');
    if (open >= 0 && text.contains(u')')) {
        bool ok = false;
        // Reads at most four characters after the bracket: "Title (2008)" gives 2008 and becomes
        // "Title". "(1999-2005)" gives 1999 too, but "(1999)" is not in the text, so nothing is
        // removed.
        const int year = QStringView(text).mid(open + 1, 4).toInt(&ok);
        if (ok && year >= 1000) {
            const QString bracketed = u'(' + QString::number(year) + u')';
            if (const qsizetype at = text.indexOf(bracketed); at >= 0)
                text.remove(at, bracketed.size());
        }
    }
    return text.trimmed();
}

QString autoDetectCaption(bool currentShowOnly)
{
    return currentShowOnly ? u"AutoDetect*"_s : u"AutoDetect"_s;
}

QString pairTooltip(const renamelist::FileEntry* file, const renamelist::EpisodeEntry* episode,
                    const db::Prefs& prefs)
{
    QString newBase;
    // A title typed by hand wins only while inline editing is enabled and the grid text is not
    // empty; otherwise the generated name is used.
    if (episode)
        newBase = episode->titleManual && prefs.EnableInlineFilenameEditing && !episode->gridText.isEmpty()
                      ? episode->gridText
                      : episode->cleanFileName;
    if (!file)
        return newBase.isEmpty() ? QString() : u"New: "_s + newBase;
    QString text = u"Now: "_s + file->fullFileName;
    if (!newBase.isEmpty()) {
        // Without a slash lastIndexOf() gives -1, so the folder is empty and the name is the whole
        // text.
        const QString folder = file->fullFileName.left(file->fullFileName.lastIndexOf(u'/') + 1);
        const QString name = file->fullFileName.mid(folder.size());
        const qsizetype dot = name.lastIndexOf(u'.');
        // A dot at position 0 starts a hidden file's name, not an extension. Only the last dot
        // counts: "a.b.mkv" gives ".mkv".
        QString extension = dot > 0 ? name.mid(dot) : QString();
        extension = prefs.SetCapsExtensions == 1 ? extension.toUpper() : extension.toLower();
        text += u"\nNew: "_s + (prefs.MoveToFolder ? u"(the folders of the preferences)/"_s : folder) +
                newBase + extension;
    }
    if (!file->error.isEmpty())
        text += u"\n\n"_s + file->error;
    return text;
}

} // namespace kelvo::ui

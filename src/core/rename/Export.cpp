/*
 * Turns a show already in the local database into a plain text list, proposes a file name for it
 * and saves it. saveShowExport builds the text through exportShowText and reads an empty text as
 * "not cached", so that meaning must stay the same in both.
 */
#include "Export.h"

#include "catalogue/ShowCache.h"
#include "db/Database.h"
#include "naming/NameBuilder.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

QString exportShowText(const db::Database& db, providers::LongShowId id, const QString& language,
                       const naming::EpisodeOrder& order)
{
    const auto split = providers::splitLongShowId(id);
    if (!split)
        return {};
    const db::Result<QVariant> nameYear =
        db.scalar(u"SELECT nameyear FROM tvshows WHERE provider = :provider AND providerid = :id"
                  u" AND language = :language"_s,
                  {{":provider", providers::providerToString(split->provider)},
                   {":id", split->providerId},
                   {":language", language}});
    // A failed query and a show that is not there both end here with an empty text.
    if (!nameYear.ok() || !nameYear->isValid())
        return {};
    // The episodes as the list shows them: the same numbers, widths and headings.
    QString text = u"TV Show: "_s + nameYear->toString() + u'\n';
    for (const catalogue::EpisodeListEntry& entry : catalogue::episodeList(db, id, language, order)) {
        // A header's first two characters are dropped and the rest is set between dashes, with a
        // blank line on either side.
        if (entry.isHeader())
            text += u"\n\n-- "_s + entry.text.mid(2) + u" --\n\n"_s;
        else
            text += entry.text + u'\n';
    }
    return text;
}

QString exportFileName(const db::Database& db, const db::Prefs& prefs, providers::LongShowId id,
                       const QString& language)
{
    const auto split = providers::splitLongShowId(id);
    if (!split)
        return {};
    db::Statement show = db.prepare(uR"sql(
SELECT nameyear
FROM tvshows
WHERE provider = :provider AND providerid = :id AND language = :language
)sql"_s);
    show.bind(":provider", providers::providerToString(split->provider))
        .bind(":id", split->providerId)
        .bind(":language", language);
    if (!show.next())
        return {};
    const QString nameYear = show.text(0);
    // The name has been copied out by now, so the statement can be released before the text is
    // worked on.
    show.reset();
    return naming::NameRenderer(prefs).applyReplaceChars(nameYear, false) + u".txt"_s;
}

QString saveShowExport(const db::Database& db, providers::LongShowId id, const QString& language,
                       const naming::EpisodeOrder& order, const QString& path)
{
    const QString text = exportShowText(db, id, language, order);
    // A cached show gives at least its "TV Show: " line, so empty can only mean that none was
    // found.
    if (text.isEmpty())
        return u"The show is not in the local database."_s;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and only commit() puts it in place of the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return u"Cannot write "_s + path + u": "_s + file.errorString();
    return {};
}

} // namespace kelvo::rename

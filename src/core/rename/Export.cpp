#include "Export.h"

#include "db/Database.h"
#include "naming/NameBuilder.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

QString exportShowText(const db::Database& db, providers::LongShowId id, const QString& language, bool dvd,
                       bool continuous)
{
    const auto split = providers::splitLongShowId(id);
    if (!split)
        return {};
    const QString provider = providers::providerToString(split->provider);
    db::Statement show = db.prepare(
        u"SELECT nameyear, maxlen_airseason, maxlen_airepisode, maxlen_airepisode_cont, maxlen_dvdseason,"
        u" maxlen_dvdepisode, maxlen_dvdepisode_cont FROM tvshows WHERE provider = :provider AND providerid "
        u"= :id"
        u" AND language = :language"_s);
    show.bind(":provider", provider).bind(":id", split->providerId).bind(":language", language);
    if (!show.next())
        return {};
    const int seasonWidth = show.integer(dvd ? 4 : 1);
    const int episodeWidth = show.integer(dvd ? (continuous ? 6 : 5) : (continuous ? 3 : 2));
    QString text = u"TV Show: "_s + show.text(0) + u'\n';
    show.reset();

    const QString season = dvd ? u"dvdseason"_s : u"airseason"_s;
    const QString number = dvd ? (continuous ? u"dvdepisode_cont"_s : u"dvdepisode"_s)
                               : (continuous ? u"airepisode_cont"_s : u"airepisode"_s);
    db::Statement episodes = db.prepare(
        u"SELECT "_s + season + u", "_s + number +
        u", title FROM episodes WHERE provider = :provider AND providerid = :id"
        u" AND language = :language ORDER BY "_s +
        (dvd ? u"dvdseason, dvdepisode_float, dvdepisode"_s : u"airseason, airepisode_float, airepisode"_s));
    episodes.bind(":provider", provider).bind(":id", split->providerId).bind(":language", language);
    qint64 previous = -1;
    while (episodes.next()) {
        const QString title = episodes.text(2);
        if (title.trimmed().isEmpty())
            continue;
        const qint64 current = episodes.int64(0);
        if (current != previous) {
            text += current == 0
                        ? u"\n\n-- Specials --\n\n"_s
                        : u"\n\n-- Season "_s + QString::number(current).rightJustified(seasonWidth, u'0') +
                              u" --\n\n"_s;
            previous = current;
        }
        text += QString::number(episodes.int64(1)).rightJustified(episodeWidth, u'0') + u'\t' + title + u'\n';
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
    show.reset();
    return naming::NameRenderer(prefs).applyReplaceChars(nameYear, false) + u".txt"_s;
}

QString saveShowExport(const db::Database& db, providers::LongShowId id, const QString& language, bool dvd,
                       bool continuous, const QString& path)
{
    const QString text = exportShowText(db, id, language, dvd, continuous);
    if (text.isEmpty())
        return u"The show is not in the local database."_s;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return u"Cannot write "_s + path + u": "_s + file.errorString();
    return {};
}

} // namespace kelvo::rename

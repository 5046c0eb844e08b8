/*
 * Builds the NFO texts for a rename-list entry from the database and puts them on disk, together
 * with the show's pictures. The text builders only query and return a string, and an empty string
 * means there is nothing to describe. The writers check the path and the overwrite preference
 * before they query, and an empty text leaves an existing file as it was. Saving a show's extras
 * handles the pictures first and then goes through the same show NFO writer.
 */
#include "Nfo.h"

#include "db/Database.h"
#include "db/Prefs.h"
#include "naming/OrderTerms.h"
#include "providers/Artwork.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace Qt::StringLiterals;

namespace kelvo::rename {

namespace {

// One element on one line; values go in exactly as stored.
QString line(int indent, const QString& element, const QString& content,
             const QList<std::pair<QString, QString>>& attributes = {})
{
    QString text = QString(indent, u' ') + u'<' + element;
    for (const auto& [name, value] : attributes)
        text += u' ' + name + u"=\""_s + value + u'"';
    return text + u'>' + content + u"</"_s + element + u">\n"_s;
}

QString tag(int indent, const QString& text)
{
    return QString(indent, u' ') + text + u'\n';
}

// Both conditions count: with the preference on, a missing file is still created, and with it off
// an existing one is replaced.
bool protectedFile(const db::Prefs& prefs, const QString& path)
{
    return prefs.NeverOverwriteNFOandIMG && QFileInfo::exists(path);
}

bool writeText(const QString& path, const QString& text)
{
    // Opening creates the file but not its folder, so the folder must exist by now. Truncating
    // keeps the tail of a longer old file from surviving behind the new text.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

} // namespace

QString showNfoText(const db::Database& db, qint64 episodeId)
{
    // The columns are read by position below, so a change to this list must be carried through
    // every index. The joins are inner ones: an entry without a cached episode, or without its
    // show in that language, gives no row.
    db::Statement select =
        db.prepare(u"SELECT t.nameyear, t.name, t.overview, t.bannerurl, t.posterurl, t.backdropurl, "
                   u"t.provider, t.providerid,"
                   u" t.tvdbid, t.firstaired, t.firstairedyear, t.status, t.network FROM rename_episodes r"
                   u" JOIN episodes e ON e.episodeid = r.episodeid"
                   u" JOIN tvshows t ON t.providerid = e.providerid AND t.provider = e.provider AND "
                   u"t.language = e.language"
                   u" WHERE r.episodeid = :id"_s);
    select.bind(":id", episodeId);
    if (!select.next())
        return {};
    QString text = tag(0, u"<tvshow>"_s) + line(2, u"title"_s, select.text(0)) +
                   line(2, u"originaltitle"_s, select.text(1)) + line(2, u"showtitle"_s, select.text(1)) +
                   line(2, u"plot"_s, select.text(2));
    // Each number is a column of the query above. An empty address writes no thumb element.
    const std::pair<int, QString> thumbs[] = {{3, u"banner"_s}, {4, u"poster"_s}, {5, u"landscape"_s}};
    for (const auto& [column, aspect] : thumbs)
        if (!select.text(column).isEmpty())
            text += line(0, u"thumb"_s, select.text(column),
                         {{u"aspect"_s, aspect}, {u"preview"_s, select.text(column)}});
    // One uniqueid is marked as the default. For a TVDB show it is the tvdb element; for another
    // provider its own id comes first as the default and the tvdb element follows with
    // default="false".
    const QString provider = select.text(6);
    const bool tvdb = provider == u"TVDB"_s;
    if (!tvdb)
        text += line(2, u"uniqueid"_s, select.text(7),
                     {{u"type"_s, provider.toLower()}, {u"default"_s, u"true"_s}});
    text += line(2, u"uniqueid"_s, select.text(8),
                 {{u"type"_s, u"tvdb"_s}, {u"default"_s, tvdb ? u"true"_s : u"false"_s}}) +
            line(2, u"premiered"_s, select.text(9)) + line(2, u"year"_s, select.text(10)) +
            line(2, u"status"_s, select.text(11)) + line(2, u"studio"_s, select.text(12)) +
            line(2, u"dateadded"_s, QDate::currentDate().toString(u"yyyy-MM-dd"_s)) + tag(0, u"</tvshow>"_s);
    // Asked only once the text is complete, because stepping on moves the statement away from the
    // row being read.
    if (select.next())
        return {}; // not one show: nothing to tell
    return text;
}

QString episodeNfoText(const db::Database& db, const db::Prefs& prefs, qint64 episodeId)
{
    // Season and episode in the entry's own order, its merged episodes too.
    const naming::OrderTerms order =
        naming::orderTerms(u"r.dvdorder"_s, u"r.continiousnumbering"_s, u"ro.orderkey"_s);
    // UNION drops duplicates, so an episode linked to itself still gives one block. The
    // rename-list row is joined on the main id, not on the merged one, so the merged episodes
    // share its order, file and first-aired value. The left joins keep an episode whose show or
    // file is not found; those fields are then empty.
    db::Statement select = db.prepare(
        u"SELECT e.title, t.name, "_s + order.season + u" AS season, "_s + order.episode +
        u" AS episode,"
        u" e.overview, e.provider, e.providerepisodeid, t.firstairedyear, r.firstaired, t.network,"
        u" f.videocodec, f.videoresolution, f.videoformat, f.audiocodec, f.audiochannels, f.audiolayout"
        u" FROM (SELECT :id AS episodeid UNION SELECT linked_episodeid FROM rename_linked WHERE episodeid = "
        u":id) ids"
        u" JOIN rename_episodes r ON r.episodeid = :id"
        u" LEFT JOIN rename_episode_orders ro ON ro.episodeid = r.episodeid"
        u" JOIN episodes e ON e.episodeid = ids.episodeid"
        u" LEFT JOIN tvshows t ON t.provider = e.provider AND t.providerid = e.providerid AND t.language = "
        u"e.language"_s +
        order.joins +
        u" LEFT JOIN rename_files f ON f.fileid = r.fileid AND r.fileid <> 0 ORDER BY season, episode"_s);
    select.bind(":id", episodeId);
    QString text;
    // Blocks follow one another in season and episode order, with no element around them. No rows
    // leave the text empty.
    while (select.next()) {
        text += tag(0, u"<episodedetails>"_s) + line(2, u"title"_s, select.text(0)) +
                line(2, u"showtitle"_s, select.text(1)) + line(2, u"season"_s, select.text(2)) +
                line(2, u"episode"_s, select.text(3)) + line(2, u"plot"_s, select.text(4)) +
                line(2, u"uniqueid"_s, select.text(6),
                     {{u"type"_s, select.text(5).toLower()}, {u"default"_s, u"true"_s}}) +
                line(2, u"premiered"_s, select.text(7)) + line(2, u"aired"_s, select.text(8)) +
                line(2, u"studio"_s, select.text(9)) + line(2, u"network"_s, select.text(9));
        if (prefs.EnableFFprobe) {
            const QString resolution = select.text(11);
            // "1920x1080" splits at index 4 into width 1920 and height 1080. Without an x, the
            // whole text becomes the height and the width stays empty.
            const qsizetype x = resolution.indexOf(u'x');
            text += tag(2, u"<fileinfo>"_s) + tag(4, u"<streamdetails>"_s) + tag(6, u"<video>"_s) +
                    line(8, u"codec"_s, select.text(10)) +
                    line(8, u"height"_s, x >= 0 ? resolution.mid(x + 1) : resolution) +
                    line(8, u"width"_s, x >= 0 ? resolution.left(x) : QString()) +
                    line(8, u"format"_s, select.text(12)) + tag(6, u"</video>"_s) + tag(6, u"<audio>"_s) +
                    line(8, u"codec"_s, select.text(13)) + line(8, u"channels"_s, select.text(14)) +
                    line(8, u"layout"_s, select.text(15)) + tag(6, u"</audio>"_s) +
                    tag(4, u"</streamdetails>"_s) + tag(2, u"</fileinfo>"_s);
        }
        text += tag(0, u"</episodedetails>"_s);
    }
    return text;
}

void writeShowNfo(const db::Database& db, const db::Prefs& prefs, qint64 episodeId, const QString& path)
{
    if (path.isEmpty() || protectedFile(prefs, path))
        return;
    const QString text = showNfoText(db, episodeId);
    if (!text.isEmpty())
        writeText(path, text);
}

void writeEpisodeNfo(const db::Database& db, const db::Prefs& prefs, qint64 episodeId, const QString& path)
{
    // The id is checked here too, so an entry without a positive id costs no query and writes
    // nothing.
    if (path.isEmpty() || episodeId <= 0 || protectedFile(prefs, path))
        return;
    const QString text = episodeNfoText(db, prefs, episodeId);
    if (!text.isEmpty())
        writeText(path, text);
}

// File names are appended directly to the show folder, so it must end with a slash. Each file is
// checked for protection separately: one that exists does not hold back the others.
void saveShowExtras(const db::Database& db, const db::Prefs& prefs, const QString& dataFolder,
                    const QString& showFolder, providers::LongShowId show, qint64 episodeId, bool upperCase)
{
    const QString extension = upperCase ? u".JPG"_s : u".jpg"_s;
    const std::pair<providers::ArtworkKind, QString> kinds[] = {
        {providers::ArtworkKind::Banner, u"banner"_s},
        {providers::ArtworkKind::Poster, u"poster"_s},
        {providers::ArtworkKind::Fanart, u"fanart"_s}};
    for (const auto& [kind, word] : kinds) {
        const QString stored = providers::artworkFileName(dataFolder, show, kind);
        const QString target = showFolder + word + extension;
        if (stored.isEmpty() || !QFileInfo::exists(stored) || protectedFile(prefs, target))
            continue;
        // A picture that is not JPEG inside is converted, so that the name tells the truth.
        QFile source(stored);
        // JPEG data begins with the bytes FF D8 FF. A file that cannot be opened or is shorter
        // counts as not JPEG and falls to the conversion.
        const bool jpeg = source.open(QIODevice::ReadOnly) && source.read(3) == QByteArray("\xFF\xD8\xFF", 3);
        source.close();
        if (jpeg) {
            // QFile::copy refuses to overwrite, so an old picture has to go first.
            QFile::remove(target);
            QFile::copy(stored, target);
        } else {
            // A picture that cannot be decoded is null and leaves the target as it is.
            QImage image(stored);
            if (!image.isNull())
                image.save(target, "JPEG");
        }
    }
    // Written whether or not any picture was stored.
    writeShowNfo(db, prefs, episodeId, showFolder + u"tvshow"_s + (upperCase ? u".NFO"_s : u".nfo"_s));
}

} // namespace kelvo::rename

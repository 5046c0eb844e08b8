#include "NameBuilder.h"

#include "app/Text.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kelvo::naming {

namespace {

// Columns shared by both queries; `dvd` and `continuous` are the SQL terms that hold the order.
QString episodeColumns(const QString& dvd, const QString& continuous)
{
    return u"ifnull(CASE WHEN "_s + dvd +
           u" THEN e.dvdseason ELSE e.airseason END, 0) AS season,"
           u" ifnull(CASE WHEN "_s +
           dvd + u" THEN (CASE WHEN "_s + continuous +
           u" THEN e.dvdepisode_cont ELSE e.dvdepisode END)"
           u" ELSE (CASE WHEN "_s +
           continuous +
           u" THEN e.airepisode_cont ELSE e.airepisode END) END, 0) AS episode,"
           u" CASE WHEN "_s +
           dvd +
           u" THEN t.maxlen_dvdseason ELSE t.maxlen_airseason END,"
           u" CASE WHEN "_s +
           dvd + u" THEN (CASE WHEN "_s + continuous +
           u" THEN t.maxlen_dvdepisode_cont ELSE t.maxlen_dvdepisode END)"
           u" ELSE (CASE WHEN "_s +
           continuous +
           u" THEN t.maxlen_airepisode_cont ELSE t.maxlen_airepisode END) END,"
           u" t.name, t.nameyear, t.NameYearDefault, t.firstairedyear, t.tvdbid, e.title"_s;
}

// A show cached in several languages is matched in the episode's own language, so every
// episode yields one row.
const QString showJoin =
    u" tvshows t ON t.provider = e.provider AND t.providerid = e.providerid AND t.language = e.language"_s;

const QRegularExpression& repeatBlock()
{
    static const QRegularExpression block = app::regex(u"[[](.*?)[]]"_s);
    return block;
}

QString extensionOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 ? name.mid(dot) : QString();
}

// The width digit after the first "%S" (or "%E") of a format, −1 when there is none.
int forcedWidthDigit(const QString& format, const QString& code)
{
    const qsizetype at = format.indexOf(code, 0, Qt::CaseInsensitive);
    if (at < 0 || at + 2 >= format.size() || !app::isAsciiDigit(format[at + 2]))
        return -1;
    return format[at + 2].digitValue();
}

// Marks the place of rendered repeat block `index` (characters of the private use area).
QString placeholder(qsizetype index)
{
    return QChar(0xE000) + QString::number(index) + QChar(0xE001);
}

// Catalogue text must not escape the destination folder: no "." or ".." folders and no
// absolute path.
QString withoutTraversal(const QString& path)
{
    QStringList parts = path.split(u'/');
    for (QString& part : parts)
        if (part == u"."_s || part == u".."_s)
            part = u"_"_s;
    QString joined = parts.join(u'/');
    if (joined.startsWith(u'/'))
        joined[0] = u'_';
    return joined;
}

} // namespace

NameValues previewSample()
{
    NameValues v;
    v.showName = u"Stargate SG-1"_s;
    v.showNameWithYear = u"Stargate SG-1 (1997)"_s;
    v.showYear = u"1997"_s;
    v.tvdbId = u"72449"_s;
    v.title = u"Message in a bottle"_s;
    v.firstAired = u"1998-08-07"_s;
    v.season = 2;
    v.seasonWidth = 2;
    v.episode = 7;
    v.episodeWidth = 2;
    v.audioCodec = u"AC3"_s;
    v.audioChannels = u"6ch"_s;
    v.audioLayout = u"5.1"_s;
    v.videoCodec = u"H264"_s;
    v.videoResolution = u"1280x720"_s;
    v.videoFormat = u"720p"_s;
    v.extension = u".mp4"_s;
    return v;
}

NameValues previewSecondEpisode()
{
    NameValues v = previewSample();
    v.episode = 8;
    v.title = u"Family"_s;
    v.firstAired = u"1998-08-14"_s;
    return v;
}

NameBuilder::NameBuilder(const db::Database& db, const db::Prefs& prefs, QString language)
    : m_db(db), m_prefs(prefs), m_language(std::move(language))
{
}

QList<NameValues> NameBuilder::readEpisodes(qint64 episodeId, bool fromRenameList, EpisodeOrder order)
{
    const bool byRow = fromRenameList && m_rowHint >= 0;
    db::Statement& query = byRow ? m_renameRowQuery : fromRenameList ? m_renameListQuery : m_episodeQuery;
    if (!query.columnCount()) {
        // The list's own row id finds the row without reading the whole (unindexed) list.
        const QString rowCondition = byRow ? u"r.rowid = :row"_s : u"r.episodeid = :id"_s;
        query =
            fromRenameList
                ? m_db.prepare(
                      u"SELECT DISTINCT "_s + episodeColumns(u"r.dvdorder"_s, u"r.continiousnumbering"_s) +
                      u", r.firstaired, f.fullfilename, f.audiocodec, f.audiochannels, f.audiolayout,"
                      u" f.videocodec, f.videoresolution, f.videoformat, ids.episodeid"
                      u" FROM (SELECT :id AS episodeid UNION"
                      u" SELECT linked_episodeid FROM rename_linked WHERE episodeid = :id) ids"
                      u" JOIN rename_episodes r ON "_s +
                      rowCondition +
                      u" LEFT JOIN episodes e ON e.episodeid = ids.episodeid AND e.language = :language"
                      u" LEFT JOIN"_s +
                      showJoin +
                      u" LEFT JOIN rename_files f ON f.fileid = r.fileid AND r.fileid <> 0"
                      u" ORDER BY season, episode"_s)
                : m_db.prepare(u"SELECT "_s + episodeColumns(u":dvd"_s, u":continuous"_s) +
                               u", e.firstaired FROM episodes e JOIN"_s + showJoin +
                               u" WHERE e.episodeid = :id AND e.language = :language"_s);
    }
    query.reset();
    query.bind(":id", episodeId).bind(":language", m_language);
    if (byRow)
        query.bind(":row", m_rowHint);
    if (!fromRenameList)
        query.bind(":dvd", order.dvd).bind(":continuous", order.continuous);

    QList<NameValues> rows;
    while (query.next()) {
        NameValues v;
        v.season = query.integer(0);
        v.episode = query.integer(1);
        v.seasonWidth = query.isNull(2) ? 1 : std::max(1, query.integer(2));
        v.episodeWidth = query.isNull(3) ? 1 : std::max(1, query.integer(3));
        v.showName = query.text(4);
        v.showNameWithYear = query.text(5);
        v.yearByDefault = query.int64(6) != 0;
        v.showYear = query.text(7);
        v.tvdbId = !query.isNull(8) && query.int64(8) > 0 ? QString::number(query.int64(8)) : QString();
        v.title = query.text(9);
        v.firstAired = query.text(10);
        if (fromRenameList) {
            v.extension = extensionOf(query.text(11));
            v.audioCodec = query.text(12);
            v.audioChannels = query.text(13);
            v.audioLayout = query.text(14);
            v.videoCodec = query.text(15);
            v.videoResolution = query.text(16);
            v.videoFormat = query.text(17);
        }
        rows << v;
    }
    return rows;
}

QString NameBuilder::buildRenameRowName(const QString& format, qint64 episodeId, qint64 rowId)
{
    m_rowHint = rowId;
    QString name = buildNewName(format, episodeId, true, {}, false, false);
    m_rowHint = -1;
    return name;
}

QString NameBuilder::buildNewName(const QString& format, qint64 episodeId, bool fromRenameList,
                                  EpisodeOrder order, bool addExtension, bool keepSlashes)
{
    NameValues first = previewSample();
    QList<NameValues> rows;
    if (episodeId >= 0) {
        rows = readEpisodes(episodeId, fromRenameList, order);
        if (rows.isEmpty())
            return QString::fromLatin1(nameBuildingFailed);
        first = rows.first();
        // Names of real files never show sample values: a media property is known only from
        // a probed file.
        if (!m_prefs.EnableFFprobe) {
            for (QString* media : {&first.audioCodec, &first.audioChannels, &first.audioLayout,
                                   &first.videoCodec, &first.videoResolution, &first.videoFormat})
                media->clear();
        }
    }

    // Rendered repeat blocks stand in the result as placeholders until the codes of the
    // whole result are replaced, so that catalogue text inside them is never read as a code.
    QString result = format;
    QStringList blocks;
    QStringList renderedBlocks;
    for (auto it = repeatBlock().globalMatch(format); it.hasNext();)
        blocks << it.next().captured(0);
    if (rows.size() > 1 || episodeId == mergedPreview) {
        const QList<NameValues> others =
            rows.size() > 1 ? rows.mid(1) : QList<NameValues>{previewSecondEpisode()};
        for (const QString& block : std::as_const(blocks)) {
            QString rendered;
            for (const NameValues& other : others)
                rendered += replaceFormatCodes(block, other, keepSlashes);
            rendered.remove(u'[').remove(u']');
            if (result.contains(block, Qt::CaseInsensitive)) {
                result.replace(block, placeholder(renderedBlocks.size()), Qt::CaseInsensitive);
                renderedBlocks << rendered;
            }
        }
    }
    result = app::replaceAll(result, repeatBlock());
    result = replaceFormatCodes(result, first, keepSlashes);
    // The whole result passes the replacement characters once more, block text included.
    for (qsizetype i = 0; i < renderedBlocks.size(); ++i)
        result.replace(placeholder(i), applyReplaceChars(renderedBlocks[i], keepSlashes));
    result = app::trimControl(result);

    if (keepSlashes)
        result = withoutTraversal(result);
    else
        result.replace(u'/', u'_');

    if (addExtension && !result.isEmpty())
        result += m_prefs.SetCapsExtensions == 1 ? app::asciiUpper(first.extension)
                                                 : app::asciiLower(first.extension);
    return result;
}

QString NameBuilder::capitalised(const QString& text) const
{
    switch (m_prefs.SetCapsTitles) {
    case 1: {
        QString result = app::asciiLower(text);
        if (!result.isEmpty())
            result.replace(0, 1, app::asciiUpper(result.left(1)));
        return result;
    }
    case 2: {
        static const QString separators = u" '(),-._`"_s;
        QString result = text.toLower();
        bool wordStart = true;
        for (QChar& c : result) {
            if (wordStart && c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
            wordStart = separators.contains(c);
        }
        return result;
    }
    case 3:
        return app::asciiUpper(text);
    case 4:
        return app::asciiLower(text);
    default:
        return text;
    }
}

QString NameBuilder::padded(int number, int width, bool isSeason) const
{
    if (isSeason && number == 0 && m_prefs.NoZerosForSeason0)
        return u"0"_s;
    const QString digits = QString::number(std::abs(qint64(number))).rightJustified(width, u'0');
    return number < 0 ? u'-' + digits : digits;
}

QString NameBuilder::replaceFormatCodes(const QString& format, const NameValues& v, bool keepSlashes) const
{
    const int forcedSeason = forcedWidthDigit(format, u"%S"_s);
    const int forcedEpisode = forcedWidthDigit(format, u"%E"_s);
    QString formatCopy = format;
    if (forcedSeason >= 0)
        formatCopy.replace(u"%S"_s + QString::number(forcedSeason), u"%S"_s, Qt::CaseInsensitive);
    if (forcedEpisode >= 0)
        formatCopy.replace(u"%E"_s + QString::number(forcedEpisode), u"%E"_s, Qt::CaseInsensitive);

    const int minimum = m_prefs.SeasonNrAtLeast2Chars ? 2 : 1;
    const auto videoCodec = [&] {
        QString codec = v.videoCodec;
        if (m_prefs.ReplaceH264 && codec.contains(u"26"_s)) {
            const qsizetype h = codec.indexOf(u'h', 0, Qt::CaseInsensitive);
            if (h >= 0)
                codec[h] = u'x';
        }
        return codec;
    };
    const auto media = [&](QChar letter) -> std::optional<QString> {
        switch (letter.toUpper().unicode()) {
        case 'A':
            return v.audioCodec;
        case 'C':
            return v.audioChannels;
        case 'L':
            return v.audioLayout;
        case 'V':
            return videoCodec();
        case 'R':
            return v.videoResolution;
        case 'F':
            return v.videoFormat;
        default:
            return std::nullopt;
        }
    };

    // At each "%" the codes are tried in their fixed order, a longer code before the shorter
    // one it starts with; values are made only for the codes present, inserted once and never
    // read as codes.
    const QStringView text(format);
    QString rendered;
    rendered.reserve(format.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const auto at = [&](QStringView code) {
            return text.mid(i, code.size()).compare(code, Qt::CaseInsensitive) == 0;
        };
        QString value;
        qsizetype length = 0;
        if (text[i] == u'%' && i + 1 < text.size()) {
            const QChar next = text[i + 1].toUpper();
            if (next == u'N') {
                if (at(u"%NFY"))
                    value = capitalised(v.showNameWithYear), length = 4;
                else if (at(u"%NY"))
                    value = capitalised(v.yearByDefault ? v.showNameWithYear : v.showName), length = 3;
                else
                    value = capitalised(v.showName), length = 2;
            } else if (next == u'T') {
                if (at(u"%TVDBID"))
                    value = v.tvdbId, length = 7;
                else
                    value = capitalised(v.title), length = 2;
            } else if (next == u'D') {
                value = v.firstAired, length = 2;
            } else if (next == u'Y') {
                value = v.showYear, length = 2;
            } else if (next == u'S' || next == u'E') {
                const bool season = next == u'S';
                const int forced = season ? forcedSeason : forcedEpisode;
                const int number = season ? v.season : v.episode;
                const QChar after = i + 2 < text.size() ? text[i + 2] : QChar();
                if (forced > 0 && after == QChar(u'0' + forced))
                    value = padded(number, forced, season), length = 3;
                else if (after.toUpper() == u'Z')
                    value =
                        padded(number, std::max(season ? v.seasonWidth : v.episodeWidth, minimum), season),
                    length = 3;
                else
                    value = QString::number(number), length = 2;
            } else if (next == u'.' && i + 2 < text.size()) {
                if (const auto found = media(text[i + 2])) {
                    value = found->isEmpty() ? QString() : u'.' + *found;
                    length = 3;
                }
            } else if (const auto found = media(next)) {
                value = *found;
                length = 2;
            }
        }
        if (length > 0) {
            rendered += value;
            i += length;
        } else {
            rendered += text[i++];
        }
    }
    if (rendered == formatCopy)
        return {};
    return applyReplaceChars(rendered, keepSlashes);
}

QString NameBuilder::applyReplaceChars(QString text, bool keepSlashes) const
{
    for (const db::ReplaceChar& pair : m_prefs.ReplaceChars) {
        if (pair.original.isEmpty() || (keepSlashes && pair.original.contains(u'/')))
            continue;
        text.replace(pair.original, pair.replacement, Qt::CaseInsensitive);
    }
    return text;
}

} // namespace kelvo::naming

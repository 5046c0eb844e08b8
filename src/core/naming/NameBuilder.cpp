#include "NameBuilder.h"

#include "OrderTerms.h"
#include "app/Text.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kelvo::naming {

namespace {

// Columns shared by both queries; the order's three parts are SQL terms.
QString episodeColumns(const OrderTerms& order)
{
    // runQuery() reads these columns by position, 0 to 9, and the callers append theirs from 10
    // on. A column added or moved here shifts every index there.
    return order.season + u" AS season, ifnull("_s + order.episode + u", 0) AS episode, "_s +
           order.seasonWidth + u", "_s + order.episodeWidth +
           u", t.name, t.nameyear, t.NameYearDefault, t.firstairedyear, t.tvdbid, e.title"_s;
}

// A show cached in several languages is matched in the episode's own language, so every
// episode yields one row.
const QString showJoin =
    u" tvshows t ON t.provider = e.provider AND t.providerid = e.providerid AND t.language = e.language"_s;

const QRegularExpression& repeatBlock()
{
    // The match runs from a "[" to the nearest "]", so blocks do not nest: "[a[b]c]" yields the
    // block "[a[b]" and leaves "c]" as text.
    static const QRegularExpression block = app::regex(u"[[](.*?)[]]"_s);
    return block;
}

QString extensionOf(const QString& path)
{
    // The dot is sought only behind the last "/", so a dot in a folder name is not taken for an
    // extension. The result includes the dot.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 ? name.mid(dot) : QString();
}

// Codes and replacement pairs ignore the case of ASCII letters only: "ä" never stands for
// "Ä", and no other script's letter (such as the long s, "ſ") is read as a code letter.
QChar asciiUpper(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
}

bool hasAt(QStringView text, qsizetype at, QStringView code)
{
    // The range test comes first because the loop below indexes the text directly.
    if (at < 0 || at + code.size() > text.size())
        return false;
    for (qsizetype k = 0; k < code.size(); ++k)
        if (asciiUpper(text[at + k]) != asciiUpper(code[k]))
            return false;
    return true;
}

qsizetype indexOf(QStringView text, QStringView code, qsizetype from = 0)
{
    for (qsizetype i = from; i + code.size() <= text.size(); ++i)
        if (hasAt(text, i, code))
            return i;
    return -1;
}

bool sameIgnoringCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && hasAt(a, 0, b);
}

// The width digit after the first "%S" (or "%E") of a format, −1 when there is none.
int forcedWidthDigit(QStringView format, QStringView code)
{
    // `code` has two characters, so the digit would stand at at + 2. Only the first occurrence
    // counts: "%S2x%E" gives 2 for "%S", while "%S-%S2" gives -1.
    const qsizetype at = indexOf(format, code);
    if (at < 0 || at + 2 >= format.size() || !app::isAsciiDigit(format[at + 2]))
        return -1;
    return format[at + 2].digitValue();
}

// Every occurrence of `code` (ASCII case ignored) replaced by `by`.
QString replacedIgnoringCase(QStringView text, QStringView code, QStringView by)
{
    // `code` must not be empty: the search would then find the same place again and never move on.
    // The search resumes behind each match in the original text, so `by` is not searched itself.
    QString result;
    qsizetype last = 0;
    for (qsizetype at = indexOf(text, code); at >= 0; at = indexOf(text, code, last)) {
        result += text.mid(last, at - last);
        result += by;
        last = at + code.size();
    }
    result += text.mid(last);
    return result;
}

// Catalogue text never brings line breaks, tabs or escapes into a name.
QString withoutControls(QString value)
{
    // Each control character becomes one space, which leaves the length unchanged.
    for (QChar& c : value)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return value;
}

} // namespace

void NameRenderer::Marked::append(QStringView part, bool data)
{
    text += part;
    // One mark for each character of `part`, so that text and fromData keep the same length. Code
    // that cuts or replaces one must do the same to the other.
    fromData.append(part.size(), data ? '\1' : '\0');
}

void NameRenderer::Marked::append(const Marked& other)
{
    text += other.text;
    fromData += other.fromData;
}

NameValues previewSample()
{
    // Besides the previews, sampleFileName() takes its media values and extension from here.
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
    // Only what differs between two episodes of the same file is changed.
    NameValues v = previewSample();
    v.episode = 8;
    v.title = u"Family"_s;
    v.firstAired = u"1998-08-14"_s;
    return v;
}

QList<NameValues> NameReader::episode(qint64 episodeId, EpisodeOrder order)
{
    // Prepared on first use and kept. The numbering order is bound as parameters, so one statement
    // serves every order.
    if (!m_episodeQuery.columnCount()) {
        const OrderTerms terms = orderTerms(u":dvd"_s, u":continuous"_s, u":alternative"_s);
        m_episodeQuery =
            m_db.prepare(u"SELECT "_s + episodeColumns(terms) + u", e.firstaired FROM episodes e JOIN"_s +
                         showJoin + terms.joins + u" WHERE e.episodeid = :id AND e.language = :language"_s);
    }
    m_episodeQuery.reset();
    m_episodeQuery.bind(":id", episodeId)
        .bind(":language", m_language)
        .bind(":dvd", order.dvd)
        .bind(":continuous", order.continuous)
        .bind(":alternative", order.alternative);
    // These rows end at column 10; `false` keeps runQuery() from reading the file columns and the
    // row key.
    return runQuery(m_episodeQuery, false);
}

// When the row id is known, the row there, provided it still holds the episode.
QList<NameValues> NameReader::renameRow(qint64 episodeId, qint64 rowId)
{
    if (!m_renameRowQuery.columnCount()) {
        m_renameRowQuery = prepareRenameRows(u"r.rowid = :row AND r.episodeid = :id"_s);
        m_renameListQuery = prepareRenameRows(u"r.episodeid = :id"_s);
    }
    if (rowId >= 0) {
        m_renameRowQuery.reset();
        m_renameRowQuery.bind(":id", episodeId).bind(":language", m_language).bind(":row", rowId);
        if (QList<NameValues> rows = runQuery(m_renameRowQuery, true); !rows.isEmpty())
            return rows;
    }
    m_renameListQuery.reset();
    m_renameListQuery.bind(":id", episodeId).bind(":language", m_language);
    return runQuery(m_renameListQuery, true);
}

namespace {

// The two halves of a statement over rename-list entries: each entry's own episode, and its
// merged ones. Both give the episode's values, the entry's row id and the episode's id.
// `rowCondition` picks the entry of episode :id; empty, every entry is read.
struct RenameRowsSql
{
    QString entries;
    QString merged;
};

RenameRowsSql renameRowsSql(const QString& rowCondition)
{
    const bool one = !rowCondition.isEmpty();
    const OrderTerms terms = orderTerms(u"r.dvdorder"_s, u"r.continiousnumbering"_s, u"ro.orderkey"_s);
    const QString columns = u"SELECT "_s + episodeColumns(terms) +
                            u", r.firstaired, f.fullfilename, f.audiocodec, f.audiochannels, f.audiolayout,"
                            u" f.videocodec, f.videoresolution, f.videoformat, r.rowid, "_s;
    const QString entryOrder = u" LEFT JOIN rename_episode_orders ro ON ro.episodeid = r.episodeid"_s;
    const QString joins = u" LEFT JOIN"_s + showJoin + terms.joins +
                          u" LEFT JOIN rename_files f ON f.fileid = r.fileid AND r.fileid <> 0"_s;
    return {columns + u"r.episodeid FROM rename_episodes r"_s + entryOrder +
                u" LEFT JOIN episodes e ON e.episodeid = r.episodeid AND e.language = :language"_s + joins +
                (one ? u" WHERE "_s + rowCondition : QString()),
            columns + u"l.linked_episodeid FROM rename_linked l JOIN rename_episodes r ON "_s +
                (one ? rowCondition + u" AND "_s : QString()) + u"r.episodeid = l.episodeid"_s + entryOrder +
                u" LEFT JOIN episodes e ON e.episodeid = l.linked_episodeid AND e.language = :language"_s +
                joins + (one ? u" WHERE l.episodeid = :id"_s : QString())};
}

} // namespace

db::Statement NameReader::prepareRenameRows(const QString& rowCondition) const
{
    // The row's own episode, then its merged ones. The statement needs no temporary table
    // (no DISTINCT, UNION or ORDER BY): runQuery() drops repeated episodes and sorts.
    // Each entry keeps the order it was added in; its merged episodes follow the same.
    const RenameRowsSql sql = renameRowsSql(rowCondition);
    return m_db.prepare(sql.entries + u" UNION ALL "_s + sql.merged);
}

db::Status NameReader::eachRenameRow(const std::function<void(qint64 rowId, QList<NameValues>&)>& take)
{
    // The merged episodes first, by entry: few entries have any. Then the entries in the order
    // of their rows in the table, each with what it merged.
    const RenameRowsSql sql = renameRowsSql({});
    db::Statement merged = m_db.prepare(sql.merged);
    merged.bind(":language", m_language);
    QHash<qint64, QList<std::pair<qint64, NameValues>>> mergedByRow;
    while (merged.next())
        mergedByRow[merged.int64(18)].append({merged.int64(19), readValues(merged, true)});
    if (!merged.status())
        return merged.status();
    db::Statement entries = m_db.prepare(sql.entries);
    entries.bind(":language", m_language);
    while (entries.next()) {
        const qint64 rowId = entries.int64(18);
        QList<NameValues> rows{readValues(entries, true)};
        // An episode merged twice, or into itself, counts once, as in renameRow().
        QList<qint64> seen{entries.int64(19)};
        for (const auto& [episodeId, values] : mergedByRow.value(rowId)) {
            if (seen.contains(episodeId))
                continue;
            seen << episodeId;
            rows << values;
        }
        sortEpisodes(rows);
        take(rowId, rows);
    }
    return entries.status();
}

NameValues NameReader::readValues(const db::Statement& query, bool fromRenameList)
{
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
    return v;
}

void NameReader::sortEpisodes(QList<NameValues>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const NameValues& a, const NameValues& b) {
        return std::pair(a.season, a.episode) < std::pair(b.season, b.episode);
    });
}

QList<NameValues> NameReader::runQuery(db::Statement& query, bool fromRenameList)
{
    QList<NameValues> rows;
    QList<std::pair<qint64, qint64>> seen; // rename-list row and episode of each value set
    while (query.next()) {
        if (fromRenameList) {
            const std::pair<qint64, qint64> key{query.int64(18), query.int64(19)};
            if (seen.contains(key))
                continue;
            seen << key;
        }
        rows << readValues(query, fromRenameList);
    }
    query.reset();
    sortEpisodes(rows);
    return rows;
}

QString NameBuilder::episodeName(const QString& format, qint64 episodeId, EpisodeOrder order,
                                 NameOptions options)
{
    // These values carry no media properties and no extension, since no file is involved.
    QList<NameValues> episodes = m_reader.episode(episodeId, order);
    return renderRead(format, episodes, options);
}

QString NameBuilder::renameRowName(const QString& format, qint64 episodeId, NameOptions options, qint64 rowId)
{
    QList<NameValues> episodes = m_reader.renameRow(episodeId, rowId);
    return renderRead(format, episodes, options);
}

db::Result<QHash<qint64, QString>> NameBuilder::renameRowNames(const QString& format, NameOptions options)
{
    QHash<qint64, QString> names;
    if (db::Status read = m_reader.eachRenameRow([&](qint64 rowId, QList<NameValues>& episodes) {
            names.insert(rowId, renderRead(format, episodes, options));
        });
        !read)
        return read;
    return names;
}

QString NameBuilder::sampleFileName(const QString& format, qint64 episodeId, EpisodeOrder order)
{
    QList<NameValues> episodes = m_reader.episode(episodeId, order);
    // An empty list is passed on unchanged, and render() answers it with its failure text.
    if (!episodes.isEmpty()) {
        NameValues& first = episodes.first();
        const NameValues sample = previewSample();
        first.audioCodec = sample.audioCodec;
        first.audioChannels = sample.audioChannels;
        first.audioLayout = sample.audioLayout;
        first.videoCodec = sample.videoCodec;
        first.videoResolution = sample.videoResolution;
        first.videoFormat = sample.videoFormat;
        first.extension = sample.extension;
    }
    // renderRead() clears the sample's media values again when EnableFFprobe is off, so the sample
    // shows what a real name would contain.
    return renderRead(format, episodes, {.addExtension = true});
}

QString NameBuilder::renderRead(const QString& format, QList<NameValues>& episodes, NameOptions options) const
{
    // Names of real files never show sample values: a media property is known only from
    // a probed file.
    if (!m_prefs.EnableFFprobe && !episodes.isEmpty()) {
        NameValues& first = episodes.first();
        for (QString* media : {&first.audioCodec, &first.audioChannels, &first.audioLayout, &first.videoCodec,
                               &first.videoResolution, &first.videoFormat})
            media->clear();
    }
    return m_renderer.render(format, episodes, options);
}

QList<NameValues> NameRenderer::preview(bool merged)
{
    // Two episodes are needed to make the repeat blocks appear, because render() drops them for a
    // single one.
    return merged ? QList<NameValues>{previewSample(), previewSecondEpisode()}
                  : QList<NameValues>{previewSample()};
}

QString NameRenderer::render(const QString& format, const QList<NameValues>& episodes,
                             NameOptions options) const
{
    if (episodes.isEmpty())
        return QString::fromLatin1(nameBuildingFailed);
    const NameValues& first = episodes.first();
    const bool keepSlashes = options.keepSlashes;

    // The format apart from its repeat blocks is rendered piece by piece, each rendered block
    // going between its pieces afterwards: episode text never meets the codes of the format,
    // and nothing stands in for a block that user text could reach.
    const QStringView text(format);
    // `outside` is the format without its blocks, and `cuts` holds the positions in it where a
    // block was taken out. "%S_%E[-%E]x" gives "%S_%Ex" with a cut at 5.
    QString outside;
    QList<qsizetype> cuts;
    QList<qsizetype> blockStarts;
    QList<qsizetype> blockLengths;
    qsizetype last = 0;
    for (auto it = repeatBlock().globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        outside += text.mid(last, match.capturedStart() - last);
        cuts << outside.size();
        blockStarts << match.capturedStart();
        blockLengths << match.capturedLength();
        last = match.capturedEnd();
    }
    outside += text.mid(last);

    QList<Marked> renderedBlocks;
    // The first episode is left out here, as it already fills the text around the blocks. With the
    // cuts cleared, text on both sides of a removed block is read as one: "%[x]S" becomes the code
    // "%S".
    if (episodes.size() > 1)
        renderedBlocks = renderBlocks(text, blockStarts, blockLengths, episodes.mid(1), keepSlashes);
    else
        cuts.clear(); // deleted blocks join the text around them

    Marked result;
    QList<qsizetype> landed;
    // `landed` receives the cuts as positions in the rendered text. For 2x07 with 2x08 the cut at
    // 5 lands at 3, behind "2_7"; the block "-8" goes in there and the name is "2_7-8x". When no
    // code was rendered, the result stays empty and the blocks are dropped.
    if (renderCodes(outside, cuts, first, result, &landed)) {
        if (!renderedBlocks.isEmpty()) {
            Marked joined;
            qsizetype from = 0;
            for (qsizetype b = 0; b < renderedBlocks.size(); ++b) {
                joined.text += QStringView(result.text).mid(from, landed[b] - from);
                // The marks are cut at the same positions as the text; otherwise keepInside()
                // would judge the wrong characters.
                joined.fromData += QByteArrayView(result.fromData).sliced(from, landed[b] - from);
                joined.append(renderedBlocks[b]);
                from = landed[b];
            }
            joined.text += QStringView(result.text).mid(from);
            joined.fromData += QByteArrayView(result.fromData).sliced(from);
            result = std::move(joined);
        }
        // The finished name passes the replacement characters as a whole, so a pair also
        // applies across the edge of a block.
        replaceChars(result, keepSlashes);
    }

    // Spaces and control characters are trimmed from both ends, and the marks are cut to the same
    // range.
    qsizetype begin = 0;
    qsizetype end = result.text.size();
    while (begin < end && result.text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && result.text[end - 1].unicode() <= 32)
        --end;
    QString name = result.text.mid(begin, end - begin);
    QByteArray fromData = result.fromData.mid(begin, end - begin);
    // A folder path keeps its "/" as separators and has its parts checked. A file name must be a
    // single part, so a "/" left in it becomes "_".
    if (keepSlashes)
        keepInside(name, fromData);
    else
        name.replace(u'/', u'_');

    // Added last, so trimming and replacement pairs do not touch the extension. An empty name
    // stays empty instead of turning into a bare extension.
    if (options.addExtension && !name.isEmpty())
        name += m_prefs.SetCapsExtensions == 1 ? app::asciiUpper(first.extension)
                                               : app::asciiLower(first.extension);
    return name;
}

// Each repeat block rendered once for every merged episode, in order.
QList<NameRenderer::Marked> NameRenderer::renderBlocks(QStringView text, const QList<qsizetype>& blockStarts,
                                                       const QList<qsizetype>& blockLengths,
                                                       const QList<NameValues>& others,
                                                       bool keepSlashes) const
{
    QList<Marked> renderedBlocks;
    for (qsizetype b = 0; b < blockStarts.size(); ++b) {
        const QStringView block = text.mid(blockStarts[b], blockLengths[b]);
        // A block written twice (in any case) repeats the first one's rendering.
        qsizetype same = 0;
        while (same < b && !sameIgnoringCase(text.mid(blockStarts[same], blockLengths[same]), block))
            ++same;
        // The copy keeps one rendered entry for each block, which render() relies on when it pairs
        // blocks with `landed`.
        if (same < b) {
            renderedBlocks << renderedBlocks[same];
            continue;
        }
        Marked joined;
        for (const NameValues& other : others) {
            Marked one;
            // A block in which no code was replaced adds nothing, so "[x]" disappears instead of
            // repeating "x" for each episode.
            if (renderCodes(block, {}, other, one, nullptr)) {
                replaceChars(one, keepSlashes);
                joined.append(one);
            }
        }
        Marked rendered;
        // The block was rendered with its own brackets, which are removed here. Brackets from
        // episode text go too: "Pilot [1]" becomes "Pilot 1" inside a block.
        for (qsizetype i = 0; i < joined.text.size(); ++i)
            if (joined.text[i] != u'[' && joined.text[i] != u']')
                rendered.append(QStringView(joined.text).mid(i, 1), joined.fromData[i] != 0);
        renderedBlocks << rendered;
    }
    return renderedBlocks;
}

// Episode data must not lead out of the destination: a "." or ".." folder made (or cut off
// by a "/") from catalogue text, or an absolute path, is neutralised. The format's own
// folders are the user's choice and stay.
void NameRenderer::keepInside(QString& name, QByteArray& fromData)
{
    qsizetype start = 0;
    while (start <= name.size()) {
        qsizetype stop = name.indexOf(u'/', start);
        if (stop < 0)
            stop = name.size();
        const QStringView part = QStringView(name).mid(start, stop - start);
        if (part == u"." || part == u"..") {
            // The separators on either side count as well, since a "/" from a title can cut a "."
            // or ".." out of the format's own text.
            bool fromEpisode = (start > 0 && fromData[start - 1]) || (stop < name.size() && fromData[stop]);
            for (qsizetype i = start; i < stop; ++i)
                fromEpisode = fromEpisode || fromData[i];
            if (fromEpisode) {
                // With the title ".." the format "%T/x" gives "_/x", while a ".." written in the
                // format itself stays. The part is now one character long, so `stop` has to follow
                // for the next part to start in the right place.
                name.replace(start, stop - start, u"_"_s);
                fromData.replace(start, stop - start, "\1");
                stop = start + 1;
            }
        }
        start = stop + 1;
    }
    // A leading "/" from a title would make the path absolute: "/etc" becomes "_etc".
    if (name.startsWith(u'/') && fromData.startsWith('\1'))
        name[0] = u'_';
}

QString NameRenderer::capitalised(const QString& text) const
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
        // Everything is lowered first, then an ASCII letter at the start or behind a separator is
        // raised: "Stargate SG-1" becomes "Stargate Sg-1". Other letters at a word start stay
        // small.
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

QString NameRenderer::padded(int number, int width, bool isSeason) const
{
    // This setting overrides any width, so "%S2" also writes "0" for season 0.
    if (isSeason && number == 0 && m_prefs.NoZerosForSeason0)
        return u"0"_s;
    // The sign stands outside the width: -3 with width 2 gives "-03". A longer number is not cut,
    // and the 64-bit value keeps abs() from overflowing on the smallest int.
    const QString digits = QString::number(std::abs(qint64(number))).rightJustified(width, u'0');
    return number < 0 ? u'-' + digits : digits;
}

QString NameRenderer::replaceFormatCodes(const QString& format, const NameValues& v, bool keepSlashes) const
{
    Marked rendered;
    // The whole text is rendered for one episode, with brackets treated as plain characters.
    // Without a rendered code the result is empty.
    if (!renderCodes(format, {}, v, rendered, nullptr))
        return {};
    replaceChars(rendered, keepSlashes);
    return rendered.text;
}

// The media value a code letter names, if it names one.
std::optional<QString> NameRenderer::mediaValue(QChar letter, const NameValues& v) const
{
    // An empty text and nullopt differ for codeAt(): the first consumes the code and writes
    // nothing, the second leaves the characters in the name.
    switch (asciiUpper(letter).unicode()) {
    case 'A':
        return v.audioCodec;
    case 'C':
        return v.audioChannels;
    case 'L':
        return v.audioLayout;
    case 'V': {
        QString codec = v.videoCodec;
        // Turns "H264" into "x264" and "H265" into "x265"; "HEVC" has no "26" and stays.
        if (m_prefs.ReplaceH264 && codec.contains(u"26"_s)) {
            const qsizetype h = codec.indexOf(u'h', 0, Qt::CaseInsensitive);
            if (h >= 0)
                codec[h] = u'x';
        }
        return codec;
    }
    case 'R':
        return v.videoResolution;
    case 'F':
        return v.videoFormat;
    default:
        return std::nullopt;
    }
}

// The code that starts at `i` of `text` (a "%" there): its length, 0 when there is none, and
// its value. The codes are tried in their fixed order, a longer code before the shorter one
// it starts with.
qsizetype NameRenderer::codeAt(QStringView text, qsizetype i, const Widths& widths, const NameValues& v,
                               QString& value) const
{
    // A "%" at the very end of the text is an ordinary character.
    if (text[i] != u'%' || i + 1 >= text.size())
        return 0;
    const auto at = [&](QStringView code) { return hasAt(text, i, code); };
    const QChar next = asciiUpper(text[i + 1]);
    if (next == u'N') {
        // Each return sets `value` and then, behind the comma, yields the length of the code.
        // "%NFY" writes the name with year, "%NY" does so only when yearByDefault is set.
        if (at(u"%NFY"))
            return value = capitalised(v.showNameWithYear), 4;
        if (at(u"%NY"))
            return value = capitalised(v.yearByDefault ? v.showNameWithYear : v.showName), 3;
        return value = capitalised(v.showName), 2;
    }
    if (next == u'T') {
        if (at(u"%TVDBID"))
            return value = v.tvdbId, 7;
        return value = capitalised(v.title), 2;
    }
    if (next == u'D')
        return value = v.firstAired, 2;
    if (next == u'Y')
        return value = v.showYear, 2;
    if (next == u'S' || next == u'E') {
        const bool season = next == u'S';
        const int forced = season ? widths.forcedSeason : widths.forcedEpisode;
        const int number = season ? v.season : v.episode;
        const QChar after = i + 2 < text.size() ? text[i + 2] : QChar();
        // Only the digit found by forcedWidthDigit() belongs to the code. After a first "%S2", a
        // later "%S3" is read as "%S" followed by a plain "3", so "%S2x%S3" gives "02x23" for
        // season 2.
        if (forced > 0 && after == QChar(u'0' + forced))
            return value = padded(number, forced, season), 3;
        // "%SZ" and "%EZ" pad to the width read with the episode, but at least to the common
        // minimum: season 2 with width 1 and minimum 2 gives "02".
        if (asciiUpper(after) == u'Z')
            return value = padded(number, std::max(season ? v.seasonWidth : v.episodeWidth, widths.minimum),
                                  season),
                   3;
        return value = QString::number(number), 2;
    }
    if (next == u'.' && i + 2 < text.size()) {
        if (const auto found = mediaValue(text[i + 2], v)) {
            // The dot is written only together with a value: "%.F" gives ".720p", or nothing when
            // the format is unknown, so no stray dot remains.
            value = found->isEmpty() ? QString() : u'.' + *found;
            return 3;
        }
        return 0;
    }
    if (const auto found = mediaValue(next, v)) {
        value = *found;
        return 2;
    }
    return 0;
}

bool NameRenderer::renderCodes(QStringView format, const QList<qsizetype>& cuts, const NameValues& v,
                               Marked& out, QList<qsizetype>* outCuts) const
{
    // The width digits are read from the text passed in, so each repeat block has its own,
    // independent of the text around it.
    const Widths widths{forcedWidthDigit(format, u"%S"), forcedWidthDigit(format, u"%E"),
                        m_prefs.SeasonNrAtLeast2Chars ? 2 : 1};
    // The format without its width digits, such as "%Sx%E" for "%S2x%E2", is what the rendered
    // text is compared with at the end.
    QString formatCopy = format.toString();
    if (widths.forcedSeason >= 0)
        formatCopy =
            replacedIgnoringCase(formatCopy, QString(u"%S"_s + QString::number(widths.forcedSeason)), u"%S");
    if (widths.forcedEpisode >= 0)
        formatCopy =
            replacedIgnoringCase(formatCopy, QString(u"%E"_s + QString::number(widths.forcedEpisode)), u"%E");

    // Values are made only for the codes present, inserted once and never read as codes.
    const qsizetype outStart = out.text.size();
    QString rendered; // what the codes made, for telling whether there was any
    rendered.reserve(format.size() * 2);
    qsizetype pieceStart = 0;
    // There is one piece more than there are cuts; without cuts the whole format is a single
    // piece. codeAt() sees only the current piece, so a code cannot reach across a cut.
    for (qsizetype c = 0; c <= cuts.size(); ++c) {
        const qsizetype pieceEnd = c < cuts.size() ? cuts[c] : format.size();
        const QStringView text = format.mid(pieceStart, pieceEnd - pieceStart);
        for (qsizetype i = 0; i < text.size();) {
            QString value;
            if (const qsizetype length = codeAt(text, i, widths, v, value); length > 0) {
                // The value goes in before its control characters are blanked, and before the next
                // line moves it away.
                rendered += value;
                out.append(withoutControls(std::move(value)), true);
                i += length;
            } else {
                rendered += text[i];
                out.append(text.mid(i, 1), false);
                ++i;
            }
        }
        if (c < cuts.size() && outCuts)
            *outCuts << out.text.size() - outStart;
        pieceStart = pieceEnd;
    }
    // Equal texts mean that no code changed anything. Output and cuts are withdrawn, and the
    // caller treats the format as giving no name.
    if (rendered == formatCopy) {
        out.text.truncate(outStart);
        out.fromData.truncate(outStart);
        if (outCuts)
            outCuts->clear();
        return false;
    }
    return true;
}

void NameRenderer::replaceChars(Marked& marked, bool keepSlashes) const
{
    // The pairs run in list order, each on the result of the one before: "a" to "b" followed by
    // "b" to "c" turns "a" into "c".
    for (const db::ReplaceChar& pair : m_prefs.ReplaceChars) {
        // An empty original would match without moving on, and the loop below would not end. With
        // keepSlashes, pairs containing "/" are left out so that folder separators survive.
        if (pair.original.isEmpty() || (keepSlashes && pair.original.contains(u'/')))
            continue;
        qsizetype at = indexOf(marked.text, pair.original);
        if (at < 0)
            continue;
        Marked replaced;
        qsizetype last = 0;
        bool touched = false; // a deletion of episode text marks what closes the gap
        const auto copy = [&](qsizetype from, qsizetype to) {
            if (from >= to)
                return;
            replaced.text += QStringView(marked.text).mid(from, to - from);
            const qsizetype mark = replaced.fromData.size();
            replaced.fromData += QByteArrayView(marked.fromData).sliced(from, to - from);
            // The first character behind a deleted piece of episode text takes over its mark.
            if (touched)
                replaced.fromData[mark] = '\1';
            touched = false;
        };
        for (; at >= 0; at = indexOf(marked.text, pair.original, last)) {
            copy(last, at);
            // One character of episode data within the match is enough to mark the whole
            // replacement as data.
            const bool fromData =
                QByteArrayView(marked.fromData).sliced(at, pair.original.size()).contains('\1');
            replaced.append(pair.replacement, fromData);
            // Both neighbours of the gap are marked. With the format ".%T.", the title "x" and a
            // pair that deletes "x", the two dots meet as ".."; their marks let keepInside() turn
            // them into "_".
            if (pair.replacement.isEmpty() && fromData) {
                if (!replaced.fromData.isEmpty())
                    replaced.fromData.back() = '\1';
                touched = true;
            }
            // The search goes on behind the match in the old text, so a replacement that contains
            // the original is not replaced again.
            last = at + pair.original.size();
        }
        copy(last, marked.text.size());
        marked = std::move(replaced);
    }
}

QString NameRenderer::applyReplaceChars(QString text, bool keepSlashes) const
{
    Marked marked;
    // The marks serve only to satisfy replaceChars() and are dropped with the Marked.
    marked.append(text, false);
    replaceChars(marked, keepSlashes);
    return marked.text;
}

} // namespace kelvo::naming

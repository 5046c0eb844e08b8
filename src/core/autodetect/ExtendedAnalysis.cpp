#include "ExtendedAnalysis.h"

#include "FilenameAnalysis.h"
#include "app/Text.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;
using kelvo::app::asciiLower;
using kelvo::app::isAsciiAlnum;
using kelvo::app::isAsciiDigit;
using kelvo::app::regex;
using kelvo::app::trimControl;

namespace kelvo::autodetect {

namespace {

// A multi-episode name covers a few episodes, not a season: longer lists or ranges are
// taken as other numbers (a release's absolute numbers, a codec).
constexpr int maxEpisodesPerFile = 30;
constexpr int maxEpisodeStep = 20;

// What one rule read. The title is the text before `start`; more episodes of the same file
// may follow at `end`.
struct Found
{
    qsizetype start = 0;
    qsizetype end = 0;
    int season = 0;
    QList<int> episodes;
    QDate airDate;
    bool multi = false; // the numbers are a marker that more episodes may follow
};

std::optional<int> seasonOfFolder(const QString& lowerFolder);

struct Name
{
    Name(QString lowerText, QString lowerParent) : text(std::move(lowerText)), parent(std::move(lowerParent))
    {
    }

    QString text;   // lower case, without folder and known extension
    QString parent; // the folder it is in, lower case; empty when none

    // "Season 2", "S02", "Saison 2" as the parent folder. Read when a rule asks: most names
    // never need it.
    std::optional<int> folderSeason() const
    {
        if (!m_folderSeasonRead) {
            m_folderSeason = parent.isEmpty() ? std::nullopt : seasonOfFolder(parent);
            m_folderSeasonRead = true;
        }
        return m_folderSeason;
    }

    mutable std::optional<int> m_folderSeason;
    mutable bool m_folderSeasonRead = false;
};

using Rule = std::optional<Found> (*)(const Name&);

int number(const QRegularExpressionMatch& match, int group)
{
    return match.capturedView(group).toInt();
}

// Episodes `first` to `last`, when that is a plausible range of one file.
QList<int> range(int first, int last)
{
    QList<int> episodes;
    if (last < first || last - first > maxEpisodeStep)
        return {first};
    for (int e = first; e <= last; ++e)
        episodes << e;
    return episodes;
}

std::optional<Found> plainMarker(const Name& name)
{
    const auto marker = findSeasonEpisodeMarker(name.text);
    if (!marker)
        return std::nullopt;
    return Found{marker->start, marker->end, marker->season, {marker->episode}, {}, true};
}

std::optional<Found> looseSeasonEpisode(const Name& name)
{
    // A separator or a longer word between the two numbers; "x" only when it cannot be a
    // codec ("s01.x264").
    static const QRegularExpression pattern = regex(
        u"(?<![a-z0-9])s(\\d{1,4})(?:[ ._\\-(\\[]*(?:episode|ep|e)[ .]?|-?xe?(?=\\d{1,2}(?!\\d)))(\\d{1,4})(?!\\d)"_s);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    return Found{m.capturedStart(), m.capturedEnd(), number(m, 1), {number(m, 2)}, {}, true};
}

std::optional<Found> chapterNumber(const Name& name)
{
    static const QRegularExpression pattern =
        regex(u"(?<![a-z])cap[ ._]?(\\d{1,2})(\\d{2})(?:_(?:\\d{1,2})(\\d{2}))?(?!\\d)"_s);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    const int first = number(m, 2);
    const QList<int> episodes = m.hasCaptured(3) ? range(first, number(m, 3)) : QList<int>{first};
    return Found{m.capturedStart(), m.capturedEnd(), number(m, 1), episodes, {}, false};
}

QRegularExpression seasonWordPattern()
{
    return regex(
        u"(?<![a-z0-9])(?:season|saison|staffel|stagione|temporada|temp|tem|series|serie|s)[ ._\\-]*(\\d{1,4})(?!\\d)"_s);
}

std::optional<Found> seasonWordThenEpisodeWord(const Name& name)
{
    static const QRegularExpression season = seasonWordPattern();
    static const QRegularExpression episode =
        regex(u"(?<![a-z0-9])(?:episode|episodio|folge|ep|e)[ ._\\-]*(\\d{1,4})(?!\\d)"_s);
    const QRegularExpressionMatch s = season.match(name.text);
    if (!s.hasMatch())
        return std::nullopt;
    const QRegularExpressionMatch e = episode.match(name.text, s.capturedEnd());
    if (!e.hasMatch())
        return std::nullopt;
    return Found{s.capturedStart(), e.capturedEnd(), number(s, 1), {number(e, 1)}, {}, true};
}

std::optional<Found> numberOfTotal(const Name& name)
{
    static const QRegularExpression pattern = regex(
        u"(?:(?<![a-z])(?:season|series)[ ._]*(\\d{1,4})(?:[ ._]*of[ ._]*\\d{1,3})?[ ._]+)?(?<!\\d)(\\d{1,3})[ ._]*of[ ._]*\\d{1,3}(?!\\d)"_s);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    const int season = m.hasCaptured(1) ? number(m, 1) : name.folderSeason().value_or(1);
    return Found{m.capturedStart(), m.capturedEnd(), season, {number(m, 2)}, {}, false};
}

std::optional<Found> numberBeforeEpisodeLetter(const Name& name)
{
    static const QRegularExpression pattern =
        regex(u"(?<![a-z0-9])(\\d{1,4})[ ._\\-]+ep?[ .]?(\\d{1,3})(?!\\d)"_s);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    return Found{m.capturedStart(), m.capturedEnd(), number(m, 1), {number(m, 2)}, {}, true};
}

std::optional<Found> episodeInSeasonFolder(const Name& name)
{
    const std::optional<int> season = name.folderSeason();
    if (!season)
        return std::nullopt;
    static const QRegularExpression pattern =
        regex(u"(?:^|(?<![a-z0-9])(?:episode|episodio|ep))[ ._]*e?(\\d{1,3})(?!\\d)"_s);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    return Found{m.capturedStart(), m.capturedEnd(), *season, {number(m, 1)}, {}, true};
}

bool isYear(int value)
{
    return value >= 1900 && value <= 2099;
}

std::optional<Found> threeOrFourDigits(const Name& name)
{
    static const QRegularExpression pattern = regex(u"(?<![a-z0-9])(\\d{1,2})(\\d{2})(?![a-z0-9])"_s);
    std::optional<Found> last;
    for (auto it = pattern.globalMatch(name.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(0) == 4 && isYear(m.capturedView(0).toInt()))
            continue;
        last = Found{m.capturedStart(), m.capturedEnd(), number(m, 1), {number(m, 2)}, {}, false};
    }
    return last;
}

std::optional<Found> airDate(const Name& name)
{
    static const QRegularExpression yearFirst =
        regex(u"(?<!\\d)((?:19|20)\\d{2})([.\\-_ ])(\\d{2})\\2(\\d{2})(?!\\d)"_s);
    static const QRegularExpression yearLast =
        regex(u"(?<!\\d)(\\d{2})([.\\-_ ])(\\d{2})\\2((?:19|20)\\d{2})(?!\\d)"_s);
    if (const QRegularExpressionMatch m = yearFirst.match(name.text); m.hasMatch()) {
        const QDate date(number(m, 1), number(m, 3), number(m, 4));
        if (date.isValid())
            return Found{m.capturedStart(), m.capturedEnd(), 0, {}, date, false};
    }
    if (const QRegularExpressionMatch m = yearLast.match(name.text); m.hasMatch()) {
        const int first = number(m, 1);
        const int second = number(m, 3);
        // Day first in most of the world, month first in the US: only a day above 12 (or
        // both numbers the same) tells them apart.
        if (first <= 12 && second <= 12 && first != second)
            return std::nullopt;
        const QDate date =
            first > 12 ? QDate(number(m, 4), second, first) : QDate(number(m, 4), first, second);
        if (date.isValid())
            return Found{m.capturedStart(), m.capturedEnd(), 0, {}, date, false};
    }
    return std::nullopt;
}

std::optional<Found> partNumber(const Name& name)
{
    static const QRegularExpression pattern = regex(u"(?<![a-z])(?:part|pt)[ ._]?(\\d{1,2})(?!\\d)"_s);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    return Found{
        m.capturedStart(), m.capturedEnd(), name.folderSeason().value_or(1), {number(m, 1)}, {}, false};
}

std::optional<Found> dashNumber(const Name& name)
{
    static const QRegularExpression pattern =
        regex(u"(?:(?<![a-z0-9])s(\\d{1,2})[ ._]+)?-[ ._]+(\\d{1,3})(?:v\\d)?(?=[ ._]*(?:$|[\\[(]))"_s);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    const int season = m.hasCaptured(1) ? number(m, 1) : name.folderSeason().value_or(1);
    return Found{m.capturedStart(), m.capturedEnd(), season, {number(m, 2)}, {}, false};
}

// The forms, in the order they are tried; the first that reads a name wins.
constexpr std::array<Rule, 11> rules = {
    plainMarker,               // The.Flash.2014.S01E02.720p.mkv, Show - 1x05 - Pilot.avi
    looseSeasonEpisode,        // Show.S01.E03, Parks_and_Recreation-s03-e02, S06xE01, S6.Ep5, S2 (Ep 6)
    chapterNumber,             // Show - Temporada 4 [HDTV][Cap.408], [Cap.1503_1506]
    seasonWordThenEpisodeWord, // Show - Stagione 6 (2016) 720p ep13, (Season 9_ Episode 15)
    numberOfTotal,             // Show.Season.2of5.3of9, Show.Series.2013.14.of.21
    numberBeforeEpisodeLetter, // Eyes.Of.Dawn.1991.E01.480p
    episodeInSeasonFolder,     // Season 1/Episode 4 - Kim Kelly, Season 06/E13 - Title
    threeOrFourDigits,         // new.girl.117.hdtv (1x17), show.1013 (10x13), The Office [401]
    airDate,                   // Show.2010.11.23.Guest.HDTV, Show 23.11.2010
    partNumber,                // Show.Part.2.720p
    dashNumber,                // [Group] Show S2 - 11 [1080p], Show - 12 (720p)
};

// Further episodes right behind a marker: "e02" and "x02" (each), "-02" and "-e02" (up to),
// "+02", "& 02", and the whole marker again with the same season ("S01E02.S01E03").
void readMoreEpisodes(const QString& text, Found& found)
{
    static const QRegularExpression each =
        regex(u"(?:[ ._]?e|x|[ ._]*(?:&|\\+|and)[ ._]*e?)(\\d{1,3})(?!\\d)"_s);
    static const QRegularExpression upTo = regex(u"-[ ._]?e?(\\d{1,3})(?![a-z0-9])"_s);
    static const QRegularExpression again =
        regex(u"[ ._\\-]*(?:(?:&|\\+|and)[ ._\\-]*)?(?:s(\\d{1,4})[ ._]?e|(\\d{1,4})x)(\\d{1,3})(?!\\d)"_s);
    const auto anchored = QRegularExpression::AnchorAtOffsetMatchOption;
    while (found.episodes.size() < maxEpisodesPerFile) {
        // Every continuation starts with one of these: most names end their marker otherwise.
        if (found.end >= text.size() || !u" ._-&+ex"_s.contains(text[found.end]))
            return;
        const int last = found.episodes.constLast();
        QRegularExpressionMatch m = again.match(text, found.end, QRegularExpression::NormalMatch, anchored);
        if (m.hasMatch()) {
            const int season = number(m, m.hasCaptured(1) ? 1 : 2);
            const int next = number(m, 3);
            if (season != found.season || next <= last || next - last > maxEpisodeStep)
                return;
            found.episodes << next;
            found.end = m.capturedEnd();
            continue;
        }
        m = upTo.match(text, found.end, QRegularExpression::NormalMatch, anchored);
        if (m.hasMatch()) {
            const int next = number(m, 1);
            if (next <= last || next - last > maxEpisodeStep)
                return;
            for (int e = last + 1; e <= next; ++e)
                found.episodes << e;
            found.end = m.capturedEnd();
            continue;
        }
        m = each.match(text, found.end, QRegularExpression::NormalMatch, anchored);
        if (m.hasMatch()) {
            const int next = number(m, 1);
            if (next <= last || next - last > maxEpisodeStep)
                return;
            found.episodes << next;
            found.end = m.capturedEnd();
            continue;
        }
        return;
    }
}

std::optional<Found> read(const Name& name)
{
    for (Rule rule : rules) {
        if (std::optional<Found> found = rule(name)) {
            if (found->multi)
                readMoreEpisodes(name.text, *found);
            return found;
        }
    }
    return std::nullopt;
}

QString withoutExtension(const QString& lowerName)
{
    static const QStringList extensions = {
        u"mkv"_s, u"avi"_s,  u"mp4"_s, u"m4v"_s, u"ts"_s,   u"m2ts"_s, u"mov"_s,    u"wmv"_s, u"webm"_s,
        u"mpg"_s, u"mpeg"_s, u"flv"_s, u"ogm"_s, u"divx"_s, u"rmvb"_s, u"3gp"_s,    u"iso"_s, u"srt"_s,
        u"sub"_s, u"idx"_s,  u"ass"_s, u"ssa"_s, u"nfo"_s,  u"nzb"_s,  u"torrent"_s};
    const qsizetype dot = lowerName.lastIndexOf(u'.');
    if (dot > 0 && extensions.contains(QStringView(lowerName).mid(dot + 1)))
        return lowerName.left(dot);
    return lowerName;
}

std::optional<int> seasonOfFolder(const QString& lowerFolder)
{
    static const QRegularExpression pattern = seasonWordPattern();
    const QRegularExpressionMatch m = pattern.match(lowerFolder);
    if (!m.hasMatch())
        return std::nullopt;
    return number(m, 1);
}

// A name nobody could read: a hash or random letters without separators
// ("c48db7d2aeb040e8a920a9fd6effcbf4", "gNWDXow11s7E0X7GTDrZ"), or a release name written
// backwards ("...p0801.70E10S.5102.sregnesseM.ehT").
bool isObfuscated(const QString& lowerName)
{
    static const QRegularExpression backwards =
        regex(u"(?<![a-z0-9])(?:\\d{1,3}e\\d{1,3}s|p0801|p027|p0612|p084)(?![a-z0-9])"_s);
    bool mayBeBackwards = false;
    for (qsizetype i = 1; i < lowerName.size() && !mayBeBackwards; ++i)
        mayBeBackwards = isAsciiDigit(lowerName[i]) && (lowerName[i - 1] == u'p' || lowerName[i - 1] == u'e');
    if (mayBeBackwards && backwards.match(lowerName).hasMatch())
        return true;
    if (lowerName.size() < 16)
        return false;
    bool digit = false;
    bool letter = false;
    for (QChar c : lowerName) {
        if (!isAsciiAlnum(c))
            return false;
        (isAsciiDigit(c) ? digit : letter) = true;
    }
    return digit && letter;
}

// The title before the numbers, without what is not part of it: a leading "[Group]", a
// season word with its number ("Show - Temporada 2 [HDTV][Cap.207]" reads as "show") and
// opening brackets or dashes at its end.
QString titleOf(const QString& lowerName, qsizetype start)
{
    static const QRegularExpression group = regex(u"^\\s*(?:\\[[^\\]]*\\][ ._\\-]*)+"_s);
    static const QRegularExpression season = seasonWordPattern();
    QString prefix = lowerName.left(start);
    if (trimControl(prefix).startsWith(u'[')) {
        const QString stripped = app::replaceAll(prefix, group);
        if (!trimControl(stripped).isEmpty())
            prefix = stripped;
    }
    if (std::any_of(prefix.cbegin(), prefix.cend(), isAsciiDigit)) {
        if (const QRegularExpressionMatch m = season.match(prefix); m.hasMatch())
            prefix.truncate(m.capturedStart());
    }
    while (!prefix.isEmpty() && u" ._-[("_s.contains(prefix.back()))
        prefix.chop(1);
    return titleFromPrefix(prefix);
}

// The show's name from the folders above a file that starts with its numbers: the parent,
// or the one above when the parent is a season folder.
QString titleOfFolders(const QStringList& folders)
{
    for (qsizetype i = folders.size() - 1; i >= 0 && i >= folders.size() - 2; --i) {
        const QString folder = asciiLower(trimControl(folders[i]));
        const Name name{folder, {}};
        const std::optional<Found> found = read(name);
        const QString title = titleOf(folder, found ? found->start : folder.size());
        if (!title.isEmpty())
            return title;
    }
    return {};
}

std::optional<EpisodeDetection> toDetection(const Found& found, QString title, bool currentShowOnly)
{
    if (title.isEmpty() && !currentShowOnly)
        return std::nullopt;
    if (found.episodes.isEmpty() && !found.airDate.isValid())
        return std::nullopt;
    return EpisodeDetection{std::move(title), found.season, found.episodes, found.airDate};
}

std::optional<EpisodeDetection> detectExtended(const QString& fileName, bool currentShowOnly)
{
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= fileName.size(); ++i) {
        if (i == fileName.size() || fileName[i] == u'/' || fileName[i] == u'\\') {
            if (i > from)
                parts << fileName.mid(from, i - from);
            from = i + 1;
        }
    }
    if (parts.isEmpty())
        return std::nullopt;
    const QString base = withoutExtension(asciiLower(trimControl(parts.takeLast())));
    if (base.isEmpty())
        return std::nullopt;
    const QString parent = parts.isEmpty() ? QString() : asciiLower(trimControl(parts.constLast()));

    // Release folders hold files with unreadable names: the folder names the episode then.
    auto fromParent = [&]() -> std::optional<EpisodeDetection> {
        if (parent.isEmpty())
            return std::nullopt;
        const Name name{parent, {}};
        const std::optional<Found> found = read(name);
        if (!found)
            return std::nullopt;
        return toDetection(*found, titleOf(parent, found->start), currentShowOnly);
    };
    // What an obfuscated name seems to say is chance ("...aeb040e8a9..." is no season 40).
    if (isObfuscated(base))
        return fromParent();
    const Name name{base, parent};
    if (const std::optional<Found> found = read(name)) {
        QString title = titleOf(base, found->start);
        if (title.isEmpty())
            title = titleOfFolders(parts);
        return toDetection(*found, title, currentShowOnly);
    }
    return fromParent();
}

} // namespace

std::optional<EpisodeDetection> detectEpisodes(const QString& fileName, bool currentShowOnly, bool extended)
{
    if (extended)
        return detectExtended(fileName, currentShowOnly);
    const std::optional<Detection> plain = detectShowSeasonEpisode(fileName, currentShowOnly);
    if (!plain)
        return std::nullopt;
    return EpisodeDetection{plain->title, plain->season, {plain->episode}, {}};
}

} // namespace kelvo::autodetect

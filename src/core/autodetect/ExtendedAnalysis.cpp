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

// A multi-episode name covers a few episodes, not a season: a range of more episodes, or
// a list with a larger step between two of them, is taken as other numbers (a release's
// absolute numbers, a codec).
constexpr int maxEpisodesPerFile = 50;
constexpr int maxRangeSpan = 50;
constexpr int maxEpisodeStep = 20;
constexpr int maxDottedStep = 3;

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
    bool absolute = false;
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

bool isRange(int first, int last)
{
    return last > first && last - first + 1 <= maxRangeSpan;
}

// Episodes `first` to `last`, when that is a plausible range of one file.
QList<int> range(int first, int last)
{
    QList<int> episodes;
    if (!isRange(first, last))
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

std::optional<Found> seasonEpisodeRunTogether(const Name& name)
{
    static const QRegularExpression pattern = regex(u"(?<![a-z0-9])s(\\d{2})(\\d{2})(?![a-z0-9])"_s);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    return Found{m.capturedStart(), m.capturedEnd(), number(m, 1), {number(m, 2)}, {}, true};
}

std::optional<Found> bracketedPair(const Name& name)
{
    // Two digits of episode at least: "[5.1]" is a sound format.
    static const QRegularExpression pattern = regex(u"\\[(\\d{1,2})\\.(\\d{2,3})\\]"_s);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    return Found{m.capturedStart(), m.capturedEnd(), number(m, 1), {number(m, 2)}, {}, false};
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
        regex(u"(?<![a-z0-9])(?:episodes?|episodio|folge|ep|e)[ ._\\-]*(\\d{1,4})(?!\\d)"_s);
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

// What may follow an episode number after " - ": the end, a bracket, or " - " and a title.
const QString afterDashNumber = u"(?:v\\d)?(?=[ ._]*(?:$|[\\[(]|-[ ._]))"_s;

std::optional<Found> seasonThenDash(const Name& name)
{
    // The season before " - ": "S2", "Season 2", "2nd Season", "(Season 4 Part 1)", or one
    // digit right after a word ("Show 2 - 11"; a year is four digits, "(2007)" no season).
    static const QRegularExpression pattern =
        regex(u"(?:(?<![a-z0-9])(?:s|season|saison|series)[ ._]*(\\d{1,2})"
              u"|(?<![a-z0-9])(\\d{1,2})(?:st|nd|rd|th)[ ._]+season"
              u"|(?<=[a-z][ ._])(\\d))"
              u"(?:[ ._]+part[ ._]*\\d{1,2})?\\)?[ ._]+-[ ._]+(\\d{1,3})(?:-(\\d{1,3}))?"_s +
              afterDashNumber);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    const int season = number(m, m.hasCaptured(1) ? 1 : m.hasCaptured(2) ? 2 : 3);
    const int first = number(m, 4);
    const QList<int> episodes = m.hasCaptured(5) ? range(first, number(m, 5)) : QList<int>{first};
    return Found{m.capturedStart(), m.capturedEnd(), season, episodes, {}, false};
}

bool isYear(int value)
{
    return value >= 1900 && value <= 2099;
}

std::optional<Found> absoluteRange(const Name& name)
{
    // "Show - 101-104 (2007) [Group]": without a season the numbers count over the whole show.
    static const QRegularExpression pattern = regex(u"[ ._]-[ ._]+(\\d{1,4})-(\\d{1,4})"_s + afterDashNumber);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    const int first = number(m, 1);
    const int last = number(m, 2);
    if (!isRange(first, last) || (m.capturedLength(1) == 4 && isYear(first)))
        return std::nullopt;
    // A season folder says the numbers are that season's.
    const std::optional<int> season = name.folderSeason();
    Found found{m.capturedStart(), m.capturedEnd(), season.value_or(0), range(first, last), {}, false};
    found.absolute = !season;
    return found;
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
    static const QRegularExpression pattern = regex(
        u"(?:(?<![a-z0-9])(?:season|series|s)[ ._]*(\\d{1,2})[ ._\\-]+)?(?<![a-z])(?:part|pt)[ ._]?(\\d{1,2})(?!\\d)"_s);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    const int season = m.hasCaptured(1) ? number(m, 1) : name.folderSeason().value_or(1);
    return Found{m.capturedStart(), m.capturedEnd(), season, {number(m, 2)}, {}, false};
}

std::optional<Found> dashNumber(const Name& name)
{
    static const QRegularExpression pattern =
        regex(u"(?:(?<![a-z0-9])s(\\d{1,2})[ ._]+)?-[ ._]+(\\d{1,3})"_s + afterDashNumber);
    const QRegularExpressionMatch m = pattern.match(name.text);
    if (!m.hasMatch())
        return std::nullopt;
    const int season = m.hasCaptured(1) ? number(m, 1) : name.folderSeason().value_or(1);
    return Found{m.capturedStart(), m.capturedEnd(), season, {number(m, 2)}, {}, false};
}

// The forms, in the order they are tried; the first that reads a name wins.
constexpr std::array<Rule, 15> rules = {
    plainMarker,               // The.Flash.2014.S01E02.720p.mkv, Show - 1x05 - Pilot.avi
    looseSeasonEpisode,        // Show.S01.E03, Parks_and_Recreation-s03-e02, S06xE01, S6.Ep5, S2 (Ep 6)
    seasonEpisodeRunTogether,  // Show.S0201.720p
    bracketedPair,             // Show - [01.01]
    chapterNumber,             // Show - Temporada 4 [HDTV][Cap.408], [Cap.1503_1506]
    seasonWordThenEpisodeWord, // Show - Stagione 6 (2016) 720p ep13, (Season 9_ Episode 15), Episodes 1-12
    numberOfTotal,             // Show.Season.2of5.3of9, Show.Series.2013.14.of.21
    numberBeforeEpisodeLetter, // Eyes.Of.Dawn.1991.E01.480p
    episodeInSeasonFolder,     // Season 1/Episode 4 - Kim Kelly, Season 06/E13 - Title
    seasonThenDash,            // Show S2 - 11, Show 2 - 11, Show 2nd Season - 12, Show (Season 4 Part 1) - 03
    absoluteRange,             // Show - 101-104 (2007) [Group]
    threeOrFourDigits,         // new.girl.117.hdtv (1x17), show.1013 (10x13), The Office [401]
    airDate,                   // Show.2010.11.23.Guest.HDTV, Show 23.11.2010
    partNumber,                // Show.Part.2.720p, Show Series 2 Part 11
    dashNumber,                // Show - 12 (720p), Season 03/Show - 01 - Title
};

// The number of digits right before `end`.
qsizetype digitsBefore(const QString& text, qsizetype end)
{
    qsizetype start = end;
    while (start > 0 && isAsciiDigit(text[start - 1]))
        --start;
    return end - start;
}

// Further episodes right behind a marker: "e02", "x02", "+02", "& 02" (each); "-02",
// "-e02", ".02" (every episode up to it); the whole marker again with the same season, after
// "-" up to it ("S01E01-S01E04"), otherwise just that one ("S01E02.S01E03").
void readMoreEpisodes(const QString& text, Found& found)
{
    static const QRegularExpression each =
        regex(u"(?:[ ._]?e|x|[ ._]*(?:&|\\+|and)[ ._]*e?)(\\d{1,3})(?!\\d)"_s);
    static const QRegularExpression upTo = regex(u"-[ ._]?e?(\\d{1,3})(?![a-z0-9])"_s);
    static const QRegularExpression dotted = regex(u"\\.(\\d{1,3})(?![a-z0-9])"_s);
    static const QRegularExpression again =
        regex(u"([ ._\\-]*)((?:&|\\+|and)[ ._\\-]*)?(?:s(\\d{1,4})[ ._]?e|(\\d{1,4})x)(\\d{1,3})(?!\\d)"_s);
    const auto anchored = QRegularExpression::AnchorAtOffsetMatchOption;
    const auto addRange = [&](int next, qsizetype end) {
        const int last = found.episodes.constLast();
        if (!isRange(last, next))
            return false;
        for (int e = last + 1; e <= next && found.episodes.size() < maxEpisodesPerFile; ++e)
            found.episodes << e;
        found.end = end;
        return true;
    };
    const auto addOne = [&](int next, qsizetype end) {
        const int last = found.episodes.constLast();
        if (next <= last || next - last > maxEpisodeStep)
            return false;
        found.episodes << next;
        found.end = end;
        return true;
    };
    // Whether the marker may come again or another episode follow: after separators (and "&",
    // "+" or "and", or a digit after those) an "s" or "e" and a digit, digits and an "x", or
    // an "x" and a digit. Most names go on with other words, and the patterns need not be
    // tried then.
    const auto mayFollow = [&text](qsizetype i) {
        const auto at = [&text](qsizetype k) { return k < text.size() ? text[k] : QChar(); };
        const auto skipSeparators = [&](qsizetype k) {
            while (k < text.size() &&
                   (text[k] == u' ' || text[k] == u'.' || text[k] == u'_' || text[k] == u'-'))
                ++k;
            return k;
        };
        if (at(i) == u'x' && isAsciiDigit(at(i + 1)))
            return true;
        i = skipSeparators(i);
        const bool joined =
            at(i) == u'&' || at(i) == u'+' || (at(i) == u'a' && at(i + 1) == u'n' && at(i + 2) == u'd');
        if (joined)
            i = skipSeparators(i + (at(i) == u'a' ? 3 : 1));
        if ((joined && isAsciiDigit(at(i))) || ((at(i) == u's' || at(i) == u'e') && isAsciiDigit(at(i + 1))))
            return true;
        qsizetype digits = i;
        while (isAsciiDigit(at(digits)))
            ++digits;
        return digits > i && at(digits) == u'x';
    };
    while (found.episodes.size() < maxEpisodesPerFile) {
        // Every continuation starts with one of these: most names end their marker otherwise.
        if (found.end >= text.size() || !u" ._-&+ex"_s.contains(text[found.end]))
            return;
        const bool another = mayFollow(found.end);
        QRegularExpressionMatch m;
        if (another)
            m = again.match(text, found.end, QRegularExpression::NormalMatch, anchored);
        if (m.hasMatch()) {
            const int season = number(m, m.hasCaptured(3) ? 3 : 4);
            if (season != found.season)
                return;
            const bool isUpTo = m.capturedView(1) == u"-"_s && !m.hasCaptured(2);
            const bool added =
                isUpTo ? addRange(number(m, 5), m.capturedEnd()) : addOne(number(m, 5), m.capturedEnd());
            if (!added)
                return;
            continue;
        }
        if (text[found.end] == u'-')
            m = upTo.match(text, found.end, QRegularExpression::NormalMatch, anchored);
        if (m.hasMatch()) {
            if (!addRange(number(m, 1), m.capturedEnd()))
                return;
            continue;
        }
        if (another)
            m = each.match(text, found.end, QRegularExpression::NormalMatch, anchored);
        if (m.hasMatch()) {
            if (!addOne(number(m, 1), m.capturedEnd()))
                return;
            continue;
        }
        // "S03E21.22". A dot also parts the marker from a title or some other number
        // ("S01E10.24" of a show called 24): only a number of as many digits as the episode,
        // and close behind it, continues the episodes.
        if (text[found.end] == u'.' && found.end + 1 < text.size() && isAsciiDigit(text[found.end + 1]))
            m = dotted.match(text, found.end, QRegularExpression::NormalMatch, anchored);
        if (m.hasMatch() && m.capturedLength(1) == digitsBefore(text, found.end) &&
            number(m, 1) - found.episodes.constLast() <= maxDottedStep) {
            if (!addRange(number(m, 1), m.capturedEnd()))
                return;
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

const QStringList& mediaExtensions()
{
    static const QStringList extensions = {
        u"mkv"_s, u"avi"_s,  u"mp4"_s, u"m4v"_s, u"ts"_s,   u"m2ts"_s, u"mov"_s,    u"wmv"_s, u"webm"_s,
        u"mpg"_s, u"mpeg"_s, u"flv"_s, u"ogm"_s, u"divx"_s, u"rmvb"_s, u"3gp"_s,    u"iso"_s, u"srt"_s,
        u"sub"_s, u"idx"_s,  u"ass"_s, u"ssa"_s, u"nfo"_s,  u"nzb"_s,  u"torrent"_s};
    return extensions;
}

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// What a download leaves behind a media file's name: "….mkv.par2", "….mkv.vol003+04.par2",
// "….mkv.001", "….mkv.r00", "….mkv.part".
bool isDownloadPart(QStringView segment)
{
    static const QStringList words = {u"par2"_s,       u"rar"_s, u"part"_s, u"!qb"_s,
                                      u"crdownload"_s, u"tmp"_s, u"sfv"_s,  u"md5"_s};
    if (words.contains(segment) || (segment.size() <= 3 && allDigits(segment)))
        return true;
    if (segment.startsWith(u'r') && segment.size() == 3 && allDigits(segment.mid(1)))
        return true;
    if (segment.startsWith(u"part"_s) && allDigits(segment.mid(4)))
        return true;
    if (segment.startsWith(u"vol"_s)) {
        const QStringView counts = segment.mid(3);
        const qsizetype sign = std::max(counts.indexOf(u'+'), counts.indexOf(u'-'));
        return sign > 0 && allDigits(counts.left(sign)) && allDigits(counts.mid(sign + 1));
    }
    return false;
}

// The length of a name without its media extension and whatever a download put behind it;
// the whole name when it has no media extension.
qsizetype lengthWithoutExtension(const QString& lowerName)
{
    qsizetype end = lowerName.size();
    while (end > 1) {
        const qsizetype dot = lowerName.lastIndexOf(u'.', end - 1);
        if (dot <= 0)
            break;
        const QStringView segment = QStringView(lowerName).mid(dot + 1, end - dot - 1);
        if (mediaExtensions().contains(segment))
            return dot;
        if (!isDownloadPart(segment))
            break;
        end = dot;
    }
    return lowerName.size();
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

// Folders that gather shows rather than name one.
bool isCollectionFolder(const QString& lowerFolder)
{
    static const QStringList names = {
        u"tv"_s,       u"tv shows"_s,  u"tvshows"_s,  u"tv series"_s, u"series"_s,   u"shows"_s,
        u"video"_s,    u"videos"_s,    u"movies"_s,   u"media"_s,     u"download"_s, u"downloads"_s,
        u"complete"_s, u"completed"_s, u"incoming"_s, u"torrents"_s,  u"anime"_s,    u"new"_s};
    return names.contains(lowerFolder);
}

// The show's name from the folders above a file that starts with its numbers: the parent,
// or the one above when the parent is a season folder.
QString titleOfFolders(const QStringList& folders)
{
    for (qsizetype i = folders.size() - 1; i >= 0 && i >= folders.size() - 2; --i) {
        const QString folder = asciiLower(trimControl(folders[i]));
        if (isCollectionFolder(folder))
            return {};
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
    return EpisodeDetection{std::move(title), found.season,   found.episodes,
                            found.airDate,    found.absolute, {}};
}

// A name split into its own name without extension, which keeps its case, and its folders.
struct Path
{
    QString base;   // as written
    QString lower;  // `base` lower case
    QString parent; // lower case; empty when none

    explicit Path(const QString& fileName) : m_fileName(fileName)
    {
        // Only the last two parts are needed for most names: read from the end.
        const std::pair<qsizetype, qsizetype> last = partBefore(fileName.size());
        if (last.first == last.second)
            return;
        base = trimControl(fileName.mid(last.first, last.second - last.first));
        lower = asciiLower(base);
        const qsizetype length = lengthWithoutExtension(lower);
        base.truncate(length);
        lower.truncate(length);
        m_foldersEnd = last.first;
        const std::pair<qsizetype, qsizetype> folder = partBefore(m_foldersEnd);
        if (folder.first != folder.second)
            parent = asciiLower(trimControl(fileName.mid(folder.first, folder.second - folder.first)));
    }

    // The folders above the name, outermost first.
    QStringList folders() const
    {
        QStringList all;
        for (auto part = partBefore(m_foldersEnd); part.first != part.second; part = partBefore(part.first))
            all.prepend(m_fileName.mid(part.first, part.second - part.first));
        return all;
    }

private:
    // Start and end of the last non-empty part before `end`, between "/" or "\\".
    std::pair<qsizetype, qsizetype> partBefore(qsizetype end) const
    {
        const auto separator = [this](qsizetype i) {
            return m_fileName[i] == u'/' || m_fileName[i] == u'\\';
        };
        while (end > 0 && separator(end - 1))
            --end;
        qsizetype start = end;
        while (start > 0 && !separator(start - 1))
            --start;
        return {start, end};
    }

    const QString& m_fileName;
    qsizetype m_foldersEnd = 0;
};

// Where the words of a name without numbers begin and end: after a leading "[Group]",
// before the first square bracket or release word ("720p", "HDTV", "x264").
std::pair<qsizetype, qsizetype> wordsOfName(const QString& lower)
{
    static const QRegularExpression group = regex(u"^\\s*(?:\\[[^\\]]*\\][ ._\\-]*)+"_s);
    static const QRegularExpression release = regex(
        u"\\[|(?<![a-z0-9])(?:\\d{3,4}[pi]|[48]k|hdtv|pdtv|sdtv|dsr|hdrip|web[ .\\-]?(?:dl|rip)|"
        u"blu[ .\\-]?ray|bdrip|brrip|dvdrip|x26[45]|h[ .]?26[45]|hevc|xvid|divx|aac|ac3|dts|proper|repack|"
        u"internal)(?![a-z0-9])"_s);
    const QRegularExpressionMatch g = group.match(lower);
    const qsizetype start = g.hasMatch() ? g.capturedEnd() : 0;
    const QRegularExpressionMatch r = release.match(lower, start);
    return {start, r.hasMatch() ? r.capturedStart() : lower.size()};
}

// Words as a title shows them: separators become spaces; a dot stays where spaces separate
// the words ("Dr. Who"), as it is punctuation there.
QString titleText(QString text)
{
    if (!text.contains(u' '))
        text.replace(u'.', u' ');
    text.replace(u'_', u' ');
    text = text.simplified();
    while (!text.isEmpty() && u"-.("_s.contains(text.back()))
        text = trimControl(text.chopped(1));
    return text;
}

bool hasLetter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// A season or episode word with its number ("Episode 7", "S01"): numbers that no rule could
// read, so the words around them are no show and title either.
bool hasNumberWord(const QString& text)
{
    static const QRegularExpression numbered =
        regex(u"(?<![a-z])(?:episode|episodio|ep|season|saison|staffel|temporada|series|e|s)[ ._]*\\d"_s);
    return numbered.match(asciiLower(text)).hasMatch();
}

// "Show - Episode Title": a show, " - " and a title with letters; no season or episode word
// with a number on either side ("Episode 7 - Roses" is a number without its season).
std::optional<EpisodeDetection> titleName(const Path& path)
{
    static const QRegularExpression dash = regex(u"[ ._]+-[ ._]+"_s);
    const auto [start, end] = wordsOfName(path.lower);
    const QRegularExpressionMatch m = dash.match(path.lower, start);
    if (!m.hasMatch() || m.capturedStart() >= end)
        return std::nullopt;
    const QString show = path.lower.mid(start, m.capturedStart() - start);
    const QString episodeTitle = titleText(path.base.mid(m.capturedEnd(), end - m.capturedEnd()));
    if (hasNumberWord(show) || hasNumberWord(episodeTitle) || !hasLetter(episodeTitle))
        return std::nullopt;
    QString title = titleFromPrefix(show);
    if (title.isEmpty())
        return std::nullopt;
    return EpisodeDetection{std::move(title), 0, {}, {}, false, episodeTitle};
}

std::optional<EpisodeDetection> detectExtended(const QString& fileName, bool currentShowOnly)
{
    const Path path(fileName);
    if (path.lower.isEmpty())
        return std::nullopt;

    // Release folders hold files with unreadable names: the folder names the episode then.
    auto fromParent = [&]() -> std::optional<EpisodeDetection> {
        if (path.parent.isEmpty())
            return std::nullopt;
        const Name name{path.parent, {}};
        const std::optional<Found> found = read(name);
        if (!found)
            return std::nullopt;
        return toDetection(*found, titleOf(path.parent, found->start), currentShowOnly);
    };
    // What an obfuscated name seems to say is chance ("...aeb040e8a9..." is no season 40).
    if (isObfuscated(path.lower))
        return fromParent();
    const Name name{path.lower, path.parent};
    if (const std::optional<Found> found = read(name)) {
        QString title = titleOf(path.lower, found->start);
        if (title.isEmpty())
            title = titleOfFolders(path.folders());
        return toDetection(*found, title, currentShowOnly);
    }
    if (auto detected = fromParent())
        return detected;
    return titleName(path);
}

} // namespace

std::optional<EpisodeDetection> detectEpisodes(const QString& fileName, bool currentShowOnly, bool extended)
{
    if (extended)
        return detectExtended(fileName, currentShowOnly);
    const std::optional<Detection> plain = detectShowSeasonEpisode(fileName, currentShowOnly);
    if (!plain)
        return std::nullopt;
    return EpisodeDetection{plain->title, plain->season, {plain->episode}, {}, false, {}};
}

std::optional<EpisodeDetection> detectByKnownShow(const QString& fileName, bool currentShowOnly,
                                                  const std::function<bool(const QString&)>& knownShow)
{
    if (detectExtended(fileName, currentShowOnly))
        return std::nullopt;
    const Path path(fileName);
    if (path.lower.isEmpty() || isObfuscated(path.lower))
        return std::nullopt;
    static const QRegularExpression separators = regex(u"[ ._\\-]+"_s);
    const auto [start, end] = wordsOfName(path.lower);
    // The words as written, so that the episode title keeps its case.
    const QStringList words = path.base.mid(start, end - start).split(separators, Qt::SkipEmptyParts);
    for (qsizetype count = words.size(); count >= 1; --count) {
        const QString show = asciiLower(words.mid(0, count).join(u' '));
        QString title = titleFromPrefix(show);
        if (title.isEmpty() || !knownShow(show))
            continue;
        const QString episodeTitle = words.mid(count).join(u' ');
        // A name that is just the show's has no title to pair by.
        if (!hasLetter(episodeTitle) || hasNumberWord(episodeTitle))
            return std::nullopt;
        return EpisodeDetection{std::move(title), 0, {}, {}, false, episodeTitle};
    }
    const QString episodeTitle = words.join(u' ');
    if (!currentShowOnly || !hasLetter(episodeTitle) || hasNumberWord(episodeTitle))
        return std::nullopt;
    return EpisodeDetection{{}, 0, {}, {}, false, episodeTitle};
}

} // namespace kelvo::autodetect

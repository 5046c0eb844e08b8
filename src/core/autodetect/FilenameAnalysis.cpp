/*
 * Reads show title, season and episode from a file name, derives sort keys from file names, and
 * turns titles into ever wider search patterns. Detection cuts the name down to its lower-case
 * last part, finds the season and episode marker, and makes the title from the text before it.
 * Sort keys take the same route without building a title, and fall back to the plain numbers in
 * the name when no marker is found. For searching, a level is first translated into switches,
 * which then steer how the pattern is built. The only state kept between calls is constant tables
 * and patterns.
 */
#include "FilenameAnalysis.h"

#include "app/Text.h"

#include <QStringList>

using namespace Qt::StringLiterals;
using kelvo::app::asciiLower;
using kelvo::app::isAsciiDigit;
using kelvo::app::regex;
using kelvo::app::replaceAll;
using kelvo::app::trimControl;

namespace kelvo::autodetect {

namespace {

// Both bounds are exclusive: with 1900 and 2100 the years 1901 to 2099 pass. The digit check comes
// first, so toInt sees exactly four ASCII digits.
bool isYearText(QStringView text, int above, int below)
{
    if (text.size() != 4)
        return false;
    for (QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    const int year = text.toInt();
    return year > above && year < below;
}

// Padding makes text order agree with number order: unpadded, "10" would sort before "9".
QString padKey(qint64 number)
{
    return QString::number(number).rightJustified(10, u'0');
}

// A run of digits as a key: its value padded to ten digits; a longer number stays whole.
QString padDigits(const QString& digits)
{
    // Stops before the last digit so that "000" keeps one zero. The value stays text throughout,
    // so a very long run of digits cannot overflow.
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits[first] == u'0')
        ++first;
    return digits.mid(first).rightJustified(10, u'0');
}

// Removes the matched text of `pattern`, everywhere, for as long as it still matches.
QString removeWhileMatching(QString text, const QRegularExpression& pattern)
{
    // Removing one match can join the text around it into a new one: "(1(2)3)" becomes "(13)" and
    // then nothing. The pattern must not match empty text, or the loop would never end.
    for (QRegularExpressionMatch match = pattern.match(text); match.hasMatch(); match = pattern.match(text))
        text.remove(match.captured(0));
    return text;
}

// Technical tags whose digits would otherwise be taken for season or episode numbers in a sort
// key.
const QStringList& noiseTokens()
{
    static const QStringList tokens = {u"4k"_s,    u"8k"_s,     u"ac3"_s,  u"dd5.1"_s, u"dd7.1"_s,
                                       u"dd2.0"_s, u"h264"_s,   u"h265"_s, u"h.264"_s, u"h.265"_s,
                                       u"x264"_s,  u"x265"_s,   u"d3g"_s,  u"3d"_s,    u"ma.5.1"_s,
                                       u"4p"_s,    u"dd.5.1"_s, u"p5.1"_s, u"Coo7"_s};
    return tokens;
}

// Whether `token` stands at `at` in `text`, ASCII letters compared without case.
bool tokenAt(const QString& text, qsizetype at, const QString& token)
{
    if (text.size() - at < token.size())
        return false;
    // The token is lowered as well, since the list holds one with a capital letter.
    const auto lower = [](QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; };
    for (qsizetype k = 0; k < token.size(); ++k)
        if (lower(text[at + k]) != lower(token[k]))
            return false;
    return true;
}

// A single pass from left to right: text that only becomes a token because another was cut out
// from its middle is kept.
QString removeNoiseTokens(const QString& text)
{
    // The characters a token begins with, lower case: elsewhere none is tried.
    static const QString firsts = [] {
        QString characters;
        for (const QString& token : noiseTokens())
            characters += asciiLower(token.left(1));
        return characters;
    }();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype skip = 0;
        const QChar c = text[i];
        if (!firsts.contains(c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c)) {
            result += c;
            ++i;
            continue;
        }
        for (const QString& token : noiseTokens()) {
            if (tokenAt(text, i, token)) {
                skip = token.size();
                break;
            }
        }
        if (skip > 0) {
            i += skip;
        } else {
            result += text[i];
            ++i;
        }
    }
    return result;
}

} // namespace

// Takes the leftmost marker: "s01e02", "1x02" and "season 1 episode 2" all give 1 and 2. In
// "s01e01e02" the match ends after the first episode.
std::optional<SeasonEpisodeMarker> findSeasonEpisodeMarker(const QString& lowerName)
{
    static const QRegularExpression marker = regex(
        u"(season[\\._ ]?|[s])?[0-9][0-9]?[0-9]?[0-9]?([\\._ ]?episode[\\._ ]?|[ex])[0-9][0-9]?[0-9]?[0-9]?"_s);
    const QRegularExpressionMatch match = marker.match(lowerName);
    if (!match.hasMatch())
        return std::nullopt;

    QString seasonDigits;
    QString episodeDigits;
    bool inEpisode = false;
    // Letters before the first digit are skipped; the first other character after the season
    // digits switches to the episode. Each side has at most four digits, so the conversions below
    // cannot overflow.
    for (QChar c : match.capturedView(0)) {
        if (isAsciiDigit(c))
            (inEpisode ? episodeDigits : seasonDigits) += c;
        else if (!seasonDigits.isEmpty())
            inEpisode = true;
    }
    if (seasonDigits.isEmpty() || episodeDigits.isEmpty())
        return std::nullopt;
    return SeasonEpisodeMarker{match.capturedStart(), match.capturedEnd(), seasonDigits.toInt(),
                               episodeDigits.toInt()};
}

QString titleFromPrefix(const QString& prefix)
{
    QString title = prefix;
    for (QChar& c : title)
        if (c == u'.' || c == u'-' || c == u':' || c == u'_')
            c = u' ';
    title = trimControl(title);

    // The length test leaves a title that is little more than a year alone. "show 2010" becomes
    // "show (2010)", the form detectPremiereYear looks for; "show2010" has no blank before the
    // year and stays as it is.
    if (title.size() > 6 && isYearText(QStringView(title).right(4), 1900, 2100)) {
        const QString year = title.right(4);
        const qsizetype at = title.indexOf(u' ' + year);
        if (at >= 0)
            title.replace(at, 5, u" ("_s + year + u')');
    }
    return title;
}

namespace {

// The name detection reads: without its folders, trimmed, lower case.
QString detectedPart(const QString& fileName)
{
    QString name = fileName;
    if (name.contains(u'/'))
        name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    return asciiLower(trimControl(name));
}

// Whether the title made of this text would be empty: nothing but separators and blanks.
bool titleIsEmpty(QStringView prefix)
{
    // Has to accept the same separators that titleFromPrefix turns into blanks; otherwise sort
    // keys and detection would disagree on which names have a title.
    return std::all_of(prefix.begin(), prefix.end(), [](QChar c) {
        return c.unicode() <= 32 || c == u'.' || c == u'-' || c == u':' || c == u'_';
    });
}

// Season and episode as detectShowSeasonEpisode reads them, without building the title:
// all a sort key needs.
std::optional<SeasonEpisodeMarker> detectedNumbers(const QString& fileName, bool currentShowOnly)
{
    const QString name = detectedPart(fileName);
    if (name.isEmpty())
        return std::nullopt;
    std::optional<SeasonEpisodeMarker> marker = findSeasonEpisodeMarker(name);
    if (marker && !currentShowOnly && titleIsEmpty(QStringView(name).left(marker->start)))
        return std::nullopt;
    return marker;
}

} // namespace

// "/tv/Show.2010.S02E05.mkv" gives "show (2010)", season 2, episode 5. A name that starts with its
// marker is accepted only with `currentShowOnly`, and its title is then empty.
std::optional<Detection> detectShowSeasonEpisode(const QString& fileName, bool currentShowOnly)
{
    const QString name = detectedPart(fileName);
    if (name.isEmpty())
        return std::nullopt;

    const std::optional<SeasonEpisodeMarker> marker = findSeasonEpisodeMarker(name);
    if (!marker)
        return std::nullopt;
    const QString title = titleFromPrefix(name.left(marker->start));
    if (title.isEmpty() && !currentShowOnly)
        return std::nullopt;
    return Detection{title, marker->season, marker->episode};
}

TitlePatternSwitches levelSwitches(int level)
{
    // Must come before the lambda below, which copies the level. Anything out of range counts as
    // the initial search.
    if (level < 0 || level > lastWideningLevel)
        level = 0;
    auto in = [level](std::initializer_list<int> levels) {
        return std::find(levels.begin(), levels.end(), level) != levels.end();
    };
    TitlePatternSwitches s;
    // Levels 8 to 12 repeat 3 to 7 with the year removed as well: first no wildcards for other
    // characters, then those, then one in front, one behind, and both.
    s.removeYear = level >= 8;
    s.replaceAnd = level >= 3;
    s.leadingWildcard = in({2, 5, 7, 10, 12});
    s.trailingWildcard = in({2, 6, 7, 11, 12});
    s.wildcardNonAlnum = !in({0, 3, 8});
    s.wildcardBetweenChars = level == 13;
    return s;
}

QString levelName(int level)
{
    if (level <= 0)
        return u"Initial search"_s;
    if (level >= lastWideningLevel)
        return u"Going nuts"_s;
    return u"Level "_s + QString::number(level);
}

// The order matters: the year and the conjunction are recognised by their parentheses and blanks,
// which the later step turns into wildcards. At level 12 "law and order (2010)" becomes "law and
// order", then "law%order", then "%law%order%".
QString makeTitlePattern(const QString& title, const TitlePatternSwitches& switches)
{
    QString text = title;
    if (switches.removeYear) {
        static const QRegularExpression year =
            regex(u"([\\(][1][9][0-9][0-9][\\)])|([\\(][2][0][0-9][0-9][\\)])"_s);
        text = replaceAll(text, year);
    }
    text = trimControl(text);
    if (switches.replaceAnd) {
        static const QRegularExpression conjunction =
            regex(u"(^[a][n][d][ ]|[ ][a][n][d]$|[ ][a][n][d][ ]|^[&][ ]|[ ][&][ ]|[ ][&]$)"_s);
        text = replaceAll(text, conjunction, u"%"_s);
    }
    if (switches.wildcardNonAlnum) {
        QString rebuilt;
        for (QChar c : text) {
            if (app::isAsciiAlnum(c)) {
                rebuilt += c;
                if (switches.wildcardBetweenChars)
                    rebuilt += u'%';
            } else {
                rebuilt += u'%';
            }
        }
        text = rebuilt;
    }
    if (switches.leadingWildcard)
        text.prepend(u'%');
    if (switches.trailingWildcard)
        text.append(u'%');
    // Repeated because one pass only turns three wildcards into two.
    while (text.contains(u"%%"_s))
        text.replace(u"%%"_s, u"%"_s);
    while (text.contains(u"  "_s))
        text.replace(u"  "_s, u" "_s);

    // A pattern of nothing but wildcards and blanks would fit any title, so a fixed text is
    // returned in its place.
    QString core = text;
    core.remove(u'%').remove(u' ');
    if (core.isEmpty())
        return QString::fromLatin1(noTitleLeft);
    return text;
}

std::optional<int> detectPremiereYear(const QString& title)
{
    // Only the first "(" and the first ")" count, and exactly four characters must lie between
    // them: in "show (2010)" they stand at 5 and 10.
    const qsizetype open = title.indexOf(u'(');
    const qsizetype close = title.indexOf(u')');
    if (open < 0 || close != open + 5)
        return std::nullopt;
    const QStringView digits = QStringView(title).mid(open + 1, 4);
    if (!isYearText(digits, 1900, 2200))
        return std::nullopt;
    return digits.toInt();
}

QString makeSortText(const QString& cleanFileName, bool currentShowOnly, const QString& currentShowName)
{
    // The bracket patterns need at least six characters inside, so "(2010)" survives this step.
    static const QRegularExpression noise[] = {regex(u"[\\(].[a-z,A-Z,0-9,\" \",\".\"]{5,}[\\)]"_s),
                                               regex(u"\\[.[a-z,A-Z,0-9]{5,}\\]"_s), regex(u"[0-9]{3,4}p"_s),
                                               regex(u"[0-9]?[0-9][ ]?bit"_s), regex(u"[hH][.]?[0-9]{3}"_s)};
    // A pattern is only run where it can match: most names hold no brackets, no "bit" and no
    // "h" before digits.
    const auto digitThenP = [](const QString& text) {
        for (qsizetype i = 1; i < text.size(); ++i)
            if (text[i] == u'p' && isAsciiDigit(text[i - 1]))
                return true;
        return false;
    };
    const auto hThenDigit = [](const QString& text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            if ((text[i] == u'h' || text[i] == u'H') &&
                (isAsciiDigit(text[i + 1]) ||
                 (text[i + 1] == u'.' && i + 2 < text.size() && isAsciiDigit(text[i + 2]))))
                return true;
        return false;
    };
    QString text = cleanFileName;
    // Each check must hold wherever its pattern could match; a pattern widened without its check
    // would be skipped without notice.
    if (text.contains(u'(') && text.contains(u')'))
        text = replaceAll(text, noise[0]);
    if (text.contains(u'[') && text.contains(u']'))
        text = replaceAll(text, noise[1]);
    if (digitThenP(text))
        text = replaceAll(text, noise[2]);
    if (text.contains(u"bit"_s))
        text = replaceAll(text, noise[3]);
    if (hThenDigit(text))
        text = replaceAll(text, noise[4]);

    if (const auto detected = detectedNumbers(text, currentShowOnly))
        return padKey(detected->season) + u' ' + padKey(detected->episode);
    if (text.isEmpty())
        return {};

    text = asciiLower(text);
    // A show called "24" would otherwise put its own number into the key: "24 103.mkv" is to yield
    // 103 alone.
    if (std::any_of(currentShowName.begin(), currentShowName.end(), isAsciiDigit)) {
        for (const QString& word : currentShowName.split(u' ', Qt::SkipEmptyParts))
            text.remove(asciiLower(word));
    }
    static const QRegularExpression bracketedNumber = regex(u"\\([0-9]+\\)"_s);
    static const QRegularExpression resolution = regex(u"[0-9]+[p]"_s);
    text = removeWhileMatching(text, bracketedNumber);
    // Runs before the tokens are removed: the token "4p" would turn "24p" into a stray 2.
    text = removeWhileMatching(text, resolution);
    text = removeNoiseTokens(text);

    QStringList numbers;
    static const QRegularExpression digits = regex(u"[0-9]+"_s);
    // Two numbers fill the key; a third is read only in case one of them proves to be a year.
    for (auto it = digits.globalMatch(text); it.hasNext() && numbers.size() < 3;)
        numbers << padDigits(it.next().captured(0));

    QString key;
    switch (numbers.size()) {
    case 0:
        key = padKey(0) + u' ' + padKey(0);
        break;
    case 1:
        key = padKey(0) + u' ' + numbers[0];
        break;
    case 2:
        key = numbers.join(u' ');
        break;
    default: {
        key = numbers.join(u' ');
        // A padded year is six zeros and four digits. "show 2010 1 5" first gives 2010, 1 and 5;
        // with the year cut out, 1 and 5 remain. A year in the middle leaves two blanks, which are
        // made one.
        static const QRegularExpression year = regex(u"(000000([1-2]{1})([0,1,9]{1})([0-9]{2}))"_s);
        if (const QRegularExpressionMatch match = year.match(key); match.hasMatch()) {
            key.remove(match.capturedStart(), match.capturedLength());
            key = trimControl(key);
            key.replace(u"  "_s, u" "_s);
        }
    }
    }
    // Two ten-digit numbers and the blank between them make 21 characters; a third number that was
    // not dropped as a year is cut off here.
    return key.left(21);
}

} // namespace kelvo::autodetect

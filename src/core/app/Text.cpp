/*
 * Compares, case-maps, trims and rewrites text without regard to locale, so the results do not
 * depend on the system's language. The functions keep no state and need no order of calls.
 * naturalLess() rests on naturalCompare(), which it runs first with case folded and then without;
 * replaceAll() takes patterns such as regex() builds and gives the text back unchanged for one
 * that did not compile.
 */
#include "Text.h"

#include <algorithm>

namespace kelvo::app {

QString asciiLower(QString text)
{
    // Most texts are lower case already: they stay shared, without a copy.
    const auto isUpper = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    const qsizetype first = std::find_if(text.cbegin(), text.cend(), isUpper) - text.cbegin();
    if (first == text.size())
        return text;
    // The first non-const access detaches the shared text, so this loop starts only once a capital
    // is known to exist.
    for (qsizetype i = first; i < text.size(); ++i)
        if (isUpper(text[i]))
            text[i] = QChar(text[i].unicode() + 32);
    return text;
}

QString asciiUpper(QString text)
{
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return text;
}

namespace {

QChar folded(QChar c, bool fold)
{
    return fold && c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c;
}

// `fold`: ASCII capitals compare as small letters.
int naturalCompare(QStringView a, QStringView b, bool fold)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (!isAsciiDigit(a[i]) || !isAsciiDigit(b[j])) {
            // A digit against a letter ends up here too and is compared by code, so "a1" comes
            // before "ab".
            if (const QChar x = folded(a[i], fold), y = folded(b[j], fold); x != y)
                return x < y ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        // Two numbers: without their leading zeros, the longer is the larger, and of two as
        // long the first digit that differs decides.
        while (i < a.size() && a[i] == u'0')
            ++i;
        while (j < b.size() && b[j] == u'0')
            ++j;
        qsizetype endA = i;
        qsizetype endB = j;
        while (endA < a.size() && isAsciiDigit(a[endA]))
            ++endA;
        while (endB < b.size() && isAsciiDigit(b[endB]))
            ++endB;
        // "007" against "12" leaves one digit against two, so 7 is smaller. Nothing is converted
        // to an integer, so a long run of digits cannot overflow.
        if (endA - i != endB - j)
            return endA - i < endB - j ? -1 : 1;
        for (; i < endA; ++i, ++j)
            if (a[i] != b[j])
                return a[i] < b[j] ? -1 : 1;
        j = endB;
    }
    // One text has run out while the two were still level, and it comes first: "Show" before "Show
    // 2".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

} // namespace

bool naturalLess(QStringView a, QStringView b)
{
    // "a10" and "A2" are settled by the folded pass, 2 before 10; "a" and "A" tie there, and the
    // second pass puts the capital first.
    for (const bool fold : {true, false})
        if (const int order = naturalCompare(a, b, fold); order != 0)
            return order < 0;
    return a < b;
}

QString trimControl(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QRegularExpression regex(const QString& pattern, QRegularExpression::PatternOptions options)
{
    return QRegularExpression(pattern, options | QRegularExpression::DotMatchesEverythingOption);
}

QString replaceAll(const QString& text, const QRegularExpression& pattern, const QString& replacement)
{
    if (!pattern.isValid())
        return text;
    auto it = pattern.globalMatch(text);
    if (!it.hasNext())
        return text; // most texts have nothing to replace: no copy then
    QString result;
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += replacement;
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

QString plural(qint64 count, const QString& word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace kelvo::app

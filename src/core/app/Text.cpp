/*
 * Maps ASCII case, trims text, builds and applies regular expressions and forms counted words. The
 * functions keep no state between calls and leave the caller's string as it was.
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
    // Capital and small letters lie 32 codes apart: 'A' is 65 and becomes 97, 'a'. The text before
    // `first` holds no capital and is skipped.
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

QString trimControl(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Text made of such characters alone moves `begin` up to `end`; the second loop then does
    // nothing and the result is empty.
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
    // `last` is the end of the previous match: each round copies the gap before a match, then the
    // replacement as plain text. With "b" replaced by "-", "abc" gives "a", "-" and, from the
    // final append, "c".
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

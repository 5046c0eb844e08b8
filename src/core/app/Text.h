#pragma once

#include <QRegularExpression>
#include <QString>

namespace kelvo::app {

// Case mapping of the ASCII letters only: file names and catalogue titles are compared
// byte-wise, and other scripts must come through untouched.
QString asciiLower(QString text);
QString asciiUpper(QString text);
inline bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
inline bool isAsciiAlnum(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// "1 file", "2 files": the count and the word, with an "s" unless the count is one.
QString plural(qint64 count, const QString& word);

// File names in the order people count them: a run of digits compares as the number it
// writes, so "Episode 2" comes before "Episode 10" and "E99" before "E100", and ASCII letter
// case decides only between names otherwise equal. Names equal that way (numbers written
// with other leading zeros) compare by their characters.
bool naturalLess(QStringView a, QStringView b);

// Removes leading and trailing characters with codes 0 to 32.
QString trimControl(const QString& text);

// The program's regular expressions: Perl syntax, "." matching any character. A pattern that
// cannot compile matches nothing; it never stops the caller.
QRegularExpression regex(const QString& pattern,
                         QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption);
// Every non-overlapping match, scanned from the left, replaced by `replacement`.
QString replaceAll(const QString& text, const QRegularExpression& pattern, const QString& replacement = {});

} // namespace kelvo::app

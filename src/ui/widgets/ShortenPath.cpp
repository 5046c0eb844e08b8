/*
 * Shortens a path only when it is wider than the space given, either by dropping folders around
 * the middle or by cutting characters there. Both ways build a candidate, measure it and go on
 * until it is narrower than the width or nothing more may go.
 */
#include "ShortenPath.h"

#include <QFontMetrics>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace kelvo::ui {

namespace {

const QString ellipsis = QString(QChar(0x2026));

QString byFolders(const QString& path, const QFontMetrics& metrics, int width)
{
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    const qsizetype n = parts.size();
    if (n == 0)
        return path;
    const qsizetype m = n / 2;
    parts[m] = ellipsis;
    QList<bool> blank(n, false);
    // For /Users/me/Media/TV/Shows, n is 5 and m is 2. The tries are /Users/me/…/TV/Shows,
    // /Users/…/TV/Shows, /Users/…/Shows and /…/Shows, where j + 1 reaches n - 1 and the loop ends.
    for (qsizetype j = 0;; ++j) {
        if (j >= 1) {
            const qsizetype from = std::max<qsizetype>(m - (j + 1) / 2, 0);
            const qsizetype to = std::min<qsizetype>(m + j / 2, n - 1);
            for (qsizetype i = from; i <= to; ++i)
                blank[i] = i != m;
        }
        QString candidate;
        for (qsizetype i = 0; i < n; ++i)
            if (!blank[i])
                candidate += u'/' + parts[i];
        if (j + 1 >= n - 1 || metrics.horizontalAdvance(candidate) < width)
            return candidate;
    }
}

QString inTheMiddle(const QString& text, const QFontMetrics& metrics, int width)
{
    QString left = text.left(text.size() / 2);
    QString right = text.mid(text.size() / 2);
    while (true) {
        // The left half gives up three characters at a time and the right one: "abcdefghij"
        // becomes "ab…fghij", then "ab…ghij", down to "ab…ij".
        if (left.size() >= right.size())
            left.chop(3);
        else
            right.remove(0, 1);
        const QString candidate = left + ellipsis + right;
        if (metrics.horizontalAdvance(candidate) < width || (left.isEmpty() && right.isEmpty()))
            return candidate;
    }
}

} // namespace

QString shortenPath(const QString& path, const QFontMetrics& metrics, int width, bool folders)
{
    if (width >= metrics.horizontalAdvance(path))
        return path;
    return folders ? byFolders(path, metrics, width) : inTheMiddle(path, metrics, width);
}

} // namespace kelvo::ui

/*
 * Finds which of a list of titles a wanted title names while forgiving small misspellings. Both
 * sides are folded to bare lower-case words, every candidate gets an edit distance to the wanted
 * title, and the sorted distances decide whether the result is clear, tied or weak. Folding has to
 * come first, because the allowed distance is taken from the folded length.
 */
#include "TitleMatch.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace kelvo::autodetect {

QString foldTitle(const QString& title)
{
    // Form KD splits an accented letter into its base letter and a nonspacing mark, which lets the
    // loop drop the mark and keep the letter.
    const QString decomposed = title.normalized(QString::NormalizationForm_KD);
    QString text;
    text.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed[i];
        // A surrogate pair is copied whole; tested one half at a time it would not count as a
        // letter and would turn into spaces.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
            text += c;
            text += decomposed[++i];
        } else if (c.category() == QChar::Mark_NonSpacing) {
            continue; // the accent of a decomposed letter
        } else if (c.isLetterOrNumber()) {
            text += c.toLower();
        } else if (c == u'&') {
            text += u" and "_s;
        } else if (c != u'\'' && c != u'\u2019' && c != u'`') {
            text += u' '; // "don't" stays one word, other punctuation parts words
        }
    }
    QStringList words;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (word != u"the"_s && word != u"a"_s && word != u"an"_s)
            words << word;
    }
    return words.join(u' ');
}

int allowedTitleDistance(const QString& folded)
{
    // 9 characters allow 0 edits, 25 allow 2, and 30 or more allow 3.
    return int(std::min<qsizetype>(3, folded.size() / 10));
}

int editDistance(QStringView a, QStringView b, int limit)
{
    // The length difference alone needs that many insertions or deletions, so the table can be
    // skipped.
    if (std::abs(a.size() - b.size()) > limit)
        return limit + 1;
    QList<int> previous(b.size() + 1);
    QList<int> current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = int(j);
    // Only two rows are kept: `previous` holds the distances for the first i - 1 characters of
    // `a`, `current` those for i.
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        int rowMinimum = current[0];
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
            rowMinimum = std::min(rowMinimum, current[j]);
        }
        // The smallest value of a row never drops in later rows, so the final distance must exceed
        // the limit too.
        if (rowMinimum > limit)
            return limit + 1;
        std::swap(previous, current);
    }
    return std::min(previous[b.size()], limit + 1);
}

TitleMatch matchEpisodeTitle(const QString& wanted, const QStringList& titles)
{
    TitleMatch match;
    const QString folded = foldTitle(wanted);
    if (folded.isEmpty())
        return match;
    const int allowed = allowedTitleDistance(folded);
    QList<std::pair<int, qsizetype>> distances; // distance, index
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString other = foldTitle(titles[i]);
        // The true distance is needed for ranking, so the limit is practically infinite; one below
        // the maximum keeps `limit + 1` from overflowing.
        if (!other.isEmpty())
            distances.append({editDistance(folded, other, std::numeric_limits<int>::max() - 1), i});
    }
    if (distances.isEmpty())
        return match;
    // Being stable, the sort leaves equally distant titles in the order of `titles`.
    std::stable_sort(distances.begin(), distances.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    match.distance = distances.first().first;
    // Ties are every title as close as the best; for a near match every title within reach.
    const int reach = match.distance == 0 ? 0 : std::max(allowed, match.distance);
    // With 2 edits allowed and distances 1, 2 and 3, the reach is 2: two titles are kept and the
    // result is a tie. A best distance of 0 keeps only other exact matches.
    for (const auto& [distance, index] : distances) {
        if (distance > reach)
            break;
        match.closest << index;
    }
    if (match.distance > allowed) {
        match.kind = TitleMatch::Kind::Weak;
        match.closest = {distances.first().second};
    } else {
        match.kind = match.closest.size() == 1 ? TitleMatch::Kind::Clear : TitleMatch::Kind::Tie;
    }
    return match;
}

} // namespace kelvo::autodetect

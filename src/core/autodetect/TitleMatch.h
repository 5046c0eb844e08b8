#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvo::autodetect {

// A title reduced to what tells titles apart: lower case, without accents and punctuation,
// "&" read as "and", and without the articles "the", "a" and "an". Words are separated by
// single spaces. "The Cap-Table!" and "cap table" fold to the same text.
QString foldTitle(const QString& title);

// How many single-character edits two folded titles of this length may differ by and still
// be the same title: none below ten characters, one more for every ten, at most three.
int allowedTitleDistance(const QString& folded);

// Levenshtein distance of two texts, or `limit + 1` as soon as it is sure to exceed `limit`.
int editDistance(QStringView a, QStringView b, int limit);

// Which of a show's episode titles a file's title names.
struct TitleMatch
{
    enum class Kind
    {
        Clear, // exactly one title matches, better than any other
        Tie,   // several titles match about equally well: which one is a guess
        Weak,  // the closest title is too far away
        None   // no titles to compare with
    };
    Kind kind = Kind::None;
    QList<qsizetype> closest; // indexes into the titles; the one match when clear
    int distance = 0;         // between the folded titles of the closest
};

// Compares `wanted` with every title of `titles` (folded, as foldTitle): an exact match is
// clear when it is the only one; a near one only when no other title is within reach.
TitleMatch matchEpisodeTitle(const QString& wanted, const QStringList& titles);

} // namespace kelvo::autodetect

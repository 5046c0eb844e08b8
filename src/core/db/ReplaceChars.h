#pragma once

#include "Status.h"

#include <QList>
#include <QString>

namespace kelvo::db {

class Database;

// One replacement pair as names use it: every `original` becomes `replacement`.
struct ReplaceChar
{
    QString original;
    QString replacement;
    friend bool operator==(const ReplaceChar&, const ReplaceChar&) = default;
};
using ReplaceCharList = QList<ReplaceChar>;

// A row of `replacechars` as stored: the cells as the user typed them, tokens included.
struct ReplaceCharRow
{
    qint64 id = 0;
    QString original;
    QString replacement;
    friend bool operator==(const ReplaceCharRow&, const ReplaceCharRow&) = default;
};

// Deletes every pair and inserts the eleven default ones.
Status insertDefaultReplaceChars(const Database& db);
// All rows in `id` order; a NULL replacement reads as the empty text.
Status loadReplaceCharRows(const Database& db, QList<ReplaceCharRow>& rows);
// The list names are built with: "[SPACE]" becomes one space, then "[EMPTY]" the empty text.
ReplaceCharList replaceCharsFromRows(const QList<ReplaceCharRow>& rows);
// Replaces the table by `rows` in their order; rows with an empty search text are left out.
// All or nothing: a failure leaves the previous pairs in place.
Status saveReplaceChars(const Database& db, const QList<ReplaceCharRow>& rows);

} // namespace kelvo::db

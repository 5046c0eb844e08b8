/*
 * Keeps the table of replacement pairs and turns its rows into the list that names are built with.
 * Both writers empty the table and refill it through one insert helper inside a transaction, so
 * the ids follow the order of the given rows. Reading returns the cells as stored; tokens are
 * translated only in replaceCharsFromRows, so an edited row can be saved again with its tokens.
 */
#include "ReplaceChars.h"

#include "Database.h"

using namespace Qt::StringLiterals;

namespace kelvo::db {

namespace {

Status insertRows(const Database& db, const QList<ReplaceCharRow>& rows, bool nullForEmpty)
{
    Statement insert =
        db.prepare(u"INSERT INTO replacechars (original, replacement) VALUES (:original, :replacement)"_s);
    for (const ReplaceCharRow& row : rows) {
        if (row.original.isEmpty())
            continue;
        // SQLite refuses new bindings on a statement that has run until it is reset.
        insert.reset();
        insert.bind(":original", row.original);
        insert.bind(":replacement",
                    nullForEmpty && row.replacement.isEmpty() ? QVariant() : QVariant(row.replacement));
        if (Status status = insert.run(); !status)
            return status;
    }
    // Returns the statement's own status, so a failed prepare is not lost when no row reaches
    // run().
    return insert.status();
}

} // namespace

Status insertDefaultReplaceChars(const Database& db)
{
    // An empty replacement is stored as NULL: the pair removes its character.
    static const QList<ReplaceCharRow> defaults = {
        {0, u"*"_s, u"x"_s},  {0, u"\""_s, u"`"_s}, {0, u"'"_s, u"`"_s}, {0, u"/"_s, u"_"_s},
        {0, u"\\"_s, u"_"_s}, {0, u"#"_s, {}},      {0, u"?"_s, {}},     {0, u"<"_s, {}},
        {0, u">"_s, {}},      {0, u":"_s, {}},      {0, u"|"_s, u"."_s},
    };
    Transaction transaction(db);
    if (Status status = db.exec(u"DELETE FROM replacechars"_s); !status)
        return status;
    if (Status status = insertRows(db, defaults, true); !status)
        return status;
    return transaction.commit();
}

Status loadReplaceCharRows(const Database& db, QList<ReplaceCharRow>& rows)
{
    rows.clear();
    Statement select = db.prepare(u"SELECT id, original, replacement FROM replacechars ORDER BY id"_s);
    while (select.next())
        rows.append({select.int64(0), select.text(1), select.text(2)});
    return select.status();
}

ReplaceCharList replaceCharsFromRows(const QList<ReplaceCharRow>& rows)
{
    // The order of the two steps matters: "[SP[EMPTY]ACE]" holds no "[SPACE]" at first, loses
    // "[EMPTY]" and ends as the text "[SPACE]", not as a space.
    const auto translate = [](QString cell) {
        return cell.replace(u"[SPACE]"_s, u" "_s).replace(u"[EMPTY]"_s, QString());
    };
    ReplaceCharList list;
    list.reserve(rows.size());
    for (const ReplaceCharRow& row : rows)
        list.append({translate(row.original), translate(row.replacement)});
    return list;
}

Status saveReplaceChars(const Database& db, const QList<ReplaceCharRow>& rows)
{
    Transaction transaction(db);
    if (Status status = db.exec(u"DELETE FROM replacechars"_s); !status)
        return status;
    if (Status status = insertRows(db, rows, false); !status)
        return status;
    return transaction.commit();
}

} // namespace kelvo::db

#include "RenameList.h"

#include "ListEntries.h"
#include "app/Feedback.h"
#include "db/Database.h"
#include "db/Prefs.h"
#include "naming/OrderTerms.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kelvo::renamelist {

namespace {

// Index 0 gives ⑴ and index 19 gives ⒇, the last of the run of bracketed numbers in Unicode. The
// character after it belongs to another series, so from 20 on ⒳ stands for "many". Negative values
// are raised to 0.
QChar markCharacter(int index)
{
    if (index >= 20)
        return QChar(0x24B3);
    return QChar(0x2474 + std::max(0, index));
}

// Table and column names cannot be bound as parameters, so they are joined into the SQL text; they
// come from the fixed strings here and in idColumn.
const char* table(Side side)
{
    return side == Side::Episodes ? "rename_episodes" : "rename_files";
}

const char* idColumn(Side side)
{
    return side == Side::Episodes ? "episodeid" : "fileid";
}

// Pairs every episode with the file in its row through a keyed copy of the rows, so that
// pairing stays linear however long the lists are. With `first` and `last`, only the rows in
// between are looked at (the others are known not to have changed).
db::Status pairByRow(const db::Database& db, int first = 0, int last = -1)
{
    // Numbers of the program's own; nothing from outside reaches this text.
    const QString within = last < 0 ? QString()
                                    : u" row BETWEEN "_s + QString::number(first) + u" AND "_s +
                                          QString::number(last) + u" AND"_s;
    // `within` ends in " AND" so that it can stand before another condition; chopped(4) takes that
    // off for the first WHERE. Rows 2 to 5 give " row BETWEEN 2 AND 5 AND" for the update and "
    // row BETWEEN 2 AND 5" for the copy. Where several files share a row, OR IGNORE keeps one of
    // them. An episode without a file gets 0, and IS NOT also catches a fileid that is still NULL,
    // which <> would pass over.
    return db.execScript(u"DROP TABLE IF EXISTS temp.Pairs;"
                         u"CREATE TEMP TABLE Pairs (row INTEGER PRIMARY KEY, fileid INTEGER);"
                         u"INSERT OR IGNORE INTO temp.Pairs SELECT row, fileid FROM rename_files"_s +
                         (within.isEmpty() ? QString() : u" WHERE"_s + within.chopped(4)) +
                         u";"
                         // Only the pairs that change are written: moving a few rows of a long
                         // list rewrites a few rows, not the list.
                         u"UPDATE rename_episodes SET fileid = ifnull((SELECT fileid FROM temp.Pairs p"
                         u" WHERE p.row = rename_episodes.row), 0) WHERE"_s +
                         within +
                         u" fileid IS NOT ifnull((SELECT fileid FROM temp.Pairs p"
                         u" WHERE p.row = rename_episodes.row), 0);"
                         u"DROP TABLE temp.Pairs;"_s);
}

// Rows 0… in the order of `orderBy` (a fixed SQL ordering over the table's own columns).
// Only the rows whose number changes are written: a row written moves in the index of rows,
// and most commands leave most rows where they were.
db::Status numberRows(const db::Database& db, Side side, const QString& orderBy)
{
    const QString name = QString::fromLatin1(table(side));
    return db.execScript(u"DROP TABLE IF EXISTS temp.Output;"
                         u"CREATE TEMP TABLE Output (id INTEGER PRIMARY KEY, n INTEGER);"
                         u"INSERT INTO temp.Output SELECT rowid, row_number() OVER (ORDER BY "_s +
                         orderBy + u") - 1 FROM "_s + name + u";"_s + uR"sql(
UPDATE %1 SET row = o.n
FROM temp.Output o
WHERE o.id = %1.rowid AND %1.row IS NOT o.n;
DROP TABLE temp.Output;
)sql"_s.arg(name));
}

// Whether a side's rows are numbered 0… in their order already. The index of rows gives the
// order, so this reads the index once and writes nothing; numbering a side anew copies every
// row into a temporary table and looks each one up again.
db::Result<bool> numberedInOrder(const db::Database& db, Side side)
{
    // The table's name is the program's own; nothing from outside reaches this text.
    const db::Result<QVariant> numbered = db.scalar(
        u"SELECT NOT EXISTS (SELECT 1 FROM (SELECT row, row_number() OVER (ORDER BY row, rowid) - 1 AS n"
        u" FROM %1) WHERE row IS NOT n)"_s.arg(QString::fromLatin1(table(side))));
    if (!numbered.ok())
        return numbered.status();
    return numbered->toBool();
}

// Whether the entries of a side from row `first` on sit at positions first… in order: those
// above number `first`, or are all the side has.
db::Result<bool> startsAtItsRow(const db::Database& db, Side side, int first)
{
    // The table's name is the program's own; nothing from outside reaches this text.
    const QString sql = uR"sql(
SELECT count(*) = :first OR (count(*) < :first AND NOT EXISTS (SELECT 1 FROM %1 WHERE row >= :first))
FROM %1
WHERE row < :first)sql"_s.arg(QString::fromLatin1(table(side)));
    const db::Result<QVariant> placed = db.scalar(sql, {{":first", first}});
    if (!placed.ok())
        return placed.status();
    return placed->toBool();
}

void nothingChanged(RowSpan* changed)
{
    if (changed)
        *changed = {0, -1, false};
}

// A side's ids in the order of its rows, and whether those rows are numbered 0… once each.
struct Order
{
    QList<qint64> ids;
    bool numbered = true;
};

db::Result<Order> readOrder(const db::Database& db, Side side)
{
    Order order;
    db::Statement select = db.prepare(u"SELECT "_s + QString::fromLatin1(idColumn(side)) + u", row FROM "_s +
                                      QString::fromLatin1(table(side)) + u" ORDER BY row, rowid"_s);
    while (select.next()) {
        order.numbered = order.numbered && select.int64(1) == order.ids.size();
        order.ids << select.int64(0);
    }
    if (!select.status())
        return select.status();
    return order;
}

// Gives the entries of `order` the rows of their places in `moved` (the same ids in another
// order), then pairs them. `changed` gets the rows written.
db::Status reorder(const db::Database& db, Side side, const Order& order, const QList<qint64>& moved,
                   RowSpan* changed)
{
    db::Transaction transaction(db);
    db::Statement update =
        db.prepare(u"UPDATE "_s + QString::fromLatin1(table(side)) + u" SET row = :row WHERE "_s +
                   QString::fromLatin1(idColumn(side)) + u" = :id"_s);
    int first = -1, last = -1;
    for (qsizetype i = 0; i < moved.size(); ++i) {
        // Numbered 0…, an entry still at its place keeps its row.
        if (order.numbered && moved[i] == order.ids[i])
            continue;
        update.reset();
        if (db::Status s = update.bind(":row", int(i)).bind(":id", moved[i]).run(); !s)
            return s;
        if (first < 0)
            first = int(i);
        last = int(i);
    }
    // When the rows were numbered 0… each once, only the rows written can have a new partner;
    // otherwise (two entries on one row) the list is paired anew as a whole.
    if (!order.numbered || first >= 0) {
        if (db::Status s = order.numbered ? pairByRow(db, first, last) : pairByRow(db); !s)
            return s;
    }
    if (changed)
        *changed = !order.numbered ? RowSpan{}
                   : first < 0     ? RowSpan{0, -1, false}
                                   : RowSpan{first, last, false};
    return transaction.commit();
}

// The chosen entries of `order`, as one block, moved to just above row `targetRow`; none when
// none of them is in the order.
std::optional<QList<qint64>> movedBlock(const QList<qint64>& order, const QSet<qint64>& chosen, int targetRow)
{
    QList<qint64> block;
    QList<qint64> rest;
    rest.reserve(order.size());
    int before = 0; // chosen entries above the target
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (!chosen.contains(order[i])) {
            rest << order[i];
            continue;
        }
        block << order[i];
        if (i < targetRow)
            ++before;
    }
    if (block.isEmpty())
        return std::nullopt;
    const qsizetype at = std::clamp<qsizetype>(targetRow - before, 0, rest.size());
    QList<qint64> moved = rest.first(at);
    moved << block << rest.sliced(at);
    return moved;
}

// Moves the entries `ids` of a side as one block to just above the row that `targetOf` finds
// in the side's order (none: nothing moves).
template <class Target>
db::Status moveChosen(const db::Database& db, Side side, const QList<qint64>& ids, RowSpan* changed,
                      Target targetOf)
{
    nothingChanged(changed);
    const auto steps = [&]() -> db::Status {
        const db::Result<Order> order = readOrder(db, side);
        if (!order.ok())
            return order.status();
        const QSet<qint64> chosen(ids.begin(), ids.end());
        const std::optional<int> target = targetOf(order->ids, chosen);
        const std::optional<QList<qint64>> moved =
            target ? movedBlock(order->ids, chosen, *target) : std::nullopt;
        return moved ? reorder(db, side, *order, *moved, changed) : db::Status();
    };
    return steps().during(u"The entries could not be moved"_s);
}

} // namespace

// The mark shows the number of episodes in the entry, which is one more than the linked ones: 1
// linked gives "⑵ ", 19 give "⒇ ", and 20 or more give "⒳ ".
QString mergeMark(int linked)
{
    if (linked <= 0)
        return {};
    return QString(markCharacter(std::min(linked, 20))) + u' ';
}

// Tries the whole range of markCharacter, so it must be widened together with it. The mark and its
// space are one QChar each, hence mid(2). One mark at the start is removed; others further on
// stay.
QString withoutMergeMark(const QString& text)
{
    for (int i = 0; i <= 20; ++i)
        if (text.startsWith(QString(markCharacter(i)) + u' '))
            return text.mid(2);
    return text;
}

// The mark is put in front for display and is not part of the stored gridtext. That is why
// editName has to strip it from text the user edited.
QString EpisodeEntry::text() const
{
    return mergeMark(linkedCount) + gridText;
}

// Begins with a line break. The second part holds the error column, to which noteFile appends.
QString FileEntry::hint() const
{
    const QString name = fullFileName.mid(fullFileName.lastIndexOf(u'/') + 1);
    QString text = u"\nFILE: \""_s + name + u'"';
    if (!error.isEmpty())
        text += u'\n' + error;
    return text;
}

RenameList::RenameList(const db::Database& db, const db::Prefs& prefs, app::Feedback& feedback)
    : m_db(db), m_prefs(prefs), m_feedback(feedback)
{
}

// The builder is made on first use and again when the language of the context has changed. A
// reference from an earlier call is then no longer valid, so it should not be kept.
naming::NameBuilder& RenameList::names()
{
    if (!m_names || m_names->language() != m_context.language)
        m_names = std::make_unique<naming::NameBuilder>(m_db, m_prefs, m_context.language);
    return *m_names;
}

QList<EpisodeEntry> RenameList::episodes() const
{
    return m_lastEpisodes = readEpisodes(m_db, m_lastEpisodes);
}

QList<FileEntry> RenameList::files() const
{
    return m_lastFiles = readFiles(m_db, m_lastFiles);
}

db::Result<std::optional<SpanEntries>> RenameList::entries(const RowSpan& span) const
{
    using Answer = std::optional<SpanEntries>;
    if (span.whole)
        return Answer();
    SpanEntries found{span.first, {}, {}};
    if (span.last < span.first)
        return Answer(std::move(found));
    const auto readSpan = [&](const QString& columns, auto make, auto& into) {
        db::Statement select =
            m_db.prepare(columns + u"\nWHERE row BETWEEN :first AND :last\nORDER BY row, rowid"_s);
        select.bind(":first", span.first).bind(":last", span.last);
        while (select.next())
            into.append(make(select));
        return select.status();
    };
    if (db::Status s = readSpan(episodeColumns, episodeEntry, found.episodes); !s)
        return s;
    if (db::Status s = readSpan(fileColumns, fileEntry, found.files); !s)
        return s;
    for (const Side side : {Side::Episodes, Side::Files}) {
        const db::Result<bool> inPlace = startsAtItsRow(m_db, side, span.first);
        if (!inPlace.ok())
            return inPlace.status();
        if (!*inPlace)
            return Answer();
    }
    return Answer(std::move(found));
}

ListCounts RenameList::counts() const
{
    ListCounts c;
    // sum() over an empty table is NULL, not 0, hence the ifnull. The linked figure adds up the
    // stored counts, which merge brings up to date.
    db::Statement select =
        m_db.prepare(u"SELECT (SELECT count(*) FROM rename_episodes),"
                     u" (SELECT ifnull(sum(linked_episode_count), 0) FROM rename_episodes),"
                     u" (SELECT count(*) FROM rename_files)"_s);
    if (select.next()) {
        c.episodes = select.integer(0);
        c.linked = select.integer(1);
        c.files = select.integer(2);
    }
    return c;
}

// Does the work of renumber with a message that names the task. Methods of this class that already
// have a message of their own call renumber through regenerateNames instead, so that the user is
// not told of two tasks.
db::Status RenameList::renumberAndPair()
{
    return renumber().during(u"The list could not be paired anew"_s);
}

db::Status RenameList::regenerateEpisodeNames()
{
    return regenerateNames().during(u"The new names could not be made"_s);
}

db::Status RenameList::renumber()
{
    db::Transaction transaction(m_db);
    for (const Side side : {Side::Episodes, Side::Files}) {
        const db::Result<bool> numbered = numberedInOrder(m_db, side);
        if (!numbered.ok())
            return numbered.status();
        if (!*numbered)
            if (db::Status s = numberRows(m_db, side, u"row, rowid"_s); !s)
                return s;
    }
    if (db::Status s = pairByRow(m_db); !s)
        return s;
    return transaction.commit();
}

db::Status RenameList::regenerateNames()
{
    // The grid text shows the numbers of the order chosen now, and an entry added in an
    // alternative order those of its order, as its name does.
    const naming::OrderTerms order =
        naming::orderTerms(m_context.order.dvd ? u"1"_s : u"0"_s,
                           m_context.order.continuous ? u"1"_s : u"0"_s, u"ro.orderkey"_s);
    const QString season = order.season;
    const QString episode = order.episode;
    db::Transaction transaction(m_db);
    db::Statement select = m_db.prepare(
        u"SELECT r.episodeid, r.titleManual, r.gridtext, "_s + season + u", "_s + episode +
        u", e.title, (SELECT t.nameyear FROM tvshows t WHERE t.provider = e.provider AND t.providerid = "
        u"e.providerid AND t.language = e.language), r.rowid, r.cleanfilename"
        u" FROM rename_episodes r LEFT JOIN rename_episode_orders ro ON ro.episodeid = r.episodeid"
        u" LEFT JOIN episodes e ON e.episodeid = r.episodeid"_s +
        order.joins);
    // Rows are addressed by their row id: the list has no index, and a lookup by episode
    // would read the whole list for every row.
    db::Statement update = m_db.prepare(
        u"UPDATE rename_episodes SET cleanfilename = :name, gridtext = :text WHERE rowid = :id"_s);
    const bool keepTyped = m_prefs.DisplayEpisodeInListAs == 0 && m_prefs.EnableInlineFilenameEditing;
    struct Change
    {
        qint64 id;
        QString name, text;
    };
    QList<Change> changes;
    // Every name read in one pass over the list: a lookup for each entry took most of the time.
    const db::Result<QHash<qint64, QString>> named = names().renameRowNames(m_prefs.FileNameFormatString);
    if (!named.ok())
        return named.status();
    while (select.next()) {
        if (keepTyped && select.int64(1) != 0 && !select.text(2).isEmpty())
            continue;
        const qint64 id = select.int64(7);
        // Both reads run in this transaction: every entry has its name.
        const QString name = named->value(id);
        const QString numbers =
            u"S "_s + select.text(3) + u", E "_s + select.text(4) + u" - "_s + select.text(5);
        QString text = name;
        if (m_prefs.DisplayEpisodeInListAs == 1)
            text = select.text(6) + u" - "_s + numbers;
        else if (m_prefs.DisplayEpisodeInListAs == 2)
            text = numbers;
        // Only the entries that change are written: a command on a long list otherwise
        // rewrote, and committed, every entry of it.
        if (name != select.text(8) || text != select.text(2))
            changes.append({id, name, text});
    }
    if (!select.status())
        return select.status();
    for (const Change& change : std::as_const(changes)) {
        update.reset();
        if (db::Status s =
                update.bind(":name", change.name).bind(":text", change.text).bind(":id", change.id).run();
            !s)
            return s;
    }
    if (db::Status s = transaction.commit(); !s)
        return s;
    return renumber();
}

// Tells how often the episode, or one that counts as the same, stands in the list as an entry of
// its own (`direct`) or merged into another (`linked`). An unknown episode gives zero counts and
// an empty title.
DuplicateCount RenameList::countEpisodeInList(qint64 episodeId) const
{
    DuplicateCount count;
    // The three statements are prepared together at the first call. This one is prepared last, so
    // its having columns shows that the others are there too.
    if (!m_duplicateQuery.columnCount()) {
        m_episodeQuery = m_db.prepare(
            u"SELECT e.title, ifnull(t.tvdbid, -1), e.airseason, e.airepisode, e.provider, e.providerid,"
            u" e.providerepisodeid, EXISTS (SELECT 1 FROM rename_episodes) FROM episodes e LEFT JOIN tvshows "
            u"t"
            u" ON t.provider = e.provider AND t.providerid = e.providerid AND t.language = e.language"
            u" WHERE e.episodeid = :id"_s);
        // The episode itself, the same catalogue episode in other languages, and, for a numbered
        // episode, the episodes with its aired numbers of the same show at any catalogue and in
        // any language: the same TheTVDB id, or the same catalogue show when it has none. An
        // episode without a number (stored as episode 0) is only itself: a show's unnumbered
        // specials are different episodes. The cross join keeps the planner from scanning every
        // cached episode: the few shows are read first, their episodes by index. UNION ALL needs
        // no temporary table; repeats are dropped below.
        m_equivalentsQuery = m_db.prepare(
            u"SELECT e2.episodeid FROM tvshows t2 CROSS JOIN episodes e2 ON e2.provider = t2.provider"
            u" AND e2.providerid = t2.providerid AND e2.language = t2.language AND e2.airseason = :season"
            u" AND e2.airepisode = :episode WHERE :episode <> 0 AND ((:tvdbid > 0 AND t2.tvdbid = :tvdbid)"
            u" OR (t2.provider = :provider AND t2.providerid = :providerid))"
            u" UNION ALL SELECT e3.episodeid FROM episodes e3 WHERE e3.provider = :provider"
            u" AND e3.providerid = :providerid AND e3.providerepisodeid = :providerepisodeid"_s);
        m_duplicateQuery =
            m_db.prepare(u"SELECT (SELECT count(*) FROM rename_episodes WHERE episodeid = :id),"
                         u" (SELECT count(*) FROM rename_linked WHERE linked_episodeid = :id)"_s);
    }
    m_episodeQuery.reset();
    m_episodeQuery.bind(":id", episodeId);
    if (!m_episodeQuery.next()) {
        m_episodeQuery.reset();
        return count;
    }
    // Title and numbers are copied out before the reset, because the values of a row are gone once
    // the statement leaves it.
    count.title = m_episodeQuery.text(0);
    const db::Params numbers{
        {":tvdbid", m_episodeQuery.int64(1)},     {":season", m_episodeQuery.int64(2)},
        {":episode", m_episodeQuery.int64(3)},    {":provider", m_episodeQuery.text(4)},
        {":providerid", m_episodeQuery.int64(5)}, {":providerepisodeid", m_episodeQuery.int64(6)}};
    // With no entries there can be no duplicate, which spares the two further queries. The title
    // is already set for the caller's message.
    const bool listEmpty = m_episodeQuery.int64(7) == 0;
    m_episodeQuery.reset();
    if (listEmpty)
        return count;
    // The episode itself is put in first, so it is checked whatever the query returns. If both
    // halves of the query return 10 and 14 for episode 10, the list ends as 10, 14 and nothing is
    // counted twice.
    QList<qint64> equivalents{episodeId};
    m_equivalentsQuery.reset();
    m_equivalentsQuery.bind(numbers);
    while (m_equivalentsQuery.next())
        if (const qint64 id = m_equivalentsQuery.int64(0); !equivalents.contains(id))
            equivalents << id;
    // Reset as soon as it is read: a statement left standing on a row would keep numberRows and
    // pairByRow from dropping their temporary tables.
    m_equivalentsQuery.reset();
    for (qint64 id : std::as_const(equivalents)) {
        m_duplicateQuery.reset();
        if (m_duplicateQuery.bind(":id", id).next()) {
            count.direct += m_duplicateQuery.integer(0);
            count.linked += m_duplicateQuery.integer(1);
        }
    }
    m_duplicateQuery.reset();
    return count;
}

db::Status RenameList::addEpisodeToList(qint64 episodeId, naming::EpisodeOrder order, const QString& gridText,
                                        const QString& cleanFileName, qint64 fileId)
{
    if (!m_addEpisode) {
        const naming::OrderTerms terms = naming::orderTerms(u":dvd"_s, u":cont"_s, u":alternative"_s);
        m_addEpisode = m_db.prepare(
            u"INSERT INTO rename_episodes (episodeid, episode, season, firstaired, title, titleManual, "
            u"gridtext, row,"
            u" fileid, cleanfilename, dvdorder, continiousnumbering, linked_episode_count)"
            u" SELECT e.episodeid, "_s +
            terms.episode + u", "_s + terms.season +
            u", e.firstaired, ifnull(e.title, ''), 0, :text, :row, :file, :name, :dvd, :cont, 0"
            u" FROM episodes e"_s +
            terms.joins + u" WHERE e.episodeid = :id"_s);
        // Apart from the insert: an insert that reads its own table goes through a temporary
        // copy of what it reads, a table made and dropped for every file of an import.
        m_nextRow = m_db.prepare(u"SELECT ifnull(max(row) + 1, 0) FROM rename_episodes"_s);
        // The entry's alternative order, beside the row: the list's own table has no place for
        // it. Every new entry writes or clears it, so none inherits that of an earlier entry.
        m_entryOrder = m_db.prepare(
            u"INSERT OR REPLACE INTO rename_episode_orders (episodeid, orderkey) VALUES (:id, :alternative)"_s);
        m_noEntryOrder = m_db.prepare(u"DELETE FROM rename_episode_orders WHERE episodeid = :id"_s);
    }
    db::Transaction transaction(m_db);
    m_nextRow->reset();
    const qint64 row = m_nextRow->next() ? m_nextRow->int64(0) : 0;
    m_nextRow->reset();
    if (!m_nextRow->status())
        return m_nextRow->status();
    m_addEpisode->reset();
    const db::Status status = m_addEpisode->bind(":dvd", order.dvd)
                                  .bind(":row", row)
                                  .bind(":cont", order.continuous)
                                  .bind(":alternative", order.alternative)
                                  .bind(":text", gridText)
                                  .bind(":name", cleanFileName)
                                  .bind(":file", fileId)
                                  .bind(":id", episodeId)
                                  .run();
    m_addEpisode->reset();
    if (!status)
        return status;
    if (m_db.changes() == 0)
        return db::Status::failure(u"The episode is not in the cache."_s);
    db::Statement& entryOrder = order.alternative.isEmpty() ? *m_noEntryOrder : *m_entryOrder;
    entryOrder.reset();
    entryOrder.bind(":id", episodeId);
    if (!order.alternative.isEmpty())
        entryOrder.bind(":alternative", order.alternative);
    const db::Status stored = entryOrder.run();
    entryOrder.reset();
    if (!stored)
        return stored;
    return transaction.commit();
}

// Returns how many episodes were added. Those already listed are reported to the user one by one
// and passed over, so a smaller number than asked for is no error.
int RenameList::addEpisodes(const QList<qint64>& episodeIds)
{
    // One commit for the whole choice: the list is a working set, not worth a disk wait per row.
    db::Transaction transaction(m_db);
    int added = 0;
    for (qint64 id : episodeIds) {
        // Sees the entries added earlier in this loop, so an id given twice, or the same episode
        // in two languages, is added once.
        const DuplicateCount count = countEpisodeInList(id);
        log(u"****** EpisodeID:"_s + QString::number(id) + u"  -- Direct:"_s + QString::number(count.direct) +
            u"  -- Linked:"_s + QString::number(count.linked));
        if (count.direct + count.linked > 0) {
            m_feedback.notify(u"Episode Not Added - already in your list"_s,
                              u"Episode: \""_s + count.title + u'"' +
                                  (count.linked > 0 ? u" (merged)"_s : QString()));
            continue;
        }
        // Names are left empty here because regenerateNames fills them for the whole list in one
        // go after the commit.
        if (addEpisodeToList(id, m_context.order, {}, {}))
            ++added;
    }
    db::Status status = transaction.commit();
    if (status)
        status = regenerateNames();
    if (!status) {
        m_feedback.error(status.message());
        return 0;
    }
    return added;
}

// Takes the episodes merged into a removed entry out with it, as their links are stored under its
// id. The alternative order in rename_episode_orders stays behind, and addEpisodeToList overwrites
// or deletes it when the episode comes back.
db::Status RenameList::removeEpisodes(const QList<qint64>& episodeIds)
{
    // The steps stand in a lambda so that any early return passes through the one during() below
    // and gets the same heading. Other methods here follow the same pattern.
    const auto steps = [&]() -> db::Status {
        db::Transaction transaction(m_db);
        db::Statement removeEntry = m_db.prepare(u"DELETE FROM rename_episodes WHERE episodeid = :id"_s);
        db::Statement removeLinks = m_db.prepare(u"DELETE FROM rename_linked WHERE episodeid = :id"_s);
        // Both statements are used again for each id and must be reset before new values are
        // bound.
        for (qint64 id : episodeIds) {
            removeEntry.reset();
            removeLinks.reset();
            if (db::Status s = removeEntry.bind(":id", id).run(); !s)
                return s;
            if (db::Status s = removeLinks.bind(":id", id).run(); !s)
                return s;
        }
        if (db::Status s = transaction.commit(); !s)
            return s;
        return regenerateNames();
    };
    return steps().during(u"The episodes could not be removed from the list"_s);
}

// Files below a removed one move up and get other episodes: with A, B and C in rows 0 to 2,
// removing B puts C in row 1, beside the episode there. The renumbering at the end of
// regenerateNames does this.
db::Status RenameList::removeFiles(const QList<qint64>& fileIds)
{
    const auto steps = [&]() -> db::Status {
        db::Transaction transaction(m_db);
        db::Statement remove = m_db.prepare(u"DELETE FROM rename_files WHERE fileid = :id"_s);
        for (qint64 id : fileIds) {
            remove.reset();
            if (db::Status s = remove.bind(":id", id).run(); !s)
                return s;
        }
        if (db::Status s = transaction.commit(); !s)
            return s;
        return regenerateNames();
    };
    return steps().during(u"The files could not be removed from the list"_s);
}

db::Status RenameList::clear(bool episodes, bool files)
{
    const auto steps = [&]() -> db::Status {
        db::Transaction transaction(m_db);
        // Links and alternative orders belong to episode entries and go with them. Deleting the
        // line in sqlite_sequence lets SQLite start its automatic ids from 1 again.
        if (episodes) {
            if (db::Status s = m_db.execScript(u"DELETE FROM rename_episodes;"
                                               u"DELETE FROM sqlite_sequence WHERE name = 'rename_episodes';"
                                               u"DELETE FROM rename_linked;"
                                               u"DELETE FROM rename_episode_orders;"_s);
                !s)
                return s;
        }
        // When only the files go, the episodes stay, and the pairing at the end sets their fileid
        // back to 0.
        if (files) {
            if (db::Status s = m_db.execScript(u"DELETE FROM rename_files;"
                                               u"DELETE FROM sqlite_sequence WHERE name = 'rename_files';"_s);
                !s)
                return s;
        }
        if (db::Status s = transaction.commit(); !s)
            return s;
        return regenerateNames();
    };
    return steps().during(u"The list could not be cleared"_s);
}

db::Status RenameList::clearAll()
{
    return clear(true, true);
}

// Orders by show name, then by the season and episode numbers stored when the entry was added,
// which follow the order chosen at that time. Entries whose show is not found come first, as
// SQLite sorts NULL before other values. The files keep their rows, so episodes may get other
// files.
db::Status RenameList::sortEpisodes()
{
    const auto steps = [&]() -> db::Status {
        db::Transaction transaction(m_db);
        if (db::Status s =
                numberRows(m_db, Side::Episodes,
                           u"(SELECT t.nameyear FROM episodes e JOIN tvshows t ON t.provider = e.provider"
                           u" AND t.providerid = e.providerid AND t.language = e.language"
                           u" WHERE e.episodeid = rename_episodes.episodeid), season, episode, rowid"_s);
            !s)
            return s;
        if (db::Status s = pairByRow(m_db); !s)
            return s;
        return transaction.commit();
    };
    return steps().during(u"The episodes could not be sorted"_s);
}

// Uses the sort text made at import; equal ones are told apart by detected title, clean name and
// finally the order of the row ids. Episodes are not renumbered here, only paired again.
db::Status RenameList::autoSortFiles()
{
    const auto steps = [&]() -> db::Status {
        db::Transaction transaction(m_db);
        if (db::Status s = numberRows(m_db, Side::Files, u"sorttext, detectedtitle, cleanfilename, rowid"_s);
            !s)
            return s;
        if (db::Status s = pairByRow(m_db); !s)
            return s;
        return transaction.commit();
    };
    return steps().during(u"The files could not be sorted"_s);
}

db::Status RenameList::moveTo(Side side, const QList<qint64>& ids, int targetRow, RowSpan* changed)
{
    return moveChosen(m_db, side, ids, changed, [targetRow](const QList<qint64>&, const QSet<qint64>&) {
        return std::optional<int>(targetRow);
    });
}

db::Status RenameList::moveUp(Side side, const QList<qint64>& ids, RowSpan* changed)
{
    return moveChosen(m_db, side, ids, changed,
                      [](const QList<qint64>& order, const QSet<qint64>& chosen) -> std::optional<int> {
                          for (qsizetype i = 0; i < order.size(); ++i)
                              if (chosen.contains(order[i]))
                                  return i > 0 ? std::optional<int>(int(i - 1)) : std::nullopt;
                          return std::nullopt;
                      });
}

db::Status RenameList::moveDown(Side side, const QList<qint64>& ids, RowSpan* changed)
{
    return moveChosen(m_db, side, ids, changed,
                      [](const QList<qint64>& order, const QSet<qint64>& chosen) -> std::optional<int> {
                          for (qsizetype i = order.size() - 1; i >= 0; --i)
                              if (chosen.contains(order[i])) // just below the row after it
                                  return i < order.size() - 1 ? std::optional<int>(int(i + 2)) : std::nullopt;
                          return std::nullopt;
                      });
}

db::Status RenameList::editName(qint64 episodeId, const QString& text, RowSpan* changed)
{
    nothingChanged(changed);
    const auto steps = [&]() -> db::Status {
        db::Transaction transaction(m_db);
        const db::Status status =
            text.isEmpty()
                ? m_db.exec(
                      u"UPDATE rename_episodes SET gridtext = cleanfilename, titleManual = 0 WHERE episodeid = :id"_s,
                      {{":id", episodeId}})
                : m_db.exec(u"UPDATE rename_episodes SET gridtext = :text,"
                            u" titleManual = CASE WHEN :text <> ifnull(cleanfilename, '') THEN 1 ELSE 0 END"
                            u" WHERE episodeid = :id"_s,
                            {{":text", withoutMergeMark(text)}, {":id", episodeId}});
        if (!status)
            return status;
        if (changed) {
            db::Statement rows =
                m_db.prepare(u"SELECT min(row), max(row) FROM rename_episodes WHERE episodeid = :id"_s);
            if (rows.bind(":id", episodeId).next() && !rows.isNull(0))
                *changed = {rows.integer(0), rows.integer(1), false};
            if (!rows.status())
                return rows.status();
        }
        return transaction.commit();
    };
    return steps().during(u"The new name could not be stored"_s);
}

db::Status RenameList::merge(const QList<qint64>& requestedIds)
{
    const auto steps = [&]() -> db::Status {
        // Only entries of the list take part: an id that is not there would otherwise turn into a
        // link to an episode the user never chose.
        QList<qint64> episodeIds;
        db::Statement inList =
            m_db.prepare(u"SELECT EXISTS (SELECT 1 FROM rename_episodes WHERE episodeid = :id)"_s);
        for (qint64 id : requestedIds) {
            inList.reset();
            if (inList.bind(":id", id).next() && inList.int64(0) != 0 && !episodeIds.contains(id))
                episodeIds << id;
            if (!inList.status())
                return inList.status();
        }
        inList.reset();
        if (episodeIds.size() < 2)
            return {};
        const qint64 main = episodeIds.first();
        db::Transaction transaction(m_db);
        for (qint64 id : episodeIds.mid(1)) {
            if (id == main)
                continue;
            if (db::Status s = m_db.exec(u"INSERT OR IGNORE INTO rename_linked (episodeid, linked_episodeid)"
                                         u" VALUES (:main, :id)"_s,
                                         {{":main", main}, {":id", id}});
                !s)
                return s;
            if (db::Status s =
                    m_db.exec(u"UPDATE OR IGNORE rename_linked SET episodeid = :main WHERE episodeid = :id"_s,
                              {{":main", main}, {":id", id}});
                !s)
                return s;
            if (db::Status s = m_db.exec(u"DELETE FROM rename_linked WHERE episodeid = :id"_s, {{":id", id}});
                !s)
                return s;
            if (db::Status s =
                    m_db.exec(u"DELETE FROM rename_episodes WHERE episodeid = :id"_s, {{":id", id}});
                !s)
                return s;
        }
        // Only the entries whose count changes are written, not every row of the list.
        if (db::Status s = m_db.exec(uR"sql(
UPDATE rename_episodes
SET linked_episode_count = (SELECT count(*) FROM rename_linked l WHERE l.episodeid = rename_episodes.episodeid)
WHERE linked_episode_count IS NOT (SELECT count(*) FROM rename_linked l WHERE l.episodeid = rename_episodes.episodeid)
)sql"_s);
            !s)
            return s;
        if (db::Status s = transaction.commit(); !s)
            return s;
        return regenerateNames();
    };
    return steps().during(u"The episodes could not be merged"_s);
}

void RenameList::noteFile(qint64 fileId, const QString& text, bool lineBreak)
{
    // A note that cannot be stored is said once in the log rather than silently lost.
    if (const db::Status status = appendNote(fileId, lineBreak ? QString(text + u'\n') : text); !status)
        m_feedback.log(u"Note of file "_s + QString::number(fileId) + u" not stored: "_s + status.message());
}

db::Status RenameList::appendNote(qint64 fileId, const QString& text)
{
    // A statement that failed once keeps its failure: it is prepared anew then.
    if (!m_note || !m_note->status())
        m_note =
            m_db.prepare(u"UPDATE rename_files SET error = ifnull(error, '') || :text WHERE fileid = :id"_s);
    // One statement: it is its own commit.
    m_note->reset();
    const db::Status status = m_note->bind(":text", text).bind(":id", fileId).run();
    m_note->reset();
    return status;
}

void RenameList::log(const QString& entry)
{
    if (m_keepLog) {
        m_log += entry.toUtf8();
        m_logEnds.append(m_log.size());
    }
    m_feedback.log(entry);
}

QStringList RenameList::autoDetectLog() const
{
    QStringList entries;
    entries.reserve(m_logEnds.size());
    qsizetype start = 0;
    for (const qsizetype end : m_logEnds) {
        entries.append(QString::fromUtf8(QByteArrayView(m_log).sliced(start, end - start)));
        start = end;
    }
    return entries;
}

} // namespace kelvo::renamelist

#include "ListEntries.h"

#include "db/Database.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace kelvo::renamelist {

namespace {

// The entry of an earlier copy with an id, looked for at the same place first: most commands
// leave most rows where they were. The ids are only a guess at the row a text came from; a
// text is shared only when it is equal.
template <typename Entry> class Earlier
{
public:
    Earlier(const QList<Entry>& entries, qint64 Entry::*id) : m_entries(entries), m_id(id) {}

    const Entry& at(qsizetype place, qint64 id)
    {
        if (place < m_entries.size() && m_entries[place].*m_id == id)
            return m_entries[place];
        if (m_places.isEmpty() && !m_entries.isEmpty()) {
            m_places.reserve(m_entries.size());
            for (qsizetype i = 0; i < m_entries.size(); ++i)
                m_places.insert(m_entries[i].*m_id, i);
        }
        const auto found = m_places.constFind(id);
        return found == m_places.constEnd() ? m_none : m_entries[*found];
    }

private:
    const QList<Entry>& m_entries;
    qint64 Entry::*m_id;
    QHash<qint64, qsizetype> m_places;
    const Entry m_none{};
};

// The text of `column`, sharing the characters of the first candidate that holds the same
// text; a new copy when none does.
QString sharedText(const db::Statement& select, int column, std::initializer_list<const QString*> candidates)
{
    const QByteArrayView bytes = select.utf8(column);
    if (!bytes.isEmpty())
        for (const QString* candidate : candidates)
            if (QAnyStringView::equal(QUtf8StringView(bytes), *candidate))
                return *candidate;
    return select.text(column);
}

// Room for every row at once, instead of growing to as much as twice that; a count that
// cannot be read only reserves none.
qsizetype rowCount(const db::Database& db, const QString& table)
{
    return db.scalar(u"SELECT count(*) FROM "_s + table)->toLongLong();
}

} // namespace

const QString episodeColumns = uR"sql(
SELECT episodeid, row, fileid, gridtext, cleanfilename, titleManual, linked_episode_count
FROM rename_episodes)sql"_s;

const QString fileColumns = uR"sql(
SELECT fileid, row, cleanfilename, fullfilename, sorttext, error, detectedtitle
FROM rename_files)sql"_s;

EpisodeEntry episodeEntry(const db::Statement& row)
{
    return {row.int64(0), row.integer(1),    row.int64(2),  row.text(3),
            row.text(4),  row.int64(5) != 0, row.integer(6)};
}

FileEntry fileEntry(const db::Statement& row)
{
    return {row.int64(0), row.integer(1), row.text(2), row.text(3), row.text(4), row.text(5), row.text(6)};
}

QList<EpisodeEntry> readEpisodes(const db::Database& db, const QList<EpisodeEntry>& earlier)
{
    QList<EpisodeEntry> entries;
    entries.reserve(rowCount(db, u"rename_episodes"_s));
    Earlier<EpisodeEntry> before(earlier, &EpisodeEntry::episodeId);
    db::Statement select = db.prepare(episodeColumns + u"\nORDER BY row, rowid"_s);
    while (select.next()) {
        const EpisodeEntry& was = before.at(entries.size(), select.int64(0));
        // Mostly the grid shows the new name itself.
        const QString name = sharedText(select, 4, {&was.cleanFileName});
        entries.append({select.int64(0), select.integer(1), select.int64(2),
                        sharedText(select, 3, {&was.gridText, &name}), name, select.int64(5) != 0,
                        select.integer(6)});
    }
    return entries;
}

QList<FileEntry> readFiles(const db::Database& db, const QList<FileEntry>& earlier)
{
    QList<FileEntry> entries;
    entries.reserve(rowCount(db, u"rename_files"_s));
    Earlier<FileEntry> before(earlier, &FileEntry::fileId);
    db::Statement select = db.prepare(fileColumns + u"\nORDER BY row, rowid"_s);
    QString title; // the title detected in the file before: the files of a show share one
    while (select.next()) {
        const FileEntry& was = before.at(entries.size(), select.int64(0));
        const QString clean = sharedText(select, 2, {&was.cleanFileName});
        title = sharedText(select, 6, {&was.detectedTitle, &title});
        entries.append({select.int64(0), select.integer(1), clean, sharedText(select, 3, {&was.fullFileName}),
                        sharedText(select, 4, {&was.sortText, &clean}), sharedText(select, 5, {&was.error}),
                        title});
    }
    return entries;
}

} // namespace kelvo::renamelist

/*
 * Gives fuzz targets a ready database in memory, a reader that splits an input into option bytes
 * and a remainder, and a way to end the process on a broken property. The constructor creates the
 * tables before it loads from them, and leaves through fail() when a step does not succeed.
 */
#include "FuzzSupport.h"

#include "db/ReplaceChars.h"
#include "db/Schema.h"

#include <QRect>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace kelvo::fuzz {

MemoryDatabase::MemoryDatabase()
{
    QString error;
    m_db = db::Database::open(u":memory:"_s, db::Database::Mode::ReadWriteCreate, &error);
    if (!m_db)
        fail("cannot open a database in memory", error);
    if (const db::Status s = db::createSchema(*m_db, QRect(0, 0, 1247, 628)); !s)
        fail("cannot create the tables", s.message());
    if (const db::Status s = db::createEpisodeOrderTables(*m_db); !s)
        fail("cannot create the tables", s.message());
    if (const db::Status s = db::loadPreferences(*m_db, m_defaults); !s)
        fail("cannot load the preferences", s.message());
    QList<db::ReplaceCharRow> rows;
    if (const db::Status s = db::loadReplaceCharRows(*m_db, rows); !s)
        fail("cannot load the replacement characters", s.message());
    m_defaults.ReplaceChars = db::replaceCharsFromRows(rows);
}

uint8_t Input::byte()
{
    // At the end m_at stays at m_size, so later calls keep giving 0 and rest() an empty array.
    return m_at < m_size ? m_data[m_at++] : 0;
}

QByteArray Input::rest() const
{
    return QByteArray(reinterpret_cast<const char*>(m_data + m_at), qsizetype(m_size - m_at));
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "FUZZ PROPERTY FAILED: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace kelvo::fuzz

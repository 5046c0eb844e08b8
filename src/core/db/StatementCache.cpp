#include "StatementCache.h"

namespace kelvo::db {

Statement& StatementCache::operator()(const QString& sql)
{
    std::shared_ptr<Statement>& prepared = m_statements[sql];
    if (!prepared)
        prepared = std::make_shared<Statement>(m_db.prepare(sql));
    else if (!prepared->status())
        *prepared = m_db.prepare(sql); // in place: a caller may still hold the statement
    prepared->reset();
    return *prepared;
}

} // namespace kelvo::db

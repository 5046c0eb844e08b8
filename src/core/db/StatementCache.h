#pragma once

#include "Database.h"

#include <QHash>
#include <QString>

#include <memory>

namespace kelvo::db {

// Statements prepared once and run many times: an import runs the same few dozen statements
// for each of tens of thousands of files, and preparing one costs about as much as running it.
class StatementCache
{
public:
    explicit StatementCache(const Database& db) : m_db(db) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement of `sql`, reset and ready for new bindings; one that failed is prepared
    // anew, so a failure is reported once rather than by every later use. `sql` must be one
    // of the program's own texts. The caller resets the statement once it has read what it
    // needs: one left on a row holds a read and keeps temporary tables from being made.
    Statement& operator()(const QString& sql);

private:
    const Database& m_db;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
};

} // namespace kelvo::db

#pragma once

#include <QString>

namespace kelvo::db {

// Outcome of a database operation: failures are values carrying SQLite's message.
class [[nodiscard]] Status
{
public:
    Status() = default;
    static Status failure(QString message) { return Status(std::move(message)); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& message() const { return m_message; }

private:
    explicit Status(QString message) : m_failed(true), m_message(std::move(message)) {}
    bool m_failed = false;
    QString m_message;
};

} // namespace kelvo::db

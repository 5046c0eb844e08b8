#pragma once

#include <QString>

namespace kelvo::db {

// Outcome of a database operation: failures are values carrying SQLite's message.
class [[nodiscard]] Status
{
public:
    Status() = default;
    // `code` is SQLite's extended result code where SQLite failed, 0 otherwise.
    static Status failure(QString message, int code = 0) { return Status(std::move(message), code); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& message() const { return m_message; }
    int code() const { return m_code; }
    // The file is not a database SQLite can read (a wrong header, damaged pages); anything
    // else (a full disk, a lock, missing rights) may pass.
    bool unreadableDatabase() const;

private:
    Status(QString message, int code) : m_failed(true), m_message(std::move(message)), m_code(code) {}
    bool m_failed = false;
    QString m_message;
    int m_code = 0;
};

} // namespace kelvo::db

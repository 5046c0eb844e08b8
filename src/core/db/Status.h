#pragma once

#include <QString>

#include <utility>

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
    // A failure told with what was being done: "<what>: <message>". Success stays success.
    Status during(const QString& what) const
    {
        return ok() ? *this : Status(what + QStringLiteral(": ") + m_message, m_code);
    }

private:
    Status(QString message, int code) : m_failed(true), m_message(std::move(message)), m_code(code) {}
    bool m_failed = false;
    QString m_message;
    int m_code = 0;
};

// A value read from the database, or why it could not be read: a read that fails never
// passes for an empty answer.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Status failure) : m_status(std::move(failure)) {}

    bool ok() const { return m_status.ok(); }
    const Status& status() const { return m_status; }
    // Only meaningful when ok(); a failed read holds a default value.
    const T& value() const { return m_value; }
    const T& operator*() const { return m_value; }
    const T* operator->() const { return &m_value; }

private:
    T m_value{};
    Status m_status;
};

} // namespace kelvo::db

#pragma once

#include "db/Database.h"
#include "db/Prefs.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kelvo::fuzz {

// A database in memory with the program's tables, its default preferences and replacement
// characters, made once per fuzzer process.
class MemoryDatabase
{
public:
    MemoryDatabase();
    const db::Database& db() const { return *m_db; }
    // The defaults as a new user has them; each input starts from a copy.
    const db::Prefs& defaults() const { return m_defaults; }

private:
    std::unique_ptr<db::Database> m_db;
    db::Prefs m_defaults;
};

// Reads an input from the front: a few bytes that choose options, then the rest.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // The next byte, or 0 once the input is used up.
    uint8_t byte();
    QByteArray rest() const;
    QString restAsText() const { return QString::fromUtf8(rest()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Stops the process the way a sanitizer would when a property of a parser does not hold,
// so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* what, const QString& detail = {});

} // namespace kelvo::fuzz

// SPDX-License-Identifier: MIT
#pragma once

// A thin RAII layer over the SQLCipher engine: statements that finalize themselves and the
// engine's error turned into a DbError. Only the database layer and the sample writer use it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <sqlcipher/sqlite3.h>

#include "db/SqliteHandles.h"

namespace korva::sqlite {

// Settings of the engine as a whole, made once before its first connection: it keeps no
// statistics of its memory (they cost a global lock at every allocation, and nothing reads them).
void ConfigureEngine() noexcept;

// Damage of the file's structure as the engine meets it while reading (a page that is not what
// it should be).
bool IsDamage(int code) noexcept;
// Throws a DbError with the connection's last error: "<context>: <engine's reason>", or the
// reason alone when the context is empty. Damage adds that the product's repair may help.
[[noreturn]] void ThrowError(sqlite3* db, int code, std::string_view context = {});

// The stored bytes of a column of the statement's current row as text, without a copy: valid
// until the statement moves, is reset or goes. A NULL reads as no text at all (the engine gives a
// null pointer and 0 bytes for it).
inline std::string_view ColumnText(sqlite3_stmt* statement, int column) noexcept
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return {bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// One prepared statement, owned: finalized when it goes, on every path, moved and never copied.
// Its steps answer in a bool and throw on the engine's errors; its reads need no casts. Stepping,
// binding and resetting change the engine's statement, never which one this holds: they are
// const, so that a loop over a const Statement keeps its handle in a register.
class Statement {
public:
    Statement() noexcept = default;
    // Prepares `sql`; throws a DbError ("<context>: <engine's reason>") on failure.
    Statement(sqlite3* db, std::string_view sql, std::string_view context = {});
    // Prepares `sql` in place of the statement held (which goes first) and returns the engine's
    // answer, for callers that decide about a failure themselves; holds nothing on failure.
    int tryPrepare(sqlite3* db, std::string_view sql) noexcept;

    explicit operator bool() const noexcept { return m_statement != nullptr; }
    sqlite3_stmt* get() const noexcept { return m_statement.get(); }

    // Steps to the next row: true on a row, false past the last one; any other answer is a DbError
    // with the connection's reason (after `context`, as ThrowError).
    bool step(std::string_view context = {}) const
    {
        const int rc = tryStep();
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throwError(rc, context);
        return false;
    }
    // The engine's own answer to a step (SQLITE_ROW, SQLITE_DONE or the error).
    int tryStep() const noexcept { return sqlite3_step(m_statement.get()); }
    // Binds a copy of the text to the 1-based parameter; throws as step() does.
    void bindText(int parameter, std::string_view value, std::string_view context = {}) const;

    bool isNull(int column) const noexcept { return sqlite3_column_type(m_statement.get(), column) == SQLITE_NULL; }
    bool isText(int column) const noexcept { return sqlite3_column_type(m_statement.get(), column) == SQLITE_TEXT; }
    // As ColumnText.
    std::string_view text(int column) const noexcept { return ColumnText(m_statement.get(), column); }
    // The text as a C string, up to its first NUL byte: a name as the engine's own interfaces (the
    // authorizer, the schema's metadata) take it. Null for a NULL.
    const char* name(int column) const noexcept
    {
        return reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    }
    std::int64_t integer(int column) const noexcept { return sqlite3_column_int64(m_statement.get(), column); }

    // Back before the first row, the bindings kept: a stepped statement holds its read lock until
    // then. Never throws: an error of the last step was that step's to report.
    void reset() const noexcept { sqlite3_reset(m_statement.get()); }

private:
    [[noreturn]] void throwError(int code, std::string_view context) const;

    StatementPtr m_statement;
};

// Runs a statement without results (BEGIN, COMMIT, ...); throws on failure.
void Execute(sqlite3* db, const char* sql, std::string_view context = {});

} // namespace korva::sqlite

// SPDX-License-Identifier: MIT
#pragma once

// A thin RAII layer over the SQLCipher engine: statements that finalize themselves and the
// engine's error turned into a DbError. Only the database layer and the sample writer use it.

#include <memory>
#include <string>
#include <string_view>

#include <sqlcipher/sqlite3.h>

namespace korva::sqlite {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using ConnectionPtr = std::unique_ptr<sqlite3, ConnectionDeleter>;

// Settings of the engine as a whole, made once before its first connection: it keeps no
// statistics of its memory (they cost a global lock at every allocation, and nothing reads them).
void ConfigureEngine() noexcept;

// Throws a DbError with the connection's last error: "<context>: <engine's reason>", or the
// reason alone when the context is empty.
[[noreturn]] void ThrowError(sqlite3* db, int code, std::string_view context = {});

// Prepares one statement; throws on failure.
StatementPtr Prepare(sqlite3* db, std::string_view sql, std::string_view context = {});

// Runs a statement without results (BEGIN, COMMIT, ...); throws on failure.
void Execute(sqlite3* db, const char* sql, std::string_view context = {});

// Resets a statement whose rows have been read, so that it releases its shared lock.
inline void Reset(sqlite3_stmt* statement) noexcept
{
    if (statement)
        sqlite3_reset(statement);
}

// ASCII upper case: the engine compares names this way.
std::string UpperAscii(std::string_view text);

} // namespace korva::sqlite

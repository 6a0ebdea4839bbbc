// SPDX-License-Identifier: MIT
#pragma once

// A thin RAII layer over the SQLCipher engine: statements that finalize themselves and the
// engine's error turned into a DbError. Only the database layer and the sample writer use it.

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

// Prepares one statement; throws on failure.
StatementPtr Prepare(sqlite3* db, std::string_view sql, std::string_view context = {});

// Runs a statement without results (BEGIN, COMMIT, ...); throws on failure.
void Execute(sqlite3* db, const char* sql, std::string_view context = {});

} // namespace korva::sqlite

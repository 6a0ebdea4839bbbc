// SPDX-License-Identifier: MIT
#pragma once

// The engine's connection and statement, each owned by a smart pointer that closes or finalizes
// it, and the statement type of db/Sqlite.h named. Without the engine's header, so that the
// connection's own header can hold one.

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace korva::sqlite {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const noexcept;
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
    void operator()(sqlite3* db) const noexcept;
};
using ConnectionPtr = std::unique_ptr<sqlite3, ConnectionDeleter>;

class Statement;

} // namespace korva::sqlite

// SPDX-License-Identifier: MIT
#include "db/Sqlite.h"

#include "db/DbError.h"
#include "db/NoLogVfs.h"

namespace korva::sqlite {

void StatementDeleter::operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }

void ConnectionDeleter::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

void ConfigureEngine() noexcept
{
    // The engine takes settings only before it starts; once started (another connection came
    // first) it refuses them and keeps its defaults.
    static const bool configured = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
    (void)configured;
}

bool IsDamage(int code) noexcept { return (code & 0xff) == SQLITE_CORRUPT; }

void ThrowError(sqlite3* db, int code, std::string_view context)
{
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    // Newer engines say only "file is not a database"; a wrong key is as likely, and the text
    // stays the same whichever engine runs.
    if ((code & 0xff) == SQLITE_NOTADB)
        reason = "file is encrypted or is not a database";
    // The engine says only "unable to open database file" when our layer refused its log.
    if ((code & 0xff) == SQLITE_CANTOPEN && TakeRefusedLog())
        reason = "the database is in write-ahead log (WAL) mode, or a \"-wal\" file lies beside it: KORVA reads a "
                 "year database only in the product's own journal mode, as reading this one would create files "
                 "beside it; set its journal mode back to DELETE, or use the product's own copy";
    std::string message;
    if (!context.empty()) {
        message.assign(context);
        message += ": ";
    }
    message += reason;
    if (IsDamage(code))
        message += "; the product's repair may help";
    throw DbError(message, code & 0xff, extended);
}

Statement::Statement(sqlite3* db, std::string_view sql, std::string_view context)
{
    if (const int rc = tryPrepare(db, sql); rc != SQLITE_OK)
        ThrowError(db, rc, context);
}

int Statement::tryPrepare(sqlite3* db, std::string_view sql) noexcept
{
    m_statement.reset();
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    m_statement.reset(raw);
    if (rc != SQLITE_OK)
        m_statement.reset();
    return rc;
}

void Statement::bindText(int parameter, std::string_view value, std::string_view context) const
{
    const int rc =
        sqlite3_bind_text(m_statement.get(), parameter, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throwError(rc, context);
}

void Statement::throwError(int code, std::string_view context) const
{
    ThrowError(sqlite3_db_handle(m_statement.get()), code, context);
}

void Execute(sqlite3* db, const char* sql, std::string_view context)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        ThrowError(db, rc, context);
}

} // namespace korva::sqlite

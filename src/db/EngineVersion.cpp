// SPDX-License-Identifier: MIT
#include "db/EngineVersion.h"

#include <sqlcipher/sqlite3.h>

#include "db/Sqlite.h"

namespace korva {

std::string EngineVersionText()
{
    std::string cipher;
    // The cipher's version is a setting of a connection: a private in-memory one, no file.
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite::ConnectionPtr db(raw);
    sqlite::Statement statement;
    if (rc == SQLITE_OK && statement.tryPrepare(db.get(), "PRAGMA cipher_version") == SQLITE_OK &&
        statement.tryStep() == SQLITE_ROW)
        cipher = statement.text(0); // empty for NULL: an engine without the cipher
    const std::string sqlite = std::string("SQLite ") + sqlite3_libversion();
    if (cipher.empty())
        return sqlite + " without SQLCipher";
    return "SQLCipher " + cipher + " (" + sqlite + ")";
}

std::string VersionText(std::string_view program)
{
    std::string text(program);
    text += " " KORVA_VERSION "\n";
    text += "Database engine: " + EngineVersionText() + "\n";
    text += "Copyright (c) 2026 The KORVA authors\n"
            "License: MIT. This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

} // namespace korva

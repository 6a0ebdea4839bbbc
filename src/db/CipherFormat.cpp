// SPDX-License-Identifier: MIT
#include "db/CipherFormat.h"

#include "db/Sqlite.h"

namespace korva::sqlite {

void KeyYearFile(sqlite3* db, std::string_view password, std::string_view context)
{
    // SQLCipher 4 writes its own log lines to standard error (a wrong key logs three): this
    // program reports each failure itself, once, in words.
    Execute(db, "PRAGMA cipher_log_level = NONE", context);
    if (sqlite3_key(db, password.data(), static_cast<int>(password.size())) != SQLITE_OK)
        ThrowError(db, SQLITE_ERROR, context);
    // SQLCipher 4 switches all four settings to the 3.x values at once; SQLCipher 3 does not know
    // this setting and ignores it, as its own defaults are that format already.
    Execute(db, "PRAGMA cipher_compatibility = 3", context);
}

} // namespace korva::sqlite

// SPDX-License-Identifier: MIT
#include "db/CipherFormat.h"

#include "db/Sqlite.h"

namespace korva::sqlite {

void KeyYearFile(sqlite3* db, std::string_view password, std::string_view context)
{
    if (sqlite3_key(db, password.data(), static_cast<int>(password.size())) != SQLITE_OK)
        ThrowError(db, SQLITE_ERROR, context);
    // SQLCipher 4 switches all four settings to the 3.x values at once; SQLCipher 3 does not know
    // this setting and ignores it, as its own defaults are that format already.
    Execute(db, "PRAGMA cipher_compatibility = 3", context);
}

} // namespace korva::sqlite

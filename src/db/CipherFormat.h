// SPDX-License-Identifier: MIT
#pragma once

// The product keeps its year databases in SQLCipher 3's file format (1 KB pages, 64,000 PBKDF2
// iterations, HMAC and key derivation with SHA-1). SQLCipher 4 defaults to another format and
// reads such a file only when told so right after the key: every connection to a year database,
// reading or writing, is keyed through here, so both engine generations read and write the same
// files.

#include <string_view>

#include <sqlcipher/sqlite3.h>

namespace korva::sqlite {

// Keys the connection and pins SQLCipher 3's format; the engine's own logging is off. Throws a DbError (with the
// context) when the engine refuses. Call before the first statement that touches the file.
void KeyYearFile(sqlite3* db, std::string_view password, std::string_view context = {});

} // namespace korva::sqlite

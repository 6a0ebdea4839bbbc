// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "util/Errors.h"

namespace korva {

// An error of the year database: the engine's result code and extended code, and a text a user
// can act on (the path or table and the engine's reason, e.g. "file is encrypted or is not a
// database", "no such table: T5CD100").
class DbError : public KorvaError {
public:
    DbError(const std::string& message, int code = 0, int extendedCode = 0)
        : KorvaError(message)
        , m_code(code)
        , m_extendedCode(extendedCode)
    {}
    int code() const { return m_code; }
    int extendedCode() const { return m_extendedCode; }

private:
    int m_code;
    int m_extendedCode;
};

// The engine's code for damage found in an index (SQLITE_CORRUPT_INDEX): the rows an index gave
// did not hold against the query's own condition or the table's own count.
inline constexpr int kDamagedIndexCode = 11 | (3 << 8);

inline bool IsDamagedIndex(const DbError& error) { return error.extendedCode() == kDamagedIndexCode; }

} // namespace korva

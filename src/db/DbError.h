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

} // namespace korva

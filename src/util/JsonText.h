// SPDX-License-Identifier: MIT
#pragma once

// JSON strings for korva-cli's --format json. JSON is UTF-8 text, while the database's values are
// Windows-1252 bytes: those are decoded character by character. A path is taken as UTF-8 when
// it is valid UTF-8, and decoded as Windows-1252 otherwise (a file name holds the client id's
// bytes as stored).

#include <string>
#include <string_view>

namespace korva {

// The bytes as a quoted JSON string, decoded from Windows-1252.
std::string JsonFromWindows1252(std::string_view bytes);

// A path as a quoted JSON string (see above).
std::string JsonFromPath(std::string_view bytes);

} // namespace korva

// SPDX-License-Identifier: MIT
#pragma once

// Bytes from the year database and from the file system, turned into text for the screen only.
// Nothing here is ever written back: the bytes themselves go from the database to the file.

#include <string>
#include <string_view>

#include <QString>

namespace korva {

// Windows-1252 bytes (the product's names) as display text: 0x80-0x9F through the code page's
// own table, the rest as Latin-1. The five bytes the code page leaves undefined show as U+FFFD.
QString FromWindows1252(std::string_view bytes);

// Message text for a dialog: valid UTF-8 (paths, engine messages) as such, anything else as
// Windows-1252 (names, client ids); "\r\n" becomes a line break.
QString DisplayText(std::string_view bytes);

// A local path between the file system's bytes and display text.
QString PathText(const std::string& path);
std::string PathBytes(const QString& path);

} // namespace korva

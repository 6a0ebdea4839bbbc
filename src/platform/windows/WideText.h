// SPDX-License-Identifier: MIT
#pragma once

// Paths and arguments on Windows: the program keeps them as UTF-8 bytes (what SQLCipher takes),
// the system gets them as UTF-16 through the wide API. No ANSI code page is involved anywhere.

#include <string>
#include <string_view>
#include <vector>

namespace korva::win {

// UTF-8 to UTF-16. Throws KorvaError naming the text when it is not valid UTF-8, so that no path
// is ever silently changed on its way to the file system.
std::wstring Wide(std::string_view utf8);

// UTF-16 to UTF-8. Throws KorvaError when the text holds an unpaired surrogate.
std::string Utf8(std::wstring_view wide);

// The program's arguments after its name, from the UTF-16 command line, as UTF-8.
std::vector<std::string> CommandLineArguments();

// The system's text for an error code (GetLastError), without its line end.
std::string SystemMessage(unsigned long error);

} // namespace korva::win

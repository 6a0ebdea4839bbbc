// SPDX-License-Identifier: MIT
#pragma once

// The database engine this program runs on, in words for --version and the window's About text,
// and the whole --version text of each program.

#include <string>
#include <string_view>

namespace korva {

// "SQLCipher 4.6.1 community (SQLite 3.46.1)": the engine linked in, asked at run time. Never
// throws; an engine that does not answer as SQLCipher says so.
std::string EngineVersionText();

// What each program prints for --version: its name and KORVA's version on the first line (help2man
// takes both from there), the database engine it runs on, then the copyright and the license.
std::string VersionText(std::string_view program);

} // namespace korva

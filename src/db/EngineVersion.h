// SPDX-License-Identifier: MIT
#pragma once

// The database engine this program runs on, in words for --version and the window's About text.

#include <string>

namespace korva {

// "SQLCipher 4.6.1 community (SQLite 3.46.1)": the engine linked in, asked at run time. Never
// throws; an engine that does not answer as SQLCipher says so.
std::string EngineVersionText();

} // namespace korva

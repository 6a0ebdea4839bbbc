// SPDX-License-Identifier: MIT
#pragma once

// The path of the 2019 year database that FORMWRIGHT remembers for the current user: value
// "FW2019" of FORMWRIGHT\DATABASE (on Linux the file $XDG_CONFIG_HOME/FORMWRIGHT/DATABASE.conf,
// key FW2019 in its general section; on Windows the registry under HKEY_CURRENT_USER).
// Reading never creates or writes anything.

#include <string>

namespace korva {

// The remembered path up to its first NUL, or empty when there is none. Throws KorvaError when
// the value is not a single text.
std::string ReadRememberedDatabasePath();

} // namespace korva

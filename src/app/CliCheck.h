// SPDX-License-Identifier: MIT
#pragma once

// korva-cli check: the pre-filing check of the clients' transmittal files, reported on standard
// output; nothing is written.
//   korva-cli check --family F [--database FILE] (--client ID)... | --all [--format text|csv|json]

#include <string>
#include <vector>

namespace korva {

// Whether the command line asks for the check (its command word is "check").
bool IsCheckCommand(const std::vector<std::string>& args);

// Exit status: 0 no error found (warnings allowed), 3 errors found, 1 the check could not run,
// 2 a usage error.
int RunCheckCommand(const std::vector<std::string>& args);

} // namespace korva

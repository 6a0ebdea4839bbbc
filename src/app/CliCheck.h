// SPDX-License-Identifier: MIT
#pragma once

// korva-cli check: the pre-filing check of the clients' transmittal files, reported on standard
// output; nothing is written.

#include "app/CliOptions.h"

namespace korva {

// Runs the check that `options` (command Check) asks for. Returns 0 when no error was found
// (warnings allowed) and 3 when errors were; throws KorvaError when the check cannot run.
int RunCheck(const CliOptions& options);

} // namespace korva

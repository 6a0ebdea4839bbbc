// SPDX-License-Identifier: MIT
#pragma once

// A check run: the year database's own health once, then each chosen client's lines, built as
// the transmittal run builds them and checked; no file is written.

#include <string>
#include <vector>

#include "check/Finding.h"
#include "db/Schema.h"

namespace korva {

class YearDatabase;
struct YearQueries;

// What a host shows while the check works (korva-cli's progress, the window's meter).
class CheckProgress {
public:
    virtual ~CheckProgress() = default;
    virtual void clientStarted(const std::string& clientId, int forms) = 0;
    virtual void formChecked() = 0;
};

struct CheckResult {
    std::vector<Finding> findings;    // the database's first, then by client in the order checked
    std::vector<std::string> clients; // the clients checked, in order
};

// Checks the clients in the order given. A database error or a client that is not found ends
// the check with that error: it could not run.
CheckResult CheckClients(YearDatabase& db, YearQueries& queries, Family family, const std::vector<std::string>& ids,
                         CheckProgress& progress);

} // namespace korva

// SPDX-License-Identifier: MIT
#pragma once

// A check run: each chosen client's lines, built by the transmittal run's own BuildClientLines
// (same builders, same values, same order) and checked as they come; no file is written. The
// engine's structural check covers what the lines are made of: the schema and the family's
// shared tables once at the start, each client's tables inside the read transaction that then
// builds its lines. Damage found there is the check's first finding, and the check stops.

#include <string>
#include <vector>

#include "check/Finding.h"
#include "db/Schema.h"

namespace korva {

class Dialogs;
class YearDatabase;
struct YearQueries;

// What a host shows while the check works (korva-cli's progress, the window's meter).
class CheckProgress {
public:
    virtual ~CheckProgress() = default;
    virtual void clientStarted(const std::string& clientId, int forms) = 0;
    virtual void formChecked() = 0;
};

// A transmittal file read back and checked: its path as given, the client its name gives (or the
// name itself when it does not follow the run's names) and the family of its lines ("1095-B",
// "1095-C"; empty when neither its T line nor its name tells).
struct CheckedFile {
    std::string path;
    std::string clientId;
    std::string familyLabel;
};

struct CheckResult {
    std::vector<Finding> findings;    // the database's first, then by client in the order checked
    std::vector<std::string> clients; // the clients checked, in order
    // A check of written files: one entry per file, in the order of clients. The rules on the year
    // database (its structural check, its indexes) were not run. Empty for a check of the database.
    std::vector<CheckedFile> files;

    bool fromFiles() const { return !files.empty(); }
};

// Checks the clients in the order given. A client that is not found ends the check through
// ErrorAbort on the dialogs, as it ends the run; a database error ends it with that error.
// Either way the check could not run.
CheckResult CheckClients(YearDatabase& db, YearQueries& queries, Family family, const std::vector<std::string>& ids,
                         Dialogs& dialogs, CheckProgress& progress);

// The check of every listed client (korva-cli check --all), reading each client table once as
// the run of every client does: tableNames are the family's client tables (ClientTables), each
// one's client is qualified (QualifyingClient) and checked in the same read transaction, and the
// clients the list would leave out are passed over.
CheckResult CheckAllClients(YearDatabase& db, YearQueries& queries, Family family,
                            const std::vector<std::string>& tableNames, Dialogs& dialogs, CheckProgress& progress);

} // namespace korva

// SPDX-License-Identifier: MIT
#include "check/CheckRun.h"

#include "check/ClientCheck.h"
#include "check/ClientLinesAdapter.h"
#include "db/YearDatabase.h"

namespace korva {

CheckResult CheckClients(YearDatabase& db, YearQueries& queries, Family family, const std::vector<std::string>& ids,
                         CheckProgress& progress)
{
    CheckResult result;
    const std::string damage = db.quickCheck();
    if (!damage.empty()) {
        Finding f;
        f.ruleId = "database-damaged";
        f.severity = Severity::Error;
        f.field = "year database";
        f.value = db.fileName();
        f.message = "The year database fails the engine's structural check (" + damage +
                    "); let the product repair it before filing";
        result.findings.push_back(std::move(f));
    }
    for (const std::string& id : ids) {
        ClientCheck check(family, id, result.findings);
        BuildClientLines(
            db, queries, family, id, [&](int forms) { progress.clientStarted(id, forms); },
            [&, first = true](std::string_view line) mutable {
                check.line(line);
                if (!first)
                    progress.formChecked();
                first = false;
            });
        check.finish();
        result.clients.push_back(id);
    }
    return result;
}

} // namespace korva

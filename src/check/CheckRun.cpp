// SPDX-License-Identifier: MIT
#include "check/CheckRun.h"

#include "check/ClientCheck.h"
#include "db/YearDatabase.h"
#include "transmittal/ClientLines.h"

namespace korva {

namespace {

// The check as a consumer of one client's lines.
class CheckingConsumer : public LineConsumer {
public:
    CheckingConsumer(ClientCheck& check, CheckProgress& progress)
        : m_check(check)
        , m_progress(progress)
    {}

    void clientOpened(const std::string& clientId, int forms) override { m_progress.clientStarted(clientId, forms); }
    void lineBuilt(BuiltLine& built) override
    {
        m_check.line(built.line);
        if (built.recordNumber > 0)
            m_progress.formChecked();
    }

private:
    ClientCheck& m_check;
    CheckProgress& m_progress;
};

Finding databaseFinding(const std::string& path, const std::string& damage)
{
    Finding f;
    f.ruleId = "database-damaged";
    f.severity = Severity::Error;
    f.field = "year database";
    f.value = path;
    f.message = "The year database fails the engine's structural check (" + damage +
                "); let the product repair it before filing";
    return f;
}

} // namespace

CheckResult CheckClients(YearDatabase& db, YearQueries& queries, Family family, const std::vector<std::string>& ids,
                         Dialogs& dialogs, CheckProgress& progress)
{
    CheckResult result;
    const std::string damage = db.quickCheck();
    if (!damage.empty()) {
        // Nothing more is read from a damaged file (every read transaction refuses it).
        result.findings.push_back(databaseFinding(db.fileName(), damage));
        return result;
    }
    for (const std::string& id : ids) {
        ClientCheck check(family, id, result.findings);
        CheckingConsumer consumer(check, progress);
        BuildClientLines(db, queries, family, id, dialogs, consumer);
        check.finish();
        result.clients.push_back(id);
    }
    return result;
}

} // namespace korva

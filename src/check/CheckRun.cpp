// SPDX-License-Identifier: MIT
#include "check/CheckRun.h"

#include "check/ClientCheck.h"
#include "db/DbError.h"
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
        m_check.line(built.line, built.formKey);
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

// A client whose rows an index of the file gave wrongly: nothing of it can be filed.
Finding indexFinding(const std::string& clientId, const DbError& error)
{
    Finding f;
    f.ruleId = "database-index-damaged";
    f.severity = Severity::Error;
    f.clientId = clientId;
    f.field = "year database";
    f.message = std::string(error.what()) + "; the client's file would be wrong";
    return f;
}

} // namespace

CheckResult CheckClients(YearDatabase& db, YearQueries& queries, Family family, const std::vector<std::string>& ids,
                         Dialogs& dialogs, CheckProgress& progress)
{
    CheckResult result;
    // The structural check decrypts every page; the clients' lines are built from the same pages.
    const YearDatabase::PagesKept kept(db);
    const std::string damage = db.quickCheck();
    if (!damage.empty()) {
        // Nothing more is read from a damaged file (every read transaction refuses it).
        result.findings.push_back(databaseFinding(db.fileName(), damage));
        return result;
    }
    for (const std::string& id : ids) {
        std::vector<Finding> findings;
        ClientCheck check(family, id, findings);
        CheckingConsumer consumer(check, progress);
        try {
            BuildClientLines(db, queries, family, id, dialogs, consumer);
            check.finish();
        } catch (const DbError& e) {
            if (!IsDamagedIndex(e))
                throw;
            // What was found in the client's lines before is moot: its file cannot be written.
            findings.assign(1, indexFinding(id, e));
        }
        result.findings.insert(result.findings.end(), findings.begin(), findings.end());
        result.clients.push_back(id);
    }
    return result;
}

} // namespace korva

// SPDX-License-Identifier: MIT
#include "check/CheckRun.h"

#include <optional>
#include <string_view>

#include "check/ClientCheck.h"
#include "db/DbError.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "transmittal/ClientLines.h"
#include "transmittal/ClientList.h"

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

// The steps of a check, in order: the shared tables, then client by client.
class CheckRunner {
public:
    CheckRunner(YearDatabase& db, Family family, CheckProgress& progress)
        : m_db(db)
        , m_family(family)
        , m_progress(progress)
    {}

    // The schema and the tables that every client's lines read, in a read transaction of their
    // own. False (and the damage is the finding) when they are damaged.
    bool sharedTablesSound()
    {
        const ReadTransaction reading(m_db);
        return sound(m_db.quickCheck(SharedTablesOf(m_family)));
    }

    // One client: its tables' structural check, then `build(reading, consumer)` in the same read
    // transaction, which returns whether it checked a client. False when its tables are damaged.
    template <typename Build>
    bool client(const std::string& id, Build build)
    {
        // The structural check decrypts every page of the client's tables; its lines are then
        // built from the same pages, which are freed when the client is done.
        const YearDatabase::PagesKept kept(m_db);
        std::vector<Finding> findings;
        try {
            ReadTransaction reading(m_db);
            if (!sound(m_db.quickCheck(ClientTablesOf(m_family, id))))
                return false;
            ClientCheck check(m_family, id, findings);
            CheckingConsumer consumer(check, m_progress);
            // The queries that build runs close themselves before the transaction ends.
            if (!build(reading, consumer))
                return true;
            check.finish();
        } catch (const DbError& e) {
            if (!IsDamagedIndex(e))
                throw;
            // What was found in the client's lines before is moot: its file cannot be written.
            findings.assign(1, indexFinding(id, e));
        }
        m_result.findings.insert(m_result.findings.end(), findings.begin(), findings.end());
        m_result.clients.push_back(id);
        return true;
    }

    CheckResult take() { return std::move(m_result); }

private:
    // Damage comes first among the findings: nothing after it can be relied on.
    bool sound(const std::string& damage)
    {
        if (damage.empty())
            return true;
        m_result.findings.insert(m_result.findings.begin(), databaseFinding(m_db.fileName(), damage));
        return false;
    }

    YearDatabase& m_db;
    Family m_family;
    CheckProgress& m_progress;
    CheckResult m_result;
};

} // namespace

CheckResult CheckClients(YearDatabase& db, YearQueries& queries, Family family, const std::vector<std::string>& ids,
                         Dialogs& dialogs, CheckProgress& progress)
{
    CheckRunner runner(db, family, progress);
    if (!runner.sharedTablesSound())
        return runner.take();
    for (const std::string& id : ids) {
        const bool sound = runner.client(id, [&](ReadTransaction& reading, CheckingConsumer& consumer) {
            BuildClientLines(db, reading, queries, family, id, dialogs, consumer);
            return true;
        });
        if (!sound)
            break;
    }
    return runner.take();
}

CheckResult CheckAllClients(YearDatabase& db, YearQueries& queries, Family family,
                            const std::vector<std::string>& tableNames, Dialogs& dialogs, CheckProgress& progress)
{
    CheckRunner runner(db, family, progress);
    if (!runner.sharedTablesSound())
        return runner.take();
    const std::string_view prefix = NamesOf(family).masterPrefix;
    for (const std::string& tableName : tableNames) {
        const bool sound =
            runner.client(tableName.substr(prefix.size()), [&](ReadTransaction& reading, CheckingConsumer& consumer) {
                const std::optional<ClientListEntry> entry = QualifyingClient(queries.ABSQuery1, tableName, prefix);
                if (!entry)
                    return false;
                BuildListedClientLines(db, reading, queries, family, entry->id, static_cast<int>(entry->count), dialogs,
                                       consumer);
                return true;
            });
        if (!sound)
            break;
    }
    return runner.take();
}

} // namespace korva

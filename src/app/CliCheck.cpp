// SPDX-License-Identifier: MIT
#include "app/CliCheck.h"

#include <optional>
#include <string_view>

#include "app/CliHost.h"
#include "app/CliOptions.h"
#include "check/CheckRun.h"
#include "check/FileCheck.h"
#include "check/Report.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "platform/Platform.h"
#include "transmittal/ClientList.h"
#include "util/Errors.h"

namespace korva {

namespace {

// Progress on standard error as write shows it: a bar on a terminal, a line per client otherwise.
class CliCheckProgress : public CheckProgress {
public:
    explicit CliCheckProgress(CliHost& host)
        : m_host(host)
    {}
    ~CliCheckProgress() override { m_host.runEnded(RunEnd::Completed); }

    void clientStarted(const std::string& clientId, int forms) override { m_host.clientStarted(clientId, forms); }
    void formChecked() override { m_host.formWritten(); }

private:
    CliHost& m_host;
};

ReportFormat reportFormat(CliOptions::Format format)
{
    switch (format) {
    case CliOptions::Format::Csv:
        return ReportFormat::Csv;
    case CliOptions::Format::Json:
        return ReportFormat::Json;
    default:
        return ReportFormat::Text;
    }
}

// The family label of the report: the files' own when they all share one, else empty (null in
// JSON; the text report names each file's family).
std::string filesFamily(const CheckResult& result)
{
    for (const CheckedFile& file : result.files) {
        if (file.familyLabel != result.files.front().familyLabel)
            return {};
    }
    return result.files.empty() ? std::string() : result.files.front().familyLabel;
}

int checkFiles(const CliOptions& o)
{
    FileCheckOptions options;
    options.keepLines = false; // no report prints them: the findings stay small
    const CheckResult result = CheckTransmittalFiles(o.files, options);
    WriteStdout(Report(result, filesFamily(result), reportFormat(o.format)));
    return Count(result.findings, 0).errors > 0 ? kExitErrorsFound : kExitOk;
}

} // namespace

int RunCheck(const CliOptions& o)
{
    if (!o.files.empty())
        return checkFiles(o);
    YearDatabase db;
    db.setFileName(DatabasePath(o.database));
    db.connect();
    YearQueries queries(db);
    CheckResult result;
    if (o.all) {
        // As write --all: each client table is read once, and only then is it known whether it
        // lists its client; the tables of the family are the most there can be.
        std::vector<std::string> tables;
        std::vector<std::string> skipped;
        ClientTables(db, NamesOf(o.family).masterPrefix, tables, &skipped);
        for (const std::string& why : skipped)
            WriteError(why);
        CliHost host({platform::StandardErrorIsTerminal(), o.quiet, false, static_cast<int>(tables.size()), true});
        CliCheckProgress progress(host);
        result = CheckAllClients(db, queries, o.family, tables, host, progress);
    } else {
        CliHost host({platform::StandardErrorIsTerminal(), o.quiet, false, static_cast<int>(o.clients.size()), false});
        CliCheckProgress progress(host);
        result = CheckClients(db, queries, o.family, o.clients, host, progress);
    }
    WriteStdout(Report(result, NamesOf(o.family).label, reportFormat(o.format)));
    return Count(result.findings, 0).errors > 0 ? kExitErrorsFound : kExitOk;
}

} // namespace korva

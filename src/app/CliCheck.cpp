// SPDX-License-Identifier: MIT
#include "app/CliCheck.h"

#include <optional>
#include <string_view>

#include "app/CliHost.h"
#include "app/CliOptions.h"
#include "check/CheckRun.h"
#include "check/Report.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "platform/Platform.h"
#include "transmittal/ClientList.h"
#include "util/Errors.h"
#include "util/Escape.h"

namespace korva {

namespace {

constexpr const char* kCheckUsage =
    "Usage:\n"
    "  korva-cli check --family 1095-B|1095-C [--database FILE] (--client ID)... | --all\n"
    "                  [--format text|csv|json]\n"
    "\n"
    "Builds the transmittal files of the clients exactly as write does, writes none of them, and\n"
    "reports what the District would reject (errors) or what is likely wrong (warnings), value by\n"
    "value. Identification numbers show only their last four digits.\n"
    "\n"
    "  --family F      1095-B or 1095-C\n"
    "  --database FILE the year database (default: the path FORMWRIGHT remembers)\n"
    "  --client ID     a client to check; repeat it for more\n"
    "  --all           every listed client, in list order\n"
    "  --format F      text (default), csv (a header row, one row per finding) or json\n"
    "\n"
    "Exit status: 0 no error found (warnings allowed), 3 errors found, 1 the check could not run,\n"
    "2 a usage error.\n";

struct CheckOptions {
    bool help = false;
    std::string database;
    std::optional<Family> family;
    std::vector<std::string> clients;
    bool all = false;
    ReportFormat format = ReportFormat::Text;
};

bool takesValue(std::string_view option)
{
    return option == "--database" || option == "--family" || option == "--client" || option == "--format" ||
           option == "--output";
}

CheckOptions parse(const std::vector<std::string>& args)
{
    CheckOptions o;
    bool databaseSeen = false;
    bool formatSeen = false;
    bool commandSeen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            if (arg != "check" || commandSeen)
                throw CliUsageError("unexpected argument \"" + Echoed(arg) + "\"");
            commandSeen = true;
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        std::optional<std::string> value;
        if (eq != std::string::npos)
            value = arg.substr(eq + 1);
        if (name == "--help" || name == "-h") {
            o.help = true;
            return o;
        }
        if (name == "--all") {
            if (value)
                throw CliUsageError("option --all takes no value");
            o.all = true;
            continue;
        }
        if (!takesValue(name) || name == "--output")
            throw CliUsageError("unknown option \"" + Echoed(arg) + "\" for check");
        if (!value) {
            if (i + 1 >= args.size())
                throw CliUsageError("option " + Echoed(name) + " needs a value");
            value = args[++i];
        }
        if (value->empty())
            throw CliUsageError("option " + Echoed(name) + " needs a value");
        if (name == "--database") {
            if (databaseSeen)
                throw CliUsageError("option --database given twice");
            databaseSeen = true;
            o.database = *value;
        } else if (name == "--family") {
            if (o.family)
                throw CliUsageError("option --family given twice");
            if (*value == "1095-B")
                o.family = Family::B1095;
            else if (*value == "1095-C")
                o.family = Family::C1095;
            else
                throw CliUsageError("unknown family \"" + *value + "\" (use 1095-B or 1095-C)");
        } else if (name == "--client") {
            o.clients.push_back(*value);
        } else {
            if (formatSeen)
                throw CliUsageError("option --format given twice");
            formatSeen = true;
            if (*value == "text")
                o.format = ReportFormat::Text;
            else if (*value == "csv")
                o.format = ReportFormat::Csv;
            else if (*value == "json")
                o.format = ReportFormat::Json;
            else
                throw CliUsageError("unknown format \"" + *value + "\" (use text, csv or json)");
        }
    }
    if (!o.family)
        throw CliUsageError("option --family is required");
    if (o.all == !o.clients.empty())
        throw CliUsageError("check needs either --client ID (one or more) or --all");
    return o;
}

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

int checkCommand(const CheckOptions& o)
{
    YearDatabase db;
    db.setFileName(DatabasePath(o.database));
    db.connect();
    YearQueries queries(db);
    std::vector<std::string> ids = o.clients;
    // A damaged file is not listed (nor read at all): CheckClients reports the damage instead.
    if (o.all && db.quickCheck().empty()) {
        for (const ClientListEntry& entry : ListClients(db, queries.ABSQuery1, NamesOf(*o.family).masterPrefix))
            ids.push_back(entry.id);
    }
    CheckResult result;
    {
        CliHost host({platform::StandardErrorIsTerminal(), false, false, static_cast<int>(ids.size()), false});
        CliCheckProgress progress(host);
        result = CheckClients(db, queries, *o.family, ids, host, progress);
    }
    WriteStdout(Report(result, NamesOf(*o.family).label, o.format));
    return Count(result.findings, 0).errors > 0 ? kExitErrorsFound : kExitOk;
}

} // namespace

bool IsCheckCommand(const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 1 && arg[0] == '-') {
            if (takesValue(arg) && arg.find('=') == std::string::npos)
                ++i;
            continue;
        }
        return arg == "check";
    }
    return false;
}

int RunCheckCommand(const std::vector<std::string>& args)
{
    CheckOptions options;
    try {
        options = parse(args);
    } catch (const CliUsageError& e) {
        WriteError(e.what());
        WriteError("try 'korva-cli check --help'");
        return kExitUsage;
    }
    try {
        if (options.help) {
            WriteStdout(kCheckUsage);
            return kExitOk;
        }
        return checkCommand(options);
    } catch (const SilentAbort&) {
        return kExitError;
    } catch (const std::exception& e) {
        WriteError(e.what());
        return kExitError;
    }
}

} // namespace korva

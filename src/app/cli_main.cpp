// SPDX-License-Identifier: MIT
// korva-cli: the transmittal run without the window, for people who file for many clients and
// for scripts. It writes exactly the files the window writes: both drive the same run.

#include <filesystem>
#include <string>
#include <vector>

#include "app/CliCheck.h"
#include "app/CliHost.h"
#include "app/CliOptions.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "platform/Platform.h"
#include "transmittal/ClientList.h"
#include "transmittal/TransmittalFile.h"
#include "transmittal/TransmittalRun.h"
#include "util/Errors.h"
#include "util/Escape.h"

namespace korva {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

std::string DatabasePath(const CliOptions& options)
{
    if (!options.database.empty())
        return options.database;
    platform::RememberedPath remembered = platform::ReadRememberedPath();
    if (!remembered.unreadable.empty())
        throw KorvaError("no year database given (--database FILE), and " + remembered.unreadable);
    if (remembered.path.empty())
        throw KorvaError("no year database given (--database FILE) and FORMWRIGHT remembers none");
    return remembered.path;
}

// The list as the window shows it.
std::vector<ClientListEntry> ListedClients(YearDatabase& db, YearQueries& queries, Family family)
{
    return ListClients(db, queries.ABSQuery1, NamesOf(family).masterPrefix);
}

void List(YearDatabase& db, YearQueries& queries, Family family)
{
    std::string out;
    for (const ClientListEntry& entry : ListedClients(db, queries, family))
        out += EscapeControlBytes(entry.id) + '\t' + EscapeControlBytes(entry.name) + '\t' +
               std::to_string(entry.count) + '\n';
    WriteStdout(out);
}

void Write(YearDatabase& db, YearQueries& queries, const CliOptions& options)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(options.output, ec))
        throw KorvaError("output folder " + options.output + " does not exist or is not a folder");
    CliHost host(platform::StandardErrorIsTerminal());
    if (options.all) {
        WriteAllTransmittals(db, queries, host, options.family, FolderText(options.output));
        return;
    }
    std::vector<ClientItem> items;
    for (const std::string& id : options.clients)
        items.push_back({id, true});
    WriteTransmittals(db, queries, host, options.family, items, FolderText(options.output));
}

int Run(const CliOptions& options)
{
    YearDatabase db;
    db.setFileName(DatabasePath(options));
    db.connect();
    YearQueries queries(db);
    if (options.command == CliOptions::Command::List)
        List(db, queries, options.family);
    else
        Write(db, queries, options);
    return kExitOk;
}

int Main(const std::vector<std::string>& args)
{
    if (IsCheckCommand(args))
        return RunCheckCommand(args);
    CliOptions options;
    try {
        options = ParseCliArguments(args);
    } catch (const CliUsageError& e) {
        WriteError(e.what());
        WriteError("try 'korva-cli --help'");
        return kExitUsage;
    }
    try {
        switch (options.command) {
        case CliOptions::Command::Help:
            WriteStdout(kCliUsage);
            return kExitOk;
        case CliOptions::Command::Version:
            WriteStdout(std::string("korva-cli ") + KORVA_VERSION + "\n");
            return kExitOk;
        default:
            return Run(options);
        }
    } catch (const SilentAbort&) {
        return kExitError; // ErrorAbort has said why
    } catch (const std::exception& e) {
        WriteError(e.what());
        return kExitError;
    }
}

} // namespace
} // namespace korva

int main(int argc, char** argv)
{
    // A reader that went away (korva-cli list | head -1) is a write error like any other: exit
    // status 1 with a message, not death by signal.
    korva::platform::IgnoreBrokenPipe();
    return korva::Main(std::vector<std::string>(argv + 1, argv + argc));
}

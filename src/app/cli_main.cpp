// SPDX-License-Identifier: MIT
// korva-cli: the transmittal run without the window, for people who file for many clients and
// for scripts. It writes exactly the files the window writes: both drive the same run.

#include <filesystem>
#include <string>
#include <vector>

#include "app/CliCheck.h"
#include "app/CliHost.h"
#include "app/CliOptions.h"
#include "db/EngineVersion.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "platform/Platform.h"
#include "transmittal/ClientList.h"
#include "transmittal/TransmittalFile.h"
#include "transmittal/TransmittalRun.h"
#include "util/Errors.h"
#include "util/Escape.h"
#include "util/JsonText.h"

namespace korva {
namespace {

// The list as the window shows it.
void listCommand(YearDatabase& db, YearQueries& queries, const CliOptions& options)
{
    const std::vector<ClientListEntry> entries = ListedClients(db, queries, options.family);
    std::string out;
    if (options.format == CliOptions::Format::Json) {
        out = "[";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            out += i == 0 ? "\n" : ",\n";
            out += "  {\"id\": " + JsonFromWindows1252(entries[i].id) +
                   ", \"name\": " + JsonFromWindows1252(entries[i].name) +
                   ", \"forms\": " + std::to_string(entries[i].count) + "}";
        }
        out += entries.empty() ? "]\n" : "\n]\n";
    } else {
        for (const ClientListEntry& entry : entries)
            out += EscapeControlBytes(entry.id) + '\t' + EscapeControlBytes(entry.name) + '\t' +
                   std::to_string(entry.count) + '\n';
    }
    WriteStdout(out);
}

void writeCommand(YearDatabase& db, YearQueries& queries, const CliOptions& options)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(platform::FileSystemPath(options.output), ec))
        throw KorvaError("output folder " + options.output + " does not exist or is not a folder");
    const bool json = options.format == CliOptions::Format::Json;
    CliHost::Settings settings{platform::StandardErrorIsTerminal(), options.quiet, json,
                               static_cast<int>(options.clients.size()), false};
    if (options.all) {
        // The run reads each client table once and learns only then whether it lists the
        // client: the tables of the family are the most there can be.
        std::vector<std::string> tables;
        ClientTables(db, NamesOf(options.family).masterPrefix, tables);
        settings.clients = static_cast<int>(tables.size());
        settings.clientsAtMost = true;
    }
    CliHost host(settings);
    try {
        if (options.all) {
            WriteAllTransmittals(db, queries, host, options.family, FolderText(options.output));
        } else {
            std::vector<ClientItem> items;
            for (const std::string& id : options.clients)
                items.push_back({id, true});
            WriteTransmittals(db, queries, host, options.family, items, FolderText(options.output));
        }
    } catch (...) {
        // The files of the earlier clients stay written: a script learns which ones (each path was
        // printed as it was saved; the summary counts them).
        try {
            if (json)
                host.printJson();
            host.printSummary();
        } catch (const std::exception&) {
            // The run's own error is the one to report.
        }
        throw;
    }
    if (json)
        host.printJson();
    host.printSummary();
}

int run(const CliOptions& options)
{
    if (options.command == CliOptions::Command::Check)
        return RunCheck(options);
    YearDatabase db;
    db.setFileName(DatabasePath(options.database));
    db.connect();
    YearQueries queries(db);
    if (options.command == CliOptions::Command::List)
        listCommand(db, queries, options);
    else
        writeCommand(db, queries, options);
    return kExitOk;
}

int runMain(const std::vector<std::string>& args)
{
    CliOptions options;
    try {
        options = ParseCliArguments(args);
    } catch (const UsageError& e) {
        WriteError(e.what());
        WriteError("try 'korva-cli --help'");
        return kExitUsage;
    }
    try {
        if (options.help) {
            WriteStdout(CliUsage(options.command));
            return kExitOk;
        }
        if (options.version) {
            WriteStdout(VersionText("korva-cli"));
            return kExitOk;
        }
        return run(options);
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
    korva::platform::UseStandardStreamsAsBytes();
    return korva::runMain(korva::platform::ProgramArguments(argc, argv));
}

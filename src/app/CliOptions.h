// SPDX-License-Identifier: MIT
#pragma once

// The command line of korva-cli:
//   korva-cli list  [--database FILE] --family 1095-B|1095-C [--format tsv|json]
//   korva-cli write [--database FILE] --family 1095-B|1095-C --output DIR (--client ID)... | --all
//                   [--format text|json] [--quiet]
//   korva-cli check [--database FILE] --family 1095-B|1095-C (--client ID)... | --all
//                   [--format text|csv|json] [--quiet]
//   korva-cli check [--format text|csv|json] [--quiet] FILE...
// Every command also takes --help and --version; "--" ends the options.

#include <string>
#include <vector>

#include "db/Schema.h"
#include "util/CommandLine.h"

namespace korva {

// korva-cli's exit statuses, for every command.
constexpr int kExitOk = 0;          // done (check: no error found; warnings allowed)
constexpr int kExitError = 1;       // could not be done; the reason is on standard error
constexpr int kExitUsage = 2;       // a usage error
constexpr int kExitErrorsFound = 3; // check only: errors found

struct CliOptions {
    enum class Command { None, List, Write, Check };
    Command command = Command::None;
    bool help = false;    // the usage of the command given (or of korva-cli), then exit
    bool version = false; // the version text, then exit
    std::string database; // empty: the remembered path
    Family family = Family::B1095;
    std::string output;
    std::vector<std::string> clients; // in the order given
    // check FILE...: the transmittal files to read back and check, in the order given; empty for a
    // check of the year database. Any argument after the command word "check" is a file.
    std::vector<std::string> files;
    bool all = false;
    // list: tsv (the default) or json; write: text (the default) or json; check: text (the
    // default), csv or json.
    enum class Format { Default, Json, Csv };
    Format format = Format::Default;
    bool quiet = false; // no progress and no summary on standard error; errors still
};

// Throws UsageError for a command line that asks for nothing korva-cli can do.
CliOptions ParseCliArguments(const std::vector<std::string>& args);

// The --help text of the command (Command::None: of korva-cli as a whole); lines within 80
// columns, laid out as help2man reads them.
const char* CliUsage(CliOptions::Command command);

} // namespace korva

// SPDX-License-Identifier: MIT
#pragma once

// The command line of korva-cli:
//   korva-cli list  [--database FILE] --family 1095-B|1095-C [--format tsv|json]
//   korva-cli write [--database FILE] --family 1095-B|1095-C --output DIR (--client ID)... | --all
//                   [--format text|json] [--quiet]

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/Schema.h"

namespace korva {

// korva-cli's exit statuses, for every command.
constexpr int kExitOk = 0;          // done (check: no error found; warnings allowed)
constexpr int kExitError = 1;       // could not be done; the reason is on standard error
constexpr int kExitUsage = 2;       // a usage error
constexpr int kExitErrorsFound = 3; // check only: errors found

// A command line that asks for nothing korva-cli can do: exit status 2 with the usage.
class CliUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CliOptions {
    enum class Command { List, Write, Help, Version };
    Command command = Command::Help;
    std::string database; // empty: the remembered path
    Family family = Family::B1095;
    std::string output;
    std::vector<std::string> clients; // in the order given
    bool all = false;
    // list: tsv (the default) or json; write: text (the default) or json.
    enum class Format { Default, Json };
    Format format = Format::Default;
    bool quiet = false; // no progress and no summary on standard error; errors still
};

// Options take their value as the next argument or after "=" ("--family=1095-C").
CliOptions ParseCliArguments(const std::vector<std::string>& args);

extern const char* const kCliUsage;

} // namespace korva

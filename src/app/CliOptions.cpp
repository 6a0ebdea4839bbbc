// SPDX-License-Identifier: MIT
#include "app/CliOptions.h"

#include <array>
#include <optional>

namespace korva {

namespace {

// Laid out as help2man reads it: usage lines, sections ending in ":", options with two blanks
// before their text; every line within 80 columns.
constexpr const char* kUsage = "Usage: korva-cli list [--database FILE] --family FAMILY [--format tsv|json] [-q]\n"
                               "  or:  korva-cli write [--database FILE] --family FAMILY --output DIR\n"
                               "                       (--client ID... | --all) [--format text|json] [-q]\n"
                               "  or:  korva-cli check [--database FILE] --family FAMILY\n"
                               "                       (--client ID... | --all) [--format text|csv|json] [-q]\n"
                               "  or:  korva-cli check [--format text|csv|json] [-q] FILE...\n"
                               "List the clients of the 2019 year database that have DC forms of a family to\n"
                               "file, write their transmittal files into DIR, byte for byte as the window writes\n"
                               "them, or check them (or files written before) before filing.\n"
                               "\n"
                               "Commands:\n"
                               "  list                  one line per client: id, tab, name, tab, number of forms\n"
                               "  write                 one file per client; each file's path on standard output\n"
                               "  check                 what the District would reject (korva-cli check --help)\n"
                               "\n"
                               "Options:\n"
                               "      --database=FILE   the year database (default: the path FORMWRIGHT\n"
                               "                        remembers)\n"
                               "      --family=FAMILY   1095-B or 1095-C\n"
                               "      --output=DIR      the existing folder to write into\n"
                               "      --client=ID       a client; repeat it for more, taken in the order given\n"
                               "      --all             every listed client, in list order\n"
                               "      --format=FORMAT   list: tsv (the default) or json; write: text (the\n"
                               "                        default, one path per line) or json (path, client,\n"
                               "                        forms, bytes and SHA-256 of each file, in one document\n"
                               "                        at the end); check: text (the default), csv or json\n"
                               "  -q, --quiet           no progress and no summary on standard error; errors\n"
                               "                        still\n"
                               "  -h, --help            display this help and exit\n"
                               "      --version         output version information and exit\n"
                               "      --                end of the options: a later argument that begins with\n"
                               "                        - is no option\n"
                               "\n"
                               "In list, a tab, CR, LF or other control byte in an id or a name is written as\n"
                               "\\t, \\r, \\n or \\xHH, and a backslash as \\\\. Progress goes to standard error;\n"
                               "write ends with one summary line there.\n"
                               "\n"
                               "Exit status:\n"
                               "  0  done\n"
                               "  1  an error (the files of earlier clients stay written)\n"
                               "  2  a usage error\n"
                               "  3  check only: errors were found\n";

constexpr const char* kCheckUsage = "Usage: korva-cli check [--database FILE] --family FAMILY\n"
                                    "                       (--client ID... | --all) [--format text|csv|json] [-q]\n"
                                    "  or:  korva-cli check [--format text|csv|json] [-q] FILE...\n"
                                    "Builds the transmittal files of the clients exactly as write does, writes none\n"
                                    "of them, and reports what the District would reject (errors) or what is likely\n"
                                    "wrong (warnings), value by value. Identification numbers show only their last\n"
                                    "four digits.\n"
                                    "\n"
                                    "Given FILE arguments, check reads those transmittal files instead (written\n"
                                    "by write, earlier, or by another program), takes each one's family from its T\n"
                                    "line and its name, and runs the same rules on their lines; a line that does not\n"
                                    "follow the layout is reported with its line number. The year database is not\n"
                                    "read, and its rules are skipped. Every argument after check is a FILE; a FILE\n"
                                    "that begins with - follows --.\n"
                                    "\n"
                                    "Options:\n"
                                    "      --database=FILE   the year database (default: the path FORMWRIGHT\n"
                                    "                        remembers)\n"
                                    "      --family=FAMILY   1095-B or 1095-C\n"
                                    "      --client=ID       a client to check; repeat it for more\n"
                                    "      --all             every listed client, in list order\n"
                                    "      --format=FORMAT   text (the default), csv (a header row, one row per\n"
                                    "                        finding, rows ending in CR LF) or json\n"
                                    "  -q, --quiet           no progress on standard error; errors still\n"
                                    "  -h, --help            display this help and exit\n"
                                    "      --version         output version information and exit\n"
                                    "\n"
                                    "Exit status:\n"
                                    "  0  no error found (warnings allowed)\n"
                                    "  1  the check could not run (a FILE that cannot be read)\n"
                                    "  2  a usage error\n"
                                    "  3  errors were found\n";

constexpr std::array<KnownOption, 9> kOptions{{
    {"--database", 0, true, false},
    {"--family", 0, true, false},
    {"--output", 0, true, false},
    {"--client", 0, true, true},
    {"--all", 0, false, false},
    {"--format", 0, true, false},
    {"--quiet", 'q', false, false},
    {"--help", 'h', false, false},
    {"--version", 0, false, false},
}};

CliOptions::Command commandOf(const std::string& word)
{
    if (word == "list")
        return CliOptions::Command::List;
    if (word == "write")
        return CliOptions::Command::Write;
    if (word == "check")
        return CliOptions::Command::Check;
    throw UsageError("unknown command " + QuotedArgument(word) + " (use list, write or check)");
}

CliOptions::Format formatOf(CliOptions::Command command, const std::string& format)
{
    switch (command) {
    case CliOptions::Command::List:
        if (format == "tsv")
            return CliOptions::Format::Default;
        if (format == "json")
            return CliOptions::Format::Json;
        throw UsageError("unknown format " + QuotedArgument(format) + " for list (use tsv or json)");
    case CliOptions::Command::Write:
        if (format == "text")
            return CliOptions::Format::Default;
        if (format == "json")
            return CliOptions::Format::Json;
        throw UsageError("unknown format " + QuotedArgument(format) + " for write (use text or json)");
    default:
        if (format == "text")
            return CliOptions::Format::Default;
        if (format == "csv")
            return CliOptions::Format::Csv;
        if (format == "json")
            return CliOptions::Format::Json;
        throw UsageError("unknown format " + QuotedArgument(format) + " for check (use text, csv or json)");
    }
}

void requireOnly(const ParsedCommandLine& line, const CliOptions& o)
{
    const bool list = o.command == CliOptions::Command::List;
    if (list && (line.has("--output") || o.all || !o.clients.empty()))
        throw UsageError("list takes only --database, --family, --format and --quiet");
    if (o.command == CliOptions::Command::Check && line.has("--output"))
        throw UsageError("check writes no file: it takes no --output");
    if (list)
        return;
    const char* name = o.command == CliOptions::Command::Write ? "write" : "check";
    if (o.command == CliOptions::Command::Write && !line.has("--output"))
        throw UsageError("write needs --output DIR");
    if (o.all == !o.clients.empty())
        throw UsageError(std::string(name) + " needs either --client ID (one or more) or --all");
}

// korva-cli check FILE...: the family comes from each file; nothing is read from a database.
CliOptions fileCheck(const ParsedCommandLine& line, CliOptions o)
{
    for (const char* option : {"--database", "--family", "--client", "--all", "--output"}) {
        if (line.has(option))
            throw UsageError(std::string("check FILE... reads the files alone: it takes no ") + option);
    }
    o.files.assign(line.operands.begin() + 1, line.operands.end());
    o.quiet = line.has("--quiet");
    if (const std::optional<std::string> format = line.value("--format"))
        o.format = formatOf(o.command, *format);
    return o;
}

} // namespace

const char* CliUsage(CliOptions::Command command)
{
    return command == CliOptions::Command::Check ? kCheckUsage : kUsage;
}

CliOptions ParseCliArguments(const std::vector<std::string>& args)
{
    const ParsedCommandLine line = ParseCommandLine(args, kOptions);
    CliOptions o;
    if (!line.operands.empty())
        o.command = commandOf(line.operands.front());
    o.help = line.has("--help");
    o.version = line.has("--version");
    if (o.help || o.version)
        return o;
    if (o.command == CliOptions::Command::None)
        throw UsageError("no command given (use list, write or check)");
    if (o.command == CliOptions::Command::Check && line.operands.size() > 1)
        return fileCheck(line, o);
    if (line.operands.size() > 1)
        throw UsageError("unexpected argument " + QuotedArgument(line.operands[1]));
    const std::optional<std::string> family = line.value("--family");
    if (!family)
        throw UsageError("option --family is required");
    const std::optional<Family> chosen = FamilyOfLabel(*family);
    if (!chosen)
        throw UsageError("unknown family " + QuotedArgument(*family) + " (use 1095-B or 1095-C)");
    o.family = *chosen;
    o.database = line.value("--database").value_or("");
    o.output = line.value("--output").value_or("");
    o.clients = line.values("--client");
    o.all = line.has("--all");
    o.quiet = line.has("--quiet");
    if (const std::optional<std::string> format = line.value("--format"))
        o.format = formatOf(o.command, *format);
    requireOnly(line, o);
    return o;
}

} // namespace korva

// SPDX-License-Identifier: MIT
#include "app/CliOptions.h"

#include <string_view>

#include "util/Escape.h"

namespace korva {

// Laid out as help2man reads it: usage lines, sections ending in ":", options with two blanks
// before their text.
const char* const kCliUsage =
    "Usage: korva-cli list [--database FILE] --family 1095-B|1095-C [--format tsv|json]\n"
    "  or:  korva-cli write [--database FILE] --family 1095-B|1095-C --output DIR (--client ID... | --all) "
    "[--format text|json] [--quiet]\n"
    "  or:  korva-cli check [--database FILE] --family 1095-B|1095-C (--client ID... | --all) "
    "[--format text|csv|json]\n"
    "List the clients of the 2019 year database that have DC forms of a family to file, write\n"
    "their transmittal files into DIR, byte for byte as the window writes them, or check them.\n"
    "\n"
    "Commands:\n"
    "  list                  one line per client: id, tab, name, tab, number of forms\n"
    "  write                 one file per client; each file's path goes to standard output\n"
    "  check                 what the District would reject (korva-cli check --help tells more)\n"
    "\n"
    "Options:\n"
    "      --database=FILE   the year database (default: the path FORMWRIGHT remembers)\n"
    "      --family=FAMILY   1095-B or 1095-C\n"
    "      --output=DIR      the existing folder to write into\n"
    "      --client=ID       a client to write; repeat it for more, written in the order given\n"
    "      --all             every listed client, in list order\n"
    "      --format=FORMAT   list: tsv (the default) or json; write: text (the default, one path\n"
    "                        per line) or json (path, client, forms, bytes and SHA-256 of each\n"
    "                        file, in one document at the end)\n"
    "  -q, --quiet           no progress and no summary on standard error; errors still\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "In list, a tab, CR, LF or other control byte in an id or a name is written as \\t, \\r, \\n\n"
    "or \\xHH, and a backslash as \\\\. Progress goes to standard error; write ends with one\n"
    "summary line there.\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  an error (the files of earlier clients stay written)\n"
    "  2  a usage error\n"
    "  3  check only: errors were found\n";

namespace {

struct Parser {
    explicit Parser(const std::vector<std::string>& arguments)
        : args(arguments)
    {}

    const std::vector<std::string>& args;
    std::size_t next = 0;
    CliOptions options;
    bool commandSeen = false;
    bool databaseSeen = false;
    bool familySeen = false;
    bool outputSeen = false;
    std::string format; // as given; checked against the command at the end

    // The value of an option: after "=" in the same argument, or the next argument.
    std::string valueOf(std::string_view name, const std::optional<std::string>& inlineValue)
    {
        if (inlineValue)
            return *inlineValue;
        if (next >= args.size())
            throw CliUsageError("option " + std::string(name) + " needs a value");
        return args[next++];
    }

    void setOnce(bool& seen, std::string& target, std::string_view name, std::string value)
    {
        if (seen)
            throw CliUsageError("option " + std::string(name) + " given twice");
        if (value.empty())
            throw CliUsageError("option " + std::string(name) + " needs a value");
        seen = true;
        target = std::move(value);
    }

    void family(const std::string& value)
    {
        if (familySeen)
            throw CliUsageError("option --family given twice");
        familySeen = true;
        const std::optional<Family> chosen = FamilyOfLabel(value);
        if (!chosen)
            throw CliUsageError("unknown family \"" + Echoed(value) + "\" (use 1095-B or 1095-C)");
        options.family = *chosen;
    }

    void command(const std::string& word)
    {
        if (commandSeen)
            throw CliUsageError("unexpected argument \"" + word + "\"");
        commandSeen = true;
        if (word == "list")
            options.command = CliOptions::Command::List;
        else if (word == "write")
            options.command = CliOptions::Command::Write;
        else
            throw CliUsageError("unknown command \"" + word + "\" (use list or write)");
    }

    // Returns false for --help and --version, which end the parse.
    bool option(const std::string& arg)
    {
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        std::optional<std::string> inlineValue;
        if (eq != std::string::npos)
            inlineValue = arg.substr(eq + 1);
        if ((name == "--help" || name == "-h" || name == "--version" || name == "--all" || name == "--quiet" ||
             name == "-q") &&
            inlineValue)
            throw CliUsageError("option " + Echoed(name) + " takes no value");
        if (name == "--help" || name == "-h") {
            options.command = CliOptions::Command::Help;
            return false;
        }
        if (name == "--version") {
            options.command = CliOptions::Command::Version;
            return false;
        }
        if (name == "--all")
            options.all = true;
        else if (name == "--quiet" || name == "-q")
            options.quiet = true;
        else if (name == "--format") {
            if (!format.empty())
                throw CliUsageError("option --format given twice");
            format = valueOf(name, inlineValue);
            if (format.empty())
                throw CliUsageError("option --format needs a value");
        } else if (name == "--database")
            setOnce(databaseSeen, options.database, name, valueOf(name, inlineValue));
        else if (name == "--output")
            setOnce(outputSeen, options.output, name, valueOf(name, inlineValue));
        else if (name == "--family")
            family(valueOf(name, inlineValue));
        else if (name == "--client")
            options.clients.push_back(valueOf(name, inlineValue));
        else
            throw CliUsageError("unknown option \"" + Echoed(arg) + "\"");
        return true;
    }

    void check()
    {
        if (!commandSeen)
            throw CliUsageError("no command given (use list or write)");
        if (!familySeen)
            throw CliUsageError("option --family is required");
        const bool list = options.command == CliOptions::Command::List;
        if (!format.empty() && format != "json" && format != (list ? "tsv" : "text"))
            throw CliUsageError("unknown format \"" + format + "\" for " +
                                (list ? "list (use tsv or json)" : "write (use text or json)"));
        if (format == "json")
            options.format = CliOptions::Format::Json;
        if (list) {
            if (outputSeen || options.all || !options.clients.empty())
                throw CliUsageError("list takes only --database, --family, --format and --quiet");
            return;
        }
        if (!outputSeen)
            throw CliUsageError("write needs --output DIR");
        if (options.all == !options.clients.empty())
            throw CliUsageError("write needs either --client ID (one or more) or --all");
    }
};

} // namespace

CliOptions ParseCliArguments(const std::vector<std::string>& args)
{
    Parser parser(args);
    while (parser.next < args.size()) {
        const std::string& arg = args[parser.next++];
        if (arg.size() > 1 && arg[0] == '-') {
            if (!parser.option(arg))
                return parser.options;
        } else {
            parser.command(arg);
        }
    }
    parser.check();
    return parser.options;
}

} // namespace korva

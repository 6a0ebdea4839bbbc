// SPDX-License-Identifier: MIT
#include "app/CliOptions.h"

#include <string_view>

namespace korva {

const char* const kCliUsage =
    "Usage:\n"
    "  korva-cli list  [--database FILE] --family 1095-B|1095-C\n"
    "  korva-cli write [--database FILE] --family 1095-B|1095-C --output DIR (--client ID)... | --all\n"
    "  korva-cli check [--database FILE] --family 1095-B|1095-C (--client ID)... | --all\n"
    "                  [--format text|csv|json]   (korva-cli check --help tells more)\n"
    "\n"
    "Lists the clients of the 2019 year database that have DC forms of the family to file, or writes\n"
    "their transmittal files into DIR, byte for byte as the window writes them.\n"
    "\n"
    "  list            one line per client: id, tab, name, tab, number of forms\n"
    "  write           one file per client; each written file's path goes to standard output\n"
    "  --database FILE the year database (default: the path FORMWRIGHT remembers)\n"
    "  --family F      1095-B or 1095-C\n"
    "  --output DIR    the existing folder to write into\n"
    "  --client ID     a client to write; repeat it for more, they are written in the order given\n"
    "  --all           every listed client, in list order\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "Exit status: 0 done, 1 an error (files of earlier clients stay written), 2 a usage error.\n";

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

    void family(std::string value)
    {
        if (familySeen)
            throw CliUsageError("option --family given twice");
        familySeen = true;
        const std::optional<Family> chosen = FamilyOfLabel(value);
        if (!chosen)
            throw CliUsageError("unknown family \"" + value + "\" (use 1095-B or 1095-C)");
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
        if ((name == "--help" || name == "-h" || name == "--version" || name == "--all") && inlineValue)
            throw CliUsageError("option " + name + " takes no value");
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
        else if (name == "--database")
            setOnce(databaseSeen, options.database, name, valueOf(name, inlineValue));
        else if (name == "--output")
            setOnce(outputSeen, options.output, name, valueOf(name, inlineValue));
        else if (name == "--family")
            family(valueOf(name, inlineValue));
        else if (name == "--client")
            options.clients.push_back(valueOf(name, inlineValue));
        else
            throw CliUsageError("unknown option \"" + arg + "\"");
        return true;
    }

    void check() const
    {
        if (!commandSeen)
            throw CliUsageError("no command given (use list or write)");
        if (!familySeen)
            throw CliUsageError("option --family is required");
        if (options.command == CliOptions::Command::List) {
            if (outputSeen || options.all || !options.clients.empty())
                throw CliUsageError("list takes only --database and --family");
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

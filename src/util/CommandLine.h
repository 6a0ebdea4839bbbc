// SPDX-License-Identifier: MIT
#pragma once

// The one command-line parser of KORVA's programs (korva-cli and korva-sample-db). The arguments
// are bytes, as the platform layer hands them over (a client id may hold any byte), which is why
// this is not QCommandLineParser: that one takes QString and would lose bytes that are not UTF-8.
//
// The rules, the same for every program:
// - "--name=value" or "--name value"; "-x" for an option that has a one-letter name (flags only);
// - "--" ends the options: every later argument is an operand, even one beginning with "-";
// - "-" alone is an operand;
// - an option not in the table, a flag given a value, a value missing or empty, and an option
//   given twice that may be given only once are usage errors.

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// A command line that asks for nothing the program can do. Its text is a message in the house
// style (lower case, no closing full stop; a hostile byte escaped).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct KnownOption {
    std::string_view name;   // "--family"
    char shortName = 0;      // 'q' for "-q"; 0 for none
    bool takesValue = false; // "--family 1095-C"; otherwise a flag
    bool repeatable = false; // "--client 10 --client 20"
};

class ParsedCommandLine {
public:
    struct Option {
        std::string name;  // the long name from the table, also when given by its one-letter name
        std::string value; // empty for a flag
    };

    bool has(std::string_view name) const;
    // The value of an option that may be given once; nothing when it was not given.
    std::optional<std::string> value(std::string_view name) const;
    // Every value of a repeatable option, in the order given.
    std::vector<std::string> values(std::string_view name) const;

    std::vector<Option> options;       // in the order given
    std::vector<std::string> operands; // the arguments that are no option, in order
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, std::span<const KnownOption> table);

// An argument quoted in a usage message: control bytes escaped, cut to a readable length.
std::string QuotedArgument(std::string_view argument);

} // namespace korva

// SPDX-License-Identifier: MIT
#include "util/CommandLine.h"

#include <algorithm>

#include "util/Escape.h"

namespace korva {

namespace {

const KnownOption* findLong(std::span<const KnownOption> table, std::string_view name)
{
    const auto it = std::find_if(table.begin(), table.end(), [&](const KnownOption& s) { return s.name == name; });
    return it == table.end() ? nullptr : &*it;
}

const KnownOption* findShort(std::span<const KnownOption> table, char name)
{
    const auto it = std::find_if(table.begin(), table.end(), [&](const KnownOption& s) { return s.shortName == name; });
    return it == table.end() ? nullptr : &*it;
}

} // namespace

std::string QuotedArgument(std::string_view argument) { return "\"" + Echoed(argument) + "\""; }

bool ParsedCommandLine::has(std::string_view name) const
{
    return std::any_of(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
}

std::optional<std::string> ParsedCommandLine::value(std::string_view name) const
{
    for (const Option& o : options)
        if (o.name == name)
            return o.value;
    return std::nullopt;
}

std::vector<std::string> ParsedCommandLine::values(std::string_view name) const
{
    std::vector<std::string> all;
    for (const Option& o : options)
        if (o.name == name)
            all.push_back(o.value);
    return all;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, std::span<const KnownOption> table)
{
    ParsedCommandLine parsed;
    auto add = [&](const KnownOption& known, std::string value) {
        if (!known.repeatable && parsed.has(known.name))
            throw UsageError("option " + std::string(known.name) + " given twice");
        parsed.options.push_back({std::string(known.name), std::move(value)});
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            parsed.operands.insert(parsed.operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                   args.end());
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg[1] != '-') {
            // One or more one-letter flags: "-q", "-qh".
            for (std::size_t k = 1; k < arg.size(); ++k) {
                const KnownOption* known = findShort(table, arg[k]);
                if (known == nullptr || known->takesValue)
                    throw UsageError("unknown option " + QuotedArgument(arg));
                add(*known, {});
            }
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, eq);
        const KnownOption* known = findLong(table, name);
        if (known == nullptr)
            throw UsageError("unknown option " + QuotedArgument(name));
        if (!known->takesValue) {
            if (eq != std::string::npos)
                throw UsageError("option " + std::string(name) + " takes no value");
            add(*known, {});
            continue;
        }
        std::string value;
        if (eq != std::string::npos)
            value = arg.substr(eq + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw UsageError("option " + std::string(name) + " needs a value");
        if (value.empty())
            throw UsageError("option " + std::string(name) + " needs a value");
        add(*known, std::move(value));
    }
    return parsed;
}

} // namespace korva

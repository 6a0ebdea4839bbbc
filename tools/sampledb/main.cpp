// SPDX-License-Identifier: MIT
// korva-sample-db: writes a synthetic 2019 year database in the product's tables.

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/EngineVersion.h"
#include "platform/Platform.h"
#include "sampledb/SampleGenerator.h"
#include "util/CommandLine.h"

namespace {

using korva::sample::Range;
using korva::sample::SampleOptions;

constexpr const char* kUsage =
    "Usage: korva-sample-db --output FILE [options]\n"
    "Writes a synthetic 2019 year database (encrypted with the product's password).\n"
    "\n"
    "  --output FILE          the database file to write (replaced when it exists)\n"
    "  --demo                 the small demo database: about 6 clients per family, 5-40 forms each\n"
    "  --seed N               seed of the synthetic data (default 2019)\n"
    "  --clients N            clients per form family (default 100)\n"
    "  --forms N|MIN-MAX      forms per client (default 1000)\n"
    "  --self-insured SHARE   share of self-insured 1095-C forms (default 0.4)\n"
    "  --covered-c MIN-MAX    covered individuals per self-insured 1095-C form (default 1-4)\n"
    "  --covered-b MIN-MAX    covered individuals per 1095-B form (default 0-3)\n"
    "  --sponsors N           plan sponsors (default 20)\n"
    "  --corrected SHARE      share of clients whose forms are all corrected (default 0.02)\n"
    "  --foreign SHARE        share of forms with a foreign address (default 0.02)\n"
    "  --void SHARE           share of void forms (default 0.02)\n"
    "  --unmarked SHARE       share of forms not marked for electronic filing (default 0.02)\n"
    "  --other-state SHARE    share of forms outside DC (default 0.05)\n"
    "  --big-client N         one extra 1095-C client, BIG1, with N forms (default none)\n"
    "  --with-faults          add clients FAULTB (1095-B), FAULTC and FAULTG (1095-C) that break\n"
    "                         each rule of the pre-filing check once (korva-cli check)\n"
    "  --plain                write an unencrypted SQLite file (for fuzzing corpora)\n"
    "  --help                 display this help and exit\n"
    "  --version              output version information and exit\n"
    "Options given with --demo change the demo's settings.\n";

using korva::UsageError;

int toInt(std::string_view option, std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        throw UsageError(std::string(option) + ": not a whole number: " + korva::QuotedArgument(text));
    return value;
}

Range toRange(std::string_view option, std::string_view text)
{
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        const int n = toInt(option, text);
        return {n, n};
    }
    Range r{toInt(option, text.substr(0, dash)), toInt(option, text.substr(dash + 1))};
    if (r.min > r.max)
        throw UsageError(std::string(option) + ": the minimum is above the maximum: " + korva::QuotedArgument(text));
    return r;
}

double toShare(std::string_view option, const std::string& text)
{
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && value >= 0.0 && value <= 1.0)
            return value;
    } catch (const std::exception&) {
    }
    throw UsageError(std::string(option) + ": not a share from 0 to 1: " + korva::QuotedArgument(text));
}

void apply(SampleOptions& o, const std::string& option, const std::string& value)
{
    if (option == "--seed")
        o.seed = static_cast<std::uint32_t>(toInt(option, value));
    else if (option == "--clients")
        o.clientsPerFamily = toInt(option, value);
    else if (option == "--forms")
        o.formsPerClient = toRange(option, value);
    else if (option == "--self-insured")
        o.selfInsuredShare = toShare(option, value);
    else if (option == "--covered-c")
        o.coveredC = toRange(option, value);
    else if (option == "--covered-b")
        o.coveredB = toRange(option, value);
    else if (option == "--sponsors")
        o.sponsors = toInt(option, value);
    else if (option == "--corrected")
        o.correctedShare = toShare(option, value);
    else if (option == "--foreign")
        o.foreignShare = toShare(option, value);
    else if (option == "--void")
        o.voidShare = toShare(option, value);
    else if (option == "--unmarked")
        o.unmarkedShare = toShare(option, value);
    else if (option == "--other-state")
        o.otherStateShare = toShare(option, value);
    else if (option == "--big-client")
        o.bigClientForms = toInt(option, value);
    // The option table lists no other option with a value.
}

struct Command {
    bool help = false;
    bool version = false;
    std::string output;
    SampleOptions options;
};

constexpr std::array<korva::KnownOption, 19> kOptions{{
    {"--output", 0, true, false},       {"--demo", 0, false, false},       {"--seed", 0, true, false},
    {"--clients", 0, true, false},      {"--forms", 0, true, false},       {"--self-insured", 0, true, false},
    {"--covered-c", 0, true, false},    {"--covered-b", 0, true, false},   {"--sponsors", 0, true, false},
    {"--corrected", 0, true, false},    {"--foreign", 0, true, false},     {"--void", 0, true, false},
    {"--unmarked", 0, true, false},     {"--other-state", 0, true, false}, {"--big-client", 0, true, false},
    {"--with-faults", 0, false, false}, {"--plain", 0, false, false},      {"--help", 'h', false, false},
    {"--version", 0, false, false},
}};

Command parse(const std::vector<std::string>& args)
{
    const korva::ParsedCommandLine line = korva::ParseCommandLine(args, kOptions);
    Command c;
    c.help = line.has("--help");
    c.version = line.has("--version");
    if (c.help || c.version)
        return c;
    if (!line.operands.empty())
        throw UsageError("unexpected argument " + korva::QuotedArgument(line.operands.front()));
    c.output = line.value("--output").value_or("");
    c.options = line.has("--demo") ? korva::sample::DemoOptions() : SampleOptions{};
    c.options.plain = line.has("--plain");
    c.options.withFaults = line.has("--with-faults");
    for (const korva::ParsedCommandLine::Option& option : line.options)
        if (option.name != "--output" && !option.value.empty())
            apply(c.options, option.name, option.value);
    if (c.output.empty())
        throw UsageError("option --output FILE is required");
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    korva::platform::UseStandardStreamsAsBytes();
    Command command;
    try {
        // As korva-cli takes them: on Windows from the UTF-16 command line, so that an output path
        // outside the ANSI code page arrives whole.
        command = parse(korva::platform::ProgramArguments(argc, argv));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "korva-sample-db: %s\nkorva-sample-db: try 'korva-sample-db --help'\n", e.what());
        return 2;
    }
    if (command.help || command.version) {
        std::fputs(command.help ? kUsage : korva::VersionText("korva-sample-db").c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    try {
        const auto summary = korva::sample::WriteSample(command.output, command.options);
        std::printf("%s: %d clients, %lld forms, %lld covered individuals\n", command.output.c_str(), summary.clients,
                    static_cast<long long>(summary.forms), static_cast<long long>(summary.coveredIndividuals));
        if (command.options.withFaults)
            std::printf("%s: and 3 fault clients (FAULTB, FAULTC, FAULTG) with %zu planted faults\n",
                        command.output.c_str(), summary.faults.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korva-sample-db: %s\n", e.what());
        return 1;
    }
    // A summary that could not be written (a full disk) is a failure too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "korva-sample-db: cannot write to standard output\n");
        return 1;
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// korva-sample-db: writes a synthetic 2019 year database in the product's tables.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/VersionText.h"
#include "platform/Platform.h"
#include "sampledb/SampleGenerator.h"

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

struct UsageError {
    std::string message;
};

int toInt(std::string_view option, std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0)
        throw UsageError{std::string(option) + ": not a whole number: " + std::string(text)};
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
        throw UsageError{std::string(option) + ": the minimum is above the maximum: " + std::string(text)};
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
    throw UsageError{std::string(option) + ": not a share from 0 to 1: " + text};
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
    else
        throw UsageError{"unknown option: " + option};
}

struct Command {
    bool help = false;
    bool version = false;
    std::string output;
    SampleOptions options;
};

Command parse(const std::vector<std::string>& args)
{
    Command c;
    bool demo = false;
    bool plain = false;
    bool withFaults = false;
    std::vector<std::pair<std::string, std::string>> settings;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--version") {
            c.version = true;
        } else if (a == "--demo") {
            demo = true;
        } else if (a == "--plain") {
            plain = true;
        } else if (a == "--with-faults") {
            withFaults = true;
        } else if (a.rfind("--", 0) == 0) {
            if (i + 1 >= args.size())
                throw UsageError{a + ": a value is missing"};
            if (a == "--output")
                c.output = args[++i];
            else
                settings.emplace_back(a, args[++i]);
        } else {
            throw UsageError{"unexpected argument: " + a};
        }
    }
    c.options = demo ? korva::sample::DemoOptions() : SampleOptions{};
    c.options.plain = plain;
    c.options.withFaults = withFaults;
    for (const auto& [option, value] : settings)
        apply(c.options, option, value);
    if (!c.help && !c.version && c.output.empty())
        throw UsageError{"--output FILE is required"};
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
        std::fprintf(stderr, "korva-sample-db: %s\n\n%s", e.message.c_str(), kUsage);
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

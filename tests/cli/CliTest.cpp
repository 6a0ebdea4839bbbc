// SPDX-License-Identifier: MIT
// korva-cli end to end: the real program in a child process, on a real year database.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "run/RecordingHost.h"
#include "run/RunFixture.h"
#include "support/Fixture.h"
#include "support/TempDir.h"
#include "transmittal/TransmittalFile.h"
#include "transmittal/TransmittalRun.h"
#include "util/JsonText.h"

namespace korva {
namespace {

using test::ReadFileBytes;
using test::TempDir;

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs korva-cli with the arguments; standard output goes to stdoutPath when given (e.g.
// /dev/full), to a captured file otherwise. Settings live in configHome, so that the remembered
// database is the test's own.
CliResult runCli(const std::vector<std::string>& args, const std::string& configHome,
                 const std::string& stdoutPath = {})
{
    TempDir capture;
    const std::string outPath = stdoutPath.empty() ? capture.file("out") : stdoutPath;
    const std::string errPath = capture.file("err");
    std::vector<char*> argv{const_cast<char*>(KORVA_CLI)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        execv(KORVA_CLI, argv.data());
        _exit(127);
    }
    CliResult result;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (stdoutPath.empty())
        result.out = ReadFileBytes(outPath);
    result.err = ReadFileBytes(errPath);
    return result;
}

class CliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dbFolder = std::make_unique<TempDir>();
        test::WriteRunFixture(DbPath());
    }
    static void TearDownTestSuite() { s_dbFolder.reset(); }
    static std::string DbPath() { return s_dbFolder->file("FW2019.abs"); }

    CliResult cli(const std::vector<std::string>& args, const std::string& stdoutPath = {})
    {
        return runCli(args, m_config.path().string(), stdoutPath);
    }
    std::vector<std::string> write(std::vector<std::string> clients) const
    {
        std::vector<std::string> args{"write", "--database", DbPath(), "--family", "1095-C", "--output", out()};
        args.insert(args.end(), clients.begin(), clients.end());
        return args;
    }
    std::string out() const { return m_out.path().string(); }
    std::string pathOf(const std::string& id) const { return FolderText(out()) + TransmittalFileName(id, "1095C"); }

    static std::unique_ptr<TempDir> s_dbFolder;
    TempDir m_config;
    TempDir m_out;
};

std::unique_ptr<TempDir> CliTest::s_dbFolder;

TEST_F(CliTest, ListPrintsTheWindowsList)
{
    const CliResult r = cli({"list", "--database", DbPath(), "--family", "1095-C"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected;
    for (const ClientListEntry& e : test::FixtureList1095C())
        expected += e.id + "\t" + e.name + "\t" + std::to_string(e.count) + "\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
}

// The files are the window's bytes (the same run with the window's part recorded), written
// in the order the clients were given, each path printed as its file is saved.
TEST_F(CliTest, WriteGivesTheWindowsBytesInGivenOrder)
{
    const CliResult r = cli(write({"--client", "b5", "--client", "10"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, pathOf("b5") + "\n" + pathOf("10") + "\n");
    EXPECT_LT(r.err.find("WORKING ON b5"), r.err.find("WORKING ON 10")) << r.err;

    TempDir window;
    YearDatabase db;
    db.setFileName(DbPath());
    YearQueries queries(db);
    test::RecordingHost host;
    WriteTransmittals(db, queries, host, Family::C1095, {{"10", true}, {"b5", true}},
                      FolderText(window.path().string()));
    for (const char* id : {"10", "b5"})
        EXPECT_EQ(ReadFileBytes(pathOf(id)), ReadFileBytes(window.file(TransmittalFileName(id, "1095C")))) << id;
}

TEST_F(CliTest, WriteAllTakesTheListInOrder)
{
    const CliResult r = cli(write({"--all"}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected;
    for (const ClientListEntry& e : test::FixtureList1095C())
        expected += pathOf(e.id) + "\n";
    EXPECT_EQ(r.out, expected);
}

// Errors: status 1 and a message after "korva-cli: "; files of earlier clients stay.
TEST_F(CliTest, ErrorsExitWithOne)
{
    test::WriteFileBytes(m_out.file("junk.abs"), std::string(4096, '\x5a'));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {write({"--client", "10", "--client", "NOCL", "--client", "2"}), "korva-cli: client NOCL not found\n"},
        {write({"--client", "../10"}), "korva-cli: client ../10 cannot be written: its id is not a valid file name\n"},
        {{"list", "--database", m_out.file("junk.abs"), "--family", "1095-B"}, "korva-cli: "},
        {{"list", "--database", m_out.file("none.abs"), "--family", "1095-B"}, "korva-cli: "},
        {{"list", "--family", "1095-B"}, "korva-cli: no year database given"},
        {{"write", "--database", DbPath(), "--family", "1095-C", "--output", m_out.file("nowhere"), "--all"},
         "korva-cli: output folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_TRUE(std::filesystem::exists(pathOf("10")));
    EXPECT_FALSE(std::filesystem::exists(pathOf("2")));
}

// Damage met at the second client (writing does not scan the file first): status 1, the error
// names the file and the product's repair; the first client's file stays, named on standard
// output (its path, or in the JSON) and counted in the summary.
TEST_F(CliTest, DamageMetAtAClientKeepsAndNamesTheEarlierFiles)
{
    test::FixtureDb file;
    for (const auto& [id, forms] : {std::pair<std::string, int>{"A1", 2}, {"Z9", 300}}) {
        file.addClient(id);
        file.addFormTables(Family::C1095, id);
        for (int i = 0; i < forms; ++i)
            file.writer().insert("T5CM" + id,
                                 test::FormRow("NAME" + std::to_string(1000 + i), "{" + std::to_string(i) + "}"));
    }
    file.finish();
    {
        std::fstream bytes(file.path(), std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(-300, std::ios::end); // in Z9's forms, the last written
        bytes.write("damage", 6);
    }
    for (const char* format : {"text", "json"}) {
        SCOPED_TRACE(format);
        const CliResult r = cli({"write", "--database", file.path(), "--family", "1095-C", "--output", out(),
                                 "--client", "A1", "--client", "Z9", "--format", format});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("korva-cli: " + file.path() +
                             ": database disk image is malformed; the product's repair may help"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.out.find(pathOf("A1")), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(pathOf("Z9")), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("korva-cli: wrote 1 file for "), std::string::npos) << r.err;
        EXPECT_TRUE(std::filesystem::exists(pathOf("A1")));
        EXPECT_FALSE(std::filesystem::exists(pathOf("Z9")));
    }
}

TEST_F(CliTest, UsageErrorsExitWithTwo)
{
    const std::string db = DbPath();
    const std::vector<std::vector<std::string>> cases{
        {},
        {"frobnicate"},
        {"list"},
        {"list", "--database", db, "--family", "1095-X"},
        {"list", "--database", db, "--family"},
        {"list", "--database", db, "--family", "1095-C", "--bogus"},
        {"list", "--database", db, "--family", "1095-C", "--output", out()},
        {"list", "--database", db, "--family", "1095-C", "extra"},
        {"write", "--database", db, "--family", "1095-C", "--all"},
        {"write", "--database", db, "--family", "1095-C", "--output", out()},
        {"write", "--database", db, "--family", "1095-C", "--output", out(), "--all", "--client", "10"},
        {"write", "--database", db, "--family", "1095-B", "--family", "1095-C", "--output", out(), "--all"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CliResult r = cli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("korva-cli: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(m_out.path()));
}

// Control bytes given on the command line reach the terminal escaped as `list` escapes them,
// never raw (an ESC sequence could rewrite the terminal).
TEST_F(CliTest, ControlBytesInArgumentsAreEscapedInMessages)
{
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const Case cases[] = {
        {{"list", "--database", DbPath(), "--family", "1095-C", "--x\x1b[2J"}, "unknown option \"--x\\x1B[2J\""},
        {{"list", "--database", DbPath(), "--family", "10\r95\t"}, "unknown family \"10\\r95\\t\""},
        {write({"--client", "A\x1b]0;t\x07\x7f"}), "client A\\x1B]0;t\\x07\\x7F cannot be written"},
        {write({"--client", "L\nF"}), "client L\\nF cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const CliResult r = cli(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        // Line ends only between korva-cli's own lines.
        EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(),
                                [](char b) { return (static_cast<unsigned char>(b) < 32 && b != '\n') || b == 127; }),
                  0)
            << r.err;
    }
}

TEST_F(CliTest, HelpAndVersion)
{
    const CliResult help = cli({"write", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage:", 0), 0u) << help.out;
    const CliResult version = cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), std::string("korva-cli ") + KORVA_VERSION + "\n");
    EXPECT_NE(version.out.find("Copyright (c) 2026 The KORVA authors\n"), std::string::npos) << version.out;
    // The engine it runs on, asked of the engine: SQLCipher 4.6.1 or later, with its SQLite.
    const std::regex engine(
        "\nDatabase engine: SQLCipher ([0-9]+)\\.([0-9]+)\\.([0-9]+)[^\n]* \\(SQLite 3\\.[0-9.]+\\)\n");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(version.out, found, engine)) << version.out;
    const std::array<int, 3> cipher{std::stoi(found[1]), std::stoi(found[2]), std::stoi(found[3])};
    EXPECT_GE(cipher, (std::array<int, 3>{4, 6, 1})) << version.out;
}

// One command line for every command: "--" ends the options, every command takes -q, --help and
// --version, the help fits 80 columns, and a hostile byte in a usage message is escaped.
TEST_F(CliTest, OneCommandLineForEveryCommand)
{
    const std::string db = DbPath();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // what standard error holds
    };
    const std::vector<Case> cases{
        {{"list", "--database", db, "--family", "1095-C", "--"}, 0, ""},
        {{"list", "-q", "--database", db, "--family", "1095-C"}, 0, ""},
        {{"check", "-q", "--database", db, "--family", "1095-C", "--client", "10"}, 3, ""},
        {{"list", "--database", db, "--", "--family", "1095-C"}, 2, "korva-cli: unexpected argument \"--family\"\n"},
        {{"check", "--version"}, 0, ""},
        {{"write", "--version"}, 0, ""},
        {{}, 2, "korva-cli: no command given (use list, write or check)\n"},
        {{"list", "--fam\tily"}, 2, "korva-cli: unknown option \"--fam\\tily\"\n"},
        {{"check", "--database", db, "--family", "1095-C", "--all", "--output", out()},
         2,
         "korva-cli: check writes no file: it takes no --output\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.substr(0, r.err.find("korva-cli: try")), c.err);
    }
    for (const char* command : {"list", "check"}) {
        const CliResult help = cli({command, "--help"});
        EXPECT_EQ(help.status, 0);
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_NE(cli({"check", "--help"}).out.find("korva-cli check"), std::string::npos);
}

// A lost line on standard output is an error, never a success.
TEST_F(CliTest, FullStandardOutputExitsWithOne)
{
    for (const auto& args : {std::vector<std::string>{"list", "--database", DbPath(), "--family", "1095-C"},
                             write({"--client", "10"}), std::vector<std::string>{"--help"}}) {
        SCOPED_TRACE(args[0]);
        const CliResult r = cli(args, "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("korva-cli: cannot write to standard output"), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, RemembersTheProductsDatabase)
{
    std::filesystem::create_directories(m_config.path() / "FORMWRIGHT");
    test::WriteFileBytes((m_config.path() / "FORMWRIGHT" / "DATABASE.conf").string(),
                         "[General]\nFW2019=" + DbPath() + "\n");
    const CliResult r = cli({"list", "--family", "1095-B"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "10\tCAF\xe9 TEN\t1\n");
}

// Ids compare exactly, while the engine finds tables without regard to case: the forms of client
// "abc" must never follow the T line of client "ABC". And every listed client stays on one line,
// whatever bytes its id and name hold.
TEST_F(CliTest, ClientsAreTheirOwnAndListOnOneLineEach)
{
    test::FixtureDb db;
    db.addClient("ABC");
    db.addClient("abc");
    db.addClient("X\tY", {{"Name1", std::string("ONE\r\nTWO\\ \x01\x7f CAF\xC9")}});
    for (const char* id : {"abc", "X\tY"}) {
        db.addFormTables(Family::C1095, id);
        db.writer().insert(std::string("T5CM") + id, test::FormRow("ADAMS", "{A}"));
    }
    db.finish();
    const std::vector<std::string> base{"write", "--database", db.path(), "--family", "1095-C", "--output", out()};

    std::vector<std::string> args = base;
    args.insert(args.end(), {"--client", "ABC"});
    const CliResult upper = cli(args);
    EXPECT_EQ(upper.status, 1);
    EXPECT_NE(upper.err.find("korva-cli: client ABC has no 1095-C forms table (T5CMABC)"), std::string::npos)
        << upper.err;
    EXPECT_TRUE(std::filesystem::is_empty(m_out.path()));
    args = base;
    args.insert(args.end(), {"--client", "abc"});
    EXPECT_EQ(cli(args).status, 0);
    EXPECT_TRUE(std::filesystem::exists(pathOf("abc")));

    const CliResult list = cli({"list", "--database", db.path(), "--family", "1095-C"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "abc\tCLIENT ABC INC\t1\nX\\tY\tONE\\r\\nTWO\\\\ \\x01\\x7F CAF\xC9\t1\n");
}

} // namespace
} // namespace korva

namespace korva {
namespace {

std::string sha256Of(const std::string& path)
{
    const std::string command = "sha256sum '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char hex[65] = {};
    const bool read = pipe && std::fread(hex, 1, 64, pipe) == 64;
    if (pipe)
        pclose(pipe);
    return read ? std::string(hex, 64) : "(sha256sum failed)";
}

std::size_t lineCount(const std::string& bytes)
{
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// For scripts: one JSON document with each file's path, client, forms, bytes and SHA-256 as
// they are on disk; the list as JSON, its Windows-1252 names in UTF-8.
TEST_F(CliTest, JsonFormatsDescribeTheListAndTheWrittenFiles)
{
    const CliResult r = cli({"write", "--database", DbPath(), "--family", "1095-C", "--output", out(), "--client", "10",
                             "--client", "b5", "--format", "json", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string expected = "{\"files\": [";
    for (const char* id : {"10", "b5"}) {
        const std::string bytes = ReadFileBytes(pathOf(id));
        expected += std::string(id == std::string("10") ? "\n" : ",\n") + "  {\"path\": \"" + pathOf(id) +
                    "\", \"client\": \"" + id + "\", \"forms\": " + std::to_string(lineCount(bytes) - 1) +
                    ", \"bytes\": " + std::to_string(bytes.size()) + ", \"sha256\": \"" + sha256Of(pathOf(id)) + "\"}";
    }
    EXPECT_EQ(r.out, expected + "\n]}\n");

    const CliResult list = cli({"list", "--database", DbPath(), "--family=1095-C", "--format=json"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("{\"id\": \"10\", \"name\": \"CAF\xc3\xa9 TEN\", \"forms\": 2}"), std::string::npos)
        << list.out;
    EXPECT_EQ(lineCount(list.out), test::FixtureList1095C().size() + 2) << list.out;
}

// Progress tells where the whole run stands; the summary closes it; --quiet leaves errors only.
TEST_F(CliTest, ProgressSummaryAndQuiet)
{
    const CliResult r = cli(write({"--client", "b5", "--client", "10"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("client 1 of 2: WORKING ON b5"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("client 2 of 2: WORKING ON 10"), std::string::npos) << r.err;
    const std::size_t bytes = ReadFileBytes(pathOf("b5")).size() + ReadFileBytes(pathOf("10")).size();
    const std::string summary = "korva-cli: wrote 2 files for 2 clients: ";
    const std::size_t at = r.err.rfind(summary);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" forms, " + std::to_string(bytes) + " bytes in ", at), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with(" s\n")) << r.err;

    const CliResult quiet = cli(write({"-q", "--client", "b5"}));
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, pathOf("b5") + "\n");
    const CliResult failing = cli(write({"--quiet", "--client", "NOSUCH"}));
    EXPECT_EQ(failing.status, 1);
    EXPECT_NE(failing.err.find("korva-cli: "), std::string::npos) << "errors are never silenced";
}

#ifdef KORVA_WINDOW
// The window's --help and --version print and end without a display.
TEST(WindowCommandLine, HelpAndVersionNeedNoDisplay)
{
    for (const char* option : {"--help", "--version"}) {
        const std::string command =
            std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " KORVA_WINDOW " ") + option + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << option << ": " << output;
        const std::string first = option == std::string("--help") ? "Usage: korva " : "korva " KORVA_VERSION "\n";
        EXPECT_EQ(output.rfind(first, 0), 0u) << output;
    }
}

// Without a display the window says so and ends with status 1 (not an abort); an option it does
// not know, or a second file, is a usage error before any window.
TEST(WindowCommandLine, NoDisplayAndUnknownOptionsAreSaid)
{
    struct Case {
        const char* command;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " KORVA_WINDOW, 1,
         "korva: cannot open the window: no display could be reached"},
        {"env QT_QPA_PLATFORM=offscreen " KORVA_WINDOW " --frobnicate", 2, "korva: unknown option '--frobnicate'"},
        {"env QT_QPA_PLATFORM=offscreen " KORVA_WINDOW " a.abs b.abs", 2, "korva: one database at a time"},
    };
    for (const Case& c : cases) {
        FILE* pipe = popen((std::string(c.command) + " 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << c.command << ": " << output;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.command << ": " << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << c.command << ": " << output;
    }
}
#endif

TEST_F(CliTest, FormatMustFitTheCommand)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", "--family", "1095-C", "--format", "text"},
          {"list", "--family", "1095-C", "--format", "xml"},
          {"write", "--family", "1095-C", "--output", ".", "--all", "--format", "tsv"},
          {"write", "--family", "1095-C", "--output", ".", "--all", "--quiet=yes"}}) {
        const CliResult r = cli(args);
        EXPECT_EQ(r.status, 2) << args[3] << " " << r.err;
    }
}

} // namespace
} // namespace korva

namespace korva {
namespace {

TEST(JsonText, DecodesWindows1252AndKeepsPathsThatAreUtf8)
{
    struct Case {
        std::string_view bytes;
        const char* fromDatabase;
        const char* asPath;
    };
    const Case cases[] = {
        {"plain", "\"plain\"", "\"plain\""},
        {"q\"b\\s", "\"q\\\"b\\\\s\"", "\"q\\\"b\\\\s\""},
        {std::string_view("t\tn\nz\0d\x7f", 8), "\"t\\u0009n\\u000az\\u0000d\\u007f\"",
         "\"t\\u0009n\\u000az\\u0000d\\u007f\""},
        {"\x80 \x9f \xe9 \x81", "\"\xe2\x82\xac \xc5\xb8 \xc3\xa9 \\u0081\"",
         "\"\xe2\x82\xac \xc5\xb8 \xc3\xa9 \\u0081\""},
        {"/srv/caf\xc3\xa9/1", "\"/srv/caf\xc3\x83\xc2\xa9/1\"", "\"/srv/caf\xc3\xa9/1\""},
        {"\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\xe2\x82\xac\"",
         "\"\xc3\xad\xc2\xa0\xe2\x82\xac\""}, // a surrogate is no UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonFromWindows1252(c.bytes), c.fromDatabase) << c.bytes;
        EXPECT_EQ(JsonFromPath(c.bytes), c.asPath) << c.bytes;
    }
}

} // namespace
} // namespace korva

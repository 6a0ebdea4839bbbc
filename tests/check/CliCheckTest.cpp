// SPDX-License-Identifier: MIT
// korva-cli check end to end: its exit statuses and its output, on the sample with its faults.

#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "check/CheckFixture.h"
#include "support/TempDir.h"

namespace korva {
namespace {

using test::ReadFileBytes;
using test::TempDir;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

Outcome checkCommand(const std::string& args)
{
    TempDir dir;
    // Settings of its own: no database is remembered.
    const std::string command =
        std::string(KORVA_CLI) + " " + args + " > " + dir.file("out") + " 2> " + dir.file("err");
    const int raw = std::system(("XDG_CONFIG_HOME=" + dir.path().string() + " " + command).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes(dir.file("out")), ReadFileBytes(dir.file("err"))};
}

TEST(CliCheck, ExitStatuses)
{
    const std::string db = " --database " + test::FaultsSamplePath();
    const std::pair<std::string, int> cases[] = {
        {"check --family 1095-C --client 100" + db, 0},
        {"check --family 1095-C --client 100 --client FAULTG" + db, 3},
        {"--family 1095-C" + db + " check --client FAULTG", 3}, // options before the command word
        {"check --family=1095-B --all" + db, 3},
        {"check --family 1095-C --client NOSUCH" + db, 1},
        {"check --family 1095-C --all --database /nonexistent/FW2019.abs", 1},
        {"check --family 1095-C --all", 1}, // no database remembered
        {"check --all" + db, 2},
        {"check --family 1095-C" + db, 2},
        {"check --family 1095-C --all --client 100" + db, 2},
        {"check --family 1095-C --all --format xml" + db, 2},
        {"check --family 1095-C --all --output /tmp" + db, 2},
        {"check --help", 0},
    };
    for (const auto& [args, status] : cases)
        EXPECT_EQ(checkCommand(args).status, status) << args;
}

TEST(CliCheck, WarningsAloneExitZero)
{
    TempDir dir;
    const std::string path = dir.file("FW2019.abs");
    ASSERT_EQ(std::system(("cp " + test::FaultsSamplePath() + " " + path).c_str()), 0);
    // SQLCipher 4's shell reads and writes SQLCipher 3's format only when told.
    const std::string sql = "PRAGMA key='KQ7354KQ7354';\nPRAGMA cipher_compatibility = 3;\n"
                            "UPDATE CLIENT SET TIN='52-12-34567' WHERE Id='100';\n";
    test::WriteFileBytes(dir.file("warn.sql"), sql);
    ASSERT_EQ(std::system(("sqlcipher " + path + " < " + dir.file("warn.sql") + " > /dev/null").c_str()), 0);
    const Outcome o = checkCommand("check --family 1095-C --client 100 --database " + path);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("[tin-hyphens]"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Totals: 0 errors, 1 warning in 1 client"), std::string::npos) << o.out;
}

// Damage in a client's tables is the check's finding, naming the table, with status 3, also with
// --all. The list reads only what it needs and meets no damage there; the other family's check
// reads none of those tables and finds none.
TEST(CliCheck, ADamagedDatabaseIsAFindingAlsoWithAll)
{
    TempDir dir;
    const std::string path = dir.file("FW2019.abs");
    ASSERT_EQ(std::system(("cp " + test::FaultsSamplePath() + " " + path).c_str()), 0);
    test::DamageFirstPageOf(path, "T5CD100");
    const Outcome checked = checkCommand("check --family 1095-C --all --database " + path);
    EXPECT_EQ(checked.status, 3) << checked.err;
    EXPECT_NE(checked.out.find("[database-damaged]"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("in table T5CD100: "), std::string::npos) << checked.out;
    const Outcome listed = checkCommand("list --family 1095-C --database " + path);
    EXPECT_EQ(listed.status, 0) << listed.err;
    const Outcome other = checkCommand("check --family 1095-B --all --database " + path);
    EXPECT_EQ(other.out.find("[database-damaged]"), std::string::npos) << other.out;
}

// An index that is a sound b-tree holding the wrong entries passes the engine's structural check;
// the client read through it is an error finding of its own, and the other clients are checked.
TEST(CliCheck, AWrongIndexIsAnErrorFindingOfItsClient)
{
    TempDir dir;
    const std::string path = dir.file("FW2019.abs");
    ASSERT_EQ(std::system(("cp " + test::FaultsSamplePath() + " " + path).c_str()), 0);
    // The covered individuals' RGuid and LastName indexes swap their pages.
    const std::string sql = "PRAGMA key='KQ7354KQ7354';\nPRAGMA cipher_compatibility = 3;\n"
                            ".dbconfig defensive off\nPRAGMA writable_schema = ON;\n"
                            "CREATE TEMP TABLE roots AS SELECT name, rootpage FROM sqlite_master;\n"
                            "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM roots WHERE name = "
                            "CASE sqlite_master.name WHEN 'T5CD100_RGuid' THEN 'T5CD100_LastName' "
                            "ELSE 'T5CD100_RGuid' END) WHERE name IN ('T5CD100_RGuid', 'T5CD100_LastName');\n";
    test::WriteFileBytes(dir.file("swap.sql"), sql);
    ASSERT_EQ(std::system(("sqlcipher " + path + " < " + dir.file("swap.sql") + " > /dev/null").c_str()), 0);
    const Outcome o = checkCommand("check --family 1095-C --client 100 --client 101 --database " + path);
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_NE(o.out.find("[database-index-damaged]"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("the index T5CD100_RGuid of T5CD100 in " + path + " looks damaged"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("in 2 clients"), std::string::npos) << o.out;
}

TEST(CliCheck, ReportsOnStandardOutputProgressOnStandardError)
{
    const Outcome o =
        checkCommand("check --family 1095-C --client FAULTG --client 101 --database " + test::FaultsSamplePath());
    EXPECT_EQ(o.status, 3);
    EXPECT_NE(o.out.find("Client FAULTG (1095-C)\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("T line, value 6 (FAULTG SERVICES INC): employer EIN: The EIN is missing [ein-missing]"),
              std::string::npos);
    EXPECT_NE(o.out.find("Client 101 (1095-C)\n  no findings\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Totals: 2 errors, 0 warnings in 2 clients\n"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("FAULTG"), std::string::npos) << o.err;

    const Outcome csv =
        checkCommand("check --family 1095-C --client FAULTG --format csv --database " + test::FaultsSamplePath());
    EXPECT_EQ(csv.out.rfind("client,record,position,field,severity,rule,value,message,person,form\r\n", 0), 0u);
    const Outcome json =
        checkCommand("check --family 1095-C --client FAULTG --format json --database " + test::FaultsSamplePath());
    EXPECT_NE(json.out.find("\"errors\": 2"), std::string::npos) << json.out;
}

// check FILE...: the files the run wrote, read back; the year database is not read.
TEST(CliCheck, FilesReadBack)
{
    TempDir dir;
    const std::string db = " --database " + test::FaultsSamplePath();
    const std::string out = " --output " + dir.path().string();
    ASSERT_EQ(checkCommand("write --family 1095-C --client 101 --client FAULTG -q" + out + db).status, 0);
    const std::string clean = dir.file("101_2019_1095C_DC.txt");
    const std::string faulty = dir.file("FAULTG_2019_1095C_DC.txt");
    test::WriteFileBytes(dir.file("-odd.txt"), "T|2019|\n");
    const std::pair<std::string, int> cases[] = {
        {"check " + clean, 0},
        {"check " + clean + " " + faulty, 3},
        {"check -q --format json " + clean, 0},
        {"check -- " + dir.file("-odd.txt"), 3},
        {"check " + clean + " " + dir.file("none.txt"), 1},
        {"check " + dir.path().string(), 1},
        {"check --family 1095-C " + clean, 2},
        {"check " + clean + db, 2},
        {"check --all " + clean, 2},
        {"check --format xml " + clean, 2},
    };
    for (const auto& [args, status] : cases)
        EXPECT_EQ(checkCommand(args).status, status) << args;

    const Outcome text = checkCommand("check " + faulty + " " + clean);
    EXPECT_EQ(text.out.rfind("Database rules skipped: ", 0), 0u) << text.out;
    EXPECT_NE(text.out.find("File " + faulty +
                            " (client FAULTG, 1095-C)\n  error    line 1, value 6 (FAULTG SERVICES "
                            "INC): employer EIN: The EIN is missing [ein-missing]"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("File " + clean + " (client 101, 1095-C)\n  no findings\n"), std::string::npos);
    EXPECT_NE(text.out.find("Totals: 2 errors, 0 warnings in 2 files\n"), std::string::npos) << text.out;
    const Outcome json = checkCommand("check --format json " + faulty);
    EXPECT_NE(json.out.find("\"database_rules\": \"skipped\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"file\": \"" + faulty + "\", \"line\": 1}"), std::string::npos) << json.out;
    const Outcome csv = checkCommand("check --format csv " + faulty);
    EXPECT_EQ(csv.out.rfind("client,record,position,field,severity,rule,value,message,person,form,file,line\r\n", 0),
              0u);
}

TEST(CliCheck, WriteIsUnchangedByTheCheckCommand)
{
    TempDir dir;
    const std::string db = " --database " + test::FaultsSamplePath();
    ASSERT_EQ(checkCommand("write --family 1095-C --client FAULTC --output " + dir.path().string() + db).status, 0);
    const std::string before = ReadFileBytes(dir.file("FAULTC_2019_1095C_DC.txt"));
    ASSERT_EQ(checkCommand("check --family 1095-C --client FAULTC" + db).status, 3);
    ASSERT_EQ(checkCommand("write --family 1095-C --client FAULTC --output " + dir.path().string() + db).status, 0);
    EXPECT_EQ(ReadFileBytes(dir.file("FAULTC_2019_1095C_DC.txt")), before);
}

} // namespace
} // namespace korva

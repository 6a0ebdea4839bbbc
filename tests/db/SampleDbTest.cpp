// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "db/Query.h"
#include "db/Schema.h"
#include "db/YearDatabase.h"
#include "sampledb/SampleGenerator.h"
#include "support/Env.h"
#include "support/TempDir.h"

using namespace korva;
using namespace korva::test;

namespace {

int run(const std::string& command) { return RunCommand(command); }

std::string tool() { return KORVA_SAMPLE_DB; }

// Every row of a client's form tables, in a fixed order, as one text.
std::string dumpForms(YearDatabase& db, const std::string& table, const std::vector<std::string>& fields)
{
    Query q(db, "SELECT * FROM :FILESPEC ORDER BY RGUID, LASTNAME");
    q.setParam("FILESPEC", table);
    std::string dump;
    for (q.open(); !q.eof(); q.next()) {
        for (const std::string& field : fields)
            dump += q.asText(field) + "|";
        dump += "\n";
    }
    return dump;
}

struct Counts {
    int forms = 0;
    int qualifying = 0;
    int corrected = 0;
    int foreign = 0;
    int selfInsured = 0;
    int covered = 0;
};

Counts count1095C(YearDatabase& db, const std::string& id)
{
    Counts c;
    Query forms(db, "SELECT * FROM :FILESPEC");
    forms.setParam("FILESPEC", "T5CM" + id);
    Query detail(db, kDetailSql);
    detail.setParam("FILESPEC", "T5CD" + id);
    for (forms.open(); !forms.eof(); forms.next()) {
        ++c.forms;
        c.qualifying += forms.asBoolean("Mag") && !forms.asBoolean("Void") && forms.asText("State") == "DC";
        c.corrected += forms.asBoolean("Corrected");
        c.foreign += forms.asBoolean("Foreign");
        detail.setParam("RGUID", forms.asText("RGuid"));
        detail.open();
        const int covered = detail.recordCount();
        if (forms.asBoolean("SelfInsured")) {
            ++c.selfInsured;
            EXPECT_GE(covered, 1);
            EXPECT_LE(covered, 4);
        } else {
            EXPECT_EQ(covered, 0) << "only self-insured forms list covered individuals";
        }
        c.covered += covered;
    }
    return c;
}

} // namespace

// The README's demo command writes a file that the sqlcipher shell opens with the product's key.
TEST(SampleDatabase, DemoOpensInTheSqlcipherShell)
{
    TempDir dir;
    const std::string path = dir.file("FW2019.abs");
    ASSERT_EQ(run(tool() + " --demo --output " + path + " > " + dir.file("out.txt")), 0);
    EXPECT_NE(ReadFileBytes(dir.file("out.txt")).find("12 clients"), std::string::npos);

#ifdef _WIN32
    GTEST_SKIP() << "the sqlcipher shell is a Linux program; the Windows build reads the demo in the other tests";
#endif
    // SQLCipher 4's shell answers the key with "ok" and reads SQLCipher 3's format only when told.
    WriteFileBytes(dir.file("shell.sql"),
                   "PRAGMA key='KQ7354KQ7354';\nPRAGMA cipher_compatibility = 3;\nSELECT count(*) FROM CLIENT;\n");
    ASSERT_EQ(run("sqlcipher " + path + " < " + dir.file("shell.sql") + " > " + dir.file("shell.txt") + " 2>&1"), 0);
    const std::string shell = ReadFileBytes(dir.file("shell.txt"));
    EXPECT_TRUE(shell == "12\n" || shell == "ok\n12\n") << shell;
    WriteFileBytes(dir.file("nokey.sql"), "SELECT count(*) FROM CLIENT;\n");
    run("sqlcipher " + path + " < " + dir.file("nokey.sql") + " > " + dir.file("nokey.txt") + " 2>&1");
    EXPECT_NE(ReadFileBytes(dir.file("nokey.txt")).find("not a database"), std::string::npos) << "encrypted";
}

TEST(SampleDatabase, DemoHoldsEveryKindOfRowTheRunMeets)
{
    TempDir dir;
    const std::string path = dir.file("FW2019.abs");
    sample::WriteSample(path, sample::DemoOptions());
    YearDatabase db;
    db.setFileName(path);
    Counts all;
    for (int id = 100; id < 106; ++id) {
        const Counts c = count1095C(db, std::to_string(id));
        EXPECT_GE(c.forms, 5);
        EXPECT_LE(c.forms, 40);
        all.forms += c.forms;
        all.qualifying += c.qualifying;
        all.corrected += c.corrected;
        all.foreign += c.foreign;
        all.selfInsured += c.selfInsured;
    }
    EXPECT_GT(all.corrected, 0);
    EXPECT_GT(all.foreign, 0);
    EXPECT_LT(all.qualifying, all.forms) << "some forms are void, unmarked or outside DC";
    EXPECT_GT(all.selfInsured, 0);

    Query group(db, "SELECT COUNT(*) AS N FROM ALEGROUP");
    group.open();
    EXPECT_GT(group.asInteger("N"), 0);
    Query dge(db, "SELECT COUNT(*) AS N FROM T94C WHERE DGE = 1");
    dge.open();
    EXPECT_GT(dge.asInteger("N"), 0);

    // Every sponsor a 1095-B form names exists.
    Query forms(db, "SELECT * FROM T5BM106");
    Query sponsor(db, kSponsorSql);
    int sponsored = 0;
    for (forms.open(); !forms.eof(); forms.next()) {
        if (forms.asText("SponsorID").empty())
            continue;
        ++sponsored;
        sponsor.setParam("ID", forms.asText("SponsorID"));
        sponsor.open();
        EXPECT_EQ(sponsor.recordCount(), 1);
    }
    EXPECT_GT(sponsored, 0);
}

TEST(SampleDatabase, SameSeedSameRowsAndSharesAreObeyed)
{
    TempDir dir;
    sample::SampleOptions o;
    o.clientsPerFamily = 2;
    o.formsPerClient = {30, 30};
    o.voidShare = o.unmarkedShare = o.otherStateShare = 0.0;
    o.selfInsuredShare = 1.0;
    const std::vector<std::string> fields{"LastName", "FirstName", "TIN", "Street", "JTDC", "JTDP", "JanH", "RGuid"};
    std::set<std::string> dumps;
    for (std::uint32_t seed : {7u, 7u, 8u}) {
        o.seed = seed;
        const std::string path = dir.file("s" + std::to_string(dumps.size()) + ".abs");
        const auto summary = sample::WriteSample(path, o);
        EXPECT_EQ(summary.clients, 4);
        EXPECT_EQ(summary.forms, 120);
        YearDatabase db;
        db.setFileName(path);
        const Counts c = count1095C(db, "101");
        EXPECT_EQ(c.qualifying, 30) << "no void, unmarked or other-state forms asked for";
        EXPECT_EQ(c.selfInsured, 30);
        dumps.insert(dumpForms(db, "T5CM101", fields));
    }
    EXPECT_EQ(dumps.size(), 2u) << "seed 7 twice gives the same rows, seed 8 others";
}

TEST(SampleDatabase, CommandLineExitStatus)
{
    TempDir dir;
    const std::string out = " > " + dir.file("out.txt") + " 2> " + dir.file("err.txt");
    const std::pair<std::string, int> cases[] = {
        {"--help", 0},
        {"--output " + dir.file("a.abs") + " --clients 1 --forms 2", 0},
        {"--clients 1", 2},                                    // no --output
        {"--output " + dir.file("b.abs") + " --bogus 1", 2},   // unknown option
        {"--output " + dir.file("b.abs") + " --forms 9-3", 2}, // minimum above maximum
        {"--output " + dir.file("b.abs") + " --void 1.5", 2},  // not a share
        {"--output " + dir.file("b.abs") + " --seed", 2},      // value missing
        {"--output /nonexistent/dir/c.abs --clients 1", 1},
    };
    for (const auto& [args, status] : cases)
        EXPECT_EQ(run(tool().append(" ").append(args).append(out)), status) << args;
    EXPECT_NE(ReadFileBytes(dir.file("err.txt")).find("c.abs: unable to open database file"), std::string::npos);
    EXPECT_EQ(run(tool() + " --output " + dir.file("d.abs") + " --clients 1 --forms 1 > /dev/full 2>/dev/null"), 1);
}

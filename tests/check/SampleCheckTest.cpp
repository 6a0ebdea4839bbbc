// SPDX-License-Identifier: MIT
// The check on whole year databases: the valid sample has nothing to report, the fault clients
// exactly what was planted; a damaged file, an oversized file and a client id that the run refuses
// are reported.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "check/CheckFixture.h"
#include "check/ClientCheck.h"
#include "db/DbError.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "run/RecordingHost.h"
#include "sampledb/SampleGenerator.h"
#include "sampledb/YearDbWriter.h"
#include "support/Fixture.h"
#include "support/TempDir.h"
#include "transmittal/TransmittalFile.h"
#include "transmittal/TransmittalRun.h"
#include "util/Errors.h"

namespace korva {
namespace {

using Found = std::tuple<std::string, std::string, int, int>; // client, rule, record, position

TEST(CheckSample, ValidSampleHasNoFindings)
{
    test::TempDir dir;
    sample::SampleOptions o;
    o.clientsPerFamily = 3;
    o.formsPerClient = {150, 250};
    o.foreignShare = 0.1;
    o.correctedShare = 0.1;
    sample::WriteSample(dir.file("valid.abs"), o);
    for (Family family : {Family::B1095, Family::C1095}) {
        const CheckResult result = test::CheckSample(dir.file("valid.abs"), family);
        EXPECT_EQ(result.clients.size(), 3u);
        for (const Finding& f : result.findings)
            ADD_FAILURE() << f.clientId << " record " << f.record << " value " << f.position << " " << f.ruleId;
    }
}

TEST(CheckSample, FaultClientsGiveExactlyTheirPlantedFindings)
{
    std::set<Found> planted;
    for (const sample::PlantedFault& p : test::PlantedFaults())
        planted.insert({p.clientId, p.ruleId, p.record, p.position});
    std::set<Found> found;
    std::set<std::string> rules;
    for (Family family : {Family::B1095, Family::C1095}) {
        const CheckResult result = test::CheckSample(test::FaultsSamplePath(), family);
        // Every listed client checked by its id gives the same findings in the same order.
        const CheckResult byId = test::CheckSample(test::FaultsSamplePath(), family, result.clients);
        EXPECT_EQ(byId.clients, result.clients);
        EXPECT_EQ(byId.findings, result.findings);
        for (const Finding& f : result.findings) {
            EXPECT_TRUE(found.insert({f.clientId, f.ruleId, f.record, f.position}).second)
                << "reported twice: " << f.clientId << " " << f.ruleId;
            rules.insert(f.ruleId);
        }
    }
    EXPECT_EQ(found, planted);
    for (const auto& [client, rule, record, position] : found) {
        if (!planted.contains({client, rule, record, position}))
            ADD_FAILURE() << "not planted: " << client << " " << rule << " record " << record << " value " << position;
    }
    for (const auto& [client, rule, record, position] : planted) {
        if (!found.contains({client, rule, record, position}))
            ADD_FAILURE() << "not found: " << client << " " << rule << " record " << record << " value " << position;
    }
    EXPECT_GE(rules.size(), 35u) << "every rule that a year database can break has its fault client";
}

// The structural check covers what the client's lines are made of: damage in its tables is the
// one finding, before anything of the client is read; damage in a table no line is made of is
// not the check's to find (writing never reads it either).
TEST(CheckSample, DamageInTheClientsTablesIsReportedOnce)
{
    for (const std::string damagedTable : {"T5CM100", "JUNK"}) {
        SCOPED_TRACE(damagedTable);
        test::TempDir dir;
        const std::string path = dir.file("damaged.abs");
        {
            sample::YearDbWriter db(path);
            db.createProductTables();
            db.createFormTables(Family::C1095, "100");
            db.insert("CLIENT", {{"Id", "100"}, {"TaxYear", "2019"}, {"Name1", "A"}});
            db.exec("CREATE TABLE JUNK (N INTEGER, T TEXT)");
            for (int i = 0; i < 40; ++i)
                db.insert("JUNK", {{"N", i}, {"T", std::string(200, 'x')}});
        }
        test::DamageFirstPageOf(path, damagedTable);
        const CheckResult result = test::CheckSample(path, Family::C1095, {"100"});
        int damaged = 0;
        for (const Finding& f : result.findings)
            damaged += f.ruleId == "database-damaged";
        if (damagedTable == "JUNK") {
            EXPECT_EQ(damaged, 0);
            EXPECT_EQ(result.clients, std::vector<std::string>{"100"});
            continue;
        }
        ASSERT_FALSE(result.findings.empty());
        EXPECT_EQ(result.findings[0].ruleId, "database-damaged");
        EXPECT_EQ(result.findings[0].clientId, "");
        EXPECT_NE(result.findings[0].message.find("(in table T5CM100: "), std::string::npos)
            << result.findings[0].message;
        EXPECT_EQ(damaged, 1);
        EXPECT_TRUE(result.clients.empty()) << "nothing is read from damaged tables";
    }
}

// The check builds a client's lines from the pages its structural check decrypted, and frees
// them when the client is done: a later check on the same connection sees the file as it is then,
// also one overwritten in place behind an unchanged first page (the engine trusts its cache while
// the change counter there stays the same), and asks the engine anew.
TEST(CheckSample, TheCheckFreesThePagesItKeptWhenItEnds)
{
    test::FixtureDb file;
    file.addClient("100");
    file.addFormTables(Family::C1095, "100");
    for (int i = 0; i < 50; ++i)
        file.writer().insert("T5CM100", test::FormRow("ADAMS", "{G" + std::to_string(i) + "}"));
    file.finish();
    YearDatabase db;
    db.setFileName(file.path());
    YearQueries q(db);
    const CheckResult sound = test::CheckOn(db, q, Family::C1095, {"100"});
    EXPECT_EQ(sound.clients, std::vector<std::string>{"100"});
    {
        std::fstream bytes(file.path(), std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(1024);
        const std::string garbage(static_cast<std::size_t>(std::filesystem::file_size(file.path())) - 1024, 'x');
        bytes.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    const CheckResult damaged = test::CheckOn(db, q, Family::C1095, {"100"});
    ASSERT_FALSE(damaged.findings.empty());
    EXPECT_EQ(damaged.findings[0].ruleId, "database-damaged");
    EXPECT_TRUE(damaged.clients.empty());
}

// A client id that the run refuses as part of a file name is an error of the check, in the run's
// own words; every other id is not. The run is asked for real, so the two cannot drift apart:
// which ids a system refuses differs (a trailing dot on Windows, bytes other than UTF-8 on POSIX).
TEST(CheckSample, ClientIdsTheRunRefusesAreErrors)
{
    test::TempDir dir;
    const std::string path = dir.file("ids.abs");
    const std::pair<std::string, bool> ids[] = {{"100", false}, {"a:b", true},     {"../x", true},
                                                {"q\"t", true}, {"CAF\xC9", true}, {"AUX.", false}};
    {
        sample::YearDbWriter db(path);
        db.createProductTables();
        for (const auto& [id, refusedEverywhere] : ids) {
            db.createFormTables(Family::C1095, id);
            db.insert("CLIENT", {{"Id", id}, {"TaxYear", "2019"}, {"Name1", "A"}});
        }
    }
    const std::string folder = dir.file("out");
    std::filesystem::create_directory(folder);
    for (const auto& [id, refusedEverywhere] : ids) {
        SCOPED_TRACE(id);
        std::string runRefusal;
        {
            YearDatabase db;
            db.setFileName(path);
            YearQueries q(db);
            test::RecordingHost host;
            const std::string prefix = "error Client " + id + " cannot be written: ";
            try {
                WriteTransmittals(db, q, host, Family::C1095, {{id, true}}, FolderText(folder));
            } catch (const SilentAbort&) {
                ASSERT_EQ(host.events.size(), 3u);
                ASSERT_EQ(host.events[1].rfind(prefix, 0), 0u) << host.events[1];
                runRefusal = host.events[1].substr(prefix.size());
                runRefusal.pop_back(); // the full stop of the message
            }
        }
        if (refusedEverywhere) {
            EXPECT_FALSE(runRefusal.empty());
        }
        std::vector<Finding> refusals;
        for (const Finding& f : test::CheckSample(path, Family::C1095, {id}).findings) {
            if (f.ruleId == "file-name")
                refusals.push_back(f);
        }
        if (runRefusal.empty()) {
            EXPECT_TRUE(refusals.empty());
            continue;
        }
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].severity, Severity::Error);
        EXPECT_EQ(refusals[0].clientId, id);
        EXPECT_EQ(refusals[0].value, id);
        EXPECT_EQ(refusals[0].message, "No transmittal file can be written for this client: " + runRefusal);
    }
}

// The size counts every line with its carriage return and line feed.
TEST(CheckSample, FileSizeLimits)
{
    const std::string megabyte(999'998, 'I');
    const std::pair<int, std::string> cases[] = {
        {199, ""}, {200, "file-large"}, {249, "file-large"}, {250, "file-too-large"}};
    for (const auto& [lines, expected] : cases) {
        std::vector<Finding> findings;
        ClientCheck check(Family::C1095, "100", findings);
        for (int k = 0; k < lines; ++k)
            check.line(megabyte);
        check.finish();
        std::string found;
        for (const Finding& f : findings) {
            if (f.ruleId.rfind("file-", 0) == 0)
                found += f.ruleId;
        }
        EXPECT_EQ(found, expected) << lines << " lines of 1,000,000 bytes";
    }
}

} // namespace
} // namespace korva

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/YearDatabase.h"
#include "support/Fixture.h"

using namespace korva;
using namespace korva::test;

namespace {

// One file for the whole group: client 100 with 1095-C forms of every filter case, a T94C row,
// and a table VALS whose untyped column V holds each stored kind of value.
class QueryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_file = std::make_unique<FixtureDb>();
        sample::YearDbWriter& w = s_file->writer();
        s_file->addClient("100", {{"Name1", "Acme \xE9tude"}});
        w.insert("T94C", {{"Id", "100"}, {"JanMECY", 1}, {"TotalALE", 12}});
        s_file->addFormTables(Family::C1095, "100");
        w.insert("T5CM100", FormRow("BAKER", "{B}", {{"JanC", "1E"}, {"JanP", 99.5}}));
        w.insert("T5CM100", FormRow("ADAMS", "{A}", {{"SelfInsured", 1}}));
        w.insert("T5CM100", FormRow("CLARK", "{C}", {{"Mag", 0}}));
        w.insert("T5CM100", FormRow("DAVIS", "{D}", {{"Void", 1}}));
        w.insert("T5CM100", FormRow("EVANS", "{E}", {{"State", "MD"}}));
        w.insert("T5CD100", CoveredRow("{A}", "ZED"));
        w.insert("T5CD100", CoveredRow("{A}", "ADAMS"));
        w.insert("T5CD100", CoveredRow("{B}", "BAKER"));
        w.exec("CREATE TABLE VALS (Name TEXT, V)");
        const std::pair<const char*, Value> vals[] = {
            {"null", Null{}},
            {"zero", 0},
            {"one", 1},
            {"seven", 7},
            {"big", 922337203685477},
            {"abc", "abc"},
            {"real2", 2.0},
            {"real2.5", 2.5},
            {"money", 1234.5678},
            {"huge", 1e300},
            {"date", "2019-03-04"},
            {"datetime", "2019-03-04 10:11:12"},
            {"dateT", "2019-03-04T10:11"},
            {"baddate", "2019-02-30"},
            {"empty", ""},
            {"cp1252", "\x80\xE9|"},
        };
        for (const auto& [name, value] : vals)
            w.insert("VALS", {{"Name", name}, {"V", value}});
        s_file->finish();
        s_db = std::make_unique<YearDatabase>();
        s_db->setFileName(s_file->path());
        s_db->connect();
    }
    static void TearDownTestSuite()
    {
        s_db.reset();
        s_file.reset();
    }

    static std::unique_ptr<Query> openValue(const std::string& name)
    {
        auto q = std::make_unique<Query>(*s_db, "SELECT * FROM VALS WHERE NAME = :n");
        q->setParam("N", name);
        q->open();
        return q;
    }

    static std::unique_ptr<FixtureDb> s_file;
    static std::unique_ptr<YearDatabase> s_db;
};

std::unique_ptr<FixtureDb> QueryTest::s_file;
std::unique_ptr<YearDatabase> QueryTest::s_db;

std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DbError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST_F(QueryTest, MasterQueryFiltersOrdersAndWalks)
{
    Query master(*s_db, kMasterSql);
    master.setParam("FILESPEC", "T5CM100");
    master.setParam("ReportingState", "DC");
    master.open();
    EXPECT_EQ(master.recordCount(), 2);
    EXPECT_EQ(master.recNo(), 1);
    EXPECT_EQ(master.asText("LastName"), "ADAMS");
    EXPECT_TRUE(master.asBoolean("SELFINSURED"));
    master.next();
    EXPECT_EQ(master.recNo(), 2);
    EXPECT_EQ(master.asText("lastname"), "BAKER");
    EXPECT_EQ(master.asText("JANC"), "1E");
    EXPECT_EQ(master.asCurrency("janp"), Amount::fromTenThousandths(995000));
    master.next();
    EXPECT_TRUE(master.eof());
    EXPECT_EQ(master.recNo(), 2);
    EXPECT_EQ(master.asText("LastName"), ""); // past the last row: no value
    master.first();
    EXPECT_FALSE(master.eof());
    EXPECT_EQ(master.recNo(), 1);
    EXPECT_EQ(master.asText("LastName"), "ADAMS");
}

TEST_F(QueryTest, DetailQueryReopenedPerFormReadsEachFormsRows)
{
    Query detail(*s_db, kDetailSql);
    detail.setParam("FILESPEC", "T5CD100");
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"{A}", {"ADAMS", "ZED"}}, {"{B}", {"BAKER"}}, {"{C}", {}}, {"{A}", {"ADAMS", "ZED"}}};
    for (const auto& [rguid, expected] : cases) {
        detail.setParam("RGUID", rguid);
        detail.open();
        std::vector<std::string> names;
        for (; !detail.eof(); detail.next())
            names.push_back(detail.asText("LASTNAME"));
        EXPECT_EQ(names, expected) << rguid;
        EXPECT_EQ(detail.recordCount(), static_cast<int>(expected.size())) << rguid;
    }
}

TEST_F(QueryTest, QueryWithoutRowReadsNoValuesButStillKnowsItsFields)
{
    Query t94c(*s_db, kT94CSql);
    t94c.setParam("ID", "999");
    t94c.open();
    EXPECT_TRUE(t94c.isOpen());
    EXPECT_TRUE(t94c.eof());
    EXPECT_EQ(t94c.recNo(), 0);
    EXPECT_EQ(t94c.recordCount(), 0);
    EXPECT_FALSE(t94c.asBoolean("JanMECY"));
    EXPECT_EQ(t94c.asInteger("TotalALE"), 0);
    EXPECT_EQ(t94c.asText("Id"), "");
    EXPECT_EQ(errorOf([&] { t94c.asText("XYZ"); }), "T94C in " + s_db->fileName() + " has no field XYZ");

    t94c.setParam("ID", "100");
    t94c.open(); // reopening an open query runs it again with the new value
    EXPECT_TRUE(t94c.asBoolean("JANMECY"));
    EXPECT_EQ(t94c.asInteger("TotalALE"), 12);
}

// Every spelling of a name finds its field on every read, however the name was made: a name
// built at run time, names around the length that is kept in words (16 bytes), a field read by
// more spellings than the statement keeps, and a name the result lacks.
TEST_F(QueryTest, EverySpellingFindsItsFieldOnEveryRead)
{
    Query client(*s_db, kClientSql);
    client.setParam("ID", "100");
    client.open();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(client.asText("Name1"), "Acme \xE9tude");
        EXPECT_EQ(client.asText("NAME1"), "Acme \xE9tude");
        EXPECT_EQ(client.asText("ACAMiddleInitial"), client.asText("acamiddleinitial")); // 16 bytes
        EXPECT_EQ(client.asText("ID"), "100");
        std::string built = "NAME";
        for (const char* suffix : {"1", "2", "CONTROL", "1"}) {
            built.resize(4);
            built += suffix; // the same buffer, other letters
            EXPECT_EQ(client.asText(built), client.asText(std::string("nAmE") + suffix)) << built;
        }
        EXPECT_EQ(client.asText(std::string("Name") + "1"), "Acme \xE9tude");
        EXPECT_EQ(errorOf([&] { client.asText("NAME1X"); }), "CLIENT in " + s_db->fileName() + " has no field NAME1X");
    }
    Query master(*s_db, kMasterSql);
    master.setParam("FILESPEC", "T5CM100");
    master.setParam("REPORTINGSTATE", "DC");
    master.open();
    // Every case spelling of a 9-letter name: 512 spellings, more than the statement keeps.
    const std::string firstName = master.asText("FIRSTNAME");
    ASSERT_FALSE(firstName.empty());
    for (unsigned mask = 0; mask < 512; ++mask) {
        std::string spelling = "FIRSTNAME";
        for (std::size_t i = 0; i < spelling.size(); ++i) {
            if (mask & (1u << i))
                spelling[i] = static_cast<char>(spelling[i] - 'A' + 'a');
        }
        ASSERT_EQ(master.asText(spelling), firstName) << spelling;
    }
    EXPECT_EQ(master.asText("LastName"), "ADAMS");
    EXPECT_EQ(master.asText("ForeignPostalCode"), master.asText("FOREIGNPOSTALCODE")); // 17 bytes
}

TEST_F(QueryTest, StoredValuesReadAsEachKind)
{
    using Read = std::function<std::string(Query&)>;
    const Read text = [](Query& q) { return q.asText("V"); };
    const Read boolean = [](Query& q) { return std::string(q.asBoolean("V") ? "true" : "false"); };
    const Read integer = [](Query& q) { return std::to_string(q.asInteger("V")); };
    const Read currency = [](Query& q) { return std::to_string(q.asCurrency("V").tenThousandths); };
    const Read date = [](Query& q) { return DateText(q.asDate("V")); };
    const std::string error = "error";
    struct Case {
        const char* row;
        Read read;
        std::string expected;
    };
    const Case cases[] = {
        {"null", text, ""},
        {"null", boolean, "false"},
        {"null", integer, "0"},
        {"null", currency, "0"},
        {"null", date, "1899-12-30"},
        {"zero", boolean, "false"},
        {"one", boolean, "true"},
        {"seven", boolean, "true"},
        {"seven", text, "7"},
        {"abc", text, "abc"},
        {"abc", boolean, error},
        {"abc", integer, error},
        {"abc", currency, error},
        {"abc", date, error},
        {"big", integer, "922337203685477"},
        {"big", currency, "9223372036854770000"},
        {"real2", integer, "2"},
        {"real2.5", integer, error},
        {"money", currency, "12345678"},
        {"huge", currency, error},
        {"seven", currency, "70000"},
        {"date", date, "2019-03-04"},
        {"datetime", date, "2019-03-04"},
        {"dateT", date, "2019-03-04"},
        {"baddate", date, error},
        {"empty", date, "1899-12-30"},
        {"seven", date, error},
        {"cp1252", text, "\x80\xE9|"},
    };
    for (const Case& c : cases) {
        auto q = openValue(c.row);
        ASSERT_FALSE(q->eof()) << c.row;
        std::string got;
        try {
            got = c.read(*q);
        } catch (const DbError& e) {
            got = error;
            // The message names the field, the table and the stored value.
            const std::string message = e.what();
            EXPECT_NE(message.find("V of VALS"), std::string::npos) << message;
        }
        EXPECT_EQ(got, c.expected) << c.row;
    }
    EXPECT_NE(errorOf([] { openValue("abc")->asBoolean("V"); }).find("\"abc\""), std::string::npos);
}

// The checked master query (row ids from the index walk, each row read again by its id) keeps
// exactly the rows that the plain query keeps, in the same order, whatever kind of value the
// filter columns hold.
TEST(CheckedMasterQuery, KeepsWhatTheEnginesWhereKeeps)
{
    FixtureDb file;
    file.addClient("200");
    file.addFormTables(Family::C1095, "200");
    const Value mags[] = {1, "1", 1.0, " 1", "x", Null{}, 2, 0};
    const Value voids[] = {0, "0", 0.0, Null{}, 1};
    const Value states[] = {"DC", "dc", "DC ", Null{}, "MD"};
    int n = 0;
    for (const Value& mag : mags) {
        for (const Value& isVoid : voids) {
            for (const Value& state : states) {
                // Last names repeat, so that ties are walked in the order of their row ids.
                const std::string last = std::string(1, static_cast<char>('A' + (n * 7) % 5));
                file.writer().insert("T5CM200", FormRow(last, "{" + std::to_string(n++) + "}",
                                                        {{"Mag", mag}, {"Void", isVoid}, {"State", state}}));
            }
        }
    }
    file.finish();
    YearDatabase db;
    db.setFileName(file.path());
    const auto walk = [&db](bool checked) {
        Query master(db, kMasterSql);
        if (checked)
            master.checkRows({"LASTNAME", "", ""});
        master.setParam("FILESPEC", "T5CM200");
        master.setParam("REPORTINGSTATE", "DC");
        std::vector<std::string> rows;
        for (master.open(); !master.eof(); master.next())
            rows.push_back(master.asText("LastName") + master.asText("RGuid"));
        EXPECT_EQ(master.recordCount(), static_cast<int>(rows.size()));
        return rows;
    };
    const std::vector<std::string> plain = walk(false);
    EXPECT_GT(plain.size(), 4u);
    EXPECT_LT(plain.size(), static_cast<std::size_t>(n) / 4);
    EXPECT_EQ(walk(true), plain);
}

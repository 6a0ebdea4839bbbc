// SPDX-License-Identifier: MIT
// A query reopened many times (once per form) reuses its statement and counts without sorting:
// neither shortcut may ever give the rows or the count of another text, table or value.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/YearDatabase.h"
#include "support/Fixture.h"

using namespace korva;
using namespace korva::test;

namespace {

// Two clients whose 1095-B tables differ in their rows: 100 has three qualifying forms, 200 one.
class QueryReuseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_file = std::make_unique<FixtureDb>();
        sample::YearDbWriter& w = s_file->writer();
        s_file->addClient("100");
        s_file->addClient("200", {{"Name1", "ZETA ' ORDER BY NAME1"}});
        s_file->addFormTables(Family::B1095, "100");
        s_file->addFormTables(Family::B1095, "200");
        for (const char* name : {"CARR", "ABEL", "BOND"})
            w.insert("T5BM100", FormRow(name, std::string("{") + name + "}"));
        w.insert("T5BM100", FormRow("DUNN", "{D}", {{"Void", 1}}));
        w.insert("T5BM200", FormRow("EVE", "{E}", {{"Jan", 1}, {"JTD", 1}}));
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

    static std::vector<std::string> lastNames(Query& q)
    {
        std::vector<std::string> names;
        for (; !q.eof(); q.next())
            names.push_back(q.asText("LastName"));
        return names;
    }

    static std::unique_ptr<FixtureDb> s_file;
    static std::unique_ptr<YearDatabase> s_db;
};

std::unique_ptr<FixtureDb> QueryReuseTest::s_file;
std::unique_ptr<YearDatabase> QueryReuseTest::s_db;

TEST_F(QueryReuseTest, ReopeningWithAnotherTableOrTextReadsThatTableOrText)
{
    Query master(*s_db, kMasterSql);
    master.setParam("REPORTINGSTATE", "DC");
    const std::vector<std::string> client100{"ABEL", "BOND", "CARR"};
    const std::vector<std::string> client200{"EVE"};
    for (const char* table : {"T5BM100", "T5BM200", "T5BM200", "T5BM100"}) {
        master.setParam("FILESPEC", table);
        master.open();
        EXPECT_EQ(master.recordCount(), std::string(table) == "T5BM100" ? 3 : 1) << table;
        EXPECT_EQ(lastNames(master), std::string(table) == "T5BM100" ? client100 : client200) << table;
    }

    // A new text with the same table value is a new statement, not the old one reused.
    // first() on the first row stays there; after walking on it starts again.
    master.setParam("FILESPEC", "T5BM100");
    master.open();
    master.first();
    EXPECT_EQ(master.recNo(), 1);
    EXPECT_EQ(lastNames(master), client100);
    master.first();
    EXPECT_EQ(master.recNo(), 1);
    EXPECT_EQ(lastNames(master), client100);

    master.setSql("SELECT * FROM :FILESPEC WHERE Void = 1");
    master.setParam("FILESPEC", "T5BM100");
    master.open();
    EXPECT_EQ(lastNames(master), std::vector<std::string>{"DUNN"});
}

TEST_F(QueryReuseTest, CountsMatchTheRowsWhateverFollowsOrderBy)
{
    struct Case {
        const char* sql;
        int rows;
    };
    const Case cases[] = {
        {"SELECT * FROM T5BM100 WHERE Void = 0 ORDER BY LastName", 3},
        {"SELECT * FROM T5BM100 ORDER BY LastName, FirstName", 4},
        {"SELECT * FROM T5BM100 ORDER BY LastName LIMIT 2", 2},
        {"SELECT * FROM T5BM100 ORDER BY LastName LIMIT 1 OFFSET 3", 1},
        {"SELECT * FROM T5BM100 ORDER BY LastName DESC LIMIT 2", 2},
        // The words inside a text value are no clause of the query.
        {"SELECT * FROM CLIENT WHERE Name1 = 'ZETA '' ORDER BY NAME1'", 1},
        {"SELECT * FROM CLIENT WHERE Name1 <> 'X ORDER BY Id' ORDER BY Id", 2},
        {"SELECT * FROM (SELECT * FROM T5BM100 ORDER BY LastName LIMIT 1)", 1},
    };
    for (const Case& c : cases) {
        Query q(*s_db, c.sql);
        q.open();
        EXPECT_EQ(q.recordCount(), c.rows) << c.sql;
        int stepped = 0;
        for (; !q.eof(); q.next())
            ++stepped;
        EXPECT_EQ(stepped, c.rows) << c.sql;
    }
}

TEST_F(QueryReuseTest, FieldNamesMatchInAnyCaseAndOnlyWholeNames)
{
    Query master(*s_db, kMasterSql);
    master.setParam("FILESPEC", "T5BM200");
    master.setParam("REPORTINGSTATE", "DC");
    master.open();
    for (const char* name : {"LastName", "LASTNAME", "lastname", "lAsTnAmE"})
        EXPECT_EQ(master.asText(name), "EVE") << name;
    // Names of the same length and the same first, middle and last letters stay apart.
    EXPECT_TRUE(master.asBoolean("JAN"));
    EXPECT_FALSE(master.asBoolean("JUN"));
    EXPECT_FALSE(master.asBoolean("JUL"));
    EXPECT_TRUE(master.asBoolean("jtd"));
    for (const char* name : {"LastNam", "LastNameX", "LastNamf", "", "LAST_NAME"})
        EXPECT_THROW(master.asText(name), DbError) << name;
}

// The run sizes the page cache for each client through the connection's own guard: that one
// statement passes, every other one stays refused.
TEST_F(QueryReuseTest, GrowingThePageCacheLeavesOtherStatementsRefused)
{
    EXPECT_NO_THROW(s_db->sizePageCache(8000));
    EXPECT_NO_THROW(s_db->sizePageCache(1 << 30)); // capped, not refused
    EXPECT_NO_THROW(s_db->sizePageCache(100));     // back to the engine's default
    for (const char* sql : {"PRAGMA cache_size = 5", "PRAGMA writable_schema = 1"}) {
        Query pragma(*s_db, sql);
        EXPECT_THROW(pragma.open(), DbError) << sql;
    }
    Query master(*s_db, kMasterSql);
    master.setParam("FILESPEC", "T5BM100");
    master.setParam("REPORTINGSTATE", "DC");
    master.open();
    EXPECT_EQ(lastNames(master), (std::vector<std::string>{"ABEL", "BOND", "CARR"}));
}

} // namespace

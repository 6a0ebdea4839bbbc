// SPDX-License-Identifier: MIT
// A small table read once into a map by its key (Query::readKeyedOnce) must find exactly the rows
// that the engine's own `key = :value` (and any further condition) finds, in the same order, and
// never rows of an earlier state of the file.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/Query.h"
#include "db/YearDatabase.h"
#include "support/Fixture.h"

using namespace korva;
using namespace korva::test;

namespace {

// The key column under each rule the engine may compare it by: text under BINARY, text under
// NOCASE, and an INTEGER column (which the map cannot stand in for: the query then runs as written).
constexpr const char* kTables[] = {"KB", "KN", "KI"};

// The values of N of the rows the query finds, in its order, and its count.
struct Found {
    std::vector<std::string> rows;
    int count = 0;
    bool operator==(const Found&) const = default;
};

Found find(Query& q, const std::string& key)
{
    q.setParam("ID", key);
    q.open();
    Found found;
    found.count = q.recordCount();
    for (; !q.eof(); q.next())
        found.rows.push_back(q.asText("N"));
    q.first(); // from the first row again: the same rows
    if (!q.eof()) {
        EXPECT_EQ(q.asText("N"), found.rows.front());
    }
    q.close();
    return found;
}

std::string sqlOf(const std::string& table) { return "SELECT * FROM " + table + " NOT INDEXED WHERE ID = :ID"; }

} // namespace

TEST(KeyedReadTest, FindsWhatTheEnginesConditionFindsInItsOrder)
{
    FixtureDb file("keys.db", false);
    sample::YearDbWriter& w = file.writer();
    w.exec("CREATE TABLE KB (ID TEXT, N TEXT)");
    w.exec("CREATE TABLE KN (ID VARCHAR(20) COLLATE NOCASE, N TEXT)");
    w.exec("CREATE TABLE KI (ID INTEGER, N TEXT)");
    const std::pair<sample::Value, const char*> rows[] = {
        {"S1", "first"}, {"s1", "lower"}, {"S1 ", "padded"}, {sample::Null{}, "null"}, {"S1", "second"},
        {"", "empty"},   {12, "twelve"},  {"12", "text 12"}, {"\xE9t\xE9", "cp1252"},  {"\xC9T\xC9", "upper cp1252"},
    };
    for (const char* table : kTables) {
        for (const auto& [id, n] : rows)
            w.insert(table, {{"ID", id}, {"N", std::string(n)}});
        w.exec(std::string("CREATE INDEX ") + table + "_ID ON " + table + " (ID)");
    }
    w.exec("INSERT INTO KB (ID, N) VALUES (CAST('S1' AS BLOB), 'blob')");
    file.finish();

    YearDatabase db;
    db.setFileName(file.path());
    db.connect();
    const char* keys[] = {"S1", "s1", "S1 ", "", "12", "NONE", "\xE9t\xE9", "\xC9t\xC9"};
    for (bool inTransaction : {true, false}) {
        for (const char* table : kTables) {
            // The key alone, and the key with a condition that the engine checks on the key's rows.
            for (const std::string& sql : {sqlOf(table), sqlOf(table) + " AND N <> :skip"}) {
                Query asWritten(db, sql);
                Query keyed(db, sql);
                keyed.readKeyedOnce({"ID", "ID"});
                for (Query* q : {&asWritten, &keyed})
                    q->setParam("SKIP", "second");
                std::optional<ReadTransaction> reading;
                if (inTransaction)
                    reading.emplace(db);
                for (const char* key : keys) {
                    const Found expected = find(asWritten, key);
                    EXPECT_EQ(find(keyed, key), expected) << sql << " " << key << " " << inTransaction;
                }
            }
        }
    }
}

TEST(KeyedReadTest, ANewReadTransactionSeesTheTableAsItIsThen)
{
    FixtureDb file("keys.db", false);
    file.writer().exec("CREATE TABLE KB (ID TEXT, N TEXT)");
    file.writer().insert("KB", {{"ID", std::string("S1")}, {"N", std::string("before")}});
    file.writer().commit();

    YearDatabase db;
    db.setFileName(file.path());
    db.connect();
    Query keyed(db, sqlOf("KB"));
    keyed.readKeyedOnce({"ID", "ID"});
    {
        const ReadTransaction reading(db);
        EXPECT_EQ(find(keyed, "S1").rows, std::vector<std::string>{"before"});
    }
    file.writer().insert("KB", {{"ID", std::string("S1")}, {"N", std::string("after")}});
    file.writer().commit();
    const ReadTransaction reading(db);
    EXPECT_EQ(find(keyed, "S1").rows, (std::vector<std::string>{"before", "after"}));
}

// SPDX-License-Identifier: MIT
// The SQL text of a query before the engine sees it: parameters, quoted parts, the table name put
// in, the counted text and the table named in messages.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "db/DbError.h"
#include "db/QueryText.h"

using namespace korva;

namespace {

// The message of the DbError that the call throws, or "no error".
template <typename Call>
std::string dbErrorOf(Call call)
{
    try {
        call();
    } catch (const DbError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(QueryText, FinalTextNamesTheTableQuotedAndParametersInUpperCase)
{
    struct Case {
        const char* name;
        std::string sql;
        std::optional<std::string> table;
        std::string text;
        std::string tableIn;
    };
    const Case cases[] = {
        {"table and parameter in any case", "select * from :filespec where RGuid = :rGuid", "T5CD100",
         "select * from \"T5CD100\" where RGuid = :RGUID", "T5CD100"},
        {"the table's bytes as given", "SELECT * FROM :FILESPEC", std::string("t5cm\xe9"), "SELECT * FROM \"t5cm\xe9\"",
         "t5cm\xe9"},
        {"a quote inside the table name doubled", "SELECT * FROM :FILESPEC", std::string("T5\"CM"),
         "SELECT * FROM \"T5\"\"CM\"", "T5\"CM"},
        {"a parameter's value never spliced", "SELECT * FROM :FILESPEC", std::string("X\" WHERE 1 = 1; --"),
         "SELECT * FROM \"X\"\" WHERE 1 = 1; --\"", "X\" WHERE 1 = 1; --"},
        {"no FILESPEC: no table, even when one is set", "SELECT * FROM CLIENT WHERE Id = :id", "T5CM100",
         "SELECT * FROM CLIENT WHERE Id = :ID", ""},
        {"colons inside quoted parts are text", "SELECT ':id', \"a:b\", [c:d], `e:f` FROM T WHERE x = :id",
         std::nullopt, "SELECT ':id', \"a:b\", [c:d], `e:f` FROM T WHERE x = :ID", ""},
        {"FILESPEC inside a quote is text", "SELECT ':FILESPEC' FROM T", std::nullopt, "SELECT ':FILESPEC' FROM T", ""},
        {"a doubled quote in a literal", "SELECT 'it''s :x' || :y", std::nullopt, "SELECT 'it''s :x' || :Y", ""},
        {"a bracket closes only at ]", "SELECT [a\"b:c] FROM T WHERE x = :v", std::nullopt,
         "SELECT [a\"b:c] FROM T WHERE x = :V", ""},
        {"an unclosed quote runs to the end", "SELECT * FROM T WHERE x = 'a :b", std::nullopt,
         "SELECT * FROM T WHERE x = 'a :b", ""},
        {"a colon without a name is text", "SELECT :1, : x, :_x9, x:", std::nullopt, "SELECT :1, : x, :_X9, x:", ""},
        {"a name ends at its first other byte", "WHERE a = :id\xe9 AND b = :ID2", std::nullopt,
         "WHERE a = :ID\xe9 AND b = :ID2", ""},
    };
    for (const Case& c : cases) {
        const FinalSql final = MakeFinalSql(c.sql, c.table ? std::optional<std::string_view>(*c.table) : std::nullopt);
        EXPECT_EQ(final.text, c.text) << c.name;
        EXPECT_EQ(final.table, c.tableIn) << c.name;
    }
}

TEST(QueryText, TableThatCannotBePutInIsAnError)
{
    EXPECT_EQ(dbErrorOf([] { MakeFinalSql("SELECT * FROM :FileSpec", std::nullopt); }),
              "the table parameter FILESPEC has no value");
    const std::string withNul("T5CM\0; DROP TABLE CLIENT", 24);
    EXPECT_EQ(dbErrorOf([&] { MakeFinalSql("SELECT * FROM :FILESPEC", withNul); }),
              "invalid table name: it contains a NUL character");
    EXPECT_EQ(dbErrorOf([&] { QuotedIdentifier(withNul); }), "invalid table name: it contains a NUL character");
}

TEST(QueryText, QuotedIdentifier)
{
    EXPECT_EQ(QuotedIdentifier("CLIENT"), "\"CLIENT\"");
    EXPECT_EQ(QuotedIdentifier(""), "\"\"");
    EXPECT_EQ(QuotedIdentifier("\""), "\"\"\"\"");
    EXPECT_EQ(QuotedIdentifier("a\"\"b c"), "\"a\"\"\"\"b c\"");
}

TEST(QueryText, CountDropsOnlyATrailingOrderByOfPlainNames)
{
    struct Case {
        const char* sql;
        const char* counted; // the text inside SELECT COUNT(*) FROM (...)
    };
    const Case cases[] = {
        {"SELECT * FROM T5BM100 WHERE Void = 0 ORDER BY LastName", "SELECT * FROM T5BM100 WHERE Void = 0"},
        {"select * from t order by lastname, firstname", "select * from t"},
        {"SELECT * FROM T ORDER BY T.LastName DESC", "SELECT * FROM T"},
        {"SELECT * FROM T", "SELECT * FROM T"},
        // The outer ORDER BY goes, the subquery's stays.
        {"SELECT * FROM (SELECT * FROM T ORDER BY A) ORDER BY B", "SELECT * FROM (SELECT * FROM T ORDER BY A)"},
        // Kept whole: a LIMIT or OFFSET changes the count, and anything but names may belong to
        // a subquery, a quoted text or an expression.
        {"SELECT * FROM T ORDER BY LastName LIMIT 2", nullptr},
        {"SELECT * FROM T ORDER BY LastName LIMIT 1 OFFSET 3", nullptr},
        {"SELECT * FROM (SELECT * FROM T ORDER BY LastName LIMIT 1)", nullptr},
        {"SELECT * FROM (SELECT * FROM T ORDER BY LastName)", nullptr},
        {"SELECT * FROM CLIENT WHERE Name1 = 'ZETA '' ORDER BY NAME1'", nullptr},
        {"SELECT * FROM T ORDER BY \"Last Name\"", nullptr},
        {"SELECT * FROM T ORDER BY [LastName]", nullptr},
        {"SELECT * FROM T ORDER BY `LastName`", nullptr},
        {"SELECT * FROM T ORDER BY LENGTH(LastName)", nullptr},
        {"SELECT * FROM T ORDER BY :KEY", nullptr},
    };
    for (const Case& c : cases) {
        const std::string inner = c.counted ? c.counted : c.sql;
        EXPECT_EQ(CountSql(c.sql), "SELECT COUNT(*) FROM (" + inner + ")") << c.sql;
    }
}

TEST(QueryText, TableAfterFromIsThePlainNameOrNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT * FROM CLIENT WHERE Id = :ID", "CLIENT"},
        {"select * from   t5cm100 order by LastName", "t5cm100"},
        {"SELECT Id AS FROM_ID FROM T94C, CLIENT", "T94C"},
        {"SELECT * FROM :FILESPEC", ""},
        {"SELECT * FROM \"T5CM100\"", ""},
        {"SELECT * FROM (SELECT * FROM CLIENT)", ""},
        {"SELECT 1", ""},
        {"SELECT * FROM", ""},
    };
    for (const auto& [sql, table] : cases)
        EXPECT_EQ(TableAfterFrom(sql), table) << sql;
}

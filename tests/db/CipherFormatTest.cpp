// SPDX-License-Identifier: MIT
// The year database's file format: SQLCipher 3's, as the product writes it, whichever SQLCipher
// this program runs on.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sqlcipher/sqlite3.h>

#include <gtest/gtest.h>

#include "db/Query.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "sampledb/SampleGenerator.h"
#include "support/TempDir.h"

using namespace korva;
using namespace korva::test;

namespace {

// Forms to file per master table, read through the run's own master query.
int formsToFile(YearDatabase& db, const std::string& table)
{
    Query master(db, kMasterSql);
    master.setParam("FILESPEC", table);
    master.setParam("REPORTINGSTATE", "DC");
    master.open();
    int forms = 0;
    for (; !master.eof(); master.next()) {
        EXPECT_FALSE(master.asText("LastName").empty()) << table;
        ++forms;
    }
    return forms;
}

std::string engineVersion()
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_stmt* statement = nullptr;
    std::string version = "?";
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return version;
}

} // namespace

// tests/data/FW2019-sqlcipher3.abs was encrypted by Debian 12's sqlcipher shell (SQLCipher 3.4.1,
// tests/data/make-sqlcipher3-fixture). Every engine we build on must read it as it is.
TEST(CipherFormat, ReadsTheFileOfSqlcipher3)
{
    TempDir dir;
    const std::string path = dir.file("FW2019.abs");
    std::filesystem::copy_file(KORVA_SQLCIPHER3_FIXTURE, path);
    YearDatabase db;
    db.setFileName(path);
    db.setPassword(YearDatabase::kPassword);
    ASSERT_NO_THROW(db.connect()) << "SQLCipher " << engineVersion();

    const std::vector<std::pair<std::string, int>> expected{
        {"T5CM100", 3}, {"T5CM101", 1}, {"T5BM102", 1}, {"T5BM103", 1}};
    for (const auto& [table, forms] : expected)
        EXPECT_EQ(formsToFile(db, table), forms) << table;
}

// korva-sample-db writes that format too: the file opens with SQLCipher 3's four settings given
// one by one (not through the compatibility switch that the program uses), and its pages are
// 1 KB.
TEST(CipherFormat, SampleDatabasesAreWrittenInSqlcipher3Format)
{
    TempDir dir;
    const std::string path = dir.file("FW2019.abs");
    sample::SampleOptions options;
    options.clientsPerFamily = 1;
    options.formsPerClient = {2, 2};
    options.sponsors = 1;
    sample::WriteSample(path, options);
    EXPECT_EQ(std::filesystem::file_size(path) % 1024, 0u);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_key(db, YearDatabase::kPassword, 12), SQLITE_OK);
    // SQLCipher 3 knows the first two and ignores the others, which it cannot change.
    const char* settings = "PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000;"
                           "PRAGMA cipher_hmac_algorithm = HMAC_SHA1;"
                           "PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1;";
    EXPECT_EQ(sqlite3_exec(db, settings, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM CLIENT", nullptr, nullptr, nullptr), SQLITE_OK)
        << "SQLCipher " << engineVersion() << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
}

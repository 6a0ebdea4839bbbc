// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include <sqlcipher/sqlite3.h>

#include "db/CipherFormat.h"
#include "db/DbError.h"
#include "db/DerivedKey.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/YearDatabase.h"
#include "support/Fixture.h"

using namespace korva;
using namespace korva::test;

namespace {

// A small year database: client 100 with a few 1095-C forms.
void fillClient100(FixtureDb& file)
{
    file.addClient("100");
    file.addFormTables(Family::C1095, "100");
    for (int i = 0; i < 40; ++i)
        file.writer().insert("T5CM100", FormRow("NAME" + std::to_string(i), "{" + std::to_string(i) + "}"));
    file.finish();
}

std::string randomBytes(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

// Runs the steps of a reader on the file and returns the first error's text.
std::string firstError(const std::string& path, const std::string& password,
                       const std::function<void(YearDatabase&)>& read)
{
    YearDatabase db;
    db.setFileName(path);
    db.setPassword(password);
    try {
        db.connect();
        read(db);
    } catch (const DbError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
        return e.what();
    }
    return "(no error)";
}

void readMaster(YearDatabase& db, const std::string& table, const std::string& field)
{
    Query master(db, kMasterSql);
    master.setParam("FILESPEC", table);
    master.setParam("REPORTINGSTATE", "DC");
    master.open();
    for (; !master.eof(); master.next())
        master.asText(field);
}

void walkClient100(YearDatabase& db) { readMaster(db, "T5CM100", "LastName"); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

// Each kind of bad input gives a DbError that says what is wrong, never a crash, and leaves the
// file's bytes as they were.
TEST(YearDatabaseBadInput, EachBadFileGivesAClearError)
{
    FixtureDb good;
    fillClient100(good);
    const std::string goodBytes = ReadFileBytes(good.path());
    const TempDir& dir = good.dir();

    WriteFileBytes(dir.file("empty.abs"), "");
    WriteFileBytes(dir.file("random.abs"), randomBytes(8192));
    WriteFileBytes(dir.file("short.abs"), randomBytes(10));
    WriteFileBytes(dir.file("truncated.abs"), goodBytes.substr(0, goodBytes.size() / 2));
    WriteFileBytes(dir.file("header.abs"), goodBytes.substr(0, 1024));
    {
        sample::YearDbWriter plain(dir.file("plain.abs"), sample::YearDbWriter::Keying::Plain);
        plain.createProductTables();
    }
    std::filesystem::create_directory(dir.file("folder.abs"));

    struct Case {
        const char* name;
        std::string path;
        std::string password;
        std::function<void(YearDatabase&)> read;
        std::string expected;
    };
    const std::string key = YearDatabase::kPassword;
    const auto none = [](YearDatabase&) {};
    const Case cases[] = {
        {"missing file", dir.file("none.abs"), key, none, dir.file("none.abs") + ": no such file"},
        {"folder", dir.file("folder.abs"), key, none, dir.file("folder.abs") + ": is a folder"},
        {"empty file", dir.file("empty.abs"), key, none, "empty, not a year database"},
        {"random bytes", dir.file("random.abs"), key, none, "file is encrypted or is not a database"},
        {"ten bytes", dir.file("short.abs"), key, none, "not a database"},
        {"truncated", dir.file("truncated.abs"), key, walkClient100, "malformed"},
        {"first page only", dir.file("header.abs"), key, walkClient100, "malformed"},
        {"plain SQLite", dir.file("plain.abs"), key, none, "not an encrypted year database"},
        {"wrong password", good.path(), "KQ7354KQ7355", none, good.path() + ": file is encrypted or is not a database"},
        {"missing table", good.path(), key, [](YearDatabase& db) { readMaster(db, "T5CM101", "LastName"); },
         "no such table: T5CM101"},
        {"missing field", good.path(), key, [](YearDatabase& db) { readMaster(db, "T5CM100", "XYZ"); },
         "T5CM100 in " + good.path() + " has no field XYZ"},
    };
    for (const Case& c : cases) {
        const std::string before = std::filesystem::is_regular_file(c.path) ? ReadFileBytes(c.path) : "";
        const std::string error = firstError(c.path, c.password, c.read);
        EXPECT_TRUE(contains(error, c.expected)) << c.name << ": " << error;
        if (std::filesystem::is_regular_file(c.path)) {
            EXPECT_EQ(ReadFileBytes(c.path), before) << c.name;
        }
        EXPECT_FALSE(std::filesystem::exists(c.path + "-journal")) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.abs"))) << "a read-only open never creates a file";
}

TEST(YearDatabaseConnection, FailedConnectKeepsThePathAndStaysDisconnected)
{
    YearDatabase db;
    db.setFileName("/nonexistent/FW2019.abs");
    EXPECT_THROW(db.connect(), DbError);
    EXPECT_FALSE(db.connected());
    EXPECT_EQ(db.fileName(), "/nonexistent/FW2019.abs");
    std::vector<std::string> names{"stale"};
    db.tableNames(names); // errors swallowed
    EXPECT_TRUE(names.empty());
}

// The key derivation, against the published PBKDF2-HMAC-SHA1 vectors (RFC 6070).
TEST(YearDatabaseKey, DerivesThePublishedVectors)
{
    struct Case {
        std::string password, salt;
        int rounds;
        std::size_t length;
        std::string hex;
    };
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {"password", "salt", 4096, 20, "4b007901b765489abead49d926f721d065a429c1"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case& c : cases) {
        const std::string key = DeriveKey(c.password, c.salt, c.rounds, c.length);
        std::string hex;
        for (unsigned char b : key) {
            static constexpr char kDigits[] = "0123456789abcdef";
            hex += kDigits[b >> 4];
            hex += kDigits[b & 15];
        }
        EXPECT_EQ(hex, c.hex) << c.password << " / " << c.rounds;
    }
}

// The window opens a file twice in a row (a trial open, then the list): the key is derived once
// per file, and the key kept for one file never opens another.
TEST(YearDatabaseKey, DerivesEachFilesKeyOnce)
{
    FixtureDb first, second;
    fillClient100(first);
    fillClient100(second);
    const std::size_t before = KeyDerivations();
    auto readClients = [](const std::string& path, const std::string& password) {
        YearDatabase db;
        db.setFileName(path);
        db.setPassword(password);
        db.connect();
        Query client(db, "SELECT * FROM CLIENT WHERE ID = :ID");
        client.setParam("ID", "100");
        client.open();
        return client.asText("ID");
    };
    EXPECT_EQ(readClients(first.path(), YearDatabase::kPassword), "100");
    EXPECT_EQ(readClients(first.path(), YearDatabase::kPassword), "100");
    EXPECT_EQ(KeyDerivations(), before + 1);
    EXPECT_EQ(readClients(second.path(), YearDatabase::kPassword), "100"); // another salt
    EXPECT_EQ(KeyDerivations(), before + 2);
    // A wrong password is a key of its own, and still fails.
    EXPECT_THROW(readClients(first.path(), "KQ7354KQ7355"), DbError);
    EXPECT_THROW(readClients(first.path(), "KQ7354KQ7355"), DbError);
    EXPECT_EQ(KeyDerivations(), before + 3);
    // The raw key of one file, with its salt, refuses the other file.
    const auto salt = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(kSaltBytes, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    };
    ASSERT_NE(salt(first.path()), salt(second.path()));
    const std::string firstKey = RawKeyFor(YearDatabase::kPassword, salt(first.path()));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(second.path().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_key(raw, firstKey.data(), static_cast<int>(firstKey.size()));
    EXPECT_EQ(sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_NOTADB);
    sqlite3_close_v2(raw);
}

// A whole session of reads leaves the product's file byte for byte as it was.
TEST(YearDatabaseConnection, ReadingNeverChangesTheFile)
{
    FixtureDb file;
    fillClient100(file);
    const std::string before = ReadFileBytes(file.path());
    const auto modified = std::filesystem::last_write_time(file.path());
    {
        YearDatabase db;
        db.setFileName(file.path());
        ReadTransaction transaction(db);
        std::vector<std::string> names;
        db.tableNames(names);
        EXPECT_EQ(names, (std::vector<std::string>{"CLIENT", "T94C", "ALEGROUP", "SPONSOR", "T5CM100", "T5CD100"}));
        Query client(db, kClientSql);
        client.setParam("ID", "100");
        client.open();
        EXPECT_EQ(client.asText("TaxYear"), "2019");
        walkClient100(db);
        transaction.end();
        db.disconnect();
        EXPECT_FALSE(client.isOpen());
        db.connect();
        walkClient100(db);
    }
    EXPECT_EQ(ReadFileBytes(file.path()), before);
    EXPECT_EQ(std::filesystem::last_write_time(file.path()), modified);
}

namespace {

// A second connection, as the product would hold one, that tries to write without waiting.
class ProductWriter {
public:
    explicit ProductWriter(const std::string& path)
    {
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite::KeyYearFile(m_db, YearDatabase::kPassword);
    }
    ~ProductWriter() { sqlite3_close(m_db); }
    int write() { return exec("UPDATE CLIENT SET Memo = 'x'"); }
    int exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

// A statement that was stepped and not reset keeps a shared lock and the product's writes fail:
// our queries release it when their rows are read or they are closed, and a read transaction
// holds it exactly while it lives.
TEST(YearDatabaseConnection, ReadsReleaseTheirLockWhenDone)
{
    FixtureDb file;
    fillClient100(file);
    YearDatabase db;
    db.setFileName(file.path());
    db.connect();
    ProductWriter product(file.path());

    Query master(db, kMasterSql);
    master.setParam("FILESPEC", "T5CM100");
    master.setParam("REPORTINGSTATE", "DC");
    master.open();
    EXPECT_EQ(master.recordCount(), 40);
    EXPECT_EQ(product.write(), SQLITE_BUSY) << "a result being walked holds its lock";
    while (!master.eof())
        master.next();
    EXPECT_EQ(product.write(), SQLITE_OK) << "walked to its end, the query holds no lock";

    master.open();
    master.close();
    EXPECT_EQ(product.write(), SQLITE_OK) << "a closed query holds no lock";

    {
        ReadTransaction transaction(db);
        master.open();
        while (!master.eof())
            master.next();
        EXPECT_EQ(product.write(), SQLITE_BUSY) << "the transaction keeps one state for the whole client";
    }
    EXPECT_EQ(product.write(), SQLITE_OK);
}

TEST(YearDatabaseConnection, QueriesSurviveTheConnectionGoingAway)
{
    FixtureDb file;
    fillClient100(file);
    auto db = std::make_unique<YearDatabase>();
    db->setFileName(file.path());
    Query client(*db, kClientSql);
    client.setParam("ID", "100");
    client.open(); // connects when needed
    EXPECT_TRUE(db->connected());
    EXPECT_EQ(client.recordCount(), 1);
    db.reset();
    EXPECT_FALSE(client.isOpen());
    EXPECT_THROW(client.open(), DbError);
}

// The key ships with the product, so anyone can build a valid file crafted against the engine:
// only plain tables are read and only COUNT is called, whatever the file's schema says.
TEST(YearDatabaseConnection, RefusesAnythingButReadingPlainTables)
{
    FixtureDb file("FW2019.abs", false);
    for (const char* sql :
         {"CREATE TABLE T94C (Id TEXT, Name1 TEXT)", "CREATE VIEW CLIENT AS SELECT printf('%s', Id) AS Id FROM T94C",
          "CREATE VIEW SPONSOR AS SELECT Id FROM T94C"})
        file.writer().exec(sql);
    // The Windows engine is built without FTS3 and R-Tree: a virtual table it cannot even create
    // cannot reach it either, so those cases apply only where the module exists.
    std::vector<std::string> virtualTables;
    for (const auto& [table, sql] : {std::pair{"T5CM200", "CREATE VIRTUAL TABLE T5CM200 USING fts3(LastName)"},
                                     std::pair{"ALEGROUP", "CREATE VIRTUAL TABLE ALEGROUP USING rtree(id, a, b)"}}) {
        try {
            file.writer().exec(sql);
            virtualTables.push_back(table);
        } catch (const std::exception& e) {
            if (!contains(e.what(), "no such module"))
                throw;
        }
    }
#ifndef _WIN32
    EXPECT_EQ(virtualTables.size(), 2u) << "the Linux engine has both modules";
#endif
    file.finish();
    YearDatabase db;
    db.setFileName(file.path());
    db.connect();

    struct Case {
        std::string sql;
        std::string table;
        std::string expected;
    };
    const Case cases[] = {
        {kClientSql, "", "CLIENT is a view, not a table"},
        {kSponsorSql, "", "SPONSOR is a view, not a table"},
        {kALEGroupSql, "", "ALEGROUP is not a plain table"},
        {kMasterSql, "T5CM200", "T5CM200 is not a plain table"},
        {"SELECT upper(Name1) AS N FROM T94C", "", "the function upper is not allowed"},
        {"PRAGMA writable_schema = 1", "", "only reading is allowed"},
        {"ATTACH 'other.db' AS other", "", "only reading is allowed"},
        {"SELECT * FROM temp.sqlite_temp_master", "", "only the year database itself"},
        {"SELECT COUNT(*) AS R FROM T94C", "", "(no error)"},
    };
    for (const Case& c : cases) {
        const bool virtualCase = c.expected.find("is not a plain table") != std::string::npos;
        const std::string virtualName = c.table.empty() ? "ALEGROUP" : c.table;
        if (virtualCase && std::count(virtualTables.begin(), virtualTables.end(), virtualName) == 0)
            continue;
        Query q(db, c.sql);
        q.setParam("ID", "100");
        q.setParam("FILESPEC", c.table);
        q.setParam("REPORTINGSTATE", "DC");
        std::string error = "(no error)";
        try {
            q.open();
        } catch (const DbError& e) {
            error = e.what();
        }
        EXPECT_TRUE(contains(error, c.expected)) << c.sql << ": " << error;
    }
    std::vector<std::string> names;
    db.tableNames(names);
    EXPECT_EQ(std::count(names.begin(), names.end(), "T94C"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "CLIENT"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "T5CM200"), 0);
}

TEST(YearDatabaseConnection, FindsTablesTheProductCreatesWhileConnected)
{
    FixtureDb file;
    fillClient100(file);
    YearDatabase db;
    db.setFileName(file.path());
    db.connect();
    ProductWriter product(file.path());
    ASSERT_EQ(product.exec("CREATE TABLE T5CM300 (Mag INTEGER, Void INTEGER, State TEXT, LastName TEXT)"), SQLITE_OK);
    ASSERT_EQ(product.exec("INSERT INTO T5CM300 VALUES (1, 0, 'DC', 'NEW')"), SQLITE_OK);
    Query master(db, kMasterSql);
    master.setParam("FILESPEC", "t5cm300");
    master.setParam("REPORTINGSTATE", "DC");
    master.open();
    EXPECT_EQ(master.asText("LastName"), "NEW");
}

// The product's indexes serve the look-ups in the per-client tables: a client with 50,000 forms
// must not scan its covered-individual table once per form. The small tables are read without
// theirs (a wrong index there cannot mislead a scan of a few pages).
TEST(YearDatabaseConnection, LookupsUseTheProductsIndexes)
{
    FixtureDb file;
    fillClient100(file);
    YearDatabase db;
    db.setFileName(file.path());
    struct Case {
        std::string sql;
        const char* table;
        bool indexed;
    };
    const Case cases[] = {
        {kClientSql, "CLIENT", false},   {kT94CSql, "T94C", false},     {kALEGroupSql, "ALEGROUP", false},
        {kSponsorSql, "SPONSOR", false}, {kDetailSql, "T5CD100", true}, {kMasterSql, "T5CM100", true},
    };
    for (const auto& [sql, table, indexed] : cases) {
        Query plan(db, std::string("EXPLAIN QUERY PLAN ") + sql);
        for (const char* name : {"ID", "RGUID", "REPORTINGSTATE"})
            plan.setParam(name, "x");
        plan.setParam("FILESPEC", table);
        plan.open();
        std::string details;
        for (; !plan.eof(); plan.next())
            details += plan.asText("detail") + "; ";
        EXPECT_EQ(contains(details, "USING INDEX"), indexed) << sql << ": " << details;
    }
}

// The product writing at the same moment delays a read instead of failing it.
TEST(YearDatabaseConnection, WaitsForTheProductsWriteLock)
{
    FixtureDb file;
    fillClient100(file);
    ProductWriter product(file.path());
    ASSERT_EQ(product.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    std::thread release([&product] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        product.exec("COMMIT");
    });
    YearDatabase db;
    db.setFileName(file.path());
    std::string error;
    try {
        walkClient100(db); // connects while the lock is held
    } catch (const DbError& e) {
        error = e.what();
    }
    release.join();
    EXPECT_EQ(error, "");
}

// A change the product did not finish leaves a hot journal; a read-only connection may not roll
// it back, and must say so instead of reading a half-written file.
TEST(YearDatabaseConnection, InterruptedProductWriteIsReportedAndLeftAlone)
{
    FixtureDb file;
    fillClient100(file);
    const std::string copy = file.dir().file("copy.abs");
    {
        ProductWriter product(file.path());
        ASSERT_EQ(product.exec("PRAGMA cache_size = 10"), SQLITE_OK);
        ASSERT_EQ(product.exec("BEGIN"), SQLITE_OK);
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(product.exec("INSERT INTO T5CM100 SELECT * FROM T5CM100"), SQLITE_OK);
        // Caught in the middle: the file and its journal as a crash would leave them.
        std::filesystem::copy_file(file.path(), copy);
        std::filesystem::copy_file(file.path() + "-journal", copy + "-journal");
        product.exec("ROLLBACK");
    }
    const std::string before = ReadFileBytes(copy);
    const std::string journal = ReadFileBytes(copy + "-journal");
    const std::string error = firstError(copy, YearDatabase::kPassword, walkClient100);
    EXPECT_TRUE(contains(error, copy + ": the product's last change to this file was interrupted")) << error;
    EXPECT_EQ(ReadFileBytes(copy), before);
    EXPECT_EQ(ReadFileBytes(copy + "-journal"), journal);
}

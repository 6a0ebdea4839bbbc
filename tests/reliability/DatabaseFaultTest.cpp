// SPDX-License-Identifier: MIT
// The run while the product holds or changes the year database: a lock released in time only
// delays the run, one held longer is a clear error and no hang; each client's file shows one
// consistent state even while the product writes; a file damaged or replaced after the list was
// read is a clear error with nothing partial written; damage is met where it lies, never with a
// crash; a wrong index never gives a wrong file; and our reading never changes its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "db/PlainImageAccess.h"
#include "reliability/ReliabilitySupport.h"
#include "support/Fixture.h"
#include "transmittal/ClientList.h"

namespace korva::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kClients{"A1", "A2", "A3"};

class DatabaseFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<FixtureDb>();
        WriteClients(*s_db, {{"A1", 3}, {"A2", 300}, {"A3", 2}});
        TempDir reference;
        RecordingHost host;
        ASSERT_EQ(RunClients(s_db->path(), kClients, Family::C1095, FolderText(reference.path().string()), host), "ok");
        for (const std::string& id : kClients)
            s_reference[id] = ReadFileBytes(reference.file(FileOf(id)));
    }
    static void TearDownTestSuite() { s_db.reset(); }

    // A private copy of the fixture that a test may lock, change or damage.
    std::string copyOfDatabase(const std::string& name = "FW2019.abs")
    {
        std::string path = m_work.file(name);
        fs::copy_file(s_db->path(), path);
        return path;
    }
    std::string folderText() const { return FolderText(m_out.path().string()); }
    std::string written(const std::string& id) const { return ReadFileBytes(m_out.file(FileOf(id))); }

    static std::unique_ptr<FixtureDb> s_db;
    static std::map<std::string, std::string> s_reference;
    TempDir m_work;
    TempDir m_out;
};

std::unique_ptr<FixtureDb> DatabaseFaults::s_db;
std::map<std::string, std::string> DatabaseFaults::s_reference;

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The product takes its write lock while the first success message is up; the run's next client
// waits for it. In a child process, so that a hang ends the child and not the suite.
TEST_F(DatabaseFaults, ProductWriteLockDelaysOrStopsTheRun)
{
    struct Case {
        const char* name;
        int releaseAfterMs; // < 0: held until the run has ended
        std::string outcome;
    };
    const std::string db = copyOfDatabase();
    const Case cases[] = {
        {"released within the busy timeout", 300, "ok"},
        {"held past the busy timeout", -1, "error: " + db + ": database is locked"},
    };
    const std::string before = ReadFileBytes(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string outcome = InChild([&] {
            ProductConnection product(db);
            std::thread release;
            RecordingHost host;
            bool locked = false;
            host.onEvent = [&](const std::string& event) {
                if (locked || !event.starts_with(kSavedEvent))
                    return;
                locked = product.exec("BEGIN EXCLUSIVE") == SQLITE_OK;
                if (c.releaseAfterMs >= 0)
                    release = std::thread([&product, ms = c.releaseAfterMs] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                        product.exec("COMMIT");
                    });
            };
            std::string result = RunClients(db, kClients, Family::C1095, folderText(), host);
            if (release.joinable())
                release.join();
            product.exec("ROLLBACK");
            return locked ? result : "the product could not take its lock: " + product.error();
        });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(written("A1"), s_reference["A1"]);
        if (c.outcome == "ok") {
            EXPECT_EQ(written("A2"), s_reference["A2"]);
            EXPECT_EQ(written("A3"), s_reference["A3"]);
        } else {
            EXPECT_EQ(TreeEntries(m_out.path()), std::vector<std::string>{FileOf("A1")});
        }
        fs::remove(m_out.file(FileOf("A2")));
        fs::remove(m_out.file(FileOf("A3")));
    }
    EXPECT_EQ(ReadFileBytes(db), before);
}

// In WAL mode the product can commit while we read. Its changes, made between the count of a
// client's forms and the walk over them, must not reach that client's file: the count in the T
// line, the I lines and the names all come from the state the client's read began with.
TEST_F(DatabaseFaults, ClientFileShowsOneStateWhileTheProductCommits)
{
    const std::string db = copyOfDatabase();
    ProductConnection product(db);
    ASSERT_EQ(product.exec("PRAGMA journal_mode = WAL"), SQLITE_OK) << product.error();
    // The product's first read in WAL mode opens its log: while it has the file open, it is there.
    ASSERT_EQ(product.exec("SELECT COUNT(*) FROM CLIENT"), SQLITE_OK) << product.error();
    std::vector<std::string> commits;
    RecordingHost host;
    host.onEvent = [&](const std::string& event) {
        const char* sql = nullptr;
        if (event == "client A2 300")
            sql = "INSERT INTO T5CMA2 (Mag, Void, State, LastName) VALUES (1, 0, 'DC', 'AAAA');"
                  "UPDATE CLIENT SET Name1 = 'CHANGED' WHERE Id = 'A2'";
        else if (event == "form" && commits.size() == 1)
            sql = "DELETE FROM T5CMA2 WHERE LastName = 'NAME1299'";
        if (sql)
            commits.push_back(product.exec(sql) == SQLITE_OK ? "committed" : product.error());
    };
    EXPECT_EQ(RunClients(db, {"A2"}, Family::C1095, folderText(), host), "ok");
    EXPECT_EQ(commits, (std::vector<std::string>{"committed", "committed"})) << "the product must not be held up";
    EXPECT_EQ(written("A2"), s_reference["A2"]);

    // The next run sees the product's changes.
    host.onEvent = nullptr;
    EXPECT_EQ(RunClients(db, {"A2"}, Family::C1095, folderText(), host), "ok");
    const auto lines = FileLines(written("A2"));
    ASSERT_EQ(lines.size(), 301u);
    EXPECT_EQ(LineValues(lines[0])[3], "CHANGED");
    EXPECT_TRUE(Contains(lines[1], "|AAAA|"));
}

// A database in WAL mode that no program has open has no log beside it: reading it would create
// one (and its "-shm"), so it is refused with the reason, and its folder stays as it was, also
// when the folder is read-only. While the product has it open, the run reads through its log
// (the test above).
TEST_F(DatabaseFaults, DatabaseInWalModeAtRestIsRefusedAndNothingIsCreated)
{
    const std::string db = copyOfDatabase();
    {
        ProductConnection product(db);
        ASSERT_EQ(product.exec("PRAGMA journal_mode = WAL"), SQLITE_OK) << product.error();
    }
    const std::vector<std::string> before = namesIn(m_work.path());
    ASSERT_EQ(before, std::vector<std::string>{"FW2019.abs"}) << "the product's close removes its log";
    for (const fs::perms mode : {fs::perms::owner_all, fs::perms::owner_read | fs::perms::owner_exec}) {
        fs::permissions(m_work.path(), mode);
        RecordingHost host;
        const std::string outcome = RunClients(db, {"A1"}, Family::C1095, folderText(), host);
        fs::permissions(m_work.path(), fs::perms::owner_all);
        EXPECT_TRUE(Contains(outcome, db + ": the database is in write-ahead log (WAL) mode")) << outcome;
        EXPECT_EQ(namesIn(m_work.path()), before);
        EXPECT_TRUE(namesIn(m_out.path()).empty());
    }
}

std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

// Overwrites a few bytes at `offset` from the end of the file, in place.
void damageAt(const std::string& path, std::streamoff offset)
{
    std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(offset, std::ios::end);
    bytes.write("damage", 6);
}

void replaceFile(const std::string& path, const std::string& bytes)
{
    const std::string next = path + ".new";
    WriteFileBytes(next, bytes);
    fs::rename(next, path);
}

// The list is read, then the file changes under the open connection, then the run starts (the
// window keeps its connection open between the two). Whatever the damage, the run stops with a
// clear error, writes no partial or wrong file, and leaves the file's bytes as it found them.
TEST_F(DatabaseFaults, FileDamagedOrReplacedAfterTheListIsAClearError)
{
    FixtureDb other("other.abs");
    WriteClients(other, {{"A1", 1}});
    const std::string otherBytes = ReadFileBytes(other.path());

    const std::string kMalformed = ": database disk image is malformed; the product's repair may help";
    const std::string kReplaced = ": the file was replaced or removed after it was opened; open the database again";
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
        std::string reason;
    };
    const Case cases[] = {
        {"emptied in place", [](const std::string& path) { fs::resize_file(path, 0); }, ": no such table: CLIENT"},
        {"cut to its first page in place", [](const std::string& path) { fs::resize_file(path, 1024); }, kMalformed},
        {"overwritten in place",
         [](const std::string& path) {
             const std::string bytes = ReadFileBytes(path);
             const std::size_t from = 1024;
             WriteFileBytes(path, bytes.substr(0, from) + randomBytes(bytes.size() - from, 3));
         },
         kMalformed},
        {"replaced by another year database", [&](const std::string& path) { replaceFile(path, otherBytes); },
         kReplaced},
        {"replaced by random bytes",
         [](const std::string& path) { replaceFile(path, randomBytes(std::size_t{64} * 1024, 5)); }, kReplaced},
        {"removed", [](const std::string& path) { fs::remove(path); }, kReplaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = copyOfDatabase(std::string(c.name) + ".abs");
        TempDir out;
        YearDatabase db;
        db.setFileName(path);
        YearQueries queries(db);
        std::vector<std::string> ids;
        for (const ClientListEntry& entry : ListClients(db, queries.ABSQuery1, "T5CM"))
            ids.push_back(entry.id);
        ASSERT_EQ(ids, kClients);
        c.damage(path);
        const std::string damaged = fs::exists(path) ? ReadFileBytes(path) : "(none)";

        RecordingHost host;
        const std::string outcome = RunOutcome([&] {
            WriteTransmittals(db, queries, host, Family::C1095, {{"A1", true}, {"A2", true}, {"A3", true}},
                              FolderText(out.path().string()));
        });
        EXPECT_EQ(outcome, "error: " + path + c.reason);
        EXPECT_TRUE(TreeEntries(out.path()).empty()) << "nothing may be written from a changed file";
        EXPECT_EQ(fs::exists(path) ? ReadFileBytes(path) : "(none)", damaged);
    }
}

// Two 1095-C clients with the same last names stored in another row order, every form
// self-insured with covered individuals, T94C and ALEGROUP rows; a 1095-B client with sponsors.
void writeIndexedClients(FixtureDb& file)
{
    const std::vector<std::string> names{"MILLER", "ADAMS", "YOUNG", "BAKER", "CLARK", "ADAMS"};
    const std::vector<std::string> firsts{"ANN", "ZOE", "BEN", "YVES", "CAL", "XAVI"};
    for (const std::string id : {"OK", "D1", "ZZ"}) {
        file.addClient(id);
        file.writer().insert("T94C", {{"Id", id}, {"TotalALE", 7}, {"JTDMECY", 1}, {"JTDFTC", 40}, {"JTDTEC", 44}});
        file.writer().insert("ALEGROUP", {{"ClientID", id}, {"Name1", "MEMBER OF " + id}, {"TIN", "520000002"}});
        file.addFormTables(Family::C1095, id);
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::size_t i = id == "D1" ? k : names.size() - 1 - k;
            const std::string rguid = "{" + id + std::to_string(i) + "}";
            file.writer().insert("T5CM" + id, FormRow(names[i], rguid, {{"FirstName", firsts[i]}, {"SelfInsured", 1}}));
            for (const char* covered : {"WEST", "EAST"})
                file.writer().insert("T5CD" + id, CoveredRow(rguid, covered + std::to_string(i)));
        }
    }
    for (const std::string sponsor : {"S1", "S2"})
        file.writer().insert("SPONSOR", {{"Id", sponsor}, {"EIN", "520000009"}, {"Name1", "SPONSOR " + sponsor}});
    file.addFormTables(Family::B1095, "D1");
    file.writer().insert("T5BMD1", FormRow("ADAMS", "{B1}", {{"OriginOfPolicy", "A"}, {"SponsorID", "S2"}}));
    file.writer().insert("T5BMD1", FormRow("BAKER", "{B2}", {{"OriginOfPolicy", "B"}, {"SponsorID", "S1"}}));
}

// Swaps the pages of two indexes through the product's own schema table: both stay sound b-trees.
void swapIndexes(FixtureDb& file, const std::string& index, const std::string& other)
{
    auto& w = file.writer();
    w.exec("PRAGMA writable_schema = ON");
    w.exec("CREATE TEMP TABLE roots AS SELECT name, rootpage FROM sqlite_master WHERE name IN ('" + index + "', '" +
           other + "')");
    w.exec("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM roots WHERE name = '" + other +
           "') WHERE name = '" + index + "'");
    w.exec("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM roots WHERE name = '" + index +
           "') WHERE name = '" + other + "'");
    w.exec("DROP TABLE roots");
    w.exec("PRAGMA writable_schema = OFF");
}

// Indexes that are sound b-trees holding the wrong entries: the engine's structural check passes
// them, and reading through them gives other rows, rows in another order, or none. A client read
// through such an index gets no file and the run stops, naming the index; earlier clients' files
// stay. The small tables are read without their indexes, so a wrong index there changes nothing.
TEST(DamagedIndex, AWrongIndexNeverGivesAWrongFile)
{
    TempDir reference;
    {
        FixtureDb sound;
        writeIndexedClients(sound);
        sound.finish();
        RecordingHost host;
        for (Family family : {Family::C1095, Family::B1095}) {
            const std::vector<std::string> ids =
                family == Family::C1095 ? std::vector<std::string>{"OK", "D1"} : std::vector<std::string>{"D1"};
            ASSERT_EQ(RunClients(sound.path(), ids, family, FolderText(reference.path().string()), host), "ok");
        }
    }
    struct Case {
        const char* name;
        std::string index;
        std::string other;
        Family family;
        std::string refused;        // the index named in the refusal; empty: the files are the sound ones
        bool engineMeetsIt = false; // the engine's own error instead: an entry names a row the table lacks
    };
    const Case cases[] = {
        {"covered individuals' RGuid and LastName indexes", "T5CDD1_RGuid", "T5CDD1_LastName", Family::C1095,
         "T5CDD1_RGuid"},
        {"covered individuals' RGuid indexes of two clients", "T5CDD1_RGuid", "T5CDZZ_RGuid", Family::C1095,
         "T5CDD1_RGuid"},
        {"forms' LastName indexes of two clients", "T5CMD1_LastName", "T5CMZZ_LastName", Family::C1095,
         "T5CMD1_LastName"},
        {"forms' LastName index and one of the first names' order", "T5CMD1_LastName", "T5CMD1_FirstName",
         Family::C1095, "T5CMD1_LastName"},
        {"forms' LastName index and one of a part of the forms", "T5CMD1_LastName", "T5CMD1_Part", Family::C1095,
         "T5CMD1_LastName"},
        {"covered individuals' RGuid index and one of twice as many rows", "T5CDD1_RGuid", "TWICE_RGuid", Family::C1095,
         "T5CDD1_RGuid", true},
        {"CLIENT's index and SPONSOR's", "CLIENT_Id", "SPONSOR_Id", Family::B1095, ""},
        {"T94C's index and ALEGROUP's", "T94C_Id", "ALEGROUP_ClientID", Family::C1095, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDb file;
        writeIndexedClients(file);
        file.writer().exec("CREATE INDEX \"T5CMD1_FirstName\" ON \"T5CMD1\" (\"FirstName\")");
        file.writer().exec("CREATE INDEX \"T5CMD1_Part\" ON \"T5CMD1\" (\"LastName\") WHERE \"LastName\" <> 'BAKER'");
        file.writer().exec("CREATE TABLE TWICE AS SELECT * FROM \"T5CDD1\" UNION ALL SELECT * FROM \"T5CDD1\"");
        file.writer().exec("CREATE INDEX \"TWICE_RGuid\" ON TWICE (\"RGuid\")");
        swapIndexes(file, c.index, c.other);
        file.finish();

        TempDir out;
        RecordingHost host;
        const std::vector<std::string> ids =
            c.family == Family::C1095 ? std::vector<std::string>{"OK", "D1"} : std::vector<std::string>{"D1"};
        const std::string outcome = RunClients(file.path(), ids, c.family, FolderText(out.path().string()), host);
        if (c.refused.empty()) {
            EXPECT_EQ(outcome, "ok");
            for (const std::string& id : ids) {
                const std::string name = TransmittalFileName(id, NamesOf(c.family).formText);
                EXPECT_EQ(ReadFileBytes(out.file(name)), ReadFileBytes(reference.file(name))) << id;
            }
            continue;
        }
        const std::string table = c.refused.substr(0, c.refused.find('_'));
        EXPECT_EQ(outcome, c.engineMeetsIt ? "error: " + file.path() +
                                                 ": database disk image is malformed; the product's repair may help"
                                           : "error: the index " + c.refused + " of " + table + " in " + file.path() +
                                                 " looks damaged; the product's repair may help");
        EXPECT_EQ(TreeEntries(out.path()), std::vector<std::string>{FileOf("OK")}) << "no file of the damaged client";
        EXPECT_EQ(ReadFileBytes(out.file(FileOf("OK"))), ReadFileBytes(reference.file(FileOf("OK"))));
    }
}

// Writing and listing do not scan the whole file first: the engine meets damage where it lies and
// stops there with an error, never a crash (the fuzzer's crafted image once crashed an older
// engine). Damage in the last client's pages stops the run at that client, naming the file and
// the product's repair; the earlier client's file stays. Damage outside what the run reads is not
// met by it; the engine's structural check (the pre-filing check's) finds it in the table it
// lies in, and only there.
TEST(DamagedStructure, DamageIsMetWhereItLiesAndNeverCrashes)
{
    const std::string kDamaged = ": database disk image is malformed; the product's repair may help";
    TempDir out;
    {
        FixtureDb file;
        WriteClients(file, {{"A1", 2}, {"Z9", 300}}); // Z9's forms fill the last pages
        damageAt(file.path(), -300);
        RecordingHost host;
        EXPECT_EQ(RunClients(file.path(), {"A1", "Z9"}, Family::C1095, FolderText(out.path().string()), host),
                  "error: " + file.path() + kDamaged);
        EXPECT_EQ(TreeEntries(out.path()), std::vector<std::string>{FileOf("A1")});
    }
    {
        FixtureDb file;
        file.addClient("A1");
        file.addFormTables(Family::C1095, "A1");
        file.writer().insert("T5CMA1", FormRow("ADAMS", "{1}"));
        // A table of its own at the end of the file, never read for a client.
        file.writer().exec("CREATE TABLE JUNK (N INTEGER, T TEXT)");
        for (int i = 0; i < 400; ++i)
            file.writer().insert("JUNK", {{"N", i}, {"T", std::string(200, 'x')}});
        file.finish();
        damageAt(file.path(), -300);
        RecordingHost host;
        EXPECT_EQ(RunClients(file.path(), {"A1"}, Family::C1095, FolderText(out.path().string()), host), "ok");
        YearDatabase db;
        db.setFileName(file.path());
        EXPECT_EQ(db.quickCheck({"T5CMA1", "T5CDA1", YearDatabase::kSchemaTable}), "");
        EXPECT_NE(db.quickCheck({"T5CMA1", "JUNK"}).find("in table JUNK: "), std::string::npos);
    }

    // The crafted image, list and run of each family, in a child: a crash fails this test
    // instead of ending the suite.
    TempDir dir;
    const std::string copy = dir.file("crafted.db");
    fs::copy_file(KORVA_BTREE_CRASH_IMAGE, copy);
    fs::create_directory(dir.file("out"));
    const std::string outcome = InChild([&] {
        YearDatabase db;
        db.setFileName(copy);
        PlainImageAccess::allow(db);
        YearQueries queries(db);
        std::string said;
        for (Family family : {Family::C1095, Family::B1095}) {
            said += RunOutcome([&] { ListClients(db, queries.ABSQuery1, NamesOf(family).masterPrefix); }) + "\n";
            RecordingHost host;
            said += RunOutcome([&] {
                        WriteAllTransmittals(db, queries, host, family, FolderText(dir.path().string() + "/out"));
                    }) +
                    "\n";
        }
        return said;
    });
    const std::string damaged = "error: " + copy + kDamaged + "\n";
    EXPECT_EQ(outcome, "ok\n" + damaged + damaged + damaged);
}

} // namespace
} // namespace korva::test

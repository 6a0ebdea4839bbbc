// SPDX-License-Identifier: MIT
// The run while the product holds or changes the year database: a lock released in time only
// delays the run, one held longer is a clear error and no hang; each client's file shows one
// consistent state even while the product writes; a file damaged or replaced after the list was
// read is a clear error with nothing partial written; a file whose structure fails the engine's
// own check is not read at all; and our reading never changes its bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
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
        const std::string path = m_work.file(name);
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

std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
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

    const std::string kMalformed = ": database disk image is malformed";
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
        {"replaced by random bytes", [](const std::string& path) { replaceFile(path, randomBytes(64 * 1024, 5)); },
         kReplaced},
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

// A LastName index that lacks one of the client's forms (what `PRAGMA quick_check` reports as a
// missing index entry): the count in the T line says 2 forms, the walk in last-name order finds 1.
// The file is not written, and the message names the client and both numbers. The fixture builds
// the index as a partial one that leaves BAKER out, then makes the schema call it a full index.
TEST(DamagedIndex, AFormMissingFromTheLastNameIndexStopsTheClientWithBothNumbers)
{
    FixtureDb file;
    file.addClient("D1");
    file.addClient("OK");
    file.addFormTables(Family::C1095, "D1");
    file.addFormTables(Family::C1095, "OK");
    const std::string index = "CREATE INDEX \"T5CMD1_LastName\" ON \"T5CMD1\" (\"LastName\")";
    file.writer().exec("DROP INDEX \"T5CMD1_LastName\"");
    file.writer().exec(index + " WHERE \"LastName\" <> 'BAKER'");
    for (const char* name : {"ADAMS", "BAKER"}) {
        file.writer().insert("T5CMD1", FormRow(name, std::string("{") + name + "}"));
        file.writer().insert("T5CMOK", FormRow(name, std::string("{") + name + "}"));
    }
    file.writer().exec("PRAGMA writable_schema = ON");
    file.writer().exec("UPDATE sqlite_master SET sql = '" + index + "' WHERE name = 'T5CMD1_LastName'");
    file.finish();

    TempDir out;
    RecordingHost host;
    const std::string outcome =
        RunClients(file.path(), {"OK", "D1"}, Family::C1095, FolderText(out.path().string()), host);
    // Newer engines (SQLCipher 4) count index entries in their structural check: the whole file is
    // then refused before any client is read. Older ones (SQLCipher 3) leave it to the count.
    const std::string refused = "error: " + file.path() + ": the file is damaged (";
    if (outcome.starts_with(refused)) {
        EXPECT_NE(outcome.find("T5CMD1_LastName"), std::string::npos) << outcome;
        EXPECT_TRUE(TreeEntries(out.path()).empty());
        return;
    }
    EXPECT_EQ(outcome, "error: Client D1: the year database counts 2 forms to file but gives 1 when read in order; "
                       "it looks damaged, and the product's repair may help");
    EXPECT_EQ(TreeEntries(out.path()), std::vector<std::string>{FileOf("OK")}) << "no file of the damaged client";
}

// A file whose structure fails the engine's own check is refused at the first read, by the list
// and by the run alike, before any client is read: damage far from the clients' pages, and a
// crafted image on which the engine itself crashed when the run read the forms (the fuzzer found
// it; the key is the product's, so anyone can write such a file).
TEST(DamagedStructure, AFileThatFailsTheEnginesCheckIsNotRead)
{
    TempDir dir;
    FixtureDb file;
    file.addClient("A1");
    file.addFormTables(Family::C1095, "A1");
    file.writer().insert("T5CMA1", FormRow("ADAMS", "{1}"));
    // A table of its own at the end of the file, never read for a client.
    file.writer().exec("CREATE TABLE JUNK (N INTEGER, T TEXT)");
    for (int i = 0; i < 400; ++i)
        file.writer().insert("JUNK", {{"N", i}, {"T", std::string(200, 'x')}});
    file.finish();
    const std::string far = file.path();
    {
        std::fstream bytes(far, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(-300, std::ios::end);
        bytes.write("damage", 6);
    }
    struct Case {
        const char* name;
        std::string path;
        bool plain;
    };
    const Case cases[] = {
        {"damage far from the clients", far, false},
        {"crafted image that crashed the engine", KORVA_BTREE_CRASH_IMAGE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = dir.file(std::string("copy of ") + c.name);
        fs::copy_file(c.path, copy);
        TempDir out;
        // In a child: a crash of the engine fails this test instead of ending the whole suite.
        const std::string outcome = InChild([&] {
            YearDatabase db;
            db.setFileName(copy);
            if (c.plain)
                PlainImageAccess::allow(db);
            YearQueries queries(db);
            std::string said;
            for (Family family : {Family::C1095, Family::B1095}) {
                said += RunOutcome([&] { ListClients(db, queries.ABSQuery1, NamesOf(family).masterPrefix); }) + "\n";
                RecordingHost host;
                said += RunOutcome([&] {
                            WriteTransmittals(db, queries, host, family, {{"A1", true}, {"100", true}, {"103", true}},
                                              FolderText(out.path().string()));
                        }) +
                        "\n";
            }
            return said;
        });
        // The list and the run of each family, each refused in the same words.
        std::istringstream lines(outcome);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            EXPECT_TRUE(line.starts_with("error: " + copy + ": the file is damaged (")) << line;
            EXPECT_TRUE(line.ends_with("); nothing is read from it; the product's repair may help")) << line;
        }
        EXPECT_EQ(count, 4) << outcome;
        EXPECT_TRUE(TreeEntries(out.path()).empty());
    }
}

} // namespace
} // namespace korva::test

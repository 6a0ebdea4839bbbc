// SPDX-License-Identifier: MIT
#include "transmittal/TransmittalRun.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <sqlcipher/sqlite3.h>

#include <gtest/gtest.h>

#include "db/CipherFormat.h"
#include "db/DbError.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "platform/Platform.h"
#include "run/RecordingHost.h"
#include "run/RunFixture.h"
#include "support/TempDir.h"
#include "transmittal/ClientLines.h"
#include "transmittal/ClientList.h"
#include "transmittal/TransmittalFile.h"
#include "util/Errors.h"
#include "util/Escape.h"

namespace korva {
namespace {

using test::ReadFileBytes;
using test::RecordingHost;
using test::TempDir;

const std::string kSaved = "saved ";

std::vector<std::string> splitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "the last line must end in CR LF";
    return lines;
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dbFolder = std::make_unique<TempDir>();
        test::WriteRunFixture(DbPath());
    }
    static void TearDownTestSuite() { s_dbFolder.reset(); }
    static std::string DbPath() { return s_dbFolder->file("FW2019.abs"); }

    void SetUp() override
    {
        m_db.setFileName(DbPath());
        m_db.connect();
    }

    std::string folderText() const { return FolderText(m_out.path().string()); }
    std::string pathOf(const std::string& id, const char* form = "1095C") const
    {
        return folderText() + TransmittalFileName(id, form);
    }
    void run(const std::vector<ClientItem>& items, Family family = Family::C1095)
    {
        WriteTransmittals(m_db, m_queries, m_host, family, items, folderText());
    }
    void expectAllClosed()
    {
        for (const Query* q : {&m_queries.ABSQuery1, &m_queries.ClientSQL, &m_queries.T94CSQL, &m_queries.ALEGroupSQL,
                               &m_queries.MasterSQL, &m_queries.DetailSQL, &m_queries.SponsorSQL})
            EXPECT_FALSE(q->isOpen()) << q->sql();
    }

    static std::unique_ptr<TempDir> s_dbFolder;
    TempDir m_out;
    YearDatabase m_db;
    YearQueries m_queries{m_db};
    RecordingHost m_host;
};

std::unique_ptr<TempDir> RunTest::s_dbFolder;

// Checked clients in list order, unchecked ones skipped, a client whose forms are all void gets
// its T line alone; the host hears of each client with its form count, of each form and of each
// saved file, in that order.
TEST_F(RunTest, WritesEachCheckedClientInListOrder)
{
    std::string client;
    m_host.onEvent = [&](const std::string& event) {
        // Each file is on disk before its message is up, and not before: its lines go into the
        // save's temporary file as they are built, and the file appears once they are all read.
        if (event.starts_with(kSaved)) {
            EXPECT_TRUE(std::filesystem::exists(event.substr(kSaved.size()))) << event;
        }
        if (event.starts_with("client "))
            client = event.substr(7, event.find(' ', 7) - 7);
        if (event == "form") {
            EXPECT_FALSE(std::filesystem::exists(pathOf(client))) << client;
        }
    };
    run({{"10", true}, {"2", false}, {"VOID", true}, {"b5", true}, {"C3", false}});

    EXPECT_EQ(m_host.events, (std::vector<std::string>{"started", "client 10 2", "form", "form", kSaved + pathOf("10"),
                                                       "client VOID 0", kSaved + pathOf("VOID"), "client b5 1", "form",
                                                       kSaved + pathOf("b5"), "ended"}));
    EXPECT_EQ(folderEntries(m_out.path()),
              (std::vector<std::string>{"10_2019_1095C_DC.txt", "VOID_2019_1095C_DC.txt", "b5_2019_1095C_DC.txt"}));

    const auto lines = splitLines(ReadFileBytes(pathOf("10")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 2), "T|");
    // I lines in last-name order, only the forms to file.
    EXPECT_EQ(lines[1].substr(0, 2), "I|");
    EXPECT_NE(lines[1].find("ADAMS"), std::string::npos);
    EXPECT_NE(lines[2].find("LEE"), std::string::npos);

    const auto voided = splitLines(ReadFileBytes(pathOf("VOID")));
    ASSERT_EQ(voided.size(), 1u);
    EXPECT_EQ(voided[0].substr(0, 2), "T|");
    expectAllClosed();
}

// Writing every listed client reads each client table once; the files and the events are those
// of the run with the whole list checked, for both families.
TEST_F(RunTest, WriteAllIsTheRunOfTheWholeList)
{
    for (const Family family : {Family::C1095, Family::B1095}) {
        const char* form = family == Family::C1095 ? "1095C" : "1095B";
        TempDir all, checked;
        RecordingHost allHost, checkedHost;
        WriteAllTransmittals(m_db, m_queries, allHost, family, FolderText(all.path().string()));
        std::vector<ClientItem> items;
        for (const ClientListEntry& entry : ListClients(m_db, m_queries.ABSQuery1, NamesOf(family).masterPrefix))
            items.push_back({entry.id, true});
        ASSERT_FALSE(items.empty());
        WriteTransmittals(m_db, m_queries, checkedHost, family, items, FolderText(checked.path().string()));

        std::vector<std::string> expected = checkedHost.events;
        for (std::string& event : expected) {
            if (event.starts_with(kSaved))
                event = std::string(kSaved)
                            .append(FolderText(all.path().string()))
                            .append(std::filesystem::path(event).filename().string());
        }
        EXPECT_EQ(allHost.events, expected);
        EXPECT_EQ(folderEntries(all.path()), folderEntries(checked.path()));
        for (const ClientItem& item : items)
            EXPECT_EQ(ReadFileBytes(all.file(TransmittalFileName(item.id, form))),
                      ReadFileBytes(checked.file(TransmittalFileName(item.id, form))))
                << item.id;
        expectAllClosed();
    }
}

// A stop asked for while a client is written ends the run before the next one: that client's
// file is finished and kept, no later client is begun, and the end is reported as a stop. The
// same holds for the run of the whole list.
TEST_F(RunTest, AStopRequestEndsTheRunBetweenClients)
{
    const std::vector<ClientItem> items{{"10", true}, {"2", false}, {"VOID", true}, {"b5", true}};
    struct Case {
        int stopAfterFiles;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {0, {}},
        {1, {"10_2019_1095C_DC.txt"}},
        {2, {"10_2019_1095C_DC.txt", "VOID_2019_1095C_DC.txt"}},
    };
    for (const Case& c : cases) {
        TempDir out;
        const std::string folder = FolderText(out.path().string());
        RecordingHost host;
        host.stopAfterFiles = c.stopAfterFiles;
        WriteTransmittals(m_db, m_queries, host, Family::C1095, items, folder);
        EXPECT_EQ(folderEntries(out.path()), c.files) << c.stopAfterFiles;
        EXPECT_EQ(host.savedFiles, c.stopAfterFiles);
        EXPECT_EQ(host.events.back(), "stopped");
        EXPECT_FALSE(host.events[host.events.size() - 2].starts_with("client ")) << "a client begun and dropped";
        expectAllClosed();

        TempDir all;
        RecordingHost allHost;
        allHost.stopAfterFiles = c.stopAfterFiles;
        WriteAllTransmittals(m_db, m_queries, allHost, Family::C1095, FolderText(all.path().string()));
        EXPECT_EQ(folderEntries(all.path()).size(), static_cast<std::size_t>(c.stopAfterFiles));
        EXPECT_EQ(allHost.events.back(), "stopped");
    }
}

// The family decides the master table, the 1094-C queries and the file name.
TEST_F(RunTest, FamilyChoosesTablesQueriesAndFileName)
{
    struct Case {
        Family family;
        const char* form;
        std::size_t lines;
        bool c1094Open;
    };
    for (const Case& c : {Case{Family::B1095, "1095B", 2, false}, Case{Family::C1095, "1095C", 3, true}}) {
        SCOPED_TRACE(c.form);
        bool checked = false;
        // The client is reported with every query of the client open.
        m_host.onEvent = [&](const std::string& event) {
            if (!event.starts_with("client "))
                return;
            EXPECT_EQ(m_queries.T94CSQL.isOpen(), c.c1094Open);
            EXPECT_EQ(m_queries.ALEGroupSQL.isOpen(), c.c1094Open);
            EXPECT_TRUE(m_queries.MasterSQL.isOpen());
            checked = true;
        };
        run({{"10", true}}, c.family);
        EXPECT_TRUE(checked);
        expectAllClosed();
        EXPECT_EQ(splitLines(ReadFileBytes(pathOf("10", c.form))).size(), c.lines);
    }
}

// A missing or doubled client row ends the run through ErrorAbort: files already written stay,
// nothing after the failing client is written, and the window is restored.
TEST_F(RunTest, ClientWithoutSingleRowEndsRun)
{
    struct Case {
        const char* id;
        const char* why;
    };
    for (const auto& [id, why] : {Case{"NOCL", "not found"}, Case{"DUP", "has 2 CLIENT rows for 2019"}}) {
        SCOPED_TRACE(id);
        TempDir out;
        m_host.events.clear();
        const std::string folder = FolderText(out.path().string());
        EXPECT_THROW(
            WriteTransmittals(m_db, m_queries, m_host, Family::C1095, {{"10", true}, {id, true}, {"b5", true}}, folder),
            SilentAbort);
        const std::string message = "error Client " + std::string(id) + " " + why + ".";
        const auto at = std::find(m_host.events.begin(), m_host.events.end(), message);
        ASSERT_NE(at, m_host.events.end());
        // Nothing of the failing client was shown before its error.
        EXPECT_EQ(*std::prev(at), kSaved + folder + "10_2019_1095C_DC.txt");
        EXPECT_EQ(std::vector<std::string>(at + 1, m_host.events.end()), std::vector<std::string>{"failed"});
        EXPECT_EQ(folderEntries(out.path()), std::vector<std::string>{"10_2019_1095C_DC.txt"});
        expectAllClosed();
    }
}

// An id that cannot be a file name inside the chosen folder ends the run before the client is
// read, and nothing is written in the folder or beside it.
TEST_F(RunTest, IdThatIsNoFileNameEndsRun)
{
    const std::filesystem::path folder = m_out.path() / "out";
    std::filesystem::create_directory(folder);
    for (const std::string& id : std::vector<std::string>{"../x", "a/b", "a\\b", "c:d", "*", "?", "q\"t", "<", ">", "|",
                                                          "tab\tx", std::string("nul\0x", 5), "\x7f", ".", "..", ""}) {
        SCOPED_TRACE(id);
        m_host.events.clear();
        EXPECT_THROW(WriteTransmittals(m_db, m_queries, m_host, Family::C1095, {{"10", false}, {id, true}, {"2", true}},
                                       FolderText(folder.string())),
                     SilentAbort);
        EXPECT_EQ(m_host.events, (std::vector<std::string>{"started",
                                                           "error Client " + EscapeControlBytes(id) +
                                                               " cannot be written: its id is not a valid file name.",
                                                           "failed"}));
        EXPECT_EQ(folderEntries(m_out.path()), std::vector<std::string>{"out"});
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

// Any other error (a missing form table, a folder that cannot take the file) passes on after
// the clean-up, with no dialog of the run's own.
TEST_F(RunTest, OtherErrorsPassOnAfterCleanUp)
{
    struct Case {
        const char* id;
        std::string folderText;
    };
    for (const Case& c : {Case{"NOTAB", folderText()}, Case{"10", FolderText((m_out.path() / "missing").string())}}) {
        SCOPED_TRACE(c.id);
        m_host.events.clear();
        EXPECT_THROW(
            WriteTransmittals(m_db, m_queries, m_host, Family::C1095, {{c.id, true}, {"2", true}}, c.folderText),
            KorvaError);
        ASSERT_FALSE(m_host.events.empty());
        EXPECT_EQ(m_host.events.back(), "failed");
        for (const std::string& event : m_host.events)
            EXPECT_FALSE(event.starts_with(kSaved) || event.starts_with("message ")) << event;
        EXPECT_TRUE(std::filesystem::is_empty(m_out.path()));
        expectAllClosed();
    }
}

// The open year database is never a target, under a client's file name in the output folder (a
// hard link there) or any other: the run ends before anything is written.
TEST_F(RunTest, TheOpenYearDatabaseIsNeverReplaced)
{
    const std::string before = ReadFileBytes(DbPath());
    std::filesystem::create_hard_link(DbPath(), pathOf("10"));
    try {
        run({{"2", true}, {"10", true}});
        ADD_FAILURE() << "the database was replaced";
    } catch (const KorvaError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write " + pathOf("10") + ": it is the year database that is open; choose another folder");
    }
    EXPECT_EQ(ReadFileBytes(DbPath()), before);
    EXPECT_EQ(m_host.events.back(), "failed");
}

// An existing file is replaced without a question, and a second run writes the same bytes.
TEST_F(RunTest, RepeatedRunOverwritesWithSameBytes)
{
    test::WriteFileBytes(pathOf("10"), std::string(20000, 'x') + "\r\n");
    run({{"10", true}});
    const std::string first = ReadFileBytes(pathOf("10"));
    EXPECT_EQ(first.substr(0, 2), "T|");
    run({{"10", true}});
    EXPECT_EQ(ReadFileBytes(pathOf("10")), first);
    EXPECT_EQ(folderEntries(m_out.path()), std::vector<std::string>{"10_2019_1095C_DC.txt"});
}

// While a message waits for the user, the run holds no lock on the product's data: the product
// can write (an exclusive lock is granted at once).
TEST_F(RunTest, NoLockHeldWhileMessageIsUp)
{
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DbPath().c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite::KeyYearFile(writer, YearDatabase::kPassword);
    int messages = 0;
    m_host.onEvent = [&](const std::string& event) {
        if (!event.starts_with(kSaved) && !event.starts_with("error "))
            return;
        ++messages;
        EXPECT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(writer);
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    EXPECT_THROW(run({{"10", true}, {"DUP", true}}), SilentAbort);
    EXPECT_EQ(messages, 2); // the success message and the doubled-row error
    sqlite3_close(writer);
}

// A second consumer of a client's lines sees exactly the file's lines, with the record numbers
// and the values as written (one per value the layout gave, joined they are the line).
TEST_F(RunTest, ClientLinesAreTheFilesLines)
{
    struct Seen : LineConsumer {
        std::string opened;
        std::vector<int> numbers;
        std::string lines;
        void clientOpened(const std::string& id, int forms) override { opened = id + " " + std::to_string(forms); }
        void lineBuilt(BuiltLine& built) override
        {
            numbers.push_back(built.recordNumber);
            const Fields written = built.writtenValues();
            EXPECT_EQ(written.size(), built.fields.size());
            std::string joined;
            for (const std::string& value : written)
                joined += value + "|";
            EXPECT_EQ(joined, built.line);
            lines += built.line + "\r\n";
        }
    };
    for (Family family : {Family::B1095, Family::C1095}) {
        const char* form = family == Family::B1095 ? "1095B" : "1095C";
        SCOPED_TRACE(form);
        Seen seen;
        BuildClientLines(m_db, m_queries, family, "10", m_host, seen);
        expectAllClosed();
        run({{"10", true}}, family);
        EXPECT_EQ(seen.lines, ReadFileBytes(pathOf("10", form)));
        EXPECT_EQ(seen.opened, family == Family::B1095 ? "10 1" : "10 2");
        EXPECT_EQ(seen.numbers, (family == Family::B1095 ? std::vector<int>{0, 1} : std::vector<int>{0, 1, 2}));
    }
    Seen none;
    EXPECT_THROW(BuildClientLines(m_db, m_queries, Family::C1095, "NOCL", m_host, none), SilentAbort);
    EXPECT_TRUE(none.numbers.empty());
    expectAllClosed();
}

// Memory that runs out while a client's lines are gathered is said in words, with the client,
// and leaves nothing open.
TEST_F(RunTest, RunningOutOfMemoryNamesTheClient)
{
    struct Exhausted : LineConsumer {
        void clientOpened(const std::string&, int) override {}
        void lineBuilt(BuiltLine& built) override
        {
            if (built.recordNumber == 1)
                throw std::bad_alloc();
        }
    } exhausted;
    try {
        BuildClientLines(m_db, m_queries, Family::C1095, "10", m_host, exhausted);
        ADD_FAILURE() << "no error";
    } catch (const KorvaError& e) {
        EXPECT_EQ(std::string(e.what()), "out of memory while reading client 10");
    }
    expectAllClosed();
}

} // namespace
} // namespace korva

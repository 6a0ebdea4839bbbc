// SPDX-License-Identifier: MIT
// Hostile values in the year database: any bytes and lengths give the exact lines the rules
// define, values that cannot be read as their kind are a clear error, and client ids shaped as
// paths or SQL neither leave the chosen folder nor change the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reliability/ReliabilitySupport.h"
#include "support/Fixture.h"
#include "transmittal/ClientList.h"

namespace korva::test {
namespace {

namespace fs = std::filesystem;

const std::string kNul("\0", 1);
const std::string kLongName(10000, 'z');
const std::string kName1 = "  Acme | \"Sons\"\r\n\tInc\xe9\x80  ";
const std::string kTin = "52" + kNul + "1";

// Ids with control bytes, as a terminal would obey them, and as messages must show them.
const std::vector<std::pair<std::string, std::string>> kControlIds{
    {"E\x1b[2J", "E\\x1B[2J"}, {"C\rR\nL", "C\\rR\\nL"}, {"T\tD\x7f", "T\\tD\\x7F"}};

// Ids whose tables and client rows exist: some are valid file names, some are not.
const std::vector<std::string> kOddIds{"x' OR '1'='1", "semi; DROP TABLE CLIENT; --", "a]b", "O\"Q", "../up", "%s%n"};

void addClientWithForm(FixtureDb& file, const std::string& id, const Row& client = {}, const Row& form = {})
{
    file.addClient(id, client);
    file.addFormTables(Family::C1095, id);
    file.writer().insert("T5CM" + id, FormRow("PLAIN", "{P}", form));
}

void writeHostileFixture(FixtureDb& file)
{
    file.addClient("H1", {{"Name1", kName1},
                          {"Name2", std::string(10000, 'x') + "|y"},
                          {"TIN", kTin},
                          {"Street1", "1 \"A\" St|Apt 2\r\n"},
                          {"ACATelephone", "(202) 555-01|00\r\n"}});
    file.addFormTables(Family::C1095, "H1");
    file.writer().insert("T5CMH1", FormRow(kLongName, "{1}",
                                           {{"FirstName", "a\"b|c\td"},
                                            {"Street", "\xff\xfe|\r\n" + std::string(10000, '\xe9')},
                                            {"City", std::string(10000, ' ') + "x"},
                                            {"PlanStart", std::string(5000, '9')},
                                            {"JanH", "'; DROP TABLE CLIENT; --"}}));
    file.writer().insert("T5CMH1", FormRow("SELF", "{'\"}", {{"SelfInsured", 1}}));
    file.writer().insert(
        "T5CDH1", CoveredRow("{'\"}", "KID", {{"FirstName", "N" + kNul + "UL"}, {"TIN", "  "}, {"BirthDate", ""}}));
    addClientWithForm(file, "H3");

    // One value that cannot be read as its kind, one client each.
    addClientWithForm(file, "BADDATE", {}, {{"SelfInsured", 1}, {"RGuid", "{B}"}});
    file.writer().insert("T5CDBADDATE", CoveredRow("{B}", "KID", {{"TIN", ""}, {"BirthDate", "2019-02-30"}}));
    addClientWithForm(file, "BIGAMOUNT", {}, {{"JanC", "1E"}, {"JanP", 1e300}});
    addClientWithForm(file, "TEXTFLAG", {}, {{"Corrected", "yes"}});
    addClientWithForm(file, "TEXTCOUNT");
    file.writer().insert("T94C", {{"Id", "TEXTCOUNT"}, {"ATran", 1}, {"TotalALE", "lots"}});

    for (const std::string& id : kOddIds)
        addClientWithForm(file, id);
    for (const auto& [id, shown] : kControlIds)
        addClientWithForm(file, id);
    file.finish();
}

class HostileInput : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = std::make_unique<FixtureDb>();
        writeHostileFixture(*s_db);
        s_dbBytes = ReadFileBytes(s_db->path());
    }
    static void TearDownTestSuite() { s_db.reset(); }
    void SetUp() override { fs::create_directory(m_root.path() / "out"); }
    void TearDown() override { EXPECT_EQ(ReadFileBytes(s_db->path()), s_dbBytes) << "the year database was changed"; }

    std::string run(const std::vector<std::string>& ids)
    {
        return RunClients(s_db->path(), ids, Family::C1095, FolderText(out().string()), m_host);
    }
    fs::path out() const { return m_root.path() / "out"; }
    std::vector<std::string> lines(const std::string& id) const
    {
        return FileLines(ReadFileBytes((out() / FileOf(id)).string()));
    }

    static std::unique_ptr<FixtureDb> s_db;
    static std::string s_dbBytes;
    TempDir m_root;
    RecordingHost m_host;
};

std::unique_ptr<FixtureDb> HostileInput::s_db;
std::string HostileInput::s_dbBytes;

TEST_F(HostileInput, AnyBytesGiveTheLinesTheRulesDefine)
{
    ASSERT_EQ(run({"H1", "H3"}), "ok");
    const auto hostile = lines("H1");
    const auto plain = lines("H3");
    ASSERT_EQ(hostile.size(), 3u);
    ASSERT_EQ(plain.size(), 2u);

    // No value spills into the next: the lines have the layout's number of values.
    EXPECT_EQ(LineValues(hostile[0]).size(), LineValues(plain[0]).size());
    // Forms in last-name order: "SELF" before the long lower-case name.
    EXPECT_EQ(LineValues(hostile[1]).size(), LineValues(plain[1]).size() + 18) << "one covered individual";
    EXPECT_EQ(LineValues(hostile[2]).size(), LineValues(plain[1]).size());
    for (const std::string& line : hostile) {
        EXPECT_EQ(line.find_first_of("\r\n\"abcdefghijklmnopqrstuvwxyz"), std::string::npos);
        EXPECT_EQ(line.find("  "), std::string::npos);
    }

    const auto t = LineValues(hostile[0]);
    EXPECT_EQ(t[3], "ACME SONS \tINC\xe9\x80");      // trimmed, pipe and line breaks blank, quotes gone
    EXPECT_EQ(t[5], kTin);                           // a NUL inside a value is a byte like any other
    EXPECT_EQ(t[7], std::string(10000, 'X') + " Y"); // no length limit on a value without one
    EXPECT_EQ(t[11], "1 A ST APT 2");                // street: first 35 characters, then trimmed
    EXPECT_EQ(t[28], "(202) 55501 00");              // telephone: dashes deleted, the pipe a blank

    const auto i = LineValues(hostile[2]);
    EXPECT_EQ(i[12], "AB C\tD");
    EXPECT_EQ(i[14], std::string(20, 'Z'));
    EXPECT_EQ(i[18], "\xff\xfe " + std::string(30, '\xe9'));
    EXPECT_EQ(i[20], "X");
    EXPECT_EQ(i[48], "99");
    EXPECT_EQ(i[76], "'; DROP TABLE CLIENT; --");

    const auto self = LineValues(hostile[1]);
    const std::size_t covered = LineValues(plain[1]).size() - 2;
    EXPECT_EQ(self[covered], "N" + kNul + "UL");
    EXPECT_EQ(self[covered + 3], "");
    EXPECT_EQ(self[covered + 4], "1899-12-30") << "no TIN and no birth date: the empty date";
}

// A stored value that cannot be read as its kind stops the run with the field named; the files
// before it stay, the failing client's file is not written, and no lock is left behind for the
// time the error is shown (the connection stays open, as the window's does).
TEST_F(HostileInput, UnreadableValuesStopTheRunNamingTheField)
{
    YearDatabase db;
    db.setFileName(s_db->path());
    YearQueries queries(db);
    ProductConnection product(s_db->path());
    const std::pair<const char*, std::string> cases[] = {
        {"BADDATE", "the field BirthDate of T5CDBADDATE holds \"2019-02-30\", which cannot be read as a date"},
        {"BIGAMOUNT", "the field JanP of T5CMBIGAMOUNT holds \"1.0e+300\", which cannot be read as a currency amount"},
        {"TEXTFLAG", "the field Corrected of T5CMTEXTFLAG holds \"yes\", which cannot be read as a boolean"},
        {"TEXTCOUNT", "the field TotalALE of T94C holds \"lots\", which cannot be read as an integer"},
    };
    for (const auto& [id, message] : cases) {
        SCOPED_TRACE(id);
        fs::remove_all(out());
        fs::create_directory(out());
        const std::string& clientId = id; // a lambda of C++20 may take a structured binding, clang 14's not
        const std::string outcome = RunOutcome([&] {
            WriteTransmittals(db, queries, m_host, Family::C1095, {{"H3", true}, {clientId, true}, {"H1", true}},
                              FolderText(out().string()));
        });
        EXPECT_TRUE(outcome.starts_with("error: " + message)) << outcome;
        EXPECT_EQ(product.exec("BEGIN EXCLUSIVE"), SQLITE_OK) << product.error();
        product.exec("ROLLBACK");
        EXPECT_EQ(TreeEntries(out()), std::vector<std::string>{FileOf("H3")});
    }
}

// Ids come from table names the file defines: quotes and brackets reach the engine only as a
// quoted name or a bound value, and an id that is no file name inside the folder is refused.
TEST_F(HostileInput, IdsShapedAsPathsOrSqlStayInTheFolder)
{
    {
        YearDatabase db;
        db.setFileName(s_db->path());
        Query scratch(db);
        std::vector<std::string> listed;
        for (const ClientListEntry& entry : ListClients(db, scratch, "T5CM"))
            listed.push_back(entry.id);
        for (const std::string& id : kOddIds)
            EXPECT_NE(std::find(listed.begin(), listed.end(), id), listed.end()) << id;
    }
    std::vector<std::string> expected;
    for (const std::string& id : kOddIds) {
        SCOPED_TRACE(id);
        const bool fileName = id.find_first_of("/\"") == std::string::npos;
        EXPECT_EQ(run({id}), fileName ? "ok" : "abort");
        if (fileName) {
            expected.push_back("out/" + FileOf(id));
            EXPECT_EQ(lines(id).size(), 2u);
        }
    }
    expected.push_back("out");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TreeEntries(m_root.path()), expected);
}

// A client id with control bytes, read from the database or asked for, is named in the run's
// messages escaped as `list` shows it; no event of the run carries a control byte.
TEST_F(HostileInput, ControlBytesInIdsAreEscapedInEveryMessage)
{
    for (const auto& [id, shown] : kControlIds) {
        SCOPED_TRACE(shown);
        m_host.events.clear();
        EXPECT_EQ(run({id}), "abort");
        bool named = false;
        for (const std::string& event : m_host.events) {
            named = named || event.find("Client " + shown + " cannot be written") != std::string::npos;
            EXPECT_EQ(std::count_if(event.begin(), event.end(),
                                    [](char b) { return static_cast<unsigned char>(b) < 32 || b == 127; }),
                      0)
                << event;
        }
        EXPECT_TRUE(named) << ::testing::PrintToString(m_host.events);
    }
}

// Tables named like a client's table of forms that cannot be one: a twin with a blank after its
// name, a blank-named table without a twin, a full-text index and its own tables, a table of other
// columns. The list and the run of every client leave each of them out by name, with the file's
// path, and list and write the real client once.
TEST(OddTables, TablesThatCannotHoldFormsAreLeftOutByName)
{
    FixtureDb file;
    addClientWithForm(file, "100");
    file.writer().createMasterTable(Family::C1095, "T5CM100 ");
    file.writer().insert("T5CM100 ", FormRow("TWIN", "{T}"));
    file.addClient("200");
    file.writer().createMasterTable(Family::C1095, "T5CM200 ");
    file.writer().insert("T5CM200 ", FormRow("ALONE", "{A}"));
    file.writer().exec("CREATE VIRTUAL TABLE T5CMTEXT USING fts4(LastName)");
    file.writer().exec("INSERT INTO T5CMTEXT (LastName) VALUES ('ADAMS')");
    file.writer().exec("CREATE TABLE T5CMODD (Id TEXT)");
    file.finish();

    const std::string path = file.path();
    const std::vector<std::string> expected{
        "table \"T5CM100 \" in " + path + " skipped: blanks around its name",
        "table \"T5CM200 \" in " + path + " skipped: blanks around its name",
        "table \"T5CMODD\" in " + path + " skipped: not a table of forms (no column Mag, Void, State or LastName)"};
    YearDatabase db;
    db.setFileName(path);
    YearQueries queries(db);
    std::vector<std::string> skipped;
    const std::vector<ClientListEntry> listed = ListClients(db, queries.ABSQuery1, "T5CM", &skipped);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, "100");
    // The full-text index's own tables, each named.
    EXPECT_EQ(skipped.size(), expected.size() + 5) << ::testing::PrintToString(skipped);
    for (const std::string& line : expected)
        EXPECT_NE(std::find(skipped.begin(), skipped.end(), line), skipped.end()) << line;

    TempDir out;
    RecordingHost host;
    EXPECT_EQ(
        RunOutcome([&] { WriteAllTransmittals(db, queries, host, Family::C1095, FolderText(out.path().string())); }),
        "ok");
    EXPECT_EQ(TreeEntries(out.path()), std::vector<std::string>{FileOf("100")});
    for (const std::string& line : expected)
        EXPECT_NE(std::find(host.events.begin(), host.events.end(), "notice " + line), host.events.end()) << line;
}

} // namespace
} // namespace korva::test

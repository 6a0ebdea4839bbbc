// SPDX-License-Identifier: MIT
// The 1095-C lines built from a fixture year database, checked value by value at their 1-based
// positions, plus one golden file of client 100's finished lines.

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "db/DbError.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "recordsC/Fixture1095C.h"
#include "support/TempDir.h"
#include "transmittal/RecordLine.h"
#include "transmittal/Records1095C.h"

namespace korva::test {
namespace {

using Values = std::vector<std::pair<int, std::string>>; // position, expected value
using Ranges = std::vector<std::pair<int, int>>;         // positions that must be empty

void expectValues(const Fields& fields, const Values& values)
{
    for (const auto& [pos, value] : values) {
        ASSERT_LE(static_cast<std::size_t>(pos), fields.size()) << "position " << pos;
        EXPECT_EQ(fields[pos - 1], value) << "position " << pos;
    }
}

void expectEmpty(const Fields& fields, const Ranges& ranges)
{
    for (const auto& [from, to] : ranges)
        for (int pos = from; pos <= to; ++pos) {
            ASSERT_LE(static_cast<std::size_t>(pos), fields.size()) << "position " << pos;
            EXPECT_EQ(fields[pos - 1], "") << "position " << pos;
        }
}

class Records1095C : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        const std::string path = s_dir->file("FW2019.db");
        Write1095CFixture(path);
        s_db = std::make_unique<YearDatabase>();
        s_db->setFileName(path);
        s_db->connect();
        s_q = std::make_unique<YearQueries>(*s_db);
    }
    static void TearDownTestSuite()
    {
        s_q.reset();
        s_db.reset();
        s_dir.reset();
    }

    // Opens the client's queries as the run does before the T line.
    static void openClient(const std::string& id)
    {
        YearQueries& q = *s_q;
        q.closeAll();
        for (Query* query : {&q.ClientSQL, &q.T94CSQL, &q.ALEGroupSQL}) {
            query->setParam("ID", id);
            query->open();
            query->first();
        }
        q.MasterSQL.setParam("FILESPEC", "T5CM" + id);
        q.MasterSQL.setParam("REPORTINGSTATE", "DC");
        q.MasterSQL.open();
    }

    static Fields tLine(const std::string& id)
    {
        openClient(id);
        Fields fields;
        Build1095CTLine(*s_q, fields);
        return fields;
    }

    // The T line and then the I lines, built the way the run walks the forms; checks on the way
    // that no builder moves MasterSQL.
    static std::vector<Fields> allLines(const std::string& id)
    {
        std::vector<Fields> lines{tLine(id)};
        Query& master = s_q->MasterSQL;
        for (master.first(); !master.eof(); master.next()) {
            const int row = master.recNo();
            Fields fields;
            Build1095CILine(*s_q, id, fields);
            EXPECT_EQ(master.recNo(), row) << "the I line moved MasterSQL";
            lines.push_back(std::move(fields));
        }
        return lines;
    }

    static inline std::unique_ptr<TempDir> s_dir;
    static inline std::unique_ptr<YearDatabase> s_db;
    static inline std::unique_ptr<YearQueries> s_q;
};

const std::string kStreetCut(34, 'S'); // LongStreet() cut to 35 characters, then trimmed
const std::string kEmployerStreet(34, 'E');

// ---- T line ----

struct TCase {
    const char* client;
    std::size_t size;
    Values values;
    Ranges empty;
};

TEST_F(Records1095C, TLineShapeFollowsTheTransmittalFlags)
{
    const TCase cases[] = {
        // ATran and MGroup on, three ALEGROUP rows: the groups in the order the query yields them.
        {"100",
         135,
         {{53, "3"},
          {54, "1"},
          {55, "250"},
          {56, "1"},
          {57, "1"},
          {58, "0"},
          {119, "Zeta Corp"},
          {120, "Group"},
          {121, "Zeta"},
          {122, "BUS"},
          {123, "555000001"},
          {124, "Alpha Inc"},
          {128, "555000002"},
          {129, "Mid Co"},
          {133, "555000003"},
          {134, " "},
          {135, "0"}},
         {{59, 61}}},
        // ATran and MGroup on without ALEGROUP rows; DGE off although the client holds DGE data.
        {"GRP0", 120, {{53, "0"}, {54, "1"}, {56, "1"}, {119, " "}, {120, "0"}}, {{30, 52}}},
        // MGroup off: "2", and no group whatever ALEGROUP holds; DGE on keeps 41-47 empty.
        {"NOGRP", 120, {{30, "DC Agency"}, {33, "BUS"}, {48, "Lee"}, {56, "2"}, {62, "1"}, {119, " "}}, {{41, 47}}},
        // ATran off with MGroup on: the figures are empty except 56, which is "0"; no groups.
        {"ATOFF", 120, {{3, "1"}, {54, "0"}, {56, "0"}, {119, " "}, {120, "0"}}, {{30, 52}, {55, 55}, {57, 113}}},
        // No 1094-C row at all: every 1094-C value unset.
        {"NOT94C", 120, {{3, "0"}, {53, "0"}, {54, "0"}, {56, "0"}, {119, " "}}, {{30, 52}, {55, 55}, {57, 113}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.client);
        const Fields fields = tLine(c.client);
        EXPECT_EQ(fields.size(), c.size);
        expectValues(fields, c.values);
        expectEmpty(fields, c.empty);
    }
}

TEST_F(Records1095C, TLineEmployerTrimmedFirstAndAsStoredAtTheEnd)
{
    const Fields fields = tLine("100");
    expectValues(fields, {{1, "T"},
                          {2, "2019"},
                          {3, "1"},
                          {4, "Acme Health"},
                          {6, "123456789"},
                          {7, "Acme Health"},
                          {8, "Payroll Div"},
                          {9, "ACME"},
                          {10, "BUS"},
                          {11, "123456789"},
                          {12, kEmployerStreet},
                          {13, "Floor 2"},
                          {14, "Washington Heights DC"},
                          {15, "DC"},
                          {16, "20001"},
                          {17, "1234"},
                          {25, "Pat"},
                          {26, "Q"},
                          {27, "Jones"},
                          {28, "Jr"},
                          {114, "  Acme Health  "},
                          {115, "Payroll Div "},
                          {116, " ACME"},
                          {117, "BUS"},
                          {118, "123456789 "}});
    expectEmpty(fields, {{5, 5}, {18, 24}});
}

TEST_F(Records1095C, TLineDesignatedEntityBlock)
{
    const Fields fields = tLine("100");
    expectValues(fields, {{30, "DC Agency"},
                          {31, "Benefits"},
                          {32, "DCAG"},
                          {33, "BUS"},
                          {34, "987654321"},
                          {35, "1 Gov Plaza"},
                          {36, "Room 5"},
                          {37, "Washington"},
                          {38, "DC"},
                          {39, "20002"},
                          {40, "0001"},
                          {48, "Lee"},
                          {49, "R"},
                          {50, "Park"},
                          {51, "III"}});
    expectEmpty(fields, {{41, 47}});
}

TEST_F(Records1095C, TLineTelephonesLoseDashesAndOuterBlanks)
{
    EXPECT_EQ(tLine("100")[29 - 1], "2025550100");
    EXPECT_EQ(tLine("100")[52 - 1], "(202) 5550199");
    // Trimmed first, then the dashes go: the blank after the leading dash stays.
    EXPECT_EQ(tLine("ATOFF")[29 - 1], " 202 55501");
}

TEST_F(Records1095C, TLineMonthlyGroups)
{
    const Fields fields = tLine("100");
    // MEC indicator per month: JTD both boxes, JAN only N, FEB neither, the rest only Y.
    const char* mec[13] = {"1", "2", "0", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"};
    for (int j = 0; j < 13; ++j) {
        SCOPED_TRACE(j);
        expectValues(fields, {{62 + 4 * j, mec[j]},
                              {63 + 4 * j, std::to_string(100 + j)},
                              {64 + 4 * j, std::to_string(200 + j)},
                              {65 + 4 * j, j % 2 == 1 ? "1" : "0"}});
    }
}

// ---- I lines ----

struct ICase {
    std::size_t line; // index in allLines: 1 is the first form
    std::size_t size;
    Values values;
    Ranges empty;
};

TEST_F(Records1095C, ILinesOfClient100)
{
    const std::vector<Fields> lines = allLines("100");
    ASSERT_EQ(lines.size(), 4u); // the voided form is not written
    const ICase cases[] = {
        // Adams: corrected, domestic, the offer-code cases; covered rows exist but not self-insured.
        {1,
         91,
         {{1, "I"},
          {2, "1"},
          {3, "1"},
          {4, "1"},
          {5, "Alexandra-Catherine"},
          {6, "B"},
          {7, "Adams"},
          {8, "Sr"},
          {9, "Acme Health"},
          {10, "Payroll Div"},
          {11, "111223333"},
          {12, "2019"},
          {13, "Alexandra-Catherine"},
          {14, "B"},
          {15, "Adams"},
          {16, "Sr"},
          {17, "IND"},
          {18, "111223333"},
          {19, kStreetCut},
          {20, "Apt 2"},
          {21, "Washington"},
          {22, "DC"},
          {23, "20003"},
          {24, "0042"},
          {32, "Acme Health"},
          {33, "Payroll Div"},
          {34, "123456789"},
          {35, kEmployerStreet},
          {36, "Floor 2"},
          {37, "Washington Heights DC"},
          {38, "DC"},
          {39, "20001"},
          {40, "1234"},
          {48, "2025550100"},
          {49, "01"},
          {50, "1E"},
          {51, "1A"},
          {52, " 1B"},
          {53, "1B"},
          {54, "1K"},
          {63, "0.00"},
          {64, ""},
          {65, ""},
          {66, "1,234.50"},
          {67, "0.12"},
          {76, "2C"},
          {77, "2A"},
          {89, "0"},
          {90, " "},
          {91, "0"}},
         {{25, 31}, {41, 47}, {55, 62}, {68, 75}, {78, 88}}},
        // Baker: uncorrected, foreign, self-insured with three covered individuals by last name.
        {2,
         91 + 3 * 18,
         {{2, "2"},
          {3, "0"},
          {13, "Bea"},
          {15, "Baker"},
          {18, "444556666"},
          {25, kStreetCut},
          {26, "Bldg 4"},
          {27, "Vancouver"},
          {28, "CA"},
          {30, "British Columbia"},
          {31, "V5K 0A1"},
          {49, "00"},
          {50, "1H"},
          {63, ""},
          {89, "1"},
          // Baker: blank TIN, so the birth date; covered the whole year.
          {90, "Bea"},
          {91, "M"},
          {92, "Baker"},
          {93, ""},
          {94, "1980-05-03"},
          {95, "1"},
          {96, "0"},
          // Carter: a TIN, so no birth date; the first name is not shortened; covered in January.
          {108, "Bartholomew-Alexander"},
          {110, "Carter"},
          {111, "222334444"},
          {112, ""},
          {113, "0"},
          {114, "1"},
          // Zane: neither TIN nor birth date: the unset date.
          {126, "Zed"},
          {128, "Zane"},
          {129, ""},
          {130, "1899-12-30"},
          {131, "0"},
          {143, "0"},
          {144, " "},
          {145, "0"}},
         {{4, 11}, {19, 24}, {29, 29}}},
        // Clark: self-insured without covered rows: no group.
        {3, 91, {{2, "3"}, {49, "12"}, {89, "1"}, {90, " "}, {91, "0"}}, {{4, 11}}},
    };
    for (const ICase& c : cases) {
        SCOPED_TRACE(c.line);
        const Fields& fields = lines[c.line];
        EXPECT_EQ(fields.size(), c.size);
        expectValues(fields, c.values);
        expectEmpty(fields, c.empty);
    }
}

TEST_F(Records1095C, TLineDoesNotMoveMasterSQL)
{
    openClient("100");
    s_q->MasterSQL.first();
    s_q->MasterSQL.next();
    Fields fields;
    Build1095CTLine(*s_q, fields);
    EXPECT_EQ(s_q->MasterSQL.recNo(), 2);
    EXPECT_EQ(fields[53 - 1], "3");
}

TEST_F(Records1095C, SelfInsuredFormWithoutCoveredTableFails)
{
    openClient("NODET");
    s_q->MasterSQL.first();
    Fields fields;
    EXPECT_THROW(Build1095CILine(*s_q, "NODET", fields), DbError);
}

// The whole finished file of client 100, checked by hand once.
TEST_F(Records1095C, GoldenFileOfClient100)
{
    std::string text;
    for (const Fields& fields : allLines("100"))
        text += RecordLine(fields) + "\r\n";
    const std::string golden = ReadFileBytes(KORVA_RECORDS_C_GOLDEN);
    std::istringstream expected(golden), actual(text);
    for (std::string want, got; std::getline(expected, want);) {
        ASSERT_TRUE(std::getline(actual, got)) << "missing line: " << want;
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(text, golden);
}

} // namespace
} // namespace korva::test

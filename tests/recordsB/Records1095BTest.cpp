// SPDX-License-Identifier: MIT
#include "transmittal/Records1095B.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/DbError.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "sampledb/YearDbWriter.h"
#include "support/TempDir.h"
#include "transmittal/RecordLine.h"

namespace korva {
namespace {

using sample::Row;
using sample::YearDbWriter;

constexpr std::int64_t kYes = 1;
constexpr std::int64_t kNo = 0;

// A form row that the run selects (marked for e-filing, not void, in DC), plus its own fields.
Row form(const std::string& lastName, Row fields)
{
    Row row{{"Mag", kYes}, {"Void", kNo}, {"State", std::string("DC")}, {"LastName", lastName}};
    row.insert(row.end(), fields.begin(), fields.end());
    return row;
}

// Client 100: issuer values padded with blanks and longer than the cuts; two forms (one
// domestic, with a sponsor and two covered individuals; one corrected and foreign, without
// either), and a form that is not marked for e-filing. Client 200: one form per origin-of-coverage case.
// Client 300: only forms the run does not select. Client 400: a form table without its
// covered-individual table.
void writeFixture(const std::string& path)
{
    YearDbWriter w(path);
    w.createProductTables();
    for (const char* id : {"100", "200", "300"})
        w.createFormTables(Family::B1095, id);
    w.createMasterTable(Family::B1095, "T5BM400");

    w.insert("CLIENT", {{"Id", std::string("100")},
                        {"TaxYear", std::string("2019")},
                        {"Name1", std::string(" Acme Health Plan ")},
                        {"Name2", std::string("Benefits Office ")},
                        {"NameControl", std::string("ACME")},
                        {"TIN", std::string("521234567")},
                        {"ACAFirstName", std::string("Jane ")},
                        {"ACAMiddleInitial", std::string("Q")},
                        {"ACALastName", std::string("Doe")},
                        {"ACATelephone", std::string(" (202) 555-0100 ")},
                        {"Street1", std::string("1600 Pennsylvania Avenue Northwest Bldg")},
                        {"Street2", std::string("Suite 5")},
                        {"City", std::string("Fort Lincoln Parkview  X")},
                        {"State", std::string("DC")},
                        {"Zip", std::string("20001")},
                        {"ZipExt", std::string("0042")}});
    w.insert("CLIENT", {{"Id", std::string("200")}, {"TaxYear", std::string("2019")}, {"Name1", std::string("Beta")}});
    w.insert("CLIENT", {{"Id", std::string("300")}, {"TaxYear", std::string("2019")}, {"Name1", std::string("Gamma")}});
    w.insert("CLIENT", {{"Id", std::string("400")}, {"TaxYear", std::string("2019")}, {"Name1", std::string("Delta")}});

    // Two sponsors under one id: the product's index on Id does not make it unique.
    for (const char* name : {"First of two", "Second of two"})
        w.insert("SPONSOR", {{"Id", std::string("DUP")}, {"Name1", std::string(name)}, {"EIN", std::string("1")}});
    w.insert("SPONSOR", {{"Id", std::string("S1")},
                         {"EIN", std::string("530000001")},
                         {"Name1", std::string("Capital Employers Trust")},
                         {"Name2", std::string("Plan B")},
                         {"Street1", std::string("2000 Massachusetts Avenue NW Suite  1200")},
                         {"Street2", std::string("Floor 3")},
                         {"Foreign", kNo},
                         {"City", std::string("Washington Navy Yard Anne")},
                         {"State", std::string("DC")},
                         {"Zip", std::string("20002")},
                         {"ZipExt", std::string("1234")},
                         {"ForeignState", std::string("Nowhere")},
                         {"PostalCode", std::string("X1")},
                         {"CountryCode", std::string("XX")}});
    w.insert("SPONSOR", {{"Id", std::string("S2")},
                         {"EIN", std::string("980000002")},
                         {"Name1", std::string("Overseas Mutual")},
                         {"Street1", std::string("10 Downing Street")},
                         {"Foreign", kYes},
                         {"City", std::string("London")},
                         {"State", std::string("DC")},
                         {"Zip", std::string("99999")},
                         {"ForeignState", std::string("Greater London Authority")},
                         {"PostalCode", std::string("SW1A 2AA")},
                         {"CountryCode", std::string("UK")}});

    // Inserted out of order: the run reads them in last-name order.
    w.insert("T5BM100", form("BAKER", {{"Corrected", kYes},
                                       {"FirstName", std::string(" Ann Marie Katherine  Lou")},
                                       {"MiddleInitial", std::string("Q")},
                                       {"Suffix", std::string("Jr ")},
                                       {"NameControl", std::string("BAKE")},
                                       {"TIN", std::string("987654321")},
                                       {"BirthDate", std::string("1975-01-02")},
                                       {"Foreign", kYes},
                                       {"Street", std::string("1 Rue de Rivoli")},
                                       {"City", std::string("Paris")},
                                       {"Zip", std::string("75001")},
                                       {"ForeignCity", std::string("Paris")},
                                       {"ForeignState", std::string("Ile-de-France Region X")},
                                       {"ForeignPostalCode", std::string("75001")},
                                       {"CountryCode", std::string("FR")},
                                       {"OriginOfPolicy", std::string("C")},
                                       {"SponsorID", std::string("S1")},
                                       {"RGuid", std::string("{B-2}")},
                                       {"JTD", kYes}}));
    w.insert("T5BM100",
             form("Adams-Fitzgerald-Howe", {{"Corrected", kNo},
                                            {"FirstName", std::string("Ada")},
                                            {"NameControl", std::string("ADAM")},
                                            {"TIN", std::string("")},
                                            {"BirthDate", std::string("1980-07-04")},
                                            {"Foreign", kNo},
                                            {"Street", std::string("1600 Pennsylvania Avenue Northwest Bldg")},
                                            {"Street2", std::string("Apt 4")},
                                            {"City", std::string("Washington")},
                                            {"Zip", std::string("20001")},
                                            {"ForeignCity", std::string("JUNK")},
                                            {"CountryCode", std::string("JK")},
                                            {"OriginOfPolicy", std::string("A")},
                                            {"SponsorID", std::string("S1")},
                                            {"RGuid", std::string("{A-1}")},
                                            {"Jan", kYes},
                                            {"Feb", kYes},
                                            {"Dec", kYes}}));
    w.insert("T5BM100", form("AAA NOT EFILED", {{"RGuid", std::string("{X}")}}));
    w.exec("UPDATE T5BM100 SET Mag = 0 WHERE LastName = 'AAA NOT EFILED'");

    w.insert("T5BD100", {{"RGuid", std::string("{A-1}")},
                         {"LastName", std::string("ZED")},
                         {"FirstName", std::string("Zoe ")},
                         {"TIN", std::string("   ")}});
    w.insert("T5BD100", {{"RGuid", std::string("{A-1}")},
                         {"LastName", std::string("BROWN")},
                         {"FirstName", std::string("Bob")},
                         {"MiddleInitial", std::string("K")},
                         {"Suffix", std::string("III")},
                         {"NameControl", std::string("BROW")},
                         {"TIN", std::string("111223333")},
                         {"BirthDate", std::string("2010-03-05")},
                         {"JTD", kYes},
                         {"Jun", kYes}});
    w.insert("T5BD100", {{"RGuid", std::string("{X}")}, {"LastName", std::string("OTHER FORM")}});

    struct OriginCase {
        const char* lastName;
        const char* origin;
        const char* sponsorId;
    };
    for (const OriginCase& c :
         {OriginCase{"A DUPLICATE", "A", "DUP"}, OriginCase{"A FOUND", "A", "S1"}, OriginCase{"A MISSING", "A", "NONE"},
          OriginCase{"B FOREIGN", "B", "S2"}, OriginCase{"BLANK", "", "S1"}, OriginCase{"C", "C", "S1"},
          OriginCase{"LOWER A", "a", "S1"}, OriginCase{"PADDED A", "A ", "S1"}})
        w.insert("T5BM200", form(c.lastName, {{"OriginOfPolicy", std::string(c.origin)},
                                              {"SponsorID", std::string(c.sponsorId)},
                                              {"RGuid", std::string(c.lastName)}}));

    w.insert("T5BM300", form("VOID", {}));
    w.insert("T5BM300", form("MARYLAND", {}));
    w.exec("UPDATE T5BM300 SET State = 'MD' WHERE LastName = 'MARYLAND'");
    w.exec("UPDATE T5BM300 SET Void = 1 WHERE LastName = 'VOID'");

    w.insert("T5BM400", form("ORPHAN", {{"RGuid", std::string("{O}")}}));
}

class Records1095BTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<test::TempDir>();
        const std::string path = s_dir->file("FW2019.abs");
        writeFixture(path);
        s_db = std::make_unique<YearDatabase>();
        s_db->setFileName(path);
        s_db->connect();
    }
    static void TearDownTestSuite()
    {
        s_db.reset();
        s_dir.reset();
    }
    void SetUp() override { m_q = std::make_unique<YearQueries>(*s_db); }
    void TearDown() override { m_q->closeAll(); }

    // Opens the client's row and its selected forms, as the run does.
    void openClient(const std::string& id)
    {
        m_q->closeAll();
        m_q->ClientSQL.setParam("ID", id);
        m_q->ClientSQL.open();
        m_q->ClientSQL.first();
        m_q->MasterSQL.setParam("FILESPEC", "T5BM" + id);
        m_q->MasterSQL.setParam("REPORTINGSTATE", "DC");
        m_q->MasterSQL.open();
        m_q->MasterSQL.first();
    }
    Fields tLine(const std::string& id)
    {
        openClient(id);
        Fields f;
        Build1095BTLine(*m_q, f);
        return f;
    }
    std::vector<Fields> iLines(const std::string& id)
    {
        openClient(id);
        std::vector<Fields> lines;
        for (m_q->MasterSQL.first(); !m_q->MasterSQL.eof(); m_q->MasterSQL.next()) {
            const int row = m_q->MasterSQL.recNo();
            Build1095BILine(*m_q, id, lines.emplace_back());
            EXPECT_EQ(m_q->MasterSQL.recNo(), row) << "the builder moved MasterSQL";
        }
        return lines;
    }

    static inline std::unique_ptr<test::TempDir> s_dir;
    static inline std::unique_ptr<YearDatabase> s_db;
    std::unique_ptr<YearQueries> m_q;
};

// Values from position `from` to `to` (1-based, both included).
Fields slice(const Fields& f, std::size_t from, std::size_t to)
{
    if (to > f.size())
        return {"line too short"};
    return Fields(f.begin() + static_cast<long>(from) - 1, f.begin() + static_cast<long>(to));
}

const std::string& at(const Fields& f, std::size_t pos)
{
    static const std::string missing = "<missing>";
    return pos >= 1 && pos <= f.size() ? f[pos - 1] : missing;
}

const Fields* lineOf(const std::vector<Fields>& lines, const std::string& lastName)
{
    for (const Fields& f : lines)
        if (at(f, 15) == lastName)
            return &f;
    return nullptr;
}

Fields empties(std::size_t n) { return Fields(n, std::string()); }

Fields zeros(std::size_t n) { return Fields(n, std::string("0")); }

Fields concat(std::initializer_list<Fields> parts)
{
    Fields all;
    for (const Fields& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(Records1095BTest, TLineHasTheIssuerTrimmedAndCutAndTheFormCount)
{
    const Fields expected = concat({{"T", "2019", "Acme Health Plan", "Benefits Office", "ACME", "BUS", "521234567",
                                     "Jane", "Q", "Doe", "", "(202) 5550100", "1600 Pennsylvania Avenue Northwest",
                                     "Suite 5", "Fort Lincoln Parkview", "DC", "20001", "0042"},
                                    empties(7),
                                    {"2"},
                                    empties(3),
                                    {" ", "1"}});
    EXPECT_EQ(tLine("100"), expected);
}

TEST_F(Records1095BTest, ClientWithoutSelectedFormsGetsOnlyATLineCountingZero)
{
    const Fields t = tLine("300");
    ASSERT_EQ(t.size(), 31u);
    EXPECT_EQ(at(t, 26), "0");
    EXPECT_TRUE(iLines("300").empty());
}

TEST_F(Records1095BTest, ILinesAreNumberedInLastNameOrderAndSizedByCoveredIndividuals)
{
    const std::vector<Fields> lines = iLines("100");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(slice(lines[0], 1, 2), (Fields{"I", "1"}));
    EXPECT_EQ(at(lines[0], 15), "Adams-Fitzgerald-How");
    EXPECT_EQ(lines[0].size(), 97u + 21u * 2u);
    EXPECT_EQ(slice(lines[1], 1, 2), (Fields{"I", "2"}));
    EXPECT_EQ(at(lines[1], 15), "BAKER");
    EXPECT_EQ(lines[1].size(), 97u);
    for (const Fields& f : lines)
        EXPECT_EQ(slice(f, f.size() - 1, f.size()), (Fields{" ", "0"}));
}

TEST_F(Records1095BTest, CorrectedBlockKeepsNineValuesEitherWay)
{
    const std::vector<Fields> lines = iLines("100");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(slice(lines[0], 3, 11), concat({{"0"}, empties(8)}));
    // Corrected: the record number again and the names cut to 20, then trimmed.
    EXPECT_EQ(slice(lines[1], 3, 11), concat({{"1", "2", "Ann Marie Katherine", "Q", "BAKER", "Jr"}, empties(3)}));
}

TEST_F(Records1095BTest, ResponsibleIndividualIsWrittenTwiceAsStoredWithItsMonths)
{
    const std::vector<Fields> lines = iLines("100");
    ASSERT_EQ(lines.size(), 2u);
    const Fields& baker = lines[1];
    EXPECT_EQ(slice(baker, 12, 23), (Fields{"2019", " Ann Marie Katherine", "Q", "BAKER", "Jr ", "", "", "BAKE", "",
                                            "IND", "987654321", ""}));
    EXPECT_EQ(
        slice(baker, 75, 95),
        concat({{" Ann Marie Katherine", "Q", "BAKER", "Jr ", "BAKE", "IND", "987654321", ""}, {"1"}, zeros(12)}));
    // No TIN: the birth date stands after it; months without a value are "0".
    const Fields& adams = lines[0];
    EXPECT_EQ(slice(adams, 22, 23), (Fields{"", "1980-07-04"}));
    EXPECT_EQ(slice(adams, 75, 95),
              concat({{"Ada", "", "Adams-Fitzgerald-How", "", "ADAM", "IND", "", "1980-07-04", "0", "1", "1"},
                      zeros(9),
                      {"1"}}));
}

TEST_F(Records1095BTest, AddressGroupFollowsTheFormsForeignFlag)
{
    const std::vector<Fields> lines = iLines("100");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        slice(lines[0], 24, 37),
        concat({{"1600 Pennsylvania Avenue Northwest ", "Apt 4", "Washington", "DC", "20001", ""}, empties(7), {"A"}}));
    EXPECT_EQ(slice(lines[1], 24, 37),
              concat({empties(6), {"1 Rue de Rivoli", "", "Paris", "FR", "", "Ile-de-France Reg", "75001", "C"}}));
}

TEST_F(Records1095BTest, IssuerInTheILineIsAsStoredWithOnlyTheCuts)
{
    const std::vector<Fields> lines = iLines("100");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(slice(lines[0], 56, 74), concat({{" Acme Health Plan ", "Benefits Office ", "ACME", "BUS", "521234567",
                                                "(202) 5550100", "1600 Pennsylvania Avenue Northwest ", "Suite 5",
                                                "Fort Lincoln Parkview ", "DC", "20001", "0042"},
                                               empties(7)}));
}

TEST_F(Records1095BTest, CoveredIndividualsOfTheFormFollowInLastNameOrder)
{
    const std::vector<Fields> lines = iLines("100");
    ASSERT_FALSE(lines.empty());
    const Fields& adams = lines[0];
    EXPECT_EQ(slice(adams, 96, 116),
              concat({{"Bob", "K", "BROWN", "III", "BROW", "IND", "111223333", "", "1"}, zeros(5), {"1"}, zeros(6)}));
    // A TIN of blanks and no birth date: day zero of the date system.
    EXPECT_EQ(slice(adams, 117, 137), concat({{"Zoe ", "", "ZED", "", "", "IND", "   ", "1899-12-30"}, zeros(13)}));
}

TEST_F(Records1095BTest, SponsorBlockOnlyForOriginAOrBWithExactlyOneSponsor)
{
    const Fields s1 =
        concat({{"Capital Employers Trust", "Plan B", "", "530000001", "BUS", "2000 Massachusetts Avenue NW Suite ",
                 "Floor 3", "Washington Navy Yard Anne", "DC", "20002", "1234"},
                empties(7)});
    const Fields s2 = concat({{"Overseas Mutual", "", "", "980000002", "BUS"},
                              empties(6),
                              {"10 Downing Street", "", "London", "UK", "", "Greater London Au", "SW1A 2AA"}});
    const struct {
        const char* lastName;
        Fields block;
    } cases[] = {
        {"A DUPLICATE", empties(18)}, {"A FOUND", s1},    {"A MISSING", empties(18)}, {"B FOREIGN", s2},
        {"BLANK", empties(18)},       {"C", empties(18)}, {"LOWER A", empties(18)},   {"PADDED A", empties(18)},
    };
    const std::vector<Fields> lines = iLines("200");
    ASSERT_EQ(lines.size(), std::size(cases));
    for (const auto& c : cases) {
        const Fields* line = lineOf(lines, c.lastName);
        ASSERT_NE(line, nullptr) << c.lastName;
        EXPECT_EQ(line->size(), 97u) << c.lastName;
        EXPECT_EQ(slice(*line, 38, 55), c.block) << c.lastName;
    }
    EXPECT_EQ(slice(iLines("100")[0], 38, 55), s1);
}

TEST_F(Records1095BTest, MissingCoveredIndividualTableEndsTheLineWithADatabaseError)
{
    EXPECT_THROW(iLines("400"), DbError);
}

// The whole file of client 100 as finished lines, checked value by value once by hand.
TEST_F(Records1095BTest, FinishedLinesMatchTheGoldenFile)
{
    std::string text = RecordLine(tLine("100")) + "\r\n";
    for (const Fields& f : iLines("100"))
        text += RecordLine(f) + "\r\n";
    EXPECT_EQ(text, test::ReadFileBytes(KORVA_RECORDS_B_GOLDEN));
}

} // namespace
} // namespace korva

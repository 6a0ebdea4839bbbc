// SPDX-License-Identifier: MIT
// The rules, family by family: a valid line of the sample with some values changed, and the rule
// ids the check then finds, each row a test of its own. The lines are built by the run's own
// builders.

#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "check/CheckFixture.h"

namespace korva {
namespace {

using test::Base;
using test::Changes;
using test::RulesOf;
using test::Values;
using Ids = std::set<std::string>;
using Row = test::RuleRow<Ids>;
using test::operator+;

std::vector<Row> rows(Family family, LineKind kind, std::initializer_list<test::RuleCase<Ids>> cases,
                      const Changes& common = {})
{
    return test::ChangedRows(family, kind, cases, common);
}

Changes repeat(int first, int count, int step, const std::string& value)
{
    Changes changes;
    for (int k = 0; k < count; ++k)
        changes.emplace_back(first + k * step, value);
    return changes;
}

std::vector<Row> ein() // 1095-C T line 6: the employer EIN
{
    return rows(Family::C1095, LineKind::T,
                {
                    {"valid", {{6, "521234567"}}, {}},
                    {"hyphen removed", {{6, "52-1234567"}}, {}},
                    {"empty", {{6, ""}}, {"ein-missing"}},
                    {"eight digits", {{6, "52123456"}}, {"ein-format"}},
                    {"a letter", {{6, "52123456A"}}, {"ein-format"}},
                    {"prefix 00", {{6, "001234567"}}, {"ein-prefix"}},
                    {"prefix 07", {{6, "071234567"}}, {"ein-prefix"}},
                    {"prefix 97 with hyphen", {{6, "97-1234567"}}, {"ein-prefix"}},
                    {"prefix 10 is assigned", {{6, "101234567"}}, {}},
                    {"at 118, written as stored", {{118, " 521234567"}}, {"ein-format"}},
                });
}

std::vector<Row> individualTin() // 1095-C I line 18: the employee SSN
{
    return rows(Family::C1095, LineKind::I,
                {
                    {"valid", {{18, "123456780"}}, {}},
                    {"ITIN area 9xx", {{18, "912701234"}}, {}},
                    {"with hyphens", {{18, "123-45-6780"}}, {}},
                    {"empty", {{18, ""}}, {"tin-missing"}},
                    {"eight digits", {{18, "12345678"}}, {"tin-format"}},
                    {"area 000", {{18, "000456780"}}, {"tin-invalid"}},
                    {"area 666", {{18, "666456780"}}, {"tin-invalid"}},
                    {"group 00", {{18, "123006780"}}, {"tin-invalid"}},
                    {"serial 0000", {{18, "123450000"}}, {"tin-invalid"}},
                    {"all zeros: never issued, reported once", {{18, "000000000"}}, {"tin-invalid"}},
                    {"all one digit", {{18, "777777777"}}, {"tin-suspicious"}},
                    {"123456789", {{18, "123-45-6789"}}, {"tin-suspicious"}},
                })
           // A 1095-B responsible individual may go without a TIN when the birth date is given.
           + rows(Family::B1095, LineKind::I,
                  {
                      {"TIN and birth date empty", {{22, ""}, {81, ""}, {82, ""}}, {"covered-tin-missing"}},
                      {"no TIN, day zero", {{22, ""}, {81, ""}, {82, "1899-12-30"}}, {"covered-tin-missing"}},
                      {"no TIN, birth date", {{22, ""}, {23, "1980-02-29"}, {81, ""}, {82, "1980-02-29"}}, {}},
                  });
}

std::vector<Row> names()
{
    return rows(Family::C1095, LineKind::I, // employee first name, 13
                {
                    {"hyphen and inner blank", {{13, "MARY-ANN JO"}}, {}},
                    {"empty", {{13, ""}}, {"name-missing"}},
                    {"apostrophe", {{13, "O'NEIL"}}, {"name-form"}},
                    {"digit", {{13, "ANN2"}}, {"name-form"}},
                    {"21 characters", {{13, "ABCDEFGHIJKLMNOPQRSTU"}}, {"name-form"}},
                    {"leading blank", {{13, " ANN"}}, {"name-form"}},
                    {"accented letter", {{13, "JOS\xC9"}}, {"printable"}},
                    {"tab", {{13, "ANN\tB"}}, {"printable"}},
                }) +
           rows(Family::C1095, LineKind::T,
                {
                    {"no employer name", {{4, ""}}, {"business-name-missing"}},
                    {"name control empty", {{9, ""}}, {}},
                    {"name control A-Z 0-9 - &", {{9, "A&1-"}}, {}},
                    {"name control 5 characters", {{9, "ABCDE"}}, {"name-control"}},
                    {"name control blank", {{9, "A B"}}, {"name-control"}},
                    {"contact last name empty", {{27, ""}}, {"name-missing"}},
                });
}

std::vector<Row> addresses()
{
    const Changes domestic = repeat(19, 6, 1, ""); // a foreign address leaves the domestic half empty
    return rows(Family::C1095, LineKind::I,        // employee domestic 19 to 24, foreign 25 to 31
                {
                    {"no street", {{19, ""}}, {"address-missing"}},
                    {"no city", {{21, ""}}, {"address-missing"}},
                    {"street with #", {{19, "12 M ST SE #4"}}, {"street-form"}},
                    {"street with period", {{20, "APT. 4"}}, {"street-form"}},
                    {"state XX", {{22, "XX"}}, {"state-code"}},
                    {"state AE", {{22, "AE"}}, {}},
                    {"territory PR", {{22, "PR"}}, {}},
                    {"ZIP of 4 digits", {{23, "2000"}}, {"zip-format"}},
                    {"ZIP with a letter", {{23, "2000A"}}, {"zip-format"}},
                    {"ZIP extension of 3", {{24, "123"}}, {"zip-format"}},
                    {"ZIP extension of 4", {{24, "1234"}}, {}},
                    {"foreign", test::Plus(domestic, {{25, "5 HARBOUR ROAD"}, {27, "PORT ELLEN"}, {28, "UK"}}), {}},
                    {"foreign without city",
                     test::Plus(domestic, {{25, "5 HARBOUR ROAD"}, {28, "UK"}}),
                     {"foreign-address-missing"}},
                    {"foreign country of 3",
                     test::Plus(domestic, {{25, "5 HARBOUR ROAD"}, {27, "PORT ELLEN"}, {28, "GBR"}}),
                     {"country-code"}},
                }) +
           rows(Family::C1095, LineKind::T, // the employer, always domestic, and its telephone
                {
                    {"street of 35", {{12, std::string(35, 'A')}}, {}},
                    {"street of 36", {{12, std::string(36, 'A')}}, {"street-form"}},
                    {"telephone of 10 digits", {{29, "2025550100"}}, {}},
                    {"telephone with parentheses", {{29, "(202) 5550100"}}, {"phone-format"}},
                    {"no telephone", {{29, ""}}, {"phone-format"}},
                });
}

std::vector<Row> dates() // 1095-B first covered individual without TIN: birth date at 82
{
    return rows(Family::B1095, LineKind::I,
                {
                    {"first day", {{82, "1900-01-01"}}, {}},
                    {"last day", {{82, "2019-12-31"}}, {}},
                    {"before 1900", {{82, "1899-12-31"}}, {"birth-date"}},
                    {"after 2019", {{82, "2020-01-01"}}, {"birth-date"}},
                    {"no such day", {{82, "2019-02-29"}}, {"birth-date"}},
                },
                {{22, ""}, {81, ""}});
}

// 1095-C I line: plan start 49, offer codes 50 to 62, shares 63 to 75, 4980H codes 76 to 88.
std::vector<Row> codes1095C()
{
    const Changes allYear1A = test::Plus(test::Plus({{50, "1A"}}, repeat(51, 12, 1, "")), repeat(63, 26, 1, ""));
    return rows(Family::C1095, LineKind::I,
                {
                    {"1A all year", {}, {}},
                    {"1K with a share", {{50, "1K"}, {63, "0.00"}}, {}},
                    {"1B without a share", {{50, "1B"}}, {"share-missing"}},
                    {"1I does not exist", {{50, "1I"}}, {"offer-code"}},
                    {"1M is a later year's", {{50, "1M"}}, {"offer-code-later"}},
                    {"1U is a later year's", {{53, "1U"}, {50, ""}}, {"offer-code-later", "offer-code-missing"}},
                    {"every month, no all-year code", test::Plus({{50, ""}}, repeat(51, 12, 1, "1H")), {}},
                    {"eleven months", test::Plus({{50, ""}}, repeat(51, 11, 1, "1H")), {"offer-code-missing"}},
                    {"a month differs", {{55, "1H"}}, {"offer-code-conflict"}},
                    {"a month repeats the year's", {{55, "1A"}}, {}},
                    {"4980H 2H", {{76, "2H"}}, {}},
                    {"4980H 2I", {{76, "2I"}}, {"safe-harbor"}},
                    {"4980H 1A", {{80, "1A"}}, {"safe-harbor"}},
                    {"plan start 00", {{49, "00"}}, {}},
                    {"plan start 12", {{49, "12"}}, {}},
                    {"plan start 13", {{49, "13"}}, {"plan-start"}},
                    {"plan start 1A", {{49, "1A"}}, {"plan-start"}},
                },
                allYear1A);
}

// A self-insured 1095-C form with one covered individual: 18 values from 90 on.
Values selfInsuredLine()
{
    Values covered = {"BEN", "", "KIRLAN", "912701234", ""};
    covered.resize(18, "0");
    covered[5] = "1"; // all year
    Values i(Base().cI.begin(), Base().cI.begin() + 89);
    i[88] = "1";
    i.insert(i.end(), covered.begin(), covered.end());
    i.insert(i.end(), {" ", "0"});
    return i;
}

std::vector<Row> coveredIndividuals1095C()
{
    const std::pair<const char*, std::pair<Changes, Ids>> cases[] = {
        {"no TIN, a birth date", {{{93, ""}, {94, "2001-04-01"}}, {}}},
        {"no TIN, no birth date", {{{93, ""}}, {"covered-tin-missing"}}},
        {"no TIN, day zero", {{{93, ""}, {94, "1899-12-30"}}, {"covered-tin-missing"}}},
        {"no month", {{{95, "0"}}, {"covered-no-month"}}},
        {"December only", {{{95, "0"}, {107, "1"}}, {}}},
        {"no first name", {{{90, ""}}, {"name-missing"}}},
        {"TIN of area 666", {{{93, "666123456"}}, {"tin-invalid"}}},
    };
    std::vector<Row> made;
    for (const auto& [name, c] : cases)
        made.push_back({name, Family::C1095, test::ValidLine(Family::C1095, LineKind::T),
                        [changes = c.first] { return test::Changed(selfInsuredLine(), changes); }, c.second});
    return made;
}

// The 1094-C figures of the authoritative transmittal: forms in the file 53, authoritative 54,
// forms filed 55, group membership 56, then per month key j: MEC 62+4j, full-time 63+4j, total 64+4j.
std::vector<Row> transmittal1094C()
{
    const Changes everyMonthOffered = test::Plus({{62, "0"}}, repeat(66, 12, 4, "1"));
    return rows(Family::C1095, LineKind::T,
                {
                    {"full-time above total", {{67, "70"}, {68, "60"}}, {"full-time-above-total"}},
                    {"full-time equal to total", {{67, "60"}, {68, "60"}}, {}},
                    {"fewer forms filed than in the file", {{53, "5"}, {55, "4"}}, {"forms-filed-below-file"}},
                    {"as many filed as in the file", {{53, "5"}, {55, "5"}}, {}},
                    {"member of a group without members", {{56, "1"}}, {"ale-members-missing"}},
                    {"MEC every month", everyMonthOffered, {}},
                    {"MEC missing in December", test::Plus(everyMonthOffered, {{110, "0"}}), {"mec-indicator-missing"}},
                    {"MEC no in December", test::Plus(everyMonthOffered, {{110, "2"}}), {}},
                    {"not authoritative: refused, no figures checked",
                     {{54, "0"}, {56, "0"}, {62, ""}, {67, "70"}, {68, "60"}},
                     {"transmittal-not-authoritative"}},
                });
}

std::vector<Row> origin1095B() // origin 37; the sponsor block 38 to 55 holds BUS at 42 when found
{
    return rows(Family::B1095, LineKind::I,
                {
                    {"C", {{37, "C"}}, {}},
                    {"F", {{37, "F"}}, {}},
                    {"G", {{37, "G"}}, {"origin-code"}},
                    {"empty", {{37, ""}}, {"origin-code"}},
                    {"A without sponsor", {{37, "A"}}, {"sponsor-missing"}},
                    {"B without sponsor", {{37, "B"}}, {"sponsor-missing-shop"}},
                    {"A with sponsor",
                     {{37, "A"},
                      {38, "HOLVEL PLAN"},
                      {41, "461234567"},
                      {42, "BUS"},
                      {43, "9 H ST NE"},
                      {45, "WASHINGTON"},
                      {46, "DC"},
                      {47, "20002"}},
                     {}},
                    {"sponsor with an unassigned EIN",
                     {{37, "A"},
                      {38, "HOLVEL PLAN"},
                      {41, "891234567"},
                      {42, "BUS"},
                      {43, "9 H ST NE"},
                      {45, "WASHINGTON"},
                      {46, "DC"},
                      {47, "20002"}},
                     {"ein-prefix"}},
                });
}

class CheckRules : public testing::TestWithParam<Row> {};

TEST_P(CheckRules, FindsTheRowsRules)
{
    const Row& row = GetParam();
    EXPECT_EQ(RulesOf(row.family, row.t(), row.i()), row.expected);
}

// The lines the rows change: the check finds nothing in them.
TEST(CheckRulesLines, ValidLinesFindNothing)
{
    EXPECT_EQ(RulesOf(Family::C1095, Base().cT, Base().cI), Ids{});
    EXPECT_EQ(RulesOf(Family::B1095, Base().bT, Base().bI), Ids{});
    EXPECT_EQ(RulesOf(Family::C1095, Base().cT, selfInsuredLine()), Ids{});
}

INSTANTIATE_TEST_SUITE_P(Ein, CheckRules, testing::ValuesIn(ein()), test::RowTestName<Ids>);
INSTANTIATE_TEST_SUITE_P(IndividualTin, CheckRules, testing::ValuesIn(individualTin()), test::RowTestName<Ids>);
INSTANTIATE_TEST_SUITE_P(Names, CheckRules, testing::ValuesIn(names()), test::RowTestName<Ids>);
INSTANTIATE_TEST_SUITE_P(Addresses, CheckRules, testing::ValuesIn(addresses()), test::RowTestName<Ids>);
INSTANTIATE_TEST_SUITE_P(Dates, CheckRules, testing::ValuesIn(dates()), test::RowTestName<Ids>);
INSTANTIATE_TEST_SUITE_P(Codes1095C, CheckRules, testing::ValuesIn(codes1095C()), test::RowTestName<Ids>);
INSTANTIATE_TEST_SUITE_P(CoveredIndividuals1095C, CheckRules, testing::ValuesIn(coveredIndividuals1095C()),
                         test::RowTestName<Ids>);
INSTANTIATE_TEST_SUITE_P(Transmittal1094C, CheckRules, testing::ValuesIn(transmittal1094C()), test::RowTestName<Ids>);
INSTANTIATE_TEST_SUITE_P(Origin1095B, CheckRules, testing::ValuesIn(origin1095B()), test::RowTestName<Ids>);

} // namespace
} // namespace korva

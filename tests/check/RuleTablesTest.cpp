// SPDX-License-Identifier: MIT
// The rules, family by family: a valid line of the sample with some values changed, and the rule
// ids the check then finds. The lines are built by the run's own builders.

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

struct Case {
    const char* name;
    Changes changes;
    Ids expected;
};

// Each case changes the T line (tLine) or the I line of the family's valid pair.
void expect(Family family, bool tLine, std::initializer_list<Case> cases, const Changes& common = {})
{
    const Values& t = family == Family::C1095 ? Base().cT : Base().bT;
    const Values& i = family == Family::C1095 ? Base().cI : Base().bI;
    ASSERT_EQ(RulesOf(family, t, i), Ids{}) << "the valid lines";
    for (const Case& c : cases) {
        const Values t2 = tLine ? test::Changed(test::Changed(t, common), c.changes) : t;
        const Values i2 = tLine ? i : test::Changed(test::Changed(i, common), c.changes);
        EXPECT_EQ(RulesOf(family, t2, i2), c.expected) << c.name;
    }
}

Changes repeat(int first, int count, int step, const std::string& value)
{
    Changes changes;
    for (int k = 0; k < count; ++k)
        changes.emplace_back(first + k * step, value);
    return changes;
}

Changes plus(Changes a, const Changes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CheckRules, Ein) // 1095-C T line 6: the employer EIN
{
    expect(Family::C1095, true,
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

TEST(CheckRules, IndividualTin) // 1095-C I line 18: the employee SSN
{
    expect(Family::C1095, false,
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
           });
    // A 1095-B responsible individual may go without a TIN when the birth date is given.
    expect(Family::B1095, false,
           {
               {"TIN and birth date empty", {{22, ""}, {81, ""}, {82, ""}}, {"covered-tin-missing"}},
               {"no TIN, day zero", {{22, ""}, {81, ""}, {82, "1899-12-30"}}, {"covered-tin-missing"}},
               {"no TIN, birth date", {{22, ""}, {23, "1980-02-29"}, {81, ""}, {82, "1980-02-29"}}, {}},
           });
}

TEST(CheckRules, Names)
{
    expect(Family::C1095, false, // employee first name, 13
           {
               {"hyphen and inner blank", {{13, "MARY-ANN JO"}}, {}},
               {"empty", {{13, ""}}, {"name-missing"}},
               {"apostrophe", {{13, "O'NEIL"}}, {"name-form"}},
               {"digit", {{13, "ANN2"}}, {"name-form"}},
               {"21 characters", {{13, "ABCDEFGHIJKLMNOPQRSTU"}}, {"name-form"}},
               {"leading blank", {{13, " ANN"}}, {"name-form"}},
               {"accented letter", {{13, "JOS\xC9"}}, {"printable"}},
               {"tab", {{13, "ANN\tB"}}, {"printable"}},
           });
    expect(Family::C1095, true,
           {
               {"no employer name", {{4, ""}}, {"business-name-missing"}},
               {"name control empty", {{9, ""}}, {}},
               {"name control A-Z 0-9 - &", {{9, "A&1-"}}, {}},
               {"name control 5 characters", {{9, "ABCDE"}}, {"name-control"}},
               {"name control blank", {{9, "A B"}}, {"name-control"}},
               {"contact last name empty", {{27, ""}}, {"name-missing"}},
           });
}

TEST(CheckRules, Addresses)
{
    const Changes domestic = repeat(19, 6, 1, ""); // a foreign address leaves the domestic half empty
    expect(
        Family::C1095, false, // employee domestic 19 to 24, foreign 25 to 31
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
            {"foreign", plus(domestic, {{25, "5 HARBOUR ROAD"}, {27, "PORT ELLEN"}, {28, "UK"}}), {}},
            {"foreign without city", plus(domestic, {{25, "5 HARBOUR ROAD"}, {28, "UK"}}), {"foreign-address-missing"}},
            {"foreign country of 3",
             plus(domestic, {{25, "5 HARBOUR ROAD"}, {27, "PORT ELLEN"}, {28, "GBR"}}),
             {"country-code"}},
        });
    expect(Family::C1095, true, // the employer, always domestic, and its telephone
           {
               {"street of 35", {{12, std::string(35, 'A')}}, {}},
               {"street of 36", {{12, std::string(36, 'A')}}, {"street-form"}},
               {"telephone of 10 digits", {{29, "2025550100"}}, {}},
               {"telephone with parentheses", {{29, "(202) 5550100"}}, {"phone-format"}},
               {"no telephone", {{29, ""}}, {"phone-format"}},
           });
}

TEST(CheckRules, Dates) // 1095-B first covered individual without TIN: birth date at 82
{
    expect(Family::B1095, false,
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
TEST(CheckRules, Codes1095C)
{
    const Changes allYear1A = plus(plus({{50, "1A"}}, repeat(51, 12, 1, "")), repeat(63, 26, 1, ""));
    expect(Family::C1095, false,
           {
               {"1A all year", {}, {}},
               {"1K with a share", {{50, "1K"}, {63, "0.00"}}, {}},
               {"1B without a share", {{50, "1B"}}, {"share-missing"}},
               {"1I does not exist", {{50, "1I"}}, {"offer-code"}},
               {"1M is a later year's", {{50, "1M"}}, {"offer-code-later"}},
               {"1U is a later year's", {{53, "1U"}, {50, ""}}, {"offer-code-later", "offer-code-missing"}},
               {"every month, no all-year code", plus({{50, ""}}, repeat(51, 12, 1, "1H")), {}},
               {"eleven months", plus({{50, ""}}, repeat(51, 11, 1, "1H")), {"offer-code-missing"}},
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
TEST(CheckRules, CoveredIndividuals1095C)
{
    Values covered = {"BEN", "", "KIRLAN", "912701234", ""};
    covered.resize(18, "0");
    covered[5] = "1"; // all year
    Values i(Base().cI.begin(), Base().cI.begin() + 89);
    i[88] = "1";
    i.insert(i.end(), covered.begin(), covered.end());
    i.insert(i.end(), {" ", "0"});
    ASSERT_EQ(test::RulesOf(Family::C1095, Base().cT, i), Ids{});
    const std::pair<Changes, Ids> cases[] = {
        {{{93, ""}, {94, "2001-04-01"}}, {}},
        {{{93, ""}}, {"covered-tin-missing"}},
        {{{93, ""}, {94, "1899-12-30"}}, {"covered-tin-missing"}},
        {{{95, "0"}}, {"covered-no-month"}},
        {{{95, "0"}, {107, "1"}}, {}},
        {{{90, ""}}, {"name-missing"}},
        {{{93, "666123456"}}, {"tin-invalid"}},
    };
    for (const auto& [changes, expected] : cases)
        EXPECT_EQ(test::RulesOf(Family::C1095, Base().cT, test::Changed(i, changes)), expected) << changes[0].first;
}

// The 1094-C figures of the authoritative transmittal: forms in the file 53, authoritative 54,
// forms filed 55, group membership 56, then per month key j: MEC 62+4j, full-time 63+4j, total 64+4j.
TEST(CheckRules, Transmittal1094C)
{
    const Changes everyMonthOffered = plus({{62, "0"}}, repeat(66, 12, 4, "1"));
    expect(Family::C1095, true,
           {
               {"full-time above total", {{67, "70"}, {68, "60"}}, {"full-time-above-total"}},
               {"full-time equal to total", {{67, "60"}, {68, "60"}}, {}},
               {"fewer forms filed than in the file", {{53, "5"}, {55, "4"}}, {"forms-filed-below-file"}},
               {"as many filed as in the file", {{53, "5"}, {55, "5"}}, {}},
               {"member of a group without members", {{56, "1"}}, {"ale-members-missing"}},
               {"MEC every month", everyMonthOffered, {}},
               {"MEC missing in December", plus(everyMonthOffered, {{110, "0"}}), {"mec-indicator-missing"}},
               {"MEC no in December", plus(everyMonthOffered, {{110, "2"}}), {}},
               {"not authoritative: refused, no figures checked",
                {{54, "0"}, {56, "0"}, {62, ""}, {67, "70"}, {68, "60"}},
                {"transmittal-not-authoritative"}},
           });
}

TEST(CheckRules, Origin1095B) // origin 37; the sponsor block 38 to 55 holds BUS at 42 when found
{
    expect(Family::B1095, false,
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

} // namespace
} // namespace korva

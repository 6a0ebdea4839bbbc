// SPDX-License-Identifier: MIT
// The rules at the boundaries the IRS and the District publish, one table per family of rules: a
// valid line of the sample with some values changed (by their names in the layout), and the rule
// ids and severities the check then finds, each row a test of its own.

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "check/CheckFixture.h"
#include "check/ClientCheck.h"
#include "transmittal/Layout.h"

namespace korva {
namespace {

using test::Base;
using test::Changes;
using test::FindingsOf;
using test::Values;
using Found = std::set<test::RuleFound>;

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;
using A = AddressPart;

using Row = test::RuleRow<Found>;
using test::operator+;

std::vector<Row> rows(Family family, LineKind kind, std::initializer_list<test::RuleCase<Found>> cases,
                      const Changes& common = {})
{
    return test::ChangedRows(family, kind, cases, common);
}

// An SSN is never issued with area 000 or 666, group 00 or serial 0000; area 9xx is an ITIN, and
// ITINs have groups 50-65, 70-88, 90-92 and 94-99 only. Hyphens stand as 123-45-6789 (an EIN as
// 12-3456789) or nowhere. A well-formed number that looks made up is taken and reported back
// later: a warning.
std::vector<Row> identificationNumbers()
{
    const int ssn = ILineC::kTin;
    return rows(Family::C1095, LineKind::I,
                {
                    {"SSN", {{ssn, "123456780"}}, {}},
                    {"area 000", {{ssn, "000456780"}}, {{"tin-invalid", E}}},
                    {"area 666", {{ssn, "666456780"}}, {{"tin-invalid", E}}},
                    {"group 00", {{ssn, "123006780"}}, {{"tin-invalid", E}}},
                    {"serial 0000", {{ssn, "123450000"}}, {{"tin-invalid", E}}},
                    {"ITIN group 01: the IRS's own numbers", {{ssn, "900011234"}}, {{"tin-invalid", E}}},
                    {"ITIN group 10", {{ssn, "900101234"}}, {{"tin-invalid", E}}},
                    {"ITIN group 49", {{ssn, "912491234"}}, {{"tin-invalid", E}}},
                    {"ITIN group 50", {{ssn, "912501234"}}, {}},
                    {"ITIN group 65", {{ssn, "912651234"}}, {}},
                    {"ITIN group 66", {{ssn, "912661234"}}, {{"tin-invalid", E}}},
                    {"ITIN group 69", {{ssn, "912691234"}}, {{"tin-invalid", E}}},
                    {"ITIN group 70", {{ssn, "912701234"}}, {}},
                    {"ITIN group 88", {{ssn, "912881234"}}, {}},
                    {"ITIN group 89", {{ssn, "912891234"}}, {{"tin-invalid", E}}},
                    {"ITIN group 90", {{ssn, "912901234"}}, {}},
                    {"ITIN group 92", {{ssn, "912921234"}}, {}},
                    {"ITIN group 93", {{ssn, "912931234"}}, {{"tin-invalid", E}}},
                    {"ITIN group 94", {{ssn, "912941234"}}, {}},
                    {"ITIN group 99", {{ssn, "912991234"}}, {}},
                    {"placeholder", {{ssn, "111111111"}}, {{"tin-suspicious", W}}},
                    {"hyphens 3-2-4", {{ssn, "123-45-6780"}}, {}},
                    {"hyphens 2-3-4", {{ssn, "12-345-6780"}}, {{"tin-hyphens", W}}},
                    {"hyphen at the end", {{ssn, "123456780-"}}, {{"tin-hyphens", W}}},
                }) +
           rows(Family::C1095, LineKind::T,
                {
                    {"EIN hyphen 2-7", {{TLineC::kEmployerEin, "52-1234567"}}, {}},
                    {"EIN hyphen 3-6", {{TLineC::kEmployerEin, "521-234567"}}, {{"tin-hyphens", W}}},
                    {"EIN hyphens 2-3-4", {{TLineC::kEmployerEin, "52-123-4567"}}, {{"tin-hyphens", W}}},
                });
}

// The message says which part of the number failed.
TEST(PublishedRules, TinMessageNamesThePart)
{
    const std::pair<std::string, std::string> cases[] = {
        {"666456780", "area 666"},
        {"123006780", "group 00"},
        {"123450000", "serial 0000"},
        {"900011234", "group 01: area 9xx is an ITIN only with group 50-65, 70-88, 90-92 or 94-99"},
    };
    for (const auto& [tin, part] : cases) {
        std::vector<Finding> findings;
        ClientCheck check(Family::C1095, "T1", findings);
        check.line(test::Join(Base().cT));
        check.line(test::Join(test::Changed(Base().cI, {{ILineC::kTin, tin}})));
        check.finish();
        ASSERT_EQ(findings.size(), 1u) << tin;
        EXPECT_NE(findings[0].message.find("(" + part + ")"), std::string::npos) << findings[0].message;
    }
}

// Persons: first, middle and last name and suffix of A-Z, hyphens and single inner blanks, at
// most 20; name controls of a letter and up to three of A-Z, hyphen and blank. Businesses: name
// line 1 of A-Z, 0-9, # - ( ) & ' and single inner blanks, at most 75; name controls of one to
// four of A-Z, 0-9, hyphen and ampersand.
std::vector<Row> names()
{
    using L = ILineB;
    using B = BusinessPart;
    const int name = TLineC::kEmployer + B::kName1;
    const int control = TLineC::kEmployer + B::kNameControl;
    return rows(Family::B1095, LineKind::I,
                {
                    {"first name with hyphen and blank", {{L::kFirstName, "MARY-ANN JO"}}, {}},
                    {"first name of 20", {{L::kFirstName, std::string(20, 'A')}}, {}},
                    {"first name of 21", {{L::kFirstName, std::string(21, 'A')}}, {{"name-form", E}}},
                    {"last name with apostrophe", {{L::kLastName, "O'NEIL"}}, {{"name-form", E}}},
                    {"last name with period", {{L::kLastName, "ST. JOHN"}}, {{"name-form", E}}},
                    {"middle name with digit", {{L::kMiddleInitial, "Q2"}}, {{"name-form", E}}},
                    {"suffix JR", {{L::kSuffix, "JR"}}, {}},
                    {"suffix JR with period", {{L::kSuffix, "JR."}}, {{"name-form", E}}},
                    {"person name control O NE", {{L::kNameControl, "O NE"}}, {}},
                    {"person name control A-B", {{L::kNameControl, "A-B"}}, {}},
                    {"person name control A&B1", {{L::kNameControl, "A&B1"}}, {{"name-control", E}}},
                    {"person name control starting with a hyphen", {{L::kNameControl, "-ABC"}}, {{"name-control", E}}},
                    {"person name control of 5", {{L::kNameControl, "ABCDE"}}, {{"name-control", E}}},
                }) +
           rows(Family::C1095, LineKind::T,
                {
                    {"business name with # - ( ) & '", {{name, "SMITH & O'NEIL (DC) #2 - EAST"}}, {}},
                    {"business name of 75", {{name, std::string(75, 'A')}}, {}},
                    {"business name of 76", {{name, std::string(76, 'A')}}, {{"business-name-form", E}}},
                    {"business name with comma", {{name, "ACME, INC"}}, {{"business-name-form", E}}},
                    {"business name with period", {{name, "ACME INC."}}, {{"business-name-form", E}}},
                    {"business name with slash", {{name, "A/B PARTNERS"}}, {{"business-name-form", E}}},
                    {"business name control A&B1", {{control, "A&B1"}}, {}},
                    {"business name control O NE", {{control, "O NE"}}, {{"name-control", E}}},
                    {"contact suffix with period",
                     {{TLineC::kContact + ContactPart::kSuffix, "SR."}},
                     {{"name-form", E}}},
                });
}

// Streets: A-Z, 0-9, "-", "/" and single inner blanks, at most 35. Cities, domestic and foreign:
// letters and single inner blanks, at most 22. Foreign countries: the IRS's own codes.
std::vector<Row> addresses()
{
    const int first = ILineC::kAddress;
    Changes foreign = {{first + A::kStreet1, ""},
                       {first + A::kCity, ""},
                       {first + A::kState, ""},
                       {first + A::kZip, ""},
                       {first + A::kZipExt, ""},
                       {first + A::kForeignStreet1, "5 HARBOUR ROAD"},
                       {first + A::kForeignCity, "PORT ELLEN"},
                       {first + A::kCountry, "UK"}};
    auto abroad = [&](int part, const std::string& value) { return test::Plus(foreign, {{first + part, value}}); };
    return rows(
        Family::C1095, LineKind::I,
        {
            {"street with / and -", {{first + A::kStreet1, "12-14 M ST SE 4/B"}}, {}},
            {"street with apostrophe", {{first + A::kStreet1, "12 O'BRIEN ST"}}, {{"street-form", E}}},
            {"street with ampersand", {{first + A::kStreet1, "12 K & L ST"}}, {{"street-form", E}}},
            {"street with parentheses", {{first + A::kStreet2, "(REAR)"}}, {{"street-form", E}}},
            {"street with #", {{first + A::kStreet2, "#4"}}, {{"street-form", E}}},
            {"city of 22", {{first + A::kCity, std::string(22, 'A')}}, {}},
            {"city of 23 (a person's city is not cut)", {{first + A::kCity, std::string(23, 'A')}}, {{"city-form", E}}},
            {"city with period", {{first + A::kCity, "ST. LOUIS"}}, {{"city-form", E}}},
            {"city with hyphen", {{first + A::kCity, "WINSTON-SALEM"}}, {{"city-form", E}}},
            {"city with digit", {{first + A::kCity, "WASHINGTON 2"}}, {{"city-form", E}}},
            {"foreign, UK", foreign, {}},
            {"foreign, Germany GM", abroad(A::kCountry, "GM"), {}},
            {"foreign, Gabon GB", abroad(A::kCountry, "GB"), {}},
            {"foreign, ISO DE", abroad(A::kCountry, "DE"), {{"country-code", E}}},
            {"foreign, US", abroad(A::kCountry, "US"), {{"country-code", E}}},
            {"foreign city with hyphen", abroad(A::kForeignCity, "PORT-ELLEN"), {{"city-form", E}}},
            {"foreign street with comma", abroad(A::kForeignStreet1, "5, HARBOUR ROAD"), {{"street-form", E}}},
        });
}

// Lines 14 to 16 of the 1095-C: offer codes (50 on), employee shares (63 on), section 4980H codes
// (76 on), each the all-12-months column first.
std::vector<Row> offerAndSafeHarborCodes()
{
    using L = ILineC;
    Changes allYear1H = {{L::kOfferCodes, "1H"}, {L::kSafeHarborCodes, ""}};
    for (int k = 1; k < kMonthValues; ++k) {
        allYear1H.emplace_back(L::kOfferCodes + k, "");
        allYear1H.emplace_back(L::kSafeHarborCodes + k, "");
    }
    for (int k = 0; k < kMonthValues; ++k)
        allYear1H.emplace_back(L::kShares + k, "");
    return rows(Family::C1095, LineKind::I,
                {
                    {"1H all year", {}, {}},
                    {"1G all year", {{L::kOfferCodes, "1G"}}, {}},
                    {"1G in a month",
                     {{L::kOfferCodes, ""}, {L::kOfferCodes + 1, "1G"}},
                     {{"offer-code-1g-monthly", W}, {"offer-code-missing", E}}},
                    {"1G in a month beside 1H",
                     {{L::kOfferCodes + 5, "1G"}},
                     {{"offer-code-1g-monthly", W}, {"offer-code-conflict", W}}},
                    {"2C with 1G", {{L::kOfferCodes, "1G"}, {L::kSafeHarborCodes, "2C"}}, {{"safe-harbor-with-1g", W}}},
                    {"2C with 1H", {{L::kSafeHarborCodes, "2C"}}, {}},
                    {"2C in March with 1G all year",
                     {{L::kOfferCodes, "1G"}, {L::kSafeHarborCodes + 3, "2C"}},
                     {{"safe-harbor-with-1g", W}}},
                    {"4980H all year 2F, March 2H",
                     {{L::kSafeHarborCodes, "2F"}, {L::kSafeHarborCodes + 3, "2H"}},
                     {{"safe-harbor-conflict", W}}},
                    {"4980H all year 2F, March 2F", {{L::kSafeHarborCodes, "2F"}, {L::kSafeHarborCodes + 3, "2F"}}, {}},
                    {"4980H monthly only", {{L::kSafeHarborCodes + 3, "2H"}, {L::kSafeHarborCodes + 4, "2F"}}, {}},
                    {"share with thousands grouped, as the layout writes it",
                     {{L::kOfferCodes, "1B"}, {L::kShares, "1,234.50"}},
                     {}},
                    {"share zero", {{L::kOfferCodes, "1B"}, {L::kShares, "0.00"}}, {}},
                    {"share negative", {{L::kOfferCodes, "1B"}, {L::kShares, "-5.00"}}, {{"share-negative", E}}},
                },
                allYear1H);
}

// The T line of a 1095-C file of an aggregated ALE group with `count` other members, the last
// with the EIN given.
Values withMembers(int count, const std::string& lastEin)
{
    using T = TLineC;
    Values t(Base().cT.begin(), Base().cT.begin() + T::kFixedValues);
    t[T::kAggregatedGroup - 1] = "1";
    for (int g = 0; g < count; ++g) {
        char ein[16];
        std::snprintf(ein, sizeof ein, "4612%05d", g + 1);
        t.insert(t.end(), {"MEMBER " + std::to_string(g + 1), "", "MEMB", "BUS", g + 1 == count ? lastEin : ein});
    }
    t.insert(t.end(), {" ", "0"});
    return t;
}

std::string ownEin() { return Base().cT[TLineC::kEmployerEin - 1]; }

TEST(PublishedRules, MembersAreGroupsOfTheLayout)
{
    ASSERT_EQ(LayoutOf(Family::C1095, LineKind::T).groupCount(static_cast<int>(withMembers(31, "").size())), 31);
}

// The 1094-C: the District takes only authoritative transmittals; an aggregated ALE group lists
// its other members, at most 30, the employer itself not among them.
std::vector<Row> aggregatedGroupAndAuthoritativeTransmittal()
{
    const test::LineMaker i = test::ValidLine(Family::C1095, LineKind::I);
    return {
        {"30 members", Family::C1095, [] { return withMembers(30, "461299999"); }, i, {}},
        {"31 members", Family::C1095, [] { return withMembers(31, "461299999"); }, i, {{"ale-members-too-many", E}}},
        {"own EIN among them", Family::C1095, [] { return withMembers(2, ownEin()); }, i, {{"ale-member-own-ein", E}}},
        {"own EIN with its hyphen",
         Family::C1095,
         [] { return withMembers(2, ownEin().substr(0, 2) + "-" + ownEin().substr(2)); },
         i,
         {{"ale-member-own-ein", E}}},
        {"no members", Family::C1095, [] { return withMembers(0, ""); }, i, {{"ale-members-missing", E}}},
        {"not authoritative",
         Family::C1095,
         test::ValidLine(Family::C1095, LineKind::T, {{TLineC::kAuthoritative, "0"}}),
         i,
         {{"transmittal-not-authoritative", E}}},
    };
}

// A 1095-B I line whose first covered individual's block is followed by one more group.
Values withGroup()
{
    using L = ILineB;
    Values group = {"BEN", "", "KIRLAN", "", "KIRL", "IND", "912701234", ""};
    group.resize(CoveredBPart::kSize, "0");
    Values line(Base().bI.begin(), Base().bI.begin() + L::kFixedValues);
    line.insert(line.end(), group.begin(), group.end());
    line.insert(line.end(), {" ", "0"});
    return line;
}

// 1095-B covered individuals: each has a month or the all-year mark. The responsible individual
// stands in the first covered individual's block; one who is not covered needs neither TIN nor
// birth date. Origin B (SHOP) usually names its sponsor.
std::vector<Row> coveredIndividuals1095B()
{
    using L = ILineB;
    using P = CoveredBPart;
    const int responsible = L::kFirstCovered;
    Changes notCovered;
    for (int k = 0; k < kMonthValues; ++k)
        notCovered.emplace_back(responsible + P::kMonths + k, "0");
    const Changes noTin = {
        {L::kTin, ""}, {L::kBirthDate, ""}, {responsible + P::kTin, ""}, {responsible + P::kBirthDate, ""}};
    constexpr int groupMonths = L::kFixedValues + 1 + P::kMonths;
    return rows(Family::B1095, LineKind::I,
                {
                    {"covered without TIN or birth date", noTin, {{"covered-tin-missing", E}}},
                    {"not covered, without TIN or birth date", test::Plus(noTin, notCovered), {}},
                    {"origin B without sponsor", {{L::kOrigin, "B"}}, {{"sponsor-missing-shop", W}}},
                    {"origin A without sponsor", {{L::kOrigin, "A"}}, {{"sponsor-missing", E}}},
                }) +
           std::vector<Row>{
               {"covered individual without a month",
                Family::B1095,
                test::ValidLine(Family::B1095, LineKind::T),
                withGroup,
                {{"covered-no-month", W}}},
               {"covered individual covered in June",
                Family::B1095,
                test::ValidLine(Family::B1095, LineKind::T),
                [] {
                    return test::Changed(withGroup(), {{groupMonths + 6, "1"}});
                },
                {}},
           };
}

// Corrected forms go to the IRS in a file of their own: one beside original forms is a warning
// that names the corrected records.
TEST(PublishedRules, CorrectedBesideOriginalForms)
{
    using L = ILineC;
    using P = CorrectedPart;
    // Record n, corrected or not, with an SSN of its own.
    auto form = [](int n, bool corrected) {
        const Values& i = Base().cI;
        const std::string ssn = "12345678" + std::to_string(n);
        Changes changes = {{L::kRecordNumber, std::to_string(n)}, {L::kTin, ssn}};
        if (corrected)
            changes.insert(changes.end(), {{L::kCorrected, "1"},
                                           {L::kCorrectedIndividual + P::kRecordNumber, std::to_string(n)},
                                           {L::kCorrectedIndividual + P::kFirstName, i[L::kFirstName - 1]},
                                           {L::kCorrectedIndividual + P::kLastName, i[L::kLastName - 1]},
                                           {L::kCorrectedEmployerName1, i[L::kEmployerName1 - 1]},
                                           {L::kCorrectedTin, ssn}});
        return test::Changed(i, changes);
    };
    EXPECT_EQ(FindingsOf(Family::C1095, Base().cT, {form(1, true), form(2, true)}), Found{});
    EXPECT_EQ(FindingsOf(Family::C1095, Base().cT, {form(1, false), form(2, false)}), Found{});
    std::vector<Finding> findings;
    ClientCheck check(Family::C1095, "T1", findings);
    check.line(test::Join(Base().cT));
    for (const Values& i : {form(1, false), form(2, true), form(3, false), form(4, true)})
        check.line(test::Join(i));
    check.finish();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].ruleId, "corrected-mixed");
    EXPECT_EQ(findings[0].severity, W);
    EXPECT_EQ(findings[0].record, 2);
    EXPECT_NE(findings[0].message.find("record 2, 4; 2 original"), std::string::npos) << findings[0].message;
}

class PublishedRules : public testing::TestWithParam<Row> {};

TEST_P(PublishedRules, FindsTheRowsRules)
{
    const Row& row = GetParam();
    EXPECT_EQ(FindingsOf(row.family, row.t(), {row.i()}), row.expected);
}

// The lines the rows change: the check finds nothing in them.
TEST(PublishedRulesLines, ValidLinesFindNothing)
{
    EXPECT_EQ(FindingsOf(Family::C1095, Base().cT, {Base().cI}), Found{});
    EXPECT_EQ(FindingsOf(Family::B1095, Base().bT, {Base().bI}), Found{});
}

INSTANTIATE_TEST_SUITE_P(IdentificationNumbers, PublishedRules, testing::ValuesIn(identificationNumbers()),
                         test::RowTestName<Found>);
INSTANTIATE_TEST_SUITE_P(Names, PublishedRules, testing::ValuesIn(names()), test::RowTestName<Found>);
INSTANTIATE_TEST_SUITE_P(Addresses, PublishedRules, testing::ValuesIn(addresses()), test::RowTestName<Found>);
INSTANTIATE_TEST_SUITE_P(OfferAndSafeHarborCodes, PublishedRules, testing::ValuesIn(offerAndSafeHarborCodes()),
                         test::RowTestName<Found>);
INSTANTIATE_TEST_SUITE_P(AggregatedGroupAndAuthoritativeTransmittal, PublishedRules,
                         testing::ValuesIn(aggregatedGroupAndAuthoritativeTransmittal()), test::RowTestName<Found>);
INSTANTIATE_TEST_SUITE_P(CoveredIndividuals1095B, PublishedRules, testing::ValuesIn(coveredIndividuals1095B()),
                         test::RowTestName<Found>);

} // namespace
} // namespace korva

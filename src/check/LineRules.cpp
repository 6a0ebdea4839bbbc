// SPDX-License-Identifier: MIT
#include "check/LineRules.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "check/Sites.h"

namespace korva {

namespace {

std::optional<long long> number(std::string_view value)
{
    long long n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    return n;
}

bool isAuthoritative(const LineValues& t) { return t.at(54) == "1"; }

// T line 56 is "1" for a member of an aggregated ALE group, which must list the other members.
void aleMembersMissing(const LineValues& t, std::vector<LineHit>& hits)
{
    if (isAuthoritative(t) && t.at(56) == "1" && GroupCount(t, Family::C1095, LineKind::T) == 0)
        hits.push_back({56, "aggregated group membership", t.at(56), false, {}});
}

// Monthly group j (0 for all 12 months): MEC indicator at 62 + 4j, full-time count at 63 + 4j,
// total count at 64 + 4j.
void fullTimeAboveTotal(const LineValues& t, std::vector<LineHit>& hits)
{
    if (!isAuthoritative(t))
        return;
    for (int j = 0; j < 13; ++j) {
        const auto fullTime = number(t.at(63 + 4 * j));
        const auto total = number(t.at(64 + 4 * j));
        if (fullTime && total && *fullTime > *total)
            hits.push_back({63 + 4 * j, "full-time employee count, " + std::string(MonthName(j)), t.at(63 + 4 * j),
                            false, "total employee count " + std::string(t.at(64 + 4 * j))});
    }
}

void mecIndicatorMissing(const LineValues& t, std::vector<LineHit>& hits)
{
    if (!isAuthoritative(t))
        return;
    auto given = [&](int j) { return t.at(62 + 4 * j) == "1" || t.at(62 + 4 * j) == "2"; };
    bool everyMonth = true;
    for (int j = 1; j < 13; ++j)
        everyMonth = everyMonth && given(j);
    if (!given(0) && !everyMonth)
        hits.push_back({62, "MEC offer indicator, all 12 months", t.at(62), false, {}});
}

void fewerFormsFiledThanInFile(const LineValues& t, std::vector<LineHit>& hits)
{
    if (!isAuthoritative(t))
        return;
    const auto filed = number(t.at(55));
    const auto inFile = number(t.at(53));
    if (filed && inFile && *filed < *inFile)
        hits.push_back(
            {55, "total forms filed for the ALE member", t.at(55), false, "this file holds " + std::string(t.at(53))});
}

constexpr int kOfferCode = 50; // 1095-C I line: offer codes 50 to 62, shares 63 to 75
constexpr int kShare = 63;

void offerCodesMissing(const LineValues& i, std::vector<LineHit>& hits)
{
    if (!i.at(kOfferCode).empty())
        return;
    for (int k = 1; k < 13; ++k) {
        if (i.at(kOfferCode + k).empty()) {
            hits.push_back({kOfferCode, "offer code, all 12 months", i.at(kOfferCode), false,
                            "no code for " + std::string(MonthName(k))});
            return;
        }
    }
}

void offerCodesDiffer(const LineValues& i, std::vector<LineHit>& hits)
{
    const std::string_view all = i.at(kOfferCode);
    if (all.empty())
        return;
    for (int k = 1; k < 13; ++k) {
        const std::string_view month = i.at(kOfferCode + k);
        if (!month.empty() && month != all) {
            hits.push_back({kOfferCode + k, "offer code, " + std::string(MonthName(k)), month, false,
                            "all 12 months says " + std::string(all)});
            return;
        }
    }
}

// The layout writes a share only for 1B, 1C, 1D, 1E, 1J and 1K (at least "0.00"), so a share
// for any other code cannot occur. A code stored in lower case does occur: it gets no share,
// and is written upper-cased.
void shareMissing(const LineValues& i, std::vector<LineHit>& hits)
{
    static constexpr std::string_view kTakesShare[] = {"1B", "1C", "1D", "1E", "1J", "1K"};
    for (int k = 0; k < 13; ++k) {
        const std::string_view code = i.at(kOfferCode + k);
        if (std::find(std::begin(kTakesShare), std::end(kTakesShare), code) != std::end(kTakesShare) &&
            i.at(kShare + k).empty())
            hits.push_back({kShare + k, "employee share, " + std::string(MonthName(k)), i.at(kShare + k), false,
                            "offer code " + std::string(code)});
    }
}

bool noBirthDate(std::string_view date) { return date.empty() || date == "1899-12-30"; }

std::string coveredName(int group) { return "covered individual " + std::to_string(group + 1) + " SSN or TIN"; }

void neitherTinNorBirthDate(const LineValues& line, Family family, std::vector<LineHit>& hits)
{
    // The 1095-B responsible individual is its form's first covered individual (81, 82).
    if (family == Family::B1095 && line.at(81).empty() && noBirthDate(line.at(82)))
        hits.push_back({81, "responsible individual SSN or TIN", line.at(81), true, {}});
    const GroupLayout layout = GroupsOf(family, LineKind::I);
    const int tinOffset = family == Family::B1095 ? 7 : 4;
    for (int g = 0; g < GroupCount(line, family, LineKind::I); ++g) {
        const int tin = GroupPosition(layout, g, tinOffset);
        if (line.at(tin).empty() && noBirthDate(line.at(tin + 1)))
            hits.push_back({tin, coveredName(g), line.at(tin), true, {}});
    }
}

void coveredWithoutTinOrBirthDateB(const LineValues& i, std::vector<LineHit>& hits)
{
    neitherTinNorBirthDate(i, Family::B1095, hits);
}

void coveredWithoutTinOrBirthDateC(const LineValues& i, std::vector<LineHit>& hits)
{
    neitherTinNorBirthDate(i, Family::C1095, hits);
}

// A covered individual of a self-insured form: month flags at offsets 6 (all year) to 18.
void coveredNoMonth(const LineValues& i, std::vector<LineHit>& hits)
{
    const GroupLayout layout = GroupsOf(Family::C1095, LineKind::I);
    for (int g = 0; g < GroupCount(i, Family::C1095, LineKind::I); ++g) {
        const int first = GroupPosition(layout, g, 6);
        bool any = false;
        for (int p = first; p < first + 13; ++p)
            any = any || i.at(p) == "1";
        if (!any)
            hits.push_back(
                {first, "covered individual " + std::to_string(g + 1) + " months of coverage", i.at(first), false, {}});
    }
}

// Origin A (employer-sponsored coverage) names its sponsor: the block at 38 to 55 holds "BUS" at
// 42 whenever a sponsor was found.
void sponsorMissing(const LineValues& i, std::vector<LineHit>& hits)
{
    if (i.at(37) == "A" && i.at(42) != "BUS")
        hits.push_back({38, "sponsor name and EIN", i.at(38), false, {}});
}

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;
constexpr Family B = Family::B1095;
constexpr Family C = Family::C1095;

constexpr LineRule kRules[] = {
    {"ale-members-missing", E, C, LineKind::T, "ALE member groups", aleMembersMissing,
     "An aggregated ALE group's authoritative transmittal lists its other members (ALEGROUP has none)"},
    {"full-time-above-total", E, C, LineKind::T, "employee counts", fullTimeAboveTotal,
     "The full-time employee count is above the total employee count"},
    {"mec-indicator-missing", W, C, LineKind::T, "MEC offer indicators", mecIndicatorMissing,
     "Neither the all-12-months nor every monthly MEC offer indicator is given"},
    {"forms-filed-below-file", W, C, LineKind::T, "total forms filed", fewerFormsFiledThanInFile,
     "The total of forms filed for the ALE member is below the forms in this file"},
    {"offer-code-missing", E, C, LineKind::I, "offer codes", offerCodesMissing,
     "Neither the all-12-months offer code nor all twelve monthly codes are given"},
    {"offer-code-conflict", W, C, LineKind::I, "offer codes", offerCodesDiffer,
     "A monthly offer code differs from the all-12-months code"},
    {"share-missing", E, C, LineKind::I, "employee shares", shareMissing,
     "This offer code needs the employee share (the code is stored in lower case)"},
    {"covered-tin-missing", E, C, LineKind::I, "covered individual", coveredWithoutTinOrBirthDateC,
     "A covered individual needs a TIN or a birth date"},
    {"covered-no-month", W, C, LineKind::I, "covered individual", coveredNoMonth,
     "A covered individual has no month of coverage and no all-year mark"},
    {"covered-tin-missing", E, B, LineKind::I, "covered individual", coveredWithoutTinOrBirthDateB,
     "A covered individual needs a TIN or a birth date"},
    {"sponsor-missing", E, B, LineKind::I, "sponsor", sponsorMissing,
     "Origin of coverage A needs the sponsor's name and EIN (no single sponsor row was found)"},
};

} // namespace

std::span<const LineRule> LineRules() { return kRules; }

} // namespace korva

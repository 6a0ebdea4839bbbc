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

using T = TLineC;
using M = MonthlyFigurePart;

bool isAuthoritative(const LineValues& t) { return t.at(T::kAuthoritative) == "1"; }

// The position of a monthly figure of month key j (0 for all 12 months).
constexpr int figure(int j, int part) { return T::kMonthlyFigures + M::kSize * j + part; }

// The District takes only the authoritative transmittal of an employer: a T line that is not (a
// client without 1094-C data is written as not authoritative) is refused.
void notAuthoritative(const LineValues& t, std::vector<LineHit>& hits)
{
    if (!isAuthoritative(t))
        hits.push_back({T::kAuthoritative, "authoritative transmittal", t.at(T::kAuthoritative), false, {}});
}

// The layout has room for 30 other members of an aggregated ALE group.
constexpr int kMostAleMembers = 30;

void tooManyAleMembers(const LineValues& t, std::vector<LineHit>& hits)
{
    const int members = LayoutOf(Family::C1095, LineKind::T).groupCount(t.size());
    if (members > kMostAleMembers)
        hits.push_back({T::kAggregatedGroup, "ALE member groups", t.at(T::kAggregatedGroup), false,
                        std::to_string(members) + " members"});
}

std::string digitsOf(std::string_view value)
{
    std::string digits;
    for (char c : value) {
        if (c != '-')
            digits.push_back(c);
    }
    return digits;
}

// The other members of the group are other employers: the employer's own EIN is not one of them.
void ownEinAmongMembers(const LineValues& t, std::vector<LineHit>& hits)
{
    const std::string own = digitsOf(t.at(T::kEmployerEin));
    const LineLayout& layout = LayoutOf(Family::C1095, LineKind::T);
    for (int g = 0; g < layout.groupCount(t.size()); ++g) {
        const int ein = layout.groupPosition(g, BusinessPart::kEin);
        if (!own.empty() && digitsOf(t.at(ein)) == own)
            hits.push_back({ein, layout.meaningAt(ein, t.size()), t.at(ein), true, {}});
    }
}

// A member of an aggregated ALE group ("1") must list the other members.
void aleMembersMissing(const LineValues& t, std::vector<LineHit>& hits)
{
    const LineLayout& layout = LayoutOf(Family::C1095, LineKind::T);
    if (isAuthoritative(t) && t.at(T::kAggregatedGroup) == "1" && layout.groupCount(t.size()) == 0)
        hits.push_back({T::kAggregatedGroup, "aggregated group membership", t.at(T::kAggregatedGroup), false, {}});
}

void fullTimeAboveTotal(const LineValues& t, std::vector<LineHit>& hits)
{
    if (!isAuthoritative(t))
        return;
    for (int j = 0; j < kMonthValues; ++j) {
        const int fullTimeAt = figure(j, M::kFullTimeCount);
        const int totalAt = figure(j, M::kTotalCount);
        const auto fullTime = number(t.at(fullTimeAt));
        const auto total = number(t.at(totalAt));
        if (fullTime && total && *fullTime > *total)
            hits.push_back({fullTimeAt, "full-time employee count, " + std::string(MonthName(j)), t.at(fullTimeAt),
                            false, "total employee count " + std::string(t.at(totalAt))});
    }
}

void mecIndicatorMissing(const LineValues& t, std::vector<LineHit>& hits)
{
    if (!isAuthoritative(t))
        return;
    auto given = [&](int j) {
        const std::string_view mec = t.at(figure(j, M::kMecIndicator));
        return mec == "1" || mec == "2";
    };
    bool everyMonth = true;
    for (int j = 1; j < kMonthValues; ++j)
        everyMonth = everyMonth && given(j);
    const int all = figure(0, M::kMecIndicator);
    if (!given(0) && !everyMonth)
        hits.push_back({all, "MEC offer indicator, all 12 months", t.at(all), false, {}});
}

void fewerFormsFiledThanInFile(const LineValues& t, std::vector<LineHit>& hits)
{
    if (!isAuthoritative(t))
        return;
    const auto filed = number(t.at(T::kTotalForms));
    const auto inFile = number(t.at(T::kFormsInFile));
    if (filed && inFile && *filed < *inFile)
        hits.push_back({T::kTotalForms, "total forms filed for the ALE member", t.at(T::kTotalForms), false,
                        "this file holds " + std::string(t.at(T::kFormsInFile))});
}

constexpr int kOfferCode = ILineC::kOfferCodes; // per month key
constexpr int kShare = ILineC::kShares;

void offerCodesMissing(const LineValues& i, std::vector<LineHit>& hits)
{
    if (!i.at(kOfferCode).empty())
        return;
    for (int k = 1; k < kMonthValues; ++k) {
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
    for (int k = 1; k < kMonthValues; ++k) {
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
    for (int k = 0; k < kMonthValues; ++k) {
        const std::string_view code = i.at(kOfferCode + k);
        if (std::find(std::begin(kTakesShare), std::end(kTakesShare), code) != std::end(kTakesShare) &&
            i.at(kShare + k).empty())
            hits.push_back({kShare + k, "employee share, " + std::string(MonthName(k)), i.at(kShare + k), false,
                            "offer code " + std::string(code)});
    }
}

// The code of month k (1 to 12) at first + k, or the all-12-months code at first when the month
// has none of its own.
std::string_view codeOfMonth(const LineValues& i, int first, int k)
{
    const std::string_view own = i.at(first + k);
    return own.empty() ? i.at(first) : own;
}

// 1G (an offer to a person who was not a full-time employee in any month) stands in the
// all-12-months column only.
void offer1GMonthly(const LineValues& i, std::vector<LineHit>& hits)
{
    for (int k = 1; k < kMonthValues; ++k) {
        if (i.at(kOfferCode + k) == "1G") {
            hits.push_back(
                {kOfferCode + k, "offer code, " + std::string(MonthName(k)), i.at(kOfferCode + k), false, {}});
            return;
        }
    }
}

// 2C (the employee enrolled in the coverage offered) says there was an offer of coverage to a
// full-time employee; 1G says there was none.
void enrolledWith1G(const LineValues& i, std::vector<LineHit>& hits)
{
    constexpr int kHarbor = ILineC::kSafeHarborCodes;
    for (int k = 0; k < kMonthValues; ++k) {
        if (codeOfMonth(i, kOfferCode, k) == "1G" && codeOfMonth(i, kHarbor, k) == "2C") {
            hits.push_back({kHarbor + k, "section 4980H code, " + std::string(MonthName(k)), i.at(kHarbor + k), false,
                            "offer code 1G"});
            return;
        }
    }
}

// A monthly section 4980H code beside an all-12-months one that says otherwise.
void safeHarborConflict(const LineValues& i, std::vector<LineHit>& hits)
{
    constexpr int kHarbor = ILineC::kSafeHarborCodes;
    const std::string_view all = i.at(kHarbor);
    if (all.empty())
        return;
    for (int k = 1; k < kMonthValues; ++k) {
        const std::string_view month = i.at(kHarbor + k);
        if (!month.empty() && month != all) {
            hits.push_back({kHarbor + k, "section 4980H code, " + std::string(MonthName(k)), month, false,
                            "all 12 months says " + std::string(all)});
            return;
        }
    }
}

bool noBirthDate(std::string_view date) { return date.empty() || date == "1899-12-30"; }

std::string coveredName(int group) { return "covered individual " + std::to_string(group + 1) + " SSN or TIN"; }

// The birth date follows the TIN in both families' covered individuals.
static_assert(CoveredBPart::kBirthDate == CoveredBPart::kTin + 1 && CoveredCPart::kBirthDate == CoveredCPart::kTin + 1);

// Whether any of the 13 month flags from first on is set.
bool anyMonth(const LineValues& line, int first)
{
    for (int p = first; p < first + kMonthValues; ++p) {
        if (line.at(p) == "1")
            return true;
    }
    return false;
}

void neitherTinNorBirthDate(const LineValues& line, Family family, std::vector<LineHit>& hits)
{
    // The 1095-B responsible individual stands in the block of the first covered individual; one
    // who is not covered in any month is no covered individual and needs neither.
    using P = CoveredBPart;
    const int first = ILineB::kFirstCovered + P::kTin;
    if (family == Family::B1095 && anyMonth(line, ILineB::kFirstCovered + P::kMonths) && line.at(first).empty() &&
        noBirthDate(line.at(first + 1)))
        hits.push_back({first, "responsible individual SSN or TIN", line.at(first), true, {}});
    const LineLayout& layout = LayoutOf(family, LineKind::I);
    const int tinPart = family == Family::B1095 ? CoveredBPart::kTin : CoveredCPart::kTin;
    for (int g = 0; g < layout.groupCount(line.size()); ++g) {
        const int tin = layout.groupPosition(g, tinPart);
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

// A covered individual listed in a group: its month flags, the whole year first.
void coveredNoMonth(const LineValues& i, Family family, std::vector<LineHit>& hits)
{
    const LineLayout& layout = LayoutOf(family, LineKind::I);
    const int months = family == Family::C1095 ? CoveredCPart::kMonths : CoveredBPart::kMonths;
    for (int g = 0; g < layout.groupCount(i.size()); ++g) {
        const int first = layout.groupPosition(g, months);
        if (!anyMonth(i, first))
            hits.push_back(
                {first, "covered individual " + std::to_string(g + 1) + " months of coverage", i.at(first), false, {}});
    }
}

void coveredNoMonthB(const LineValues& i, std::vector<LineHit>& hits) { coveredNoMonth(i, Family::B1095, hits); }
void coveredNoMonthC(const LineValues& i, std::vector<LineHit>& hits) { coveredNoMonth(i, Family::C1095, hits); }

// Origin A (employer-sponsored coverage) names its sponsor: the sponsor block holds "BUS"
// whenever a sponsor was found.
void sponsorMissing(const LineValues& i, std::vector<LineHit>& hits)
{
    if (i.at(ILineB::kOrigin) == "A" && i.at(ILineB::kSponsorEntityType) != "BUS")
        hits.push_back({ILineB::kSponsorName1, "sponsor name and EIN", i.at(ILineB::kSponsorName1), false, {}});
}

// Origin B (SHOP coverage) names the employer that took part in the SHOP as its sponsor.
void shopSponsorMissing(const LineValues& i, std::vector<LineHit>& hits)
{
    if (i.at(ILineB::kOrigin) == "B" && i.at(ILineB::kSponsorEntityType) != "BUS")
        hits.push_back({ILineB::kSponsorName1, "sponsor name and EIN", i.at(ILineB::kSponsorName1), false, {}});
}

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;
constexpr Family B = Family::B1095;
constexpr Family C = Family::C1095;

// Severities as for the value rules: an error is what the District or the IRS rules reject, a
// warning what they take but is probably wrong or would come back later.
constexpr LineRule kRules[] = {
    {"transmittal-not-authoritative", E, C, LineKind::T, "authoritative transmittal", notAuthoritative,
     "The District takes only the authoritative 1094-C transmittal (or the client has no 1094-C data)"},
    {"ale-members-too-many", E, C, LineKind::T, "ALE member groups", tooManyAleMembers,
     "The layout holds at most 30 other members of an aggregated ALE group"},
    {"ale-member-own-ein", E, C, LineKind::T, "ALE member groups", ownEinAmongMembers,
     "The employer's own EIN is among the other members of its aggregated ALE group"},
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
    {"offer-code-1g-monthly", W, C, LineKind::I, "offer codes", offer1GMonthly,
     "Offer code 1G belongs in the all-12-months column only"},
    {"safe-harbor-with-1g", W, C, LineKind::I, "section 4980H codes", enrolledWith1G,
     "Section 4980H code 2C (enrolled) contradicts offer code 1G (no offer to a full-time employee)"},
    {"safe-harbor-conflict", W, C, LineKind::I, "section 4980H codes", safeHarborConflict,
     "A monthly section 4980H code differs from the all-12-months code"},
    {"covered-no-month", W, C, LineKind::I, "covered individual", coveredNoMonthC,
     "A covered individual has no month of coverage and no all-year mark"},
    {"covered-no-month", W, B, LineKind::I, "covered individual", coveredNoMonthB,
     "A covered individual has no month of coverage and no all-year mark"},
    {"covered-tin-missing", E, B, LineKind::I, "covered individual", coveredWithoutTinOrBirthDateB,
     "A covered individual needs a TIN or a birth date"},
    {"sponsor-missing", E, B, LineKind::I, "sponsor", sponsorMissing,
     "Origin of coverage A needs the sponsor's name and EIN (no single sponsor row was found)"},
    {"sponsor-missing-shop", W, B, LineKind::I, "sponsor", shopSponsorMissing,
     "Origin of coverage B usually names the employer of the SHOP as sponsor (no single sponsor row was found)"},
};

} // namespace

std::span<const LineRule> LineRules() { return kRules; }

} // namespace korva

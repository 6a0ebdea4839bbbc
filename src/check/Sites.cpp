// SPDX-License-Identifier: MIT
#include "check/Sites.h"

#include <array>
#include <string>
#include <vector>

namespace korva {

namespace {

// Short names (an exception to the kCamelCase of constants), so that each site of the tables below
// reads as one row.
using K = ValueKind;
using W = SiteWhen;
constexpr Family B = Family::B1095;
constexpr Family C = Family::C1095;
constexpr LineKind T = LineKind::T;
constexpr LineKind I = LineKind::I;
constexpr bool Req = true;
constexpr bool Opt = false;
constexpr bool Form = true;
constexpr bool Client = false;

// A domestic address group of the client or sponsor (always filled in the domestic form).
#define KORVA_ADDRESS(fam, ln, first, when, scope, who)                                                                \
    {fam, ln, false, first, K::Street, Req, when, scope, who " street address"},                                       \
        {fam, ln, false, (first) + 1, K::Street, Opt, when, scope, who " street address line 2"},                      \
        {fam, ln, false, (first) + 2, K::City, Req, when, scope, who " city"},                                         \
        {fam, ln, false, (first) + 3, K::State, Req, when, scope, who " state"},                                       \
        {fam, ln, false, (first) + 4, K::Zip, Req, when, scope, who " ZIP code"},                                      \
    {                                                                                                                  \
        fam, ln, false, (first) + 5, K::ZipExt, Opt, when, scope, who " ZIP extension"                                 \
    }
// The foreign half of an address group: street 1, street 2, city, country, (empty), state, postal code.
#define KORVA_FOREIGN(fam, ln, first, when, scope, who)                                                                \
    {fam, ln, false, first, K::ForeignStreet, Req, when, scope, who " street address"},                                \
        {fam, ln, false, (first) + 1, K::ForeignStreet, Opt, when, scope, who " street address line 2"},               \
        {fam, ln, false, (first) + 2, K::ForeignCity, Req, when, scope, who " city"},                                  \
        {fam, ln, false, (first) + 3, K::Country, Req, when, scope, who " country code"},                              \
        {fam, ln, false, (first) + 5, K::Text, Opt, when, scope, who " state or province"},                            \
    {                                                                                                                  \
        fam, ln, false, (first) + 6, K::Text, Opt, when, scope, who " postal code"                                     \
    }

constexpr Site kFixedSites[] = {
    // 1095-C T line: the employer, its contact, the DGE, the employer again.
    {C, T, false, 4, K::BusinessName, Req, W::Always, Client, "employer name"},
    {C, T, false, 6, K::Ein, Req, W::Always, Client, "employer EIN"},
    {C, T, false, 7, K::BusinessName, Req, W::Always, Client, "employer name"},
    {C, T, false, 8, K::Text, Opt, W::Always, Client, "employer name line 2"},
    {C, T, false, 9, K::NameControl, Opt, W::Always, Client, "employer name control"},
    {C, T, false, 11, K::Ein, Req, W::Always, Client, "employer EIN"},
    KORVA_ADDRESS(C, T, 12, W::Always, Client, "employer"),
    {C, T, false, 25, K::FirstName, Req, W::Always, Client, "contact first name"},
    {C, T, false, 26, K::Text, Opt, W::Always, Client, "contact middle initial"},
    {C, T, false, 27, K::LastName, Req, W::Always, Client, "contact last name"},
    {C, T, false, 28, K::Text, Opt, W::Always, Client, "contact suffix"},
    {C, T, false, 29, K::Phone, Req, W::Always, Client, "contact telephone"},
    {C, T, false, 30, K::BusinessName, Req, W::Dge, Client, "DGE name"},
    {C, T, false, 31, K::Text, Opt, W::Dge, Client, "DGE name line 2"},
    {C, T, false, 32, K::NameControl, Opt, W::Dge, Client, "DGE name control"},
    {C, T, false, 34, K::Ein, Req, W::Dge, Client, "DGE EIN"},
    KORVA_ADDRESS(C, T, 35, W::Dge, Client, "DGE"),
    {C, T, false, 48, K::FirstName, Req, W::Dge, Client, "DGE contact first name"},
    {C, T, false, 49, K::Text, Opt, W::Dge, Client, "DGE contact middle initial"},
    {C, T, false, 50, K::LastName, Req, W::Dge, Client, "DGE contact last name"},
    {C, T, false, 51, K::Text, Opt, W::Dge, Client, "DGE contact suffix"},
    {C, T, false, 52, K::Phone, Req, W::Dge, Client, "DGE telephone"},
    {C, T, false, 114, K::BusinessName, Req, W::Always, Client, "employer name"},
    {C, T, false, 115, K::Text, Opt, W::Always, Client, "employer name line 2"},
    {C, T, false, 116, K::NameControl, Opt, W::Always, Client, "employer name control"},
    {C, T, false, 118, K::Ein, Req, W::Always, Client, "employer EIN"},
    // One ALE member group.
    {C, T, true, 1, K::BusinessName, Req, W::Always, Client, "ALE member name"},
    {C, T, true, 2, K::Text, Opt, W::Always, Client, "ALE member name line 2"},
    {C, T, true, 3, K::NameControl, Opt, W::Always, Client, "ALE member name control"},
    {C, T, true, 5, K::Ein, Req, W::Always, Client, "ALE member EIN"},

    // 1095-C I line: the corrected-return block, the employee, the employer, the plan start.
    {C, I, false, 5, K::FirstName, Req, W::Corrected, Form, "employee first name"},
    {C, I, false, 6, K::Text, Opt, W::Corrected, Form, "employee middle initial"},
    {C, I, false, 7, K::LastName, Req, W::Corrected, Form, "employee last name"},
    {C, I, false, 8, K::Text, Opt, W::Corrected, Form, "employee suffix"},
    {C, I, false, 9, K::BusinessName, Req, W::Corrected, Client, "employer name"},
    {C, I, false, 10, K::Text, Opt, W::Corrected, Client, "employer name line 2"},
    {C, I, false, 11, K::Tin, Req, W::Corrected, Form, "employee SSN"},
    {C, I, false, 13, K::FirstName, Req, W::Always, Form, "employee first name"},
    {C, I, false, 14, K::Text, Opt, W::Always, Form, "employee middle initial"},
    {C, I, false, 15, K::LastName, Req, W::Always, Form, "employee last name"},
    {C, I, false, 16, K::Text, Opt, W::Always, Form, "employee suffix"},
    {C, I, false, 18, K::Tin, Req, W::Always, Form, "employee SSN"},
    KORVA_ADDRESS(C, I, 19, W::Domestic, Form, "employee"),
    KORVA_FOREIGN(C, I, 25, W::Foreign, Form, "employee"),
    {C, I, false, 32, K::BusinessName, Req, W::Always, Client, "employer name"},
    {C, I, false, 33, K::Text, Opt, W::Always, Client, "employer name line 2"},
    {C, I, false, 34, K::Ein, Req, W::Always, Client, "employer EIN"},
    KORVA_ADDRESS(C, I, 35, W::Always, Client, "employer"),
    {C, I, false, 48, K::Phone, Req, W::Always, Client, "contact telephone"},
    {C, I, false, 49, K::PlanStart, Opt, W::Always, Form, "plan start month"},
    // One covered individual of a self-insured form.
    {C, I, true, 1, K::FirstName, Req, W::Always, Form, "first name"},
    {C, I, true, 2, K::Text, Opt, W::Always, Form, "middle initial"},
    {C, I, true, 3, K::LastName, Req, W::Always, Form, "last name"},
    {C, I, true, 4, K::Tin, Opt, W::Always, Form, "SSN or TIN"},
    {C, I, true, 5, K::BirthDate, Opt, W::Always, Form, "birth date"},

    // 1095-B T line: the issuer and its contact.
    {B, T, false, 3, K::BusinessName, Req, W::Always, Client, "issuer name"},
    {B, T, false, 4, K::Text, Opt, W::Always, Client, "issuer name line 2"},
    {B, T, false, 5, K::NameControl, Opt, W::Always, Client, "issuer name control"},
    {B, T, false, 7, K::Ein, Req, W::Always, Client, "issuer EIN"},
    {B, T, false, 8, K::FirstName, Req, W::Always, Client, "contact first name"},
    {B, T, false, 9, K::Text, Opt, W::Always, Client, "contact middle initial"},
    {B, T, false, 10, K::LastName, Req, W::Always, Client, "contact last name"},
    {B, T, false, 11, K::Text, Opt, W::Always, Client, "contact suffix"},
    {B, T, false, 12, K::Phone, Req, W::Always, Client, "contact telephone"},
    KORVA_ADDRESS(B, T, 13, W::Always, Client, "issuer"),

    // 1095-B I line: the responsible individual, the origin, the sponsor, the issuer again.
    {B, I, false, 5, K::FirstName, Req, W::Corrected, Form, "responsible individual first name"},
    {B, I, false, 6, K::Text, Opt, W::Corrected, Form, "responsible individual middle initial"},
    {B, I, false, 7, K::LastName, Req, W::Corrected, Form, "responsible individual last name"},
    {B, I, false, 8, K::Text, Opt, W::Corrected, Form, "responsible individual suffix"},
    {B, I, false, 13, K::FirstName, Req, W::Always, Form, "responsible individual first name"},
    {B, I, false, 14, K::Text, Opt, W::Always, Form, "responsible individual middle initial"},
    {B, I, false, 15, K::LastName, Req, W::Always, Form, "responsible individual last name"},
    {B, I, false, 16, K::Text, Opt, W::Always, Form, "responsible individual suffix"},
    {B, I, false, 19, K::NameControl, Opt, W::Always, Form, "responsible individual name control"},
    {B, I, false, 22, K::Tin, Opt, W::Always, Form, "responsible individual SSN or TIN"},
    {B, I, false, 23, K::BirthDate, Opt, W::Always, Form, "responsible individual birth date"},
    KORVA_ADDRESS(B, I, 24, W::Domestic, Form, "responsible individual"),
    KORVA_FOREIGN(B, I, 30, W::Foreign, Form, "responsible individual"),
    {B, I, false, 37, K::Origin, Req, W::Always, Form, "origin of coverage code"},
    {B, I, false, 38, K::BusinessName, Req, W::Sponsor, Client, "sponsor name"},
    {B, I, false, 39, K::Text, Opt, W::Sponsor, Client, "sponsor name line 2"},
    {B, I, false, 41, K::Ein, Req, W::Sponsor, Client, "sponsor EIN"},
    KORVA_ADDRESS(B, I, 43, W::SponsorDomestic, Client, "sponsor"),
    KORVA_FOREIGN(B, I, 49, W::SponsorForeign, Client, "sponsor"),
    {B, I, false, 56, K::BusinessName, Req, W::Always, Client, "issuer name"},
    {B, I, false, 57, K::Text, Opt, W::Always, Client, "issuer name line 2"},
    {B, I, false, 58, K::NameControl, Opt, W::Always, Client, "issuer name control"},
    {B, I, false, 60, K::Ein, Req, W::Always, Client, "issuer EIN"},
    {B, I, false, 61, K::Phone, Req, W::Always, Client, "contact telephone"},
    KORVA_ADDRESS(B, I, 62, W::Always, Client, "issuer"),
    {B, I, false, 75, K::FirstName, Req, W::Always, Form, "responsible individual first name"},
    {B, I, false, 76, K::Text, Opt, W::Always, Form, "responsible individual middle initial"},
    {B, I, false, 77, K::LastName, Req, W::Always, Form, "responsible individual last name"},
    {B, I, false, 78, K::Text, Opt, W::Always, Form, "responsible individual suffix"},
    {B, I, false, 79, K::NameControl, Opt, W::Always, Form, "responsible individual name control"},
    {B, I, false, 81, K::Tin, Opt, W::Always, Form, "responsible individual SSN or TIN"},
    {B, I, false, 82, K::BirthDate, Opt, W::Always, Form, "responsible individual birth date"},
    // One additional covered individual.
    {B, I, true, 1, K::FirstName, Req, W::Always, Form, "first name"},
    {B, I, true, 2, K::Text, Opt, W::Always, Form, "middle initial"},
    {B, I, true, 3, K::LastName, Req, W::Always, Form, "last name"},
    {B, I, true, 4, K::Text, Opt, W::Always, Form, "suffix"},
    {B, I, true, 5, K::NameControl, Opt, W::Always, Form, "name control"},
    {B, I, true, 7, K::Tin, Opt, W::Always, Form, "SSN or TIN"},
    {B, I, true, 8, K::BirthDate, Opt, W::Always, Form, "birth date"},
};

#undef KORVA_ADDRESS
#undef KORVA_FOREIGN

constexpr std::array<std::string_view, 13> kMonthNames = {
    "all 12 months", "January", "February",  "March",   "April",    "May",     "June",
    "July",          "August",  "September", "October", "November", "December"};

// The fixed sites and the monthly codes of the 1095-C I line: offer codes at 50 to 62 and
// section 4980H codes at 76 to 88, one per month key.
std::vector<Site> allSites()
{
    static std::array<std::string, 26> names;
    std::vector<Site> sites(std::begin(kFixedSites), std::end(kFixedSites));
    for (std::size_t k = 0; k < 13; ++k) {
        names[k] = "offer code, " + std::string(kMonthNames[k]);
        names[13 + k] = "section 4980H code, " + std::string(kMonthNames[k]);
        const int month = static_cast<int>(k);
        sites.push_back({C, I, false, 50 + month, K::OfferCode, Opt, W::Always, Form, names[k]});
        sites.push_back({C, I, false, 76 + month, K::SafeHarbor, Opt, W::Always, Form, names[13 + k]});
    }
    return sites;
}

} // namespace

std::span<const Site> Sites()
{
    static const std::vector<Site> sites = allSites();
    return sites;
}

std::string_view MonthName(int key) { return kMonthNames[static_cast<std::size_t>(key)]; }

bool SiteApplies(SiteWhen when, Family family, const LineValues& line)
{
    // The foreign half of the person's address group: 25 to 31 on the 1095-C I line, 30 to 36 on
    // the 1095-B I line; the sponsor's at 49 to 55.
    const bool c = family == Family::C1095;
    const bool sponsor = !c && line.at(42) == "BUS";
    switch (when) {
    case W::Always:
        return true;
    case W::Corrected:
        return line.at(3) == "1";
    case W::Domestic:
        return c ? !line.anyFilled(25, 31) : !line.anyFilled(30, 36);
    case W::Foreign:
        return c ? line.anyFilled(25, 31) : line.anyFilled(30, 36);
    case W::Dge:
        return c && line.at(33) == "BUS";
    case W::Sponsor:
        return sponsor;
    case W::SponsorDomestic:
        return sponsor && !line.anyFilled(49, 55);
    case W::SponsorForeign:
        return sponsor && line.anyFilled(49, 55);
    }
    return false;
}

} // namespace korva

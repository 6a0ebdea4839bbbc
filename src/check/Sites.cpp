// SPDX-License-Identifier: MIT
#include "check/Sites.h"

#include <vector>

namespace korva {

namespace {

// Short names (an exception to the kCamelCase of constants), so that each site below reads as one
// row.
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

class SiteList {
public:
    SiteList(Family family, LineKind line)
        : m_family(family)
        , m_line(line)
    {}

    SiteList& at(int position, ValueKind kind, bool required, SiteWhen when, bool perForm)
    {
        m_sites.push_back({m_family, m_line, false, position, kind, required, when, perForm});
        return *this;
    }
    SiteList& inGroup(int part, ValueKind kind, bool required)
    {
        m_sites.push_back({m_family, m_line, true, part, kind, required, W::Always, true});
        m_sites.back().perForm = m_line == I;
        return *this;
    }
    // A domestic address group (always filled in the domestic form).
    SiteList& domestic(int first, SiteWhen when, bool perForm)
    {
        using P = AddressPart;
        return at(first + P::kStreet1, K::Street, Req, when, perForm)
            .at(first + P::kStreet2, K::Street, Opt, when, perForm)
            .at(first + P::kCity, K::City, Req, when, perForm)
            .at(first + P::kState, K::State, Req, when, perForm)
            .at(first + P::kZip, K::Zip, Req, when, perForm)
            .at(first + P::kZipExt, K::ZipExt, Opt, when, perForm);
    }
    // The foreign half of an address group.
    SiteList& foreign(int first, SiteWhen when, bool perForm)
    {
        using P = AddressPart;
        return at(first + P::kForeignStreet1, K::ForeignStreet, Req, when, perForm)
            .at(first + P::kForeignStreet2, K::ForeignStreet, Opt, when, perForm)
            .at(first + P::kForeignCity, K::ForeignCity, Req, when, perForm)
            .at(first + P::kCountry, K::Country, Req, when, perForm)
            .at(first + P::kForeignState, K::Text, Opt, when, perForm)
            .at(first + P::kPostalCode, K::Text, Opt, when, perForm);
    }
    // A business block: name, name line 2, name control, EIN.
    SiteList& business(int first, SiteWhen when)
    {
        using P = BusinessPart;
        return at(first + P::kName1, K::BusinessName, Req, when, Client)
            .at(first + P::kName2, K::Text, Opt, when, Client)
            .at(first + P::kNameControl, K::NameControl, Opt, when, Client)
            .at(first + P::kEin, K::Ein, Req, when, Client);
    }
    SiteList& contact(int first, SiteWhen when)
    {
        using P = ContactPart;
        return at(first + P::kFirstName, K::FirstName, Req, when, Client)
            .at(first + P::kMiddleInitial, K::OtherName, Opt, when, Client)
            .at(first + P::kLastName, K::LastName, Req, when, Client)
            .at(first + P::kSuffix, K::OtherName, Opt, when, Client)
            .at(first + P::kTelephone, K::Phone, Req, when, Client);
    }
    // The names of the individual a corrected form names.
    SiteList& corrected(int first)
    {
        using P = CorrectedPart;
        return at(first + P::kFirstName, K::FirstName, Req, W::Corrected, Form)
            .at(first + P::kMiddleInitial, K::OtherName, Opt, W::Corrected, Form)
            .at(first + P::kLastName, K::LastName, Req, W::Corrected, Form)
            .at(first + P::kSuffix, K::OtherName, Opt, W::Corrected, Form);
    }
    SiteList& monthly(int first, ValueKind kind)
    {
        for (int k = 0; k < kMonthValues; ++k)
            at(first + k, kind, Opt, W::Always, Form);
        return *this;
    }

    void into(std::vector<Site>& sites) const { sites.insert(sites.end(), m_sites.begin(), m_sites.end()); }

private:
    Family m_family;
    LineKind m_line;
    std::vector<Site> m_sites;
};

// The 1094-C T line: the employer, its contact, the DGE, the employer again, the ALE members.
void tLineC(std::vector<Site>& sites)
{
    using L = TLineC;
    using P = BusinessPart;
    SiteList(C, T)
        .at(L::kEmployerName, K::BusinessName, Req, W::Always, Client)
        .at(L::kEmployerEin, K::Ein, Req, W::Always, Client)
        .business(L::kEmployer, W::Always)
        .domestic(L::kEmployerAddress, W::Always, Client)
        .contact(L::kContact, W::Always)
        .business(L::kDge, W::Dge)
        .domestic(L::kDgeAddress, W::Dge, Client)
        .contact(L::kDgeContact, W::Dge)
        .business(L::kEmployerAsStored, W::Always)
        .inGroup(P::kName1, K::BusinessName, Req)
        .inGroup(P::kName2, K::Text, Opt)
        .inGroup(P::kNameControl, K::NameControl, Opt)
        .inGroup(P::kEin, K::Ein, Req)
        .into(sites);
}

// The 1095-C I line: the corrected-return block, the employee, the employer, the offer table,
// the covered individuals of a self-insured form.
void iLineC(std::vector<Site>& sites)
{
    using L = ILineC;
    using P = CoveredCPart;
    SiteList(C, I)
        .corrected(L::kCorrectedIndividual)
        .at(L::kCorrectedEmployerName1, K::BusinessName, Req, W::Corrected, Client)
        .at(L::kCorrectedEmployerName2, K::Text, Opt, W::Corrected, Client)
        .at(L::kCorrectedTin, K::Tin, Req, W::Corrected, Form)
        .at(L::kFirstName, K::FirstName, Req, W::Always, Form)
        .at(L::kMiddleInitial, K::OtherName, Opt, W::Always, Form)
        .at(L::kLastName, K::LastName, Req, W::Always, Form)
        .at(L::kSuffix, K::OtherName, Opt, W::Always, Form)
        .at(L::kTin, K::Tin, Req, W::Always, Form)
        .domestic(L::kAddress, W::Domestic, Form)
        .foreign(L::kAddress, W::Foreign, Form)
        .at(L::kEmployerName1, K::BusinessName, Req, W::Always, Client)
        .at(L::kEmployerName2, K::Text, Opt, W::Always, Client)
        .at(L::kEmployerEin, K::Ein, Req, W::Always, Client)
        .domestic(L::kEmployerAddress, W::Always, Client)
        .at(L::kTelephone, K::Phone, Req, W::Always, Client)
        .at(L::kPlanStart, K::PlanStart, Opt, W::Always, Form)
        .monthly(L::kOfferCodes, K::OfferCode)
        .monthly(L::kShares, K::Share)
        .monthly(L::kSafeHarborCodes, K::SafeHarbor)
        .inGroup(P::kFirstName, K::FirstName, Req)
        .inGroup(P::kMiddleInitial, K::OtherName, Opt)
        .inGroup(P::kLastName, K::LastName, Req)
        .inGroup(P::kTin, K::Tin, Opt)
        .inGroup(P::kBirthDate, K::BirthDate, Opt)
        .into(sites);
}

// The 1094-B T line: the issuer and its contact.
void tLineB(std::vector<Site>& sites)
{
    using L = TLineB;
    SiteList(B, T)
        .business(L::kIssuer, W::Always)
        .contact(L::kContact, W::Always)
        .domestic(L::kIssuerAddress, W::Always, Client)
        .into(sites);
}

// The 1095-B I line: the responsible individual, the origin, the sponsor, the issuer again, the
// covered individuals.
void iLineB(std::vector<Site>& sites)
{
    using L = ILineB;
    using P = CoveredBPart;
    const int first = L::kFirstCovered;
    SiteList(B, I)
        .corrected(L::kCorrectedIndividual)
        .at(L::kFirstName, K::FirstName, Req, W::Always, Form)
        .at(L::kMiddleInitial, K::OtherName, Opt, W::Always, Form)
        .at(L::kLastName, K::LastName, Req, W::Always, Form)
        .at(L::kSuffix, K::OtherName, Opt, W::Always, Form)
        .at(L::kNameControl, K::PersonNameControl, Opt, W::Always, Form)
        .at(L::kTin, K::Tin, Opt, W::Always, Form)
        .at(L::kBirthDate, K::BirthDate, Opt, W::Always, Form)
        .domestic(L::kAddress, W::Domestic, Form)
        .foreign(L::kAddress, W::Foreign, Form)
        .at(L::kOrigin, K::Origin, Req, W::Always, Form)
        .at(L::kSponsorName1, K::BusinessName, Req, W::Sponsor, Client)
        .at(L::kSponsorName2, K::Text, Opt, W::Sponsor, Client)
        .at(L::kSponsorEin, K::Ein, Req, W::Sponsor, Client)
        .domestic(L::kSponsorAddress, W::SponsorDomestic, Client)
        .foreign(L::kSponsorAddress, W::SponsorForeign, Client)
        .business(L::kIssuer, W::Always)
        .at(L::kIssuerTelephone, K::Phone, Req, W::Always, Client)
        .domestic(L::kIssuerAddress, W::Always, Client)
        .at(first + P::kFirstName, K::FirstName, Req, W::Always, Form)
        .at(first + P::kMiddleInitial, K::OtherName, Opt, W::Always, Form)
        .at(first + P::kLastName, K::LastName, Req, W::Always, Form)
        .at(first + P::kSuffix, K::OtherName, Opt, W::Always, Form)
        .at(first + P::kNameControl, K::PersonNameControl, Opt, W::Always, Form)
        .at(first + P::kTin, K::Tin, Opt, W::Always, Form)
        .at(first + P::kBirthDate, K::BirthDate, Opt, W::Always, Form)
        .inGroup(P::kFirstName, K::FirstName, Req)
        .inGroup(P::kMiddleInitial, K::OtherName, Opt)
        .inGroup(P::kLastName, K::LastName, Req)
        .inGroup(P::kSuffix, K::OtherName, Opt)
        .inGroup(P::kNameControl, K::PersonNameControl, Opt)
        .inGroup(P::kTin, K::Tin, Opt)
        .inGroup(P::kBirthDate, K::BirthDate, Opt)
        .into(sites);
}

std::vector<Site> allSites()
{
    std::vector<Site> sites;
    tLineC(sites);
    iLineC(sites);
    tLineB(sites);
    iLineB(sites);
    return sites;
}

// Whether any value of the foreign half of the address group at first is filled.
bool foreignFilled(const LineValues& line, int first)
{
    return line.anyFilled(first + AddressPart::kForeignStreet1, first + AddressPart::kPostalCode);
}

} // namespace

std::span<const Site> Sites()
{
    static const std::vector<Site> sites = allSites();
    return sites;
}

std::string SiteField(const Site& site, int group)
{
    const LineLayout& layout = LayoutOf(site.family, site.line);
    if (!site.inGroup)
        return layout.at(site.position).meaning;
    return std::string(layout.groupLabel()) + " " + std::to_string(group + 1) + " " +
           layout.groupPart(site.position).meaning;
}

bool SiteApplies(SiteWhen when, Family family, const LineValues& line)
{
    const bool c = family == Family::C1095;
    const bool sponsor = !c && line.at(ILineB::kSponsorEntityType) == "BUS";
    const int person = c ? ILineC::kAddress : ILineB::kAddress;
    switch (when) {
    case W::Always:
        return true;
    case W::Corrected:
        return line.at(c ? ILineC::kCorrected : ILineB::kCorrected) == "1";
    case W::Domestic:
        return !foreignFilled(line, person);
    case W::Foreign:
        return foreignFilled(line, person);
    case W::Dge:
        return c && line.at(TLineC::kDge + BusinessPart::kEntityType) == "BUS";
    case W::Sponsor:
        return sponsor;
    case W::SponsorDomestic:
        return sponsor && !foreignFilled(line, ILineB::kSponsorAddress);
    case W::SponsorForeign:
        return sponsor && foreignFilled(line, ILineB::kSponsorAddress);
    }
    return false;
}

} // namespace korva

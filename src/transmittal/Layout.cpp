// SPDX-License-Identifier: MIT
#include "transmittal/Layout.h"

#include <stdexcept>
#include <utility>

namespace korva {

namespace {

constexpr std::array<std::string_view, kMonthValues> kMonthNames = {
    "all 12 months", "January", "February",  "March",   "April",    "May",     "June",
    "July",          "August",  "September", "October", "November", "December"};

// Builds one list of values in position order: each entry names the position it describes, so
// that the description and the names above cannot drift apart unnoticed.
class Description {
public:
    explicit Description(int first = 1)
        : m_first(first)
    {}

    void value(int position, std::string meaning, int width = 0)
    {
        if (position != m_first + static_cast<int>(m_values.size()))
            throw std::logic_error("layout description: " + meaning + " out of place");
        m_values.push_back({std::move(meaning), width});
    }
    void unused(int position, int last)
    {
        for (int p = position; p <= last; ++p)
            value(p, "(not used)");
    }
    void address(int first, const std::string& who, int cityWidth)
    {
        using P = AddressPart;
        value(first + P::kStreet1, who + " street address", kStreetWidth);
        value(first + P::kStreet2, who + " street address line 2", kStreetWidth);
        value(first + P::kCity, who + " city", cityWidth);
        value(first + P::kState, who + " state");
        value(first + P::kZip, who + " ZIP code");
        value(first + P::kZipExt, who + " ZIP extension");
        value(first + P::kForeignStreet1, who + " street address", kStreetWidth);
        value(first + P::kForeignStreet2, who + " street address line 2", kStreetWidth);
        value(first + P::kForeignCity, who + " city");
        value(first + P::kCountry, who + " country code");
        value(first + P::kForeignUnused, "(not used)");
        value(first + P::kForeignState, who + " state or province", kForeignStateWidth);
        value(first + P::kPostalCode, who + " postal code");
    }
    void business(int first, const std::string& who)
    {
        using P = BusinessPart;
        value(first + P::kName1, who + "name");
        value(first + P::kName2, who + "name line 2");
        value(first + P::kNameControl, who + "name control");
        value(first + P::kEntityType, who + "entity type");
        value(first + P::kEin, who + "EIN");
    }
    void contact(int first, const std::string& who, const std::string& telephone)
    {
        using P = ContactPart;
        value(first + P::kFirstName, who + " first name");
        value(first + P::kMiddleInitial, who + " middle initial");
        value(first + P::kLastName, who + " last name");
        value(first + P::kSuffix, who + " suffix");
        value(first + P::kTelephone, telephone);
    }
    void corrected(int first, const std::string& who)
    {
        using P = CorrectedPart;
        value(first + P::kRecordNumber, "corrected record number");
        value(first + P::kFirstName, who + " first name", kNameWidth);
        value(first + P::kMiddleInitial, who + " middle initial");
        value(first + P::kLastName, who + " last name", kNameWidth);
        value(first + P::kSuffix, who + " suffix");
    }
    void months(int first, const std::string& what, int step = 1)
    {
        for (int k = 0; k < kMonthValues; ++k)
            value(first + step * k, what + ", " + std::string(kMonthNames[static_cast<std::size_t>(k)]));
    }
    // who: "" in a group, "responsible individual " before the block of the I line.
    void coveredB(int first, const std::string& who, int nameWidth)
    {
        using P = CoveredBPart;
        value(first + P::kFirstName, who + "first name", nameWidth);
        value(first + P::kMiddleInitial, who + "middle initial");
        value(first + P::kLastName, who + "last name", nameWidth);
        value(first + P::kSuffix, who + "suffix");
        value(first + P::kNameControl, who + "name control");
        value(first + P::kTinType, who + "TIN type");
        value(first + P::kTin, who + "SSN or TIN");
        value(first + P::kBirthDate, who + "birth date");
        months(first + P::kMonths, who + "covered");
    }

    std::vector<LayoutValue> take() { return std::move(m_values); }

private:
    int m_first;
    std::vector<LayoutValue> m_values;
};

LineLayout tLineB()
{
    using L = TLineB;
    Description d;
    d.value(L::kRecordType, "record type");
    d.value(L::kTaxYear, "tax year");
    d.business(L::kIssuer, "issuer ");
    d.contact(L::kContact, "contact", "contact telephone");
    d.address(L::kIssuerAddress, "issuer", kCityWidth);
    d.value(L::kFormsInFile, "forms in this file");
    d.unused(L::kUnused27, L::kFixedValues);
    return {Family::B1095, LineKind::T, d.take(), {}, {}, kTLineBClosingValues};
}

LineLayout iLineB()
{
    using L = ILineB;
    const std::string who = "responsible individual";
    Description d;
    d.value(L::kRecordType, "record type");
    d.value(L::kRecordNumber, "record number");
    d.value(L::kCorrected, "corrected form");
    d.corrected(L::kCorrectedIndividual, who);
    d.unused(L::kUnused9, L::kTaxYear - 1);
    d.value(L::kTaxYear, "tax year");
    d.value(L::kFirstName, who + " first name", kNameWidth);
    d.value(L::kMiddleInitial, who + " middle initial");
    d.value(L::kLastName, who + " last name", kNameWidth);
    d.value(L::kSuffix, who + " suffix");
    d.unused(L::kUnused17, L::kNameControl - 1);
    d.value(L::kNameControl, who + " name control");
    d.unused(L::kUnused20, L::kUnused20);
    d.value(L::kTinType, who + " TIN type");
    d.value(L::kTin, who + " SSN or TIN");
    d.value(L::kBirthDate, who + " birth date");
    d.address(L::kAddress, who, 0);
    d.value(L::kOrigin, "origin of coverage code");
    d.value(L::kSponsorName1, "sponsor name");
    d.value(L::kSponsorName2, "sponsor name line 2");
    d.unused(L::kUnused40, L::kUnused40);
    d.value(L::kSponsorEin, "sponsor EIN");
    d.value(L::kSponsorEntityType, "sponsor entity type");
    d.address(L::kSponsorAddress, "sponsor", 0);
    d.business(L::kIssuer, "issuer ");
    d.value(L::kIssuerTelephone, "contact telephone");
    d.address(L::kIssuerAddress, "issuer", kCityWidth);
    d.coveredB(L::kFirstCovered, who + " ", kNameWidth);
    Description group(0);
    group.coveredB(0, "", 0);
    return {Family::B1095, LineKind::I, d.take(), "covered individual", group.take(), kClosingValues};
}

LineLayout tLineC()
{
    using L = TLineC;
    using M = MonthlyFigurePart;
    Description d;
    d.value(L::kRecordType, "record type");
    d.value(L::kTaxYear, "tax year");
    d.value(L::kCorrected, "corrected transmittal");
    d.value(L::kEmployerName, "employer name");
    d.unused(L::kUnused5, L::kUnused5);
    d.value(L::kEmployerEin, "employer EIN");
    d.business(L::kEmployer, "employer ");
    d.address(L::kEmployerAddress, "employer", kCityWidth);
    d.contact(L::kContact, "contact", "contact telephone");
    d.business(L::kDge, "DGE ");
    d.address(L::kDgeAddress, "DGE", kCityWidth);
    d.contact(L::kDgeContact, "DGE contact", "DGE telephone");
    d.value(L::kFormsInFile, "forms in this file");
    d.value(L::kAuthoritative, "authoritative transmittal");
    d.value(L::kTotalForms, "total forms filed for the ALE member");
    d.value(L::kAggregatedGroup, "aggregated group membership");
    d.value(L::kQualifyingOffer, "qualifying offer method");
    d.value(L::kOfferMethod98, "98% offer method");
    d.unused(L::kUnused59, L::kMonthlyFigures - 1);
    for (int k = 0; k < kMonthValues; ++k) {
        const int first = L::kMonthlyFigures + M::kSize * k;
        const std::string month(kMonthNames[static_cast<std::size_t>(k)]);
        d.value(first + M::kMecIndicator, "MEC offer indicator, " + month);
        d.value(first + M::kFullTimeCount, "full-time employee count, " + month);
        d.value(first + M::kTotalCount, "total employee count, " + month);
        d.value(first + M::kAggregatedGroup, "aggregated group indicator, " + month);
    }
    d.business(L::kEmployerAsStored, "employer ");
    Description member(0);
    member.business(0, "");
    return {Family::C1095, LineKind::T, d.take(), "ALE member", member.take(), kClosingValues};
}

LineLayout iLineC()
{
    using L = ILineC;
    Description d;
    d.value(L::kRecordType, "record type");
    d.value(L::kRecordNumber, "record number");
    d.value(L::kCorrected, "corrected form");
    d.corrected(L::kCorrectedIndividual, "employee");
    d.value(L::kCorrectedEmployerName1, "employer name");
    d.value(L::kCorrectedEmployerName2, "employer name line 2");
    d.value(L::kCorrectedTin, "employee SSN");
    d.value(L::kTaxYear, "tax year");
    d.value(L::kFirstName, "employee first name", kNameWidth);
    d.value(L::kMiddleInitial, "employee middle initial");
    d.value(L::kLastName, "employee last name", kNameWidth);
    d.value(L::kSuffix, "employee suffix");
    d.value(L::kTinType, "employee TIN type");
    d.value(L::kTin, "employee SSN");
    d.address(L::kAddress, "employee", 0);
    d.value(L::kEmployerName1, "employer name");
    d.value(L::kEmployerName2, "employer name line 2");
    d.value(L::kEmployerEin, "employer EIN");
    d.address(L::kEmployerAddress, "employer", kCityWidth);
    d.value(L::kTelephone, "contact telephone");
    d.value(L::kPlanStart, "plan start month");
    d.months(L::kOfferCodes, "offer code");
    d.months(L::kShares, "employee share");
    d.months(L::kSafeHarborCodes, "section 4980H code");
    d.value(L::kSelfInsured, "self-insured coverage");
    using P = CoveredCPart;
    Description group(0);
    group.value(P::kFirstName, "first name");
    group.value(P::kMiddleInitial, "middle initial");
    group.value(P::kLastName, "last name");
    group.value(P::kTin, "SSN or TIN");
    group.value(P::kBirthDate, "birth date");
    group.months(P::kMonths, "covered");
    return {Family::C1095, LineKind::I, d.take(), "covered individual", group.take(), kClosingValues};
}

} // namespace

std::string_view MonthName(int key) { return kMonthNames[static_cast<std::size_t>(key)]; }

LineLayout::LineLayout(Family family, LineKind kind, std::vector<LayoutValue> fixed, std::string_view groupLabel,
                       std::vector<LayoutValue> group, ClosingValues closing)
    : m_family(family)
    , m_kind(kind)
    , m_fixed(std::move(fixed))
    , m_groupLabel(groupLabel)
    , m_group(std::move(group))
    , m_closing(closing)
{}

int LineLayout::groupCount(int lineValues) const
{
    const int groupValues = lineValues - fixedValues() - 2;
    return groupSize() > 0 && groupValues > 0 ? groupValues / groupSize() : 0;
}

std::string LineLayout::meaningAt(int position, int lineValues) const
{
    if (position < 1 || position > lineValues)
        return {};
    if (position <= fixedValues())
        return at(position).meaning;
    if (position > lineValues - 2)
        return "closing value";
    if (groupSize() == 0)
        return "(beyond the layout)";
    const int offset = position - fixedValues() - 1;
    return m_groupLabel + " " + std::to_string(offset / groupSize() + 1) + " " +
           groupPart(offset % groupSize()).meaning;
}

const LineLayout& LayoutOf(Family family, LineKind kind)
{
    static const std::array<LineLayout, 4> layouts{tLineB(), iLineB(), tLineC(), iLineC()};
    const std::size_t index = (family == Family::C1095 ? 2 : 0) + (kind == LineKind::I ? 1 : 0);
    return layouts[index];
}

LineWriter::LineWriter(const LineLayout& layout, Fields& fields)
    : m_layout(layout)
    , m_fields(fields)
{
    m_fields.reserve(static_cast<std::size_t>(layout.fixedValues()) + 2);
}

int LineWriter::next() const
{
    if (m_inGroup)
        return static_cast<int>(m_size - m_groupAt);
    return static_cast<int>(m_size) + 1;
}

void LineWriter::expect(bool ok, int position, std::string_view what) const
{
    if (ok)
        return;
    throw std::logic_error("record line builder: " + std::string(what) + " at " + std::to_string(position) +
                           " where the layout expects " + std::to_string(next()));
}

std::string& LineWriter::nextEntry()
{
    if (m_size == m_fields.size())
        m_fields.emplace_back();
    return m_fields[m_size++];
}

std::string& LineWriter::slot(int position)
{
    const int limit = m_inGroup ? m_layout.groupSize() - 1 : m_layout.fixedValues();
    expect(position == next() && position <= limit, position, "a value");
    return nextEntry();
}

void LineWriter::emptyUntil(int position)
{
    const int limit = m_inGroup ? m_layout.groupSize() : m_layout.fixedValues() + 1;
    expect(position >= next() && position <= limit, position, "empty values up to");
    for (int n = position - next(); n > 0; --n)
        nextEntry().clear();
}

void LineWriter::openGroup()
{
    expect(!m_inGroup && m_layout.groupSize() > 0 && next() > m_layout.fixedValues(), next(), "a group");
    m_groupAt = m_size;
    m_inGroup = true;
}

void LineWriter::closeGroup()
{
    expect(m_inGroup && next() == m_layout.groupSize(), next(), "the end of a group");
    m_inGroup = false;
}

void LineWriter::close()
{
    expect(!m_inGroup && next() > m_layout.fixedValues(), next(), "the closing values");
    for (std::string_view value : m_layout.closingValues())
        nextEntry() = value;
    m_fields.resize(m_size);
}

} // namespace korva

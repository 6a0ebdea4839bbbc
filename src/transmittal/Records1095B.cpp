// SPDX-License-Identifier: MIT
#include "transmittal/Records1095B.h"

#include <string>
#include <string_view>

#include "db/Schema.h"
#include "transmittal/CoveredIndividuals.h"
#include "transmittal/FieldNames.h"
#include "transmittal/RecordFields.h"
#include "util/Text.h"

// Both lines are written in position order, each value at its name in the layout
// (transmittal/Layout.h). Every value is read by its field name at its place, from the current row
// of the query named; nothing is kept from one line to the next.

namespace korva {

namespace {

using L = ILineB;

// ---- The I line (Form 1095-B) ----

// The corrected-return block, nine values whether the form is corrected or not; a corrected
// form's block ends with three empty values.
void addCorrectedBlock(const Query& master, LineWriter& line)
{
    const bool corrected = master.asBoolean(field::kCorrected);
    line.put(L::kCorrected, FlagView(corrected));
    if (corrected)
        AddCorrectedIndividual(master, line, L::kCorrectedIndividual);
    line.emptyUntil(L::kTaxYear);
}

// The responsible individual, names not trimmed.
void addResponsibleIndividual(const Query& master, LineWriter& line)
{
    line.put(L::kTaxYear, kTaxYear);
    line.put(L::kFirstName, LeftView(master.textView(field::kFirstName), kNameWidth));
    line.put(L::kMiddleInitial, master.textView(field::kMiddleInitial));
    line.put(L::kLastName, LeftView(master.textView(field::kLastName), kNameWidth));
    line.put(L::kSuffix, master.textView(field::kSuffix));
    line.emptyUntil(L::kNameControl);
    line.put(L::kNameControl, master.textView(field::kNameControl));
    line.emptyUntil(L::kTinType);
    line.put(L::kTinType, "IND");
    line.put(L::kTin, master.textView(field::kTin));
    line.put(L::kBirthDate, BirthDateUnlessTin(master));
}

// The responsible individual's address group, by the form's own Foreign flag.
void addIndividualAddress(const Query& master, LineWriter& line)
{
    if (!master.asBoolean(field::kForeign)) {
        AddAddressGroup(line, L::kAddress,
                        DomesticAddress{.street1 = LeftView(master.textView(field::kStreet), kStreetWidth),
                                        .street2 = LeftView(master.textView(field::kStreet2), kStreetWidth),
                                        .city = master.textView(field::kCity),
                                        .state = master.textView(field::kState),
                                        .zip = master.textView(field::kZip),
                                        .zipExt = master.textView(field::kZipExt)});
        return;
    }
    AddAddressGroup(
        line, L::kAddress,
        ForeignAddress{.street1 = LeftView(master.textView(field::kStreet), kStreetWidth),
                       .street2 = LeftView(master.textView(field::kStreet2), kStreetWidth),
                       .city = master.textView(field::kForeignCity),
                       .countryCode = master.textView(field::kCountryCode),
                       .stateOrProvince = LeftView(master.textView(field::kForeignState), kForeignStateWidth),
                       .postalCode = master.textView(field::kForeignPostalCode)});
}

// Only origin codes "A" and "B" (exactly, case and blanks counting) name a sponsor. SponsorSQL
// is left open only when exactly one sponsor row carries the form's sponsor id; an unknown or
// ambiguous id leaves the block empty rather than guessing.
bool lookUpSponsor(YearQueries& queries)
{
    Query& sponsor = queries.SponsorSQL;
    sponsor.close();
    const std::string_view origin = queries.MasterSQL.textView(field::kOriginOfPolicy);
    if (origin != "A" && origin != "B")
        return false;
    sponsor.setParam("ID", queries.MasterSQL.asText(field::kSponsorId));
    sponsor.open();
    if (sponsor.recordCount() != 1) {
        sponsor.close();
        return false;
    }
    return true; // an opened query stands on its first row
}

// The sponsor block. Here the EIN stands before "BUS", and the city is written whole.
void addSponsorBlock(const Query& sponsor, bool found, LineWriter& line)
{
    if (!found) {
        line.emptyUntil(L::kIssuer);
        return;
    }
    line.put(L::kSponsorName1, sponsor.textView(field::kName1));
    line.put(L::kSponsorName2, sponsor.textView(field::kName2));
    line.emptyUntil(L::kSponsorEin);
    line.put(L::kSponsorEin, sponsor.textView(field::kEin));
    line.put(L::kSponsorEntityType, "BUS");
    if (!sponsor.asBoolean(field::kForeign)) {
        AddAddressGroup(line, L::kSponsorAddress,
                        DomesticAddress{.street1 = LeftView(sponsor.textView(field::kStreet1), kStreetWidth),
                                        .street2 = LeftView(sponsor.textView(field::kStreet2), kStreetWidth),
                                        .city = sponsor.textView(field::kCity),
                                        .state = sponsor.textView(field::kState),
                                        .zip = sponsor.textView(field::kZip),
                                        .zipExt = sponsor.textView(field::kZipExt)});
        return;
    }
    AddAddressGroup(
        line, L::kSponsorAddress,
        ForeignAddress{.street1 = LeftView(sponsor.textView(field::kStreet1), kStreetWidth),
                       .street2 = LeftView(sponsor.textView(field::kStreet2), kStreetWidth),
                       .city = sponsor.textView(field::kCity),
                       .countryCode = sponsor.textView(field::kCountryCode),
                       .stateOrProvince = LeftView(sponsor.textView(field::kForeignState), kForeignStateWidth),
                       .postalCode = sponsor.textView(field::kPostalCode)});
}

// The issuer again, as stored (the T line trims the same values).
void addIssuerAsStored(const Query& client, LineWriter& line)
{
    AddBusinessAsStored(client, line, L::kIssuer);
    line.put(L::kIssuerTelephone, Telephone(client.textView(field::kAcaTelephone)));
    AddAddressGroup(line, L::kIssuerAddress,
                    DomesticAddress{.street1 = LeftView(client.textView(field::kStreet1), kStreetWidth),
                                    .street2 = LeftView(client.textView(field::kStreet2), kStreetWidth),
                                    .city = LeftView(client.textView(field::kCity), kCityWidth),
                                    .state = client.textView(field::kState),
                                    .zip = client.textView(field::kZip),
                                    .zipExt = client.textView(field::kZipExt)});
}

// A covered individual (CoveredBPart) from its row: the responsible individual from the form's
// row with the names cut, at the line's block, or another one from DetailSQL, all as stored, in
// the open group.
void addCovered(const Query& row, LineWriter& line, int first, int nameWidth)
{
    using P = CoveredBPart;
    auto name = [&](const Field& which) {
        const std::string_view value = row.textView(which);
        return nameWidth > 0 ? LeftView(value, nameWidth) : value;
    };
    line.put(first + P::kFirstName, name(field::kFirstName));
    line.put(first + P::kMiddleInitial, row.textView(field::kMiddleInitial));
    line.put(first + P::kLastName, name(field::kLastName));
    line.put(first + P::kSuffix, row.textView(field::kSuffix));
    line.put(first + P::kNameControl, row.textView(field::kNameControl));
    line.put(first + P::kTinType, "IND");
    line.put(first + P::kTin, row.textView(field::kTin));
    line.put(first + P::kBirthDate, BirthDateUnlessTin(row));
    AddMonthFlags(row, line, first + P::kMonths);
}

void addCoveredIndividual(const Query& detail, LineWriter& line) { addCovered(detail, line, 0, 0); }

} // namespace

void Build1095BTLine(YearQueries& queries, Fields& fields)
{
    using T = TLineB;
    const Query& client = queries.ClientSQL;
    LineWriter line(LayoutOf(Family::B1095, LineKind::T), fields);
    line.put(T::kRecordType, "T");
    line.put(T::kTaxYear, kTaxYear);
    AddBusiness(client, line, T::kIssuer);
    AddAcaContact(client, line, T::kContact);
    AddFilerAddress(client, line, T::kIssuerAddress);
    line.put(T::kFormsInFile, IntegerText(queries.MasterSQL.recordCount()));
    line.emptyUntil(T::kFixedValues + 1);
    line.close();
}

void Build1095BILine(YearQueries& queries, const std::string& clientId, Fields& fields)
{
    const Query& master = queries.MasterSQL;
    LineWriter line(LayoutOf(Family::B1095, LineKind::I), fields);
    line.put(L::kRecordType, "I");
    line.put(L::kRecordNumber, IntegerText(master.recNo()));
    addCorrectedBlock(master, line);
    addResponsibleIndividual(master, line);
    addIndividualAddress(master, line);
    line.put(L::kOrigin, master.textView(field::kOriginOfPolicy));
    const bool sponsorFound = lookUpSponsor(queries);
    addSponsorBlock(queries.SponsorSQL, sponsorFound, line);
    addIssuerAsStored(queries.ClientSQL, line);
    addCovered(master, line, L::kFirstCovered, kNameWidth);
    AddCoveredIndividuals(queries, Family::B1095, clientId, addCoveredIndividual, line);
    line.close();
}

} // namespace korva

// SPDX-License-Identifier: MIT
#include "transmittal/Records1095B.h"

#include <string>

#include "db/Schema.h"
#include "transmittal/CoveredIndividuals.h"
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
    line.put(L::kCorrected, Flag(master.asBoolean("Corrected")));
    if (master.asBoolean("Corrected"))
        AddCorrectedIndividual(master, line, L::kCorrectedIndividual);
    line.emptyUntil(L::kTaxYear);
}

// The responsible individual, names not trimmed.
void addResponsibleIndividual(const Query& master, LineWriter& line)
{
    line.put(L::kTaxYear, kTaxYear);
    line.put(L::kFirstName, LeftChars(master.asText("FirstName"), kNameWidth));
    line.put(L::kMiddleInitial, master.asText("MiddleInitial"));
    line.put(L::kLastName, LeftChars(master.asText("LastName"), kNameWidth));
    line.put(L::kSuffix, master.asText("Suffix"));
    line.emptyUntil(L::kNameControl);
    line.put(L::kNameControl, master.asText("NameControl"));
    line.emptyUntil(L::kTinType);
    line.put(L::kTinType, "IND");
    line.put(L::kTin, master.asText("TIN"));
    line.put(L::kBirthDate, BirthDateUnlessTin(master));
}

// The responsible individual's address group, by the form's own Foreign flag.
void addIndividualAddress(const Query& master, LineWriter& line)
{
    if (!master.asBoolean("Foreign")) {
        AddAddressGroup(line, L::kAddress,
                        DomesticAddress{.street1 = LeftChars(master.asText("Street"), kStreetWidth),
                                        .street2 = LeftChars(master.asText("Street2"), kStreetWidth),
                                        .city = master.asText("City"),
                                        .state = master.asText("State"),
                                        .zip = master.asText("Zip"),
                                        .zipExt = master.asText("ZipExt")});
        return;
    }
    AddAddressGroup(line, L::kAddress,
                    ForeignAddress{.street1 = LeftChars(master.asText("Street"), kStreetWidth),
                                   .street2 = LeftChars(master.asText("Street2"), kStreetWidth),
                                   .city = master.asText("ForeignCity"),
                                   .countryCode = master.asText("CountryCode"),
                                   .stateOrProvince = LeftChars(master.asText("ForeignState"), kForeignStateWidth),
                                   .postalCode = master.asText("ForeignPostalCode")});
}

// Only origin codes "A" and "B" (exactly, case and blanks counting) name a sponsor. SponsorSQL
// is left open only when exactly one sponsor row carries the form's sponsor id; an unknown or
// ambiguous id leaves the block empty rather than guessing.
bool lookUpSponsor(YearQueries& queries)
{
    Query& sponsor = queries.SponsorSQL;
    sponsor.close();
    const std::string origin = queries.MasterSQL.asText("OriginOfPolicy");
    if (origin != "A" && origin != "B")
        return false;
    sponsor.setParam("ID", queries.MasterSQL.asText("SponsorID"));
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
    line.put(L::kSponsorName1, sponsor.asText("Name1"));
    line.put(L::kSponsorName2, sponsor.asText("Name2"));
    line.emptyUntil(L::kSponsorEin);
    line.put(L::kSponsorEin, sponsor.asText("EIN"));
    line.put(L::kSponsorEntityType, "BUS");
    if (!sponsor.asBoolean("Foreign")) {
        AddAddressGroup(line, L::kSponsorAddress,
                        DomesticAddress{.street1 = LeftChars(sponsor.asText("Street1"), kStreetWidth),
                                        .street2 = LeftChars(sponsor.asText("Street2"), kStreetWidth),
                                        .city = sponsor.asText("City"),
                                        .state = sponsor.asText("State"),
                                        .zip = sponsor.asText("Zip"),
                                        .zipExt = sponsor.asText("ZipExt")});
        return;
    }
    AddAddressGroup(line, L::kSponsorAddress,
                    ForeignAddress{.street1 = LeftChars(sponsor.asText("Street1"), kStreetWidth),
                                   .street2 = LeftChars(sponsor.asText("Street2"), kStreetWidth),
                                   .city = sponsor.asText("City"),
                                   .countryCode = sponsor.asText("CountryCode"),
                                   .stateOrProvince = LeftChars(sponsor.asText("ForeignState"), kForeignStateWidth),
                                   .postalCode = sponsor.asText("PostalCode")});
}

// The issuer again, as stored (the T line trims the same values).
void addIssuerAsStored(const Query& client, LineWriter& line)
{
    AddBusinessAsStored(client, line, L::kIssuer);
    line.put(L::kIssuerTelephone, Telephone(client.asText("ACATelephone")));
    AddAddressGroup(line, L::kIssuerAddress,
                    DomesticAddress{.street1 = LeftChars(client.asText("Street1"), kStreetWidth),
                                    .street2 = LeftChars(client.asText("Street2"), kStreetWidth),
                                    .city = LeftChars(client.asText("City"), kCityWidth),
                                    .state = client.asText("State"),
                                    .zip = client.asText("Zip"),
                                    .zipExt = client.asText("ZipExt")});
}

// A covered individual (CoveredBPart) from its row: the responsible individual from the form's
// row with the names cut, at the line's block, or another one from DetailSQL, all as stored, in
// the open group.
void addCovered(const Query& row, LineWriter& line, int first, int nameWidth)
{
    using P = CoveredBPart;
    auto name = [&](std::string_view field) {
        return nameWidth > 0 ? LeftChars(row.asText(field), nameWidth) : row.asText(field);
    };
    line.put(first + P::kFirstName, name("FirstName"));
    line.put(first + P::kMiddleInitial, row.asText("MiddleInitial"));
    line.put(first + P::kLastName, name("LastName"));
    line.put(first + P::kSuffix, row.asText("Suffix"));
    line.put(first + P::kNameControl, row.asText("NameControl"));
    line.put(first + P::kTinType, "IND");
    line.put(first + P::kTin, row.asText("TIN"));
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
    line.put(L::kOrigin, master.asText("OriginOfPolicy"));
    const bool sponsorFound = lookUpSponsor(queries);
    addSponsorBlock(queries.SponsorSQL, sponsorFound, line);
    addIssuerAsStored(queries.ClientSQL, line);
    addCovered(master, line, L::kFirstCovered, kNameWidth);
    AddCoveredIndividuals(queries, Family::B1095, clientId, addCoveredIndividual, line);
    line.close();
}

} // namespace korva

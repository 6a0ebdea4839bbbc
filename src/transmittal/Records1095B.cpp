// SPDX-License-Identifier: MIT
#include "transmittal/Records1095B.h"

#include <cstddef>
#include <string>

#include "db/Schema.h"
#include "transmittal/CoveredIndividuals.h"
#include "transmittal/RecordFields.h"
#include "util/Text.h"

// Both lines are written in position order, one statement per position or group; the number in
// the comment at each statement is the value's position in the line. Every value is read by its
// field name at its place, from the current row of the query named; nothing is kept from one
// line to the next.

namespace korva {

namespace {

// The T line ends with " " and "1"; every I line with the usual " " and "0".
constexpr ClosingValues kTLineClosingValues{" ", "1"};

constexpr std::size_t kTLineValues = 31;
constexpr std::size_t kILineFixedValues = 97; // without the covered individuals' groups

// ---- The I line (Form 1095-B) ----

// 3-11: the corrected-return block, nine values whether the form is corrected or not; a
// corrected form's block ends with three empty values.
void addCorrectedBlock(const Query& master, Fields& fields)
{
    fields.push_back(Flag(master.asBoolean("Corrected"))); // 3
    if (!master.asBoolean("Corrected")) {
        AddEmpty(fields, 8); // 4-11
        return;
    }
    AddCorrectedIndividual(master, fields); // 4-8
    AddEmpty(fields, 3);                    // 9-11
}

// 12-23: the responsible individual, names not trimmed.
void addResponsibleIndividual(const Query& master, Fields& fields)
{
    fields.emplace_back(kTaxYear);                                       // 12
    fields.push_back(LeftChars(master.asText("FirstName"), kNameWidth)); // 13
    fields.push_back(master.asText("MiddleInitial"));                    // 14
    fields.push_back(LeftChars(master.asText("LastName"), kNameWidth));  // 15
    fields.push_back(master.asText("Suffix"));                           // 16
    AddEmpty(fields, 2);                                                 // 17-18
    fields.push_back(master.asText("NameControl"));                      // 19
    AddEmpty(fields, 1);                                                 // 20
    fields.emplace_back("IND");                                          // 21
    fields.push_back(master.asText("TIN"));                              // 22
    fields.push_back(BirthDateUnlessTin(master));                        // 23
}

// 24-36: the responsible individual's address group, by the form's own Foreign flag.
void addIndividualAddress(const Query& master, Fields& fields)
{
    if (!master.asBoolean("Foreign")) {
        AddAddressGroup(fields, DomesticAddress{.street1 = LeftChars(master.asText("Street"), kStreetWidth),
                                                .street2 = LeftChars(master.asText("Street2"), kStreetWidth),
                                                .city = master.asText("City"),
                                                .state = master.asText("State"),
                                                .zip = master.asText("Zip"),
                                                .zipExt = master.asText("ZipExt")});
        return;
    }
    AddAddressGroup(fields,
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

// 38-55: the sponsor block. Here the EIN stands before "BUS", and the city is written whole.
void addSponsorBlock(const Query& sponsor, bool found, Fields& fields)
{
    if (!found) {
        AddEmpty(fields, 18); // 38-55
        return;
    }
    fields.push_back(sponsor.asText("Name1")); // 38
    fields.push_back(sponsor.asText("Name2")); // 39
    AddEmpty(fields, 1);                       // 40
    fields.push_back(sponsor.asText("EIN"));   // 41
    fields.emplace_back("BUS");                // 42
    if (!sponsor.asBoolean("Foreign")) {       // 43-55: the sponsor's address group
        AddAddressGroup(fields, DomesticAddress{.street1 = LeftChars(sponsor.asText("Street1"), kStreetWidth),
                                                .street2 = LeftChars(sponsor.asText("Street2"), kStreetWidth),
                                                .city = sponsor.asText("City"),
                                                .state = sponsor.asText("State"),
                                                .zip = sponsor.asText("Zip"),
                                                .zipExt = sponsor.asText("ZipExt")});
        return;
    }
    AddAddressGroup(fields,
                    ForeignAddress{.street1 = LeftChars(sponsor.asText("Street1"), kStreetWidth),
                                   .street2 = LeftChars(sponsor.asText("Street2"), kStreetWidth),
                                   .city = sponsor.asText("City"),
                                   .countryCode = sponsor.asText("CountryCode"),
                                   .stateOrProvince = LeftChars(sponsor.asText("ForeignState"), kForeignStateWidth),
                                   .postalCode = sponsor.asText("PostalCode")});
}

// 56-74: the issuer again, as stored (the T line trims the same values).
void addIssuerAsStored(const Query& client, Fields& fields)
{
    AddBusinessAsStored(client, fields);                        // 56-60
    fields.push_back(Telephone(client.asText("ACATelephone"))); // 61
    AddAddressGroup(fields, DomesticAddress{.street1 = LeftChars(client.asText("Street1"), kStreetWidth),
                                            .street2 = LeftChars(client.asText("Street2"), kStreetWidth),
                                            .city = LeftChars(client.asText("City"), kCityWidth),
                                            .state = client.asText("State"),
                                            .zip = client.asText("Zip"),
                                            .zipExt = client.asText("ZipExt")}); // 62-74
}

// 75-95: the responsible individual as the first covered individual, with the months of the form.
void addFirstCovered(const Query& master, Fields& fields)
{
    fields.push_back(LeftChars(master.asText("FirstName"), kNameWidth)); // 75
    fields.push_back(master.asText("MiddleInitial"));                    // 76
    fields.push_back(LeftChars(master.asText("LastName"), kNameWidth));  // 77
    fields.push_back(master.asText("Suffix"));                           // 78
    fields.push_back(master.asText("NameControl"));                      // 79
    fields.emplace_back("IND");                                          // 80
    fields.push_back(master.asText("TIN"));                              // 81
    fields.push_back(BirthDateUnlessTin(master));                        // 82
    AddMonthFlags(master, fields);                                       // 83-95
}

// One 21-value group per covered individual of the current row of DetailSQL, all as stored.
void addCoveredIndividual(const Query& detail, Fields& fields)
{
    fields.push_back(detail.asText("FirstName"));     // +1
    fields.push_back(detail.asText("MiddleInitial")); // +2
    fields.push_back(detail.asText("LastName"));      // +3
    fields.push_back(detail.asText("Suffix"));        // +4
    fields.push_back(detail.asText("NameControl"));   // +5
    fields.emplace_back("IND");                       // +6
    fields.push_back(detail.asText("TIN"));           // +7
    fields.push_back(BirthDateUnlessTin(detail));     // +8
    AddMonthFlags(detail, fields);                    // +9 to +21
}

} // namespace

void Build1095BTLine(YearQueries& queries, Fields& fields)
{
    const Query& client = queries.ClientSQL;
    fields.reserve(fields.size() + kTLineValues);
    fields.emplace_back("T");                                       // 1
    fields.emplace_back(kTaxYear);                                  // 2
    AddBusiness(client, fields);                                    // 3-7
    AddAcaContact(client, fields);                                  // 8-12
    AddFilerAddress(client, fields);                                // 13-25
    fields.push_back(IntegerText(queries.MasterSQL.recordCount())); // 26: forms in this file
    AddEmpty(fields, 3);                                            // 27-29
    AddClosingValues(fields, kTLineClosingValues);                  // 30-31
}

void Build1095BILine(YearQueries& queries, const std::string& clientId, Fields& fields)
{
    const Query& master = queries.MasterSQL;
    fields.reserve(fields.size() + kILineFixedValues);
    fields.emplace_back("I");                          // 1
    fields.push_back(IntegerText(master.recNo()));     // 2
    addCorrectedBlock(master, fields);                 // 3-11
    addResponsibleIndividual(master, fields);          // 12-23
    addIndividualAddress(master, fields);              // 24-36
    fields.push_back(master.asText("OriginOfPolicy")); // 37
    const bool sponsorFound = lookUpSponsor(queries);
    addSponsorBlock(queries.SponsorSQL, sponsorFound, fields); // 38-55
    addIssuerAsStored(queries.ClientSQL, fields);              // 56-74
    addFirstCovered(master, fields);                           // 75-95
    // 96 + 21k onwards: the other covered individuals, then the closing values at 96 + 21n, 97 + 21n
    AddCoveredIndividuals(queries, Family::B1095, clientId, addCoveredIndividual, fields);
    AddClosingValues(fields);
}

} // namespace korva

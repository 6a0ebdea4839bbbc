// SPDX-License-Identifier: MIT
#include "transmittal/Records1095C.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "db/Schema.h"
#include "transmittal/CoveredIndividuals.h"
#include "transmittal/RecordFields.h"
#include "util/Amount.h"
#include "util/Text.h"

// Both lines are written in position order, one statement per position or group; the number in
// the comment at each statement is the value's position in the line. Every value is read by its
// field name at its place, from the current row of the query named; nothing is kept from one
// line to the next, so the run may hand us any row in any order.

namespace korva {

namespace {

constexpr std::size_t kTLineValues = 120;     // without the ALE members' groups
constexpr std::size_t kILineFixedValues = 91; // without the covered individuals' groups

// ---- The T line (Form 1094-C) ----

// 1-11: the record, the corrected flag and the employer.
void addTransmittalHead(const Query& client, const Query& t94c, Fields& fields)
{
    fields.emplace_back("T");                            // 1
    fields.emplace_back(kTaxYear);                       // 2
    fields.push_back(Flag(t94c.asBoolean("Corrected"))); // 3
    fields.push_back(TrimmedText(client, "Name1"));      // 4
    AddEmpty(fields, 1);                                 // 5
    fields.push_back(TrimmedText(client, "TIN"));        // 6
    AddBusiness(client, fields);                         // 7-11
}

// 30-52: the designated government entity filing for the employer; all empty unless DGE is set,
// whatever DGE data the client row holds.
void addDesignatedEntity(const Query& client, const Query& t94c, Fields& fields)
{
    if (!t94c.asBoolean("DGE")) {
        AddEmpty(fields, 23); // 30-52
        return;
    }
    fields.push_back(TrimmedText(client, "DName1"));       // 30
    fields.push_back(TrimmedText(client, "DName2"));       // 31
    fields.push_back(TrimmedText(client, "DNameControl")); // 32
    fields.emplace_back("BUS");                            // 33
    fields.push_back(TrimmedText(client, "DEIN"));         // 34
    AddAddressGroup(fields, DomesticAddress{.street1 = LeftTrimmed(client.asText("DStreet1"), kStreetWidth),
                                            .street2 = LeftTrimmed(client.asText("DStreet2"), kStreetWidth),
                                            .city = LeftTrimmed(client.asText("DCity"), kCityWidth),
                                            .state = TrimmedText(client, "DState"),
                                            .zip = TrimmedText(client, "DZip"),
                                            .zipExt = TrimmedText(client, "DZipExt")}); // 35-47
    fields.push_back(TrimmedText(client, "DFirstName"));                                // 48
    fields.push_back(TrimmedText(client, "DMiddleInitial"));                            // 49
    fields.push_back(TrimmedText(client, "DLastName"));                                 // 50
    fields.push_back(TrimmedText(client, "DSuffix"));                                   // 51
    fields.push_back(Telephone(client.asText("DTelephone")));                           // 52
}

// MEC offer indicator of a month: the Y box wins over the N box; neither box gives "0".
std::string mecIndicator(const Query& t94c, std::string_view key)
{
    if (t94c.asBoolean(MonthField(key, "MECY")))
        return "1";
    return t94c.asBoolean(MonthField(key, "MECN")) ? "2" : "0";
}

// 55-113: the authoritative-transmittal figures. Only the authoritative transmittal carries
// them; otherwise they are empty, except 56, which is then "0".
void addAuthoritativeFigures(const Query& t94c, Fields& fields)
{
    if (!t94c.asBoolean("ATran")) {
        AddEmpty(fields, 1);          // 55
        fields.emplace_back("0");     // 56
        AddEmpty(fields, 2 + 3 + 52); // 57-113
        return;
    }
    fields.push_back(IntegerText(t94c.asInteger("TotalALE"))); // 55
    fields.emplace_back(t94c.asBoolean("MGroup") ? "1" : "2"); // 56
    fields.push_back(Flag(t94c.asBoolean("QOM")));             // 57
    fields.push_back(Flag(t94c.asBoolean("OM98")));            // 58
    AddEmpty(fields, 3);                                       // 59-61
    for (std::string_view key : MonthKeys) {                   // 62 + 4j to 65 + 4j
        fields.push_back(mecIndicator(t94c, key));
        fields.push_back(IntegerText(t94c.asInteger(MonthField(key, "FTC"))));
        fields.push_back(IntegerText(t94c.asInteger(MonthField(key, "TEC"))));
        fields.push_back(Flag(t94c.asBoolean(MonthField(key, "AGI"))));
    }
}

// The other members of an aggregated ALE group, five values per ALEGROUP row in the order the
// query yields them; written only by the authoritative transmittal of a group member.
void addAleMembers(const Query& t94c, Query& aleGroup, Fields& fields)
{
    if (!t94c.asBoolean("ATran") || !t94c.asBoolean("MGroup"))
        return;
    for (aleGroup.first(); !aleGroup.eof(); aleGroup.next())
        AddBusiness(aleGroup, fields);
}

// ---- The I line (Form 1095-C) ----

// 3-11: the corrected-return block, nine values whether the form is corrected or not; a
// corrected form's block ends with the employer's names and the employee's TIN.
void addCorrectedBlock(const Query& master, const Query& client, Fields& fields)
{
    fields.push_back(Flag(master.asBoolean("Corrected"))); // 3
    if (!master.asBoolean("Corrected")) {
        AddEmpty(fields, 8); // 4-11
        return;
    }
    AddCorrectedIndividual(master, fields);         // 4-8
    fields.push_back(TrimmedText(client, "Name1")); // 9
    fields.push_back(TrimmedText(client, "Name2")); // 10
    fields.push_back(TrimmedText(master, "TIN"));   // 11
}

// 12-18: the employee.
void addEmployee(const Query& master, Fields& fields)
{
    fields.emplace_back(kTaxYear);                                         // 12
    fields.push_back(LeftTrimmed(master.asText("FirstName"), kNameWidth)); // 13
    fields.push_back(TrimmedText(master, "MiddleInitial"));                // 14
    fields.push_back(LeftTrimmed(master.asText("LastName"), kNameWidth));  // 15
    fields.push_back(TrimmedText(master, "Suffix"));                       // 16
    fields.emplace_back("IND");                                            // 17
    fields.push_back(TrimmedText(master, "TIN"));                          // 18
}

// 19-31: the employee's address group, by the form's own Foreign flag.
void addEmployeeAddress(const Query& master, Fields& fields)
{
    if (!master.asBoolean("Foreign")) {
        AddAddressGroup(fields, DomesticAddress{.street1 = LeftTrimmed(master.asText("Street"), kStreetWidth),
                                                .street2 = LeftTrimmed(master.asText("Street2"), kStreetWidth),
                                                .city = TrimmedText(master, "City"),
                                                .state = TrimmedText(master, "State"),
                                                .zip = TrimmedText(master, "Zip"),
                                                .zipExt = TrimmedText(master, "ZipExt")});
        return;
    }
    AddAddressGroup(fields,
                    ForeignAddress{.street1 = LeftTrimmed(master.asText("Street"), kStreetWidth),
                                   .street2 = LeftTrimmed(master.asText("Street2"), kStreetWidth),
                                   .city = TrimmedText(master, "ForeignCity"),
                                   .countryCode = TrimmedText(master, "CountryCode"),
                                   .stateOrProvince = LeftTrimmed(master.asText("ForeignState"), kForeignStateWidth),
                                   .postalCode = TrimmedText(master, "ForeignPostalCode")});
}

// 32-48: the employer, its address and its ACA telephone.
void addEmployer(const Query& client, Fields& fields)
{
    fields.push_back(TrimmedText(client, "Name1"));             // 32
    fields.push_back(TrimmedText(client, "Name2"));             // 33
    fields.push_back(TrimmedText(client, "TIN"));               // 34
    AddFilerAddress(client, fields);                            // 35-47
    fields.push_back(Telephone(client.asText("ACATelephone"))); // 48
}

// 49-88: the plan start month and the three monthly rows of the offer table.
void addOfferTable(const Query& master, Fields& fields)
{
    fields.push_back(ZeroPad(2, master.asText("PlanStart"))); // 49
    for (std::string_view key : MonthKeys)                    // 50-62: offer codes as stored
        fields.push_back(master.asText(MonthField(key, "C")));
    for (std::string_view key : MonthKeys) // 63-75: employee shares
        fields.push_back(FormatPremium(master.asText(MonthField(key, "C")), master.asCurrency(MonthField(key, "P"))));
    for (std::string_view key : MonthKeys) // 76-88: section 4980H codes
        fields.push_back(TrimmedText(master, MonthField(key, "H")));
}

// One 18-value group per covered individual of the current row of DetailSQL, names trimmed but
// not cut; no suffix, no name control, no "IND".
void addCoveredIndividual(const Query& detail, Fields& fields)
{
    fields.push_back(TrimmedText(detail, "FirstName"));     // +1
    fields.push_back(TrimmedText(detail, "MiddleInitial")); // +2
    fields.push_back(TrimmedText(detail, "LastName"));      // +3
    fields.push_back(TrimmedText(detail, "TIN"));           // +4
    fields.push_back(BirthDateUnlessTin(detail));           // +5
    AddMonthFlags(detail, fields);                          // +6 to +18
}

} // namespace

void Build1095CTLine(YearQueries& queries, Fields& fields)
{
    const Query& client = queries.ClientSQL;
    const Query& t94c = queries.T94CSQL;
    fields.reserve(fields.size() + kTLineValues);
    addTransmittalHead(client, t94c, fields);                       // 1-11
    AddFilerAddress(client, fields);                                // 12-24
    AddAcaContact(client, fields);                                  // 25-29
    addDesignatedEntity(client, t94c, fields);                      // 30-52
    fields.push_back(IntegerText(queries.MasterSQL.recordCount())); // 53: forms in this file
    fields.push_back(Flag(t94c.asBoolean("ATran")));                // 54
    addAuthoritativeFigures(t94c, fields);                          // 55-113
    AddBusinessAsStored(client, fields);                            // 114-118
    addAleMembers(t94c, queries.ALEGroupSQL, fields);               // 119 + 5k onwards
    AddClosingValues(fields);                                       // 119 + 5n, 120 + 5n
}

void Build1095CILine(YearQueries& queries, const std::string& clientId, Fields& fields)
{
    const Query& master = queries.MasterSQL;
    const Query& client = queries.ClientSQL;
    fields.reserve(fields.size() + kILineFixedValues);
    fields.emplace_back("I");                                // 1
    fields.push_back(IntegerText(master.recNo()));           // 2
    addCorrectedBlock(master, client, fields);               // 3-11
    addEmployee(master, fields);                             // 12-18
    addEmployeeAddress(master, fields);                      // 19-31
    addEmployer(client, fields);                             // 32-48
    addOfferTable(master, fields);                           // 49-88
    fields.push_back(Flag(master.asBoolean("SelfInsured"))); // 89
    // 90 + 18k onwards: the covered individuals of a self-insured form, then the closing values
    // at 90 + 18n, 91 + 18n
    if (master.asBoolean("SelfInsured"))
        AddCoveredIndividuals(queries, Family::C1095, clientId, addCoveredIndividual, fields);
    AddClosingValues(fields);
}

} // namespace korva

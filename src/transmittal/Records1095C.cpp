// SPDX-License-Identifier: MIT
#include "transmittal/Records1095C.h"

#include <string>
#include <string_view>
#include <utility>

#include "db/Schema.h"
#include "transmittal/CoveredIndividuals.h"
#include "util/Amount.h"
#include "util/Date.h"
#include "util/Text.h"

// Both lines are written in position order, one statement per position or group; the number in
// the comment at each statement is the value's position in the line. Every value is read by its
// field name at its place, from the current row of the query named; nothing is kept from one
// line to the next, so the run may hand us any row in any order.

namespace korva {
namespace {

void addEmpty(Fields& fields, int count)
{
    fields.insert(fields.end(), static_cast<std::size_t>(count), std::string());
}

std::string trimmed(const Query& query, std::string_view field) { return Trimmed(query.asText(field)); }

// The employer's address group, always in the domestic form (T line 12-24, I line 35-47).
void addEmployerAddress(const Query& client, Fields& fields)
{
    fields.push_back(LeftTrimmed(client.asText("Street1"), 35)); // street line 1
    fields.push_back(LeftTrimmed(client.asText("Street2"), 35)); // street line 2
    fields.push_back(LeftTrimmed(client.asText("City"), 22));    // city
    fields.push_back(trimmed(client, "State"));
    fields.push_back(trimmed(client, "Zip"));
    fields.push_back(trimmed(client, "ZipExt"));
    addEmpty(fields, 7); // the foreign half
}

// ---- The T line (Form 1094-C) ----

// 1-11: the record, the corrected flag and the employer.
void addTransmittalHead(const Query& client, const Query& t94c, Fields& fields)
{
    fields.emplace_back("T");                            // 1
    fields.emplace_back(kTaxYear);                       // 2
    fields.push_back(Flag(t94c.asBoolean("Corrected"))); // 3
    fields.push_back(trimmed(client, "Name1"));          // 4
    fields.emplace_back();                               // 5
    fields.push_back(trimmed(client, "TIN"));            // 6
    fields.push_back(trimmed(client, "Name1"));          // 7
    fields.push_back(trimmed(client, "Name2"));          // 8
    fields.push_back(trimmed(client, "NameControl"));    // 9
    fields.emplace_back("BUS");                          // 10
    fields.push_back(trimmed(client, "TIN"));            // 11
}

// 25-29: the employer's ACA contact person and the 1094 telephone.
void addEmployerContact(const Query& client, Fields& fields)
{
    fields.push_back(trimmed(client, "ACAFirstName"));          // 25
    fields.push_back(trimmed(client, "ACAMiddleInitial"));      // 26
    fields.push_back(trimmed(client, "ACALastName"));           // 27
    fields.push_back(trimmed(client, "ACASuffix"));             // 28
    fields.push_back(Telephone(client.asText("ACATelephone"))); // 29
}

// 30-52: the designated government entity filing for the employer; all empty unless DGE is set,
// whatever DGE data the client row holds.
void addDesignatedEntity(const Query& client, const Query& t94c, Fields& fields)
{
    if (!t94c.asBoolean("DGE")) {
        addEmpty(fields, 23);
        return;
    }
    fields.push_back(trimmed(client, "DName1"));                  // 30
    fields.push_back(trimmed(client, "DName2"));                  // 31
    fields.push_back(trimmed(client, "DNameControl"));            // 32
    fields.emplace_back("BUS");                                   // 33
    fields.push_back(trimmed(client, "DEIN"));                    // 34
    fields.push_back(LeftTrimmed(client.asText("DStreet1"), 35)); // 35
    fields.push_back(LeftTrimmed(client.asText("DStreet2"), 35)); // 36
    fields.push_back(LeftTrimmed(client.asText("DCity"), 22));    // 37
    fields.push_back(trimmed(client, "DState"));                  // 38
    fields.push_back(trimmed(client, "DZip"));                    // 39
    fields.push_back(trimmed(client, "DZipExt"));                 // 40
    addEmpty(fields, 7);                                          // 41-47: the foreign half
    fields.push_back(trimmed(client, "DFirstName"));              // 48
    fields.push_back(trimmed(client, "DMiddleInitial"));          // 49
    fields.push_back(trimmed(client, "DLastName"));               // 50
    fields.push_back(trimmed(client, "DSuffix"));                 // 51
    fields.push_back(Telephone(client.asText("DTelephone")));     // 52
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
        fields.emplace_back();    // 55
        fields.emplace_back("0"); // 56
        addEmpty(fields, 2 + 3 + 52);
        return;
    }
    fields.push_back(IntegerText(t94c.asInteger("TotalALE"))); // 55
    fields.emplace_back(t94c.asBoolean("MGroup") ? "1" : "2"); // 56
    fields.push_back(Flag(t94c.asBoolean("QOM")));             // 57
    fields.push_back(Flag(t94c.asBoolean("OM98")));            // 58
    addEmpty(fields, 3);                                       // 59-61
    for (std::string_view key : MonthKeys) {                   // 62 + 4j to 65 + 4j
        fields.push_back(mecIndicator(t94c, key));
        fields.push_back(IntegerText(t94c.asInteger(MonthField(key, "FTC"))));
        fields.push_back(IntegerText(t94c.asInteger(MonthField(key, "TEC"))));
        fields.push_back(Flag(t94c.asBoolean(MonthField(key, "AGI"))));
    }
}

// 114-118: the employer once more, exactly as stored.
void addEmployerAsStored(const Query& client, Fields& fields)
{
    fields.push_back(client.asText("Name1"));       // 114
    fields.push_back(client.asText("Name2"));       // 115
    fields.push_back(client.asText("NameControl")); // 116
    fields.emplace_back("BUS");                     // 117
    fields.push_back(client.asText("TIN"));         // 118
}

// The other members of an aggregated ALE group, five values per ALEGROUP row in the order the
// query yields them; written only by the authoritative transmittal of a group member.
void addAleMembers(const Query& t94c, Query& aleGroup, Fields& fields)
{
    if (!t94c.asBoolean("ATran") || !t94c.asBoolean("MGroup"))
        return;
    for (aleGroup.first(); !aleGroup.eof(); aleGroup.next()) {
        fields.push_back(trimmed(aleGroup, "Name1"));
        fields.push_back(trimmed(aleGroup, "Name2"));
        fields.push_back(trimmed(aleGroup, "NameControl"));
        fields.emplace_back("BUS");
        fields.push_back(trimmed(aleGroup, "TIN"));
    }
}

void addClosingValues(Fields& fields)
{
    fields.emplace_back(" ");
    fields.emplace_back("0");
}

// ---- The I line (Form 1095-C) ----

// 1-11: the record, its number and the corrected-form block (eight empty values unless the
// form is a corrected one).
void addFormHead(const Query& master, const Query& client, Fields& fields)
{
    const int recordNumber = master.recNo();
    fields.emplace_back("I");                              // 1
    fields.push_back(IntegerText(recordNumber));           // 2
    fields.push_back(Flag(master.asBoolean("Corrected"))); // 3
    if (!master.asBoolean("Corrected")) {
        addEmpty(fields, 8); // 4-11
        return;
    }
    fields.push_back(IntegerText(recordNumber));                   // 4
    fields.push_back(LeftTrimmed(master.asText("FirstName"), 20)); // 5
    fields.push_back(trimmed(master, "MiddleInitial"));            // 6
    fields.push_back(LeftTrimmed(master.asText("LastName"), 20));  // 7
    fields.push_back(trimmed(master, "Suffix"));                   // 8
    fields.push_back(trimmed(client, "Name1"));                    // 9
    fields.push_back(trimmed(client, "Name2"));                    // 10
    fields.push_back(trimmed(master, "TIN"));                      // 11
}

// 12-18: the employee.
void addEmployee(const Query& master, Fields& fields)
{
    fields.emplace_back(kTaxYear);                                 // 12
    fields.push_back(LeftTrimmed(master.asText("FirstName"), 20)); // 13
    fields.push_back(trimmed(master, "MiddleInitial"));            // 14
    fields.push_back(LeftTrimmed(master.asText("LastName"), 20));  // 15
    fields.push_back(trimmed(master, "Suffix"));                   // 16
    fields.emplace_back("IND");                                    // 17
    fields.push_back(trimmed(master, "TIN"));                      // 18
}

// 19-31: the employee's address group, domestic (19-24) or foreign (25-31) as Foreign says.
void addEmployeeAddress(const Query& master, Fields& fields)
{
    if (!master.asBoolean("Foreign")) {
        fields.push_back(LeftTrimmed(master.asText("Street"), 35));  // 19
        fields.push_back(LeftTrimmed(master.asText("Street2"), 35)); // 20
        fields.push_back(trimmed(master, "City"));                   // 21
        fields.push_back(trimmed(master, "State"));                  // 22
        fields.push_back(trimmed(master, "Zip"));                    // 23
        fields.push_back(trimmed(master, "ZipExt"));                 // 24
        addEmpty(fields, 7);                                         // 25-31
        return;
    }
    addEmpty(fields, 6);                                              // 19-24
    fields.push_back(LeftTrimmed(master.asText("Street"), 35));       // 25
    fields.push_back(LeftTrimmed(master.asText("Street2"), 35));      // 26
    fields.push_back(trimmed(master, "ForeignCity"));                 // 27
    fields.push_back(trimmed(master, "CountryCode"));                 // 28
    fields.emplace_back();                                            // 29
    fields.push_back(LeftTrimmed(master.asText("ForeignState"), 17)); // 30
    fields.push_back(trimmed(master, "ForeignPostalCode"));           // 31
}

// 32-48: the employer, its address and its ACA telephone.
void addFormEmployer(const Query& client, Fields& fields)
{
    fields.push_back(trimmed(client, "Name1"));                 // 32
    fields.push_back(trimmed(client, "Name2"));                 // 33
    fields.push_back(trimmed(client, "TIN"));                   // 34
    addEmployerAddress(client, fields);                         // 35-47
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
        fields.push_back(trimmed(master, MonthField(key, "H")));
}

// One covered individual of a self-insured form: 18 values from DetailSQL's current row. The
// birth date stands only in place of a missing TIN.
void addCoveredIndividual(const Query& detail, Fields& fields)
{
    fields.push_back(trimmed(detail, "FirstName"));     // 1
    fields.push_back(trimmed(detail, "MiddleInitial")); // 2
    fields.push_back(trimmed(detail, "LastName"));      // 3
    std::string tin = trimmed(detail, "TIN");
    const bool hasTin = !tin.empty();
    fields.push_back(std::move(tin));                                                // 4
    fields.push_back(hasTin ? std::string() : DateText(detail.asDate("BirthDate"))); // 5
    for (std::string_view key : MonthKeys)                                           // 6-18
        fields.push_back(Flag(detail.asBoolean(key)));
}

// The covered individuals of the current form, read afresh from the client's covered-individual
// table for this form's RGuid, in last-name order.
void addCoveredIndividuals(YearQueries& q, const std::string& clientId, Fields& fields)
{
    for (Query& detail = OpenCoveredIndividuals(q, Family::C1095, clientId); !detail.eof(); detail.next())
        addCoveredIndividual(detail, fields);
}

} // namespace

void Build1095CTLine(YearQueries& q, Fields& fields)
{
    const Query& client = q.ClientSQL;
    const Query& t94c = q.T94CSQL;
    fields.reserve(fields.size() + 120);
    addTransmittalHead(client, t94c, fields);                 // 1-11
    addEmployerAddress(client, fields);                       // 12-24
    addEmployerContact(client, fields);                       // 25-29
    addDesignatedEntity(client, t94c, fields);                // 30-52
    fields.push_back(IntegerText(q.MasterSQL.recordCount())); // 53: forms in this file
    fields.push_back(Flag(t94c.asBoolean("ATran")));          // 54
    addAuthoritativeFigures(t94c, fields);                    // 55-113
    addEmployerAsStored(client, fields);                      // 114-118
    addAleMembers(t94c, q.ALEGroupSQL, fields);               // then 5 per ALE member
    addClosingValues(fields);
}

void Build1095CILine(YearQueries& q, const std::string& clientId, Fields& fields)
{
    const Query& master = q.MasterSQL;
    const Query& client = q.ClientSQL;
    fields.reserve(fields.size() + 91);
    addFormHead(master, client, fields);                     // 1-11
    addEmployee(master, fields);                             // 12-18
    addEmployeeAddress(master, fields);                      // 19-31
    addFormEmployer(client, fields);                         // 32-48
    addOfferTable(master, fields);                           // 49-88
    fields.push_back(Flag(master.asBoolean("SelfInsured"))); // 89
    if (master.asBoolean("SelfInsured"))                     // then 18 per covered individual
        addCoveredIndividuals(q, clientId, fields);
    addClosingValues(fields);
}

} // namespace korva

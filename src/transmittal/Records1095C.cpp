// SPDX-License-Identifier: MIT
#include "transmittal/Records1095C.h"

#include <string>
#include <string_view>

#include "db/Schema.h"
#include "transmittal/CoveredIndividuals.h"
#include "transmittal/RecordFields.h"
#include "util/Amount.h"
#include "util/Text.h"

// Both lines are written in position order, each value at its name in the layout
// (transmittal/Layout.h). Every value is read by its field name at its place, from the current row
// of the query named; nothing is kept from one line to the next, so the run may hand us any row in
// any order.

namespace korva {

namespace {

// ---- The T line (Form 1094-C) ----

using T = TLineC;

// The record, the corrected flag and the employer.
void addTransmittalHead(const Query& client, const Query& t94c, LineWriter& line)
{
    line.put(T::kRecordType, "T");
    line.put(T::kTaxYear, kTaxYear);
    line.put(T::kCorrected, Flag(t94c.asBoolean("Corrected")));
    line.put(T::kEmployerName, TrimmedText(client, "Name1"));
    line.emptyUntil(T::kEmployerEin);
    line.put(T::kEmployerEin, TrimmedText(client, "TIN"));
    AddBusiness(client, line, T::kEmployer);
}

// The designated government entity filing for the employer; all empty unless DGE is set,
// whatever DGE data the client row holds.
void addDesignatedEntity(const Query& client, const Query& t94c, LineWriter& line)
{
    if (!t94c.asBoolean("DGE")) {
        line.emptyUntil(T::kFormsInFile);
        return;
    }
    using B = BusinessPart;
    line.put(T::kDge + B::kName1, TrimmedText(client, "DName1"));
    line.put(T::kDge + B::kName2, TrimmedText(client, "DName2"));
    line.put(T::kDge + B::kNameControl, TrimmedText(client, "DNameControl"));
    line.put(T::kDge + B::kEntityType, "BUS");
    line.put(T::kDge + B::kEin, TrimmedText(client, "DEIN"));
    AddAddressGroup(line, T::kDgeAddress,
                    DomesticAddress{.street1 = LeftTrimmed(client.asText("DStreet1"), kStreetWidth),
                                    .street2 = LeftTrimmed(client.asText("DStreet2"), kStreetWidth),
                                    .city = LeftTrimmed(client.asText("DCity"), kCityWidth),
                                    .state = TrimmedText(client, "DState"),
                                    .zip = TrimmedText(client, "DZip"),
                                    .zipExt = TrimmedText(client, "DZipExt")});
    using P = ContactPart;
    line.put(T::kDgeContact + P::kFirstName, TrimmedText(client, "DFirstName"));
    line.put(T::kDgeContact + P::kMiddleInitial, TrimmedText(client, "DMiddleInitial"));
    line.put(T::kDgeContact + P::kLastName, TrimmedText(client, "DLastName"));
    line.put(T::kDgeContact + P::kSuffix, TrimmedText(client, "DSuffix"));
    line.put(T::kDgeContact + P::kTelephone, Telephone(client.asText("DTelephone")));
}

// MEC offer indicator of a month: the Y box wins over the N box; neither box gives "0".
std::string mecIndicator(const Query& t94c, std::string_view key)
{
    if (t94c.asBoolean(MonthField(key, "MECY")))
        return "1";
    return t94c.asBoolean(MonthField(key, "MECN")) ? "2" : "0";
}

// The authoritative-transmittal figures. Only the authoritative transmittal carries them;
// otherwise they are empty, except the aggregated-group value, which is then "0".
void addAuthoritativeFigures(const Query& t94c, LineWriter& line)
{
    if (!t94c.asBoolean("ATran")) {
        line.emptyUntil(T::kAggregatedGroup);
        line.put(T::kAggregatedGroup, "0");
        line.emptyUntil(T::kEmployerAsStored);
        return;
    }
    line.put(T::kTotalForms, IntegerText(t94c.asInteger("TotalALE")));
    line.put(T::kAggregatedGroup, t94c.asBoolean("MGroup") ? "1" : "2");
    line.put(T::kQualifyingOffer, Flag(t94c.asBoolean("QOM")));
    line.put(T::kOfferMethod98, Flag(t94c.asBoolean("OM98")));
    line.emptyUntil(T::kMonthlyFigures);
    using M = MonthlyFigurePart;
    int first = T::kMonthlyFigures;
    for (std::string_view key : MonthKeys) {
        line.put(first + M::kMecIndicator, mecIndicator(t94c, key));
        line.put(first + M::kFullTimeCount, IntegerText(t94c.asInteger(MonthField(key, "FTC"))));
        line.put(first + M::kTotalCount, IntegerText(t94c.asInteger(MonthField(key, "TEC"))));
        line.put(first + M::kAggregatedGroup, Flag(t94c.asBoolean(MonthField(key, "AGI"))));
        first += M::kSize;
    }
}

// The other members of an aggregated ALE group, one group per ALEGROUP row in the order the
// query yields them; written only by the authoritative transmittal of a group member.
void addAleMembers(const Query& t94c, Query& aleGroup, LineWriter& line)
{
    if (!t94c.asBoolean("ATran") || !t94c.asBoolean("MGroup"))
        return;
    for (aleGroup.first(); !aleGroup.eof(); aleGroup.next()) {
        line.openGroup();
        AddBusiness(aleGroup, line, 0);
        line.closeGroup();
    }
}

// ---- The I line (Form 1095-C) ----

using L = ILineC;

// The corrected-return block, nine values whether the form is corrected or not; a corrected
// form's block ends with the employer's names and the employee's TIN.
void addCorrectedBlock(const Query& master, const Query& client, LineWriter& line)
{
    line.put(L::kCorrected, Flag(master.asBoolean("Corrected")));
    if (!master.asBoolean("Corrected")) {
        line.emptyUntil(L::kTaxYear);
        return;
    }
    AddCorrectedIndividual(master, line, L::kCorrectedIndividual);
    line.put(L::kCorrectedEmployerName1, TrimmedText(client, "Name1"));
    line.put(L::kCorrectedEmployerName2, TrimmedText(client, "Name2"));
    line.put(L::kCorrectedTin, TrimmedText(master, "TIN"));
}

// The employee.
void addEmployee(const Query& master, LineWriter& line)
{
    line.put(L::kTaxYear, kTaxYear);
    line.put(L::kFirstName, LeftTrimmed(master.asText("FirstName"), kNameWidth));
    line.put(L::kMiddleInitial, TrimmedText(master, "MiddleInitial"));
    line.put(L::kLastName, LeftTrimmed(master.asText("LastName"), kNameWidth));
    line.put(L::kSuffix, TrimmedText(master, "Suffix"));
    line.put(L::kTinType, "IND");
    line.put(L::kTin, TrimmedText(master, "TIN"));
}

// The employee's address group, by the form's own Foreign flag.
void addEmployeeAddress(const Query& master, LineWriter& line)
{
    if (!master.asBoolean("Foreign")) {
        AddAddressGroup(line, L::kAddress,
                        DomesticAddress{.street1 = LeftTrimmed(master.asText("Street"), kStreetWidth),
                                        .street2 = LeftTrimmed(master.asText("Street2"), kStreetWidth),
                                        .city = TrimmedText(master, "City"),
                                        .state = TrimmedText(master, "State"),
                                        .zip = TrimmedText(master, "Zip"),
                                        .zipExt = TrimmedText(master, "ZipExt")});
        return;
    }
    AddAddressGroup(line, L::kAddress,
                    ForeignAddress{.street1 = LeftTrimmed(master.asText("Street"), kStreetWidth),
                                   .street2 = LeftTrimmed(master.asText("Street2"), kStreetWidth),
                                   .city = TrimmedText(master, "ForeignCity"),
                                   .countryCode = TrimmedText(master, "CountryCode"),
                                   .stateOrProvince = LeftTrimmed(master.asText("ForeignState"), kForeignStateWidth),
                                   .postalCode = TrimmedText(master, "ForeignPostalCode")});
}

// The employer, its address and its ACA telephone.
void addEmployer(const Query& client, LineWriter& line)
{
    line.put(L::kEmployerName1, TrimmedText(client, "Name1"));
    line.put(L::kEmployerName2, TrimmedText(client, "Name2"));
    line.put(L::kEmployerEin, TrimmedText(client, "TIN"));
    AddFilerAddress(client, line, L::kEmployerAddress);
    line.put(L::kTelephone, Telephone(client.asText("ACATelephone")));
}

// The plan start month and the three monthly rows of the offer table: offer codes as stored,
// employee shares, section 4980H codes.
void addOfferTable(const Query& master, LineWriter& line)
{
    line.put(L::kPlanStart, ZeroPad(2, master.asText("PlanStart")));
    int k = 0;
    for (std::string_view key : MonthKeys)
        line.put(L::kOfferCodes + k++, master.asText(MonthField(key, "C")));
    k = 0;
    for (std::string_view key : MonthKeys)
        line.put(L::kShares + k++,
                 FormatPremium(master.asText(MonthField(key, "C")), master.asCurrency(MonthField(key, "P"))));
    k = 0;
    for (std::string_view key : MonthKeys)
        line.put(L::kSafeHarborCodes + k++, TrimmedText(master, MonthField(key, "H")));
}

// One covered individual of the current row of DetailSQL, in the open group: names trimmed but
// not cut; no suffix, no name control, no "IND".
void addCoveredIndividual(const Query& detail, LineWriter& line)
{
    using P = CoveredCPart;
    line.put(P::kFirstName, TrimmedText(detail, "FirstName"));
    line.put(P::kMiddleInitial, TrimmedText(detail, "MiddleInitial"));
    line.put(P::kLastName, TrimmedText(detail, "LastName"));
    line.put(P::kTin, TrimmedText(detail, "TIN"));
    line.put(P::kBirthDate, BirthDateUnlessTin(detail));
    AddMonthFlags(detail, line, P::kMonths);
}

} // namespace

void Build1095CTLine(YearQueries& queries, Fields& fields)
{
    const Query& client = queries.ClientSQL;
    const Query& t94c = queries.T94CSQL;
    LineWriter line(LayoutOf(Family::C1095, LineKind::T), fields);
    addTransmittalHead(client, t94c, line);
    AddFilerAddress(client, line, T::kEmployerAddress);
    AddAcaContact(client, line, T::kContact);
    addDesignatedEntity(client, t94c, line);
    line.put(T::kFormsInFile, IntegerText(queries.MasterSQL.recordCount()));
    line.put(T::kAuthoritative, Flag(t94c.asBoolean("ATran")));
    addAuthoritativeFigures(t94c, line);
    AddBusinessAsStored(client, line, T::kEmployerAsStored);
    addAleMembers(t94c, queries.ALEGroupSQL, line);
    line.close();
}

void Build1095CILine(YearQueries& queries, const std::string& clientId, Fields& fields)
{
    const Query& master = queries.MasterSQL;
    const Query& client = queries.ClientSQL;
    LineWriter line(LayoutOf(Family::C1095, LineKind::I), fields);
    line.put(L::kRecordType, "I");
    line.put(L::kRecordNumber, IntegerText(master.recNo()));
    addCorrectedBlock(master, client, line);
    addEmployee(master, line);
    addEmployeeAddress(master, line);
    addEmployer(client, line);
    addOfferTable(master, line);
    line.put(L::kSelfInsured, Flag(master.asBoolean("SelfInsured")));
    // The covered individuals of a self-insured form, then the closing values.
    if (master.asBoolean("SelfInsured"))
        AddCoveredIndividuals(queries, Family::C1095, clientId, addCoveredIndividual, line);
    line.close();
}

} // namespace korva

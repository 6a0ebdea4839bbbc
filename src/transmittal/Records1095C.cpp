// SPDX-License-Identifier: MIT
#include "transmittal/Records1095C.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "db/Schema.h"
#include "transmittal/CoveredIndividuals.h"
#include "transmittal/FieldNames.h"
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
    line.put(T::kCorrected, FlagView(t94c.asBoolean(field::kCorrected)));
    line.put(T::kEmployerName, TrimmedText(client, field::kName1));
    line.emptyUntil(T::kEmployerEin);
    line.put(T::kEmployerEin, TrimmedText(client, field::kTin));
    AddBusiness(client, line, T::kEmployer);
}

// The designated government entity filing for the employer; all empty unless DGE is set,
// whatever DGE data the client row holds.
void addDesignatedEntity(const Query& client, const Query& t94c, LineWriter& line)
{
    if (!t94c.asBoolean(field::kDge)) {
        line.emptyUntil(T::kFormsInFile);
        return;
    }
    using B = BusinessPart;
    line.put(T::kDge + B::kName1, TrimmedText(client, field::kDName1));
    line.put(T::kDge + B::kName2, TrimmedText(client, field::kDName2));
    line.put(T::kDge + B::kNameControl, TrimmedText(client, field::kDNameControl));
    line.put(T::kDge + B::kEntityType, "BUS");
    line.put(T::kDge + B::kEin, TrimmedText(client, field::kDEin));
    AddAddressGroup(line, T::kDgeAddress,
                    DomesticAddress{.street1 = LeftTrimmedView(client.textView(field::kDStreet1), kStreetWidth),
                                    .street2 = LeftTrimmedView(client.textView(field::kDStreet2), kStreetWidth),
                                    .city = LeftTrimmedView(client.textView(field::kDCity), kCityWidth),
                                    .state = TrimmedText(client, field::kDState),
                                    .zip = TrimmedText(client, field::kDZip),
                                    .zipExt = TrimmedText(client, field::kDZipExt)});
    using P = ContactPart;
    line.put(T::kDgeContact + P::kFirstName, TrimmedText(client, field::kDFirstName));
    line.put(T::kDgeContact + P::kMiddleInitial, TrimmedText(client, field::kDMiddleInitial));
    line.put(T::kDgeContact + P::kLastName, TrimmedText(client, field::kDLastName));
    line.put(T::kDgeContact + P::kSuffix, TrimmedText(client, field::kDSuffix));
    line.put(T::kDgeContact + P::kTelephone, Telephone(client.textView(field::kDTelephone)));
}

// MEC offer indicator of a month (0 for the whole year, 1 to 12): the Y box wins over the N box;
// neither box gives "0".
std::string_view mecIndicator(const Query& t94c, std::size_t month)
{
    if (t94c.asBoolean(field::kMecYes[month]))
        return "1";
    return t94c.asBoolean(field::kMecNo[month]) ? "2" : "0";
}

// The authoritative-transmittal figures. Only the authoritative transmittal carries them;
// otherwise they are empty, except the aggregated-group value, which is then "0".
void addAuthoritativeFigures(const Query& t94c, LineWriter& line)
{
    if (!t94c.asBoolean(field::kATran)) {
        line.emptyUntil(T::kAggregatedGroup);
        line.put(T::kAggregatedGroup, "0");
        line.emptyUntil(T::kEmployerAsStored);
        return;
    }
    line.put(T::kTotalForms, IntegerText(t94c.asInteger(field::kTotalAle)));
    line.put(T::kAggregatedGroup, t94c.asBoolean(field::kMGroup) ? "1" : "2");
    line.put(T::kQualifyingOffer, FlagView(t94c.asBoolean(field::kQom)));
    line.put(T::kOfferMethod98, FlagView(t94c.asBoolean(field::kOm98)));
    line.emptyUntil(T::kMonthlyFigures);
    using M = MonthlyFigurePart;
    int first = T::kMonthlyFigures;
    for (std::size_t month = 0; month < MonthKeys.size(); ++month) {
        line.put(first + M::kMecIndicator, mecIndicator(t94c, month));
        line.put(first + M::kFullTimeCount, IntegerText(t94c.asInteger(field::kFullTimeCounts[month])));
        line.put(first + M::kTotalCount, IntegerText(t94c.asInteger(field::kTotalCounts[month])));
        line.put(first + M::kAggregatedGroup, FlagView(t94c.asBoolean(field::kAggregatedGroup[month])));
        first += M::kSize;
    }
}

// The other members of an aggregated ALE group, one group per ALEGROUP row in the order the
// query yields them; written only by the authoritative transmittal of a group member.
void addAleMembers(const Query& t94c, Query& aleGroup, LineWriter& line)
{
    if (!t94c.asBoolean(field::kATran) || !t94c.asBoolean(field::kMGroup))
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
    const bool corrected = master.asBoolean(field::kCorrected);
    line.put(L::kCorrected, FlagView(corrected));
    if (!corrected) {
        line.emptyUntil(L::kTaxYear);
        return;
    }
    AddCorrectedIndividual(master, line, L::kCorrectedIndividual);
    line.put(L::kCorrectedEmployerName1, TrimmedText(client, field::kName1));
    line.put(L::kCorrectedEmployerName2, TrimmedText(client, field::kName2));
    line.put(L::kCorrectedTin, TrimmedText(master, field::kTin));
}

// The employee.
void addEmployee(const Query& master, LineWriter& line)
{
    line.put(L::kTaxYear, kTaxYear);
    line.put(L::kFirstName, LeftTrimmedView(master.textView(field::kFirstName), kNameWidth));
    line.put(L::kMiddleInitial, TrimmedText(master, field::kMiddleInitial));
    line.put(L::kLastName, LeftTrimmedView(master.textView(field::kLastName), kNameWidth));
    line.put(L::kSuffix, TrimmedText(master, field::kSuffix));
    line.put(L::kTinType, "IND");
    line.put(L::kTin, TrimmedText(master, field::kTin));
}

// The employee's address group, by the form's own Foreign flag.
void addEmployeeAddress(const Query& master, LineWriter& line)
{
    if (!master.asBoolean(field::kForeign)) {
        AddAddressGroup(line, L::kAddress,
                        DomesticAddress{.street1 = LeftTrimmedView(master.textView(field::kStreet), kStreetWidth),
                                        .street2 = LeftTrimmedView(master.textView(field::kStreet2), kStreetWidth),
                                        .city = TrimmedText(master, field::kCity),
                                        .state = TrimmedText(master, field::kState),
                                        .zip = TrimmedText(master, field::kZip),
                                        .zipExt = TrimmedText(master, field::kZipExt)});
        return;
    }
    AddAddressGroup(
        line, L::kAddress,
        ForeignAddress{.street1 = LeftTrimmedView(master.textView(field::kStreet), kStreetWidth),
                       .street2 = LeftTrimmedView(master.textView(field::kStreet2), kStreetWidth),
                       .city = TrimmedText(master, field::kForeignCity),
                       .countryCode = TrimmedText(master, field::kCountryCode),
                       .stateOrProvince = LeftTrimmedView(master.textView(field::kForeignState), kForeignStateWidth),
                       .postalCode = TrimmedText(master, field::kForeignPostalCode)});
}

// The employer, its address and its ACA telephone.
void addEmployer(const Query& client, LineWriter& line)
{
    line.put(L::kEmployerName1, TrimmedText(client, field::kName1));
    line.put(L::kEmployerName2, TrimmedText(client, field::kName2));
    line.put(L::kEmployerEin, TrimmedText(client, field::kTin));
    AddFilerAddress(client, line, L::kEmployerAddress);
    line.put(L::kTelephone, Telephone(client.textView(field::kAcaTelephone)));
}

// The plan start month and the three monthly rows of the offer table: offer codes as stored,
// employee shares, section 4980H codes.
void addOfferTable(const Query& master, LineWriter& line)
{
    line.put(L::kPlanStart, ZeroPad(2, master.textView(field::kPlanStart)));
    for (std::size_t month = 0; month < MonthKeys.size(); ++month)
        line.put(L::kOfferCodes + static_cast<int>(month), master.textView(field::kOfferCodes[month]));
    for (std::size_t month = 0; month < MonthKeys.size(); ++month)
        line.put(L::kShares + static_cast<int>(month),
                 FormatPremium(master.textView(field::kOfferCodes[month]), master.asCurrency(field::kShares[month])));
    for (std::size_t month = 0; month < MonthKeys.size(); ++month)
        line.put(L::kSafeHarborCodes + static_cast<int>(month), TrimmedText(master, field::kSafeHarborCodes[month]));
}

// One covered individual of the current row of DetailSQL, in the open group: names trimmed but
// not cut; no suffix, no name control, no "IND".
void addCoveredIndividual(const Query& detail, LineWriter& line)
{
    using P = CoveredCPart;
    line.put(P::kFirstName, TrimmedText(detail, field::kFirstName));
    line.put(P::kMiddleInitial, TrimmedText(detail, field::kMiddleInitial));
    line.put(P::kLastName, TrimmedText(detail, field::kLastName));
    line.put(P::kTin, TrimmedText(detail, field::kTin));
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
    line.put(T::kAuthoritative, FlagView(t94c.asBoolean(field::kATran)));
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
    line.put(L::kSelfInsured, FlagView(master.asBoolean(field::kSelfInsured)));
    // The covered individuals of a self-insured form, then the closing values.
    if (master.asBoolean(field::kSelfInsured))
        AddCoveredIndividuals(queries, Family::C1095, clientId, addCoveredIndividual, line);
    line.close();
}

} // namespace korva

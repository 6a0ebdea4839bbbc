// SPDX-License-Identifier: MIT
#pragma once

// The four record lines of a transmittal file, described in one place: the T line (1094-B,
// 1094-C) and the I line (1095-B, 1095-C) of each family. Every value has a name below (its
// position in the line, or its part in a block that stands in several places), and LayoutOf()
// says what each position means and to how many characters the builder cuts it. The builders
// fill a line by these names through LineWriter, which refuses a value out of its place; the
// check, its findings and the file reader read the values by the same names.
//
// A line is its fixed values, then the repeated groups where the line has them (ALE members on
// the 1094-C T line, further covered individuals on the I lines), then two closing values.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/Schema.h"
#include "transmittal/RecordLine.h"

namespace korva {

enum class LineKind { T, I };

// Where a value is cut to its first characters: a person's first or last name to 20, a street
// line to 35, a filer's city to 22 (a person's city is never cut), a foreign state or province
// to 17.
inline constexpr int kNameWidth = 20;
inline constexpr int kStreetWidth = 35;
inline constexpr int kCityWidth = 22;
inline constexpr int kForeignStateWidth = 17;

// The two values that end a record line before its final "|".
using ClosingValues = std::array<std::string_view, 2>;
// Every line ends with these but the 1094-B T line, which ends with " " and "1".
inline constexpr ClosingValues kClosingValues{" ", "0"};
inline constexpr ClosingValues kTLineBClosingValues{" ", "1"};

// ---- Blocks: a value's part is its offset from the block's first position ----

// An address group: a domestic address fills the first six and leaves the foreign seven empty; a
// foreign address leaves the first six empty and fills the last seven, whose fifth is always empty.
struct AddressPart {
    static constexpr int kStreet1 = 0;
    static constexpr int kStreet2 = 1;
    static constexpr int kCity = 2;
    static constexpr int kState = 3;
    static constexpr int kZip = 4;
    static constexpr int kZipExt = 5;
    static constexpr int kForeignStreet1 = 6;
    static constexpr int kForeignStreet2 = 7;
    static constexpr int kForeignCity = 8;
    static constexpr int kCountry = 9;
    static constexpr int kForeignUnused = 10;
    static constexpr int kForeignState = 11;
    static constexpr int kPostalCode = 12;
    static constexpr int kSize = 13;
};

// A business: name line 1, line 2, name control, "BUS", EIN.
struct BusinessPart {
    static constexpr int kName1 = 0;
    static constexpr int kName2 = 1;
    static constexpr int kNameControl = 2;
    static constexpr int kEntityType = 3;
    static constexpr int kEin = 4;
    static constexpr int kSize = 5;
};

// A contact person and the telephone.
struct ContactPart {
    static constexpr int kFirstName = 0;
    static constexpr int kMiddleInitial = 1;
    static constexpr int kLastName = 2;
    static constexpr int kSuffix = 3;
    static constexpr int kTelephone = 4;
    static constexpr int kSize = 5;
};

// The individual a corrected form names: the form's record number and the names.
struct CorrectedPart {
    static constexpr int kRecordNumber = 0;
    static constexpr int kFirstName = 1;
    static constexpr int kMiddleInitial = 2;
    static constexpr int kLastName = 3;
    static constexpr int kSuffix = 4;
    static constexpr int kSize = 5;
};

// Thirteen values by month key: first the whole year, then January to December (offsets 1 to 12).
inline constexpr int kMonthValues = 13;
// "all 12 months" for the whole-year key (0), then "January" to "December".
std::string_view MonthName(int key);

// The 1094-C monthly figures, four per month key.
struct MonthlyFigurePart {
    static constexpr int kMecIndicator = 0;
    static constexpr int kFullTimeCount = 1;
    static constexpr int kTotalCount = 2;
    static constexpr int kAggregatedGroup = 3;
    static constexpr int kSize = 4;
};

// A covered individual of a 1095-B form (the responsible individual's block and each group).
struct CoveredBPart {
    static constexpr int kFirstName = 0;
    static constexpr int kMiddleInitial = 1;
    static constexpr int kLastName = 2;
    static constexpr int kSuffix = 3;
    static constexpr int kNameControl = 4;
    static constexpr int kTinType = 5;
    static constexpr int kTin = 6;
    static constexpr int kBirthDate = 7;
    static constexpr int kMonths = 8; // kMonthValues flags
    static constexpr int kSize = 21;
};

// A covered individual of a self-insured 1095-C form.
struct CoveredCPart {
    static constexpr int kFirstName = 0;
    static constexpr int kMiddleInitial = 1;
    static constexpr int kLastName = 2;
    static constexpr int kTin = 3;
    static constexpr int kBirthDate = 4;
    static constexpr int kMonths = 5; // kMonthValues flags
    static constexpr int kSize = 18;
};

// ---- The lines: a value's position, or the first position of its block ----

// The 1094-B T line: the issuer, its contact and address. No groups.
struct TLineB {
    static constexpr int kRecordType = 1;
    static constexpr int kTaxYear = 2;
    static constexpr int kIssuer = 3;         // BusinessPart
    static constexpr int kContact = 8;        // ContactPart
    static constexpr int kIssuerAddress = 13; // AddressPart
    static constexpr int kFormsInFile = 26;
    static constexpr int kUnused27 = 27; // to 29
    static constexpr int kFixedValues = 29;
};

// The 1095-B I line.
struct ILineB {
    static constexpr int kRecordType = 1;
    static constexpr int kRecordNumber = 2;
    static constexpr int kCorrected = 3;
    static constexpr int kCorrectedIndividual = 4; // CorrectedPart
    static constexpr int kUnused9 = 9;             // to 11
    static constexpr int kTaxYear = 12;
    static constexpr int kFirstName = 13;
    static constexpr int kMiddleInitial = 14;
    static constexpr int kLastName = 15;
    static constexpr int kSuffix = 16;
    static constexpr int kUnused17 = 17; // and 18
    static constexpr int kNameControl = 19;
    static constexpr int kUnused20 = 20;
    static constexpr int kTinType = 21;
    static constexpr int kTin = 22;
    static constexpr int kBirthDate = 23;
    static constexpr int kAddress = 24; // AddressPart
    static constexpr int kOrigin = 37;
    static constexpr int kSponsorName1 = 38;
    static constexpr int kSponsorName2 = 39;
    static constexpr int kUnused40 = 40;
    static constexpr int kSponsorEin = 41;
    static constexpr int kSponsorEntityType = 42;
    static constexpr int kSponsorAddress = 43; // AddressPart
    static constexpr int kIssuer = 56;         // BusinessPart, as stored
    static constexpr int kIssuerTelephone = 61;
    static constexpr int kIssuerAddress = 62; // AddressPart
    static constexpr int kFirstCovered = 75;  // CoveredBPart: the responsible individual
    static constexpr int kFixedValues = 95;   // then the covered individuals' groups
};

// The 1094-C T line.
struct TLineC {
    static constexpr int kRecordType = 1;
    static constexpr int kTaxYear = 2;
    static constexpr int kCorrected = 3;
    static constexpr int kEmployerName = 4;
    static constexpr int kUnused5 = 5;
    static constexpr int kEmployerEin = 6;
    static constexpr int kEmployer = 7;         // BusinessPart
    static constexpr int kEmployerAddress = 12; // AddressPart
    static constexpr int kContact = 25;         // ContactPart
    static constexpr int kDge = 30;             // BusinessPart
    static constexpr int kDgeAddress = 35;      // AddressPart
    static constexpr int kDgeContact = 48;      // ContactPart
    static constexpr int kFormsInFile = 53;
    static constexpr int kAuthoritative = 54;
    static constexpr int kTotalForms = 55;
    static constexpr int kAggregatedGroup = 56; // "1" member of an aggregated ALE group, "2" not
    static constexpr int kQualifyingOffer = 57;
    static constexpr int kOfferMethod98 = 58;
    static constexpr int kUnused59 = 59;          // to 61
    static constexpr int kMonthlyFigures = 62;    // MonthlyFigurePart, per month key
    static constexpr int kEmployerAsStored = 114; // BusinessPart
    static constexpr int kFixedValues = 118;      // then the ALE members' groups (BusinessPart)
};

// The 1095-C I line.
struct ILineC {
    static constexpr int kRecordType = 1;
    static constexpr int kRecordNumber = 2;
    static constexpr int kCorrected = 3;
    static constexpr int kCorrectedIndividual = 4; // CorrectedPart
    static constexpr int kCorrectedEmployerName1 = 9;
    static constexpr int kCorrectedEmployerName2 = 10;
    static constexpr int kCorrectedTin = 11;
    static constexpr int kTaxYear = 12;
    static constexpr int kFirstName = 13;
    static constexpr int kMiddleInitial = 14;
    static constexpr int kLastName = 15;
    static constexpr int kSuffix = 16;
    static constexpr int kTinType = 17;
    static constexpr int kTin = 18;
    static constexpr int kAddress = 19; // AddressPart
    static constexpr int kEmployerName1 = 32;
    static constexpr int kEmployerName2 = 33;
    static constexpr int kEmployerEin = 34;
    static constexpr int kEmployerAddress = 35; // AddressPart
    static constexpr int kTelephone = 48;
    static constexpr int kPlanStart = 49;
    static constexpr int kOfferCodes = 50;      // per month key
    static constexpr int kShares = 63;          // per month key
    static constexpr int kSafeHarborCodes = 76; // per month key
    static constexpr int kSelfInsured = 89;
    static constexpr int kFixedValues = 89; // then the covered individuals' groups (CoveredCPart)
};

// What one value of a line is.
struct LayoutValue {
    std::string meaning; // "employer EIN", "offer code, March"; in a group without its label
    int width = 0;       // the builder cuts the value to this many characters; 0: never cut
};

class LineLayout {
public:
    LineLayout(Family family, LineKind kind, std::vector<LayoutValue> fixed, std::string_view groupLabel,
               std::vector<LayoutValue> group, ClosingValues closing);

    Family family() const { return m_family; }
    LineKind kind() const { return m_kind; }
    int fixedValues() const { return static_cast<int>(m_fixed.size()); }
    // The values of one group; 0 when the line has no groups.
    int groupSize() const { return static_cast<int>(m_group.size()); }
    // "ALE member", "covered individual"; empty when the line has no groups.
    std::string_view groupLabel() const { return m_groupLabel; }
    ClosingValues closingValues() const { return m_closing; }

    // The value at a fixed position (1 to fixedValues()), and at a part of a group.
    const LayoutValue& at(int position) const { return m_fixed[static_cast<std::size_t>(position - 1)]; }
    const LayoutValue& groupPart(int part) const { return m_group[static_cast<std::size_t>(part)]; }

    // The line position of a part of group g (0-based).
    int groupPosition(int group, int part) const { return fixedValues() + 1 + group * groupSize() + part; }
    // How many whole groups a line of this many values holds (its two closing values excluded).
    int groupCount(int lineValues) const;
    // What the value at a position of a line of this many values means: "employer EIN",
    // "covered individual 2 SSN or TIN", "closing value"; empty beyond the line.
    std::string meaningAt(int position, int lineValues) const;

private:
    Family m_family;
    LineKind m_kind;
    std::vector<LayoutValue> m_fixed;
    std::string m_groupLabel;
    std::vector<LayoutValue> m_group;
    ClosingValues m_closing;
};

const LineLayout& LayoutOf(Family family, LineKind kind);

// Fills one record line in position order, each value at its name: a value put at any place but
// the next one of the layout (a value left out, one put twice, a group of the wrong size, the
// closing values too early) is a fault of the builder and throws std::logic_error before the
// line can reach a file.
class LineWriter {
public:
    // Writes the line's values into fields from its first entry on, over the strings it holds
    // (their memory is used again: the run builds every line of a client into one Fields);
    // close() cuts fields to the line's values.
    LineWriter(const LineLayout& layout, Fields& fields);

    // The value at a line position, or, inside a group, at a part of the group.
    void put(int position, std::string_view value) { slot(position) = value; }
    void put(int position, std::string&& value) { slot(position) = std::move(value); }
    void put(int position, const char* value) { put(position, std::string_view(value)); }
    // Empty values from the next position up to (not including) this one.
    void emptyUntil(int position);
    // The next group's values follow, by part, until closeGroup().
    void openGroup();
    void closeGroup();
    // The two closing values, after the fixed values and any groups.
    void close();

private:
    // The entry of the value at this position, once the layout allows one there.
    std::string& slot(int position);
    std::string& nextEntry();
    int next() const; // the line position, or the group part, of the next value
    void expect(bool ok, int position, std::string_view what) const;

    const LineLayout& m_layout;
    Fields& m_fields;
    std::size_t m_size = 0;    // the line's values written so far
    std::size_t m_groupAt = 0; // the open group's first value in m_fields
    bool m_inGroup = false;
};

} // namespace korva

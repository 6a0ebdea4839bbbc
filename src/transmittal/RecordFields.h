// SPDX-License-Identifier: MIT
#pragma once

// What the 1095-B and the 1095-C layouts add alike: runs of empty values, trimmed values, the
// month flags, the birth date that stands in for a missing TIN, address groups, the filer's
// blocks and the closing values, and the widths to which names and addresses are cut.

#include <array>
#include <string>
#include <string_view>

#include "db/Query.h"
#include "transmittal/RecordLine.h"

namespace korva {

// Where a value is cut to its first characters: a person's first or last name to 20, a street
// line to 35, a filer's city to 22 (a person's city is never cut), a foreign state or province
// to 17.
inline constexpr int kNameWidth = 20;
inline constexpr int kStreetWidth = 35;
inline constexpr int kCityWidth = 22;
inline constexpr int kForeignStateWidth = 17;

// The two values that end a record line before its final "|".
using ClosingValues = std::array<std::string_view, 2>;
// Every line ends with these but the 1095-B T line, which has its own.
inline constexpr ClosingValues kClosingValues{" ", "0"};

void AddEmpty(Fields& fields, int count);
void AddClosingValues(Fields& fields, const ClosingValues& values = kClosingValues);

// The field of the row's current record without its leading and trailing characters of code 0 to 32.
std::string TrimmedText(const Query& row, std::string_view field);

// The 13 flags of the row's month fields, named by the bare month keys: the whole year, then
// January to December.
void AddMonthFlags(const Query& row, Fields& fields);

// A person's birth date stands in for the TIN: it is the row's BirthDate as a date when the
// row's TIN, trimmed, is empty, and empty otherwise.
std::string BirthDateUnlessTin(const Query& row);

// The two halves of an address group of 13 values: a domestic address fills the first six and
// leaves the foreign seven empty; a foreign address leaves the first six empty and fills the
// last seven, whose fifth is always empty.
struct DomesticAddress {
    std::string street1;
    std::string street2;
    std::string city;
    std::string state;
    std::string zip;
    std::string zipExt;
};

struct ForeignAddress {
    std::string street1;
    std::string street2;
    std::string city;
    std::string countryCode;
    std::string stateOrProvince;
    std::string postalCode;
};

void AddAddressGroup(Fields& fields, DomesticAddress address);
void AddAddressGroup(Fields& fields, ForeignAddress address);

// A business (a CLIENT or an ALEGROUP row): Name1, Name2, NameControl, "BUS" and TIN, trimmed, or
// exactly as stored.
void AddBusiness(const Query& business, Fields& fields);
void AddBusinessAsStored(const Query& business, Fields& fields);

// The individual a corrected form names (I line 4-8): the form's record number, then first name,
// middle initial, last name and suffix, trimmed, the first and last names cut.
void AddCorrectedIndividual(const Query& master, Fields& fields);

// The filer's ACA contact person (first name, middle initial, last name, suffix, trimmed) and the
// ACA telephone, from the CLIENT row.
void AddAcaContact(const Query& client, Fields& fields);

// The filer's address group from the CLIENT row: always domestic, the street lines and the city
// cut, every value trimmed.
void AddFilerAddress(const Query& client, Fields& fields);

} // namespace korva

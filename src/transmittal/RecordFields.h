// SPDX-License-Identifier: MIT
#pragma once

// What the 1095-B and the 1095-C layouts add alike: trimmed values, the month flags, the birth
// date that stands in for a missing TIN, address groups, the filer's blocks. Each block is put at
// the first position the caller names, its values at their parts (transmittal/Layout.h).

#include <string>
#include <string_view>

#include "db/Query.h"
#include "transmittal/FieldNames.h"
#include "transmittal/Layout.h"

namespace korva {

// Values are taken as views into the engine's row (Query::textView) and cut or trimmed as views:
// the only copy of a value is the one into its line.

// The text without its leading and trailing characters of code 0 to 32.
std::string_view TrimmedView(std::string_view text);
// The first n characters (all of a shorter text).
std::string_view LeftView(std::string_view text, int n);
// The first n characters, then trimmed.
std::string_view LeftTrimmedView(std::string_view text, int n);

// The field of the row's current record without its leading and trailing characters of code 0 to 32.
std::string_view TrimmedText(const Query& row, const Field& field);

// The 13 flags of the row's month fields, named by the bare month keys: the whole year, then
// January to December.
void AddMonthFlags(const Query& row, LineWriter& line, int first);

// "1" or "0", without building a string.
inline std::string_view FlagView(bool value) { return value ? "1" : "0"; }

// A person's birth date stands in for the TIN: it is the row's BirthDate as a date when the
// row's TIN, trimmed, is empty, and empty otherwise.
std::string BirthDateUnlessTin(const Query& row);

// The two halves of an address group (AddressPart): a domestic address fills the first six
// values and leaves the foreign seven empty; a foreign address leaves the first six empty and
// fills the last seven, whose fifth is always empty.
// The values are views into the rows they were read from.
struct DomesticAddress {
    std::string_view street1;
    std::string_view street2;
    std::string_view city;
    std::string_view state;
    std::string_view zip;
    std::string_view zipExt;
};

struct ForeignAddress {
    std::string_view street1;
    std::string_view street2;
    std::string_view city;
    std::string_view countryCode;
    std::string_view stateOrProvince;
    std::string_view postalCode;
};

void AddAddressGroup(LineWriter& line, int first, const DomesticAddress& address);
void AddAddressGroup(LineWriter& line, int first, const ForeignAddress& address);

// A business (a CLIENT or an ALEGROUP row, BusinessPart): Name1, Name2, NameControl, "BUS" and
// TIN, trimmed, or exactly as stored.
void AddBusiness(const Query& business, LineWriter& line, int first);
void AddBusinessAsStored(const Query& business, LineWriter& line, int first);

// The individual a corrected form names (CorrectedPart): the form's record number, then first
// name, middle initial, last name and suffix, trimmed, the first and last names cut.
void AddCorrectedIndividual(const Query& master, LineWriter& line, int first);

// The filer's ACA contact person (first name, middle initial, last name, suffix, trimmed) and the
// ACA telephone, from the CLIENT row (ContactPart).
void AddAcaContact(const Query& client, LineWriter& line, int first);

// The filer's address group from the CLIENT row: always domestic, the street lines and the city
// cut, every value trimmed.
void AddFilerAddress(const Query& client, LineWriter& line, int first);

} // namespace korva

// SPDX-License-Identifier: MIT
#include "transmittal/RecordFields.h"

#include <utility>

#include "db/Schema.h"
#include "util/Date.h"
#include "util/Text.h"

namespace korva {

namespace {
constexpr bool blankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }
} // namespace

std::string_view TrimmedView(std::string_view text)
{
    while (!text.empty() && blankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view LeftView(std::string_view text, int n)
{
    return n <= 0 ? std::string_view() : text.substr(0, static_cast<std::size_t>(n));
}

std::string_view LeftTrimmedView(std::string_view text, int n) { return TrimmedView(LeftView(text, n)); }

std::string_view TrimmedText(const Query& row, const Field& field) { return TrimmedView(row.textView(field)); }

void AddMonthFlags(const Query& row, LineWriter& line, int first)
{
    int position = first;
    for (const Field& month : field::kMonths)
        line.put(position++, FlagView(row.asBoolean(month)));
}

std::string BirthDateUnlessTin(const Query& row)
{
    if (!TrimmedText(row, field::kTin).empty())
        return {};
    return DateText(row.asDate(field::kBirthDate));
}

void AddAddressGroup(LineWriter& line, int first, const DomesticAddress& address)
{
    using P = AddressPart;
    line.put(first + P::kStreet1, address.street1);
    line.put(first + P::kStreet2, address.street2);
    line.put(first + P::kCity, address.city);
    line.put(first + P::kState, address.state);
    line.put(first + P::kZip, address.zip);
    line.put(first + P::kZipExt, address.zipExt);
    line.emptyUntil(first + P::kSize);
}

void AddAddressGroup(LineWriter& line, int first, const ForeignAddress& address)
{
    using P = AddressPart;
    line.emptyUntil(first + P::kForeignStreet1);
    line.put(first + P::kForeignStreet1, address.street1);
    line.put(first + P::kForeignStreet2, address.street2);
    line.put(first + P::kForeignCity, address.city);
    line.put(first + P::kCountry, address.countryCode);
    line.emptyUntil(first + P::kForeignState);
    line.put(first + P::kForeignState, address.stateOrProvince);
    line.put(first + P::kPostalCode, address.postalCode);
}

void AddBusiness(const Query& business, LineWriter& line, int first)
{
    using P = BusinessPart;
    line.put(first + P::kName1, TrimmedText(business, field::kName1));
    line.put(first + P::kName2, TrimmedText(business, field::kName2));
    line.put(first + P::kNameControl, TrimmedText(business, field::kNameControl));
    line.put(first + P::kEntityType, "BUS");
    line.put(first + P::kEin, TrimmedText(business, field::kTin));
}

void AddBusinessAsStored(const Query& business, LineWriter& line, int first)
{
    using P = BusinessPart;
    line.put(first + P::kName1, business.textView(field::kName1));
    line.put(first + P::kName2, business.textView(field::kName2));
    line.put(first + P::kNameControl, business.textView(field::kNameControl));
    line.put(first + P::kEntityType, "BUS");
    line.put(first + P::kEin, business.textView(field::kTin));
}

void AddCorrectedIndividual(const Query& master, LineWriter& line, int first)
{
    using P = CorrectedPart;
    line.put(first + P::kRecordNumber, IntegerText(master.recNo()));
    line.put(first + P::kFirstName, LeftTrimmedView(master.textView(field::kFirstName), kNameWidth));
    line.put(first + P::kMiddleInitial, TrimmedText(master, field::kMiddleInitial));
    line.put(first + P::kLastName, LeftTrimmedView(master.textView(field::kLastName), kNameWidth));
    line.put(first + P::kSuffix, TrimmedText(master, field::kSuffix));
}

void AddAcaContact(const Query& client, LineWriter& line, int first)
{
    using P = ContactPart;
    line.put(first + P::kFirstName, TrimmedText(client, field::kAcaFirstName));
    line.put(first + P::kMiddleInitial, TrimmedText(client, field::kAcaMiddleInitial));
    line.put(first + P::kLastName, TrimmedText(client, field::kAcaLastName));
    line.put(first + P::kSuffix, TrimmedText(client, field::kAcaSuffix));
    line.put(first + P::kTelephone, Telephone(client.textView(field::kAcaTelephone)));
}

void AddFilerAddress(const Query& client, LineWriter& line, int first)
{
    AddAddressGroup(line, first,
                    DomesticAddress{.street1 = LeftTrimmedView(client.textView(field::kStreet1), kStreetWidth),
                                    .street2 = LeftTrimmedView(client.textView(field::kStreet2), kStreetWidth),
                                    .city = LeftTrimmedView(client.textView(field::kCity), kCityWidth),
                                    .state = TrimmedText(client, field::kState),
                                    .zip = TrimmedText(client, field::kZip),
                                    .zipExt = TrimmedText(client, field::kZipExt)});
}

} // namespace korva

// SPDX-License-Identifier: MIT
#include "transmittal/RecordFields.h"

#include <utility>

#include "db/Schema.h"
#include "util/Date.h"
#include "util/Text.h"

namespace korva {

std::string TrimmedText(const Query& row, std::string_view field) { return Trimmed(row.asText(field)); }

void AddMonthFlags(const Query& row, LineWriter& line, int first)
{
    int position = first;
    for (std::string_view key : MonthKeys)
        line.put(position++, Flag(row.asBoolean(key)));
}

std::string BirthDateUnlessTin(const Query& row)
{
    if (!TrimmedText(row, "TIN").empty())
        return {};
    return DateText(row.asDate("BirthDate"));
}

void AddAddressGroup(LineWriter& line, int first, DomesticAddress address)
{
    using P = AddressPart;
    line.put(first + P::kStreet1, std::move(address.street1));
    line.put(first + P::kStreet2, std::move(address.street2));
    line.put(first + P::kCity, std::move(address.city));
    line.put(first + P::kState, std::move(address.state));
    line.put(first + P::kZip, std::move(address.zip));
    line.put(first + P::kZipExt, std::move(address.zipExt));
    line.emptyUntil(first + P::kSize);
}

void AddAddressGroup(LineWriter& line, int first, ForeignAddress address)
{
    using P = AddressPart;
    line.emptyUntil(first + P::kForeignStreet1);
    line.put(first + P::kForeignStreet1, std::move(address.street1));
    line.put(first + P::kForeignStreet2, std::move(address.street2));
    line.put(first + P::kForeignCity, std::move(address.city));
    line.put(first + P::kCountry, std::move(address.countryCode));
    line.emptyUntil(first + P::kForeignState);
    line.put(first + P::kForeignState, std::move(address.stateOrProvince));
    line.put(first + P::kPostalCode, std::move(address.postalCode));
}

void AddBusiness(const Query& business, LineWriter& line, int first)
{
    using P = BusinessPart;
    line.put(first + P::kName1, TrimmedText(business, "Name1"));
    line.put(first + P::kName2, TrimmedText(business, "Name2"));
    line.put(first + P::kNameControl, TrimmedText(business, "NameControl"));
    line.put(first + P::kEntityType, "BUS");
    line.put(first + P::kEin, TrimmedText(business, "TIN"));
}

void AddBusinessAsStored(const Query& business, LineWriter& line, int first)
{
    using P = BusinessPart;
    line.put(first + P::kName1, business.asText("Name1"));
    line.put(first + P::kName2, business.asText("Name2"));
    line.put(first + P::kNameControl, business.asText("NameControl"));
    line.put(first + P::kEntityType, "BUS");
    line.put(first + P::kEin, business.asText("TIN"));
}

void AddCorrectedIndividual(const Query& master, LineWriter& line, int first)
{
    using P = CorrectedPart;
    line.put(first + P::kRecordNumber, IntegerText(master.recNo()));
    line.put(first + P::kFirstName, LeftTrimmed(master.asText("FirstName"), kNameWidth));
    line.put(first + P::kMiddleInitial, TrimmedText(master, "MiddleInitial"));
    line.put(first + P::kLastName, LeftTrimmed(master.asText("LastName"), kNameWidth));
    line.put(first + P::kSuffix, TrimmedText(master, "Suffix"));
}

void AddAcaContact(const Query& client, LineWriter& line, int first)
{
    using P = ContactPart;
    line.put(first + P::kFirstName, TrimmedText(client, "ACAFirstName"));
    line.put(first + P::kMiddleInitial, TrimmedText(client, "ACAMiddleInitial"));
    line.put(first + P::kLastName, TrimmedText(client, "ACALastName"));
    line.put(first + P::kSuffix, TrimmedText(client, "ACASuffix"));
    line.put(first + P::kTelephone, Telephone(client.asText("ACATelephone")));
}

void AddFilerAddress(const Query& client, LineWriter& line, int first)
{
    AddAddressGroup(line, first,
                    DomesticAddress{.street1 = LeftTrimmed(client.asText("Street1"), kStreetWidth),
                                    .street2 = LeftTrimmed(client.asText("Street2"), kStreetWidth),
                                    .city = LeftTrimmed(client.asText("City"), kCityWidth),
                                    .state = TrimmedText(client, "State"),
                                    .zip = TrimmedText(client, "Zip"),
                                    .zipExt = TrimmedText(client, "ZipExt")});
}

} // namespace korva

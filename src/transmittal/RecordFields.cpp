// SPDX-License-Identifier: MIT
#include "transmittal/RecordFields.h"

#include <utility>

#include "db/Schema.h"
#include "util/Date.h"
#include "util/Text.h"

namespace korva {

namespace {

constexpr int kDomesticHalf = 6; // the values of a domestic address
constexpr int kForeignHalf = 7;  // the values of a foreign address, its always empty one included

} // namespace

void AddEmpty(Fields& fields, int count)
{
    fields.insert(fields.end(), static_cast<std::size_t>(count), std::string());
}

void AddClosingValues(Fields& fields, const ClosingValues& values)
{
    for (std::string_view value : values)
        fields.emplace_back(value);
}

std::string TrimmedText(const Query& row, std::string_view field) { return Trimmed(row.asText(field)); }

void AddMonthFlags(const Query& row, Fields& fields)
{
    for (std::string_view key : MonthKeys)
        fields.push_back(Flag(row.asBoolean(key)));
}

std::string BirthDateUnlessTin(const Query& row)
{
    if (!TrimmedText(row, "TIN").empty())
        return {};
    return DateText(row.asDate("BirthDate"));
}

void AddAddressGroup(Fields& fields, DomesticAddress address)
{
    fields.push_back(std::move(address.street1));
    fields.push_back(std::move(address.street2));
    fields.push_back(std::move(address.city));
    fields.push_back(std::move(address.state));
    fields.push_back(std::move(address.zip));
    fields.push_back(std::move(address.zipExt));
    AddEmpty(fields, kForeignHalf);
}

void AddAddressGroup(Fields& fields, ForeignAddress address)
{
    AddEmpty(fields, kDomesticHalf);
    fields.push_back(std::move(address.street1));
    fields.push_back(std::move(address.street2));
    fields.push_back(std::move(address.city));
    fields.push_back(std::move(address.countryCode));
    fields.emplace_back();
    fields.push_back(std::move(address.stateOrProvince));
    fields.push_back(std::move(address.postalCode));
}

void AddBusiness(const Query& business, Fields& fields)
{
    fields.push_back(TrimmedText(business, "Name1"));
    fields.push_back(TrimmedText(business, "Name2"));
    fields.push_back(TrimmedText(business, "NameControl"));
    fields.emplace_back("BUS");
    fields.push_back(TrimmedText(business, "TIN"));
}

void AddBusinessAsStored(const Query& business, Fields& fields)
{
    fields.push_back(business.asText("Name1"));
    fields.push_back(business.asText("Name2"));
    fields.push_back(business.asText("NameControl"));
    fields.emplace_back("BUS");
    fields.push_back(business.asText("TIN"));
}

void AddCorrectedIndividual(const Query& master, Fields& fields)
{
    fields.push_back(IntegerText(master.recNo()));
    fields.push_back(LeftTrimmed(master.asText("FirstName"), kNameWidth));
    fields.push_back(TrimmedText(master, "MiddleInitial"));
    fields.push_back(LeftTrimmed(master.asText("LastName"), kNameWidth));
    fields.push_back(TrimmedText(master, "Suffix"));
}

void AddAcaContact(const Query& client, Fields& fields)
{
    fields.push_back(TrimmedText(client, "ACAFirstName"));
    fields.push_back(TrimmedText(client, "ACAMiddleInitial"));
    fields.push_back(TrimmedText(client, "ACALastName"));
    fields.push_back(TrimmedText(client, "ACASuffix"));
    fields.push_back(Telephone(client.asText("ACATelephone")));
}

void AddFilerAddress(const Query& client, Fields& fields)
{
    AddAddressGroup(fields, DomesticAddress{.street1 = LeftTrimmed(client.asText("Street1"), kStreetWidth),
                                            .street2 = LeftTrimmed(client.asText("Street2"), kStreetWidth),
                                            .city = LeftTrimmed(client.asText("City"), kCityWidth),
                                            .state = TrimmedText(client, "State"),
                                            .zip = TrimmedText(client, "Zip"),
                                            .zipExt = TrimmedText(client, "ZipExt")});
}

} // namespace korva

// SPDX-License-Identifier: MIT
#pragma once

// The fields the record builders read, named once (db/FieldColumns.h): every prepared statement
// keeps the column of each, so that reading a value is an index into the row. Spelled as the
// product spells its field names; the engine matches them without regard to case.

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "db/FieldColumns.h"
#include "db/Schema.h"

namespace korva::field {

// People, businesses and addresses.
inline const Field kFirstName{"FirstName"};
inline const Field kMiddleInitial{"MiddleInitial"};
inline const Field kLastName{"LastName"};
inline const Field kSuffix{"Suffix"};
inline const Field kNameControl{"NameControl"};
inline const Field kTin{"TIN"};
inline const Field kBirthDate{"BirthDate"};
inline const Field kName1{"Name1"};
inline const Field kName2{"Name2"};
inline const Field kEin{"EIN"};
inline const Field kForeign{"Foreign"};
inline const Field kStreet{"Street"};
inline const Field kStreet1{"Street1"};
inline const Field kStreet2{"Street2"};
inline const Field kCity{"City"};
inline const Field kState{"State"};
inline const Field kZip{"Zip"};
inline const Field kZipExt{"ZipExt"};
inline const Field kForeignCity{"ForeignCity"};
inline const Field kCountryCode{"CountryCode"};
inline const Field kForeignState{"ForeignState"};
inline const Field kForeignPostalCode{"ForeignPostalCode"};
inline const Field kPostalCode{"PostalCode"};

// The filer's ACA contact.
inline const Field kAcaFirstName{"ACAFirstName"};
inline const Field kAcaMiddleInitial{"ACAMiddleInitial"};
inline const Field kAcaLastName{"ACALastName"};
inline const Field kAcaSuffix{"ACASuffix"};
inline const Field kAcaTelephone{"ACATelephone"};

// The designated government entity (CLIENT).
inline const Field kDName1{"DName1"};
inline const Field kDName2{"DName2"};
inline const Field kDNameControl{"DNameControl"};
inline const Field kDEin{"DEIN"};
inline const Field kDStreet1{"DStreet1"};
inline const Field kDStreet2{"DStreet2"};
inline const Field kDCity{"DCity"};
inline const Field kDState{"DState"};
inline const Field kDZip{"DZip"};
inline const Field kDZipExt{"DZipExt"};
inline const Field kDFirstName{"DFirstName"};
inline const Field kDMiddleInitial{"DMiddleInitial"};
inline const Field kDLastName{"DLastName"};
inline const Field kDSuffix{"DSuffix"};
inline const Field kDTelephone{"DTelephone"};

// Forms and transmittals.
inline const Field kRGuid{"RGuid"};
inline const Field kCorrected{"Corrected"};
inline const Field kOriginOfPolicy{"OriginOfPolicy"};
inline const Field kSponsorId{"SponsorID"};
inline const Field kSelfInsured{"SelfInsured"};
inline const Field kPlanStart{"PlanStart"};
inline const Field kDge{"DGE"};
inline const Field kATran{"ATran"};
inline const Field kTotalAle{"TotalALE"};
inline const Field kMGroup{"MGroup"};
inline const Field kQom{"QOM"};
inline const Field kOm98{"OM98"};

// The 13 fields of one month suffix, in the order of MonthKeys ("JTD" + suffix first).
using MonthFields = std::array<Field, MonthKeys.size()>;

template <std::size_t... I>
MonthFields MonthFieldsOf(std::string_view suffix, std::index_sequence<I...>)
{
    return {Field(MonthField(MonthKeys[I], suffix))...};
}

inline MonthFields MonthFieldsOf(std::string_view suffix)
{
    return MonthFieldsOf(suffix, std::make_index_sequence<MonthKeys.size()>());
}

inline const MonthFields kMonths = MonthFieldsOf("");           // a covered individual's months
inline const MonthFields kOfferCodes = MonthFieldsOf("C");      // 1095-C offer of coverage
inline const MonthFields kShares = MonthFieldsOf("P");          // 1095-C employee share
inline const MonthFields kSafeHarborCodes = MonthFieldsOf("H"); // 1095-C section 4980H
inline const MonthFields kMecYes = MonthFieldsOf("MECY");       // 1094-C
inline const MonthFields kMecNo = MonthFieldsOf("MECN");
inline const MonthFields kFullTimeCounts = MonthFieldsOf("FTC");
inline const MonthFields kTotalCounts = MonthFieldsOf("TEC");
inline const MonthFields kAggregatedGroup = MonthFieldsOf("AGI");

} // namespace korva::field

// SPDX-License-Identifier: MIT
#pragma once

// The rules on a single value, by what the value is (its kind): identification numbers, names,
// addresses, telephone, dates and the 1095-C and 1095-B codes of tax year 2019.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "check/Finding.h"

namespace korva {

enum class ValueKind {
    Text,         // any text: only the printable-bytes rule
    Ein,          // employer, DGE, issuer, sponsor, ALE member
    Tin,          // SSN or other TIN of an individual
    FirstName,    // a person's first name
    LastName,     // a person's last name
    OtherName,    // a person's middle name or suffix
    BusinessName, // name line 1 of a business
    NameControl,  // a business's
    PersonNameControl,
    Street,
    City,
    State,
    Zip,
    ZipExt,
    ForeignStreet,
    ForeignCity,
    Country,
    Phone,
    BirthDate,
    OfferCode,
    SafeHarbor,
    PlanStart,
    Share, // the employee share as written
    Origin,
};

// Whom a rule concerns: every value of its kind, or only one the layout requires (a required
// value that is empty is a finding; an optional one is left alone).
enum class Applies { Filled, Required };

struct ValueRule {
    std::string_view id;
    Severity severity;
    ValueKind kind;
    Applies applies;
    // The value as written breaks the rule: returns a detail for the message (may be empty).
    std::optional<std::string> (*test)(std::string_view value);
    std::string_view message;
};

// Every rule on single values; the printable-bytes rule (kind Text) applies to every kind.
std::span<const ValueRule> ValueRules();

// Whether the kind is an identification number (masked in every report).
bool IsTinKind(ValueKind kind);

} // namespace korva

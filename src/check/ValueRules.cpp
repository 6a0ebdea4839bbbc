// SPDX-License-Identifier: MIT
#include "check/ValueRules.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "util/Date.h"

namespace korva {

namespace {

using Detail = std::optional<std::string>;
const Detail kBroken = std::string();
constexpr std::nullopt_t kFine = std::nullopt;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool AllDigits(std::string_view v) { return !v.empty() && std::all_of(v.begin(), v.end(), IsDigit); }

// The number without its hyphens: 12-3456789 is the EIN 123456789.
std::string WithoutHyphens(std::string_view value)
{
    std::string digits;
    for (char c : value) {
        if (c != '-')
            digits.push_back(c);
    }
    return digits;
}

bool IsNineDigits(std::string_view value)
{
    int digits = 0;
    for (char c : value) {
        if (IsDigit(c))
            ++digits;
        else if (c != '-')
            return false;
    }
    return digits == 9;
}

Detail Empty(std::string_view value) { return value.empty() ? kBroken : kFine; }

Detail NotNineDigits(std::string_view value) { return IsNineDigits(value) ? kFine : kBroken; }

// Prefixes the IRS has never assigned to an EIN.
Detail UnassignedEinPrefix(std::string_view value)
{
    static constexpr std::array<std::string_view, 17> kUnassigned = {
        "00", "07", "08", "09", "17", "18", "19", "28", "29", "49", "69", "70", "78", "79", "89", "96", "97"};
    if (!IsNineDigits(value))
        return kFine;
    const std::string prefix = WithoutHyphens(value).substr(0, 2);
    if (std::find(kUnassigned.begin(), kUnassigned.end(), prefix) == kUnassigned.end())
        return kFine;
    return "prefix " + prefix;
}

// Area 000 or 666, group 00 or serial 0000 are never issued (an area of 9xx is an ITIN).
bool IsNeverIssued(const std::string& d)
{
    return d.compare(0, 3, "000") == 0 || d.compare(0, 3, "666") == 0 || d.compare(3, 2, "00") == 0 ||
           d.compare(5, 4, "0000") == 0;
}

Detail NeverIssuedTin(std::string_view value)
{
    return IsNineDigits(value) && IsNeverIssued(WithoutHyphens(value)) ? kBroken : kFine;
}

Detail PlaceholderTin(std::string_view value)
{
    if (!IsNineDigits(value))
        return kFine;
    const std::string d = WithoutHyphens(value);
    if (IsNeverIssued(d))
        return kFine; // reported as never issued
    const bool oneDigit = d.find_first_not_of(d[0]) == std::string::npos;
    return oneDigit || d == "123456789" ? kBroken : kFine;
}

// Letters, hyphens and single blanks between words; at most 20 characters. Bytes outside
// printable ASCII are the printable rule's.
Detail PersonNameForm(std::string_view value)
{
    if (value.size() > 20)
        return std::to_string(value.size()) + " characters";
    if (value.front() == ' ' || value.back() == ' ')
        return "a blank at its start or end";
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u <= 126 && !IsUpper(c) && c != '-' && c != ' ')
            return std::string("\"") + c + "\"";
    }
    return kFine;
}

Detail BadNameControl(std::string_view value)
{
    const bool ok = value.size() <= 4 && std::all_of(value.begin(), value.end(), [](char c) {
                        return IsUpper(c) || IsDigit(c) || c == '-' || c == '&';
                    });
    return ok ? kFine : kBroken;
}

Detail NotUspsState(std::string_view value)
{
    static constexpr std::array<std::string_view, 62> kStates = {
        "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS",
        "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY",
        "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV",
        "WI", "WY", "DC", "AS", "FM", "GU", "MH", "MP", "PW", "PR", "VI", "AA", "AE", "AP"};
    return std::find(kStates.begin(), kStates.end(), value) == kStates.end() ? kBroken : kFine;
}

Detail NotFiveDigits(std::string_view value) { return value.size() == 5 && AllDigits(value) ? kFine : kBroken; }
Detail NotFourDigits(std::string_view value) { return value.size() == 4 && AllDigits(value) ? kFine : kBroken; }
Detail NotTwoLetters(std::string_view value)
{
    return value.size() == 2 && IsUpper(value[0]) && IsUpper(value[1]) ? kFine : kBroken;
}

Detail StreetForm(std::string_view value)
{
    if (value.size() > 35)
        return std::to_string(value.size()) + " characters";
    const std::size_t bad = value.find_first_of("#,.");
    if (bad != std::string_view::npos)
        return std::string("\"") + value[bad] + "\"";
    return kFine;
}

Detail NotTenDigits(std::string_view value) { return value.size() == 10 && AllDigits(value) ? kFine : kBroken; }

Detail NotPrintable(std::string_view value)
{
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u > 126) {
            char text[16];
            std::snprintf(text, sizeof text, "byte 0x%02X", u);
            return std::string(text);
        }
    }
    return kFine;
}

// A birth date from 1900-01-01 to 2019-12-31. Day zero of the date system (1899-12-30) is no
// birth date at all: the rule on covered individuals reports it as missing.
Detail ImpossibleBirthDate(std::string_view value)
{
    if (value == "1899-12-30")
        return kFine;
    const std::optional<Date> date = value.size() == 10 ? ParseStoredDate(value) : std::nullopt;
    if (!date || DateText(*date) != value)
        return kBroken;
    return date->year >= 1900 && date->year <= 2019 ? kFine : kBroken;
}

bool IsCode(std::string_view value, char digit, char first, char last, std::string_view skip = {})
{
    return value.size() == 2 && value[0] == digit && value[1] >= first && value[1] <= last &&
           skip.find(value[1]) == std::string_view::npos;
}

// 1A to 1H, 1J and 1K; 1I does not exist.
Detail UnknownOfferCode(std::string_view value)
{
    return IsCode(value, '1', 'A', 'K', "I") || IsCode(value, '1', 'L', 'U') ? kFine : kBroken;
}

Detail LaterOfferCode(std::string_view value) { return IsCode(value, '1', 'L', 'U') ? kBroken : kFine; }

Detail UnknownSafeHarbor(std::string_view value) { return IsCode(value, '2', 'A', 'H') ? kFine : kBroken; }

Detail BadPlanStart(std::string_view value)
{
    const bool ok = value.empty() || (value.size() == 2 && AllDigits(value) && std::string_view("12") >= value);
    return ok ? kFine : kBroken;
}

Detail UnknownOrigin(std::string_view value)
{
    return value.size() == 1 && value[0] >= 'A' && value[0] <= 'F' ? kFine : kBroken;
}

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;
using K = ValueKind;
constexpr Applies Filled = Applies::Filled;
constexpr Applies Required = Applies::Required;

constexpr ValueRule kRules[] = {
    {"ein-missing", E, K::Ein, Required, Empty, "The EIN is missing"},
    {"ein-format", E, K::Ein, Filled, NotNineDigits, "An EIN is 9 digits"},
    {"ein-prefix", E, K::Ein, Filled, UnassignedEinPrefix, "The IRS never assigns an EIN with this prefix"},
    {"tin-missing", E, K::Tin, Required, Empty, "The SSN is missing"},
    {"tin-format", E, K::Tin, Filled, NotNineDigits, "An SSN or TIN is 9 digits"},
    {"tin-invalid", E, K::Tin, Filled, NeverIssuedTin, "No SSN has area 000 or 666, group 00 or serial 0000"},
    {"tin-suspicious", W, K::Tin, Filled, PlaceholderTin, "This looks like a placeholder, not a real SSN"},
    {"name-missing", E, K::FirstName, Required, Empty, "The first name is missing"},
    {"name-missing", E, K::LastName, Required, Empty, "The last name is missing"},
    {"name-form", W, K::FirstName, Filled, PersonNameForm,
     "A name takes letters, hyphens and single blanks, at most 20 characters"},
    {"name-form", W, K::LastName, Filled, PersonNameForm,
     "A name takes letters, hyphens and single blanks, at most 20 characters"},
    {"business-name-missing", E, K::BusinessName, Required, Empty, "The business name (line 1) is missing"},
    {"name-control", E, K::NameControl, Filled, BadNameControl,
     "A name control is 1 to 4 of A-Z, 0-9, \"-\" and \"&\""},
    {"address-missing", E, K::Street, Required, Empty, "The street address is missing"},
    {"address-missing", E, K::City, Required, Empty, "The city is missing"},
    {"address-missing", E, K::State, Required, Empty, "The state is missing"},
    {"address-missing", E, K::Zip, Required, Empty, "The ZIP code is missing"},
    {"state-code", E, K::State, Filled, NotUspsState, "Not a USPS state or territory code"},
    {"zip-format", E, K::Zip, Filled, NotFiveDigits, "A ZIP code is 5 digits"},
    {"zip-format", E, K::ZipExt, Filled, NotFourDigits, "A ZIP extension is empty or 4 digits"},
    {"foreign-address-missing", E, K::ForeignStreet, Required, Empty, "The foreign street address is missing"},
    {"foreign-address-missing", E, K::ForeignCity, Required, Empty, "The foreign city is missing"},
    {"foreign-address-missing", E, K::Country, Required, Empty, "The country code is missing"},
    {"country-code", E, K::Country, Filled, NotTwoLetters, "A country code is 2 letters"},
    {"street-form", W, K::Street, Filled, StreetForm,
     "A street line takes at most 35 characters and no \"#\", \",\" or \".\""},
    {"street-form", W, K::ForeignStreet, Filled, StreetForm,
     "A street line takes at most 35 characters and no \"#\", \",\" or \".\""},
    {"phone-format", W, K::Phone, Required, NotTenDigits, "The contact telephone should be 10 digits"},
    {"birth-date", E, K::BirthDate, Filled, ImpossibleBirthDate, "A birth date lies from 1900-01-01 to 2019-12-31"},
    {"offer-code", E, K::OfferCode, Filled, UnknownOfferCode, "Not an offer code (1A to 1H, 1J, 1K)"},
    {"offer-code-later", E, K::OfferCode, Filled, LaterOfferCode,
     "This offer code is not valid for 2019 (1A to 1H, 1J, 1K)"},
    {"safe-harbor", E, K::SafeHarbor, Filled, UnknownSafeHarbor, "Not a section 4980H code valid for 2019 (2A to 2H)"},
    {"plan-start", E, K::PlanStart, Filled, BadPlanStart, "The plan start month is 00 to 12"},
    {"origin-code", E, K::Origin, Required, UnknownOrigin, "The origin of coverage code is A to F"},
    {"printable", W, K::Text, Filled, NotPrintable,
     "Holds a character outside printable ASCII (an accent, a tab, a control character)"},
};

} // namespace

std::span<const ValueRule> ValueRules() { return kRules; }

bool IsTinKind(ValueKind kind) { return kind == ValueKind::Ein || kind == ValueKind::Tin; }

} // namespace korva

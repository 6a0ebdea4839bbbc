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

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool allDigits(std::string_view v) { return !v.empty() && std::all_of(v.begin(), v.end(), isDigit); }

// The number without its hyphens: 12-3456789 is the EIN 123456789.
std::string withoutHyphens(std::string_view value)
{
    std::string digits;
    for (char c : value) {
        if (c != '-')
            digits.push_back(c);
    }
    return digits;
}

bool isNineDigits(std::string_view value)
{
    int digits = 0;
    for (char c : value) {
        if (isDigit(c))
            ++digits;
        else if (c != '-')
            return false;
    }
    return digits == 9;
}

Detail empty(std::string_view value) { return value.empty() ? kBroken : kFine; }

Detail notNineDigits(std::string_view value) { return isNineDigits(value) ? kFine : kBroken; }

// Prefixes the IRS has never assigned to an EIN.
Detail unassignedEinPrefix(std::string_view value)
{
    static constexpr std::array<std::string_view, 17> kUnassigned = {
        "00", "07", "08", "09", "17", "18", "19", "28", "29", "49", "69", "70", "78", "79", "89", "96", "97"};
    if (!isNineDigits(value))
        return kFine;
    const std::string prefix = withoutHyphens(value).substr(0, 2);
    if (std::find(kUnassigned.begin(), kUnassigned.end(), prefix) == kUnassigned.end())
        return kFine;
    return "prefix " + prefix;
}

// Area 000 or 666, group 00 or serial 0000 are never issued (an area of 9xx is an ITIN).
bool isNeverIssued(const std::string& d)
{
    return d.compare(0, 3, "000") == 0 || d.compare(0, 3, "666") == 0 || d.compare(3, 2, "00") == 0 ||
           d.compare(5, 4, "0000") == 0;
}

Detail neverIssuedTin(std::string_view value)
{
    return isNineDigits(value) && isNeverIssued(withoutHyphens(value)) ? kBroken : kFine;
}

Detail placeholderTin(std::string_view value)
{
    if (!isNineDigits(value))
        return kFine;
    const std::string d = withoutHyphens(value);
    if (isNeverIssued(d))
        return kFine; // reported as never issued
    const bool oneDigit = d.find_first_not_of(d[0]) == std::string::npos;
    return oneDigit || d == "123456789" ? kBroken : kFine;
}

// Letters, hyphens and single blanks between words; at most 20 characters. Bytes outside
// printable ASCII are the printable rule's.
Detail personNameForm(std::string_view value)
{
    if (value.size() > 20)
        return std::to_string(value.size()) + " characters";
    if (value.front() == ' ' || value.back() == ' ')
        return "a blank at its start or end";
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u <= 126 && !isUpper(c) && c != '-' && c != ' ')
            return std::string("\"") + c + "\"";
    }
    return kFine;
}

Detail badNameControl(std::string_view value)
{
    const bool ok = value.size() <= 4 && std::all_of(value.begin(), value.end(), [](char c) {
                        return isUpper(c) || isDigit(c) || c == '-' || c == '&';
                    });
    return ok ? kFine : kBroken;
}

Detail notUspsState(std::string_view value)
{
    static constexpr std::array<std::string_view, 62> kStates = {
        "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS",
        "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY",
        "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV",
        "WI", "WY", "DC", "AS", "FM", "GU", "MH", "MP", "PW", "PR", "VI", "AA", "AE", "AP"};
    return std::find(kStates.begin(), kStates.end(), value) == kStates.end() ? kBroken : kFine;
}

Detail notFiveDigits(std::string_view value) { return value.size() == 5 && allDigits(value) ? kFine : kBroken; }
Detail notFourDigits(std::string_view value) { return value.size() == 4 && allDigits(value) ? kFine : kBroken; }
Detail notTwoLetters(std::string_view value)
{
    return value.size() == 2 && isUpper(value[0]) && isUpper(value[1]) ? kFine : kBroken;
}

Detail streetForm(std::string_view value)
{
    if (value.size() > 35)
        return std::to_string(value.size()) + " characters";
    const std::size_t bad = value.find_first_of("#,.");
    if (bad != std::string_view::npos)
        return std::string("\"") + value[bad] + "\"";
    return kFine;
}

Detail notTenDigits(std::string_view value) { return value.size() == 10 && allDigits(value) ? kFine : kBroken; }

Detail notPrintable(std::string_view value)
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
Detail impossibleBirthDate(std::string_view value)
{
    if (value == "1899-12-30")
        return kFine;
    const std::optional<Date> date = value.size() == 10 ? ParseStoredDate(value) : std::nullopt;
    if (!date || DateText(*date) != value)
        return kBroken;
    return date->year >= 1900 && date->year <= 2019 ? kFine : kBroken;
}

bool isCode(std::string_view value, char digit, char first, char last, std::string_view skip = {})
{
    return value.size() == 2 && value[0] == digit && value[1] >= first && value[1] <= last &&
           skip.find(value[1]) == std::string_view::npos;
}

// 1A to 1H, 1J and 1K; 1I does not exist.
Detail unknownOfferCode(std::string_view value)
{
    return isCode(value, '1', 'A', 'K', "I") || isCode(value, '1', 'L', 'U') ? kFine : kBroken;
}

Detail laterOfferCode(std::string_view value) { return isCode(value, '1', 'L', 'U') ? kBroken : kFine; }

Detail unknownSafeHarbor(std::string_view value) { return isCode(value, '2', 'A', 'H') ? kFine : kBroken; }

Detail badPlanStart(std::string_view value)
{
    const bool ok = value.empty() || (value.size() == 2 && allDigits(value) && std::string_view("12") >= value);
    return ok ? kFine : kBroken;
}

Detail unknownOrigin(std::string_view value)
{
    return value.size() == 1 && value[0] >= 'A' && value[0] <= 'F' ? kFine : kBroken;
}

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;
using K = ValueKind;
constexpr Applies Filled = Applies::Filled;
constexpr Applies Required = Applies::Required;

constexpr ValueRule kRules[] = {
    {"ein-missing", E, K::Ein, Required, empty, "The EIN is missing"},
    {"ein-format", E, K::Ein, Filled, notNineDigits, "An EIN is 9 digits"},
    {"ein-prefix", E, K::Ein, Filled, unassignedEinPrefix, "The IRS never assigns an EIN with this prefix"},
    {"tin-missing", E, K::Tin, Required, empty, "The SSN is missing"},
    {"tin-format", E, K::Tin, Filled, notNineDigits, "An SSN or TIN is 9 digits"},
    {"tin-invalid", E, K::Tin, Filled, neverIssuedTin, "No SSN has area 000 or 666, group 00 or serial 0000"},
    {"tin-suspicious", W, K::Tin, Filled, placeholderTin, "This looks like a placeholder, not a real SSN"},
    {"name-missing", E, K::FirstName, Required, empty, "The first name is missing"},
    {"name-missing", E, K::LastName, Required, empty, "The last name is missing"},
    {"name-form", W, K::FirstName, Filled, personNameForm,
     "A name takes letters, hyphens and single blanks, at most 20 characters"},
    {"name-form", W, K::LastName, Filled, personNameForm,
     "A name takes letters, hyphens and single blanks, at most 20 characters"},
    {"business-name-missing", E, K::BusinessName, Required, empty, "The business name (line 1) is missing"},
    {"name-control", E, K::NameControl, Filled, badNameControl,
     "A name control is 1 to 4 of A-Z, 0-9, \"-\" and \"&\""},
    {"address-missing", E, K::Street, Required, empty, "The street address is missing"},
    {"address-missing", E, K::City, Required, empty, "The city is missing"},
    {"address-missing", E, K::State, Required, empty, "The state is missing"},
    {"address-missing", E, K::Zip, Required, empty, "The ZIP code is missing"},
    {"state-code", E, K::State, Filled, notUspsState, "Not a USPS state or territory code"},
    {"zip-format", E, K::Zip, Filled, notFiveDigits, "A ZIP code is 5 digits"},
    {"zip-format", E, K::ZipExt, Filled, notFourDigits, "A ZIP extension is empty or 4 digits"},
    {"foreign-address-missing", E, K::ForeignStreet, Required, empty, "The foreign street address is missing"},
    {"foreign-address-missing", E, K::ForeignCity, Required, empty, "The foreign city is missing"},
    {"foreign-address-missing", E, K::Country, Required, empty, "The country code is missing"},
    {"country-code", E, K::Country, Filled, notTwoLetters, "A country code is 2 letters"},
    {"street-form", W, K::Street, Filled, streetForm,
     "A street line takes at most 35 characters and no \"#\", \",\" or \".\""},
    {"street-form", W, K::ForeignStreet, Filled, streetForm,
     "A street line takes at most 35 characters and no \"#\", \",\" or \".\""},
    {"phone-format", W, K::Phone, Required, notTenDigits, "The contact telephone should be 10 digits"},
    {"birth-date", E, K::BirthDate, Filled, impossibleBirthDate, "A birth date lies from 1900-01-01 to 2019-12-31"},
    {"offer-code", E, K::OfferCode, Filled, unknownOfferCode, "Not an offer code (1A to 1H, 1J, 1K)"},
    {"offer-code-later", E, K::OfferCode, Filled, laterOfferCode,
     "This offer code is not valid for 2019 (1A to 1H, 1J, 1K)"},
    {"safe-harbor", E, K::SafeHarbor, Filled, unknownSafeHarbor, "Not a section 4980H code valid for 2019 (2A to 2H)"},
    {"plan-start", E, K::PlanStart, Filled, badPlanStart, "The plan start month is 00 to 12"},
    {"origin-code", E, K::Origin, Required, unknownOrigin, "The origin of coverage code is A to F"},
    {"printable", W, K::Text, Filled, notPrintable,
     "Holds a character outside printable ASCII (an accent, a tab, a control character)"},
};

} // namespace

std::span<const ValueRule> ValueRules() { return kRules; }

bool IsTinKind(ValueKind kind) { return kind == ValueKind::Ein || kind == ValueKind::Tin; }

} // namespace korva

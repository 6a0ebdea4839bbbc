// SPDX-License-Identifier: MIT
#include "check/ValueRules.h"

#include <algorithm>
#include <array>

#include "check/CountryCodes.h"
#include "util/Date.h"
#include "util/Text.h"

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

// An individual's TIN of nine digits that is never issued, and which of its parts makes it so: no
// SSN has area 000 or 666, group 00 or serial 0000; an area of 9xx is an ITIN, and an ITIN has
// group 50 to 65, 70 to 88, 90 to 92 or 94 to 99 (the IRS's own numbers in 9xx, groups 01 to 10
// among them, are no person's TIN).
std::optional<std::string> neverIssuedPart(std::string_view d)
{
    const std::string_view area = d.substr(0, 3);
    const std::string_view group = d.substr(3, 2);
    if (area == "000" || area == "666")
        return "area " + std::string(area);
    if (d[0] == '9') {
        const int g = (group[0] - '0') * 10 + (group[1] - '0');
        const bool itin = (g >= 50 && g <= 65) || (g >= 70 && g <= 88) || (g >= 90 && g <= 92) || g >= 94;
        if (!itin)
            return "group " + std::string(group) + ": area 9xx is an ITIN only with group 50-65, 70-88, 90-92 or 94-99";
    }
    if (group == "00")
        return "group 00";
    if (d.substr(5, 4) == "0000")
        return "serial 0000";
    return std::nullopt;
}

Detail neverIssuedTin(std::string_view value)
{
    if (!isNineDigits(value))
        return kFine;
    return neverIssuedPart(withoutHyphens(value));
}

// The hyphens of an identification number stand only where it is written with them: an EIN as
// 12-3456789, an SSN or ITIN as 123-45-6789.
Detail hyphensOutOfPlace(std::string_view value, std::string_view standard)
{
    if (!isNineDigits(value) || value.find('-') == std::string_view::npos)
        return kFine;
    if (value.size() == standard.size()) {
        bool same = true;
        for (std::size_t k = 0; k < value.size(); ++k)
            same = same && ((value[k] == '-') == (standard[k] == '-'));
        if (same)
            return kFine;
    }
    return "written as " + std::string(standard) + " or without hyphens";
}

Detail einHyphens(std::string_view value) { return hyphensOutOfPlace(value, "NN-NNNNNNN"); }
Detail tinHyphens(std::string_view value) { return hyphensOutOfPlace(value, "NNN-NN-NNNN"); }

Detail placeholderTin(std::string_view value)
{
    if (!isNineDigits(value))
        return kFine;
    const std::string d = withoutHyphens(value);
    if (neverIssuedPart(d))
        return kFine; // reported as never issued
    const bool oneDigit = d.find_first_not_of(d[0]) == std::string::npos;
    return oneDigit || d == "123456789" ? kBroken : kFine;
}

// The form of a name or address value: only the characters allowed, single blanks between words,
// at most so many characters. Bytes outside printable ASCII are the printable rule's.
Detail textForm(std::string_view value, std::size_t maxSize, bool (*allowed)(char))
{
    if (value.size() > maxSize)
        return std::to_string(value.size()) + " characters";
    if (value.front() == ' ' || value.back() == ' ')
        return "a blank at its start or end";
    if (value.find("  ") != std::string_view::npos)
        return "two blanks in a row";
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u <= 126 && c != ' ' && !allowed(c))
            return std::string("\"") + c + "\"";
    }
    return kFine;
}

bool nameCharacter(char c) { return isUpper(c) || c == '-'; }
bool cityCharacter(char c) { return isUpper(c); }
bool streetCharacter(char c) { return isUpper(c) || isDigit(c) || c == '-' || c == '/'; }
bool businessCharacter(char c)
{
    return isUpper(c) || isDigit(c) || std::string_view("#-()&'").find(c) != std::string_view::npos;
}

// A person's first, middle and last name and suffix: A-Z, hyphens, single inner blanks, at most 20.
Detail personNameForm(std::string_view value) { return textForm(value, 20, nameCharacter); }
// A city, domestic or foreign: letters and single inner blanks, at most 22.
Detail cityForm(std::string_view value) { return textForm(value, 22, cityCharacter); }
// Name line 1 of a business: A-Z, 0-9, # - ( ) & ' and single inner blanks, at most 75.
Detail businessNameForm(std::string_view value) { return textForm(value, 75, businessCharacter); }

// A business's name control: one to four of A-Z, 0-9, "-" and "&".
Detail badBusinessNameControl(std::string_view value)
{
    const bool ok = value.size() <= 4 && std::all_of(value.begin(), value.end(), [](char c) {
                        return isUpper(c) || isDigit(c) || c == '-' || c == '&';
                    });
    return ok ? kFine : kBroken;
}

// A person's name control: a letter, then up to three of A-Z, "-" and blank.
Detail badPersonNameControl(std::string_view value)
{
    const bool ok = value.size() <= 4 && isUpper(value.front()) &&
                    std::all_of(value.begin(), value.end(), [](char c) { return isUpper(c) || c == '-' || c == ' '; });
    return ok ? kFine : kBroken;
}

Detail notUspsState(std::string_view value)
{
    // The states, DC, the territories and the military post codes, sorted for the search.
    static constexpr std::array<std::string_view, 62> kStates = {
        "AA", "AE", "AK", "AL", "AP", "AR", "AS", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "FM", "GA",
        "GU", "HI", "IA", "ID", "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MH", "MI", "MN", "MO",
        "MP", "MS", "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA", "PR",
        "PW", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VI", "VT", "WA", "WI", "WV", "WY"};
    static_assert(std::ranges::is_sorted(kStates) && std::ranges::adjacent_find(kStates) == kStates.end());
    return std::ranges::binary_search(kStates, value) ? kFine : kBroken;
}

Detail notFiveDigits(std::string_view value) { return value.size() == 5 && allDigits(value) ? kFine : kBroken; }
Detail notFourDigits(std::string_view value) { return value.size() == 4 && allDigits(value) ? kFine : kBroken; }
Detail notIrsCountry(std::string_view value)
{
    if (value == "US")
        return std::string("a US address is domestic");
    return IsIrsCountryCode(value) ? kFine : kBroken;
}

// A street line: A-Z, 0-9, "-", "/" and single inner blanks, at most 35.
Detail streetForm(std::string_view value) { return textForm(value, 35, streetCharacter); }

// The employee share as written. Its digits are grouped by thousands ("1,234.50"): the layout
// writes the amount that way, so a comma is no finding. A negative share is.
Detail negativeShare(std::string_view value) { return value.front() == '-' ? kBroken : kFine; }

Detail notTenDigits(std::string_view value) { return value.size() == 10 && allDigits(value) ? kFine : kBroken; }

Detail notPrintable(std::string_view value)
{
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u > 126) {
            return "byte 0x" + HexText(std::string_view(&c, 1));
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

// Severities: an error is what the District's site or the IRS rules reject, the file or the form;
// a warning is what they take but is probably wrong or comes back later. The form of every name,
// address and identification number is fixed by the IRS e-file value types of the layout's
// values: a value outside its type is rejected, so those rules are errors. An identification
// number that is well formed but looks made up is accepted and only reported back later by the
// IRS's matching of names and numbers: a warning.
constexpr ValueRule kRules[] = {
    {"ein-missing", E, K::Ein, Required, empty, "The EIN is missing"},
    {"ein-format", E, K::Ein, Filled, notNineDigits, "An EIN is 9 digits"},
    {"ein-prefix", E, K::Ein, Filled, unassignedEinPrefix, "The IRS never assigns an EIN with this prefix"},
    {"tin-hyphens", W, K::Ein, Filled, einHyphens, "The EIN has hyphens out of their places"},
    {"tin-missing", E, K::Tin, Required, empty, "The SSN is missing"},
    {"tin-format", E, K::Tin, Filled, notNineDigits, "An SSN or TIN is 9 digits"},
    {"tin-invalid", E, K::Tin, Filled, neverIssuedTin, "No SSN or ITIN is issued with this number"},
    {"tin-hyphens", W, K::Tin, Filled, tinHyphens, "The SSN or TIN has hyphens out of their places"},
    {"tin-suspicious", W, K::Tin, Filled, placeholderTin, "This looks like a placeholder, not a real SSN"},
    {"name-missing", E, K::FirstName, Required, empty, "The first name is missing"},
    {"name-missing", E, K::LastName, Required, empty, "The last name is missing"},
    {"name-form", E, K::FirstName, Filled, personNameForm,
     "A name takes letters, hyphens and single blanks, at most 20 characters"},
    {"name-form", E, K::LastName, Filled, personNameForm,
     "A name takes letters, hyphens and single blanks, at most 20 characters"},
    {"name-form", E, K::OtherName, Filled, personNameForm,
     "A middle name or suffix takes letters, hyphens and single blanks, at most 20 characters"},
    {"business-name-missing", E, K::BusinessName, Required, empty, "The business name (line 1) is missing"},
    {"business-name-form", E, K::BusinessName, Filled, businessNameForm,
     "A business name takes A-Z, 0-9, # - ( ) & ' and single blanks, at most 75 characters"},
    {"name-control", E, K::NameControl, Filled, badBusinessNameControl,
     "A business's name control is 1 to 4 of A-Z, 0-9, \"-\" and \"&\""},
    {"name-control", E, K::PersonNameControl, Filled, badPersonNameControl,
     "A person's name control is a letter and up to 3 of A-Z, \"-\" and blank"},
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
    {"country-code", E, K::Country, Filled, notIrsCountry, "Not one of the IRS's country codes"},
    {"city-form", E, K::City, Filled, cityForm, "A city takes letters and single blanks, at most 22 characters"},
    {"city-form", E, K::ForeignCity, Filled, cityForm, "A city takes letters and single blanks, at most 22 characters"},
    {"street-form", E, K::Street, Filled, streetForm,
     "A street line takes A-Z, 0-9, \"-\", \"/\" and single blanks, at most 35 characters"},
    {"street-form", E, K::ForeignStreet, Filled, streetForm,
     "A street line takes A-Z, 0-9, \"-\", \"/\" and single blanks, at most 35 characters"},
    {"phone-format", E, K::Phone, Required, notTenDigits, "The contact telephone is 10 digits"},
    {"birth-date", E, K::BirthDate, Filled, impossibleBirthDate, "A birth date lies from 1900-01-01 to 2019-12-31"},
    {"offer-code", E, K::OfferCode, Filled, unknownOfferCode, "Not an offer code (1A to 1H, 1J, 1K)"},
    {"offer-code-later", E, K::OfferCode, Filled, laterOfferCode,
     "This offer code is not valid for 2019 (1A to 1H, 1J, 1K)"},
    {"safe-harbor", E, K::SafeHarbor, Filled, unknownSafeHarbor, "Not a section 4980H code valid for 2019 (2A to 2H)"},
    {"plan-start", E, K::PlanStart, Filled, badPlanStart, "The plan start month is 00 to 12"},
    {"share-negative", E, K::Share, Filled, negativeShare, "An employee share is never negative"},
    {"origin-code", E, K::Origin, Required, unknownOrigin, "The origin of coverage code is A to F"},
    {"printable", E, K::Text, Filled, notPrintable,
     "Holds a character outside printable ASCII (an accent, a tab, a control character)"},
};

} // namespace

std::span<const ValueRule> ValueRules() { return kRules; }

bool IsTinKind(ValueKind kind) { return kind == ValueKind::Ein || kind == ValueKind::Tin; }

} // namespace korva

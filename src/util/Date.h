// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korva {

// A calendar date. The default is day zero of the date system, 30 December 1899: what a date
// field without a value reads as.
struct Date {
    int year = 1899;
    int month = 12;
    int day = 30;
    friend bool operator==(const Date&, const Date&) = default;
};

// Parses a stored date: "YYYY-MM-DD", optionally followed by a blank or "T" and a time of day,
// which is ignored. Empty when the text is no valid date.
std::optional<Date> ParseStoredDate(std::string_view text);

// The date rule: "YYYY-MM-DD" with zeros in front where needed.
std::string DateText(const Date& date);

} // namespace korva

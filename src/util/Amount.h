// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korva {

// A currency amount: a signed fixed-point number with four decimals, held as a count of
// ten-thousandths (range about +-922,337,203,685,477).
struct Amount {
    std::int64_t tenThousandths = 0;

    static Amount fromTenThousandths(std::int64_t v) { return Amount{v}; }
    friend bool operator==(const Amount&, const Amount&) = default;
};

// Reads a stored currency value: multiplied by 10000 and rounded to the nearest whole number,
// a half going to the even neighbour. Empty when the value is not finite or out of range.
std::optional<Amount> AmountFromCurrency(double value);

// The employee-share text of a month: for the offer codes "1B", "1C", "1D", "1E", "1J" and "1K"
// (whole text, case-sensitive) the amount with two decimals and thousands grouped by ","
// ("0.00" when it rounds to zero); for every other code an empty text. The separators are fixed,
// whatever the user's locale: the file is read by the District's systems.
std::string FormatPremium(std::string_view offerCode, Amount amount);

} // namespace korva

// SPDX-License-Identifier: MIT
#include "util/Amount.h"

#include <array>
#include <cmath>
#include <limits>

namespace korva {

std::optional<Amount> AmountFromCurrency(double value)
{
    const double scaled = std::nearbyint(value * 10000.0); // ties to even in the default mode
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(scaled) || scaled >= limit || scaled < -limit)
        return std::nullopt;
    return Amount{static_cast<std::int64_t>(scaled)};
}

namespace {

bool showsAmount(std::string_view code)
{
    static constexpr std::array<std::string_view, 6> codes{"1B", "1C", "1D", "1E", "1J", "1K"};
    for (auto c : codes) {
        if (code == c)
            return true;
    }
    return false;
}

std::string groupThousands(std::uint64_t whole)
{
    std::string digits = std::to_string(whole);
    std::string grouped;
    const std::size_t lead = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i + 3 - lead) % 3 == 0) // i - lead would wrap below zero
            grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

} // namespace

std::string FormatPremium(std::string_view offerCode, Amount amount)
{
    if (!showsAmount(offerCode))
        return {};
    const std::int64_t v = amount.tenThousandths;
    const bool negative = v < 0;
    // Magnitude without overflow at the most negative value.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::uint64_t hundredths = magnitude / 100;
    const std::uint64_t rest = magnitude % 100;
    if (rest > 50 || (rest == 50 && hundredths % 2 == 1))
        ++hundredths;
    if (hundredths == 0)
        return "0.00";
    const std::uint64_t cents = hundredths % 100;
    std::string text = negative ? "-" : "";
    text += groupThousands(hundredths / 100);
    text.push_back('.');
    text.push_back(static_cast<char>('0' + cents / 10));
    text.push_back(static_cast<char>('0' + cents % 10));
    return text;
}

} // namespace korva

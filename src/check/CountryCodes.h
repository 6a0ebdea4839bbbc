// SPDX-License-Identifier: MIT
#pragma once

// The IRS's country codes for a foreign address.

#include <string_view>

namespace korva {

// Whether the code is one of the IRS's country codes (two capital letters; "US" is not one).
bool IsIrsCountryCode(std::string_view code);

} // namespace korva

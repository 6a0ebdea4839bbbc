// SPDX-License-Identifier: MIT
#pragma once

// A record line as a labelled list, for the person who looks into a finding: each value with its
// position and what it means in the layout; identification numbers masked.

#include <string>
#include <string_view>
#include <vector>

#include "transmittal/Layout.h"

namespace korva {

struct LabelledValue {
    int position = 0;
    std::string meaning;
    std::string value; // as written; an identification number masked to its last four digits
};

std::vector<LabelledValue> LabelledLine(Family family, LineKind kind, std::string_view line);

} // namespace korva

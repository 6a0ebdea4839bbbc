// SPDX-License-Identifier: MIT
#pragma once

// The rules that read several values of one line together: the 1094-C figures of the T line,
// the offer codes and shares of a 1095-C form, covered individuals without TIN or birth date,
// the sponsor of origin code A.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/Finding.h"
#include "check/LineValues.h"

namespace korva {

struct LineHit {
    int position = 0;
    std::string field;
    std::string_view value; // as written
    bool tin = false;       // an identification number: masked in reports
    std::string detail;     // added to the rule's message
};

struct LineRule {
    std::string_view id;
    Severity severity;
    Family family;
    LineKind line;
    std::string_view field; // what the values mean together
    void (*test)(const LineValues& line, std::vector<LineHit>& hits);
    std::string_view message;
};

std::span<const LineRule> LineRules();

} // namespace korva

// SPDX-License-Identifier: MIT
#pragma once

// Where each checked value stands in the lines of each layout: its position, what it means,
// what kind of value it is, whether the form requires it, and the condition under which the
// layout fills it (a foreign address, a corrected form, a DGE, a sponsor found).

#include <span>
#include <string_view>

#include "check/LineValues.h"
#include "check/ValueRules.h"

namespace korva {

enum class SiteWhen { Always, Corrected, Domestic, Foreign, Dge, Sponsor, SponsorDomestic, SponsorForeign };

struct Site {
    Family family;
    LineKind line;
    bool inGroup; // position is the 1-based offset within each repeated group
    int position;
    ValueKind kind;
    bool required; // an empty value breaks the kind's "missing" rule
    SiteWhen when;
    bool perForm; // the form's own value; otherwise the client's, the same on every line
    std::string_view field;
};

// Every site of both layouts.
std::span<const Site> Sites();

// Whether the line fills the site's values.
bool SiteApplies(SiteWhen when, Family family, const LineValues& line);

// "January" .. "December", and "all 12 months" for the whole-year key: month key index 0 to 12.
std::string_view MonthName(int key);

} // namespace korva

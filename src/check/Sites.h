// SPDX-License-Identifier: MIT
#pragma once

// Which values of each line the check reads (by their names in transmittal/Layout.h): what kind
// of value each is, whether the form requires it, and the condition under which the layout fills
// it (a foreign address, a corrected form, a DGE, a sponsor found). What a value means comes from
// the layout.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "check/LineValues.h"
#include "check/ValueRules.h"

namespace korva {

enum class SiteWhen { Always, Corrected, Domestic, Foreign, Dge, Sponsor, SponsorDomestic, SponsorForeign };
inline constexpr std::size_t kSiteWhenCount = static_cast<std::size_t>(SiteWhen::SponsorForeign) + 1;

struct Site {
    Family family;
    LineKind line;
    bool inGroup; // position is the part of each repeated group
    int position;
    ValueKind kind;
    bool required; // an empty value breaks the kind's "missing" rule
    SiteWhen when;
    bool perForm; // the form's own value; otherwise the client's, the same on every line
};

// Every site of both layouts.
std::span<const Site> Sites();

// Whether the line fills the site's values.
bool SiteApplies(SiteWhen when, Family family, const LineValues& line);

// What the site's value means: "employer EIN"; in a group "ALE member 2 EIN", "covered
// individual 1 birth date" (group 0-based).
std::string SiteField(const Site& site, int group);

} // namespace korva

// SPDX-License-Identifier: MIT
#include "check/LabelledLine.h"

#include <set>

#include "check/Finding.h"
#include "check/LineValues.h"
#include "check/Sites.h"

namespace korva {

namespace {

// Whether the value at a position is an identification number: a site of an EIN or a TIN, in the
// fixed values or in any group.
bool isTinPosition(const LineLayout& layout, int position)
{
    for (const Site& site : Sites()) {
        if (site.family != layout.family() || site.line != layout.kind() || !IsTinKind(site.kind))
            continue;
        if (!site.inGroup && site.position == position)
            return true;
        const int offset = position - layout.fixedValues() - 1;
        if (site.inGroup && offset >= 0 && layout.groupSize() > 0 && offset % layout.groupSize() == site.position)
            return true;
    }
    return false;
}

} // namespace

std::vector<LabelledValue> LabelledLine(Family family, LineKind kind, std::string_view line)
{
    const LineLayout& layout = LayoutOf(family, kind);
    const LineValues values(line);
    std::vector<LabelledValue> labelled;
    labelled.reserve(static_cast<std::size_t>(values.size()));
    for (int p = 1; p <= values.size(); ++p) {
        const std::string_view value = values.at(p);
        const bool tin = p <= values.size() - 2 && isTinPosition(layout, p);
        labelled.push_back({p, layout.meaningAt(p, values.size()), tin ? MaskTin(value) : std::string(value)});
    }
    return labelled;
}

} // namespace korva

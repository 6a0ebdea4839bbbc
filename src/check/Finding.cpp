// SPDX-License-Identifier: MIT
#include "check/Finding.h"

namespace korva {

std::string_view SeverityText(Severity severity) { return severity == Severity::Error ? "error" : "warning"; }

FindingTotals Count(const std::vector<Finding>& findings, int clientsChecked)
{
    FindingTotals totals;
    totals.clients = clientsChecked;
    for (const Finding& f : findings)
        ++(f.severity == Severity::Error ? totals.errors : totals.warnings);
    return totals;
}

std::string MaskTin(std::string_view tin)
{
    if (tin.empty())
        return {};
    return "*****" + std::string(tin.substr(tin.size() > 4 ? tin.size() - 4 : 0));
}

} // namespace korva

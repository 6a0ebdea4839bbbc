// SPDX-License-Identifier: MIT
#pragma once

// The fault clients of a sample database: 1095-B client FAULTB and 1095-C clients FAULTC,
// FAULTG, FAULTN and FAULTM, each fault planted on purpose so that the pre-filing check has
// exactly one finding for it. FAULTG is the aggregated ALE group without members, FAULTM the one
// with too many (its own EIN among them), FAULTN the employer whose 1094-C is not authoritative:
// each T line carries only the faults that can stand together. Everything else about them is
// valid.

#include <string>
#include <vector>

namespace korva::sample {

class YearDbWriter;

struct PlantedFault {
    std::string clientId;
    std::string ruleId;
    int record = 0;   // 0: the T line; k: the k-th I line
    int position = 0; // value position in that line
};

// Writes the fault clients (with their forms, 1094-C rows and sponsors) and returns what was
// planted. Sponsor ids begin with "SF", so they never meet the sample's own "S1", "S2", ...
std::vector<PlantedFault> AddFaultClients(YearDbWriter& db);

} // namespace korva::sample

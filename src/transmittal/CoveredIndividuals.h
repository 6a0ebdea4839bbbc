// SPDX-License-Identifier: MIT
#pragma once

// The covered individuals of the current form: DetailSQL opened afresh on the client's
// covered-individual table ("T5BD" or "T5CD" + id) for the form's RGuid, in last-name order.

#include <string>

#include "db/Schema.h"
#include "db/YearQueries.h"

namespace korva {

// Returns DetailSQL standing on its first row (or at its end when the form has none).
inline Query& OpenCoveredIndividuals(YearQueries& queries, Family family, const std::string& clientId)
{
    Query& detail = queries.DetailSQL;
    detail.close();
    std::string table(NamesOf(family).detailPrefix);
    table += clientId;
    detail.setParam("FILESPEC", std::move(table));
    detail.setParam("RGUID", queries.MasterSQL.asText("RGuid"));
    detail.open();
    return detail;
}

} // namespace korva

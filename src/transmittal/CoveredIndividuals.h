// SPDX-License-Identifier: MIT
#pragma once

// The covered individuals of the current form: DetailSQL opened afresh on the client's
// covered-individual table ("T5BD" or "T5CD" + id) for the form's RGuid, in last-name order.

#include <string>

#include "db/Schema.h"
#include "db/YearQueries.h"
#include "transmittal/FieldNames.h"
#include "transmittal/Layout.h"

namespace korva {

// Puts the values of one covered individual from DetailSQL's current row, at their parts of the
// open group.
using CoveredIndividualGroup = void (*)(const Query& detail, LineWriter& line);

// Adds one group per covered individual of MasterSQL's current form, from DetailSQL's first row to
// its last; a form without covered individuals adds nothing. DetailSQL stays open.
inline void AddCoveredIndividuals(YearQueries& queries, Family family, const std::string& clientId,
                                  CoveredIndividualGroup addGroup, LineWriter& line)
{
    Query& detail = queries.DetailSQL;
    detail.close();
    std::string table(NamesOf(family).detailPrefix);
    table += clientId;
    detail.setParam("FILESPEC", std::move(table));
    detail.setParam("RGUID", queries.MasterSQL.asText(field::kRGuid));
    for (detail.open(); !detail.eof(); detail.next()) {
        line.openGroup();
        addGroup(detail, line);
        line.closeGroup();
    }
}

} // namespace korva

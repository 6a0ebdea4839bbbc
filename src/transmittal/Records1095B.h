// SPDX-License-Identifier: MIT
#pragma once

// The 1095-B record layouts: the issuer's T line and one I line per form.

#include <string>

#include "db/YearQueries.h"
#include "transmittal/RecordLine.h"

namespace korva {

// Writes the 31 values of the T line into fields (over what it held): ClientSQL is on the
// client's row, MasterSQL open on its forms.
void Build1095BTLine(YearQueries& queries, Fields& fields);
// Writes the values of the I line of MasterSQL's current row into fields; runs the sponsor lookup on
// SponsorSQL and walks the covered individuals on DetailSQL. Never moves MasterSQL.
void Build1095BILine(YearQueries& queries, const std::string& clientId, Fields& fields);

} // namespace korva

// SPDX-License-Identifier: MIT
#pragma once

// The 1095-C record layouts: the 1094-C T line and one I line per form.

#include <string>

#include "db/YearQueries.h"
#include "transmittal/RecordLine.h"

namespace korva {

// Writes the T line's values into fields (over what it held): ClientSQL on the client's row,
// T94CSQL and ALEGroupSQL open for the client, MasterSQL open on its forms.
void Build1095CTLine(YearQueries& queries, Fields& fields);
// Writes the values of the I line of MasterSQL's current row into fields; walks the covered individuals on
// DetailSQL for a self-insured form. Never moves MasterSQL.
void Build1095CILine(YearQueries& queries, const std::string& clientId, Fields& fields);

} // namespace korva

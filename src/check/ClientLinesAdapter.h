// SPDX-License-Identifier: MIT
#pragma once

// One client's finished lines, built by the run's own builders in the run's order, handed to a
// consumer one by one. Nothing is written.

#include <functional>
#include <string>
#include <string_view>

#include "db/Schema.h"

namespace korva {

class YearDatabase;
struct YearQueries;

// Calls forms(count) once the client's forms are open, then line() for the T line and for each I
// line. A client without its single CLIENT row is a KorvaError "Client <id> not found".
void BuildClientLines(YearDatabase& db, YearQueries& q, Family family, const std::string& id,
                      const std::function<void(int)>& forms, const std::function<void(std::string_view)>& line);

} // namespace korva

// SPDX-License-Identifier: MIT
#pragma once

// The sample database with its fault clients, written once for all tests of the check, and
// lines of it to vary value by value.

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "check/CheckRun.h"
#include "db/Schema.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "sampledb/SampleGenerator.h"

namespace korva::test {

// The demo sample with its fault clients (FAULTB, FAULTC, FAULTG, ...); written on first use.
const std::string& FaultsSamplePath();
const std::vector<sample::PlantedFault>& PlantedFaults();

// Checks the clients of the sample at the path (every listed client when ids is empty).
CheckResult CheckSample(const std::string& path, Family family, std::vector<std::string> ids = {});
// Checks the clients on an open connection, as the window does.
CheckResult CheckOn(YearDatabase& db, YearQueries& q, Family family, const std::vector<std::string>& ids);

// The values of one line, 1-based as the layouts number them (values[0] is position 1).
using Values = std::vector<std::string>;

// Values changed at 1-based positions; a position past the end makes the line longer.
using Changes = std::vector<std::pair<int, std::string>>;
Values Changed(Values values, const Changes& changes);

// Valid lines of the sample, built by the run's builders: a 1095-C T line without DGE and ALE
// members, a 1095-C I line of a domestic, uncorrected, not self-insured form; a 1095-B T line and
// an I line of a domestic, uncorrected form without sponsor.
struct BaseLines {
    Values cT, cI, bT, bI;
};
const BaseLines& Base();

std::string Join(const Values& values);
// The rule ids the check finds in a file of the T line and the I line.
std::set<std::string> RulesOf(Family family, const Values& t, const Values& i);

// The rule ids and severities the check finds in a file of the T line and the I lines.
using RuleFound = std::pair<std::string, Severity>;
std::set<RuleFound> FindingsOf(Family family, const Values& t, const std::vector<Values>& iLines);

} // namespace korva::test

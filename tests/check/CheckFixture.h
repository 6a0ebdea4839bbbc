// SPDX-License-Identifier: MIT
#pragma once

// The sample database with its fault clients, written once for all tests of the check, and
// lines of it to vary value by value.

#include <functional>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "check/CheckRun.h"
#include "db/Schema.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "sampledb/SampleGenerator.h"
#include "transmittal/Layout.h"

namespace korva::test {

// The demo sample with its fault clients (FAULTB, FAULTC, FAULTG, ...); written on first use.
const std::string& FaultsSamplePath();
const std::vector<sample::PlantedFault>& PlantedFaults();

// Checks the clients of the sample at the path; every listed client when ids is empty, as
// korva-cli's check --all does (CheckAllClients).
CheckResult CheckSample(const std::string& path, Family family, const std::vector<std::string>& ids = {});
// Checks the clients on an open connection, as the window does.
CheckResult CheckOn(YearDatabase& db, YearQueries& q, Family family, const std::vector<std::string>& ids);
// Overwrites bytes inside the first page of the table (an encrypted page then fails its check).
void DamageFirstPageOf(const std::string& path, const std::string& table);

// The values of one line, 1-based as the layouts number them (values[0] is position 1).
using Values = std::vector<std::string>;

// Values changed at 1-based positions; a position past the end makes the line longer.
using Changes = std::vector<std::pair<int, std::string>>;
Values Changed(Values values, const Changes& changes);
// The changes of a, then those of b.
Changes Plus(Changes a, const Changes& b);

// Valid lines of the sample, built by the run's builders: a 1095-C T line without DGE and ALE
// members, a 1095-C I line of a domestic, uncorrected, not self-insured form; a 1095-B T line and
// an I line of a domestic, uncorrected form without sponsor.
struct BaseLines {
    Values cT, cI, bT, bI;
};
const BaseLines& Base();

// A line made when a test asks for it: the sample is written at the first ask, not while the
// tests are being listed.
using LineMaker = std::function<Values()>;
// The family's valid T line or I line (Base) with the changes made, in their order.
LineMaker ValidLine(Family family, LineKind kind, Changes changes = {});

// One row of a rule table, a test of its own: a T line and an I line, and what the check finds
// in a file of them.
template <class Expected>
struct RuleRow {
    std::string name;
    Family family;
    LineMaker t;
    LineMaker i;
    Expected expected;
};
template <class Expected>
void PrintTo(const RuleRow<Expected>& row, std::ostream* out)
{
    *out << row.name;
}

// A row's test name: the words of its name, each begun with a capital letter, nothing but letters
// and digits ("prefix 97 with hyphen" is Prefix97WithHyphen).
std::string RowName(const std::string& name);
template <class Expected>
std::string RowTestName(const testing::TestParamInfo<RuleRow<Expected>>& info)
{
    return RowName(info.param.name);
}

// A change to the family's valid pair, and what the check then finds.
template <class Expected>
struct RuleCase {
    std::string name;
    Changes changes;
    Expected expected;
};
// The rows of cases that change the T line (kind T) or the I line of the family's valid pair,
// each after the common changes.
template <class Expected>
std::vector<RuleRow<Expected>> ChangedRows(Family family, LineKind kind,
                                           std::initializer_list<RuleCase<Expected>> cases, const Changes& common = {})
{
    std::vector<RuleRow<Expected>> rows;
    for (const RuleCase<Expected>& c : cases) {
        const Changes all = Plus(common, c.changes);
        const bool t = kind == LineKind::T;
        rows.push_back({c.name, family, ValidLine(family, LineKind::T, t ? all : Changes{}),
                        ValidLine(family, LineKind::I, t ? Changes{} : all), c.expected});
    }
    return rows;
}
template <class Expected>
std::vector<RuleRow<Expected>> operator+(std::vector<RuleRow<Expected>> a, const std::vector<RuleRow<Expected>>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Join(const Values& values);
// The rule ids the check finds in a file of the T line and the I line.
std::set<std::string> RulesOf(Family family, const Values& t, const Values& i);

// The rule ids and severities the check finds in a file of the T line and the I lines.
using RuleFound = std::pair<std::string, Severity>;
std::set<RuleFound> FindingsOf(Family family, const Values& t, const std::vector<Values>& iLines);

} // namespace korva::test

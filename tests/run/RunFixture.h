// SPDX-License-Identifier: MIT
#pragma once

// The year database of the client-list, run and korva-cli tests: one client per situation that
// the list or the run must tell apart.
//
// 1095-C tables (listed, in list order): "10" (Name1 "Caf\xe9 ten", two forms to file among
// others that are void, not marked or of another state), "2", "b5", "C3", "O'B" (one each).
// Not listed: "VOID" (no form to file), "NOCL" (no CLIENT row), "DUP" (two CLIENT rows), "OLD"
// (a CLIENT row of 2018 only), the bare table "T5CM" and "t5cm7" (prefix in lower case).
// "NOTAB" has a CLIENT row and no form table. 1095-B: "10" alone, one form.

#include <string>
#include <vector>

#include "transmittal/ClientList.h"

namespace korva::test {

void WriteRunFixture(const std::string& path);

// The 1095-C list the window shows for the fixture.
std::vector<ClientListEntry> FixtureList1095C();

} // namespace korva::test

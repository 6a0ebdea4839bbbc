// SPDX-License-Identifier: MIT
#pragma once

// The clients that have forms of a family to file: every client whose form table ("T5BM" or
// "T5CM" + id) holds at least one form marked for electronic filing, not void, of state "DC",
// and that has exactly one CLIENT row for the tax year "2019". The window and korva-cli list
// exactly these, in this order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

class Query;
class YearDatabase;

struct ClientListEntry {
    std::string id;      // the form table's name without its prefix
    std::string name;    // CLIENT.Name1, a to z upper-cased, bytes otherwise unchanged
    std::int64_t count;  // qualifying forms
};

// Connects, fills tableNames with every table name in ascending order without regard to case
// ("T5CM10" before "T5CM2"), then keeps only the family's client tables: names that begin with
// the prefix exactly (case counts) and are not the bare prefix.
void ClientTables(YearDatabase& db, std::string_view masterPrefix, std::vector<std::string>& tableNames);

// The list entry of one client table, or nothing when the table holds no qualifying form or the
// client has no single CLIENT row for "2019". The table name is quoted as an identifier and the
// state, id and year are bound: nothing is spliced into the SQL text. Uses the scratch query.
std::optional<ClientListEntry> QualifyingClient(Query& scratch, const std::string& tableName,
                                                std::string_view masterPrefix);

// Both steps: the whole list (korva-cli list, and tests).
std::vector<ClientListEntry> QualifyingClients(YearDatabase& db, Query& scratch, std::string_view masterPrefix);

} // namespace korva

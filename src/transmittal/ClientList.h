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
    std::string id;     // the form table's name without its prefix
    std::string name;   // CLIENT.Name1, a to z upper-cased, bytes otherwise unchanged
    std::int64_t count; // qualifying forms
};

// What listing the clients reports, in order: the table names are in (the window empties its
// list only then, so that a failure before keeps the former items), then each listed client.
class ClientListConsumer {
public:
    virtual ~ClientListConsumer() = default;
    virtual void tablesRead() {}
    // A table left out, and why (ClientTables), before tablesRead.
    virtual void tableSkipped(const std::string& why) { (void)why; }
    virtual void clientListed(ClientListEntry entry) = 0;
};

// The one way to list a family's clients (the window, korva-cli, the fuzzers): ClientTables into
// tableNames, then QualifyingClient of each, all inside one read transaction so that the list
// shows one consistent state of the product's data. An error ends the listing and passes on;
// what was reported until then stays reported.
void ListClients(YearDatabase& db, Query& scratch, std::string_view masterPrefix, std::vector<std::string>& tableNames,
                 ClientListConsumer& consumer);
// The same, collected into a list; the lines of tables left out go to skipped when given.
std::vector<ClientListEntry> ListClients(YearDatabase& db, Query& scratch, std::string_view masterPrefix,
                                         std::vector<std::string>* skipped = nullptr);

// The steps of ListClients, also called on their own: the run of every client (--all) walks the
// client tables itself and qualifies each as it comes to it, and korva-cli counts the tables for
// its progress.
//
// Connects, fills tableNames with every table name in ascending order without regard to case
// ("T5CM10" before "T5CM2"), then keeps only the family's client tables: names that begin with
// the prefix exactly (case counts) and are not the bare prefix. A table named so that cannot be a
// client's table of forms is left out, and a line naming it, the file and why goes to skipped
// (when given): blanks around its name, or not the columns of a table of forms.
void ClientTables(YearDatabase& db, std::string_view masterPrefix, std::vector<std::string>& tableNames,
                  std::vector<std::string>* skipped = nullptr);

// The list entry of one client table, or nothing when the table holds no qualifying form or the
// client has no single CLIENT row for "2019". The table name is quoted as an identifier and the
// state, id and year are bound: nothing is spliced into the SQL text. Uses the scratch query.
std::optional<ClientListEntry> QualifyingClient(Query& scratch, const std::string& tableName,
                                                std::string_view masterPrefix);

} // namespace korva

// SPDX-License-Identifier: MIT
#include "transmittal/ClientList.h"

#include <algorithm>

#include "db/Query.h"
#include "db/Schema.h"
#include "db/YearDatabase.h"
#include "util/Escape.h"
#include "util/ScopeExit.h"
#include "util/Text.h"

namespace korva {

namespace {

// Neither reads an index: the count is what the run checks a client's forms against, and CLIENT
// is small.
const std::string kCountSql = "SELECT COUNT(*) AS R FROM :FILESPEC NOT INDEXED WHERE " + std::string(kQualifyingForms);
constexpr const char* kClientByYearSql = "SELECT * FROM CLIENT NOT INDEXED WHERE ID = :ID AND TAXYEAR = :YEAR";

// A to Z folded down (so that "_" sorts before letters), compared as unsigned bytes.
unsigned char foldAZ(char c) { return static_cast<unsigned char>(LowerAZ(c)); }

// Table names in the order the product's users see them: letters compared without regard to
// case (a to z only, so that Windows-1252 bytes keep their place), then the bytes themselves so
// that the order is total and the same on every run. "T5CM10" comes before "T5CM2".
bool tableNameLess(const std::string& a, const std::string& b)
{
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return foldAZ(x) < foldAZ(y); });
    if (less)
        return true;
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                      [](char x, char y) { return foldAZ(x) < foldAZ(y); });
    return !greater && a < b;
}

// Why a table named like a client's form table cannot be one, or null. The run reads a client's
// tables by its id, without blanks: a name with blanks around it would list a client twice (beside
// its own table) or one whose tables the run cannot find. Without the columns the list and the run
// select on, it is some other table (a full-text index keeps its own tables under its name).
const char* formTableFault(YearDatabase& db, const std::string& name)
{
    if (Trimmed(name) != name)
        return "blanks around its name";
    for (const char* column : {"Mag", "Void", "State", "LastName"}) {
        if (!db.hasColumn(name, column))
            return "not a table of forms (no column Mag, Void, State or LastName)";
    }
    return nullptr;
}

std::int64_t qualifyingFormCount(Query& scratch, const std::string& tableName)
{
    scratch.close();
    scratch.setSql(kCountSql);
    scratch.setParam("FILESPEC", tableName);
    scratch.setParam("REPORTINGSTATE", std::string(kReportingState));
    scratch.open();
    const std::int64_t count = scratch.asInteger("R");
    scratch.close();
    return count;
}

} // namespace

void ClientTables(YearDatabase& db, std::string_view masterPrefix, std::vector<std::string>& tableNames,
                  std::vector<std::string>* skipped)
{
    if (!db.connected())
        db.connect();
    db.tableNames(tableNames);
    std::sort(tableNames.begin(), tableNames.end(), tableNameLess);
    // The prefix test is exact: "t5cm10" is no client's table, and neither is the bare prefix.
    // No family chosen, no client.
    const bool family = FamilyOfMasterPrefix(masterPrefix).has_value();
    std::erase_if(tableNames, [&](const std::string& name) {
        if (!family || !name.starts_with(masterPrefix) || name.size() == masterPrefix.size())
            return true;
        const char* why = formTableFault(db, name);
        if (why && skipped)
            skipped->push_back("table \"" + Echoed(name) + "\" in " + db.fileName() + " skipped: " + why);
        return why != nullptr;
    });
}

std::optional<ClientListEntry> QualifyingClient(Query& scratch, const std::string& tableName,
                                                std::string_view masterPrefix)
{
    // Closed however the look-up ends (session rule 1, db/YearDatabase.h).
    const ScopeExit closed([&scratch]() noexcept { scratch.close(); });
    const std::string name = Trimmed(tableName);
    const std::int64_t count = qualifyingFormCount(scratch, name);
    if (count <= 0)
        return std::nullopt;

    const std::string id = name.size() > masterPrefix.size() ? name.substr(masterPrefix.size()) : std::string();
    scratch.setSql(kClientByYearSql);
    // CLIENT is read once per list (its read transaction), not once per client table.
    scratch.readKeyedOnce({"ID", "ID"});
    scratch.setParam("ID", id);
    scratch.setParam("YEAR", std::string(kTaxYear));
    scratch.open();
    if (scratch.recordCount() != 1)
        return std::nullopt;
    return ClientListEntry{id, UpperAZ(scratch.asText("Name1")), count};
}

void ListClients(YearDatabase& db, Query& scratch, std::string_view masterPrefix, std::vector<std::string>& tableNames,
                 ClientListConsumer& consumer)
{
    const ReadTransaction reading(db);
    std::vector<std::string> skipped;
    ClientTables(db, masterPrefix, tableNames, &skipped);
    for (const std::string& why : skipped)
        consumer.tableSkipped(why);
    consumer.tablesRead();
    for (const std::string& tableName : tableNames) {
        if (auto entry = QualifyingClient(scratch, tableName, masterPrefix))
            consumer.clientListed(std::move(*entry));
    }
}

std::vector<ClientListEntry> ListClients(YearDatabase& db, Query& scratch, std::string_view masterPrefix,
                                         std::vector<std::string>* skipped)
{
    struct Collected : ClientListConsumer {
        std::vector<ClientListEntry> entries;
        std::vector<std::string>* skipped = nullptr;
        void tableSkipped(const std::string& why) override
        {
            if (skipped)
                skipped->push_back(why);
        }
        void clientListed(ClientListEntry entry) override { entries.push_back(std::move(entry)); }
    } collected;
    collected.skipped = skipped;
    std::vector<std::string> tableNames;
    ListClients(db, scratch, masterPrefix, tableNames, collected);
    return std::move(collected.entries);
}

} // namespace korva

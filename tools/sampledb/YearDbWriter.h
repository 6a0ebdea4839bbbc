// SPDX-License-Identifier: MIT
#pragma once

// Writes year databases in the product's tables: the fixtures of the tests (exactly the rows a
// test needs) and the sample databases of korva-sample-db. Values are stored as the product
// stores them: text as raw bytes, booleans as INTEGER 0/1, integers as INTEGER, currency as
// REAL, dates as TEXT "YYYY-MM-DD"; NULL is no value.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "db/Schema.h"
#include "db/Sqlite.h"

namespace korva::sample {

struct Null {};
using Value = std::variant<Null, std::int64_t, double, std::string>;
// Field name and value, in any order; fields left out are NULL.
using Row = std::vector<std::pair<std::string, Value>>;

class YearDbWriter {
public:
    // Creates a new database file at the path (an existing file is replaced), keyed with the
    // product's password. A plain writer writes an unencrypted SQLite file (for the fuzzers).
    enum class Keying { ProductPassword, Plain };
    explicit YearDbWriter(const std::string& path, Keying keying = Keying::ProductPassword);
    ~YearDbWriter(); // commits what is pending
    YearDbWriter(const YearDbWriter&) = delete;
    YearDbWriter& operator=(const YearDbWriter&) = delete;

    // CLIENT, T94C, ALEGROUP and SPONSOR with every field the product defines and its indexes.
    void createProductTables();
    // The client's form table and covered-individual table of the family ("T5CM" + id and
    // "T5CD" + id), with their indexes.
    void createFormTables(Family family, const std::string& clientId);
    void createMasterTable(Family family, const std::string& tableName);
    void createDetailTable(Family family, const std::string& tableName);

    // Everything written joins one transaction until commit(): prepared inserts (kept per
    // table and field list) in one transaction write 200,000 forms in seconds.
    void insert(const std::string& table, const Row& row);
    void exec(const std::string& sql);
    void commit();

private:
    struct Statements;
    void begin();

    sqlite::ConnectionPtr m_db; // closed after its statements
    bool m_inTransaction = false;
    std::unique_ptr<Statements> m_statements;
};

} // namespace korva::sample

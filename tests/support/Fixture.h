// SPDX-License-Identifier: MIT
#pragma once

// Year databases for tests: a real, keyed SQLCipher file in a temporary folder with exactly the
// rows a test needs. Opening costs about 30 ms (key derivation): build one file per group of
// tests where the cases allow it.
//
//     korva::test::FixtureDb db;                       // CLIENT, T94C, ALEGROUP, SPONSOR
//     db.addClient("100");                              // a 2019 client, sensible defaults
//     db.addFormTables(korva::Family::C1095, "100");    // T5CM100 and T5CD100
//     db.writer().insert("T5CM100", FormRow("ADAMS", "{G1}", {{"SelfInsured", 1}}));
//     db.writer().insert("T5CD100", CoveredRow("{G1}", "ADAMS"));
//     db.finish();                                      // commit; now open db.path()
//
// Values: text as std::string (raw bytes), booleans and integers as whole numbers (1, 0),
// currency as double, dates as "YYYY-MM-DD", sample::Null{} for no value.

#include <memory>
#include <string>
#include <utility>

#include "db/Schema.h"
#include "sampledb/YearDbWriter.h"
#include "support/TempDir.h"
#include "util/Text.h"

namespace korva::test {

using sample::Null;
using sample::Row;
using sample::Value;

// The base row with the overrides applied: a field named in both (in any case) takes the
// override's value; other override fields are added.
inline Row With(Row base, const Row& overrides)
{
    for (const auto& [name, value] : overrides) {
        bool replaced = false;
        for (auto& field : base) {
            if (EqualsNoCase(field.first, name)) {
                field.second = value;
                replaced = true;
            }
        }
        if (!replaced)
            base.emplace_back(name, value);
    }
    return base;
}

// A CLIENT row of tax year 2019 with a filer name, TIN, DC address and ACA contact.
inline Row ClientRow(const std::string& id, const Row& overrides = {})
{
    return With({{"Id", id},
                 {"TaxYear", "2019"},
                 {"Name1", "CLIENT " + id + " INC"},
                 {"NameControl", "CLIE"},
                 {"TIN", "520000001"},
                 {"Street1", "100 MAIN ST NW"},
                 {"City", "WASHINGTON"},
                 {"State", "DC"},
                 {"Zip", "20001"},
                 {"ACAFirstName", "PAT"},
                 {"ACALastName", "LEE"},
                 {"ACATelephone", "202-555-0100"}},
                overrides);
}

// A form row that qualifies for the transmittal (Mag=1, Void=0, State "DC"); fits both form
// tables, T5BM<id> and T5CM<id>.
inline Row FormRow(const std::string& lastName, const std::string& rguid, const Row& overrides = {})
{
    return With({{"Mag", 1},
                 {"Void", 0},
                 {"Corrected", 0},
                 {"Foreign", 0},
                 {"State", "DC"},
                 {"LastName", lastName},
                 {"FirstName", "ANN"},
                 {"TIN", "123456789"},
                 {"Street", "1 FIRST ST NE"},
                 {"City", "WASHINGTON"},
                 {"Zip", "20002"},
                 {"RGuid", rguid}},
                overrides);
}

// A covered individual of the form with that RGuid, covered all year; fits T5BD<id> and T5CD<id>.
inline Row CoveredRow(const std::string& rguid, const std::string& lastName, const Row& overrides = {})
{
    return With({{"RGuid", rguid},
                 {"LastName", lastName},
                 {"FirstName", "SAM"},
                 {"TIN", "987654321"},
                 {"BirthDate", "1980-01-31"},
                 {"JTD", 1}},
                overrides);
}

// A year database file in its own temporary folder (removed with the fixture).
class FixtureDb {
public:
    // With productTables, CLIENT, T94C, ALEGROUP and SPONSOR are created at once.
    explicit FixtureDb(const std::string& fileName = "FW2019.abs", bool productTables = true)
        : m_path(m_dir.file(fileName))
        , m_writer(std::make_unique<sample::YearDbWriter>(m_path))
    {
        if (productTables)
            m_writer->createProductTables();
    }

    sample::YearDbWriter& writer() { return *m_writer; }
    const std::string& path() const { return m_path; }
    const TempDir& dir() const { return m_dir; }

    void addClient(const std::string& id, const Row& overrides = {})
    {
        m_writer->insert("CLIENT", ClientRow(id, overrides));
    }
    void addFormTables(Family family, const std::string& clientId) { m_writer->createFormTables(family, clientId); }

    // Commits and closes the writer: the file is then complete on disk. Idempotent.
    void finish()
    {
        if (m_writer) {
            m_writer->commit();
            m_writer.reset();
        }
    }

private:
    TempDir m_dir;
    std::string m_path;
    std::unique_ptr<sample::YearDbWriter> m_writer;
};

} // namespace korva::test

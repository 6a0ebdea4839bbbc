// SPDX-License-Identifier: MIT
#include "sampledb/YearDbWriter.h"

#include <filesystem>
#include <map>
#include <memory>

#include "db/CipherFormat.h"
#include "db/DbError.h"
#include "db/QueryText.h"
#include "db/Sqlite.h"
#include "db/YearDatabase.h"
#include "platform/Platform.h"

namespace korva::sample {

namespace {

// How the product stores each kind of field.
enum class Kind { Text, Boolean, Integer, Currency, Date };

struct FieldDef {
    std::string name;
    Kind kind;
};
using Fields = std::vector<FieldDef>;

void addMonths(Fields& fields, const std::string& suffix, Kind kind)
{
    for (std::string_view key : MonthKeys)
        fields.push_back({MonthField(key, suffix), kind});
}

void addText(Fields& fields, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        fields.push_back({name, Kind::Text});
}

Fields clientFields()
{
    Fields f;
    addText(f, {"Id",
                "TaxYear",
                "Name1",
                "Name2",
                "NameControl",
                "TIN",
                "Street1",
                "Street2",
                "City",
                "State",
                "Zip",
                "ZipExt",
                "ACAFirstName",
                "ACAMiddleInitial",
                "ACALastName",
                "ACASuffix",
                "ACATelephone",
                "DName1",
                "DName2",
                "DNameControl",
                "DEIN",
                "DStreet1",
                "DStreet2",
                "DCity",
                "DState",
                "DZip",
                "DZipExt",
                "DFirstName",
                "DMiddleInitial",
                "DLastName",
                "DSuffix",
                "DTelephone"});
    // A few of the product's fields that KORVA never reads.
    addText(f, {"Phone", "Fax", "Email", "ContactName", "Country", "Memo"});
    f.push_back({"Active", Kind::Boolean});
    f.push_back({"FormCount", Kind::Integer});
    f.push_back({"FeeAmount", Kind::Currency});
    f.push_back({"DateAdded", Kind::Date});
    return f;
}

Fields t94cFields()
{
    Fields f{{"Counter", Kind::Integer}, {"Id", Kind::Text},       {"Corrected", Kind::Boolean},
             {"DGE", Kind::Boolean},     {"ATran", Kind::Boolean}, {"TotalALE", Kind::Integer},
             {"MGroup", Kind::Boolean},  {"QOM", Kind::Boolean},   {"OM98", Kind::Boolean}};
    addMonths(f, "MECY", Kind::Boolean);
    addMonths(f, "MECN", Kind::Boolean);
    addMonths(f, "FTC", Kind::Integer);
    addMonths(f, "TEC", Kind::Integer);
    addMonths(f, "AGI", Kind::Boolean);
    return f;
}

Fields aleGroupFields()
{
    Fields f{{"Counter", Kind::Integer}};
    addText(f, {"ClientID", "Name1", "Name2", "NameControl", "TIN"});
    f.push_back({"AvgEmployees", Kind::Integer});
    return f;
}

Fields sponsorFields()
{
    Fields f;
    addText(f, {"Id", "EIN", "Name1", "Name2", "Street1", "Street2"});
    f.push_back({"Foreign", Kind::Boolean});
    addText(f, {"City", "State", "Zip", "ZipExt", "ForeignState", "PostalCode", "CountryCode", "Telephone"});
    return f;
}

// The fields both form tables share: filter, name and address of the form's person.
void addFormHead(Fields& f)
{
    f.push_back({"Counter", Kind::Integer});
    f.push_back({"Mag", Kind::Boolean});
    f.push_back({"Void", Kind::Boolean});
    f.push_back({"Corrected", Kind::Boolean});
    addText(f, {"State", "LastName", "FirstName", "MiddleInitial", "Suffix", "TIN"});
    f.push_back({"Foreign", Kind::Boolean});
    addText(f, {"Street", "Street2", "City", "Zip", "ZipExt", "ForeignCity", "ForeignState", "ForeignPostalCode",
                "CountryCode", "RGuid"});
    f.push_back({"Printed", Kind::Boolean});
    f.push_back({"DateChanged", Kind::Date});
}

Fields masterFields(Family family)
{
    Fields f;
    addFormHead(f);
    if (family == Family::B1095) {
        addText(f, {"NameControl", "OriginOfPolicy", "SponsorID"});
        f.push_back({"BirthDate", Kind::Date});
        addMonths(f, "", Kind::Boolean);
    } else {
        addText(f, {"PlanStart"});
        f.push_back({"SelfInsured", Kind::Boolean});
        f.push_back({"EmployeeAge", Kind::Integer});
        addMonths(f, "C", Kind::Text);
        addMonths(f, "P", Kind::Currency);
        addMonths(f, "H", Kind::Text);
    }
    return f;
}

Fields detailFields(Family family)
{
    Fields f{{"Counter", Kind::Integer}};
    addText(f, {"RGuid", "LastName", "FirstName", "MiddleInitial", "TIN"});
    if (family == Family::B1095)
        addText(f, {"Suffix", "NameControl"});
    f.push_back({"BirthDate", Kind::Date});
    addMonths(f, "", Kind::Boolean);
    f.push_back({"Relationship", Kind::Text});
    return f;
}

const char* columnType(Kind kind)
{
    switch (kind) {
    case Kind::Boolean:
    case Kind::Integer:
        return "INTEGER";
    case Kind::Currency:
        return "REAL";
    case Kind::Text:
    case Kind::Date:
        break;
    }
    return "TEXT";
}

std::string createTableSql(const std::string& table, const Fields& fields)
{
    std::string sql = "CREATE TABLE " + QuotedIdentifier(table) + " (";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            sql += ", ";
        sql += QuotedIdentifier(fields[i].name) + " " + columnType(fields[i].kind);
    }
    return sql + ")";
}

std::string createIndexSql(const std::string& table, const std::string& field)
{
    return "CREATE INDEX " + QuotedIdentifier(table + "_" + field) + " ON " + QuotedIdentifier(table) + " (" +
           QuotedIdentifier(field) + ")";
}

void createTable(YearDbWriter& writer, const std::string& table, const Fields& fields,
                 std::initializer_list<const char*> indexedFields)
{
    writer.exec(createTableSql(table, fields));
    for (const char* field : indexedFields)
        writer.exec(createIndexSql(table, field));
}

} // namespace

struct YearDbWriter::Statements {
    std::map<std::string, sqlite::Statement> inserts; // by SQL text
};

YearDbWriter::YearDbWriter(const std::string& path, Keying keying)
    : m_statements(std::make_unique<Statements>())
{
    std::error_code ec;
    std::filesystem::remove(platform::FileSystemPath(path), ec);
    std::filesystem::remove(platform::FileSystemPath(path + "-journal"), ec);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite::ConnectionPtr db(raw);
    if (rc != SQLITE_OK)
        sqlite::ThrowError(db.get(), rc, path);
    if (keying == Keying::ProductPassword)
        sqlite::KeyYearFile(db.get(), YearDatabase::kPassword, path);
    // Large samples build their indexes in one transaction: give the page cache room.
    sqlite::Execute(db.get(), "PRAGMA cache_size = -65536", path);
    m_db = std::move(db);
}

YearDbWriter::~YearDbWriter()
{
    try {
        commit();
    } catch (...) {
        // A destructor never throws; callers that care call commit() themselves.
    }
}

void YearDbWriter::begin()
{
    if (!m_inTransaction) {
        sqlite::Execute(m_db.get(), "BEGIN");
        m_inTransaction = true;
    }
}

void YearDbWriter::exec(const std::string& sql)
{
    begin();
    sqlite::Execute(m_db.get(), sql.c_str());
}

void YearDbWriter::createProductTables()
{
    createTable(*this, "CLIENT", clientFields(), {"Id"});
    createTable(*this, "T94C", t94cFields(), {"Id"});
    createTable(*this, "ALEGROUP", aleGroupFields(), {"ClientID"});
    createTable(*this, "SPONSOR", sponsorFields(), {"Id"});
}

void YearDbWriter::createFormTables(Family family, const std::string& clientId)
{
    const FamilyNames names = NamesOf(family);
    createMasterTable(family, std::string(names.masterPrefix) + clientId);
    createDetailTable(family, std::string(names.detailPrefix) + clientId);
}

void YearDbWriter::createMasterTable(Family family, const std::string& tableName)
{
    createTable(*this, tableName, masterFields(family), {"LastName"});
}

void YearDbWriter::createDetailTable(Family family, const std::string& tableName)
{
    createTable(*this, tableName, detailFields(family), {"RGuid", "LastName"});
}

void YearDbWriter::insert(const std::string& table, const Row& row)
{
    begin();
    std::string sql = "INSERT INTO " + QuotedIdentifier(table) + " (";
    std::string values;
    for (std::size_t i = 0; i < row.size(); ++i) {
        sql += (i ? ", " : "") + QuotedIdentifier(row[i].first);
        values += i ? ", ?" : "?";
    }
    sql =
        row.empty() ? "INSERT INTO " + QuotedIdentifier(table) + " DEFAULT VALUES" : sql + ") VALUES (" + values + ")";

    auto& statement = m_statements->inserts[sql];
    if (!statement)
        statement = sqlite::Statement(m_db.get(), sql);
    sqlite3_stmt* s = statement.get();
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const Value& value = row[i].second;
        if (const auto* text = std::get_if<std::string>(&value))
            sqlite3_bind_text(s, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        else if (const auto* integer = std::get_if<std::int64_t>(&value))
            sqlite3_bind_int64(s, index, *integer);
        else if (const auto* real = std::get_if<double>(&value))
            sqlite3_bind_double(s, index, *real);
        else
            sqlite3_bind_null(s, index);
    }
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE)
        sqlite::ThrowError(m_db.get(), rc, table);
}

void YearDbWriter::commit()
{
    if (m_inTransaction) {
        m_inTransaction = false;
        sqlite::Execute(m_db.get(), "COMMIT");
    }
}

} // namespace korva::sample

// SPDX-License-Identifier: MIT
// Field values of any kind and bytes, stored as the product stores them, through the builders of
// both families to the file. Each input is one client with one form and one covered individual,
// written fresh as a plain image. A run gives a file of well-formed lines (the layout's values
// kept apart, no line break, quote, blank run or lower-case letter) or a clear error; never a
// crash or another kind of exception.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include <sqlcipher/sqlite3.h>

#include "FuzzSupport.h"
#include "db/QueryText.h"
#include "db/YearQueries.h"
#include "sampledb/YearDbWriter.h"
#include "transmittal/TransmittalFile.h"
#include "transmittal/TransmittalRun.h"
#include "util/Errors.h"

namespace {

namespace fs = std::filesystem;
using korva::sample::Row;
using korva::sample::Value;

constexpr const char* kClientId = "F1";

// The fields the builders read, per table; the fuzzer picks which ones to fill and how.
const std::vector<std::string> kClientFields{
    "Name1",  "Name2",        "NameControl", "TIN",          "Street1", "Street2",  "City",  "State",     "Zip",
    "ZipExt", "ACAFirstName", "ACALastName", "ACATelephone", "DName1",  "DStreet1", "DCity", "DTelephone"};
const std::vector<std::string> kT94CFields{"Corrected", "DGE",     "ATran",  "TotalALE", "MGroup", "QOM",
                                           "JanMECY",   "JanMECN", "JanFTC", "DecTEC",   "JTDAGI"};
const std::vector<std::string> kFormFields{"Corrected",     "Foreign",     "LastName",     "FirstName",
                                           "MiddleInitial", "TIN",         "Street",       "City",
                                           "Zip",           "ForeignCity", "ForeignState", "CountryCode"};
const std::vector<std::string> kFormFieldsC{"PlanStart", "SelfInsured", "JTDC", "JanC", "JanP", "FebP", "DecH"};
const std::vector<std::string> kFormFieldsB{"NameControl", "OriginOfPolicy", "SponsorID", "BirthDate", "JTD", "JAN"};
const std::vector<std::string> kCoveredFields{"LastName", "FirstName", "TIN", "BirthDate", "JTD", "DEC"};

Value fuzzedValue(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
        return korva::sample::Null{};
    case 1:
        return in.ConsumeIntegral<std::int64_t>();
    case 2:
        return in.ConsumeFloatingPoint<double>();
    case 3:
        return in.PickValueInArray({std::string("1B"), std::string("1E"), std::string("2019-12-31"),
                                    std::string("1980-02-29T10:00:00"), std::string("0000-00-00")});
    default:
        return in.ConsumeRandomLengthString(600);
    }
}

// Sets a few of the fields (a field picked twice keeps its last value).
void fill(FuzzedDataProvider& in, Row& row, const std::vector<std::string>& fields)
{
    const int count = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        const std::string& name = fields[in.ConsumeIntegralInRange<std::size_t>(0, fields.size() - 1)];
        Value value = fuzzedValue(in);
        auto same = std::find_if(row.begin(), row.end(), [&](const auto& field) { return field.first == name; });
        if (same != row.end())
            same->second = std::move(value);
        else
            row.emplace_back(name, std::move(value));
    }
}

// The product's tables and the client's form tables of both families, written once; each input
// starts from a copy of these bytes (creating the tables costs far more than a run).
const std::string& templateImage()
{
    static const std::string bytes = [] {
        const std::string path = (korva::fuzz::FreshScratch() / "template.abs").string();
        {
            korva::sample::YearDbWriter writer(path, korva::sample::YearDbWriter::Keying::Plain);
            writer.createProductTables();
            for (korva::Family family : {korva::Family::C1095, korva::Family::B1095})
                writer.createFormTables(family, kClientId);
        }
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }();
    return bytes;
}

void bindValue(sqlite3_stmt* statement, int index, const Value& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value))
        sqlite3_bind_int64(statement, index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        sqlite3_bind_double(statement, index, *d);
    else if (const auto* t = std::get_if<std::string>(&value))
        sqlite3_bind_text(statement, index, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(statement, index);
}

// Stores the row as the product would: each value with its own storage class.
void insert(sqlite3* db, const std::string& table, const Row& row)
{
    std::string sql = "INSERT INTO " + korva::QuotedIdentifier(table) + " (";
    std::string marks;
    for (std::size_t i = 0; i < row.size(); ++i) {
        sql += (i ? ", " : "") + korva::QuotedIdentifier(row[i].first);
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        std::abort(); // the harness's own mistake
    for (std::size_t i = 0; i < row.size(); ++i)
        bindValue(statement, static_cast<int>(i + 1), row[i].second);
    if (sqlite3_step(statement) != SQLITE_DONE)
        std::abort();
    sqlite3_finalize(statement);
}

// One client "F1" with one qualifying form of each family and its covered individual.
void writeImage(FuzzedDataProvider& in, const std::string& path)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << templateImage();
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    Row client{{"Id", std::string(kClientId)}, {"TaxYear", std::string(korva::kTaxYear)}};
    fill(in, client, kClientFields);
    insert(db, "CLIENT", client);
    Row t94c{{"Id", std::string(kClientId)}};
    fill(in, t94c, kT94CFields);
    insert(db, "T94C", t94c);
    Row form;
    fill(in, form, kFormFields);
    Row covered;
    fill(in, covered, kCoveredFields);
    covered.emplace_back("RGuid", std::string("{G}"));
    for (korva::Family family : {korva::Family::C1095, korva::Family::B1095}) {
        const auto names = korva::NamesOf(family);
        Row master{{"Mag", std::int64_t{1}},
                   {"Void", std::int64_t{0}},
                   {"State", std::string(korva::kReportingState)},
                   {"RGuid", std::string("{G}")}};
        master.insert(master.end(), form.begin(), form.end());
        fill(in, master, family == korva::Family::C1095 ? kFormFieldsC : kFormFieldsB);
        insert(db, std::string(names.masterPrefix) + kClientId, master);
        insert(db, std::string(names.detailPrefix) + kClientId, covered);
    }
    sqlite3_close(db);
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    require(bytes.size() >= 4 && bytes.ends_with("|\r\n"));
    std::size_t lines = 0;
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = bytes.substr(start, end - start);
        require(line.find_first_of("\r\n\"abcdefghijklmnopqrstuvwxyz") == std::string::npos);
        require(line.find("  ") == std::string::npos);
        require(line.starts_with(lines == 0 ? "T|2019|" : "I|1|"));
        ++lines;
    }
    require(lines == 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    templateImage();
    const fs::path scratch = korva::fuzz::FreshScratch();
    const std::string image = (scratch / "FW2019.abs").string();
    writeImage(in, image);
    for (korva::Family family : {korva::Family::C1095, korva::Family::B1095}) {
        korva::YearDatabase db;
        korva::PlainImageAccess::allow(db);
        db.setFileName(image);
        korva::YearQueries queries(db);
        korva::fuzz::QuietHost host;
        const fs::path file = scratch / "out" / korva::TransmittalFileName(kClientId, korva::NamesOf(family).formText);
        try {
            korva::WriteTransmittals(db, queries, host, family, {{kClientId, true}},
                                     korva::FolderText((scratch / "out").string()));
        } catch (const korva::KorvaError&) {
            require(!fs::exists(file));
            continue;
        }
        checkFile(file);
    }
    return 0;
}

// SPDX-License-Identifier: MIT
#include "run/RunFixture.h"

#include <cstdint>

#include "sampledb/YearDbWriter.h"

namespace korva::test {

namespace {

using sample::Row;

constexpr std::int64_t kYes = 1;
constexpr std::int64_t kNo = 0;

Row form(const std::string& lastName, std::int64_t mag = kYes, std::int64_t isVoid = kNo,
         const std::string& state = "DC")
{
    return {{"Mag", mag},
            {"Void", isVoid},
            {"State", state},
            {"LastName", lastName},
            {"FirstName", std::string("Pat")},
            {"TIN", std::string("123456789")}};
}

Row client(const std::string& id, const std::string& name1, const std::string& year = "2019")
{
    return {{"Id", id}, {"TaxYear", year}, {"Name1", name1}, {"TIN", std::string("521234567")}};
}

} // namespace

void WriteRunFixture(const std::string& path)
{
    sample::YearDbWriter w(path);
    w.createProductTables();
    for (const char* id : {"10", "2", "b5", "C3", "O'B", "VOID", "NOCL", "DUP", "OLD"})
        w.createFormTables(Family::C1095, id);
    w.createMasterTable(Family::C1095, "T5CM");
    w.createMasterTable(Family::C1095, "t5cm7");
    w.createFormTables(Family::B1095, "10");

    w.insert("CLIENT", client("10", "Caf\xe9 ten"));
    w.insert("CLIENT", client("2", "two"));
    w.insert("CLIENT", client("b5", "bee"));
    w.insert("CLIENT", client("C3", "Sea & Co"));
    w.insert("CLIENT", client("O'B", "O'Brien"));
    w.insert("CLIENT", client("VOID", "Voided"));
    w.insert("CLIENT", client("DUP", "Twice"));
    w.insert("CLIENT", client("DUP", "Twice again"));
    w.insert("CLIENT", client("OLD", "Old", "2018"));
    w.insert("CLIENT", client("7", "Seven"));
    w.insert("CLIENT", client("NOTAB", "No table"));
    w.insert("CLIENT", client("", "Bare"));

    w.insert("T5CM10", form("Lee"));
    w.insert("T5CM10", form("Adams"));
    w.insert("T5CM10", form("Void", kYes, kYes));
    w.insert("T5CM10", form("Paper", kNo));
    w.insert("T5CM10", form("Virginia", kYes, kNo, "VA"));
    for (const char* table :
         {"T5CM2", "T5CMb5", "T5CMC3", "T5CMO'B", "T5CMNOCL", "T5CMDUP", "T5CMOLD", "T5CM", "t5cm7"})
        w.insert(table, form("Smith"));
    w.insert("T5CMVOID", form("Gone", kYes, kYes));
    w.insert("T5CMVOID", form("Unmarked", kNo));
    w.insert("T5BM10", form("Baker"));
    w.insert("T5BM10", form("Maryland", kYes, kNo, "MD"));
    w.commit();
}

std::vector<ClientListEntry> FixtureList1095C()
{
    return {{"10", "CAF\xe9 TEN", 2}, {"2", "TWO", 1}, {"b5", "BEE", 1}, {"C3", "SEA & CO", 1}, {"O'B", "O'BRIEN", 1}};
}

} // namespace korva::test

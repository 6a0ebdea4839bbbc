// SPDX-License-Identifier: MIT
#include "run/RunFixture.h"

#include <cstdint>

#include "sampledb/YearDbWriter.h"

namespace korva::test {

namespace {

using sample::Row;

constexpr std::int64_t kYes = 1;
constexpr std::int64_t kNo = 0;

Row Form(const std::string& lastName, std::int64_t mag = kYes, std::int64_t isVoid = kNo,
         const std::string& state = "DC")
{
    return {{"Mag", mag},
            {"Void", isVoid},
            {"State", state},
            {"LastName", lastName},
            {"FirstName", std::string("Pat")},
            {"TIN", std::string("123456789")}};
}

Row Client(const std::string& id, const std::string& name1, const std::string& year = "2019")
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

    w.insert("CLIENT", Client("10", "Caf\xe9 ten"));
    w.insert("CLIENT", Client("2", "two"));
    w.insert("CLIENT", Client("b5", "bee"));
    w.insert("CLIENT", Client("C3", "Sea & Co"));
    w.insert("CLIENT", Client("O'B", "O'Brien"));
    w.insert("CLIENT", Client("VOID", "Voided"));
    w.insert("CLIENT", Client("DUP", "Twice"));
    w.insert("CLIENT", Client("DUP", "Twice again"));
    w.insert("CLIENT", Client("OLD", "Old", "2018"));
    w.insert("CLIENT", Client("7", "Seven"));
    w.insert("CLIENT", Client("NOTAB", "No table"));
    w.insert("CLIENT", Client("", "Bare"));

    w.insert("T5CM10", Form("Lee"));
    w.insert("T5CM10", Form("Adams"));
    w.insert("T5CM10", Form("Void", kYes, kYes));
    w.insert("T5CM10", Form("Paper", kNo));
    w.insert("T5CM10", Form("Virginia", kYes, kNo, "VA"));
    for (const char* table :
         {"T5CM2", "T5CMb5", "T5CMC3", "T5CMO'B", "T5CMNOCL", "T5CMDUP", "T5CMOLD", "T5CM", "t5cm7"})
        w.insert(table, Form("Smith"));
    w.insert("T5CMVOID", Form("Gone", kYes, kYes));
    w.insert("T5CMVOID", Form("Unmarked", kNo));
    w.insert("T5BM10", Form("Baker"));
    w.insert("T5BM10", Form("Maryland", kYes, kNo, "MD"));
    w.commit();
}

std::vector<ClientListEntry> FixtureList1095C()
{
    return {{"10", "CAF\xe9 TEN", 2}, {"2", "TWO", 1}, {"b5", "BEE", 1}, {"C3", "SEA & CO", 1}, {"O'B", "O'BRIEN", 1}};
}

} // namespace korva::test

// SPDX-License-Identifier: MIT
#include "recordsC/Fixture1095C.h"

#include <cstdint>
#include <string>

#include "db/Schema.h"
#include "sampledb/YearDbWriter.h"

namespace korva::test {

using sample::Row;
using sample::Value;

namespace {

Value yes() { return std::int64_t{1}; }
Value no() { return std::int64_t{0}; }

// An employer with contact data and, for every client, DGE data too: only the DGE flag of the
// 1094-C decides whether the DGE values are written.
Row clientRow(const std::string& id, const std::string& telephone)
{
    return {{"Id", id},
            {"TaxYear", "2019"},
            {"Name1", "  Acme Health  "},
            {"Name2", "Payroll Div "},
            {"NameControl", " ACME"},
            {"TIN", "123456789 "},
            {"Street1", std::string(34, 'E') + " Suite 400"},
            {"Street2", "Floor 2"},
            {"City", "Washington Heights DC X"},
            {"State", "DC"},
            {"Zip", "20001"},
            {"ZipExt", "1234"},
            {"ACAFirstName", "Pat "},
            {"ACAMiddleInitial", "Q"},
            {"ACALastName", "Jones"},
            {"ACASuffix", "Jr"},
            {"ACATelephone", telephone},
            {"DName1", " DC Agency"},
            {"DName2", "Benefits"},
            {"DNameControl", "DCAG"},
            {"DEIN", "987654321"},
            {"DStreet1", "1 Gov Plaza"},
            {"DStreet2", "Room 5"},
            {"DCity", "Washington"},
            {"DState", "DC"},
            {"DZip", "20002"},
            {"DZipExt", "0001"},
            {"DFirstName", "Lee"},
            {"DMiddleInitial", "R"},
            {"DLastName", "Park"},
            {"DSuffix", "III"},
            {"DTelephone", "(202) 555-0199 "}};
}

// A 1094-C row. Every month has full-time count 100 + j, total count 200 + j and the
// aggregated group indicator on odd months; the MEC boxes: JTD both (gives 1), JAN only N
// (gives 2), FEB neither (gives 0), the other months only Y (gives 1).
Row t94cRow(const std::string& id, bool dge, bool aTran, bool mGroup)
{
    Row row{{"Id", id},
            {"Corrected", yes()},
            {"DGE", dge ? yes() : no()},
            {"ATran", aTran ? yes() : no()},
            {"TotalALE", std::int64_t{250}},
            {"MGroup", mGroup ? yes() : no()},
            {"QOM", yes()},
            {"OM98", no()}};
    for (std::size_t j = 0; j < MonthKeys.size(); ++j) {
        const std::string_view key = MonthKeys[j];
        row.emplace_back(MonthField(key, "MECY"), j == 1 || j == 2 ? no() : yes());
        row.emplace_back(MonthField(key, "MECN"), j == 0 || j == 1 ? yes() : no());
        row.emplace_back(MonthField(key, "FTC"), static_cast<std::int64_t>(100 + j));
        row.emplace_back(MonthField(key, "TEC"), static_cast<std::int64_t>(200 + j));
        row.emplace_back(MonthField(key, "AGI"), j % 2 == 1 ? yes() : no());
    }
    return row;
}

void addAleMember(sample::YearDbWriter& w, const std::string& clientId, const std::string& name, int number)
{
    w.insert("ALEGROUP", {{"ClientID", clientId},
                          {"Name1", " " + name + " "},
                          {"Name2", "Group"},
                          {"NameControl", name.substr(0, 4)},
                          {"TIN", "55500000" + std::to_string(number)}});
}

// A client with its 1094-C row (unless withT94C is false), its form tables, no forms, and the
// number of ALEGROUP rows given.
void addClient(sample::YearDbWriter& w, const std::string& id, const std::string& telephone, bool withT94C, bool dge,
               bool aTran, bool mGroup, int aleMembers)
{
    w.insert("CLIENT", clientRow(id, telephone));
    if (withT94C)
        w.insert("T94C", t94cRow(id, dge, aTran, mGroup));
    const char* names[] = {"Zeta Corp", "Alpha Inc", "Mid Co"};
    for (int i = 0; i < aleMembers; ++i)
        addAleMember(w, id, names[i], i + 1);
    w.createFormTables(Family::C1095, id);
}

Row formRow(const std::string& lastName, const std::string& rguid)
{
    return {{"Mag", yes()}, {"Void", no()}, {"State", "DC"}, {"LastName", lastName}, {"RGuid", rguid}};
}

// Adams: a corrected domestic form with the offer-code cases; covered rows exist for it but it
// is not self-insured.
Row adams()
{
    Row row = formRow("Adams", "{A}");
    row.insert(row.end(), {{"Corrected", yes()},
                           {"FirstName", " Alexandra-Catherine-Marie"},
                           {"MiddleInitial", "B "},
                           {"Suffix", "Sr"},
                           {"TIN", " 111223333"},
                           {"Foreign", no()},
                           {"Street", LongStreet()},
                           {"Street2", "Apt 2 "},
                           {"City", " Washington"},
                           {"Zip", "20003"},
                           {"ZipExt", "0042"},
                           {"ForeignCity", "Paris"},
                           {"CountryCode", "FR"},
                           {"PlanStart", "1"},
                           {"SelfInsured", no()},
                           {"JTDC", "1E"},
                           {"JTDP", 0.0},
                           {"JTDH", " 2C "},
                           {"JANC", "1A"},
                           {"JANP", 125.5},
                           {"JANH", "2A"},
                           {"FEBC", " 1B"},
                           {"FEBP", 10.0},
                           {"MARC", "1B"},
                           {"MARP", 1234.5},
                           {"APRC", "1K"},
                           {"APRP", 0.125}});
    return row;
}

// Baker: an uncorrected foreign form, self-insured with three covered individuals.
Row baker()
{
    Row row = formRow("Baker", "{B}");
    row.insert(row.end(), {{"Corrected", no()},
                           {"FirstName", "Bea"},
                           {"LastName", "Baker"},
                           {"TIN", "444556666"},
                           {"Foreign", yes()},
                           {"Street", LongStreet()},
                           {"Street2", "Bldg 4"},
                           {"City", "Not Used"},
                           {"Zip", "99999"},
                           {"ForeignCity", " Vancouver "},
                           {"CountryCode", "CA"},
                           {"ForeignState", "British Columbia Province"},
                           {"ForeignPostalCode", "V5K 0A1"},
                           {"SelfInsured", yes()},
                           {"JTDC", "1H"},
                           {"JTDP", 99.0}});
    return row;
}

// Clark: self-insured, but no covered-individual row carries its RGuid.
Row clark()
{
    Row row = formRow("Clark", "{C}");
    row.insert(row.end(), {{"FirstName", "Cy"}, {"SelfInsured", yes()}, {"PlanStart", "12"}});
    return row;
}

Row covered(const std::string& rguid, const std::string& first, const std::string& last, Value tin, Value birthDate,
            const std::string& coveredMonth)
{
    Row row{{"RGuid", rguid},   {"FirstName", first}, {"MiddleInitial", " M"},
            {"LastName", last}, {"TIN", tin},         {"BirthDate", birthDate}};
    if (!coveredMonth.empty())
        row.emplace_back(coveredMonth, yes());
    return row;
}

void addClient100(sample::YearDbWriter& w)
{
    addClient(w, "100", " 202-555-0100 ", true, true, true, true, 3);
    // Inserted out of name order: the master query sorts by last name.
    w.insert("T5CM100", clark());
    w.insert("T5CM100", baker());
    w.insert("T5CM100", adams());
    w.insert("T5CM100", {{"Mag", yes()}, {"Void", yes()}, {"State", "DC"}, {"LastName", "Aaron"}});
    // Baker's covered individuals, also out of name order, and a row of Adams's.
    w.insert("T5CD100", covered("{B}", "Zed", "Zane", sample::Null{}, sample::Null{}, ""));
    w.insert("T5CD100", covered("{B}", "Bartholomew-Alexander", "Carter ", "222334444", "1990-01-02", "JAN"));
    w.insert("T5CD100", covered("{B}", "Bea", "Baker", "   ", "1980-05-03", "JTD"));
    w.insert("T5CD100", covered("{A}", "Al", "Adams", "777889999", "2001-02-03", "JTD"));
}

} // namespace

std::string LongStreet() { return std::string(34, 'S') + " " + std::string(13, 'T'); }

void Write1095CFixture(const std::string& path)
{
    sample::YearDbWriter w(path);
    w.createProductTables();
    addClient100(w);
    //           id        telephone       T94C   DGE    ATran  MGroup ALE rows
    addClient(w, "ATOFF", "- 202 555-01", true, false, false, true, 2);
    addClient(w, "NOGRP", "", true, true, true, false, 2);
    addClient(w, "GRP0", "", true, false, true, true, 0);
    addClient(w, "NOT94C", "", false, false, false, false, 1);
    // A self-insured form whose client has no covered-individual table.
    w.insert("CLIENT", clientRow("NODET", ""));
    w.createMasterTable(Family::C1095, "T5CMNODET");
    Row form = formRow("Doe", "{D}");
    form.emplace_back("SelfInsured", yes());
    w.insert("T5CMNODET", form);
    w.commit();
}

} // namespace korva::test

// SPDX-License-Identifier: MIT
#include "sampledb/FaultClients.h"

#include <array>
#include <cstdio>
#include <functional>

#include "sampledb/YearDbWriter.h"
#include "transmittal/Layout.h"

namespace korva::sample {

namespace {

// Sets a field of the row, replacing the value it has.
void setField(Row& row, const std::string& field, Value value)
{
    for (auto& [name, old] : row) {
        if (name == field) {
            old = std::move(value);
            return;
        }
    }
    row.emplace_back(field, std::move(value));
}

std::string ssnOf(int k)
{
    char text[16];
    std::snprintf(text, sizeof text, "9%02d70%04d", k % 100, 1000 + k);
    return text;
}

Row clientRow(const std::string& id)
{
    return {{"Id", id},
            {"TaxYear", std::string(kTaxYear)},
            {"Name1", id + " SERVICES INC"},
            {"NameControl", "FAUL"},
            {"TIN", "521234567"},
            {"Street1", "100 K ST NW"},
            {"City", "WASHINGTON"},
            {"State", "DC"},
            {"Zip", "20001"},
            {"ZipExt", "1234"},
            {"ACAFirstName", "ANN"},
            {"ACAMiddleInitial", "Q"},
            {"ACALastName", "BARCOR"},
            {"ACATelephone", "202-555-0100"},
            {"Active", 1}};
}

void addDge(Row& client)
{
    client.insert(client.end(), {{"DName1", "DC PUBLIC BENEFITS OFFICE"},
                                 {"DNameControl", "DCPU"},
                                 {"DEIN", "531234567"},
                                 {"DStreet1", "441 4TH ST NW"},
                                 {"DCity", "WASHINGTON"},
                                 {"DState", "DC"},
                                 {"DZip", "20001"},
                                 {"DFirstName", "BEN"},
                                 {"DLastName", "CORVEL"},
                                 {"DTelephone", "202-555-0101"}});
}

// An authoritative transmittal: offers made all year, 60 employees of whom 50 full-time.
Row transmittalRow(const std::string& id, int totalForms, bool dge, bool group)
{
    Row row{{"Id", id},
            {"Corrected", 0},
            {"DGE", dge ? 1 : 0},
            {"ATran", 1},
            {"TotalALE", totalForms},
            {"MGroup", group ? 1 : 0},
            {"QOM", 0},
            {"OM98", 0}};
    for (std::size_t m = 0; m < MonthKeys.size(); ++m) {
        const std::string key(MonthKeys[m]);
        const bool all = m == 0;
        row.insert(row.end(), {{key + "MECY", all ? 1 : 0},
                               {key + "MECN", 0},
                               {key + "FTC", all ? 50 : 0},
                               {key + "TEC", all ? 60 : 0},
                               {key + "AGI", 0}});
    }
    return row;
}

Row personRow(int counter, const std::string& lastName, const std::string& guid)
{
    return {{"Counter", counter},
            {"Mag", 1},
            {"Void", 0},
            {"Corrected", 0},
            {"State", std::string(kReportingState)},
            {"LastName", lastName},
            {"FirstName", "ANN"},
            {"MiddleInitial", "Q"},
            {"TIN", ssnOf(counter)},
            {"RGuid", guid},
            {"Foreign", 0},
            {"Street", "12 M ST SE"},
            {"City", "WASHINGTON"},
            {"Zip", "20003"}};
}

void makeForeign(Row& form)
{
    setField(form, "Foreign", 1);
    setField(form, "Street", "5 HARBOUR ROAD");
    setField(form, "City", Null{});
    setField(form, "Zip", Null{});
    form.insert(form.end(), {{"ForeignCity", "PORT ELLEN"},
                             {"ForeignState", "ISLAY"},
                             {"ForeignPostalCode", "PA42 7AJ"},
                             {"CountryCode", "UK"}});
}

Row form1095C(int counter, const std::string& lastName, const std::string& guid)
{
    Row row = personRow(counter, lastName, guid);
    row.insert(row.end(), {{"PlanStart", "01"}, {"SelfInsured", 0}});
    for (std::size_t m = 0; m < MonthKeys.size(); ++m) {
        const std::string key(MonthKeys[m]);
        row.insert(
            row.end(),
            {{key + "C", m == 0 ? "1E" : ""}, {key + "P", m == 0 ? 95.5 : 0.0}, {key + "H", m == 0 ? "2C" : ""}});
    }
    return row;
}

Row form1095B(int counter, const std::string& lastName, const std::string& guid)
{
    Row row = personRow(counter, lastName, guid);
    row.insert(
        row.end(),
        {{"NameControl", lastName.substr(0, 4)}, {"BirthDate", "1980-05-05"}, {"OriginOfPolicy", "C"}, {"JTD", 1}});
    return row;
}

// A covered individual covered all year, with a TIN.
Row coveredRow(const std::string& guid, int k)
{
    return {{"Counter", k},          {"RGuid", guid},        {"LastName", "KIRLAN"},      {"FirstName", "BEN"},
            {"NameControl", "KIRL"}, {"TIN", ssnOf(50 + k)}, {"BirthDate", "2005-07-01"}, {"JTD", 1}};
}

Row sponsorRow(const std::string& id)
{
    return {{"Id", id},
            {"EIN", "461234567"},
            {"Name1", "HOLVEL HEALTH PLAN"},
            {"Street1", "9 H ST NE"},
            {"Foreign", 0},
            {"City", "WASHINGTON"},
            {"State", "DC"},
            {"Zip", "20002"}};
}

// One form per fault, in last-name order: the k-th entry becomes record k.
struct FaultForm {
    const char* ruleId; // empty: a form without a fault of its own
    int position;
    std::function<void(Row& form, std::vector<Row>& covered, const std::string& guid)> plant;
};

constexpr std::array<const char*, 36> kLastNames = {
    "ADAMS", "BAKER",  "CLARK",  "DAVIS",  "EVANS",  "FISHER", "GARCIA",  "HARRIS", "IRWIN",
    "JONES", "KELLY",  "LEWIS",  "MILLER", "NELSON", "OWENS",  "PARKER",  "QUINN",  "ROBERTS",
    "SCOTT", "TURNER", "UPTON",  "VAUGHN", "WALKER", "YOUNG",  "YOUNGER", "YUEN",   "YULE",
    "ZANE",  "ZELLER", "ZIMMER", "ZOLA",   "ZORN",   "ZUBER",  "ZUCKER",  "ZWEIG",  "ZYLA"};

using Forms = std::vector<FaultForm>;

// Where the planted faults stand: by their names in the layouts.
using A = AddressPart;
using BT = TLineB;
using BI = ILineB;
using CT = TLineC;
using CI = ILineC;

// A part of the first covered individual group of an I line.
constexpr int coveredC(int part) { return CI::kFixedValues + 1 + part; }
constexpr int coveredB(int part) { return BI::kFixedValues + 1 + part; }

void setMonthly(Row& form, const char* suffix, int month, Value value)
{
    setField(form, std::string(MonthKeys[static_cast<std::size_t>(month)]) + suffix, std::move(value));
}

Forms formsOfC()
{
    auto covered = [](auto change) {
        return [change](Row& form, std::vector<Row>& rows, const std::string& guid) {
            setField(form, "SelfInsured", 1);
            Row person = coveredRow(guid, 1);
            std::erase_if(person, [](const auto& field) { return field.first == "NameControl"; });
            change(person);
            rows.push_back(person);
        };
    };
    return {
        {"tin-invalid", CI::kTin, [](Row& f, auto&, auto&) { setField(f, "TIN", "901004567"); }},
        {"tin-missing", CI::kTin, [](Row& f, auto&, auto&) { setField(f, "TIN", Null{}); }},
        {"tin-format", CI::kTin, [](Row& f, auto&, auto&) { setField(f, "TIN", "90112345"); }},
        {"tin-suspicious", CI::kTin, [](Row& f, auto&, auto&) { setField(f, "TIN", "999999999"); }},
        {"address-missing", CI::kAddress + A::kCity, [](Row& f, auto&, auto&) { setField(f, "City", Null{}); }},
        {"zip-format", CI::kAddress + A::kZip, [](Row& f, auto&, auto&) { setField(f, "Zip", "2003"); }},
        {"foreign-address-missing", CI::kAddress + A::kForeignCity,
         [](Row& f, auto&, auto&) {
             makeForeign(f);
             setField(f, "ForeignCity", Null{});
         }},
        {"country-code", CI::kAddress + A::kCountry,
         [](Row& f, auto&, auto&) {
             makeForeign(f);
             setField(f, "CountryCode", "U1");
         }},
        {"birth-date", coveredC(CoveredCPart::kBirthDate), covered([](Row& p) {
             setField(p, "TIN", Null{});
             setField(p, "BirthDate", "2020-05-01");
         })},
        {"covered-tin-missing", coveredC(CoveredCPart::kTin), covered([](Row& p) {
             setField(p, "TIN", Null{});
             setField(p, "BirthDate", Null{});
         })},
        {"covered-no-month", coveredC(CoveredCPart::kMonths), covered([](Row& p) { setField(p, "JTD", 0); })},
        {"offer-code", CI::kOfferCodes, [](Row& f, auto&, auto&) { setMonthly(f, "C", 0, "1Z"); }},
        {"offer-code-later", CI::kOfferCodes, [](Row& f, auto&, auto&) { setMonthly(f, "C", 0, "1L"); }},
        {"offer-code-missing", CI::kOfferCodes,
         [](Row& f, auto&, auto&) {
             setMonthly(f, "C", 0, Null{});
             setMonthly(f, "H", 0, Null{});
             for (int m = 1; m < 12; ++m)
                 setMonthly(f, "C", m, "1A");
         }},
        {"offer-code-conflict", CI::kOfferCodes + 1, [](Row& f, auto&, auto&) { setMonthly(f, "C", 1, "1A"); }},
        {"share-missing", CI::kShares, [](Row& f, auto&, auto&) { setMonthly(f, "C", 0, "1b"); }},
        {"safe-harbor", CI::kSafeHarborCodes, [](Row& f, auto&, auto&) { setMonthly(f, "H", 0, "2I"); }},
        {"plan-start", CI::kPlanStart, [](Row& f, auto&, auto&) { setField(f, "PlanStart", "13"); }},
        {"printable", CI::kMiddleInitial, [](Row& f, auto&, auto&) { setField(f, "MiddleInitial", "\xC9"); }},
        {"tin-invalid", CI::kTin, [](Row& f, auto&, auto&) { setField(f, "TIN", "900101234"); }},
        {"tin-hyphens", CI::kTin, [](Row& f, auto&, auto&) { setField(f, "TIN", "9577-01-234"); }},
        {"city-form", CI::kAddress + A::kCity, [](Row& f, auto&, auto&) { setField(f, "City", "WASHINGTON 2"); }},
        {"name-form", CI::kMiddleInitial, [](Row& f, auto&, auto&) { setField(f, "MiddleInitial", "Q."); }},
        {"country-code", CI::kAddress + A::kCountry,
         [](Row& f, auto&, auto&) {
             makeForeign(f);
             setField(f, "CountryCode", "US");
         }},
        {"share-negative", CI::kShares, [](Row& f, auto&, auto&) { setMonthly(f, "P", 0, -5.0); }},
        {"offer-code-1g-monthly", CI::kOfferCodes + 2,
         [](Row& f, auto&, auto&) {
             setMonthly(f, "C", 0, Null{});
             setMonthly(f, "H", 0, Null{});
             for (int m = 1; m < kMonthValues; ++m)
                 setMonthly(f, "C", m, m == 2 ? "1G" : "1H");
         }},
        {"safe-harbor-with-1g", CI::kSafeHarborCodes, [](Row& f, auto&, auto&) { setMonthly(f, "C", 0, "1G"); }},
        {"safe-harbor-conflict", CI::kSafeHarborCodes + 3,
         [](Row& f, auto&, auto&) {
             setMonthly(f, "H", 0, "2F");
             setMonthly(f, "H", 3, "2H");
         }},
        {"corrected-mixed", CI::kCorrected, [](Row& f, auto&, auto&) { setField(f, "Corrected", 1); }},
        {"", 0, [](Row& f, auto&, auto&) { setField(f, "TIN", "955701234"); }},
        {"ssn-duplicate", CI::kTin, [](Row& f, auto&, auto&) { setField(f, "TIN", "955701234"); }},
    };
}

Forms formsOfB()
{
    auto covered = [](auto change) {
        return [change](Row&, std::vector<Row>& rows, const std::string& guid) {
            Row person = coveredRow(guid, 1);
            change(person);
            rows.push_back(person);
        };
    };
    auto sponsored = [](const char* sponsor) {
        return [sponsor](Row& f, auto&, auto&) {
            setField(f, "OriginOfPolicy", "A");
            setField(f, "SponsorID", sponsor);
        };
    };
    return {
        {"tin-invalid", BI::kTin, [](Row& f, auto&, auto&) { setField(f, "TIN", "666123456"); }},
        {"tin-format", BI::kTin, [](Row& f, auto&, auto&) { setField(f, "TIN", "12345"); }},
        {"tin-suspicious", BI::kTin, [](Row& f, auto&, auto&) { setField(f, "TIN", "123456789"); }},
        {"name-missing", BI::kFirstName, [](Row& f, auto&, auto&) { setField(f, "FirstName", Null{}); }},
        {"name-form", BI::kFirstName, [](Row& f, auto&, auto&) { setField(f, "FirstName", "J.R."); }},
        {"printable", BI::kMiddleInitial, [](Row& f, auto&, auto&) { setField(f, "MiddleInitial", "\xD1"); }},
        {"address-missing", BI::kAddress + A::kStreet1, [](Row& f, auto&, auto&) { setField(f, "Street", Null{}); }},
        {"street-form", BI::kAddress + A::kStreet1,
         [](Row& f, auto&, auto&) { setField(f, "Street", "12 MAIN ST, APT 4"); }},
        {"zip-format", BI::kAddress + A::kZipExt, [](Row& f, auto&, auto&) { setField(f, "ZipExt", "12"); }},
        {"foreign-address-missing", BI::kAddress + A::kCountry,
         [](Row& f, auto&, auto&) {
             makeForeign(f);
             setField(f, "CountryCode", Null{});
         }},
        {"country-code", BI::kAddress + A::kCountry,
         [](Row& f, auto&, auto&) {
             makeForeign(f);
             setField(f, "CountryCode", "U");
         }},
        {"birth-date", coveredB(CoveredBPart::kBirthDate), covered([](Row& p) {
             setField(p, "TIN", Null{});
             setField(p, "BirthDate", "1890-01-01");
         })},
        {"covered-tin-missing", coveredB(CoveredBPart::kTin), covered([](Row& p) {
             setField(p, "TIN", Null{});
             setField(p, "BirthDate", Null{});
         })},
        {"origin-code", BI::kOrigin, [](Row& f, auto&, auto&) { setField(f, "OriginOfPolicy", "G"); }},
        {"sponsor-missing", BI::kSponsorName1, sponsored("NOSUCH")},
        {"ein-format", BI::kSponsorEin, sponsored("SF1")},
        {"ein-prefix", BI::kSponsorEin, sponsored("SF2")},
        {"business-name-missing", BI::kSponsorName1, sponsored("SF3")},
        {"state-code", BI::kSponsorAddress + A::kState, sponsored("SF4")},
        {"name-control", BI::kNameControl, [](Row& f, auto&, auto&) { setField(f, "NameControl", "A&B1"); }},
        {"covered-no-month", coveredB(CoveredBPart::kMonths), covered([](Row& p) { setField(p, "JTD", 0); })},
        {"sponsor-missing-shop", BI::kSponsorName1,
         [](Row& f, auto&, auto&) {
             setField(f, "OriginOfPolicy", "B");
             setField(f, "SponsorID", "NOSUCH");
         }},
        // A responsible individual who is not covered needs neither TIN nor birth date: no finding.
        {"", 0,
         [](Row& f, auto&, auto&) {
             setField(f, "TIN", Null{});
             setField(f, "BirthDate", Null{});
             setField(f, "JTD", 0);
         }},
    };
}

// Writes the client's forms; the k-th form (by last name) is record k.
void addForms(YearDbWriter& db, Family family, const std::string& id, const Forms& forms,
              std::vector<PlantedFault>& planted)
{
    const FamilyNames names = NamesOf(family);
    db.createFormTables(family, id);
    for (std::size_t k = 0; k < forms.size(); ++k) {
        const int counter = static_cast<int>(k) + 1;
        const std::string guid = "{" + id + "-" + std::to_string(counter) + "}";
        const std::string lastName = kLastNames[k];
        Row form = family == Family::C1095 ? form1095C(counter, lastName, guid) : form1095B(counter, lastName, guid);
        std::vector<Row> covered;
        forms[k].plant(form, covered, guid);
        db.insert(std::string(names.masterPrefix) + id, form);
        for (const Row& person : covered)
            db.insert(std::string(names.detailPrefix) + id, person);
        if (*forms[k].ruleId)
            planted.push_back({id, forms[k].ruleId, counter, forms[k].position});
    }
}

} // namespace

std::vector<PlantedFault> AddFaultClients(YearDbWriter& db)
{
    std::vector<PlantedFault> planted;

    // FAULTC: the employer, its contact and its DGE break one rule each, so does its 1094-C.
    Row c = clientRow("FAULTC");
    addDge(c);
    setField(c, "TIN", "071234567");
    setField(c, "NameControl", "AB C");
    setField(c, "Street1", "100 K ST. NW");
    setField(c, "ACAFirstName", Null{});
    setField(c, "ACALastName", "O'NEIL");
    setField(c, "ACATelephone", "555-0100");
    setField(c, "DName1", Null{});
    setField(c, "DEIN", "12345678");
    setField(c, "DState", "XX");
    db.insert("CLIENT", c);
    planted.insert(planted.end(), {{"FAULTC", "ein-prefix", 0, CT::kEmployerEin},
                                   {"FAULTC", "name-control", 0, CT::kEmployer + BusinessPart::kNameControl},
                                   {"FAULTC", "street-form", 0, CT::kEmployerAddress + A::kStreet1},
                                   {"FAULTC", "name-missing", 0, CT::kContact + ContactPart::kFirstName},
                                   {"FAULTC", "name-form", 0, CT::kContact + ContactPart::kLastName},
                                   {"FAULTC", "phone-format", 0, CT::kContact + ContactPart::kTelephone},
                                   {"FAULTC", "business-name-missing", 0, CT::kDge + BusinessPart::kName1},
                                   {"FAULTC", "ein-format", 0, CT::kDge + BusinessPart::kEin},
                                   {"FAULTC", "state-code", 0, CT::kDgeAddress + A::kState}});
    const Forms formsC = formsOfC();
    Row t = transmittalRow("FAULTC", 1, true, false); // 1 form filed, fewer than the file holds
    setField(t, "JTDMECY", 0);                        // offers neither all year nor in December
    for (int m = 1; m < 12; ++m)
        setMonthly(t, "MECY", m, 1);
    setMonthly(t, "FTC", 3, 70); // March: 70 full-time of 60 employees
    setMonthly(t, "TEC", 3, 60);
    db.insert("T94C", t);
    planted.insert(planted.end(),
                   {{"FAULTC", "forms-filed-below-file", 0, CT::kTotalForms},
                    {"FAULTC", "mec-indicator-missing", 0, CT::kMonthlyFigures + MonthlyFigurePart::kMecIndicator},
                    {"FAULTC", "full-time-above-total", 0,
                     CT::kMonthlyFigures + 3 * MonthlyFigurePart::kSize + MonthlyFigurePart::kFullTimeCount}});
    addForms(db, Family::C1095, "FAULTC", formsC, planted);

    // FAULTG: an aggregated ALE group that lists no member, and an employer without its EIN.
    Row g = clientRow("FAULTG");
    setField(g, "TIN", Null{});
    db.insert("CLIENT", g);
    db.insert("T94C", transmittalRow("FAULTG", 1, false, true));
    planted.insert(planted.end(), {{"FAULTG", "ein-missing", 0, CT::kEmployerEin},
                                   {"FAULTG", "ale-members-missing", 0, CT::kAggregatedGroup}});
    addForms(db, Family::C1095, "FAULTG", {{"", 0, [](Row&, auto&, auto&) {}}}, planted);

    // FAULTN: an employer whose 1094-C is not the authoritative transmittal.
    db.insert("CLIENT", clientRow("FAULTN"));
    Row n = transmittalRow("FAULTN", 1, false, false);
    setField(n, "ATran", 0);
    db.insert("T94C", n);
    planted.push_back({"FAULTN", "transmittal-not-authoritative", 0, CT::kAuthoritative});
    addForms(db, Family::C1095, "FAULTN", {{"", 0, [](Row&, auto&, auto&) {}}}, planted);

    // FAULTM: an aggregated ALE group with more other members than the layout holds, its own EIN
    // among them.
    db.insert("CLIENT", clientRow("FAULTM")); // EIN 521234567
    db.insert("T94C", transmittalRow("FAULTM", 1, false, true));
    constexpr int kMembers = 31;
    for (int i = 1; i <= kMembers; ++i) {
        char ein[16];
        std::snprintf(ein, sizeof ein, "4612%05d", i);
        db.insert("ALEGROUP", {{"Counter", i},
                               {"ClientID", std::string("FAULTM")},
                               {"Name1", "MEMBER " + std::to_string(i)},
                               {"NameControl", "MEMB"},
                               {"TIN", i == kMembers ? std::string("521234567") : std::string(ein)}});
    }
    const int lastMemberEin = CT::kFixedValues + 1 + (kMembers - 1) * BusinessPart::kSize + BusinessPart::kEin;
    planted.insert(planted.end(), {{"FAULTM", "ale-members-too-many", 0, CT::kAggregatedGroup},
                                   {"FAULTM", "ale-member-own-ein", 0, lastMemberEin}});
    addForms(db, Family::C1095, "FAULTM", {{"", 0, [](Row&, auto&, auto&) {}}}, planted);

    // FAULTB: the issuer, its sponsors and its forms.
    Row b = clientRow("FAULTB");
    setField(b, "TIN", Null{});
    setField(b, "NameControl", "A.B");
    setField(b, "ACATelephone", "12345");
    setField(b, "Name1", "FAULTB SERVICES, INC");
    db.insert("CLIENT", b);
    planted.insert(planted.end(), {{"FAULTB", "business-name-form", 0, BT::kIssuer + BusinessPart::kName1},
                                   {"FAULTB", "name-control", 0, BT::kIssuer + BusinessPart::kNameControl},
                                   {"FAULTB", "ein-missing", 0, BT::kIssuer + BusinessPart::kEin},
                                   {"FAULTB", "phone-format", 0, BT::kContact + ContactPart::kTelephone}});
    Row sf1 = sponsorRow("SF1");
    setField(sf1, "EIN", "123");
    Row sf2 = sponsorRow("SF2");
    setField(sf2, "EIN", "781234567");
    Row sf3 = sponsorRow("SF3");
    setField(sf3, "Name1", Null{});
    Row sf4 = sponsorRow("SF4");
    setField(sf4, "State", "ZZ");
    for (const Row& sponsor : {sf1, sf2, sf3, sf4})
        db.insert("SPONSOR", sponsor);
    addForms(db, Family::B1095, "FAULTB", formsOfB(), planted);
    return planted;
}

} // namespace korva::sample

// SPDX-License-Identifier: MIT
#include "sampledb/SampleGenerator.h"

#include <array>
#include <cstdio>
#include <random>
#include <string_view>

#include "sampledb/YearDbWriter.h"

namespace korva::sample {

namespace {

constexpr std::array<const char*, 16> kFirstNames = {"ANN",  "BEN",  "CARA", "DEV",  "ELLA", "FINN", "GWEN", "HUGO",
                                                     "IRIS", "JUDE", "KIRA", "LEON", "MIRA", "NOEL", "OPAL", "REX"};
// Surnames are put together from syllables, so that no real person is named.
constexpr std::array<const char*, 16> kSyllables = {"BAR", "COR", "DEL", "FEN",  "GAL", "HOL", "KIR", "LAN",
                                                    "MOR", "NEV", "PAL", "QUIN", "ROS", "SAV", "TOR", "VEL"};
constexpr std::array<const char*, 12> kStreets = {
    "K ST NW",        "M ST SE",           "H ST NE",       "14TH ST NW",     "RHODE ISLAND AVE NE",
    "GEORGIA AVE NW", "MAINE AVE SW",      "BENNING RD NE", "ALABAMA AVE SE", "CONNECTICUT AVE NW",
    "4TH ST SW",      "EAST CAPITOL ST NE"};
constexpr std::array<const char*, 9> kOfferCodes = {"1A", "1B", "1C", "1E", "1E", "1H", "1J", "1K", "1E"};
constexpr std::array<const char*, 5> kSafeHarbor = {"", "2C", "2F", "2H", ""};
constexpr std::array<const char*, 5> kOrigins = {"A", "B", "C", "E", "F"};
// The groups an ITIN (area 9xx) is issued with: 50-65, 70-88, 90-92 and 94-99.
constexpr std::array<int, 44> kItinGroups = {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64,
                                             65, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83,
                                             84, 85, 86, 87, 88, 90, 91, 92, 94, 95, 96, 97, 98, 99};
constexpr std::array<const char*, 8> kEinPrefixes = {"20", "26", "27", "45", "46", "52", "53", "81"};

class Sampler {
public:
    explicit Sampler(std::uint32_t seed)
        : m_random(seed)
    {}

    // Own arithmetic on the raw generator: the same seed gives the same rows with every
    // standard library (the distributions of <random> may differ between them).
    int between(int min, int max) { return max <= min ? min : min + static_cast<int>(m_random() % (max - min + 1)); }
    int between(Range r) { return between(r.min, r.max); }
    bool chance(double share) { return static_cast<double>(m_random()) < share * 4294967296.0; }
    template <std::size_t N>
    const char* pick(const std::array<const char*, N>& items)
    {
        return items[m_random() % N];
    }

    std::string digits(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text.push_back(static_cast<char>('0' + m_random() % 10));
        return text;
    }
    // Area 9xx is never issued as an SSN (it is the ITIN range): no real person is named. The
    // group is one an ITIN has, the serial never zero, as on a real number.
    std::string ssn()
    {
        return "9" + digits(2) + itinGroup(static_cast<int>(m_random() % kItinGroups.size())) + nonZero(4);
    }
    // An employee's number: its group and serial follow the form's counter, so that no two forms
    // of a client name the same employee (up to 439,956 forms).
    std::string ssn(int counter)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%04d", 1 + counter % 9999);
        return "9" + digits(2) + itinGroup(counter / 9999) + text;
    }
    static std::string itinGroup(int k)
    {
        return std::to_string(kItinGroups[static_cast<std::size_t>(k) % kItinGroups.size()]);
    }
    // A prefix the IRS assigns, so that a check finds nothing to report.
    std::string ein() { return std::string(pick(kEinPrefixes)) + digits(7); }
    std::string nonZero(int count)
    {
        std::string text = digits(count);
        if (text.find_first_not_of('0') == std::string::npos)
            text.back() = '1';
        return text;
    }
    std::string telephone() { return "202-555-" + nonZero(4); }
    std::string lastName() { return std::string(pick(kSyllables)) + pick(kSyllables) + (chance(0.3) ? "ER" : ""); }
    std::string firstName() { return pick(kFirstNames); }
    std::string street() { return std::to_string(between(1, 4999)) + " " + pick(kStreets); }
    std::string zip() { return "200" + std::to_string(between(10, 99)); }
    std::string birthDate()
    {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", between(1940, 2018), between(1, 12), between(1, 28));
        return text;
    }
    std::string rguid()
    {
        static constexpr char hex[] = "0123456789ABCDEF";
        std::string g = "{";
        for (int i = 0; i < 32; ++i) {
            if (i == 8 || i == 12 || i == 16 || i == 20)
                g.push_back('-');
            g.push_back(hex[m_random() % 16]);
        }
        return g + "}";
    }

private:
    std::mt19937 m_random;
};

std::int64_t flag(bool value) { return value ? 1 : 0; }

const std::string& textOf(const Row& row, std::string_view field)
{
    for (const auto& [name, value] : row) {
        if (name == field)
            return std::get<std::string>(value);
    }
    static const std::string none;
    return none;
}

// Coverage all year (the JTD field) for most rows, month by month for the others.
void addMonthFlags(Sampler& s, Row& row)
{
    const bool allYear = s.chance(0.8);
    row.emplace_back(std::string(MonthKeys[0]), flag(allYear));
    bool any = allYear;
    for (std::size_t m = 1; m < MonthKeys.size(); ++m) {
        // A person listed without any month of coverage would be a fault: the last month then
        // counts when no other did.
        const bool covered = !allYear && (s.chance(0.7) || (m + 1 == MonthKeys.size() && !any));
        any = any || covered;
        row.emplace_back(std::string(MonthKeys[m]), flag(covered));
    }
}

struct Writer {
    YearDbWriter& db;
    Sampler& s;
    const SampleOptions& o;
    SampleSummary summary;
    bool correctedClient = false; // the forms of the client being written

    void addAddress(Row& row, bool foreign)
    {
        if (foreign) {
            row.insert(row.end(), {{"Foreign", 1},
                                   {"Street", std::to_string(s.between(1, 99)) + " HARBOUR ROAD"},
                                   {"ForeignCity", "PORT ELLEN"},
                                   {"ForeignState", "ISLAY"},
                                   {"ForeignPostalCode", "PA42 7AJ"},
                                   {"CountryCode", "UK"}});
        } else {
            row.insert(row.end(), {{"Foreign", 0},
                                   {"Street", s.street()},
                                   {"Street2", s.chance(0.2) ? "APT " + std::to_string(s.between(1, 900)) : ""},
                                   {"City", "WASHINGTON"},
                                   {"Zip", s.zip()},
                                   {"ZipExt", s.chance(0.3) ? s.digits(4) : ""}});
        }
    }

    // What every form row has: the filter fields, the person, the address.
    Row formHead(int counter)
    {
        const bool foreign = s.chance(o.foreignShare);
        Row row{{"Counter", counter},
                {"Mag", flag(!s.chance(o.unmarkedShare))},
                {"Void", flag(s.chance(o.voidShare))},
                {"Corrected", flag(correctedClient)},
                {"State",
                 s.chance(o.otherStateShare) ? std::string(s.chance(0.5) ? "MD" : "VA") : std::string(kReportingState)},
                {"LastName", s.lastName()},
                {"FirstName", s.firstName()},
                {"MiddleInitial", std::string(1, static_cast<char>('A' + s.between(0, 25)))},
                {"Suffix", s.chance(0.05) ? "JR" : ""},
                {"TIN", s.ssn(counter)},
                {"RGuid", s.rguid()},
                {"Printed", 0},
                {"DateChanged", "2020-01-15 09:30:00"}};
        addAddress(row, foreign);
        return row;
    }

    void addCovered(const std::string& table, const std::string& rguid, const std::string& familyName, int count,
                    bool withNameControl)
    {
        for (int i = 0; i < count; ++i) {
            Row row{{"Counter", i + 1},
                    {"RGuid", rguid},
                    {"LastName", i == 0 ? familyName : s.lastName()},
                    {"FirstName", s.firstName()},
                    {"TIN", s.chance(0.9) ? s.ssn() : ""},
                    {"BirthDate", s.birthDate()},
                    {"Relationship", i == 0 ? "SELF" : "DEPENDENT"}};
            if (withNameControl)
                row.emplace_back("NameControl", textOf(row, "LastName").substr(0, 4));
            addMonthFlags(s, row);
            db.insert(table, row);
            ++summary.coveredIndividuals;
        }
    }

    void addClient(const std::string& id, int index, bool dge)
    {
        Row row{{"Id", id},
                {"TaxYear", std::string(kTaxYear)},
                {"Name1", s.lastName() + " " + (index % 2 ? "HOLDINGS LLC" : "SERVICES INC")},
                {"Name2", index % 3 == 0 ? "C/O PAYROLL DEPT" : ""},
                {"NameControl", "SAMP"},
                {"TIN", s.ein()},
                {"Street1", s.street()},
                {"Street2", index % 4 == 0 ? "SUITE " + std::to_string(s.between(100, 999)) : ""},
                {"City", "WASHINGTON"},
                {"State", "DC"},
                {"Zip", s.zip()},
                {"ZipExt", s.digits(4)},
                {"ACAFirstName", s.firstName()},
                {"ACAMiddleInitial", "Q"},
                {"ACALastName", s.lastName()},
                {"ACATelephone", s.telephone()},
                {"Phone", s.telephone()},
                {"Email", "payroll@example.com"},
                {"Active", 1},
                {"DateAdded", "2019-01-02"}};
        if (dge) {
            row.insert(row.end(), {{"DName1", "DC PUBLIC BENEFITS OFFICE"},
                                   {"DNameControl", "DCPU"},
                                   {"DEIN", s.ein()},
                                   {"DStreet1", s.street()},
                                   {"DCity", "WASHINGTON"},
                                   {"DState", "DC"},
                                   {"DZip", s.zip()},
                                   {"DFirstName", s.firstName()},
                                   {"DLastName", s.lastName()},
                                   {"DTelephone", s.telephone()}});
        }
        db.insert("CLIENT", row);
        ++summary.clients;
    }

    void add1094C(const std::string& id, int forms, bool dge, bool group)
    {
        Row row{{"Id", id},
                {"Corrected", flag(s.chance(o.correctedShare))},
                {"DGE", flag(dge)},
                {"ATran", 1},
                {"TotalALE", forms},
                {"MGroup", flag(group)},
                {"QOM", flag(s.chance(0.3))},
                {"OM98", flag(s.chance(0.2))}};
        const bool allYear = s.chance(0.7);
        for (std::size_t m = 0; m < MonthKeys.size(); ++m) {
            const bool own = (m == 0) == allYear;
            const std::string key(MonthKeys[m]);
            const bool offered = s.chance(0.9);
            const int total = own ? s.between(60, 1000) : 0;
            row.insert(row.end(), {{key + "MECY", flag(own && offered)},
                                   {key + "MECN", flag(own && !offered)},
                                   {key + "FTC", own ? s.between(total / 2, total) : 0},
                                   {key + "TEC", total},
                                   {key + "AGI", flag(own && group)}});
        }
        db.insert("T94C", row);
        if (group) {
            for (int i = 1; i <= 3; ++i)
                db.insert("ALEGROUP", {{"Counter", i},
                                       {"ClientID", id},
                                       {"Name1", s.lastName() + " AFFILIATE " + std::to_string(i)},
                                       {"NameControl", "AFFI"},
                                       {"TIN", s.ein()},
                                       {"AvgEmployees", s.between(50, 500)}});
        }
    }

    void addForm1095C(const std::string& id, int counter)
    {
        Row row = formHead(counter);
        const bool selfInsured = s.chance(o.selfInsuredShare);
        row.insert(row.end(),
                   {{"PlanStart", "01"}, {"SelfInsured", flag(selfInsured)}, {"EmployeeAge", s.between(18, 70)}});
        const bool allYear = s.chance(0.7);
        for (std::size_t m = 0; m < MonthKeys.size(); ++m) {
            const bool own = (m == 0) == allYear;
            const std::string key(MonthKeys[m]);
            row.insert(row.end(), {{key + "C", own ? s.pick(kOfferCodes) : ""},
                                   {key + "P", own ? s.between(0, 45000) / 100.0 : 0.0},
                                   {key + "H", own ? s.pick(kSafeHarbor) : ""}});
        }
        db.insert(std::string(NamesOf(Family::C1095).masterPrefix) + id, row);
        ++summary.forms;
        if (selfInsured)
            addCovered(std::string(NamesOf(Family::C1095).detailPrefix) + id, textOf(row, "RGuid"),
                       textOf(row, "LastName"), s.between(o.coveredC), false);
    }

    void addForm1095B(const std::string& id, int counter)
    {
        Row row = formHead(counter);
        const char* origin = s.pick(kOrigins);
        const bool sponsored = (origin[0] == 'A' || origin[0] == 'B') && o.sponsors > 0;
        row.insert(row.end(), {{"NameControl", textOf(row, "LastName").substr(0, 4)},
                               {"OriginOfPolicy", origin},
                               {"SponsorID", sponsored ? "S" + std::to_string(s.between(1, o.sponsors)) : ""},
                               {"BirthDate", s.birthDate()}});
        addMonthFlags(s, row);
        db.insert(std::string(NamesOf(Family::B1095).masterPrefix) + id, row);
        ++summary.forms;
        addCovered(std::string(NamesOf(Family::B1095).detailPrefix) + id, textOf(row, "RGuid"), textOf(row, "LastName"),
                   s.between(o.coveredB), true);
    }

    void addSponsors()
    {
        for (int i = 1; i <= o.sponsors; ++i) {
            const bool foreign = s.chance(o.foreignShare * 5);
            Row row{{"Id", "S" + std::to_string(i)},
                    {"EIN", s.ein()},
                    {"Name1", s.lastName() + " HEALTH PLAN"},
                    {"Street1", foreign ? "22 QUAY STREET" : s.street()},
                    {"Foreign", flag(foreign)},
                    {"City", foreign ? "PORT ELLEN" : "WASHINGTON"},
                    {"State", foreign ? "" : "DC"},
                    {"Zip", foreign ? "" : s.zip()},
                    {"ForeignState", foreign ? "ISLAY" : ""},
                    {"PostalCode", foreign ? "PA42 7AJ" : ""},
                    {"CountryCode", foreign ? "UK" : ""},
                    {"Telephone", s.telephone()}};
            db.insert("SPONSOR", row);
        }
    }

    void addFamilyClient(Family family, const std::string& id, int index, int forms)
    {
        const bool dge = family == Family::C1095 && index % 5 == 1;
        // A client files corrected forms in a file of their own, never beside original ones.
        correctedClient = s.chance(o.correctedShare);
        addClient(id, index, dge);
        db.createFormTables(family, id);
        if (family == Family::C1095)
            add1094C(id, forms, dge, index % 3 == 2);
        for (int f = 1; f <= forms; ++f) {
            if (family == Family::C1095)
                addForm1095C(id, f);
            else
                addForm1095B(id, f);
        }
    }
};

} // namespace

SampleOptions DemoOptions()
{
    SampleOptions o;
    o.clientsPerFamily = 6;
    o.formsPerClient = {5, 40};
    o.sponsors = 4;
    o.correctedShare = 0.25;
    o.foreignShare = 0.04;
    o.voidShare = 0.05;
    o.unmarkedShare = 0.05;
    o.otherStateShare = 0.08;
    return o;
}

SampleSummary WriteSample(const std::string& path, const SampleOptions& options)
{
    YearDbWriter db(path, options.plain ? YearDbWriter::Keying::Plain : YearDbWriter::Keying::ProductPassword);
    Sampler sampler(options.seed);
    Writer w{db, sampler, options, {}};
    db.createProductTables();
    w.addSponsors();
    // 1095-C clients are 100, 101, ...; 1095-B clients follow them.
    for (int i = 0; i < options.clientsPerFamily; ++i)
        w.addFamilyClient(Family::C1095, std::to_string(100 + i), i, sampler.between(options.formsPerClient));
    for (int i = 0; i < options.clientsPerFamily; ++i)
        w.addFamilyClient(Family::B1095, std::to_string(100 + options.clientsPerFamily + i), i,
                          sampler.between(options.formsPerClient));
    if (options.bigClientForms > 0)
        w.addFamilyClient(Family::C1095, "BIG1", 0, options.bigClientForms);
    if (options.withFaults)
        w.summary.faults = AddFaultClients(db);
    db.commit();
    return w.summary;
}

} // namespace korva::sample

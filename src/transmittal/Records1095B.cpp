// SPDX-License-Identifier: MIT
#include "transmittal/Records1095B.h"

#include <string>
#include <string_view>
#include <utility>

#include "transmittal/CoveredIndividuals.h"
#include "util/Date.h"
#include "util/Text.h"

// Each statement adds the value of one position (or one run of positions) of the line; the
// numbers in the comments are the 1-based positions of the finished line. Every value is read by
// its field name at its place, from the current row of its query: nothing is kept between lines.

namespace korva {

namespace {

void add(Fields& f, std::string value) { f.push_back(std::move(value)); }
void add(Fields& f, std::string_view literal) { f.emplace_back(literal); }
void add(Fields& f, const char* literal) { f.emplace_back(literal); }
void addEmpty(Fields& f, int count) { f.insert(f.end(), static_cast<std::size_t>(count), std::string()); }

// The birth date is written only for a person without a TIN: it then stands in for the number.
std::string birthDateRule(const Query& row)
{
    if (!Trimmed(row.asText("TIN")).empty())
        return {};
    return DateText(row.asDate("BIRTHDATE"));
}

// The 13 coverage flags: the whole year, then January to December.
void addMonthFlags(const Query& row, Fields& f)
{
    for (std::string_view key : MonthKeys)
        add(f, Flag(row.asBoolean(MonthField(key, {}))));
}

// I 3-11: the corrected-return block, nine values whether the form is corrected or not.
void addCorrectedBlock(const Query& m, Fields& f)
{
    if (!m.asBoolean("CORRECTED")) {
        add(f, "0");    // 3
        addEmpty(f, 8); // 4-11
        return;
    }
    add(f, "1");                                    // 3
    add(f, IntegerText(m.recNo()));                 // 4
    add(f, LeftTrimmed(m.asText("FIRSTNAME"), 20)); // 5
    add(f, Trimmed(m.asText("MIDDLEINITIAL")));     // 6
    add(f, LeftTrimmed(m.asText("LASTNAME"), 20));  // 7
    add(f, Trimmed(m.asText("SUFFIX")));            // 8
    addEmpty(f, 3);                                 // 9-11
}

// I 12-23: the responsible individual, names not trimmed.
void addResponsibleIndividual(const Query& m, Fields& f)
{
    add(f, kTaxYear);                             // 12
    add(f, LeftChars(m.asText("FIRSTNAME"), 20)); // 13
    add(f, m.asText("MIDDLEINITIAL"));            // 14
    add(f, LeftChars(m.asText("LASTNAME"), 20));  // 15
    add(f, m.asText("SUFFIX"));                   // 16
    addEmpty(f, 2);                               // 17-18
    add(f, m.asText("NAMECONTROL"));              // 19
    addEmpty(f, 1);                               // 20
    add(f, "IND");                                // 21
    add(f, m.asText("TIN"));                      // 22
    add(f, birthDateRule(m));                     // 23
}

// I 24-36: the responsible individual's address group, by the form's own Foreign flag.
void addIndividualAddress(const Query& m, Fields& f)
{
    if (!m.asBoolean("FOREIGN")) {
        add(f, LeftChars(m.asText("STREET"), 35));  // 24
        add(f, LeftChars(m.asText("STREET2"), 35)); // 25
        add(f, m.asText("CITY"));                   // 26
        add(f, m.asText("STATE"));                  // 27
        add(f, m.asText("ZIP"));                    // 28
        add(f, m.asText("ZIPEXT"));                 // 29
        addEmpty(f, 7);                             // 30-36
        return;
    }
    addEmpty(f, 6);                                  // 24-29
    add(f, LeftChars(m.asText("STREET"), 35));       // 30
    add(f, LeftChars(m.asText("STREET2"), 35));      // 31
    add(f, m.asText("FOREIGNCITY"));                 // 32
    add(f, m.asText("COUNTRYCODE"));                 // 33
    addEmpty(f, 1);                                  // 34
    add(f, LeftChars(m.asText("FOREIGNSTATE"), 17)); // 35
    add(f, m.asText("FOREIGNPOSTALCODE"));           // 36
}

// Only origin codes "A" and "B" (exactly, case and blanks counting) name a sponsor. SponsorSQL
// is left open only when exactly one sponsor row carries the form's sponsor id; an unknown or
// ambiguous id leaves the block empty rather than guessing.
bool lookUpSponsor(YearQueries& q)
{
    q.SponsorSQL.close();
    const std::string origin = q.MasterSQL.asText("ORIGINOFPOLICY");
    if (origin != "A" && origin != "B")
        return false;
    q.SponsorSQL.setParam("ID", q.MasterSQL.asText("SPONSORID"));
    q.SponsorSQL.open();
    if (q.SponsorSQL.recordCount() != 1) {
        q.SponsorSQL.close();
        return false;
    }
    return true; // an opened query stands on its first row
}

// I 38-55: the sponsor block. Here the EIN stands before "BUS", and the city is written whole.
void addSponsorBlock(const Query& s, bool found, Fields& f)
{
    if (!found) {
        addEmpty(f, 18); // 38-55
        return;
    }
    add(f, s.asText("NAME1")); // 38
    add(f, s.asText("NAME2")); // 39
    addEmpty(f, 1);            // 40
    add(f, s.asText("EIN"));   // 41
    add(f, "BUS");             // 42
    if (!s.asBoolean("FOREIGN")) {
        add(f, LeftChars(s.asText("STREET1"), 35)); // 43
        add(f, LeftChars(s.asText("STREET2"), 35)); // 44
        add(f, s.asText("CITY"));                   // 45
        add(f, s.asText("STATE"));                  // 46
        add(f, s.asText("ZIP"));                    // 47
        add(f, s.asText("ZIPEXT"));                 // 48
        addEmpty(f, 7);                             // 49-55
        return;
    }
    addEmpty(f, 6);                                  // 43-48
    add(f, LeftChars(s.asText("STREET1"), 35));      // 49
    add(f, LeftChars(s.asText("STREET2"), 35));      // 50
    add(f, s.asText("CITY"));                        // 51
    add(f, s.asText("COUNTRYCODE"));                 // 52
    addEmpty(f, 1);                                  // 53
    add(f, LeftChars(s.asText("FOREIGNSTATE"), 17)); // 54
    add(f, s.asText("POSTALCODE"));                  // 55
}

// I 56-74: the issuer again, as stored (the T line trims the same values).
void addIssuer(const Query& c, Fields& f)
{
    add(f, c.asText("NAME1"));                   // 56
    add(f, c.asText("NAME2"));                   // 57
    add(f, c.asText("NAMECONTROL"));             // 58
    add(f, "BUS");                               // 59
    add(f, c.asText("TIN"));                     // 60
    add(f, Telephone(c.asText("ACATELEPHONE"))); // 61
    add(f, LeftChars(c.asText("STREET1"), 35));  // 62
    add(f, LeftChars(c.asText("STREET2"), 35));  // 63
    add(f, LeftChars(c.asText("CITY"), 22));     // 64
    add(f, c.asText("STATE"));                   // 65
    add(f, c.asText("ZIP"));                     // 66
    add(f, c.asText("ZIPEXT"));                  // 67
    addEmpty(f, 7);                              // 68-74
}

// I 75-95: the responsible individual as the first covered individual.
void addFirstCovered(const Query& m, Fields& f)
{
    add(f, LeftChars(m.asText("FIRSTNAME"), 20)); // 75
    add(f, m.asText("MIDDLEINITIAL"));            // 76
    add(f, LeftChars(m.asText("LASTNAME"), 20));  // 77
    add(f, m.asText("SUFFIX"));                   // 78
    add(f, m.asText("NAMECONTROL"));              // 79
    add(f, "IND");                                // 80
    add(f, m.asText("TIN"));                      // 81
    add(f, birthDateRule(m));                     // 82
    addMonthFlags(m, f);                          // 83-95
}

// One 21-value group per covered individual of the current row of DetailSQL, all as stored.
void addCoveredIndividual(const Query& d, Fields& f)
{
    add(f, d.asText("FIRSTNAME"));     // +1
    add(f, d.asText("MIDDLEINITIAL")); // +2
    add(f, d.asText("LASTNAME"));      // +3
    add(f, d.asText("SUFFIX"));        // +4
    add(f, d.asText("NAMECONTROL"));   // +5
    add(f, "IND");                     // +6
    add(f, d.asText("TIN"));           // +7
    add(f, birthDateRule(d));          // +8
    addMonthFlags(d, f);               // +9 to +21
}

// I 96 + 21k onwards: the form's covered individuals (linked by the form's RGuid), in last-name order.
void addCoveredIndividuals(YearQueries& q, const std::string& clientId, Fields& f)
{
    for (Query& d = OpenCoveredIndividuals(q, Family::B1095, clientId); !d.eof(); d.next())
        addCoveredIndividual(d, f);
}

} // namespace

void Build1095BTLine(YearQueries& q, Fields& f)
{
    const Query& c = q.ClientSQL;
    add(f, "T");                                    // 1
    add(f, kTaxYear);                               // 2
    add(f, Trimmed(c.asText("NAME1")));             // 3
    add(f, Trimmed(c.asText("NAME2")));             // 4
    add(f, Trimmed(c.asText("NAMECONTROL")));       // 5
    add(f, "BUS");                                  // 6
    add(f, Trimmed(c.asText("TIN")));               // 7
    add(f, Trimmed(c.asText("ACAFIRSTNAME")));      // 8
    add(f, Trimmed(c.asText("ACAMIDDLEINITIAL")));  // 9
    add(f, Trimmed(c.asText("ACALASTNAME")));       // 10
    add(f, Trimmed(c.asText("ACASUFFIX")));         // 11
    add(f, Telephone(c.asText("ACATELEPHONE")));    // 12
    add(f, LeftTrimmed(c.asText("STREET1"), 35));   // 13
    add(f, LeftTrimmed(c.asText("STREET2"), 35));   // 14
    add(f, LeftTrimmed(c.asText("CITY"), 22));      // 15
    add(f, Trimmed(c.asText("STATE")));             // 16
    add(f, Trimmed(c.asText("ZIP")));               // 17
    add(f, Trimmed(c.asText("ZIPEXT")));            // 18
    addEmpty(f, 7);                                 // 19-25
    add(f, IntegerText(q.MasterSQL.recordCount())); // 26
    addEmpty(f, 3);                                 // 27-29
    add(f, " ");                                    // 30
    add(f, "1");                                    // 31
}

void Build1095BILine(YearQueries& q, const std::string& clientId, Fields& f)
{
    const Query& m = q.MasterSQL;
    add(f, "I");                        // 1
    add(f, IntegerText(m.recNo()));     // 2
    addCorrectedBlock(m, f);            // 3-11
    addResponsibleIndividual(m, f);     // 12-23
    addIndividualAddress(m, f);         // 24-36
    add(f, m.asText("ORIGINOFPOLICY")); // 37
    const bool sponsorFound = lookUpSponsor(q);
    addSponsorBlock(q.SponsorSQL, sponsorFound, f); // 38-55
    addIssuer(q.ClientSQL, f);                      // 56-74
    addFirstCovered(m, f);                          // 75-95
    addCoveredIndividuals(q, clientId, f);          // 96 + 21k onwards
    add(f, " ");                                    // 96 + 21n
    add(f, "0");                                    // 97 + 21n
}

} // namespace korva

// SPDX-License-Identifier: MIT
#pragma once

// Names and query texts of the product's year database, as KORVA reads it, and the constants of
// the system: the tax year, the state, the month keys and the form families. Every program and
// tool takes them from here.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korva {

inline constexpr std::string_view kTaxYear = "2019";
inline constexpr std::string_view kReportingState = "DC";

// The 13 month keys, in output order: the whole year, then January to December, spelled as the
// product spells its field names. Month-keyed field names are a key followed by a suffix ("Jan" +
// "MECY" names JanMECY); the covered individuals' month fields are the bare keys.
inline constexpr std::array<std::string_view, 13> MonthKeys{"JTD", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The query texts. Booleans compare with 1 and 0, as the product stores them.
// The small tables (a row per client or sponsor) are read without their indexes: a scan of a few
// pages finds the same rows in the same order (rows of one key come in the order of their ids
// either way), and a damaged index cannot mislead it. The per-client tables are read through their
// indexes, each row checked as it comes (Query::checkRows, YearQueries).
// SharedTablesOf and ClientTablesOf (transmittal/ClientLines.h) name the tables these read.
inline constexpr const char* kClientSql = "SELECT * FROM CLIENT NOT INDEXED WHERE ID = :ID";
inline constexpr const char* kT94CSql = "SELECT * FROM T94C NOT INDEXED WHERE ID = :ID";
inline constexpr const char* kALEGroupSql = "SELECT * FROM ALEGROUP NOT INDEXED WHERE CLIENTID = :ID";
// The forms a client files: marked for electronic filing, not void, of the reporting state. The
// list's count and the run's walk both take it (session rule 3, db/YearDatabase.h).
inline constexpr std::string_view kQualifyingForms = "(mag=1) AND (Void=0) AND (State=:REPORTINGSTATE)";
inline const std::string kMasterSql =
    "SELECT * FROM :FILESPEC WHERE " + std::string(kQualifyingForms) + " ORDER BY LASTNAME";
inline constexpr const char* kDetailSql = "SELECT * FROM :FILESPEC WHERE RGUID = :RGUID ORDER BY LASTNAME";
inline constexpr const char* kSponsorSql = "SELECT * FROM SPONSOR NOT INDEXED WHERE ID = :ID";

// A form family: 1095-B or 1095-C.
enum class Family { B1095, C1095 };

struct FamilyNames {
    std::string_view masterPrefix; // "T5BM" / "T5CM": the client's form table is prefix + id
    std::string_view detailPrefix; // "T5BD" / "T5CD": its covered individuals
    std::string_view formText;     // "1095B" / "1095C": the form part of the file name
    std::string_view label;        // "1095-B" / "1095-C"
};

inline constexpr FamilyNames NamesOf(Family family)
{
    return family == Family::B1095 ? FamilyNames{"T5BM", "T5BD", "1095B", "1095-B"}
                                   : FamilyNames{"T5CM", "T5CD", "1095C", "1095-C"};
}

inline constexpr std::array<Family, 2> kFamilies{Family::B1095, Family::C1095};

// The family whose master prefix ("T5BM", "T5CM") or label ("1095-B", "1095-C") this is, exactly;
// nothing for any other text.
inline constexpr std::optional<Family> FamilyOfMasterPrefix(std::string_view prefix)
{
    for (Family family : kFamilies) {
        if (NamesOf(family).masterPrefix == prefix)
            return family;
    }
    return std::nullopt;
}

inline constexpr std::optional<Family> FamilyOfLabel(std::string_view label)
{
    for (Family family : kFamilies) {
        if (NamesOf(family).label == label)
            return family;
    }
    return std::nullopt;
}

inline std::string MonthField(std::string_view key, std::string_view suffix)
{
    std::string name(key);
    name.append(suffix);
    return name;
}

} // namespace korva

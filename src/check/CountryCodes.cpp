// SPDX-License-Identifier: MIT
#include "check/CountryCodes.h"

#include <algorithm>
#include <array>

namespace korva {

namespace {

// The country codes of the IRS for foreign addresses on information returns (the list the IRS
// publishes for its e-file country code field, derived from FIPS 10-4, not ISO 3166: "UK" is the
// United Kingdom, "GM" Germany, "CH" China). The United States has no code here: a US address is
// domestic. "OC" is the list's own "Other Country". Kept in alphabetical order of the codes for
// the binary search below.
constexpr std::array<std::string_view, 261> kCodes = {
    "AA", "AC", "AE", "AF", "AG", "AJ", "AL", "AM", "AN", "AO", "AQ", "AR", "AS", "AT", "AU", "AV", "AX", "AY", "BA",
    "BB", "BC", "BD", "BE", "BF", "BG", "BH", "BK", "BL", "BM", "BN", "BO", "BP", "BQ", "BR", "BT", "BU", "BV", "BX",
    "BY", "CA", "CB", "CD", "CE", "CF", "CG", "CH", "CI", "CJ", "CK", "CM", "CN", "CO", "CQ", "CR", "CS", "CT", "CU",
    "CV", "CW", "CY", "DA", "DJ", "DO", "DQ", "DR", "DX", "EC", "EG", "EI", "EK", "EN", "ER", "ES", "ET", "EZ", "FI",
    "FJ", "FK", "FM", "FO", "FP", "FQ", "FR", "FS", "GA", "GB", "GG", "GH", "GI", "GJ", "GK", "GL", "GM", "GQ", "GR",
    "GT", "GV", "GY", "GZ", "HA", "HK", "HM", "HO", "HQ", "HR", "HU", "IC", "ID", "IM", "IN", "IO", "IP", "IR", "IS",
    "IT", "IV", "IZ", "JA", "JE", "JM", "JN", "JO", "JQ", "KE", "KG", "KN", "KQ", "KR", "KS", "KT", "KU", "KV", "KZ",
    "LA", "LE", "LG", "LH", "LI", "LO", "LQ", "LS", "LT", "LU", "LY", "MA", "MC", "MD", "MF", "MG", "MH", "MI", "MJ",
    "MK", "ML", "MN", "MO", "MP", "MQ", "MR", "MT", "MU", "MV", "MX", "MY", "MZ", "NC", "NE", "NF", "NG", "NH", "NI",
    "NL", "NN", "NO", "NP", "NR", "NS", "NU", "NZ", "OC", "OD", "PA", "PC", "PE", "PF", "PG", "PK", "PL", "PM", "PO",
    "PP", "PS", "PU", "QA", "RI", "RM", "RN", "RO", "RP", "RQ", "RS", "RW", "SA", "SB", "SC", "SE", "SF", "SG", "SH",
    "SI", "SL", "SM", "SN", "SO", "SP", "ST", "SU", "SV", "SW", "SX", "SY", "SZ", "TB", "TD", "TH", "TI", "TK", "TL",
    "TN", "TO", "TP", "TS", "TT", "TU", "TV", "TW", "TX", "TZ", "UC", "UG", "UK", "UP", "UV", "UY", "UZ", "VC", "VE",
    "VI", "VM", "VQ", "VT", "WA", "WE", "WF", "WI", "WQ", "WS", "WZ", "YM", "ZA", "ZI"};

} // namespace

bool IsIrsCountryCode(std::string_view code) { return std::binary_search(kCodes.begin(), kCodes.end(), code); }

} // namespace korva

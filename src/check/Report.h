// SPDX-License-Identifier: MIT
#pragma once

// The report of a check in three forms: text for people (grouped by client, one line per
// finding, totals at the end), CSV with a header row for spreadsheets, and one JSON document for
// programs. Identification numbers are masked in the findings already.

#include <string>
#include <string_view>

#include "check/CheckRun.h"

namespace korva {

enum class ReportFormat { Text, Csv, Json };

// The text report's first line for a check of written files.
inline constexpr std::string_view kDatabaseRulesSkipped =
    "Database rules skipped: the files were read back; the year database was not checked";

// "3 errors, 1 warning in 2 clients" ("in 2 files" for a check of written files)
std::string TotalsText(const CheckResult& result);

std::string TextReport(const CheckResult& result, std::string_view familyLabel);
// Header: client,record,position,field,severity,rule,value,message,person,form (and file,line for
// a check of written files). Values keep their bytes; a cell that a spreadsheet would take for a
// formula gets a leading apostrophe.
std::string CsvReport(const CheckResult& result);
// UTF-8 (the Windows-1252 bytes of the values decoded), one document with the totals; an empty
// family label is null (written files of both families, or of none known).
std::string JsonReport(const CheckResult& result, std::string_view familyLabel);

std::string Report(const CheckResult& result, std::string_view familyLabel, ReportFormat format);

} // namespace korva

// SPDX-License-Identifier: MIT
#pragma once

// One thing the District would reject (an error) or that is likely wrong (a warning), found in
// the values of a transmittal file before it is written.

#include <string>
#include <string_view>
#include <vector>

namespace korva {

enum class Severity { Error, Warning };

// "error" / "warning": the words of every report format.
std::string_view SeverityText(Severity severity);

struct Finding {
    std::string ruleId;
    Severity severity = Severity::Error;
    std::string clientId; // empty for a finding on the year database itself
    int record = 0;       // 0: the T line (or the whole file); k: the k-th I line
    int position = 0;     // 1-based value position in the line; 0: the whole file or database
    std::string field;    // what the value means: "employee SSN", "offer code, March"
    std::string value;    // as written; an identification number masked to its last four digits
    std::string message;  // what is wrong, for the person who fixes it
    // Whom the finding concerns: on an I line the form's person ("LAST, FIRST" as written), on the
    // T line or the whole file the business name; and the form's key in the year database (its
    // RGuid), empty on the T line or when the line was read from a file.
    std::string person;
    std::string formKey;
    // The finished line the finding stands on, to show it value by value (LabelledLine masks its
    // identification numbers); empty for the whole file or database. No report prints it.
    std::string line;
    // For a check of a written file: the file's path as given, and the line the finding stands on
    // (from 1; 0 for the whole file). Empty and 0 for a check of the year database.
    std::string file;
    int lineNumber = 0;

    friend bool operator==(const Finding&, const Finding&) = default;
};

struct FindingTotals {
    int errors = 0;
    int warnings = 0;
    int clients = 0; // clients (or files) checked
};

FindingTotals Count(const std::vector<Finding>& findings, int clientsChecked);

// An identification number as a report shows it: "*****" and its last four characters, so that
// no report carries a whole SSN or EIN. An empty value stays empty.
std::string MaskTin(std::string_view tin);

} // namespace korva

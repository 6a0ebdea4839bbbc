// SPDX-License-Identifier: MIT
#pragma once

// The check of one client's transmittal file, fed its finished lines in file order (the T line,
// then the I lines): the value rules at every site, the line rules, and at the end the rules on
// the whole file (an employee SSN on two forms, the file's name and size).

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/Finding.h"
#include "check/LineValues.h"

namespace korva {

struct Site;
struct ValueRule;
struct LineRule;

class ClientCheck {
public:
    // The District takes no file of 250 MB or more; from 200 MB on a file is close to that.
    static constexpr std::int64_t kFileSizeLimit = 250'000'000;
    static constexpr std::int64_t kFileSizeWarning = 200'000'000;

    ClientCheck(Family family, std::string clientId, std::vector<Finding>& findings);

    // One finished line (without its line end), in file order, and the key of its form in the
    // year database (empty for the T line, or a line read from a file); a line read from a file
    // also gives its line number there, which its findings carry.
    void line(std::string_view finished, std::string_view formKey = {}, int fileLine = 0);
    // A line of a file read back that is not checked (the reader reported why it cannot be read
    // by the layout): it takes its record number, so that the records after it keep theirs.
    // In place of the T line, the next line is the first I line.
    void skipLine() { ++m_record; }
    // The size of a file read back, in place of the sum of its checked lines.
    void setFileSize(std::int64_t bytes) { m_fileSize = bytes; }
    // The T line's business name as written (empty before the T line).
    const std::string& business() const { return m_business; }
    // Whether each finding keeps its whole line (the findings window shows it; korva-cli does not).
    void keepLines(bool keep) { m_keepLines = keep; }
    // After the last line: the rules on the whole file (a client id that the run refuses as part
    // of a file name is an error); the client's findings in line order.
    void finish();

private:
    struct Hit;
    void checkSites(const LineValues& values, LineKind kind);
    void checkLineRules(const LineValues& values, LineKind kind);
    void checkDuplicateSsn(const LineValues& values);
    void checkCorrectedBesideOriginals();
    // A finding of the current record, or of the record given.
    void report(std::string_view ruleId, Severity severity, bool perForm, int position, std::string_view field,
                std::string_view value, bool tin, std::string message, int record = -1);

    Family m_family;
    std::string m_clientId;
    std::vector<Finding>& m_findings;
    std::size_t m_firstFinding;          // this client's findings start here
    std::vector<const Site*> m_sites[2]; // by line kind
    std::vector<const LineRule*> m_lineRules[2];
    std::vector<std::vector<const ValueRule*>> m_rulesByKind; // the kind's rules and the printable rule
    int m_record = -1;                                        // 0 for the T line, k for the k-th I line
    std::int64_t m_bytes = 0;                                 // of the file, line ends included
    std::int64_t m_fileSize = -1;                             // of a file read back; -1: m_bytes
    bool m_keepLines = true;
    int m_fileLine = 0; // the current line's number in a file read back; 0 otherwise
    int m_firstCorrectedFileLine = 0;
    // A fault of the client's own data (its EIN, its address) stands on every line: it is
    // reported once, at its first place.
    std::set<std::string> m_reported;
    std::unordered_map<std::string, int> m_ssnRecords;    // employee SSN -> its first record
    std::vector<int> m_correctedRecords;                  // the I lines of corrected forms
    int m_originals = 0;                                  // and how many are not corrected
    std::string m_business;                               // the T line's business name
    std::string m_person;                                 // whom the current line concerns
    std::string m_formKey;                                // the current line's form key
    std::pair<std::string, std::string> m_firstCorrected; // its person and form key
    std::string m_firstCorrectedLine;
    std::string_view m_line; // the current line, while line() runs
};

} // namespace korva

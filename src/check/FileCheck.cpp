// SPDX-License-Identifier: MIT
#include "check/FileCheck.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "check/ClientCheck.h"
#include "check/LineValues.h"
#include "platform/Platform.h"
#include "transmittal/Layout.h"
#include "transmittal/TransmittalFile.h"
#include "util/Errors.h"

namespace korva {

namespace {

// Every line begins with its record type, "T" or "I", at the same place.
constexpr int kRecordType = TLineB::kRecordType;
static_assert(kRecordType == TLineC::kRecordType && kRecordType == ILineB::kRecordType &&
              kRecordType == ILineC::kRecordType);

// Whether a line of this many values is one of the layout's: its fixed values, whole groups (none
// where the line has no groups) and the two closing values.
bool fitsLayout(const LineLayout& layout, int values)
{
    const int groupValues = values - layout.fixedValues() - 2;
    if (layout.groupSize() == 0)
        return groupValues == 0;
    return groupValues >= 0 && groupValues % layout.groupSize() == 0;
}

// "a 1095-C I line has 91 values and 18 more for each covered individual"
std::string valuesOfLayout(const LineLayout& layout)
{
    std::string text = "a " + std::string(NamesOf(layout.family()).label) +
                       (layout.kind() == LineKind::T ? " T line" : " I line") + " has " +
                       std::to_string(layout.fixedValues() + 2) + " values";
    if (layout.groupSize() > 0)
        text += " and " + std::to_string(layout.groupSize()) + " more for each " + std::string(layout.groupLabel());
    return text;
}

// The family whose T line has this many values (the two T lines never have the same count).
std::optional<Family> familyOfTLine(int values)
{
    for (Family family : kFamilies) {
        if (fitsLayout(LayoutOf(family, LineKind::T), values))
            return family;
    }
    return std::nullopt;
}

// The 1-based value of a line that holds the byte at `offset`.
int valueAt(std::string_view text, std::size_t offset)
{
    int position = 1;
    for (std::size_t k = 0; k < offset; ++k)
        position += text[k] == '|' ? 1 : 0;
    return position;
}

class FileChecker {
public:
    FileChecker(std::string path, std::vector<Finding>& findings, const FileCheckOptions& options)
        : m_path(std::move(path))
        , m_findings(findings)
        , m_firstFinding(findings.size())
        , m_keepLines(options.keepLines)
        , m_maxLineBytes(options.maxLineBytes)
    {
        const std::string name = m_path.substr(platform::FolderPart(m_path).size());
        m_named = ParseTransmittalFileName(name);
        m_clientId = m_named ? m_named->clientId : name;
        if (!m_named)
            add("file-name-form", Severity::Warning, 0, 0, "file name", name,
                "The file's name is none the run gives (\"<client id>_" + std::string(kTaxYear) +
                    "_1095B_DC.txt\" or \"..._1095C_DC.txt\"): it names neither the client nor the family");
    }

    void line(const FileLine& l)
    {
        if (l.number > 1 && m_check)
            ++m_record;
        const bool readable = readableLine(l);
        if (l.number == 1) {
            firstLine(l, readable);
            return;
        }
        if (!m_check)
            return;
        if (readable)
            laterLine(l);
        else
            m_check->skipLine();
    }

    CheckedFile finish(std::int64_t bytes, int lines)
    {
        if (lines == 0)
            add("file-empty", Severity::Error, 0, 0, "transmittal file", {}, "The file is empty: it holds no T line");
        if (m_check) {
            checkFormsInFile();
            m_check->setFileSize(bytes);
            m_check->finish();
        }
        for (std::size_t k = m_firstFinding; k < m_findings.size(); ++k)
            m_findings[k].file = m_path;
        return {m_path, m_clientId, m_family ? std::string(NamesOf(*m_family).label) : std::string()};
    }

private:
    Finding& add(std::string_view rule, Severity severity, int lineNumber, int position, std::string_view field,
                 std::string_view value, std::string message)
    {
        Finding f;
        f.ruleId = std::string(rule);
        f.severity = severity;
        f.clientId = m_clientId;
        f.record = m_record;
        f.position = position;
        f.field = std::string(field);
        f.value = std::string(value);
        f.message = std::move(message);
        f.lineNumber = lineNumber;
        m_findings.push_back(std::move(f));
        return m_findings.back();
    }

    // An error that keeps the line from being checked by its layout: the check passes over it.
    void notRead(std::string_view rule, int lineNumber, int position, std::string_view field, std::string_view value,
                 std::string message)
    {
        add(rule, Severity::Error, lineNumber, position, field, value, std::move(message));
        m_check->skipLine();
    }

    // What keeps a line from being read by the layouts at all (too long, a byte no value holds),
    // and a line end other than CR LF (the line is read all the same).
    bool readableLine(const FileLine& l)
    {
        if (l.tooLong) {
            add("line-too-long", Severity::Error, l.number, 0, "line", {},
                "The line is " + std::to_string(l.length) + " bytes long, longer than any line of the layouts (" +
                    std::to_string(m_maxLineBytes) + " bytes at most are read)");
            return false;
        }
        if (l.end == FileLine::End::Lf)
            add("line-end", Severity::Error, l.number, 0, "line end", {},
                "The line ends with a line feed alone; every line ends with CR LF");
        else if (l.end == FileLine::End::None)
            add("line-end", Severity::Error, l.number, 0, "line end", {},
                "The file's last line has no line end; every line ends with CR LF");
        const std::size_t bad = l.text.find_first_of(std::string_view("\0\r", 2));
        if (bad != std::string_view::npos) {
            add("line-byte", Severity::Error, l.number, valueAt(l.text, bad), "line", {},
                std::string(l.text[bad] == '\0' ? "A NUL byte" : "A carriage return inside the line") +
                    " stands where no value can hold it; the line is not read further");
            return false;
        }
        return true;
    }

    void start(Family family)
    {
        m_family = family;
        m_check.emplace(family, m_clientId, m_findings);
        m_check->keepLines(m_keepLines);
    }

    // Without a family, no line can be read by its layout.
    bool startFromName(const FileLine& l)
    {
        if (!m_named) {
            add("file-family", Severity::Error, l.number, 0, "transmittal file", {},
                "Neither a T line nor the file's name says whether the file holds 1095-B or 1095-C forms: "
                "its lines are not checked");
            return false;
        }
        start(m_named->family);
        return true;
    }

    void firstLine(const FileLine& l, bool readable)
    {
        if (readable) {
            const LineValues values(l.text);
            if (values.at(kRecordType) == "T") {
                tLine(l, values);
                return;
            }
            const std::string_view type = values.at(kRecordType);
            add("t-line-first", Severity::Error, l.number, kRecordType, "record type", type,
                std::string(l.text.empty() ? "The file's first line is empty" : "The file's first line is no T line") +
                    "; a file begins with its T line, then its I lines");
        }
        if (!startFromName(l))
            return;
        m_check->skipLine(); // in place of the T line
        if (readable) {
            ++m_record;
            laterLine(l);
        }
    }

    void tLine(const FileLine& l, const LineValues& values)
    {
        const std::optional<Family> lines = familyOfTLine(values.size());
        if (lines && m_named && m_named->family != *lines)
            add("file-family-mismatch", Severity::Error, l.number, 0, "transmittal file", {},
                "The file's name says " + std::string(NamesOf(m_named->family).label) + ", its T line is a " +
                    std::string(NamesOf(*lines).label) + " T line; the lines are checked as " +
                    std::string(NamesOf(*lines).label));
        if (lines)
            start(*lines);
        else if (!startFromName(l))
            return;
        const LineLayout& layout = LayoutOf(*m_family, LineKind::T);
        if (!lines) {
            notRead("line-values", l.number, 0, "line", {},
                    "The T line has " + std::to_string(values.size()) + " values: " + valuesOfLayout(layout) +
                        "; the line is not read further");
            return;
        }
        checked(l, values, layout);
    }

    void laterLine(const FileLine& l)
    {
        const LineValues values(l.text);
        const std::string_view type = values.at(kRecordType);
        if (type == "T") {
            notRead("t-line-second", l.number, kRecordType, "record type", type,
                    "A T line after the file's first line; a file has one T line, its first");
            return;
        }
        if (type != "I") {
            notRead("record-type", l.number, kRecordType, "record type", type,
                    l.text.empty() ? "An empty line; every line after the T line is an I line"
                                   : "Not a record type; every line after the T line is an I line");
            return;
        }
        const LineLayout& layout = LayoutOf(*m_family, LineKind::I);
        if (!fitsLayout(layout, values.size())) {
            notRead("line-values", l.number, 0, "line", {},
                    "The I line has " + std::to_string(values.size()) + " values: " + valuesOfLayout(layout) +
                        "; the line is not read further");
            return;
        }
        checked(l, values, layout);
    }

    // The T line counts the file's forms: a file cut short (or grown) since says otherwise.
    void checkFormsInFile()
    {
        if (!m_formsInFile || *m_formsInFile == std::to_string(m_record))
            return;
        const int position = *m_family == Family::C1095 ? TLineC::kFormsInFile : TLineB::kFormsInFile;
        Finding& f = add("forms-in-file", Severity::Error, 1, position, "forms in this file", *m_formsInFile,
                         "The T line counts other forms than the file holds (" + std::to_string(m_record) +
                             " lines after the T line)");
        f.record = 0;
        f.person = m_check->business();
    }

    // A line of the layout's shape: its closing values, then every rule of the check.
    void checked(const FileLine& l, const LineValues& values, const LineLayout& layout)
    {
        if (layout.kind() == LineKind::T)
            m_formsInFile =
                std::string(values.at(layout.family() == Family::C1095 ? TLineC::kFormsInFile : TLineB::kFormsInFile));
        const int n = values.size();
        const ClosingValues closing = layout.closingValues();
        if (values.at(n - 1) != closing[0] || values.at(n) != closing[1])
            add("line-closing", Severity::Error, l.number, n - 1, "closing value",
                std::string(values.at(n - 1)) + "|" + std::string(values.at(n)),
                "The line's last two values are \"" + std::string(closing[0]) + "\" and \"" + std::string(closing[1]) +
                    "\"");
        else if (l.text.back() != '|')
            add("line-closing", Severity::Error, l.number, n, "closing value", values.at(n),
                "The line ends with its last value; every line ends with \"|\"");
        m_check->line(l.text, {}, l.number);
    }

    std::string m_path;
    std::vector<Finding>& m_findings;
    std::size_t m_firstFinding;
    bool m_keepLines;
    std::size_t m_maxLineBytes;
    std::optional<TransmittalFileNameParts> m_named;
    std::string m_clientId;
    std::optional<Family> m_family;
    std::optional<ClientCheck> m_check;
    std::optional<std::string> m_formsInFile; // as the T line counts them, once it was read
    int m_record = 0;                         // of the current line: 0 for the T line, k for the k-th line after it
};

} // namespace

std::optional<TransmittalFileNameParts> ParseTransmittalFileName(std::string_view fileName)
{
    for (Family family : kFamilies) {
        const std::string tail = TransmittalFileName("", NamesOf(family).formText);
        if (fileName.size() > tail.size() && fileName.ends_with(tail))
            return TransmittalFileNameParts{std::string(fileName.substr(0, fileName.size() - tail.size())), family};
    }
    return std::nullopt;
}

CheckedFile CheckTransmittalStream(std::istream& in, const std::string& path, std::vector<Finding>& findings,
                                   const FileCheckOptions& options)
{
    FileChecker checker(path, findings, options);
    TransmittalFileReader reader(in, options.maxLineBytes);
    FileLine line;
    int lines = 0;
    while (reader.next(line)) {
        checker.line(line);
        ++lines;
    }
    return checker.finish(reader.bytesRead(), lines);
}

CheckResult CheckTransmittalFiles(const std::vector<std::string>& paths, const FileCheckOptions& options)
{
    CheckResult result;
    for (const std::string& path : paths) {
        const std::filesystem::path file = platform::FileSystemPath(path);
        std::error_code ec;
        if (std::filesystem::is_directory(file, ec))
            throw KorvaError("Cannot read " + path + ": it is a folder, not a transmittal file");
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw KorvaError("Cannot read " + path + ": " + std::strerror(errno));
        CheckedFile checked = CheckTransmittalStream(in, path, result.findings, options);
        if (in.bad())
            throw KorvaError("Cannot read " + path + ": the system reported a read error");
        result.clients.push_back(checked.clientId);
        result.files.push_back(std::move(checked));
    }
    return result;
}

} // namespace korva

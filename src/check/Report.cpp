// SPDX-License-Identifier: MIT
#include "check/Report.h"

#include "util/Escape.h"
#include "util/JsonText.h"

namespace korva {

namespace {

std::string plural(int n, std::string_view word)
{
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// A cell of RFC 4180: control bytes escaped as list escapes them, then quoted where needed; a
// leading character a spreadsheet would take for a formula is kept text by a "'".
std::string csvCell(std::string_view text)
{
    std::string cell = EscapeControlBytes(text);
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
        cell.insert(0, 1, '\'');
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted.push_back('"');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// JSON text is UTF-8: the values' Windows-1252 bytes decoded, as korva-cli's other JSON.
std::string jsonString(std::string_view text) { return JsonFromWindows1252(text); }

// " (DOE, JANE; form {1234})", " (ACME HEALTH PLAN)"; empty when nobody is known.
std::string whose(const Finding& f)
{
    if (f.person.empty() && f.formKey.empty())
        return {};
    std::string text = " (" + EscapeControlBytes(f.person);
    if (!f.formKey.empty())
        text += (f.person.empty() ? "form " : "; form ") + EscapeControlBytes(f.formKey);
    return text + ")";
}

std::string where(const Finding& f)
{
    if (f.clientId.empty())
        return "year database";
    if (f.lineNumber > 0)
        return "line " + std::to_string(f.lineNumber) +
               (f.position == 0 ? "" : ", value " + std::to_string(f.position));
    if (f.position == 0)
        return "whole file";
    return (f.record == 0 ? std::string("T line") : "record " + std::to_string(f.record)) + ", value " +
           std::to_string(f.position);
}

// The findings of the k-th client (or file) checked: they follow one another, the findings of
// the year database before all of them.
bool belongsTo(const Finding& f, const CheckResult& result, std::size_t k)
{
    return f.clientId == result.clients[k] && (!result.fromFiles() || f.file == result.files[k].path);
}

std::string familyOrUnknown(std::string_view label) { return label.empty() ? "family unknown" : std::string(label); }

} // namespace

std::string TotalsText(const CheckResult& result)
{
    const FindingTotals t = Count(result.findings, static_cast<int>(result.clients.size()));
    return plural(t.errors, "error") + ", " + plural(t.warnings, "warning") + " in " +
           plural(t.clients, result.fromFiles() ? "file" : "client");
}

std::string TextReport(const CheckResult& result, std::string_view familyLabel)
{
    std::string out;
    auto add = [&out](const Finding& f) {
        out += "  " + std::string(SeverityText(f.severity)) + (f.severity == Severity::Error ? "    " : "  ") +
               where(f) + whose(f) + ": " + f.field;
        if (!f.value.empty())
            out += " \"" + EscapeControlBytes(f.value) + "\"";
        out += ": " + EscapeControlBytes(f.message) + " [" + f.ruleId + "]\n";
    };
    std::size_t next = 0;
    if (result.fromFiles())
        out += std::string(kDatabaseRulesSkipped) + "\n";
    for (; next < result.findings.size() && result.findings[next].clientId.empty(); ++next) {
        if (next == 0)
            out += "Year database\n";
        add(result.findings[next]);
    }
    for (std::size_t k = 0; k < result.clients.size(); ++k) {
        if (result.fromFiles())
            out += "File " + EscapeControlBytes(result.files[k].path) + " (client " +
                   EscapeControlBytes(result.clients[k]) + ", " + familyOrUnknown(result.files[k].familyLabel) + ")\n";
        else
            out += "Client " + EscapeControlBytes(result.clients[k]) + " (" + std::string(familyLabel) + ")\n";
        const std::size_t first = next;
        for (; next < result.findings.size() && belongsTo(result.findings[next], result, k); ++next)
            add(result.findings[next]);
        if (next == first)
            out += "  no findings\n";
    }
    // The checks give their findings in the order of their clients; a result put together in
    // another order still loses none of them.
    if (next < result.findings.size())
        out += "Other findings\n";
    for (; next < result.findings.size(); ++next)
        add(result.findings[next]);
    return out + "Totals: " + TotalsText(result) + "\n";
}

std::string CsvReport(const CheckResult& result)
{
    const bool files = result.fromFiles();
    std::string out = "client,record,position,field,severity,rule,value,message,person,form";
    out += files ? ",file,line\r\n" : "\r\n";
    for (const Finding& f : result.findings) {
        out += csvCell(f.clientId) + ',' + std::to_string(f.record) + ',' + std::to_string(f.position) + ',' +
               csvCell(f.field) + ',' + std::string(SeverityText(f.severity)) + ',' + csvCell(f.ruleId) + ',' +
               csvCell(f.value) + ',' + csvCell(f.message) + ',' + csvCell(f.person) + ',' + csvCell(f.formKey);
        if (files)
            out += ',' + csvCell(f.file) + ',' + std::to_string(f.lineNumber);
        out += "\r\n";
    }
    return out;
}

std::string JsonReport(const CheckResult& result, std::string_view familyLabel)
{
    const FindingTotals t = Count(result.findings, static_cast<int>(result.clients.size()));
    const bool files = result.fromFiles();
    std::string out = "{\n  \"family\": " + (familyLabel.empty() ? std::string("null") : jsonString(familyLabel)) +
                      ",\n  \"database_rules\": " + (files ? "\"skipped\"" : "\"checked\"") + ",\n  \"clients\": [";
    for (std::size_t i = 0; i < result.clients.size(); ++i)
        out += (i ? ", " : "") + jsonString(result.clients[i]);
    if (files) {
        out += "],\n  \"files\": [";
        for (std::size_t i = 0; i < result.files.size(); ++i) {
            const CheckedFile& file = result.files[i];
            out += std::string(i ? "," : "") + "\n    {\"path\": " + JsonFromPath(file.path) +
                   ", \"client\": " + jsonString(file.clientId) +
                   ", \"family\": " + (file.familyLabel.empty() ? std::string("null") : jsonString(file.familyLabel)) +
                   "}";
        }
        out += "\n  ";
    }
    out += "],\n  \"totals\": {\"errors\": " + std::to_string(t.errors) +
           ", \"warnings\": " + std::to_string(t.warnings) + ", \"clients\": " + std::to_string(t.clients) +
           "},\n  \"findings\": [";
    for (std::size_t i = 0; i < result.findings.size(); ++i) {
        const Finding& f = result.findings[i];
        out += std::string(i ? "," : "") + "\n    {\"client\": " + jsonString(f.clientId) +
               ", \"record\": " + std::to_string(f.record) + ", \"position\": " + std::to_string(f.position) +
               ", \"field\": " + jsonString(f.field) + ", \"severity\": " + jsonString(SeverityText(f.severity)) +
               ", \"rule\": " + jsonString(f.ruleId) + ", \"value\": " + jsonString(f.value) +
               ", \"message\": " + jsonString(f.message) + ", \"person\": " + jsonString(f.person) +
               ", \"form\": " + jsonString(f.formKey);
        if (files)
            out += ", \"file\": " + JsonFromPath(f.file) + ", \"line\": " + std::to_string(f.lineNumber);
        out += "}";
    }
    out += result.findings.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

std::string Report(const CheckResult& result, std::string_view familyLabel, ReportFormat format)
{
    switch (format) {
    case ReportFormat::Csv:
        return CsvReport(result);
    case ReportFormat::Json:
        return JsonReport(result, familyLabel);
    case ReportFormat::Text:
        break;
    }
    return TextReport(result, familyLabel);
}

} // namespace korva

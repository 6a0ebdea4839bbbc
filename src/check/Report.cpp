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
    if (f.position == 0)
        return "whole file";
    return (f.record == 0 ? std::string("T line") : "record " + std::to_string(f.record)) + ", value " +
           std::to_string(f.position);
}

} // namespace

std::string TotalsText(const CheckResult& result)
{
    const FindingTotals t = Count(result.findings, static_cast<int>(result.clients.size()));
    return plural(t.errors, "error") + ", " + plural(t.warnings, "warning") + " in " + plural(t.clients, "client");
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
    bool databaseHeader = false;
    for (const Finding& f : result.findings) {
        if (!f.clientId.empty())
            continue;
        if (!databaseHeader)
            out += "Year database\n";
        databaseHeader = true;
        add(f);
    }
    for (const std::string& id : result.clients) {
        out += "Client " + EscapeControlBytes(id) + " (" + std::string(familyLabel) + ")\n";
        bool any = false;
        for (const Finding& f : result.findings) {
            if (f.clientId == id) {
                add(f);
                any = true;
            }
        }
        if (!any)
            out += "  no findings\n";
    }
    return out + "Totals: " + TotalsText(result) + "\n";
}

std::string CsvReport(const CheckResult& result)
{
    std::string out = "client,record,position,field,severity,rule,value,message,person,form\r\n";
    for (const Finding& f : result.findings) {
        out += csvCell(f.clientId) + ',' + std::to_string(f.record) + ',' + std::to_string(f.position) + ',' +
               csvCell(f.field) + ',' + std::string(SeverityText(f.severity)) + ',' + csvCell(f.ruleId) + ',' +
               csvCell(f.value) + ',' + csvCell(f.message) + ',' + csvCell(f.person) + ',' + csvCell(f.formKey) +
               "\r\n";
    }
    return out;
}

std::string JsonReport(const CheckResult& result, std::string_view familyLabel)
{
    const FindingTotals t = Count(result.findings, static_cast<int>(result.clients.size()));
    std::string out = "{\n  \"family\": " + jsonString(familyLabel) + ",\n  \"clients\": [";
    for (std::size_t i = 0; i < result.clients.size(); ++i)
        out += (i ? ", " : "") + jsonString(result.clients[i]);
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
               ", \"form\": " + jsonString(f.formKey) + "}";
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

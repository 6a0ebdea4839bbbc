// SPDX-License-Identifier: MIT
// The three report formats on the fault clients: no whole identification number in any of
// them, and the CSV and JSON reports read back give the findings.

#include <string>
#include <vector>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include "check/CheckFixture.h"
#include "check/Report.h"

namespace korva {
namespace {

const CheckResult& faultsC()
{
    static const CheckResult result = test::CheckSample(test::FaultsSamplePath(), Family::C1095);
    return result;
}

// RFC 4180: fields separated by commas, quoted fields with doubled quotes, rows ended by CRLF.
std::vector<std::vector<std::string>> parseCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field.push_back(text[++i]);
            else if (c == '"')
                quoted = false;
            else
                field.push_back(c);
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
            ++i;
        } else {
            field.push_back(c);
        }
    }
    EXPECT_TRUE(field.empty() && rows.back().empty()) << "the last row ends with CRLF";
    rows.pop_back();
    return rows;
}

TEST(CheckReport, NoWholeIdentificationNumberInAnyFormat)
{
    // The fault client's own numbers: employer EIN, DGE EIN and employee SSNs as stored.
    const char* whole[] = {"071234567", "12345678",  "901004567",   "90112345",
                           "999999999", "955701234", "9577-01-234", "900101234"};
    for (ReportFormat format : {ReportFormat::Text, ReportFormat::Csv, ReportFormat::Json}) {
        const std::string report = Report(faultsC(), "1095-C", format);
        for (const char* tin : whole)
            EXPECT_EQ(report.find(tin), std::string::npos) << tin << " in format " << static_cast<int>(format);
        EXPECT_NE(report.find("*****4567"), std::string::npos);
        EXPECT_NE(report.find("*****9999"), std::string::npos);
    }
    for (const Finding& f : faultsC().findings) {
        if (f.field.find("SSN") != std::string::npos || f.field.find("EIN") != std::string::npos) {
            EXPECT_TRUE(f.value.empty() || f.value.rfind("*****", 0) == 0) << f.field << " " << f.value;
        }
    }
}

// A cell that a spreadsheet would take for a formula starts with a quote (see CsvCellsAreNoFormulas).
std::string defused(const std::string& value)
{
    return !value.empty() && std::string_view("=+-@").find(value.front()) != std::string_view::npos ? "'" + value
                                                                                                    : value;
}

TEST(CheckReport, CsvReadsBackAsTheFindings)
{
    const auto rows = parseCsv(CsvReport(faultsC()));
    ASSERT_EQ(rows.size(), faultsC().findings.size() + 1);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"client", "record", "position", "field", "severity", "rule", "value",
                                                 "message", "person", "form"}));
    for (std::size_t k = 0; k < faultsC().findings.size(); ++k) {
        const Finding& f = faultsC().findings[k];
        const std::vector<std::string> expected{f.clientId,
                                                std::to_string(f.record),
                                                std::to_string(f.position),
                                                f.field,
                                                std::string(SeverityText(f.severity)),
                                                f.ruleId,
                                                defused(f.value),
                                                f.message,
                                                f.person,
                                                f.formKey};
        EXPECT_EQ(rows[k + 1], expected) << k;
    }
}

TEST(CheckReport, CsvCellsAreNoFormulas)
{
    CheckResult result;
    result.clients = {"1"};
    result.findings.push_back({"printable", Severity::Warning, "1", 2, 13, "employee first name", "=HYPERLINK(\"x\")",
                               "a, \"quoted\" message", "DOE, JANE", "{1}", "", "", 0});
    const auto rows = parseCsv(CsvReport(result));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][6], "'=HYPERLINK(\"x\")");
    EXPECT_EQ(rows[1][7], "a, \"quoted\" message");
}

// The text groups each client's findings under it, the same client checked twice included; a
// finding out of the checks' order is still shown.
TEST(CheckReport, TheTextLosesNoFinding)
{
    CheckResult result;
    result.clients = {"1", "2", "1"};
    auto finding = [](const char* client, int record) {
        Finding f;
        f.ruleId = "tin-format";
        f.clientId = client;
        f.record = record;
        f.position = 18;
        f.field = "employee SSN";
        f.message = "m";
        return f;
    };
    result.findings = {finding("1", 1), finding("1", 2), finding("2", 9), finding("1", 3), finding("4", 7)};
    const std::string text = TextReport(result, "1095-C");
    const std::string e = "  error    record ";
    const std::string v = ", value 18: employee SSN: m [tin-format]\n";
    EXPECT_EQ(text, "Client 1 (1095-C)\n" + e + "1" + v + e + "2" + v + "Client 2 (1095-C)\n" + e + "9" + v +
                        "Client 1 (1095-C)\n" + e + "3" + v + "Other findings\n" + e + "7" + v +
                        "Totals: 5 errors, 0 warnings in 3 clients\n")
        << text;
}

TEST(CheckReport, JsonReadsBackAsTheFindings)
{
    const std::string json = JsonReport(faultsC(), "1095-C");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = doc.object();
    EXPECT_EQ(root["family"].toString(), "1095-C");
    const FindingTotals totals = Count(faultsC().findings, static_cast<int>(faultsC().clients.size()));
    EXPECT_EQ(root["totals"].toObject()["errors"].toInt(), totals.errors);
    EXPECT_EQ(root["totals"].toObject()["warnings"].toInt(), totals.warnings);
    EXPECT_EQ(root["clients"].toArray().size(), static_cast<qsizetype>(faultsC().clients.size()));
    const QJsonArray findings = root["findings"].toArray();
    ASSERT_EQ(findings.size(), static_cast<qsizetype>(faultsC().findings.size()));
    for (qsizetype k = 0; k < findings.size(); ++k) {
        const Finding& f = faultsC().findings[static_cast<std::size_t>(k)];
        const QJsonObject o = findings[k].toObject();
        EXPECT_EQ(o["client"].toString().toStdString(), f.clientId);
        EXPECT_EQ(o["record"].toInt(), f.record);
        EXPECT_EQ(o["position"].toInt(), f.position);
        EXPECT_EQ(o["field"].toString().toStdString(), f.field);
        EXPECT_EQ(o["severity"].toString().toStdString(), SeverityText(f.severity));
        EXPECT_EQ(o["rule"].toString().toStdString(), f.ruleId);
        EXPECT_EQ(o["message"].toString().toStdString(), f.message);
        EXPECT_EQ(o["person"].toString().toStdString(), f.person);
        EXPECT_EQ(o["form"].toString().toStdString(), f.formKey);
        if (f.value == "\xC9")
            EXPECT_EQ(o["value"].toString(), QString(QChar(0xC9))) << "Windows-1252 decoded";
        else
            EXPECT_EQ(o["value"].toString().toStdString(), f.value);
    }
}

// Every finding names whom it concerns: the form's person and its key in the year database on an I
// line, the business on the T line and on the whole file; in all three formats.
TEST(CheckReport, EveryFindingLeadsToItsPerson)
{
    const Finding* first = nullptr;
    for (const Finding& f : faultsC().findings) {
        ASSERT_FALSE(f.clientId.empty());
        EXPECT_FALSE(f.person.empty()) << f.clientId << " " << f.ruleId;
        if (f.record == 0 || f.position == 0) {
            EXPECT_EQ(f.person, f.clientId + " SERVICES INC") << f.ruleId;
            EXPECT_EQ(f.formKey, "") << f.ruleId;
        } else {
            EXPECT_EQ(f.formKey, "{" + f.clientId + "-" + std::to_string(f.record) + "}") << f.ruleId;
        }
        if (f.clientId == "FAULTC" && f.record == 1)
            first = &f;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->person, "ADAMS, ANN");
    EXPECT_NE(TextReport(faultsC(), "1095-C").find("record 1, value 18 (ADAMS, ANN; form {FAULTC-1}): employee SSN"),
              std::string::npos);
    EXPECT_NE(CsvReport(faultsC()).find(",\"ADAMS, ANN\",{FAULTC-1}\r\n"), std::string::npos);
    EXPECT_NE(JsonReport(faultsC(), "1095-C").find("\"person\": \"ADAMS, ANN\", \"form\": \"{FAULTC-1}\""),
              std::string::npos);
}

} // namespace
} // namespace korva

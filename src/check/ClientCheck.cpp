// SPDX-License-Identifier: MIT
#include "check/ClientCheck.h"

#include <algorithm>
#include <array>

#include "check/LineRules.h"
#include "check/Sites.h"
#include "check/ValueRules.h"
#include "db/Schema.h"
#include "transmittal/TransmittalFile.h"

namespace korva {

namespace {

std::string message(std::string_view text, std::string_view detail)
{
    std::string message(text);
    if (!detail.empty())
        message += " (" + std::string(detail) + ")";
    return message;
}

// Whom a line concerns: the business on the T line, the form's person on an I line, as written.
std::string personOf(const LineValues& values, Family family, LineKind kind)
{
    const bool c = family == Family::C1095;
    if (kind == LineKind::T)
        return std::string(values.at(c ? TLineC::kEmployerName : TLineB::kIssuer + BusinessPart::kName1));
    const std::string_view last = values.at(c ? ILineC::kLastName : ILineB::kLastName);
    const std::string_view first = values.at(c ? ILineC::kFirstName : ILineB::kFirstName);
    if (last.empty() || first.empty())
        return std::string(last) + std::string(first);
    return std::string(last) + ", " + std::string(first);
}

} // namespace

ClientCheck::ClientCheck(Family family, std::string clientId, std::vector<Finding>& findings)
    : m_family(family)
    , m_clientId(std::move(clientId))
    , m_findings(findings)
    , m_firstFinding(findings.size())
{
    for (const Site& site : Sites()) {
        if (site.family == family)
            m_sites[site.line == LineKind::T ? 0 : 1].push_back(&site);
    }
    for (const ValueRule& rule : ValueRules()) {
        const auto kind = static_cast<std::size_t>(rule.kind);
        if (m_rulesByKind.size() <= kind)
            m_rulesByKind.resize(kind + 1);
        m_rulesByKind[kind].push_back(&rule);
    }
    for (const LineRule& rule : LineRules()) {
        if (rule.family == family)
            m_lineRules[rule.line == LineKind::T ? 0 : 1].push_back(&rule);
    }
}

void ClientCheck::line(std::string_view finished, std::string_view formKey, int fileLine)
{
    ++m_record;
    m_fileLine = fileLine;
    m_bytes += static_cast<std::int64_t>(finished.size()) + 2; // carriage return and line feed
    const LineValues values(finished);
    const LineKind kind = m_record == 0 ? LineKind::T : LineKind::I;
    m_line = finished;
    m_person = personOf(values, m_family, kind);
    m_formKey = formKey;
    if (kind == LineKind::T)
        m_business = m_person;
    checkSites(values, kind);
    checkLineRules(values, kind);
    if (kind == LineKind::I && m_family == Family::C1095)
        checkDuplicateSsn(values);
    if (kind == LineKind::I) {
        const int corrected = m_family == Family::C1095 ? ILineC::kCorrected : ILineB::kCorrected;
        if (values.at(corrected) == "1") {
            if (m_correctedRecords.empty()) {
                m_firstCorrected = {m_person, m_formKey};
                m_firstCorrectedLine = finished;
                m_firstCorrectedFileLine = fileLine;
            }
            m_correctedRecords.push_back(m_record);
        } else
            ++m_originals;
    }
}

void ClientCheck::checkSites(const LineValues& values, LineKind kind)
{
    const LineLayout& layout = LayoutOf(m_family, kind);
    const int groups = layout.groupCount(values.size());
    const auto& printable = m_rulesByKind[static_cast<std::size_t>(ValueKind::Text)];
    // Whether the line fills the sites of each condition, asked once per condition and line.
    std::array<signed char, kSiteWhenCount> applies;
    applies.fill(-1);
    for (const Site* site : m_sites[kind == LineKind::T ? 0 : 1]) {
        signed char& known = applies[static_cast<std::size_t>(site->when)];
        if (known < 0)
            known = SiteApplies(site->when, m_family, values) ? 1 : 0;
        if (known == 0)
            continue;
        const auto& own = m_rulesByKind[static_cast<std::size_t>(site->kind)];
        const int repeats = site->inGroup ? groups : 1;
        for (int g = 0; g < repeats; ++g) {
            const int position = site->inGroup ? layout.groupPosition(g, site->position) : site->position;
            const std::string_view value = values.at(position);
            auto apply = [&](const ValueRule* rule) {
                if (rule->applies == Applies::Required ? !site->required : value.empty())
                    return;
                if (const auto detail = rule->test(value))
                    report(rule->id, rule->severity, site->perForm, position, SiteField(*site, g), value,
                           IsTinKind(site->kind), message(rule->message, *detail));
            };
            if (site->kind != ValueKind::Text) {
                for (const ValueRule* rule : own)
                    apply(rule);
            }
            for (const ValueRule* rule : printable)
                apply(rule);
        }
    }
}

void ClientCheck::checkLineRules(const LineValues& values, LineKind kind)
{
    std::vector<LineHit> hits;
    for (const LineRule* rule : m_lineRules[kind == LineKind::T ? 0 : 1]) {
        hits.clear();
        rule->test(values, hits);
        for (const LineHit& hit : hits)
            report(rule->id, rule->severity, true, hit.position, hit.field, hit.value, hit.tin,
                   message(rule->message, hit.detail));
    }
}

void ClientCheck::checkDuplicateSsn(const LineValues& values)
{
    const std::string_view ssn = values.at(ILineC::kTin);
    if (ssn.empty())
        return;
    const auto [it, first] = m_ssnRecords.emplace(std::string(ssn), m_record);
    if (!first)
        report("ssn-duplicate", Severity::Warning, true, ILineC::kTin, "employee SSN", ssn, true,
               "The same employee SSN is on another form of this file (record " + std::to_string(it->second) + ")");
}

// The IRS takes corrected forms in a transmission of their own: a file that holds both is
// accepted, but its corrections are not processed as such.
void ClientCheck::checkCorrectedBesideOriginals()
{
    if (m_correctedRecords.empty() || m_originals == 0)
        return;
    constexpr std::size_t kListed = 10;
    std::string records;
    for (std::size_t k = 0; k < m_correctedRecords.size() && k < kListed; ++k)
        records += (k == 0 ? "" : ", ") + std::to_string(m_correctedRecords[k]);
    if (m_correctedRecords.size() > kListed)
        records += " and " + std::to_string(m_correctedRecords.size() - kListed) + " more";
    const int position = m_family == Family::C1095 ? ILineC::kCorrected : ILineB::kCorrected;
    m_person = m_firstCorrected.first;
    m_formKey = m_firstCorrected.second;
    m_line = m_firstCorrectedLine;
    m_fileLine = m_firstCorrectedFileLine;
    report("corrected-mixed", Severity::Warning, true, position, "corrected form", "1", false,
           "Corrected forms stand beside original ones; the IRS takes corrections in a file of their own "
           "(corrected: record " +
               records + "; " + std::to_string(m_originals) + " original)",
           m_correctedRecords.front());
}

void ClientCheck::finish()
{
    checkCorrectedBesideOriginals();
    // The rules on the whole file concern the business.
    m_person = m_business;
    m_formKey.clear();
    m_line = {};
    // The run refuses such a client before it reads it: the check says so, in the run's words.
    const std::string refusal = ClientIdRefusal(m_clientId, NamesOf(m_family).formText);
    if (!refusal.empty())
        report("file-name", Severity::Error, true, 0, "client id", m_clientId, false,
               "No transmittal file can be written for this client: " + refusal);
    const std::int64_t bytes = m_fileSize >= 0 ? m_fileSize : m_bytes;
    const std::string size = std::to_string(bytes) + " bytes";
    if (bytes >= kFileSizeLimit)
        report("file-too-large", Severity::Error, true, 0, "transmittal file", {}, false,
               message("The District takes no file of 250 MB or more", size));
    else if (bytes >= kFileSizeWarning)
        report("file-large", Severity::Warning, true, 0, "transmittal file", {}, false,
               message("The file is close to the District's limit of 250 MB", size));
    std::stable_sort(m_findings.begin() + static_cast<std::ptrdiff_t>(m_firstFinding), m_findings.end(),
                     [](const Finding& a, const Finding& b) {
                         return a.record != b.record ? a.record < b.record : a.position < b.position;
                     });
}

void ClientCheck::report(std::string_view ruleId, Severity severity, bool perForm, int position, std::string_view field,
                         std::string_view value, bool tin, std::string message, int record)
{
    if (record < 0)
        record = m_record;
    std::string key(ruleId);
    key.append(1, '\0').append(field).append(1, '\0').append(value).append(1, '\0');
    key += perForm ? std::to_string(record) : std::string("client");
    if (!m_reported.insert(std::move(key)).second)
        return;
    Finding f;
    f.ruleId = std::string(ruleId);
    f.severity = severity;
    f.clientId = m_clientId;
    f.record = position == 0 ? 0 : record;
    f.position = position;
    f.field = std::string(field);
    f.value = tin ? MaskTin(value) : std::string(value);
    f.message = std::move(message);
    f.person = m_person;
    f.formKey = m_formKey;
    if (position != 0) {
        f.lineNumber = m_fileLine;
        if (m_keepLines)
            f.line = m_line;
    }
    m_findings.push_back(std::move(f));
}

} // namespace korva

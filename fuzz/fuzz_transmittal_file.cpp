// SPDX-License-Identifier: MIT
// The check of a written transmittal file read back, on any bytes: the reader and the file check
// never crash nor throw, keep at most their cap of a line, and every finding they give names the
// file and a line that is in it (or the whole file); the three report formats are made of it.
//
// An input is one byte of settings, then the file's bytes. The settings: the low three bits pick
// the reader's cap (0: the program's own, 1 MiB; k: 64 << k bytes), the next two the file's name
// (a 1095-C name, a 1095-B name, a name of another program, a 1095-C name in a folder).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "check/FileCheck.h"
#include "check/Report.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned settings = data[0];
    korva::FileCheckOptions options;
    if ((settings & 7U) != 0)
        options.maxLineBytes = std::size_t{64} << (settings & 7U);
    static const char* const kNames[] = {"F1_2019_1095C_DC.txt", "F1_2019_1095B_DC.txt", "FROM-ELSEWHERE.TXT",
                                         "out/F1_2019_1095C_DC.txt"};
    const std::string name = kNames[(settings >> 3U) & 3U];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::istringstream in(bytes);
    korva::CheckResult result;
    korva::CheckedFile file = korva::CheckTransmittalStream(in, name, result.findings, options);
    const long lines = std::count(bytes.begin(), bytes.end(), '\n') + (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
    for (const korva::Finding& f : result.findings) {
        require(!f.ruleId.empty() && !f.message.empty() && !f.clientId.empty());
        require(f.file == name);
        require(f.lineNumber >= 0 && f.lineNumber <= lines);
        require(f.record >= 0 && f.position >= 0);
        require(f.line.size() <= options.maxLineBytes);
    }
    require(file.familyLabel.empty() || korva::FamilyOfLabel(file.familyLabel).has_value());

    result.clients.push_back(file.clientId);
    result.files.push_back(std::move(file));
    const std::string label = result.files.front().familyLabel;
    require(korva::TextReport(result, label).find("Totals: ") != std::string::npos);
    require(korva::CsvReport(result).ends_with("\r\n"));
    require(korva::JsonReport(result, label).ends_with("}\n"));
    return 0;
}

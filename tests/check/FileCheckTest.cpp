// SPDX-License-Identifier: MIT
// The check of written transmittal files read back: it agrees with the check from the year
// database on the files the run writes, and reports a file off the layout line by line.

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "check/CheckFixture.h"
#include "check/FileCheck.h"
#include "check/LineValues.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "run/RecordingHost.h"
#include "support/TempDir.h"
#include "transmittal/Layout.h"
#include "transmittal/RecordLine.h"
#include "transmittal/TransmittalFile.h"
#include "transmittal/TransmittalRun.h"
#include "util/Errors.h"

namespace korva {
namespace {

using test::TempDir;

// What a finding says about a line, the same whether the line was built or read back (the form
// key is known only to the database, the line number only to the file).
auto said(const Finding& f)
{
    return std::tie(f.ruleId, f.severity, f.clientId, f.record, f.position, f.field, f.value, f.message, f.person,
                    f.line);
}

// Every client of the faults sample, of both families: written by the run, then checked from
// the database and from its file.
TEST(FileCheck, AgreesWithTheDatabaseCheckOnTheFilesTheRunWrites)
{
    TempDir dir;
    int compared = 0;
    for (Family family : kFamilies) {
        YearDatabase db;
        db.setFileName(test::FaultsSamplePath());
        YearQueries queries(db);
        test::RecordingHost host;
        WriteAllTransmittals(db, queries, host, family, FolderText(dir.path().string()));
        const CheckResult fromDatabase = test::CheckSample(test::FaultsSamplePath(), family);
        std::vector<std::string> paths;
        for (const std::string& id : fromDatabase.clients)
            paths.push_back(dir.file(TransmittalFileName(id, NamesOf(family).formText)));
        const CheckResult fromFiles = CheckTransmittalFiles(paths);
        ASSERT_EQ(fromFiles.clients, fromDatabase.clients);
        ASSERT_EQ(fromFiles.findings.size(), fromDatabase.findings.size()) << NamesOf(family).label;
        for (std::size_t k = 0; k < fromFiles.findings.size(); ++k) {
            const Finding& file = fromFiles.findings[k];
            const Finding& built = fromDatabase.findings[k];
            EXPECT_EQ(said(file), said(built)) << built.clientId << " " << built.ruleId << " record " << built.record;
            EXPECT_EQ(file.lineNumber, file.position == 0 ? 0 : file.record + 1) << file.ruleId;
            EXPECT_EQ(file.file, dir.file(TransmittalFileName(file.clientId, NamesOf(family).formText)));
            EXPECT_TRUE(file.formKey.empty());
        }
        for (const CheckedFile& checked : fromFiles.files)
            EXPECT_EQ(checked.familyLabel, NamesOf(family).label);
        compared += static_cast<int>(fromFiles.findings.size());
    }
    EXPECT_GT(compared, 40); // the planted faults of both families
}

// A small clean 1095-C file of the sample: its T line (counting three forms) and three I lines.
std::vector<std::string> cleanLines()
{
    static const std::vector<std::string> lines = [] {
        TempDir dir;
        YearDatabase db;
        db.setFileName(test::FaultsSamplePath());
        YearQueries queries(db);
        test::RecordingHost host;
        WriteTransmittals(db, queries, host, Family::C1095, {{"101", true}}, FolderText(dir.path().string()));
        std::istringstream in(test::ReadFileBytes(dir.file("101_2019_1095C_DC.txt")));
        std::vector<std::string> read;
        for (std::string line; read.size() < 4 && std::getline(in, line);)
            read.push_back(line.substr(0, line.size() - 1)); // without its CR
        test::Values t = WrittenValues(read[0]);
        t[TLineC::kFormsInFile - 1] = "3";
        read[0] = test::Join(t);
        return read;
    }();
    return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n")
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + end;
    return bytes;
}

// The findings of the layout, as "rule@line" (":position" where the finding names a value).
std::string layoutFindings(const std::string& bytes, const std::string& name, CheckedFile* checked = nullptr)
{
    static const std::set<std::string> layoutRules{
        "file-empty",    "file-family",   "file-family-mismatch", "file-name-form", "t-line-first",
        "t-line-second", "record-type",   "line-values",          "line-closing",   "line-end",
        "line-byte",     "line-too-long", "forms-in-file"};
    std::istringstream in(bytes);
    std::vector<Finding> findings;
    const CheckedFile file = CheckTransmittalStream(in, name, findings);
    if (checked)
        *checked = file;
    std::string text;
    for (const Finding& f : findings) {
        if (!layoutRules.contains(f.ruleId))
            continue;
        text += (text.empty() ? "" : " ") + f.ruleId + "@" + std::to_string(f.lineNumber);
        if (f.position > 0)
            text += ":" + std::to_string(f.position);
    }
    return text;
}

TEST(FileCheck, AFileOffTheLayoutIsReportedLineByLine)
{
    const std::string name = "101_2019_1095C_DC.txt";
    const std::vector<std::string> clean = cleanLines();
    ASSERT_EQ(clean.size(), 4u);
    const std::string& t = clean[0];
    const std::string& i1 = clean[1];
    const std::string& i2 = clean[2];
    const std::string& i3 = clean[3];
    std::string withNul = i1;
    withNul.insert(withNul.find('|', 2) + 1, 1, '\0'); // in value 3
    std::string mergedValues = i2;
    mergedValues.erase(mergedValues.find('|', 2), 1); // values 2 and 3 run together
    const std::string otherClosing = i3.substr(0, i3.size() - 2) + "1|";
    const std::string noFinalBar = i3.substr(0, i3.size() - 1);
    const std::string overLong = "I|" + std::string(TransmittalFileReader::kMaxLineBytes, 'X') + "|";
    const std::string bFile = "101_2019_1095B_DC.txt";
    const std::string formsAt = std::to_string(TLineC::kFormsInFile);
    // The positions at the end of a line (the lines hold covered individuals' groups).
    const auto after = [](const std::string& line, int offset) {
        return std::to_string(LineValues(line).size() + offset);
    };

    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"clean", joined(clean), name, ""},
        {"empty file", "", name, "file-empty@0"},
        {"line feeds alone", joined(clean, "\n"), name, "line-end@1 line-end@2 line-end@3 line-end@4"},
        {"last line without its end", joined(clean).substr(0, joined(clean).size() - 2), name, "line-end@4"},
        {"an I line before the T line", joined({i1, t, i2, i3}), name, "t-line-first@1:1 t-line-second@2:1"},
        {"no T line", joined({i1, i2, i3}), name, "t-line-first@1:1"},
        {"a second T line", joined({t, i1, i2, i3, t}), name, "forms-in-file@1:" + formsAt + " t-line-second@5:1"},
        {"a form missing", joined({t, i1, i2}), name, "forms-in-file@1:" + formsAt},
        {"a value missing", joined({t, i1, mergedValues, i3}), name, "line-values@3"},
        {"a NUL byte", joined({t, withNul, i2, i3}), name, "line-byte@2:3"},
        {"a carriage return inside a line", joined({t, i1 + "\r" + i2, i3}), name,
         "forms-in-file@1:" + formsAt + " line-byte@2:" + after(i1, 1)},
        {"an empty line", joined({t, i1, "", i2, i3}), name, "forms-in-file@1:" + formsAt + " record-type@3:1"},
        {"not a record type", joined({t, i1, "X" + i2.substr(1), i3}), name, "record-type@3:1"},
        {"other closing values", joined({t, i1, i2, otherClosing}), name, "line-closing@4:" + after(i3, -1)},
        {"no closing bar", joined({t, i1, i2, noFinalBar}), name, "line-closing@4:" + after(i3, 0)},
        {"an over-long line, then the next line read", joined({t, overLong, i1 + "|", i2}), name,
         "line-too-long@2 line-values@3"},
        {"a T line that fits no layout", joined({t + "|", i1}), name, "line-values@1"},
        {"the name says 1095-B", joined(clean), bFile, "file-family-mismatch@1"},
        {"a name of its own", joined(clean), "checked.txt", "file-name-form@0"},
        {"no family known", joined({"hello", i1}), "checked.txt", "file-name-form@0 t-line-first@1:1 file-family@1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layoutFindings(c.bytes, c.name), c.expected) << c.what;
}

// A finding of the layout stands at its line's record, as the findings of the rules on that line.
TEST(FileCheck, LayoutFindingsTakeTheRecordOfTheirLine)
{
    std::istringstream in(joined(cleanLines(), "\n"));
    std::vector<Finding> findings;
    CheckTransmittalStream(in, "101_2019_1095C_DC.txt", findings);
    ASSERT_EQ(findings.size(), 4u);
    for (const Finding& f : findings)
        EXPECT_EQ(f.record, f.lineNumber - 1) << f.ruleId;
}

// The family comes from the T line when the name says another, and from the name when the T line
// cannot say; the client from the name, or the whole name when it is none of the run's.
TEST(FileCheck, FamilyAndClientOfAFile)
{
    const std::string c = joined(cleanLines());
    CheckedFile checked;
    layoutFindings(c, "/x/101_2019_1095B_DC.txt", &checked);
    EXPECT_EQ(checked.familyLabel, "1095-C");
    EXPECT_EQ(checked.clientId, "101");
    layoutFindings(joined({cleanLines()[1]}), "A_B_2019_1095C_DC.txt", &checked);
    EXPECT_EQ(checked.familyLabel, "1095-C");
    EXPECT_EQ(checked.clientId, "A_B");
    layoutFindings(c, "/x/y/FROM-ELSEWHERE.TXT", &checked);
    EXPECT_EQ(checked.clientId, "FROM-ELSEWHERE.TXT");
    EXPECT_EQ(checked.familyLabel, "1095-C");
    layoutFindings("junk\r\n", "junk.txt", &checked);
    EXPECT_EQ(checked.familyLabel, "");
    EXPECT_FALSE(ParseTransmittalFileName("_2019_1095C_DC.txt"));
}

// The reader keeps at most its cap of a line, whatever the file holds, and counts every byte.
TEST(FileCheck, TheReaderKeepsAtMostItsCapOfALine)
{
    const std::string bytes = std::string(10000, 'A') + "\r\nB\nC\r";
    std::istringstream in(bytes);
    TransmittalFileReader reader(in, 100);
    FileLine line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_TRUE(line.tooLong);
    EXPECT_EQ(line.length, 10000);
    EXPECT_EQ(line.text.size(), 100u);
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.text, "B");
    EXPECT_EQ(line.end, FileLine::End::Lf);
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.text, "C\r");
    EXPECT_EQ(line.end, FileLine::End::None);
    EXPECT_EQ(line.number, 3);
    EXPECT_FALSE(reader.next(line));
    EXPECT_EQ(reader.bytesRead(), static_cast<std::int64_t>(bytes.size()));
}

TEST(FileCheck, AFileThatCannotBeReadEndsTheCheck)
{
    TempDir dir;
    EXPECT_THROW(CheckTransmittalFiles({dir.file("none_2019_1095C_DC.txt")}), KorvaError);
    EXPECT_THROW(CheckTransmittalFiles({dir.path().string()}), KorvaError);
}

} // namespace
} // namespace korva

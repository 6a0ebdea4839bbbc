// SPDX-License-Identifier: MIT
#include "transmittal/Layout.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "sampledb/SampleGenerator.h"
#include "support/TempDir.h"
#include "transmittal/ClientLines.h"
#include "transmittal/ClientList.h"
#include "util/Dialogs.h"

namespace korva {
namespace {

class QuietDialogs : public Dialogs {
    void beep(BeepKind) override {}
    int messageBox(const std::string&, const std::string&, unsigned) override { return IdOk; }
    bool confirm(const std::string&) override { return false; }
    void error(const std::string& text) override { throw std::runtime_error(text); }
};

// Every line of every client of the demo sample with its fault clients, as the builders gave it.
struct Built {
    Family family;
    LineKind kind;
    Fields fields;
};

class Collect : public LineConsumer {
public:
    Family family = Family::B1095;
    std::vector<Built> lines;
    void clientOpened(const std::string&, int) override {}
    void lineBuilt(BuiltLine& built) override
    {
        lines.push_back({family, built.recordNumber == 0 ? LineKind::T : LineKind::I, built.fields});
    }
};

const std::vector<Built>& sampleLines()
{
    static const std::vector<Built> lines = [] {
        test::TempDir dir;
        const std::string path = dir.file("FW2019.abs");
        sample::SampleOptions options = sample::DemoOptions();
        options.withFaults = true;
        sample::WriteSample(path, options);
        YearDatabase db;
        db.setFileName(path);
        YearQueries q(db);
        QuietDialogs dialogs;
        Collect collect;
        for (Family family : kFamilies) {
            collect.family = family;
            for (const ClientListEntry& entry : ListClients(db, q.ABSQuery1, NamesOf(family).masterPrefix))
                BuildClientLines(db, q, family, entry.id, dialogs, collect);
        }
        return collect.lines;
    }();
    return lines;
}

// The builders put every value through LineWriter, which refuses one out of its place: that the
// sample builds at all says each position was filled once and in order. Here each line is also
// measured against its description: the fixed values, whole groups, the closing values, and no
// value longer than the width the description gives it. The branches of the layouts must all
// have been taken, or the agreement would be shown for part of them only.
TEST(Layout, EveryBuiltLineIsItsDescriptionFilledInOrder)
{
    using P = AddressPart;
    const std::map<std::string, std::function<bool(const Built&)>> branches = {
        {"1095-C corrected form", [](const Built& b) { return b.fields[ILineC::kCorrected - 1] == "1"; }},
        {"1095-C foreign address",
         [](const Built& b) { return !b.fields[ILineC::kAddress + P::kForeignCity - 1].empty(); }},
        {"1095-C covered individuals", [](const Built& b) { return b.fields[ILineC::kSelfInsured - 1] == "1"; }},
        {"1094-C designated entity",
         [](const Built& b) { return b.fields[TLineC::kDge + BusinessPart::kEntityType - 1] == "BUS"; }},
        {"1094-C ALE members",
         [](const Built& b) { return static_cast<int>(b.fields.size()) > TLineC::kFixedValues + 2; }},
        {"1094-C not authoritative", [](const Built& b) { return b.fields[TLineC::kAuthoritative - 1] == "0"; }},
        {"1095-B corrected form", [](const Built& b) { return b.fields[ILineB::kCorrected - 1] == "1"; }},
        {"1095-B foreign address",
         [](const Built& b) { return !b.fields[ILineB::kAddress + P::kForeignCity - 1].empty(); }},
        {"1095-B sponsor", [](const Built& b) { return b.fields[ILineB::kSponsorEntityType - 1] == "BUS"; }},
        {"1095-B covered individuals",
         [](const Built& b) { return static_cast<int>(b.fields.size()) > ILineB::kFixedValues + 2; }},
    };
    std::map<std::string, int> taken;
    for (const Built& built : sampleLines()) {
        const LineLayout& layout = LayoutOf(built.family, built.kind);
        const int size = static_cast<int>(built.fields.size());
        const int groups = layout.groupCount(size);
        ASSERT_EQ(size, layout.fixedValues() + groups * layout.groupSize() + 2) << built.fields[1];
        EXPECT_EQ(built.fields[static_cast<std::size_t>(size - 2)], layout.closingValues()[0]);
        EXPECT_EQ(built.fields[static_cast<std::size_t>(size - 1)], layout.closingValues()[1]);
        for (int p = 1; p <= layout.fixedValues(); ++p) {
            const int width = layout.at(p).width;
            const std::string& value = built.fields[static_cast<std::size_t>(p - 1)];
            if (width > 0) {
                EXPECT_LE(static_cast<int>(value.size()), width) << layout.at(p).meaning << ": " << value;
            }
        }
        const bool c = built.family == Family::C1095;
        for (const auto& [name, applies] : branches) {
            const bool sameKind = (name.find("1094") == 0) == (built.kind == LineKind::T);
            const bool sameFamily = (name.find(c ? "-C" : "-B") != std::string::npos);
            if (sameKind && sameFamily && applies(built))
                ++taken[name];
        }
    }
    for (const auto& [name, applies] : branches)
        EXPECT_GT(taken[name], 0) << "the sample never takes the branch: " << name;
}

// The builders' faults that LineWriter refuses: a value left out, one put twice, a group cut
// short or opened among the fixed values, the closing values too early.
TEST(Layout, WriterRefusesAValueOutOfItsPlace)
{
    const LineLayout& t = LayoutOf(Family::B1095, LineKind::T);
    const LineLayout& i = LayoutOf(Family::C1095, LineKind::I);
    auto fixed = [](LineWriter& line, int upTo) { line.emptyUntil(upTo); };
    const std::map<std::string, std::pair<const LineLayout*, std::function<void(LineWriter&)>>> faults = {
        {"value left out", {&t, [](LineWriter& line) { line.put(TLineB::kTaxYear, "2019"); }}},
        {"value put twice",
         {&t,
          [](LineWriter& line) {
              line.put(TLineB::kRecordType, "T");
              line.put(TLineB::kRecordType, "T");
          }}},
        {"empty values backwards",
         {&t,
          [](LineWriter& line) {
              line.emptyUntil(TLineB::kContact);
              line.emptyUntil(TLineB::kIssuer);
          }}},
        {"closing too early",
         {&t,
          [&](LineWriter& line) {
              fixed(line, TLineB::kFormsInFile);
              line.close();
          }}},
        {"value beyond the fixed ones",
         {&t,
          [&](LineWriter& line) {
              fixed(line, TLineB::kFixedValues + 1);
              line.put(TLineB::kFixedValues + 1, "X");
          }}},
        {"group among the fixed values", {&i, [](LineWriter& line) { line.openGroup(); }}},
        {"group on a line without groups",
         {&t,
          [&](LineWriter& line) {
              fixed(line, TLineB::kFixedValues + 1);
              line.openGroup();
          }}},
        {"group cut short",
         {&i,
          [&](LineWriter& line) {
              fixed(line, ILineC::kFixedValues + 1);
              line.openGroup();
              line.put(CoveredCPart::kFirstName, "A");
              line.closeGroup();
          }}},
        {"closing inside a group",
         {&i,
          [&](LineWriter& line) {
              fixed(line, ILineC::kFixedValues + 1);
              line.openGroup();
              line.close();
          }}},
    };
    for (const auto& [name, fault] : faults) {
        Fields fields;
        LineWriter line(*fault.first, fields);
        EXPECT_THROW(fault.second(line), std::logic_error) << name;
    }
    // The same steps in their places pass: a group of the right size, then the closing values.
    Fields fields;
    LineWriter line(i, fields);
    line.emptyUntil(ILineC::kFixedValues + 1);
    line.openGroup();
    line.emptyUntil(CoveredCPart::kSize);
    line.closeGroup();
    line.close();
    EXPECT_EQ(fields.size(), static_cast<std::size_t>(ILineC::kFixedValues + CoveredCPart::kSize + 2));
}

// What a position means on a line with groups: the fixed values, each group's values under its
// number, the closing values; nothing beyond the line.
TEST(Layout, MeaningOfEveryPositionOfALineWithGroups)
{
    const LineLayout& layout = LayoutOf(Family::C1095, LineKind::T);
    const int size = layout.fixedValues() + 2 * layout.groupSize() + 2;
    for (int p = 1; p <= size; ++p)
        EXPECT_FALSE(layout.meaningAt(p, size).empty()) << p;
    EXPECT_EQ(layout.meaningAt(TLineC::kEmployerEin, size), "employer EIN");
    EXPECT_EQ(layout.meaningAt(layout.groupPosition(1, BusinessPart::kEin), size), "ALE member 2 EIN");
    EXPECT_EQ(layout.meaningAt(size, size), "closing value");
    EXPECT_EQ(layout.meaningAt(size + 1, size), "");
    EXPECT_EQ(layout.meaningAt(0, size), "");
}

} // namespace
} // namespace korva

// SPDX-License-Identifier: MIT
#include "check/CheckFixture.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "check/ClientCheck.h"
#include "db/Sqlite.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "support/TempDir.h"
#include "transmittal/ClientLines.h"
#include "transmittal/ClientList.h"
#include "util/Dialogs.h"
#include "util/Text.h"

namespace korva::test {

namespace {

struct Sample {
    TempDir dir;
    std::string path = dir.file("FW2019.abs");
    std::vector<sample::PlantedFault> faults;
    Sample()
    {
        sample::SampleOptions o = sample::DemoOptions();
        o.withFaults = true;
        faults = sample::WriteSample(path, o).faults;
    }
};

Sample& theSample()
{
    static Sample sample;
    return sample;
}

class NoProgress : public CheckProgress {
    void clientStarted(const std::string&, int) override {}
    void formChecked() override {}
};

// A client that is not found is the check's error: the test sees it as one.
class ThrowingDialogs : public Dialogs {
    void beep(BeepKind) override {}
    int messageBox(const std::string&, const std::string&, unsigned) override { return IdOk; }
    bool confirm(const std::string&) override { return false; }
    void error(const std::string& text) override { throw std::runtime_error(text); }
};

class Collect : public LineConsumer {
public:
    std::vector<Values> lines;
    void clientOpened(const std::string&, int) override {}
    void lineBuilt(BuiltLine& built) override { lines.push_back(built.writtenValues()); }
};

std::vector<Values> linesOf(YearDatabase& db, YearQueries& q, Family family, const std::string& id)
{
    ThrowingDialogs dialogs;
    Collect collect;
    BuildClientLines(db, q, family, id, dialogs, collect);
    return collect.lines;
}

BaseLines findBase()
{
    YearDatabase db;
    db.setFileName(FaultsSamplePath());
    YearQueries q(db);
    BaseLines base;
    auto at = [](const Values& v, int p) { return v[static_cast<std::size_t>(p - 1)]; };
    for (int id = 100; id < 112; ++id) {
        const Family family = id < 106 ? Family::C1095 : Family::B1095;
        const auto lines = linesOf(db, q, family, std::to_string(id));
        for (std::size_t k = 1; k < lines.size(); ++k) {
            const Values& i = lines[k];
            const bool plain = at(i, 3) == "0";
            if (family == Family::C1095 && plain && at(i, 25).empty() && at(i, 89) == "0" && base.cI.empty())
                base.cI = i;
            if (family == Family::B1095 && plain && at(i, 30).empty() && at(i, 42).empty() && base.bI.empty())
                base.bI = i;
        }
        if (family == Family::C1095 && at(lines[0], 33).empty() && at(lines[0], 56) == "2" && base.cT.empty())
            base.cT = lines[0];
        if (family == Family::B1095 && base.bT.empty())
            base.bT = lines[0];
    }
    if (base.cT.empty() || base.cI.empty() || base.bT.empty() || base.bI.empty())
        throw std::runtime_error("the sample holds no plain line of some kind");
    return base;
}

} // namespace

const std::string& FaultsSamplePath() { return theSample().path; }

const std::vector<sample::PlantedFault>& PlantedFaults() { return theSample().faults; }

CheckResult CheckSample(const std::string& path, Family family, const std::vector<std::string>& ids)
{
    YearDatabase db;
    db.setFileName(path);
    YearQueries q(db);
    if (!ids.empty())
        return CheckOn(db, q, family, ids);
    std::vector<std::string> tables;
    ClientTables(db, NamesOf(family).masterPrefix, tables);
    NoProgress progress;
    ThrowingDialogs dialogs;
    return CheckAllClients(db, q, family, tables, dialogs, progress);
}

CheckResult CheckOn(YearDatabase& db, YearQueries& q, Family family, const std::vector<std::string>& ids)
{
    NoProgress progress;
    ThrowingDialogs dialogs;
    return CheckClients(db, q, family, ids, dialogs, progress);
}

void DamageFirstPageOf(const std::string& path, const std::string& table)
{
    std::int64_t page = 0;
    {
        YearDatabase db;
        db.setFileName(path);
        const sqlite::Statement root = db.prepare("SELECT rootpage FROM sqlite_master WHERE name = ?1");
        root.bindText(1, table);
        if (!root.step())
            throw std::runtime_error("no table " + table);
        page = root.integer(0);
    }
    constexpr std::int64_t kPageSize = 1024; // the file format's pages
    std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp((page - 1) * kPageSize + 100);
    bytes.write("damage", 6);
    if (!bytes)
        throw std::runtime_error("cannot damage " + path);
}

const BaseLines& Base()
{
    static const BaseLines base = findBase();
    return base;
}

std::string Join(const Values& values)
{
    std::string line;
    for (const std::string& v : values)
        line += v + "|";
    return line;
}

std::set<std::string> RulesOf(Family family, const Values& t, const Values& i)
{
    std::vector<Finding> findings;
    ClientCheck check(family, "T1", findings);
    check.line(Join(t));
    check.line(Join(i));
    check.finish();
    std::set<std::string> ids;
    for (const Finding& f : findings)
        ids.insert(f.ruleId);
    return ids;
}

std::set<RuleFound> FindingsOf(Family family, const Values& t, const std::vector<Values>& iLines)
{
    std::vector<Finding> findings;
    ClientCheck check(family, "T1", findings);
    check.line(Join(t));
    for (const Values& i : iLines)
        check.line(Join(i));
    check.finish();
    std::set<RuleFound> found;
    for (const Finding& f : findings)
        found.insert({f.ruleId, f.severity});
    return found;
}

Changes Plus(Changes a, const Changes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

LineMaker ValidLine(Family family, LineKind kind, Changes changes)
{
    return [family, kind, changes = std::move(changes)] {
        const BaseLines& base = Base();
        const bool c = family == Family::C1095;
        const Values& valid = kind == LineKind::T ? (c ? base.cT : base.bT) : (c ? base.cI : base.bI);
        return Changed(valid, changes);
    };
}

std::string RowName(const std::string& name)
{
    std::string out;
    bool wordStart = true;
    for (char c : name) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum)
            out.push_back(wordStart ? UpperAZ(c) : c);
        wordStart = !alnum;
    }
    return out;
}

Values Changed(Values values, const Changes& changes)
{
    for (const auto& [position, value] : changes) {
        if (static_cast<std::size_t>(position) > values.size())
            values.resize(static_cast<std::size_t>(position));
        values[static_cast<std::size_t>(position - 1)] = value;
    }
    return values;
}

} // namespace korva::test

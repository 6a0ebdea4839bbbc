// SPDX-License-Identifier: MIT
// "Check ticked clients..." and "Check a transmittal file..." in the window: the findings window
// they open, its filter, its sort and its CSV, and the main window left exactly as it was.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "check/Report.h"
#include "db/YearDatabase.h"
#include "db/YearQueries.h"
#include "run/RecordingHost.h"
#include "sampledb/SampleGenerator.h"
#include "transmittal/Layout.h"
#include "transmittal/TransmittalFile.h"
#include "transmittal/TransmittalRun.h"
#include "ui/CheckMenu.h"
#include "ui/FindingsWindow.h"
#include "ui/ScriptedDialogs.h"
#include "ui/WindowTestSupport.h"

namespace korva::test {
namespace {

class FindingsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestApp();
        s_dir = new TempDir();
        sample::SampleOptions o = sample::DemoOptions();
        o.withFaults = true;
        sample::WriteSample(s_dir->file("FW2019.abs"), o);
    }
    static void TearDownTestSuite() { delete s_dir; }
    void SetUp() override { RememberPath(s_dir->file("FW2019.abs")); }
    void TearDown() override { ForgetRemembered(); }

    static void TickClient(TfmKORVAMain& w, const QString& id)
    {
        for (int row = 0; row < w.ListView->rowCount(); ++row) {
            if (w.ListView->item(row, 0)->text() == id)
                Tick(w, row);
        }
    }

    static QAction* CheckAction(TfmKORVAMain& w)
    {
        for (QAction* action : w.actions()) {
            if (action->text() == "Check ticked clients...")
                return action;
        }
        return nullptr;
    }

    static FindingsWindow* OpenFindings()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* findings = dynamic_cast<FindingsWindow*>(top); findings && findings->isVisible())
                return findings;
        }
        return nullptr;
    }

    static TempDir* s_dir;
    ScriptedDialogs dialogs;
};
TempDir* FindingsWindowTest::s_dir = nullptr;

TEST_F(FindingsWindowTest, CtrlKOpensTheFindingsAndLeavesTheWindowAsItWas)
{
    TfmKORVAMain w(dialogs);
    w.show();
    w.b1095c->click();
    TickClient(w, "FAULTG");
    TickClient(w, "101");
    const std::vector<std::string> rowsBefore = ShownRows(w);
    QAction* check = CheckAction(w);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);

    FindingsWindow* findings = OpenFindings();
    ASSERT_NE(findings, nullptr);
    EXPECT_EQ(findings->windowTitle(), "Check 1095-C: 2 errors, 0 warnings in 2 clients");
    ASSERT_EQ(findings->table->rowCount(), 2);
    EXPECT_EQ(findings->table->item(0, 0)->text(), "FAULTG");
    EXPECT_EQ(findings->table->item(0, 2)->text(), "6");
    EXPECT_EQ(findings->table->item(0, 3)->text(), "employer EIN");
    EXPECT_EQ(findings->table->item(0, 4)->text(), "error");

    // The main window: same list, same ticks, no status, no meter, no dialog, still idle.
    EXPECT_EQ(ShownRows(w), rowsBefore);
    EXPECT_TRUE(w.Idle());
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_FALSE(w.pnMessage->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());
    findings->close();
}

TEST_F(FindingsWindowTest, ErrorsOnlySortAndSaveAsCsv)
{
    TfmKORVAMain w(dialogs);
    w.show();
    w.b1095c->click();
    TickClient(w, "FAULTC");
    FindingsWindow* findings = CheckTickedClients(w, dialogs);
    ASSERT_NE(findings, nullptr);
    const int all = findings->table->rowCount();
    const CheckResult shownAll = findings->shown();
    int warnings = 0;
    for (const Finding& f : shownAll.findings)
        warnings += f.severity == Severity::Warning;
    ASSERT_GT(warnings, 0);
    EXPECT_EQ(findings->windowTitle().toStdString(), FindingsWindow::TitleText(shownAll, "1095-C"));

    // No whole SSN or EIN on the screen.
    for (int row = 0; row < all; ++row) {
        const QString value = findings->table->item(row, 6)->text();
        const QString field = findings->table->item(row, 3)->text();
        if (field.contains("SSN") || field.contains("EIN")) {
            EXPECT_TRUE(value.isEmpty() || value.startsWith("*****")) << value.toStdString();
        }
    }

    findings->errorsOnly->click();
    const CheckResult errors = findings->shown();
    EXPECT_EQ(static_cast<int>(errors.findings.size()), all - warnings);
    for (const Finding& f : errors.findings)
        EXPECT_EQ(f.severity, Severity::Error);

    findings->table->sortByColumn(2, Qt::DescendingOrder); // position, as numbers
    const CheckResult sorted = findings->shown();
    for (std::size_t k = 1; k < sorted.findings.size(); ++k)
        EXPECT_GE(sorted.findings[k - 1].position, sorted.findings[k].position);

    dialogs.saveAnswers.push_back(s_dir->file("findings.csv"));
    findings->btSave->click();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(ReadFileBytes(s_dir->file("findings.csv")), CsvReport(sorted));
    EXPECT_TRUE(dialogs.shown.empty());
    findings->close();
}

TEST_F(FindingsWindowTest, NothingTickedOnlyBeeps)
{
    TfmKORVAMain w(dialogs);
    w.b1095b->click();
    EXPECT_EQ(CheckTickedClients(w, dialogs), nullptr);
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_EQ(OpenFindings(), nullptr);

    TickClient(w, "FAULTB");
    FindingsWindow* findings = CheckTickedClients(w, dialogs);
    ASSERT_NE(findings, nullptr);
    EXPECT_TRUE(findings->windowTitle().startsWith("Check 1095-B: "));
    findings->close();
}

// The clients ticked in the main window's list.
std::vector<std::string> tickedClients(const TfmKORVAMain& w)
{
    std::vector<std::string> ids;
    for (const ClientItem& item : w.clientItems()) {
        if (item.checked)
            ids.push_back(item.id);
    }
    return ids;
}

TEST_F(FindingsWindowTest, NoFindingsInTheTableThenASecondCheckInTheSameWindowUntickAndEscape)
{
    TfmKORVAMain w(dialogs);
    w.show();
    w.b1095c->click();
    TickClient(w, "101");
    const QPointer<FindingsWindow> findings = CheckTickedClients(w, dialogs);
    ASSERT_NE(findings, nullptr);
    ASSERT_EQ(findings->table->rowCount(), 1);
    EXPECT_TRUE(findings->table->item(0, 0)->text().startsWith("No findings"))
        << findings->table->item(0, 0)->text().toStdString();
    EXPECT_TRUE(findings->shown().findings.empty());
    EXPECT_FALSE(findings->btUntick->isEnabled());
    EXPECT_EQ(findings->showLine(0), nullptr);

    TickClient(w, "FAULTG");
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(OpenFindings(), findings.data()) << "the open window shows the second check";
    EXPECT_EQ(findings->windowTitle(), "Check 1095-C: 2 errors, 0 warnings in 2 clients");
    EXPECT_EQ(findings->table->rowCount(), 2);

    ASSERT_TRUE(findings->btUntick->isEnabled());
    findings->btUntick->click();
    EXPECT_EQ(tickedClients(w), std::vector<std::string>{"101"});

    QTest::keyClick(findings->table, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(findings.isNull() || !findings->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());
}

// Enter on a finding shows its whole line value by value: each value's position and meaning, the
// finding's value marked, identification numbers masked.
TEST_F(FindingsWindowTest, EnterOnAFindingShowsItsLabelledLine)
{
    TfmKORVAMain w(dialogs);
    w.show();
    w.b1095c->click();
    TickClient(w, "FAULTC");
    FindingsWindow* findings = CheckTickedClients(w, dialogs);
    ASSERT_NE(findings, nullptr);
    int row = -1;
    for (int r = 0; r < findings->table->rowCount(); ++r) {
        if (findings->table->item(r, 1)->text() == "1" && findings->table->item(r, 2)->text() == "18")
            row = r;
    }
    ASSERT_GE(row, 0) << "record 1's SSN";
    EXPECT_EQ(findings->table->item(row, 7)->text(), "ADAMS, ANN");
    EXPECT_EQ(findings->table->item(row, 8)->text(), "{FAULTC-1}");

    const int before = static_cast<int>(findings->findChildren<QTableWidget*>().size());
    findings->table->setFocus();
    findings->table->setCurrentCell(row, 0);
    QTest::keyClick(findings->table, Qt::Key_Return);
    const QList<QTableWidget*> tables = findings->findChildren<QTableWidget*>();
    ASSERT_EQ(static_cast<int>(tables.size()), before + 1) << "Enter opened the line";
    QTableWidget* line = tables.back() == findings->table ? tables.front() : tables.back();
    ASSERT_GE(line->rowCount(), ILineC::kFixedValues + 2);
    bool marked = false;
    for (int r = 0; r < line->rowCount(); ++r) {
        const std::string value = line->item(r, 2)->text().toStdString();
        EXPECT_EQ(value.find("901004567"), std::string::npos);
        EXPECT_EQ(value.find("071234567"), std::string::npos) << "the employer EIN";
        EXPECT_EQ(line->item(r, 0)->text().toInt(), r + 1);
        if (r + 1 == ILineC::kTin) {
            EXPECT_EQ(line->item(r, 1)->text(), "employee SSN");
            EXPECT_EQ(value, "*****4567");
            marked = line->item(r, 2)->font().bold() && line->currentRow() == r;
        }
    }
    EXPECT_TRUE(marked);
    findings->close();
}

// "Check a transmittal file..." (Ctrl+Shift+K): the file chosen in the dialog, read back, its
// findings in the findings window with their lines; a cancelled dialog checks nothing, a file
// that cannot be read is said.
TEST_F(FindingsWindowTest, CheckATransmittalFileWrittenBefore)
{
    {
        YearDatabase db;
        db.setFileName(s_dir->file("FW2019.abs"));
        YearQueries queries(db);
        RecordingHost host;
        WriteTransmittals(db, queries, host, Family::C1095, {{"FAULTC", true}}, FolderText(s_dir->path().string()));
    }
    const std::string path = s_dir->file("FAULTC_2019_1095C_DC.txt");
    TfmKORVAMain w(dialogs);
    w.show();
    w.b1095b->click(); // the file's family is its own, not the list's
    QAction* checkFile = nullptr;
    for (QAction* action : w.actions()) {
        if (action->text() == "Check a transmittal file...")
            checkFile = action;
    }
    ASSERT_NE(checkFile, nullptr);
    EXPECT_EQ(checkFile->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));

    dialogs.fileAnswers.push_back(path);
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Check a transmittal file");
    const QPointer<FindingsWindow> findings = OpenFindings();
    ASSERT_NE(findings, nullptr);
    EXPECT_TRUE(findings->windowTitle().startsWith("Check 1095-C: ")) << findings->windowTitle().toStdString();
    EXPECT_TRUE(findings->windowTitle().endsWith(" in 1 file")) << findings->windowTitle().toStdString();
    EXPECT_FALSE(findings->btUntick->isEnabled()) << "the list is not the file's";
    int row = -1;
    for (int r = 0; r < findings->table->rowCount(); ++r) {
        if (findings->table->item(r, 1)->text() == "1" && findings->table->item(r, 2)->text() == "18")
            row = r;
    }
    ASSERT_GE(row, 0) << "record 1's SSN";
    EXPECT_EQ(findings->table->item(row, 0)->text(), "FAULTC");
    EXPECT_EQ(findings->table->item(row, 7)->text(), "ADAMS, ANN");
    EXPECT_EQ(findings->table->item(row, 8)->text(), "") << "no form key in a file";
    QWidget* line = findings->showLine(row);
    ASSERT_NE(line, nullptr);
    line->close();
    EXPECT_TRUE(dialogs.shown.empty());

    // Cancelled: nothing checked, the findings stay.
    EXPECT_EQ(CheckTransmittalFile(w, dialogs), nullptr);
    EXPECT_EQ(OpenFindings(), findings.data());

    dialogs.fileAnswers.push_back(s_dir->file("NONE_2019_1095C_DC.txt"));
    checkFile->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text.find("Cannot read " + s_dir->file("NONE_2019_1095C_DC.txt")), std::string::npos)
        << dialogs.shown[0].text;
    findings->close();
}

} // namespace
} // namespace korva::test

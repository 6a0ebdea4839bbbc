// SPDX-License-Identifier: MIT
// "Check ticked clients..." in the window: the findings window it opens, its filter, its sort
// and its CSV, and the main window left exactly as it was.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "check/Report.h"
#include "sampledb/SampleGenerator.h"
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

} // namespace
} // namespace korva::test

// SPDX-License-Identifier: MIT
// The client list in the window: families, ticks, double clicks and the Begin rule.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ui/BlinkingLabel.h"
#include "ui/ScriptedDialogs.h"
#include "ui/WindowTestSupport.h"

namespace korva::test {
namespace {

class ClientListWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestApp();
        s_db = new FixtureDb();
        BuildClients(*s_db);
    }
    static void TearDownTestSuite() { delete s_db; }
    void SetUp() override { RememberPath(s_db->path()); }
    void TearDown() override { ForgetRemembered(); }

    static FixtureDb* s_db;
    ScriptedDialogs dialogs;
};
FixtureDb* ClientListWindowTest::s_db = nullptr;

TEST_F(ClientListWindowTest, EachFamilyListsItsQualifyingClientsAndSwitchingClearsTheTicks)
{
    TfmKORVAMain w(dialogs);
    w.b1095c->click();
    // "10" before "2"; void, unmarked and Maryland forms uncounted; "3" (none left), "4" (no
    // 2019 row), the bare "T5CM" and "t5cm7" never listed; the name upper-cased a to z only.
    EXPECT_EQ(ShownRows(w), kClientsOf1095C);
    EXPECT_EQ(w.ListView->item(0, 2)->textAlignment(), Qt::AlignCenter);

    Tick(w, 1);
    EXPECT_TRUE(w.btOK->isEnabled());
    w.b1095b->click();
    EXPECT_EQ(w.MasterPrefix(), "T5BM");
    EXPECT_EQ(ShownRows(w), kClientsOf1095B);
    EXPECT_FALSE(w.btOK->isEnabled());

    w.b1095c->click();
    EXPECT_EQ(ShownRows(w), kClientsOf1095C);
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ClientListWindowTest, BeginFollowsEveryTickChange)
{
    TfmKORVAMain w(dialogs);
    w.show();
    w.b1095c->click();
    ASSERT_EQ(w.ListView->rowCount(), 2);
    EXPECT_FALSE(w.btOK->isEnabled());

    // Keyboard: space on the current item's check box.
    w.ListView->setCurrentCell(0, 0);
    QTest::keyClick(w.ListView, Qt::Key_Space);
    EXPECT_EQ(ShownRows(w)[0].back(), 'x');
    EXPECT_TRUE(w.btOK->isEnabled());

    // A double click on an item toggles its tick.
    const QRect second = w.ListView->visualItemRect(w.ListView->item(1, 1));
    QTest::mouseClick(w.ListView->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(w.ListView->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(ShownRows(w)[1].back(), 'x');
    w.ListViewDblClick();
    EXPECT_EQ(ShownRows(w)[1].back(), '|');
    EXPECT_TRUE(w.btOK->isEnabled());

    // Unticking the last one turns Begin off.
    Tick(w, 0, false);
    EXPECT_FALSE(w.btOK->isEnabled());

    // No selected item: a double click changes nothing.
    w.ListView->clearSelection();
    w.ListViewDblClick();
    EXPECT_EQ(ShownRows(w), kClientsOf1095C);
    EXPECT_FALSE(w.btOK->isEnabled());

    // While inputs are disabled Begin stays off; it comes back with them while a tick stands.
    Tick(w, 0);
    w.SetControlsEnabled(false);
    EXPECT_FALSE(w.btOK->isEnabled());
    w.SetControlsEnabled(true);
    EXPECT_TRUE(w.btOK->isEnabled());
}

TEST_F(ClientListWindowTest, AFailingRebuildKeepsTheListAndEndsLoading)
{
    TfmKORVAMain w(dialogs);
    w.b1095c->click();
    Tick(w, 0);

    // The connection is moved to a file that cannot be opened, then the list is rebuilt.
    TempDir dir;
    const std::string bad = dir.file("FW2019.abs");
    WriteFileBytes(bad, std::string(2048, '\x01'));
    w.ABSCYear().disconnect();
    w.ABSCYear().setFileName(bad);
    w.SetLoading(true);
    EXPECT_ANY_THROW(w.LoadClientList());
    EXPECT_FALSE(w.Loading());
    EXPECT_EQ(ShownRows(w), (std::vector<std::string>{"10|ACME \u00e9 CO|2|x", "2|CLIENT 2 INC|1|"}));
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace korva::test

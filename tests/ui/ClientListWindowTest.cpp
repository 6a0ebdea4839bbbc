// SPDX-License-Identifier: MIT
// The client list in the window: families, ticks, double clicks and the Begin rule.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include "ui/BlinkingLabel.h"
#include "ui/ScriptedDialogs.h"
#include "ui/WindowTestSupport.h"

namespace korva::test {
namespace {

// Where the check box of a row is drawn, in the list's viewport, as the style lays it out.
QPoint checkBoxCentre(const QTableWidget& list, int row)
{
    const QModelIndex index = list.model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    option.checkState = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
    option.widget = &list;
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

// Mouse input as the platform delivers it: through the window, so that Qt makes the double click
// out of two presses exactly as it does for a real pointer.
void doubleClickAt(TfmKORVAMain& window, QPoint inViewport)
{
    const QPoint inWindow = window.ListView->viewport()->mapTo(&window, inViewport);
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, inWindow);
}

void clickAt(TfmKORVAMain& window, QPoint inViewport)
{
    const QPoint inWindow = window.ListView->viewport()->mapTo(&window, inViewport);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow);
}

QPoint nameCentre(const QTableWidget& list, int row) { return list.visualItemRect(list.item(row, 1)).center(); }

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
    w.ListViewDblClick(1);
    EXPECT_EQ(ShownRows(w)[1].back(), '|');
    EXPECT_TRUE(w.btOK->isEnabled());

    // Unticking the last one turns Begin off.
    Tick(w, 0, false);
    EXPECT_FALSE(w.btOK->isEnabled());

    // No row: a double click changes nothing.
    w.ListView->clearSelection();
    w.ListViewDblClick(-1);
    w.ListViewDblClick(2);
    EXPECT_EQ(ShownRows(w), kClientsOf1095C);
    EXPECT_FALSE(w.btOK->isEnabled());

    // While inputs are disabled Begin stays off; it comes back with them while a tick stands.
    Tick(w, 0);
    w.SetControlsEnabled(false);
    EXPECT_FALSE(w.btOK->isEnabled());
    w.SetControlsEnabled(true);
    EXPECT_TRUE(w.btOK->isEnabled());
}

TEST_F(ClientListWindowTest, ADoubleClickTogglesOnlyTheRowUnderThePointer)
{
    TfmKORVAMain w(dialogs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.b1095c->click();
    ASSERT_EQ(w.ListView->rowCount(), 2);
    const QTableWidget& list = *w.ListView;
    const QPoint belowRows(nameCentre(list, 1).x(), list.visualItemRect(list.item(1, 1)).bottom() + 30);

    // Each case starts with the first client's name clicked (its row selected and current).
    struct Case {
        const char* name;
        QPoint at;
        bool secondTickedBefore;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"check box of another row", checkBoxCentre(list, 1), false, {"10|ACME \u00e9 CO|2|", "2|CLIENT 2 INC|1|x"}},
        {"check box of a ticked row", checkBoxCentre(list, 1), true, {"10|ACME \u00e9 CO|2|", "2|CLIENT 2 INC|1|"}},
        {"name of another row", nameCentre(list, 1), false, {"10|ACME \u00e9 CO|2|", "2|CLIENT 2 INC|1|x"}},
        {"empty space", belowRows, true, {"10|ACME \u00e9 CO|2|", "2|CLIENT 2 INC|1|x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tick(w, 0, false);
        Tick(w, 1, c.secondTickedBefore);
        clickAt(w, nameCentre(list, 0));
        ASSERT_EQ(list.currentRow(), 0);
        doubleClickAt(w, c.at);
        EXPECT_EQ(ShownRows(w), c.after);
        EXPECT_EQ(w.btOK->isEnabled(), c.after[1].back() == 'x');
    }
}

TEST_F(ClientListWindowTest, SpaceTicksTheCurrentRowFromAnyColumn)
{
    TfmKORVAMain w(dialogs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.b1095c->click();
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        clickAt(w, w.ListView->visualItemRect(w.ListView->item(1, column)).center());
        ASSERT_EQ(w.ListView->currentRow(), 1);
        QTest::keyClick(w.ListView, Qt::Key_Space);
        EXPECT_EQ(ShownRows(w)[1].back(), 'x');
        EXPECT_TRUE(w.btOK->isEnabled());
        QTest::keyClick(w.ListView, Qt::Key_Space);
        EXPECT_EQ(ShownRows(w), kClientsOf1095C);
        EXPECT_FALSE(w.btOK->isEnabled());
    }
}

TEST_F(ClientListWindowTest, ANameCutShortShowsInFullAsAHint)
{
    TfmKORVAMain w(dialogs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.b1095c->click();
    const QString full = QStringLiteral("CLIENT 2 WITH A NAME FAR TOO LONG FOR ITS COLUMN OF THE LIST INC");
    w.ListView->item(1, 1)->setText(full);
    const auto hintAt = [&](int row) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint at = nameCentre(*w.ListView, row);
        QHelpEvent help(QEvent::ToolTip, at, w.ListView->viewport()->mapToGlobal(at));
        QApplication::sendEvent(w.ListView->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hintAt(1), full);
    EXPECT_EQ(hintAt(0), QString()); // shown in full already
}

TEST_F(ClientListWindowTest, TheHeaderReachesTheRightEdgeAndClientIdStandsOverTheIds)
{
    TfmKORVAMain w(dialogs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.b1095c->click();
    QHeaderView& header = *w.ListView->horizontalHeader();
    const QImage headerImage = header.grab().toImage();
    const QImage rows = w.ListView->viewport()->grab().toImage();

    // Beyond the last column the header looks like an empty part of a header section.
    const int middle = headerImage.height() / 2;
    const int lastEnd = header.sectionViewportPosition(2) + header.sectionSize(2);
    ASSERT_LT(lastEnd, headerImage.width() - 4);
    EXPECT_EQ(headerImage.pixelColor(headerImage.width() - 3, middle), headerImage.pixelColor(lastEnd - 3, middle));

    // The first dark pixel of "Client ID" and of the first id are in the same pixel column.
    const auto firstInk = [](const QImage& image, int left, int right, int top, int bottom) {
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (qGray(image.pixel(x, y)) < 96)
                    return x;
        return -1;
    };
    const QRect idCell = w.ListView->visualItemRect(w.ListView->item(0, 0));
    const int boxRight = checkBoxCentre(*w.ListView, 0).x() + 8;
    const int idInk = firstInk(rows, boxRight, idCell.right(), idCell.top() + 2, idCell.bottom() - 1);
    const int captionInk = firstInk(headerImage, 1, header.sectionSize(0) - 2, 2, headerImage.height() - 2);
    ASSERT_GT(idInk, 0);
    EXPECT_NEAR(captionInk, idInk, 2);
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

// A tab, line end or other control byte in an id or a name would break the row: it shows as the
// escape korva-cli lists, and the item still stands for the client's real id.
TEST(ClientListEscapes, ControlBytesShowEscapedOnOneRow)
{
    TestApp();
    FixtureDb db;
    db.addClient("X\tY", {{"Name1", std::string("ONE\r\nTWO\\ \x01")}});
    db.addFormTables(Family::C1095, "X\tY");
    db.writer().insert("T5CMX\tY", FormRow("ADAMS", "{A}"));
    db.finish();
    RememberPath(db.path());
    ScriptedDialogs dialogs;
    {
        TfmKORVAMain w(dialogs);
        w.b1095c->click();
        EXPECT_EQ(ShownRows(w), std::vector<std::string>{"X\\tY|ONE\\r\\nTWO\\\\ \\x01|1|"});
        EXPECT_EQ(w.ListView->item(0, 0)->data(Qt::UserRole).toByteArray().toStdString(), "X\tY"); // the id role
    }
    ForgetRemembered();
    EXPECT_TRUE(dialogs.shown.empty());
}

} // namespace
} // namespace korva::test
